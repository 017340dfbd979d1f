#include "platform/DirEntries.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <iterator>
#include <mutex>

#include "platform/MountSnapshot.h"
#include "platform/Paths.h"

namespace platform {

namespace {

constexpr int kListFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
// A step on the way, or a directory only asked about: no read permission needed.
constexpr int kPathFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
// A directory entry's type and mount are all that tells a subdirectory from a mount point; a
// file system answers them, and a directory's blocks, from what it knows, where a size may make a
// share ask its server.
constexpr unsigned kMountMask = STATX_TYPE | STATX_MNT_ID | STATX_BLOCKS;
// A file's: both its sizes, and which file it is when it has several names.
constexpr unsigned kSizeMask =
    STATX_TYPE | STATX_SIZE | STATX_BLOCKS | STATX_NLINK | STATX_INO | STATX_MNT_ID;
// st_blocks counts units of 512 bytes, whatever the file system's block size.
constexpr std::int64_t kBlockUnit = 512;

// Whether the system lets this process make a call: asked once per process, of "/" (which
// reaches no share), since an error of the call itself is the error of one entry. A filter may
// refuse the call with EPERM rather than ENOSYS, or the kernel may lack it. A forked child asks
// afresh: a filter is often put in place after a fork.
enum class Call : int { Openat2, Statx };
enum CallState : int { kUnknown, kPresent, kMissing };
std::atomic<int> g_callState[2] = {kUnknown, kUnknown};

bool Probe(Call call) {
  if (call == Call::Statx) {
    struct statx sx;
    return statx(AT_FDCWD, "/", AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | AT_STATX_DONT_SYNC,
                 STATX_TYPE, &sx) == 0;
  }
  open_how how{};
  how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
  how.resolve = RESOLVE_NO_SYMLINKS;
  const int fd = static_cast<int>(syscall(SYS_openat2, AT_FDCWD, "/", &how, sizeof how));
  if (fd < 0) return false;
  close(fd);
  return true;
}

// Asks the system the first time, and after a fork.
[[gnu::noinline]] int Ask(Call call) {
  static std::once_flag forkHandler;
  std::call_once(forkHandler, [] {
    pthread_atfork(nullptr, nullptr, [] {
      for (std::atomic<int>& each : g_callState) each.store(kUnknown, std::memory_order_relaxed);
    });
  });
  const int saved = errno;
  const int known = Probe(call) ? kPresent : kMissing;
  errno = saved;
  g_callState[static_cast<int>(call)].store(known, std::memory_order_relaxed);
  return known;
}

// Asked before every stat: the answer known is one load.
inline bool Have(Call call) {
  int known = g_callState[static_cast<int>(call)].load(std::memory_order_relaxed);
  if (known == kUnknown) [[unlikely]]
    known = Ask(call);
  return known == kPresent;
}

std::atomic<bool> g_observing{false};
std::mutex g_observerMutex;
std::function<void(std::string_view)> g_observer;

void NotifyOpen(std::string_view name) {
  if (!g_observing.load(std::memory_order_relaxed)) return;
  std::lock_guard<std::mutex> lock(g_observerMutex);
  if (g_observer) g_observer(name);
}

// openat2 with `resolve`; false when the system lacks it and the caller has to open otherwise.
bool TryOpenat2(int dirFd, const char* path, int flags, std::uint64_t resolve, int& fd) {
  if (!Have(Call::Openat2)) return false;
  open_how how{};
  how.flags = static_cast<std::uint64_t>(flags);
  how.resolve = resolve;
  fd = static_cast<int>(syscall(SYS_openat2, dirFd, path, &how, sizeof how));
  return true;
}

// One component at a time, each relative to the last and none of them a link: serves a path
// past the system's limit, and a kernel without openat2.
int OpenByComponents(const std::string& path, int flags) {
  std::size_t end = path.find_last_not_of('/');
  if (end == std::string::npos) return open("/", flags);
  int fd = path[0] == '/' ? open("/", kPathFlags) : AT_FDCWD;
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
    int next = openat(fd, component.c_str(), pos > end ? flags : kPathFlags);
    if (fd != AT_FDCWD) close(fd);
    if (next < 0) return -1;
    fd = next;
  }
  return fd;
}

struct EntryStat {
  mode_t Mode = 0;
  bool OtherMount = false;  // a directory that lies on another mount than the scope's
};

// A directory lies on another mount than the scope's: asked in the order the kernel came to
// tell it (the mount-root bit since 5.8, the mount id, else the device, which cannot tell a
// second mount of the same file system). An automount point not yet mounted counts as one.
bool LeavesMount(const struct statx& sx, const MountIdentity& scope) {
  if (sx.stx_attributes & STATX_ATTR_AUTOMOUNT) return true;
  if (sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT)
    return sx.stx_attributes & STATX_ATTR_MOUNT_ROOT;
  if ((sx.stx_mask & STATX_MNT_ID) && scope.HasMountId) return sx.stx_mnt_id != scope.MountId;
  return makedev(sx.stx_dev_major, sx.stx_dev_minor) != scope.Dev;
}

// A stat that follows no link and fires no automount; `facts` gets the blocks and, `withSize`,
// the size and (where the file has several links) which file it is. Without `withSize` only what
// the system already holds is asked for (AT_STATX_DONT_SYNC), so that a share that does not
// answer is not asked at all.
bool StatEntry(int fd, const char* name, int flags, bool withSize, const MountIdentity& scope,
               EntryStat& st, EntryFacts& facts) {
  flags |= AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT;
  if (Have(Call::Statx)) {
    struct statx sx;
    const int sync = withSize ? AT_STATX_SYNC_AS_STAT : AT_STATX_DONT_SYNC;
    if (statx(fd, name, flags | sync, withSize ? kSizeMask : kMountMask, &sx) != 0) return false;
    st.Mode = sx.stx_mode;
    st.OtherMount = S_ISDIR(st.Mode) && LeavesMount(sx, scope);
    if (sx.stx_mask & STATX_BLOCKS)
      facts.DiskBytes = static_cast<std::int64_t>(sx.stx_blocks) * kBlockUnit;
    if (!withSize) return true;
    facts.Size = static_cast<std::int64_t>(sx.stx_size);
    // A file that cannot be told apart from others counts as the only name of its inode.
    constexpr unsigned kWhich = STATX_NLINK | STATX_INO;
    if (sx.stx_nlink > 1 && (sx.stx_mask & kWhich) == kWhich && sx.stx_ino != 0) {
      facts.Inode = sx.stx_ino;
      facts.Dev = makedev(sx.stx_dev_major, sx.stx_dev_minor);
      facts.Links = sx.stx_nlink;
    }
    return true;
  }
  struct stat s;
  if (fstatat(fd, name, &s, flags) != 0) return false;
  st.Mode = s.st_mode;
  st.OtherMount = S_ISDIR(s.st_mode) && s.st_dev != scope.Dev;
  facts.DiskBytes = static_cast<std::int64_t>(s.st_blocks) * kBlockUnit;
  if (!withSize) return true;
  facts.Size = s.st_size;
  if (s.st_nlink > 1 && s.st_ino != 0) {
    facts.Inode = s.st_ino;
    facts.Dev = s.st_dev;
    facts.Links = static_cast<std::uint32_t>(s.st_nlink);
  }
  return true;
}

// File systems that mount what the table does not show yet, as a directory is looked at: an
// automount trigger, an NFS or SMB referral to another server, a virtiofs submount, the tracing
// directory of debugfs.
bool MountsByItself(const std::string& fsType) {
  static const char* const kTypes[] = {"autofs", "nfs",      "nfs4",    "cifs", "smb3",
                                       "smbfs",  "virtiofs", "debugfs", "afs"};
  return std::any_of(std::begin(kTypes), std::end(kTypes),
                     [&fsType](const char* type) { return fsType == type; });
}

}  // namespace

