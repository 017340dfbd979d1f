/*
 * Runs test bodies in forked children, or programs in place of them, and collects their output
 * through a pipe: the parent reads until the pipe closes or a deadline passes, then reaps the
 * child and judges its exit status. Other functions here change the calling process itself: its
 * mounts, identity, system calls and limits. Those changes outlast the call, so they suit a
 * child's body or its preparation step. An installed system-call filter cannot be removed and
 * passes on to forked and executed processes.
 */
#include "support/ChildProcess.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace testsupport {

namespace {

// Writes what `body` returns to `fd` and ends the child: 0 when it returned, 4 when it threw.
[[noreturn]] void ChildRuns(int fd, const std::function<std::string()>& body) {
  // Leaves through _exit on each path, so the child does not run its copy of the test program's
  // exit handlers and static destructors. Code 3 means that the pipe could not be written; a
  // partial write is continued from where it stopped.
  int code = 0;
  try {
    std::string out = body();
    for (std::size_t done = 0; done < out.size();) {
      ssize_t n = write(fd, out.data() + done, out.size() - done);
      if (n <= 0) _exit(3);
      done += static_cast<std::size_t>(n);
    }
  } catch (...) {
    code = 4;
  }
  _exit(code);
}

// Reads the child's output until it closes its end; false when `deadline` (unless it is the
// clock's end) came first.
bool ReadUntilClosed(int fd, std::chrono::steady_clock::time_point deadline, std::string& out) {
  char buffer[4096];
  for (;;) {
    if (deadline != std::chrono::steady_clock::time_point::max()) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      pollfd ready{fd, POLLIN, 0};
      // The time left is worked out anew each turn, so output arriving in pieces or an interrupted
      // poll does not extend the deadline. Less than a millisecond left counts as none.
      const int rc = left.count() > 0 ? poll(&ready, 1, static_cast<int>(left.count())) : 0;
      if (rc == 0) return false;
      if (rc < 0 && errno != EINTR) return true;
      if (rc < 0) continue;
    }
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) out.append(buffer, static_cast<std::size_t>(n));
    if (n == 0 || (n < 0 && errno != EINTR)) return true;
  }
}

// Waits for the child `pid` (a process group of its own) to write its output to `fd` and end,
// at most until `deadline`; kills the group when it has not. Its output when it exited 0; else,
// when `showFailure`, what it wrote goes to stderr, to tell why.
std::optional<std::string> CollectChild(pid_t pid, int fd,
                                        std::chrono::steady_clock::time_point deadline,
                                        std::optional<std::chrono::seconds> limit,
                                        bool showFailure = false) {
  std::string out;
  const bool finished = ReadUntilClosed(fd, deadline, out);
  close(fd);
  if (!finished) {
    // limit holds a value here: reading gives up only at a real deadline, which the callers derive
    // from that same limit.
    std::fprintf(stderr, "child killed: not finished within %lld s\n",
                 static_cast<long long>(limit->count()));
    // The negative pid signals the whole group, so processes started by the child and still in its
    // group are killed too.
    kill(-pid, SIGKILL);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (finished && WIFEXITED(status) && WEXITSTATUS(status) == 0) return out;
  if (showFailure) {
    std::fprintf(
        stderr, "child %s; its output:\n%s\n",
        WIFEXITED(status) ? ("exited " + std::to_string(WEXITSTATUS(status))).c_str() : "killed",
        out.c_str());
  }
  return std::nullopt;
}

// Forks with a pipe whose write end `fds[1]` is for the child and read end `fds[0]` for us,
// after flushing our buffered output (the child would write it again). -1 when either fails,
// with nothing left open.
pid_t ForkWithPipe(int (&fds)[2]) {
  // Close-on-exec keeps both ends out of an executed program, which gets the pipe only through
  // dup2, whose copy lacks the flag.
  if (pipe2(fds, O_CLOEXEC) != 0) return -1;
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
  }
  return pid;
}

std::optional<std::string> RunChild(std::optional<std::chrono::seconds> limit,
                                    const std::function<std::string()>& body) {
  const auto deadline = limit ? std::chrono::steady_clock::now() + *limit
                              : std::chrono::steady_clock::time_point::max();
  int pipeFds[2];
  const pid_t pid = ForkWithPipe(pipeFds);
  if (pid < 0) return std::nullopt;
  if (pid == 0) {
    close(pipeFds[0]);
    if (limit) setpgid(0, 0);
    ChildRuns(pipeFds[1], body);
  }
  if (limit) setpgid(pid, pid);  // either of the two calls makes it, whichever runs first
  // The parent's own write end must go, or the pipe would never read as closed, even after the
  // child has ended.
  close(pipeFds[1]);
  return CollectChild(pid, pipeFds[0], deadline, limit);
}

}  // namespace

std::optional<std::string> RunInChild(const std::function<std::string()>& body) {
  return RunChild(std::nullopt, body);
}

