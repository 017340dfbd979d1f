/*
 * Builds directory trees for tests out of real system calls and takes them down again. The
 * constructor makes a fresh directory and keeps its resolved path, ending in '/', in path_; the
 * makers first pass their relative name through Parents, which creates what is missing above it
 * and gives the full path. A system call that fails while building ends in Fail, which throws.
 * RemoveTree works the other way round: it passes over failures and holds on to open directories
 * rather than paths, so depth does not matter.
 */
#include "support/TempTree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace testsupport {

namespace {

// Reads errno for the reason, so call it before anything else can change errno.
[[noreturn]] void Fail(const std::string& what, const std::string& path) {
  throw std::runtime_error(what + " " + path + ": " + std::strerror(errno));
}

// O_NOFOLLOW refuses a link in the last place, so removal cannot wander out of the tree through
// one.
constexpr int kDirFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

bool IsDotOrDotDot(const char* name) {
  return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

// Unlinks every non-directory in `fd` and gives the name of one subdirectory, if any is left.
bool ClearFilesAndFindSubdir(int fd, std::string& subdir) {
  // closedir closes the descriptor it was given, so the listing gets a duplicate and `fd` stays
  // open for the caller. Duplicates share one read position, hence the rewind.
  int listing = dup(fd);
  if (listing < 0) return false;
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
    // The link itself is looked at, not its target: a link to a directory is unlinked like a file.
    if (fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode)) {
      subdir = entry->d_name;
      found = true;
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
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/varnelo-test-XXXXXX";
  // mkdtemp writes the chosen name over the X's, so it needs a writable, terminated copy.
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

std::string TempTree::Parents(const std::string& relative) const {
  // For "target/Alpha/f" this makes "target", then "target/Alpha"; the last name is left to the
  // caller. Only a directory made here gets its mode set (mkdir's is cut by the umask), so one
  // that a test has locked stays locked.
  for (std::size_t slash = relative.find('/'); slash != std::string::npos;
       slash = relative.find('/', slash + 1)) {
    if (slash == 0) continue;
    const std::string parent = relative.substr(0, slash);
    if (mkdir((path_ + parent).c_str(), 0755) == 0)
      Chmod(parent, 0755);
    else if (errno != EEXIST)
      Fail("mkdir", path_ + parent);
  }
  return path_ + relative;
}

std::string TempTree::Dir(const std::string& relative, unsigned mode) const {
  std::string path = Parents(relative);
  if (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) Fail("mkdir", path);
  // Sets the exact mode whatever the umask, on a directory that already existed too.
  Chmod(relative, mode);
  if (path.back() != '/') path += '/';
  return path;
}

void TempTree::File(const std::string& relative, std::int64_t size) const {
  const std::string path = Parents(relative);
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) Fail("create", path);
  std::string block(4096, 'x');
  // A size of 10000 goes out as 4096, 4096 and 1808 bytes; a short write just leaves more for the
  // next round. Zero gives an empty file.
  for (std::int64_t left = size; left > 0;) {
    std::size_t chunk = left < 4096 ? static_cast<std::size_t>(left) : 4096;
    ssize_t written = write(fd, block.data(), chunk);
    if (written <= 0) {
      close(fd);
      Fail("write", path);
    }
    left -= written;
  }
  close(fd);
}

void TempTree::Sparse(const std::string& relative, std::int64_t size) const {
  const std::string path = Parents(relative);
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) Fail("create", path);
  // Sets the length without writing data, so the listed size can far exceed the space taken on
  // disk.
  int rc = ftruncate(fd, size);
  close(fd);
  if (rc != 0) Fail("ftruncate", path);
}

// The target is stored as given and not checked: a relative one counts from the link's own
// directory, and it may name nothing.
void TempTree::Link(const std::string& relative, const std::string& target) const {
  const std::string path = Parents(relative);
  if (symlink(target.c_str(), path.c_str()) != 0) Fail("symlink", path);
}

void TempTree::HardLink(const std::string& relative, const std::string& existing) const {
  const std::string path = Parents(relative);
  if (link((path_ + existing).c_str(), path.c_str()) != 0) Fail("link", path);
}

void TempTree::Fifo(const std::string& relative) const {
  const std::string path = Parents(relative);
  if (mkfifo(path.c_str(), 0644) != 0) Fail("mkfifo", path);
}

void TempTree::Socket(const std::string& relative) const {
  const std::string path = Parents(relative);
  // A socket address holds only about 100 bytes: bind by a name relative to the tree.
  std::size_t slash = path.rfind('/');
  std::string dir = path.substr(0, slash + 1);
  std::string name = path.substr(slash + 1);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // One byte must remain for the closing zero, which the copy below takes along.
  if (name.size() >= sizeof address.sun_path) Fail("socket name too long", path);
  std::memcpy(address.sun_path, name.c_str(), name.size() + 1);
  int here = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  int sock = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The working directory belongs to the whole process, so no other thread should use relative
  // paths meanwhile. It is changed only once `here` is open, as that is the way back.
  bool bound = here >= 0 && sock >= 0 && chdir(dir.c_str()) == 0 &&
               bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  int saved = errno;
  if (here >= 0) {
    if (fchdir(here) != 0) bound = false;
    close(here);
  }
  // The socket's entry stays in the directory after its descriptor is closed.
  if (sock >= 0) close(sock);
  errno = saved;
  if (!bound) Fail("bind", path);
}

void TempTree::Chmod(const std::string& relative, unsigned mode) const {
  std::string path = path_ + relative;
  if (chmod(path.c_str(), mode) != 0) Fail("chmod", path);
}

// Goes down into the first subdirectory found until one has none, then steps up and removes it.
// For a/b: enter a, enter b, go up and remove b, go up and remove a, then remove the top.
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
    // Reopening the parent through ".." is what spares a descriptor for each level.
    int parent = openat(current, "..", kDirFlags);
    if (parent < 0) break;
    close(current);
    current = parent;
    // Going on after a failure would find the same subdirectory again without end.
    if (unlinkat(current, names.back().c_str(), AT_REMOVEDIR) != 0) break;
    names.pop_back();
  }
  close(current);
  if (names.empty()) rmdir(path.c_str());
}

}  // namespace testsupport
