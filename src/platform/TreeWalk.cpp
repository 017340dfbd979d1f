#include "platform/TreeWalk.h"

#include "platform/DirEntries.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

// The walk reads each directory whole before it enters any of its subdirectories: files are
// counted from the listing at once, subdirectory names are kept on a name stack, and then each
// subdirectory is walked in turn. One listing buffer serves every directory, so the walk never
// has to resume a half-read listing, and the explicit stack of levels keeps the call stack flat
// however deep the tree is. Directories are opened relative to their parent, so no path grows.
//
// Only the deepest few levels keep their descriptors open. When the walk climbs back to a level
// whose descriptor was closed, it reopens it through ".." of the child it is leaving and checks
// that it got the same directory; if not (the tree was moved meanwhile), it goes down again by
// the stored names from the nearest level still open.
//
// What an entry is, and how a subdirectory is opened, is MountScope's (DirEntries.h), the rule
// the directory search follows too: the walk stays on the mount it starts on, and a mount point
// below it is neither counted nor opened.

namespace platform {

namespace {

constexpr std::size_t kListBufferSize = 32 * 1024;
constexpr std::size_t kMaxOpenLevels = 64;

bool OutOfDescriptors() {
  return errno == EMFILE || errno == ENFILE;
}

struct Level {
  int Fd;
  dev_t Dev;  // identity, recorded when the descriptor is closed
  ino_t Ino;
  std::size_t Name;        // offset of this directory's own name in names_
  std::size_t NamesBegin;  // this level's subdirectory names: [NamesBegin, NamesEnd)
  std::size_t NamesEnd;
  std::size_t NextName;  // the next subdirectory to walk
};

class Walker {
 public:
  Walker(WalkTotals& totals, const std::atomic<bool>* cancel) : totals_(totals), cancel_(cancel) {}
  ~Walker() {
    for (const Level& level : levels_)
      if (level.Fd >= 0) close(level.Fd);
  }
  Walker(const Walker&) = delete;
  Walker& operator=(const Walker&) = delete;

  void Run(const std::string& path) {
    int fd = OpenDirectory(path);
    if (fd < 0) return;
    if (!mount_.Start(fd)) {
      close(fd);
      return;
    }
    buffer_.reset(new char[kListBufferSize]);
    Enter(fd, 0);
    while (!levels_.empty()) {
      if (cancel_ != nullptr && cancel_->load(std::memory_order_relaxed)) return;
      Level& top = levels_.back();
      if (top.NextName == top.NamesEnd) {
        Leave();
        continue;
      }
      std::size_t name = top.NextName;
      top.NextName += std::strlen(&names_[name]) + 1;
      WalkSubdirectory(name);
    }
    AddToTotals();
  }

 private:
  // Opens, counts and lists one subdirectory of the top level, named at names_[name].
  void WalkSubdirectory(std::size_t name) {
    int parentFd = levels_.back().Fd;
    const char* path = &names_[name];
    int fd;
    while ((fd = mount_.OpenSubdirectory(parentFd, path)) < 0 && OutOfDescriptors() &&
           CloseLowestLevel()) {
    }
    // Another mount put in its place since it was listed: no directory of this tree after all.
    if (fd < 0 && errno == EXDEV) return;
    ++dirs_;  // also when it cannot be read: it was met as a directory
    if (fd >= 0) Enter(fd, name);
  }

  // Lists an opened directory; keeps it as a level when it has subdirectories to walk.
  void Enter(int fd, std::size_t name) {
    std::size_t namesBegin = names_.size();
    List(fd);
    if (names_.size() == namesBegin) {
      close(fd);
      return;
    }
    levels_.push_back(Level{fd, 0, 0, name, namesBegin, names_.size(), namesBegin});
    if (levels_.size() > 1) SetOpen(levels_.size() - 1, fd);
  }

  // Counts the files of a directory and appends the names of its subdirectories to names_.
  void List(int fd) {
    char* buffer = buffer_.get();
    for (;;) {
      long n = getdents64(fd, buffer, kListBufferSize);
      if (n <= 0) return;  // the end, or an error that ends this listing
      for (long pos = 0; pos < n;) {
        auto* d = reinterpret_cast<struct dirent64*>(buffer + pos);
        pos += d->d_reclen;
        const char* name = d->d_name;
        if (IsDotOrDotDot(name)) continue;
        std::int64_t size;
        switch (mount_.Classify(fd, name, d->d_type, size)) {
          case EntryKind::Directory:
            PushName(name);
            break;
          case EntryKind::File:
            ++files_;
            bytes_ += static_cast<std::uint64_t>(size);
            break;
          case EntryKind::OtherMount:
            break;
        }
      }
    }
  }

