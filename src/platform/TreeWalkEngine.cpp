#include "platform/TreeWalkEngine.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <QLoggingCategory>

#include "platform/TreeWalkCrew.h"

// Says which directory or entry a walk left out of its totals, and why. Off by default:
// QT_LOGGING_RULES="platform.walk.info=true" turns it on.
Q_LOGGING_CATEGORY(lcWalk, "platform.walk", QtWarningMsg)

namespace platform::walk {

namespace {

constexpr std::size_t kListBufferSize = 32 * 1024;
// A listing that fills more than this much of the buffer probably goes on: worth sharing.
constexpr long kLargeListing = kListBufferSize / 2;
constexpr std::size_t kNoEntry = static_cast<std::size_t>(-1);

bool OutOfDescriptors() {
  return errno == EMFILE || errno == ENFILE;
}

// A listed entry that is no longer what was listed: removed, renamed, or replaced by a link or a
// file since.
bool Gone(int error) {
  return error == ENOENT || error == ENOTDIR || error == ELOOP || error == ESTALE;
}

// Where the directory `fd` is now, as the system names it; only for the log.
std::string PathOf(int fd) {
  char link[32];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  std::string path(4096, '\0');
  const ssize_t n = readlink(link, path.data(), path.size());
  if (n < 0) return "(directory " + std::to_string(fd) + ")";
  path.resize(static_cast<std::size_t>(n));
  return path;
}

}  // namespace

std::uint32_t Tally::Register(const char* name) {
  std::lock_guard<std::mutex> lock(mutex_);
  subtrees_.push_back(Subtree{name, {}, false});
  return static_cast<std::uint32_t>(subtrees_.size());
}

void Tally::Drop(std::uint32_t bucket) {
  std::lock_guard<std::mutex> lock(mutex_);
  subtrees_[bucket - 1].Dropped = true;
}

void Tally::Add(std::uint32_t bucket, const Counts& counts) {
  std::lock_guard<std::mutex> lock(mutex_);
  (bucket == 0 ? own_ : subtrees_[bucket - 1].Sum).Add(counts);
}

void Tally::AddTo(WalkTotals& totals, WalkBreakdown* breakdown) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto totalsOf = [](const Counts& counts) {
    return WalkTotals{
        static_cast<std::int64_t>(counts.Bytes), static_cast<std::int32_t>(counts.Files),
        static_cast<std::int32_t>(counts.Dirs), static_cast<std::int32_t>(counts.Unreadable),
        static_cast<std::int32_t>(counts.Vanished)};
  };
  Counts sum{static_cast<std::uint64_t>(totals.Bytes), static_cast<std::uint32_t>(totals.Files),
             static_cast<std::uint32_t>(totals.Dirs), static_cast<std::uint32_t>(totals.Unreadable),
             static_cast<std::uint32_t>(totals.Vanished)};
  sum.Add(own_);
  for (const Subtree& subtree : subtrees_) {
    sum.Add(subtree.Sum);
    if (breakdown != nullptr && !subtree.Dropped)
      breakdown->Subdirs.push_back({subtree.Name, totalsOf(subtree.Sum)});
  }
  totals = totalsOf(sum);
  if (breakdown != nullptr) breakdown->Own = totalsOf(own_);
}

Task& Task::operator=(Task&& other) noexcept {
  if (this != &other) {
    Release();
    Fd = std::exchange(other.Fd, -1);
    Bucket = other.Bucket;
    Listing = other.Listing;
    Names = std::move(other.Names);
  }
  return *this;
}

void Task::Release() {
  if (Fd >= 0) close(Fd);
  Fd = -1;
}

void LevelWalker::WalkStart(int fd) {
  buffer_.reset(new char[kListBufferSize]);
  Enter(fd, kNoEntry, 0, setup_.Sums->SplitAtStart());
  Descend();
  CloseLevels();
}

void LevelWalker::WalkTask(Task& task) {
  if (!buffer_) buffer_.reset(new char[kListBufferSize]);
  const int fd = std::exchange(task.Fd, -1);
  if (task.Listing) {
    Enter(fd, kNoEntry, task.Bucket, false);
  } else {
    names_ = std::move(task.Names);
    levels_.push_back(Level{.Fd = fd,
                            .Name = kNoEntry,
                            .NamesBegin = 0,
                            .NamesEnd = names_.size(),
                            .NextName = 0,
                            .Bucket = task.Bucket});
  }
  Descend();
  CloseLevels();
}

void LevelWalker::Flush() {
  if (!counts_.Empty()) setup_.Sums->Add(bucket_, counts_);
  counts_ = Counts{};
}

void LevelWalker::Descend() {
  while (!levels_.empty()) {
    if (Cancelled()) return;
    if (levels_.back().NextName == levels_.back().NamesEnd) {
      Leave();
      continue;
    }
    if (Wanted()) ShareNames();
    Level& top = levels_.back();
    const std::size_t entry = top.NextName;
    top.NextName = After(entry);
    WalkSubdirectory(entry);
  }
}

