/*
 * Builds throwaway directory trees with known contents, runs walks over them and turns the totals
 * into text that tests compare as strings. Builders work either by path below a TempTree or by
 * directory descriptor, the latter adding what they create to an Expected. RunInChild carries the
 * string a forked body returns back through a pipe; RunAsNobody and RunOnScratchFileSystem are
 * built on it. Private mounts, hidden system calls and a lowered descriptor limit change the
 * calling process itself, so they belong inside such a body. Setup errors throw, while RemoveTree
 * gives up silently.
 */
#include "platform_walk_testtree.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace walktest {

namespace {

void CheckedCall(int rc, const char* what) {
  if (rc < 0) throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

[[noreturn]] void Fail(const std::string& what, const std::string& path) {
  throw std::runtime_error(what + " " + path + ": " + std::strerror(errno));
}

// O_NOFOLLOW makes opening a link fail, so removal cannot wander out of the tree through one.
constexpr int kDirFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

bool IsDotOrDotDot(const char* name) {
  return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

// Unlinks every non-directory in `fd` and gives the name of one subdirectory, if any is left.
bool ClearFilesAndFindSubdir(int fd, std::string& subdir) {
  // closedir() closes the descriptor it was given; the copy lets the caller keep `fd`.
  int listing = dup(fd);
  if (listing < 0) return false;
  // The copy shares its read position with `fd`, so the listing is rewound wherever an earlier
  // read left it.
  lseek(listing, 0, SEEK_SET);
  DIR* dir = fdopendir(listing);
  if (!dir) {
    close(listing);
    return false;
  }
  bool found = false;
  while (dirent* entry = readdir(dir)) {
    if (IsDotOrDotDot(entry->d_name)) continue;
    struct stat st;
    // Without following links, a link to a directory counts as a plain entry and is unlinked, not
    // entered.
    if (fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode)) {
      subdir = entry->d_name;
      found = true;
      // Entries listed after this subdirectory wait for the next pass, when RemoveTree has come
      // back up to this directory.
      break;
    }
    unlinkat(fd, entry->d_name, 0);
  }
  closedir(dir);
  return found;
}

}  // namespace

TempTree::TempTree() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/varnelo-walk-test-XXXXXX";
  // mkdtemp() writes the final name over the X's, so it needs a writable buffer that ends in a
  // null byte.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!mkdtemp(buffer.data())) Fail("mkdtemp", pattern);
  // The program's paths hold no links and a link met on the way is refused: a TMPDIR with a
  // link in it is resolved first.
  char* canonical = realpath(buffer.data(), nullptr);
  if (!canonical) Fail("realpath", buffer.data());
  path_ = std::string(canonical) + "/";
  std::free(canonical);
  // Tests that walk as an unprivileged user must be able to get in.
  Chmod("", 0755);
}

TempTree::~TempTree() {
  RemoveTree(path_);
}

void TempTree::Dir(const std::string& relative, unsigned mode) const {
  std::string path = path_ + relative;
  if (mkdir(path.c_str(), 0755) != 0) Fail("mkdir", path);
  // The umask may take bits from the mode given to mkdir(), so the exact mode is set afterwards.
  Chmod(relative, mode);
}

void TempTree::File(const std::string& relative, std::int64_t size) const {
  std::string path = path_ + relative;
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) Fail("create", path);
  std::string block(4096, 'x');
  for (std::int64_t left = size; left > 0;) {
    // A size of 5000 goes out as 4096 and then 904 bytes; a size of 0 skips the loop and leaves an
    // empty file.
    std::size_t chunk = left < 4096 ? static_cast<std::size_t>(left) : 4096;
    ssize_t written = write(fd, block.data(), chunk);
    if (written <= 0) {
      close(fd);
      Fail("write", path);
    }
    // A write may be shorter than asked, so only what was really written is taken off.
    left -= written;
  }
  close(fd);
}

void TempTree::Sparse(const std::string& relative, std::int64_t size) const {
  std::string path = path_ + relative;
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) Fail("create", path);
  // Sets the length without writing data, so even a huge size takes hardly any space or time.
  int rc = ftruncate(fd, size);
  close(fd);
  if (rc != 0) Fail("ftruncate", path);
}