std::optional<std::string> RunInChildWithin(std::chrono::seconds limit,
                                            const std::function<std::string()>& body) {
  return RunChild(limit, body);
}

std::optional<std::string> RunAsNobody(const std::function<std::string()>& body) {
  return RunInChild([&]() -> std::string {
    // The throw ends the child with code 4, so a failed switch yields no result and the body does
    // not run under the old identity.
    if (!BecomeNobody()) throw std::runtime_error("cannot become nobody");
    return body();
  });
}

std::optional<std::string> RunProgramWithin(std::chrono::seconds limit,
                                            const std::vector<std::string>& argv,
                                            const std::function<bool()>& prepare) {
  if (argv.empty()) return std::nullopt;
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int pipeFds[2];
  const pid_t pid = ForkWithPipe(pipeFds);
  if (pid < 0) return std::nullopt;
  if (pid == 0) {
    setpgid(0, 0);
    close(pipeFds[0]);
    // prepare runs before the redirection, so what it prints to standard output is not part of the
    // result. Code 5 stands for a failed preparation or redirection, 127 for a program that could
    // not be started.
    if (!prepare() || dup2(pipeFds[1], STDOUT_FILENO) < 0) _exit(5);
    execv(args[0], args.data());
    _exit(127);
  }
  setpgid(pid, pid);
  close(pipeFds[1]);
  return CollectChild(pid, pipeFds[0], deadline, limit, true);
}

std::optional<std::string> RunTestCopyWithin(std::chrono::seconds limit, const std::string& test,
                                             const std::function<bool()>& prepare) {
  // The forked child is still this test program when it resolves /proc/self/exe, so the same
  // binary runs again, with the filter choosing the one test and disabled tests let in.
  const std::optional<std::string> out =
      RunProgramWithin(limit,
                       {"/proc/self/exe", "--gtest_also_run_disabled_tests",
                        "--gtest_filter=" + test, "--gtest_brief=1"},
                       prepare);
  // A name that matches no test runs none, and passes.
  if (out && out->find("[  PASSED  ] 1 test.") == std::string::npos) {
    std::fprintf(stderr, "no test %s ran; the output:\n%s\n", test.c_str(), out->c_str());
    return std::nullopt;
  }
  return out;
}

bool ReplaceOwnMountTable(const std::string& file, bool limitMemory) {
  const std::string table = "/proc/" + std::to_string(getpid()) + "/mountinfo";
  // The private namespace must come first, so that the bind mount stays out of other processes'
  // view. The path names the caller's pid, so a child forked later reads its own table, not this
  // file.
  if (!EnterPrivateMountNamespace() ||
      mount(file.c_str(), table.c_str(), nullptr, MS_BIND, nullptr) != 0)
    return false;
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  limitMemory = false;
#endif
  // This is 2 GiB; the cast comes before the shift because 2 shifted by 30 does not fit a 32-bit
  // int.
  const rlimit memory{rlim_t{2} << 30, rlim_t{2} << 30};
  return !limitMemory || setrlimit(RLIMIT_AS, &memory) == 0;
}

bool BecomeNobody() {
  // Groups and group id go first, because after setuid the process has lost the right to change
  // them. A process that is not root stays as it is, and that counts as success.
  return geteuid() != 0 || (setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0);
}

bool EnterPrivateMountNamespace() {
  // Both ids are read before unshare, since in a new user namespace they read as the overflow id
  // until a mapping is written.
  uid_t uid = geteuid();
  gid_t gid = getegid();
  if (uid == 0) {
    if (unshare(CLONE_NEWNS) != 0) return false;
  } else {
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    auto put = [](const char* file, const std::string& text) {
      int fd = open(file, O_WRONLY | O_CLOEXEC);
      bool ok = fd >= 0 && write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
      if (fd >= 0) close(fd);
      return ok;
    };
    // Each id is mapped to itself, as in "1000 1000 1". The order matters: for an unprivileged
    // process the kernel takes gid_map only after setgroups has been denied.
    if (!put("/proc/self/setgroups", "deny") ||
        !put("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1") ||
        !put("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1"))
      return false;
  }
  return mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

std::optional<std::string> RunOnScratchFileSystem(const TempTree& tree,
                                                  const std::function<std::string()>& body) {
  return RunInChild([&] {
    if (EnterPrivateMountNamespace())
      mount("varnelo-test", tree.Path().c_str(), "tmpfs", 0, "mode=0755");
    return body();
  });
}

namespace {

bool HideSystemCall(long number, int error) {
  // A matching call number falls through to the error; any other skips one instruction and is
  // allowed.
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(number), 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | static_cast<std::uint32_t>(error)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

}  // namespace

bool HideOpenat2() {
  return HideSystemCall(SYS_openat2, ENOSYS);
}

bool HideStatx() {
  // Some container filters refuse it so rather than with ENOSYS, which the C library would
  // make up for by itself.
  return HideSystemCall(SYS_statx, EPERM);
}

bool HideFileHandles() {
  return HideSystemCall(SYS_name_to_handle_at, EOPNOTSUPP);
}

bool FailCallsOnDescriptor(std::initializer_list<long> numbers, int fd, int error) {
  // For each call: is it this one? then is its first argument's low word the descriptor? (The
  // kernel reads a descriptor as an int; the high word is whatever the caller left there.)
  std::vector<sock_filter> filter{BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr))};
  const auto count = static_cast<std::uint8_t>(numbers.size());
  std::uint8_t left = count;
  // With two calls, the jumps at 1 and 2 have offsets 2 and 1, so both land on 4, past the allow
  // at 3, where the argument is loaded. At 5 a matching descriptor skips the allow at 6 and
  // reaches the error at 7. Offsets are 8 bits wide, so at most 255 calls fit.
  for (long number : numbers)
    filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(number),
                              static_cast<std::uint8_t>(left--), 0));
  filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  filter.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])));
  filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(fd), 1, 0));
  filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  filter.push_back(
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | static_cast<std::uint32_t>(error)));
  sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
  return count > 0 && prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

