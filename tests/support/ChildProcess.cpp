/*
 * Runs test bodies in a forked child, because dropping root, entering a mount namespace or
 * installing a system call filter cannot be undone in the process that did it. The child sends its
 * result string back through a pipe, and its exit code tells success from failure. The functions
 * that change the process act on whoever calls them, so they belong inside a body passed to
 * RunInChild or one of its wrappers.
 */
#include "support/ChildProcess.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <stdexcept>

namespace testsupport {

// An empty string is a valid result; nullopt means that the pipe or fork failed, or that the child
// threw, was killed or exited with a non-zero code.
std::optional<std::string> RunInChild(const std::function<std::string()>& body) {
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return std::nullopt;
  // Otherwise the child would inherit unflushed stdio text and might print it a second time.
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid < 0) {
    close(pipeFds[0]);
    close(pipeFds[1]);
    return std::nullopt;
  }
  if (pid == 0) {
    close(pipeFds[0]);
    int code = 0;
    try {
      std::string out = body();
      for (std::size_t done = 0; done < out.size();) {
        ssize_t n = write(pipeFds[1], out.data() + done, out.size() - done);
        if (n <= 0) _exit(3);
        done += static_cast<std::size_t>(n);
      }
    } catch (...) {
      code = 4;
    }
    // Skips exit handlers and static destructors, which belong to the parent's test run.
    _exit(code);
  }
  // While the parent holds a write end, read would never report end of file.
  close(pipeFds[1]);
  std::string out;
  char buffer[4096];
  ssize_t n;
  // Reading to the end comes before waitpid, since a child with more output than the pipe holds
  // would block forever.
  while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
    if (n > 0) out.append(buffer, static_cast<std::size_t>(n));
  close(pipeFds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return out;
}

std::optional<std::string> RunAsNobody(const std::function<std::string()>& body) {
  return RunInChild([&]() -> std::string {
    if (!BecomeNobody()) throw std::runtime_error("cannot become nobody");
    return body();
  });
}

// The user ID goes last, because giving it up also gives up the right to change groups. A caller
// that is not root is left as it is and counts as success.
bool BecomeNobody() {
  return geteuid() != 0 || (setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0);
}

bool EnterPrivateMountNamespace() {
  // Read before unshare, as the IDs are unmapped in a new user namespace until the maps are
  // written.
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
    // An unprivileged process must deny setgroups before it may write gid_map. Each map covers one
    // ID onto itself, for example "1000 1000 1".
    if (!put("/proc/self/setgroups", "deny") ||
        !put("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1") ||
        !put("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1"))
      return false;
  }
  // Keeps later mounts from propagating back to the parent namespace.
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

// On a match the filter falls through to the error return; otherwise it skips one instruction to
// the allow. It lasts for the life of the process.
bool HideSystemCall(long number, int error) {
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

void LowerOpenFileLimit(unsigned long limit) {
  struct rlimit rl;
  if (getrlimit(RLIMIT_NOFILE, &rl) != 0) throw std::runtime_error("getrlimit failed");
  // Only the soft limit moves; a value above the hard limit makes setrlimit fail and throws.
  rl.rlim_cur = limit;
  if (setrlimit(RLIMIT_NOFILE, &rl) != 0) throw std::runtime_error("setrlimit failed");
}

int OpenDescriptorCount() {
  DIR* dir = opendir("/proc/self/fd");
  if (!dir) return -1;
  int count = 0;
  while (dirent* entry = readdir(dir))
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) ++count;
  closedir(dir);
  return count - 1;  // the listing's own descriptor
}

}  // namespace testsupport