void TempTree::Link(const std::string& relative, const std::string& target) const {
  std::string path = path_ + relative;
  if (symlink(target.c_str(), path.c_str()) != 0) Fail("symlink", path);
}

void TempTree::Fifo(const std::string& relative) const {
  std::string path = path_ + relative;
  if (mkfifo(path.c_str(), 0644) != 0) Fail("mkfifo", path);
}

void TempTree::Socket(const std::string& relative) const {
  std::string path = path_ + relative;
  // A socket address holds only about 100 bytes: bind by a name relative to the tree.
  std::size_t slash = path.rfind('/');
  std::string dir = path.substr(0, slash + 1);
  std::string name = path.substr(slash + 1);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (name.size() >= sizeof address.sun_path) Fail("socket name too long", path);
  std::memcpy(address.sun_path, name.c_str(), name.size() + 1);
  // Remembers the working directory to return to. It belongs to the whole process, so no other
  // thread may depend on relative paths meanwhile.
  int here = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  int sock = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  bool bound = here >= 0 && sock >= 0 && chdir(dir.c_str()) == 0 &&
               bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  // The calls below may change errno, and Fail() prints it: the value from the failed step is kept
  // and put back.
  int saved = errno;
  if (here >= 0) {
    if (fchdir(here) != 0) bound = false;
    close(here);
  }
  // Closing the socket leaves its entry in the directory, which is all the tests need.
  if (sock >= 0) close(sock);
  errno = saved;
  if (!bound) Fail("bind", path);
}

void TempTree::Chmod(const std::string& relative, unsigned mode) const {
  std::string path = path_ + relative;
  if (chmod(path.c_str(), mode) != 0) Fail("chmod", path);
}

// Goes depth first with one directory open at a time, plus a second for a moment when changing
// levels. For a/b it enters a, then b, finds b empty, goes up through ".." and removes b by its
// name, then does the same with a. `names` holds only single names, so depth costs neither long
// paths nor descriptors.
void RemoveTree(const std::string& path) {
  int current = open(path.c_str(), kDirFlags);
  if (current < 0) return;
  std::vector<std::string> names;  // from the top down to `current`
  for (;;) {
    std::string subdir;
    if (ClearFilesAndFindSubdir(current, subdir)) {
      fchmodat(current, subdir.c_str(), 0700, 0);  // also when the test locked it
      int next = openat(current, subdir.c_str(), kDirFlags);
      if (next < 0) break;
      close(current);
      current = next;
      names.push_back(subdir);
      continue;
    }
    if (names.empty()) break;
    int parent = openat(current, "..", kDirFlags);
    if (parent < 0) break;
    close(current);
    current = parent;
    // Stopping on failure matters: the same subdirectory would otherwise be found and entered
    // again without end.
    if (unlinkat(current, names.back().c_str(), AT_REMOVEDIR) != 0) break;
    names.pop_back();
  }
  close(current);
  // Names left over mean that the loop broke off below the top, so the top cannot be empty.
  if (names.empty()) rmdir(path.c_str());
}

std::optional<std::string> RunInChild(const std::function<std::string()>& body) {
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return std::nullopt;
  // Output still buffered here would be copied by fork() and could be written twice.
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
      // The exception's text is lost; the caller sees only an empty optional. Test failures
      // recorded in the child do not reach the parent either, so a body must return its findings
      // as text.
      code = 4;
    }
    // Leaves without running destructors or exit handlers, so the child's copy of a TempTree does
    // not delete the parent's tree.
    _exit(code);
  }
  // While the parent held a write end, its own read() would never see the end of the data.
  close(pipeFds[1]);
  std::string out;
  char buffer[4096];
  ssize_t n;
  // Reads to the end before waiting: a child with more output than the pipe holds would otherwise
  // block while the parent waits for it.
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
    // The order counts: once setuid() has given up root, the groups can no longer be changed.
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
      throw std::runtime_error("cannot become nobody");
    return body();
  });
}