int OpenDirectory(const std::string& path, OpenFor purpose) {
  if (path.empty()) return -1;
  NotifyOpen(path);
  const int flags = purpose == OpenFor::Query ? kPathFlags : kListFlags;
  int fd;
  if (TryOpenat2(AT_FDCWD, path.c_str(), flags, RESOLVE_NO_SYMLINKS, fd) &&
      (fd >= 0 || errno != ENAMETOOLONG))
    return fd;
  return OpenByComponents(path, flags);
}

bool MountScope::Start(int fd, std::int64_t* diskBytes) {
  mount_ = MountIdentity{};
  std::int64_t blocks = 0;
  if (Have(Call::Statx)) {
    // Its mount the system knows; its blocks, when wanted, may have to be asked for.
    const int sync = diskBytes != nullptr ? AT_STATX_SYNC_AS_STAT : AT_STATX_DONT_SYNC;
    struct statx sx;
    if (statx(fd, "", AT_EMPTY_PATH | sync, kMountMask, &sx) != 0) return false;
    mount_.HasMountId = (sx.stx_mask & STATX_MNT_ID) != 0;
    mount_.MountId = sx.stx_mnt_id;
    mount_.Dev = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    if (sx.stx_mask & STATX_BLOCKS) blocks = static_cast<std::int64_t>(sx.stx_blocks);
  } else {
    struct stat st;
    if (fstat(fd, &st) != 0) return false;
    mount_.Dev = st.st_dev;
    blocks = st.st_blocks;
  }
  if (diskBytes != nullptr) *diskBytes = blocks * kBlockUnit;
  return true;
}