  void PushName(const char* name) {
    std::size_t length = std::strlen(name) + 1;
    names_.insert(names_.end(), name, name + length);
  }

  // The top level is done: drop it and make sure its parent is open again.
  void Leave() {
    Level done = levels_.back();
    levels_.pop_back();
    names_.resize(done.NamesBegin);
    if (!levels_.empty()) {
      if (done.Fd >= 0) --openLevels_;
      if (levels_.back().Fd < 0) Reopen(done.Fd);
    }
    if (done.Fd >= 0) close(done.Fd);
  }

  // Reopens the top level, whose descriptor was closed, from the child just left.
  void Reopen(int childFd) {
    if (childFd >= 0) {
      int fd = mount_.OpenSubdirectory(childFd, "..");
      if (fd >= 0 && IsSameDirectory(fd, levels_.back())) {
        SetOpen(levels_.size() - 1, fd);
        return;
      }
      if (fd >= 0) close(fd);
    }
    ReopenByNames();
  }

  // Goes down by the stored names from the nearest open level to the top level, keeping the
  // deepest of them open for the climb that follows.
  void ReopenByNames() {
    std::size_t top = levels_.size() - 1;
    std::size_t from = top;
    while (levels_[from].Fd < 0) --from;  // the starting level is never closed
    for (std::size_t i = from + 1; i <= top; ++i) {
      int fd = mount_.OpenSubdirectory(levels_[i - 1].Fd, &names_[levels_[i].Name]);
      if (fd >= 0 && !IsSameDirectory(fd, levels_[i])) {
        close(fd);
        fd = -1;
      }
      if (fd < 0) {
        // Moved away while the walk was below it: the rest of it cannot be reached any more.
        levels_.back().NextName = levels_.back().NamesEnd;
        return;
      }
      SetOpen(i, fd);
    }
  }

  // Records the descriptor of a level other than the start and keeps within the open limit.
  void SetOpen(std::size_t index, int fd) {
    levels_[index].Fd = fd;
    if (index < lowestOpen_) lowestOpen_ = index;
    if (++openLevels_ > kMaxOpenLevels) CloseLowestLevel();
  }

  bool IsSameDirectory(int fd, const Level& level) {
    struct stat st;
    return fstat(fd, &st) == 0 && st.st_dev == level.Dev && st.st_ino == level.Ino;
  }

  // Closes the descriptor of the lowest open level that is neither the start nor the top.
  bool CloseLowestLevel() {
    std::size_t i = lowestOpen_;
    while (i + 1 < levels_.size() && levels_[i].Fd < 0) ++i;
    if (i + 1 >= levels_.size()) return false;
    // Its identity is needed only now, to check the directory when it is opened again.
    struct stat st;
    if (fstat(levels_[i].Fd, &st) == 0) {
      levels_[i].Dev = st.st_dev;
      levels_[i].Ino = st.st_ino;
    }
    close(levels_[i].Fd);
    levels_[i].Fd = -1;
    --openLevels_;
    lowestOpen_ = i + 1;
    return true;
  }

  // Counts wrap at their widths like the plain additions they stand for, without overflow.
  void AddToTotals() {
    totals_.Bytes = static_cast<std::int64_t>(static_cast<std::uint64_t>(totals_.Bytes) + bytes_);
    totals_.Files = static_cast<std::int32_t>(static_cast<std::uint32_t>(totals_.Files) + files_);
    totals_.Dirs = static_cast<std::int32_t>(static_cast<std::uint32_t>(totals_.Dirs) + dirs_);
  }

  WalkTotals& totals_;
  const std::atomic<bool>* cancel_;
  MountScope mount_;  // the start's: a walk never leaves it
  std::unique_ptr<char[]> buffer_;
  std::vector<char> names_;  // NUL-terminated subdirectory names, level after level
  std::vector<Level> levels_;
  std::size_t openLevels_ = 0;  // open descriptors of levels other than the start
  std::size_t lowestOpen_ = 1;  // no level below this one but the start is open
  std::uint64_t bytes_ = 0;
  std::uint32_t files_ = 0;
  std::uint32_t dirs_ = 0;
};

}  // namespace

void WalkTree(const std::string& path, WalkTotals& totals, const WalkOptions& options) {
  Walker walker(totals, options.Cancel);
  walker.Run(path);
}

}  // namespace platform