bool EnterPrivateMountNamespace() {
  // Read before unshare(), because in a new user namespace the ids show as unmapped until the maps
  // are written.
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
    // An unprivileged process may write gid_map only after setgroups is denied. A map line such as
    // "1000 1000 1" maps the single id 1000 to itself, so file ownership looks unchanged.
    if (!put("/proc/self/setgroups", "deny") ||
        !put("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1") ||
        !put("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1"))
      return false;
  }
  // Marks every mount private, so that mounts made here do not spread back to the parent's
  // namespace.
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
  // Loads the call's number and compares it: on a match the next statement returns the error,
  // otherwise one statement is skipped and the call is allowed.
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(number), 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | static_cast<std::uint32_t>(error)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
  // An unprivileged process may install a filter only with no_new_privs set. The filter cannot be
  // taken off again and covers this thread and those it starts later, so it must be installed
  // before the walk's threads exist.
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

std::string Text(const platform::WalkTotals& totals) {
  return std::to_string(totals.Bytes) + " " + std::to_string(totals.Files) + " " +
         std::to_string(totals.Dirs);
}

std::string WalkWith(const std::string& path, unsigned threads) {
  platform::WalkTotals totals;
  platform::WalkOptions options;
  options.Threads = threads;
  platform::WalkTree(path, totals, options);
  return Text(totals);
}

std::string Walk(const std::string& path) {
  const std::string one = WalkWith(path, 1);
  for (unsigned threads : kThreadCounts) {
    const std::string other = WalkWith(path, threads);
    // The message is no valid totals text, so a comparison with the expected totals fails and
    // shows which thread count differed.
    if (other != one)
      return "one thread: " + one + ", " + std::to_string(threads) + " threads: " + other;
  }
  return one;
}

int OpenDescriptorCount() {
  DIR* dir = opendir("/proc/self/fd");
  if (!dir) return -1;
  int count = 0;
  while (dirent* entry = readdir(dir))
    if (!IsDotOrDotDot(entry->d_name)) ++count;
  closedir(dir);
  return count - 1;  // the listing's own descriptor
}

void WriteFileAt(int dirFd, const char* name, std::int64_t size, Expected& expected) {
  int fd = openat(dirFd, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  CheckedCall(fd, "create");
  CheckedCall(ftruncate(fd, size), "ftruncate");
  close(fd);
  expected.Bytes += size;
  ++expected.Files;
}

Expected BuildChain(const std::string& top, int depth, const std::string& name,
                    const std::function<void(int, int, Expected&)>& atLevel) {
  Expected expected;
  int fd = open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  CheckedCall(fd, "open");
  for (int level = 1; level <= depth; ++level) {
    CheckedCall(mkdirat(fd, name.c_str(), 0755), "mkdirat");
    int next = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    CheckedCall(next, "openat");
    // The parent is closed before going on, so a chain of any depth holds only one descriptor
    // between levels.
    close(fd);
    fd = next;
    ++expected.Dirs;
    // The callback borrows `fd` and must not close it; the next level is created through it.
    if (atLevel) atLevel(fd, level, expected);
  }
  close(fd);
  return expected;
}

void SideBranches(int fd, int level, Expected& expected) {
  // Level 100 gets a file of 100 % 13 = 9 bytes and also a side directory with a file of one byte.
  if (level % 10 == 0) WriteFileAt(fd, "file", level % 13, expected);
  if (level % 100 == 0) {
    CheckedCall(mkdirat(fd, "side", 0755), "mkdirat");
    ++expected.Dirs;
    int side = openat(fd, "side", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    CheckedCall(side, "openat");
    WriteFileAt(side, "f", 1, expected);
    close(side);
  }
}

void LowerOpenFileLimit(unsigned long limit) {
  struct rlimit rl;
  CheckedCall(getrlimit(RLIMIT_NOFILE, &rl), "getrlimit");
  // Only the soft limit changes; setrlimit() refuses a value above the hard one.
  rl.rlim_cur = limit;
  CheckedCall(setrlimit(RLIMIT_NOFILE, &rl), "setrlimit");
}

}  // namespace walktest