void MountScope::KnowMountsOf(const std::string& path) {
  tableMounts_.reset();
  if (path.empty() || path[0] != '/') return;
  const std::shared_ptr<const MountSnapshot> table = CurrentSnapshot();
  const std::vector<MountEntry>& entries = table->Entries;
  const std::string dir = WithoutClosingSlash(path);
  const std::uint64_t holder = MountIdIn(entries, WithClosingSlash(dir));
  // A table of another state or view of the mounts than the directory's (read before the process
  // entered mounts of its own, or before a mount over the path) is not the directory's table.
  if (!mount_.HasMountId || holder != mount_.MountId) return;
  const auto own = std::find_if(entries.begin(), entries.end(),
                                [holder](const MountEntry& entry) { return entry.Id == holder; });
  if (own == entries.end() || MountsByItself(own->FsType)) return;
  auto names = std::make_shared<std::unordered_set<std::string>>();
  for (const MountEntry& entry : entries) {
    const std::size_t slash = entry.MountPoint.rfind('/');
    if (slash == std::string::npos || slash + 1 == entry.MountPoint.size()) continue;  // "/"
    const std::string_view parent(entry.MountPoint.data(), slash == 0 ? 1 : slash);
    if (parent == dir) names->insert(entry.MountPoint.substr(slash + 1));
  }
  tableMounts_ = std::move(names);
}

std::optional<EntryKind> MountScope::KindFromListing(const char* name, unsigned char type,
                                                     bool sizesWanted) const {
  switch (type) {
    case DT_FIFO:
    case DT_SOCK:
    case DT_CHR:
    case DT_BLK:
      return EntryKind::File;
    case DT_REG:
    case DT_LNK:
      if (!sizesWanted) return EntryKind::File;
      return std::nullopt;
    case DT_DIR:
      if (tableMounts_ && (tableMounts_->empty() || !tableMounts_->contains(name)))
        return EntryKind::Directory;
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

EntryKind MountScope::Classify(int fd, const char* name, unsigned char type, EntryFacts& facts,
                               int* error, bool sizesWanted) const {
  facts = EntryFacts{};
  if (type == DT_FIFO || type == DT_SOCK || type == DT_CHR || type == DT_BLK)
    return EntryKind::File;
  EntryStat st;
  if (type == DT_DIR || type == DT_UNKNOWN) {
    // Met as a directory but not to be looked at: counted, and opened (or not) by itself.
    if (!StatEntry(fd, name, 0, false, mount_, st, facts)) {
      if (type == DT_DIR) return EntryKind::Directory;
      if (error != nullptr) *error = errno;
      return EntryKind::File;
    }
    if (S_ISDIR(st.Mode)) return st.OtherMount ? EntryKind::OtherMount : EntryKind::Directory;
  }
  if (!sizesWanted) {  // its kind is all that is asked for
    facts = EntryFacts{};
    return EntryKind::File;
  }
  // Listed, but gone or not to be looked at: a file of unknown size.
  if (!StatEntry(fd, name, 0, true, mount_, st, facts)) {
    if (error != nullptr) *error = errno;
    facts = EntryFacts{};
    return EntryKind::File;
  }
  if (S_ISDIR(st.Mode)) {
    if (st.OtherMount) return EntryKind::OtherMount;
    facts = EntryFacts{.DiskBytes = facts.DiskBytes};
    return EntryKind::Directory;
  }
  // Fifos, sockets and devices met as unknown: files that take nothing.
  if (!S_ISREG(st.Mode) && !S_ISLNK(st.Mode)) facts = EntryFacts{};
  return EntryKind::File;
}

int MountScope::OpenSubdirectory(int fd, const char* name) const {
  NotifyOpen(name);
  int sub;
  if (TryOpenat2(fd, name, kListFlags, RESOLVE_NO_XDEV | RESOLVE_NO_SYMLINKS, sub)) return sub;
  sub = openat(fd, name, kListFlags);
  if (sub < 0) return -1;
  EntryStat st;
  EntryFacts facts;
  if (StatEntry(sub, "", AT_EMPTY_PATH, false, mount_, st, facts) && !st.OtherMount) return sub;
  close(sub);
  errno = EXDEV;
  return -1;
}

void SetOpenObserver(std::function<void(std::string_view name)> observer) {
  std::lock_guard<std::mutex> lock(g_observerMutex);
  g_observing.store(static_cast<bool>(observer), std::memory_order_relaxed);
  g_observer = std::move(observer);
}

}  // namespace platform
