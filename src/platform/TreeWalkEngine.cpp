#include "platform/TreeWalkEngine.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <QLoggingCategory>

#include "platform/DiskCalls.h"
#include "platform/TreeWalkCrew.h"

// Says which directory or entry a walk left out of its totals, and why. Off by default:
// QT_LOGGING_RULES="platform.walk.info=true" turns it on.
Q_LOGGING_CATEGORY(lcWalk, "platform.walk", QtWarningMsg)

namespace platform::walk {

namespace {

// A listing that fills more than this much of the buffer probably goes on: worth sharing.
constexpr long kLargeListing = DirListing::kBufferSize / 2;
constexpr std::size_t kNoEntry = static_cast<std::size_t>(-1);

bool OutOfDescriptors(int error) {
  return error == EMFILE || error == ENFILE;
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

void Tally::Add(std::uint32_t bucket, const WalkFigures& figures, const WalkFigures& bucketOnly) {
  std::lock_guard<std::mutex> lock(mutex_);
  Part& part = bucket == 0 ? own_ : subtrees_[bucket - 1].Figures;
  part.Sum.Add(figures);
  part.BucketOnly.Add(bucketOnly);
}

WalkFigures Tally::Part::Whole() const {
  WalkFigures whole = Sum;
  whole.Add(BucketOnly);
  return whole;
}

void Tally::AddTo(WalkFigures& totals, WalkBreakdown* breakdown) const {
  std::lock_guard<std::mutex> lock(mutex_);
  WalkFigures sum = totals;
  sum.Add(own_.Sum);
  for (const Subtree& subtree : subtrees_) {
    sum.Add(subtree.Figures.Sum);
    if (breakdown != nullptr && !subtree.Dropped)
      breakdown->Subdirs.push_back({subtree.Name, subtree.Figures.Whole()});
  }
  totals = sum;
  if (breakdown != nullptr) breakdown->Own = own_.Whole();
}

void LevelWalker::WalkStart(Descriptor start) {
  listing_ = std::make_unique<DirListing>();
  Enter(std::move(start), kNoEntry, 0, setup_.Sums->SplitAtStart(), nullptr);
  Descend();
  CloseLevels();
}

void LevelWalker::WalkTask(Task& task) {
  if (!listing_) listing_ = std::make_unique<DirListing>();
  if (task.Listing) {
    Enter(std::move(task.Fd), kNoEntry, task.Bucket, false, std::move(task.Listing));
  } else {
    names_ = std::move(task.Names);
    levels_.push_back(Level{.Fd = std::move(task.Fd),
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
  Publish();
  if (counts_ != WalkFigures{} || bucketOnly_ != WalkFigures{})
    setup_.Sums->Add(bucket_, counts_, bucketOnly_);
  counts_ = WalkFigures{};
  bucketOnly_ = WalkFigures{};
}

// Moves what was counted since the last time into counts_ and the progress record: a few shared
// additions for a whole listing buffer.
void LevelWalker::Publish() {
  if (setup_.Progress != nullptr) setup_.Progress->Add(fresh_);
  counts_.Add(fresh_);
  fresh_ = WalkFigures{};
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
  int error = 0;
  Descriptor fd = OpenSubdirectory(parent.Fd.Get(), NameAt(entry), levels_.size() - 1, error);
  // Another mount put in its place since it was listed: no directory of this tree after all.
  if (!fd.IsOpen() && error == EXDEV) {
    if (bucket != parentBucket) setup_.Sums->Drop(bucket);
    return;
  }
  CountIn(parentBucket);
  AddWrapping(fresh_.Dirs, 1);  // also when it cannot be read: it was met as a directory
  // Its own blocks, and what keeps it from being read, count in its own tree, as in a walk of it
  // alone (which would count its blocks, as du does, also when it cannot be read).
  CountIn(bucket);
  AddWrapping(fresh_.DiskBytes, DiskBytesAt(entry));
  if (fd.IsOpen())
    Enter(std::move(fd), entry, bucket, false, nullptr);
  else
    Skipped(parent.Fd.Get(), NameAt(entry), error);
}

// Opens the subdirectory `name` of the directory `parentFd`; short of descriptors, closes levels
// that are not needed now (never `parentLevel`, the parent's own) and tries again.
Descriptor LevelWalker::OpenSubdirectory(int parentFd, const char* name, std::size_t parentLevel,
                                         int& error) {
  for (;;) {
    Descriptor fd(setup_.Mount->OpenSubdirectory(parentFd, name));
    error = fd.IsOpen() ? 0 : errno;
    if (fd.IsOpen() || !OutOfDescriptors(error) || !CloseLowestLevel(parentLevel)) return fd;
  }
}

// Lists an opened directory; keeps it as a level when it has subdirectories to walk.
void LevelWalker::Enter(Descriptor fd, std::size_t entry, std::uint32_t bucket, bool startListing,
                        std::shared_ptr<SharedListing> shared) {
  const std::size_t namesBegin = names_.size();
  List(fd.Get(), bucket, startListing, std::move(shared));
  if (names_.size() == namesBegin) return;
  levels_.push_back(Level{.Name = entry,
                          .NamesBegin = namesBegin,
                          .NamesEnd = names_.size(),
                          .NextName = namesBegin,
                          .Bucket = bucket});
  if (levels_.size() > 1)
    SetOpen(levels_.size() - 1, std::move(fd));
  else
    levels_.back().Fd = std::move(fd);
}

// Counts the files of a directory and appends its subdirectories to names_. Listing the start of
// a split walk, each subdirectory gets a bucket of its own; else they count where `bucket` does.
// `shared`: the listing is read by other threads too.
void LevelWalker::List(int fd, std::uint32_t bucket, bool startListing,
                       std::shared_ptr<SharedListing> shared) {
  CountIn(bucket);
  DirListing& listing = *listing_;
  EntryFacts facts;  // each entry's, filled by Classify
  for (;;) {
    if (Cancelled()) return;  // a part of a listing is a request to a share too
    const long n = listing.Read(fd);
    if (n < 0 && (shared == nullptr || !shared->Failed.exchange(true))) Skipped(fd, "", errno);
    if (n <= 0) return;  // the end, or an error that ends this listing
    for (const ListedEntry entry : listing) {
      const char* name = entry.Name;
      if (IsDotOrDotDot(name)) continue;
      int error = 0;
      const EntryKind kind = setup_.Mount->Classify(fd, name, entry.Type, facts, &error);
      if (error != 0) Skipped(fd, name, error);
      switch (kind) {
        case EntryKind::Directory:
          PushName(startListing ? setup_.Sums->Register(name) : bucket, facts.DiskBytes, name);
          break;
        case EntryKind::File:
          AddWrapping(fresh_.Files, 1);
          if (facts.Links > 1 && setup_.Links != nullptr) [[unlikely]] {
            CountLinkedFile(facts, bucket);
          } else {
            AddWrapping(fresh_.Bytes, facts.Size);
            AddWrapping(fresh_.DiskBytes, facts.DiskBytes);
          }
          break;
        case EntryKind::OtherMount:
          break;
      }
      // On a share each entry may have waited for an answer: a stop is seen after the entry that
      // was asked about, and a reader who looked gets what was counted so far.
      if (Cancelled()) return;
      if (LookedAt()) Publish();
    }
    Publish();
    // The start of a split walk is listed by one thread, so that its subdirectories keep the
    // listing's order.
    if (n > kLargeListing && !startListing && Wanted()) ShareListing(fd, bucket, shared);
  }
}

// A name of a file of several links adds the file's sizes where it is the file's first name: in
// the walk (and so in `bucket` too), or in `bucket` alone.
void LevelWalker::CountLinkedFile(const EntryFacts& facts, std::uint32_t bucket) {
  if (linkDevice_ == nullptr || linkDevice_->Dev != facts.Dev)
    linkDevice_ = &setup_.Links->DeviceOf(facts.Dev);
  const LinkSet::Met met = setup_.Links->Meet(*linkDevice_, facts.Inode, bucket, facts.Links);
  if (!met.InBucket) return;
  WalkFigures& sizes = met.InWalk ? fresh_ : bucketOnly_;
  AddWrapping(sizes.Bytes, facts.Size);
  AddWrapping(sizes.DiskBytes, facts.DiskBytes);
}

// An entry: the bucket its tree counts in, the directory's own blocks, then the NUL-terminated
// name.
void LevelWalker::PushName(std::uint32_t bucket, std::int64_t diskBytes, const char* name) {
  const std::size_t length = std::strlen(name) + 1;
  const std::size_t at = names_.size();
  names_.resize(at + kEntryHead + length);
  std::memcpy(&names_[at], &bucket, sizeof bucket);
  std::memcpy(&names_[at + sizeof bucket], &diskBytes, sizeof diskBytes);
  std::memcpy(&names_[at + kEntryHead], name, length);
}

std::uint32_t LevelWalker::BucketAt(std::size_t entry) const {
  std::uint32_t bucket;
  std::memcpy(&bucket, &names_[entry], sizeof bucket);
  return bucket;
}

std::int64_t LevelWalker::DiskBytesAt(std::size_t entry) const {
  std::int64_t diskBytes;
  std::memcpy(&diskBytes, &names_[entry + sizeof(std::uint32_t)], sizeof diskBytes);
  return diskBytes;
}

std::size_t LevelWalker::After(std::size_t entry) const {
  return entry + kEntryHead + std::strlen(NameAt(entry)) + 1;
}

// The top level is done: drop it and make sure its parent is open again.
void LevelWalker::Leave() {
  Level done = std::move(levels_.back());
  levels_.pop_back();
  names_.resize(done.NamesBegin);
  if (levels_.empty()) return;
  if (done.Fd.IsOpen()) --openLevels_;
  if (!levels_.back().Fd.IsOpen()) Reopen(std::move(done.Fd));
}

// Reopens the top level, whose descriptor was closed, from the child just left: through its
// "..", when the level's identity tells for sure that it is the same directory; else by names.
void LevelWalker::Reopen(Descriptor child) {
  const std::size_t top = levels_.size() - 1;
  if (child.IsOpen() && levels_[top].Identity.HasHandle()) {
    int error = 0;
    Descriptor fd = OpenSubdirectory(child.Get(), "..", kNoLevel, error);
    if (fd.IsOpen() && levels_[top].Identity.Matches(fd.Get())) {
      SetOpen(top, std::move(fd));
      return;
    }
  }
  child.Close();  // not needed on the way down by names
  ReopenByNames();
}

// Goes down by the stored names from the nearest open level to the top level, keeping the
// deepest of them open for the climb that follows.
void LevelWalker::ReopenByNames() {
  const std::size_t top = levels_.size() - 1;
  std::size_t from = top;
  while (!levels_[from].Fd.IsOpen()) --from;  // the first level is never closed
  for (std::size_t i = from + 1; i <= top; ++i) {
    if (Cancelled()) return;  // each step asks the disk; the walk ends at its next look
    int error = 0;
    Descriptor fd =
        OpenSubdirectory(levels_[i - 1].Fd.Get(), NameAt(levels_[i].Name), i - 1, error);
    if (fd.IsOpen() && !levels_[i].Identity.Matches(fd.Get())) {
      fd.Close();
      error = ENOENT;  // another directory by that name: the one listed is gone
    }
    if (!fd.IsOpen()) {
      LoseLevels(i, error);
      return;
    }
    SetOpen(i, std::move(fd));
  }
}

// The level `from` cannot be reached from its parent any more (moved away, removed, no longer
// readable) while the walk was below it: what is left of it, and of the levels below it, is out
// of reach. Counted once, and the walk goes on at its parent.
void LevelWalker::LoseLevels(std::size_t from, int error) {
  CountIn(levels_[from].Bucket);
  Skipped(levels_[from - 1].Fd.Get(), NameAt(levels_[from].Name), error);
  names_.resize(levels_[from].NamesBegin);
  // None of them is open: they lie below the nearest open level and were not reached again.
  levels_.erase(levels_.begin() + static_cast<std::ptrdiff_t>(from), levels_.end());
}

// Records the descriptor of a level other than the first and keeps within the open limit.
void LevelWalker::SetOpen(std::size_t index, Descriptor fd) {
  levels_[index].Fd = std::move(fd);
  if (index < lowestOpen_) lowestOpen_ = index;
  if (++openLevels_ > setup_.MaxOpenLevels) CloseLowestLevel(index);
}

// Counts an entry of the directory `parentFd` that the totals leave out, and logs why.
void LevelWalker::Skipped(int parentFd, const char* name, int error) {
  AddWrapping(Gone(error) ? fresh_.Vanished : fresh_.Unreadable, 1);
  if (lcWalk().isInfoEnabled()) {
    qCInfo(lcWalk, "%s %s%s%s: %s",
           Gone(error) ? "vanished:" : "not readable:", PathOf(parentFd).c_str(),
           *name != '\0' ? "/" : "", name, std::strerror(error));
  }
}

// Closes the descriptor of the lowest open level that is neither the first, nor the top, nor
// `spare` (one still in use).
bool LevelWalker::CloseLowestLevel(std::size_t spare) {
  std::size_t i = lowestOpen_;
  while (i + 1 < levels_.size() && (!levels_[i].Fd.IsOpen() || i == spare)) ++i;
  if (i + 1 >= levels_.size()) return false;
  // Its identity is needed only now, to check the directory when it is opened again.
  levels_[i].Identity.Record(levels_[i].Fd.Get());
  levels_[i].Fd.Close();
  --openLevels_;
  const bool spareBelow = spare >= lowestOpen_ && spare < i;
  lowestOpen_ = spareBelow ? spare : i + 1;
  return true;
}

// Ends a walk, also one told to stop halfway: the next task starts with nothing open.
void LevelWalker::CloseLevels() {
  levels_.clear();
  names_.clear();
  openLevels_ = 0;
  lowestOpen_ = 1;
}

// The figures go to the tally whenever the walk moves to another bucket's entries.
void LevelWalker::CountIn(std::uint32_t bucket) {
  if (bucket == bucket_) return;
  Flush();
  bucket_ = bucket;
}

// A thread that finds the walk told to stop has come back from the disk: the gate hears it once,
// so that a stop that only waits for the answers already asked for does not count as stuck.
bool LevelWalker::Cancelled() {
  if (setup_.Cancel != nullptr && setup_.Cancel->load(std::memory_order_relaxed)) {
    if (!stopHeard_) DiskAnsweredWhileStopping(setup_.Cancel);
    stopHeard_ = true;
    return true;
  }
  return setup_.Helpers != nullptr && setup_.Helpers->Stopped();
}

// Whether the progress record was looked at since this thread last saw it.
bool LevelWalker::LookedAt() {
  if (setup_.Progress == nullptr) return false;
  const unsigned looks = setup_.Progress->Looks();
  if (looks == looksSeen_) return false;
  looksSeen_ = looks;
  return true;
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
    if (!level.Fd.IsOpen() || from == level.NamesEnd) continue;
    std::size_t left = 0;
    for (std::size_t e = from; e != level.NamesEnd; e = After(e)) ++left;
    std::size_t cut = from;
    for (std::size_t kept = left / 2; kept > 0; --kept) cut = After(cut);
    Task task;
    task.Fd = Descriptor(fcntl(level.Fd.Get(), F_DUPFD_CLOEXEC, 0));
    if (!task.Fd.IsOpen()) return;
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
void LevelWalker::ShareListing(int fd, std::uint32_t bucket,
                               std::shared_ptr<SharedListing>& shared) {
  Task task;
  task.Fd = Descriptor(fcntl(fd, F_DUPFD_CLOEXEC, 0));
  if (!task.Fd.IsOpen()) return;
  task.Bucket = bucket;
  if (shared == nullptr) shared = std::make_shared<SharedListing>();
  task.Listing = shared;
  setup_.Helpers->Offer(std::move(task), setup_.MayHire);
}

}  // namespace platform::walk