// Opens, counts and lists one subdirectory of the top level, named by names_[entry].
void LevelWalker::WalkSubdirectory(std::size_t entry) {
  const Level& parent = levels_.back();
  const std::uint32_t parentBucket = parent.Bucket;
  const std::uint32_t bucket = BucketAt(entry);
  const int fd = OpenSubdirectory(parent.Fd, NameAt(entry));
  const int error = errno;
  // Another mount put in its place since it was listed: no directory of this tree after all.
  if (fd < 0 && error == EXDEV) {
    if (bucket != parentBucket) setup_.Sums->Drop(bucket);
    return;
  }
  CountIn(parentBucket);
  ++counts_.Dirs;  // also when it cannot be read: it was met as a directory
  if (fd >= 0)
    Enter(fd, entry, bucket, false);
  else
    Skipped(parent.Fd, NameAt(entry), error);
}

int LevelWalker::OpenSubdirectory(int parentFd, const char* name) {
  int fd;
  while ((fd = setup_.Mount->OpenSubdirectory(parentFd, name)) < 0 && OutOfDescriptors() &&
         CloseLowestLevel()) {
  }
  return fd;
}

// Lists an opened directory; keeps it as a level when it has subdirectories to walk.
void LevelWalker::Enter(int fd, std::size_t entry, std::uint32_t bucket, bool startListing) {
  const std::size_t namesBegin = names_.size();
  List(fd, bucket, startListing);
  if (names_.size() == namesBegin) {
    close(fd);
    return;
  }
  levels_.push_back(Level{.Fd = fd,
                          .Name = entry,
                          .NamesBegin = namesBegin,
                          .NamesEnd = names_.size(),
                          .NextName = namesBegin,
                          .Bucket = bucket});
  if (levels_.size() > 1) SetOpen(levels_.size() - 1, fd);
}

// Counts the files of a directory and appends its subdirectories to names_. Listing the start of
// a split walk, each subdirectory gets a bucket of its own; else they count where `bucket` does.
void LevelWalker::List(int fd, std::uint32_t bucket, bool startListing) {
  CountIn(bucket);
  char* buffer = buffer_.get();
  for (;;) {
    const long n = getdents64(fd, buffer, kListBufferSize);
    if (n < 0) Skipped(fd, "", errno);
    if (n <= 0) return;  // the end, or an error that ends this listing
    for (long pos = 0; pos < n;) {
      auto* d = reinterpret_cast<struct dirent64*>(buffer + pos);
      pos += d->d_reclen;
      const char* name = d->d_name;
      if (IsDotOrDotDot(name)) continue;
      std::int64_t size;
      int error = 0;
      const EntryKind kind = setup_.Mount->Classify(fd, name, d->d_type, size, &error);
      if (error != 0) Skipped(fd, name, error);
      switch (kind) {
        case EntryKind::Directory:
          PushName(startListing ? setup_.Sums->Register(name) : bucket, name);
          break;
        case EntryKind::File:
          ++counts_.Files;
          counts_.Bytes += static_cast<std::uint64_t>(size);
          break;
        case EntryKind::OtherMount:
          break;
      }
    }
    if (Cancelled()) return;
    // The start of a split walk is listed by one thread, so that its subdirectories keep the
    // listing's order.
    if (n > kLargeListing && !startListing && Wanted()) ShareListing(fd, bucket);
  }
}

// An entry: the bucket its tree counts in, then the NUL-terminated name.
void LevelWalker::PushName(std::uint32_t bucket, const char* name) {
  const std::size_t length = std::strlen(name) + 1;
  const std::size_t at = names_.size();
  names_.resize(at + sizeof bucket + length);
  std::memcpy(&names_[at], &bucket, sizeof bucket);
  std::memcpy(&names_[at + sizeof bucket], name, length);
}

std::uint32_t LevelWalker::BucketAt(std::size_t entry) const {
  std::uint32_t bucket;
  std::memcpy(&bucket, &names_[entry], sizeof bucket);
  return bucket;
}

std::size_t LevelWalker::After(std::size_t entry) const {
  return entry + sizeof(std::uint32_t) + std::strlen(NameAt(entry)) + 1;
}

// The top level is done: drop it and make sure its parent is open again.
void LevelWalker::Leave() {
  const Level done = levels_.back();
  levels_.pop_back();
  names_.resize(done.NamesBegin);
  if (!levels_.empty()) {
    if (done.Fd >= 0) --openLevels_;
    if (levels_.back().Fd < 0) Reopen(done.Fd);
  }
  if (done.Fd >= 0) close(done.Fd);
}

