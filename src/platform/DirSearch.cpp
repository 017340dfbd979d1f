#include "platform/DirSearch.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

namespace platform {

namespace {

constexpr std::size_t kListBufferSize = 32 * 1024;

bool IsDotOrDotDot(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// A path past the system's limit is opened one component at a time, each relative to the last.
int OpenLongPath(const std::string& path) {
  std::size_t end = path.find_last_not_of('/');
  if (end == std::string::npos) return open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  int fd = path[0] == '/' ? open("/", O_PATH | O_DIRECTORY | O_CLOEXEC) : AT_FDCWD;
  if (path[0] == '/' && fd < 0) return -1;
  std::string component;
  for (std::size_t pos = 0; pos <= end;) {
    std::size_t slash = path.find('/', pos);
    if (slash == pos) {
      ++pos;
      continue;
    }
    if (slash == std::string::npos) slash = path.size();
    component.assign(path, pos, slash - pos);
    pos = slash + 1;
    bool last = pos > end;
    int next = openat(fd, component.c_str(), (last ? O_RDONLY : O_PATH) | O_DIRECTORY | O_CLOEXEC);
    if (fd != AT_FDCWD) close(fd);
    if (next < 0) return -1;
    fd = next;
  }
  return fd;
}

}  // namespace

int OpenDirectory(const std::string& path) {
  if (path.empty()) return -1;
  int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 && errno == ENAMETOOLONG) fd = OpenLongPath(path);
  return fd;
}

struct DirSearch::State {
  int Fd = -1;
  dev_t Dev = 0;
  long Filled = 0;  // bytes of records in Buffer
  long Pos = 0;     // offset of the next record
  // getdents64 records are 8-byte aligned within an aligned buffer.
  alignas(8) char Buffer[kListBufferSize];
};

DirSearch::~DirSearch() {
  Close();
}

bool DirSearch::Open(const std::string& path) {
  Close();
  int fd = OpenDirectory(path);
  if (fd < 0) return false;
  struct stat st;
  if (fstat(fd, &st) != 0) {
    close(fd);
    return false;
  }
  state_ = new State;
  state_->Fd = fd;
  state_->Dev = st.st_dev;
  return true;
}

bool DirSearch::Next(DirEntry& entry) {
  if (!state_) return false;
  State& s = *state_;
  for (;;) {
    if (s.Pos >= s.Filled) {
      long n = getdents64(s.Fd, s.Buffer, sizeof s.Buffer);
      if (n <= 0) return false;  // the end, or an error that ends the listing
      s.Filled = n;
      s.Pos = 0;
    }
    auto* d = reinterpret_cast<struct dirent64*>(s.Buffer + s.Pos);
    s.Pos += d->d_reclen;
    const char* name = d->d_name;
    entry.Name = name;
    entry.Size = 0;
    if (IsDotOrDotDot(name)) {
      entry.IsDirectory = true;
      return true;
    }
    struct stat st;
    switch (d->d_type) {
      case DT_DIR:
        // Only a stat tells a mount point from an ordinary subdirectory.
        if (fstatat(s.Fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode) &&
            st.st_dev != s.Dev)
          continue;
        entry.IsDirectory = true;
        return true;
      case DT_FIFO:
      case DT_SOCK:
      case DT_CHR:
      case DT_BLK:
        entry.IsDirectory = false;
        return true;
      default:  // regular files, links, and entries of unknown type
        if (fstatat(s.Fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
          entry.IsDirectory = false;
          return true;
        }
        if (S_ISDIR(st.st_mode)) {
          if (st.st_dev != s.Dev) continue;
          entry.IsDirectory = true;
        } else {
          entry.IsDirectory = false;
          if (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) entry.Size = st.st_size;
        }
        return true;
    }
  }
}

void DirSearch::Close() {
  if (!state_) return;
  close(state_->Fd);
  delete state_;
  state_ = nullptr;
}

}  // namespace platform
