#include "platform/MountInfoFile.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace platform {

namespace {

std::string TypeName(mode_t mode) {
  if (S_ISFIFO(mode)) return "it is a named pipe";
  if (S_ISCHR(mode)) return "it is a character device";
  if (S_ISBLK(mode)) return "it is a block device";
  if (S_ISSOCK(mode)) return "it is a socket";
  if (S_ISDIR(mode)) return "it is a directory";
  if (S_ISLNK(mode)) return "it is a link";
  return "it is no regular file";
}

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// What the kernel's cache tells of `path` without asking any file system (no file system is
// asked for its attributes, none is opened): true, with the reason, when it surely is not the
// table. A name that cannot be looked up so is left to the opening, which tells why.
bool RefusedBeforeOpening(const std::string& path, std::string& why) {
  constexpr int kCached = AT_STATX_DONT_SYNC | AT_NO_AUTOMOUNT;
  struct statx file;
  if (statx(AT_FDCWD, path.c_str(), kCached, STATX_TYPE | STATX_MNT_ID, &file) != 0) return false;
  if ((file.stx_mask & STATX_TYPE) && !S_ISREG(file.stx_mode)) {
    why = TypeName(file.stx_mode);
    return true;
  }
  // Something mounted over the table's name is a mount of its own: its directory lies on the
  // proc mount, the file on another.
  struct statx dir;
  if ((file.stx_mask & STATX_MNT_ID) &&
      statx(AT_FDCWD, DirectoryOf(path).c_str(), kCached, STATX_MNT_ID, &dir) == 0 &&
      (dir.stx_mask & STATX_MNT_ID) && dir.stx_mnt_id != file.stx_mnt_id) {
    why = "another file is mounted over it";
    return true;
  }
  return false;
}

}  // namespace

int OpenMountInfoFile(const std::string& path, std::string& why) {
  if (RefusedBeforeOpening(path, why)) return -1;
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    why = std::strerror(errno);
    return -1;
  }
  struct stat st;
  struct statfs fs;
  if (fstat(fd, &st) != 0 || fstatfs(fd, &fs) != 0) {
    why = std::strerror(errno);
  } else if (!S_ISREG(st.st_mode)) {
    why = TypeName(st.st_mode);
  } else if (fs.f_type != PROC_SUPER_MAGIC) {
    why = "it is no file of the proc file system";
  } else {
    return fd;
  }
  close(fd);
  return -1;
}

bool ReadMountInfoFile(int fd, const MountInfoBounds& bounds, std::string& text, std::string& why) {
  constexpr std::size_t kChunk = 64 * 1024;
  const auto deadline = std::chrono::steady_clock::now() + bounds.MaxTime;
  text.clear();
  // The table is written anew from its start; what cannot seek (no table) reads on from where
  // it is.
  if (lseek(fd, 0, SEEK_SET) != 0 && errno != ESPIPE) {
    why = std::strerror(errno);
    return false;
  }
  auto fail = [&text, &why](std::string reason) {
    text = std::string();  // what was read goes back at once
    why = std::move(reason);
    return false;
  };
  for (;;) {
    // Never more than one byte past the bound is held: enough to tell that the bound is passed.
    const std::size_t room = std::min(kChunk, bounds.MaxBytes + 1 - text.size());
    const std::size_t before = text.size();
    text.resize(before + room);
    const ssize_t n = read(fd, text.data() + before, room);
    const int error = errno;
    text.resize(before + static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
    if (n < 0 && error == EINTR) continue;
    if (n < 0 && (error == EAGAIN || error == EWOULDBLOCK)) return fail("it has nothing to read");
    if (n < 0) return fail(std::strerror(error));
    if (n == 0) return true;
    if (text.size() > bounds.MaxBytes)
      return fail("it is larger than " + std::to_string(bounds.MaxBytes) + " bytes");
    if (std::chrono::steady_clock::now() > deadline)
      return fail("it was not read within " + std::to_string(bounds.MaxTime.count()) + " ms");
  }
}

std::optional<std::string> ReadMountInfoText(const MountInfoBounds& bounds) {
  std::string why;
  const int fd = OpenMountInfoFile(kMountInfoPath, why);
  if (fd < 0) return std::nullopt;
  std::string text;
  const bool read = ReadMountInfoFile(fd, bounds, text, why);
  close(fd);
  if (!read) return std::nullopt;
  return text;
}

}  // namespace platform