std::optional<CommandOutput> RunCommand(const std::vector<std::string>& argv,
                                        const CommandOptions& options) {
  if (argv.empty()) return std::nullopt;
  // Everything the child needs is made before the fork: it only redirects and runs.
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  std::vector<char*> env;
  for (char** setting = environ; *setting != nullptr; ++setting) {
    // An inherited setting is dropped when its whole name is given again: "PATH=/x" replaces PATH
    // but leaves a variable named PATHS alone.
    const std::string_view name(*setting, std::strcspn(*setting, "="));
    const bool replaced = std::any_of(
        options.Environment.begin(), options.Environment.end(),
        [&](const std::string& given) { return given.compare(0, given.find('='), name) == 0; });
    if (!replaced) env.push_back(*setting);
  }
  for (const std::string& setting : options.Environment)
    env.push_back(const_cast<char*>(setting.c_str()));
  env.push_back(nullptr);
  const auto deadline = options.Limit.count() > 0 ? std::chrono::steady_clock::now() + options.Limit
                                                  : std::chrono::steady_clock::time_point::max();
  int pipeFds[2];
  const pid_t pid = ForkWithPipe(pipeFds);
  if (pid < 0) return std::nullopt;
  if (pid == 0) {
    setpgid(0, 0);
    const int errors = options.WithErrors ? pipeFds[1] : open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (dup2(pipeFds[1], STDOUT_FILENO) < 0 || errors < 0 || dup2(errors, STDERR_FILENO) < 0)
      _exit(126);
    // execvpe looks the program up in this process's own PATH, not in one given through env.
    execvpe(args[0], args.data(), env.data());
    _exit(127);
  }
  setpgid(pid, pid);
  close(pipeFds[1]);
  CommandOutput result;
  const bool finished = ReadUntilClosed(pipeFds[0], deadline, result.Out);
  close(pipeFds[0]);
  if (!finished) kill(-pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // The child itself uses 126 and 127 when it cannot redirect or start the command, so a status
  // from 126 up counts as not run. Lower ones, failures included, are returned to the caller.
  if (!finished || !WIFEXITED(status) || WEXITSTATUS(status) >= 126) return std::nullopt;
  result.Status = WEXITSTATUS(status);
  return result;
}

bool ReadsEveryDirectory() {
  TempTree tree;
  tree.Dir("closed", 0);
  // Mode 0 shuts out ordinary users, so the open succeeds only for a process that overrides
  // permissions, as root usually does.
  const int fd = open((tree / "closed").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) close(fd);
  return fd >= 0;
}

std::vector<std::string> WithoutReadOverride() {
  // These words go before a command's own arguments, and "--" ends the options of setpriv.
  return {"setpriv", "--bounding-set=-dac_override,-dac_read_search",
          "--inh-caps=-dac_override,-dac_read_search", "--"};
}

void LowerOpenFileLimit(unsigned long limit) {
  struct rlimit rl;
  if (getrlimit(RLIMIT_NOFILE, &rl) != 0) throw std::runtime_error("getrlimit failed");
  // Only the soft limit changes; a value above the hard limit makes setrlimit fail, and that
  // throws.
  rl.rlim_cur = limit;
  if (setrlimit(RLIMIT_NOFILE, &rl) != 0) throw std::runtime_error("setrlimit failed");
}

int OpenDescriptorCount() {
  DIR* dir = opendir("/proc/self/fd");
  if (!dir) return -1;
  // With descriptors 0, 1 and 2 open, the loop counts 4 entries and the result is 3.
  int count = 0;
  while (dirent* entry = readdir(dir))
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) ++count;
  closedir(dir);
  return count - 1;  // the listing's own descriptor
}

}  // namespace testsupport