// Reopens the top level, whose descriptor was closed, from the child just left.
void LevelWalker::Reopen(int childFd) {
  if (childFd >= 0) {
    int fd = setup_.Mount->OpenSubdirectory(childFd, "..");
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
void LevelWalker::ReopenByNames() {
  const std::size_t top = levels_.size() - 1;
  std::size_t from = top;
  while (levels_[from].Fd < 0) --from;  // the first level is never closed
  for (std::size_t i = from + 1; i <= top; ++i) {
    int fd = setup_.Mount->OpenSubdirectory(levels_[i - 1].Fd, NameAt(levels_[i].Name));
    if (fd >= 0 && !IsSameDirectory(fd, levels_[i])) {
      close(fd);
      fd = -1;
    }
    if (fd < 0) {
      // Moved away while the walk was below it: the rest of it cannot be reached any more.
      CountIn(levels_[i].Bucket);
      Skipped(levels_[i - 1].Fd, NameAt(levels_[i].Name), ENOENT);
      levels_.back().NextName = levels_.back().NamesEnd;
      return;
    }
    SetOpen(i, fd);
  }
}

// Records the descriptor of a level other than the first and keeps within the open limit.
void LevelWalker::SetOpen(std::size_t index, int fd) {
  levels_[index].Fd = fd;
  if (index < lowestOpen_) lowestOpen_ = index;
  if (++openLevels_ > setup_.MaxOpenLevels) CloseLowestLevel();
}

bool LevelWalker::IsSameDirectory(int fd, const Level& level) {
  struct stat st;
  return fstat(fd, &st) == 0 && st.st_dev == level.Dev && st.st_ino == level.Ino;
}

// Counts an entry of the directory `parentFd` that the totals leave out, and logs why.
void LevelWalker::Skipped(int parentFd, const char* name, int error) {
  ++(Gone(error) ? counts_.Vanished : counts_.Unreadable);
  if (lcWalk().isInfoEnabled()) {
    qCInfo(lcWalk, "%s %s%s%s: %s",
           Gone(error) ? "vanished:" : "not readable:", PathOf(parentFd).c_str(),
           *name != '\0' ? "/" : "", name, std::strerror(error));
  }
}

// Closes the descriptor of the lowest open level that is neither the first nor the top.
bool LevelWalker::CloseLowestLevel() {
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

// Ends a walk, also one told to stop halfway: the next task starts with nothing open.
void LevelWalker::CloseLevels() {
  for (const Level& level : levels_)
    if (level.Fd >= 0) close(level.Fd);
  levels_.clear();
  names_.clear();
  openLevels_ = 0;
  lowestOpen_ = 1;
}

// Counts go to the tally whenever the walk moves to another bucket's entries.
void LevelWalker::CountIn(std::uint32_t bucket) {
  if (bucket == bucket_) return;
  Flush();
  bucket_ = bucket;
}

bool LevelWalker::Cancelled() const {
  if (setup_.Cancel != nullptr && setup_.Cancel->load(std::memory_order_relaxed)) return true;
  return setup_.Helpers != nullptr && setup_.Helpers->Stopped();
}

bool LevelWalker::Wanted() {
  return setup_.Helpers != nullptr && setup_.Helpers->Wanted(setup_.MayHire);
}

// Gives away half the subdirectories left at the shallowest open level that has any (the
// largest trees still to walk), keeping the one this thread walks next.
void LevelWalker::ShareNames() {
  // Below lowestOpen_ only the first level is open; the walk may be far deeper than that.
  for (std::size_t i = 0; i < levels_.size();
       i = i == 0 ? std::max<std::size_t>(lowestOpen_, 1) : i + 1) {
    Level& level = levels_[i];
    std::size_t from = level.NextName;
    if (i + 1 == levels_.size() && from != level.NamesEnd) from = After(from);
    if (level.Fd < 0 || from == level.NamesEnd) continue;
    std::size_t left = 0;
    for (std::size_t e = from; e != level.NamesEnd; e = After(e)) ++left;
    std::size_t cut = from;
    for (std::size_t kept = left / 2; kept > 0; --kept) cut = After(cut);
    Task task;
    task.Fd = fcntl(level.Fd, F_DUPFD_CLOEXEC, 0);
    if (task.Fd < 0) return;
    task.Bucket = level.Bucket;
    task.Names.assign(names_.begin() + static_cast<std::ptrdiff_t>(cut),
                      names_.begin() + static_cast<std::ptrdiff_t>(level.NamesEnd));
    level.NamesEnd = cut;
    setup_.Helpers->Offer(std::move(task), setup_.MayHire);
    return;
  }
}

// Lets another thread read on in the directory being listed: both read the same open file, and
// the system gives each of them entries the other does not get.
void LevelWalker::ShareListing(int fd, std::uint32_t bucket) {
  Task task;
  task.Fd = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (task.Fd < 0) return;
  task.Bucket = bucket;
  task.Listing = true;
  setup_.Helpers->Offer(std::move(task), setup_.MayHire);
}

}  // namespace platform::walk
