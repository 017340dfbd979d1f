// The walk's parts, for TreeWalk.cpp only: where its figures end up, the depth-first walk
// one thread does, and the shares of work that threads hand each other.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/DirEntries.h"
#include "platform/DirListing.h"
#include "platform/TreeWalk.h"
#include "platform/TreeWalkDescriptor.h"
#include "platform/TreeWalkIdentity.h"
#include "platform/TreeWalkLinks.h"

namespace platform::walk {

// Where the figures of a walk's threads end up: bucket 0 holds the start's own entries and, when
// the walk is split at its start, bucket i the tree of the start's i-th subdirectory. Each bucket
// keeps apart what counts in the walk's totals and what counts in its own figures only (the
// sizes of a file of several links whose first name in the walk lay in another bucket).
class Tally {
 public:
  explicit Tally(bool splitAtStart) : split_(splitAtStart) {}
  bool SplitAtStart() const { return split_; }
  // A subdirectory of the start, met while listing it: the bucket its tree counts in.
  std::uint32_t Register(const char* name);
  // A subdirectory of the start that turned out to be another mount when it was opened.
  void Drop(std::uint32_t bucket);
  void Add(std::uint32_t bucket, const WalkFigures& figures, const WalkFigures& bucketOnly);
  void AddTo(WalkFigures& totals, WalkBreakdown* breakdown) const;

 private:
  struct Part {
    WalkFigures Sum;         // in the totals and in the bucket
    WalkFigures BucketOnly;  // in the bucket alone
    WalkFigures Whole() const;
  };
  struct Subtree {
    std::string Name;
    Part Figures;
    bool Dropped = false;
  };
  const bool split_;
  mutable std::mutex mutex_;
  Part own_;
  std::vector<Subtree> subtrees_;
};

// What the threads reading one directory's listing together share: the listing's failure, which
// each of them meets but which is one directory left out.
struct SharedListing {
  std::atomic<bool> Failed{false};
};

// A share of the walk that one thread hands another: the rest of a directory's listing, read on
// the same open file (the system hands each reader its own entries), or subdirectories still to
// walk below an open directory.
struct Task {
  Descriptor Fd;
  std::uint32_t Bucket = 0;                // where the directory's own entries count
  std::shared_ptr<SharedListing> Listing;  // a listing to read on; else Names
  std::vector<char> Names;                 // entries as the walk keeps them (LevelWalker::PushName)
};

class Crew;

// The depth-first walk of one thread. It reads each directory whole before it enters any of its
// subdirectories: files are counted from the listing at once, subdirectory names are kept on a
// name stack, and then each subdirectory is walked in turn. One listing buffer serves every
// directory, so the walk never has to resume a half-read listing, and the explicit stack of
// levels keeps the call stack flat however deep the tree is. Directories are opened relative to
// their parent, so no path grows.
//
// Only the deepest few levels keep their descriptors open. When the walk climbs back to a level
// whose descriptor was closed, it reopens it through ".." of the child it is leaving where the
// level's identity cannot be faked (DirIdentity), and checks that it got the same directory; if
// not (the tree was moved meanwhile), it goes down again by the stored names from the nearest
// level still open. A level that cannot be reached so is left out with all below it, once.
//
// With a crew, it gives work away when another thread wants some: half the subdirectories left at
// its shallowest open level, or the rest of a large directory's listing.
class LevelWalker {
 public:
  struct Setup {
    const MountScope* Mount = nullptr;
    Tally* Sums = nullptr;
    const std::atomic<bool>* Cancel = nullptr;
    WalkProgress* Progress = nullptr;
    LinkSet* Links = nullptr;        // none: a file of several links counts at every name
    Crew* Helpers = nullptr;         // none: the walk stays on this thread
    bool MayHire = false;            // this thread starts the crew's threads
    std::size_t MaxOpenLevels = 64;  // open descriptors of levels other than the first
  };
  explicit LevelWalker(const Setup& setup) : setup_(setup) {}
  LevelWalker(const LevelWalker&) = delete;
  LevelWalker& operator=(const LevelWalker&) = delete;

  // Walks the tree below the opened start, whose own entries count in bucket 0.
  void WalkStart(Descriptor start);
  // Walks a share handed over by another thread.
  void WalkTask(Task& task);
  // Adds what was counted to the tally.
  void Flush();

 private:
  static constexpr std::size_t kNoLevel = static_cast<std::size_t>(-1);
  // What an entry of names_ holds before its name: its bucket and its own blocks.
  static constexpr std::size_t kEntryHead = sizeof(std::uint32_t) + sizeof(std::int64_t);

  struct Level {
    Descriptor Fd;
    DirIdentity Identity;        // recorded when the descriptor is closed
    std::size_t Name = 0;        // entry of this directory's own name in names_
    std::size_t NamesBegin = 0;  // this level's subdirectory entries: [NamesBegin, NamesEnd)
    std::size_t NamesEnd = 0;
    std::size_t NextName = 0;  // the next subdirectory to walk
    std::uint32_t Bucket = 0;  // where this directory's own entries count
  };

  void Descend();
  void WalkSubdirectory(std::size_t entry);
  void Enter(Descriptor fd, std::size_t entry, std::uint32_t bucket, bool startListing,
             std::shared_ptr<SharedListing> shared);
  void List(int fd, std::uint32_t bucket, bool startListing, std::shared_ptr<SharedListing> shared);
  void CountLinkedFile(const EntryFacts& facts, std::uint32_t bucket);
  void PushName(std::uint32_t bucket, std::int64_t diskBytes, const char* name);
  const char* NameAt(std::size_t entry) const { return &names_[entry + kEntryHead]; }
  std::uint32_t BucketAt(std::size_t entry) const;
  std::int64_t DiskBytesAt(std::size_t entry) const;
  std::size_t After(std::size_t entry) const;
  void Leave();
  void Reopen(Descriptor child);
  void ReopenByNames();
  void LoseLevels(std::size_t from, int error);
  void SetOpen(std::size_t index, Descriptor fd);
  void Skipped(int parentFd, const char* name, int error);
  bool CloseLowestLevel(std::size_t spare);
  Descriptor OpenSubdirectory(int parentFd, const char* name, std::size_t parentLevel, int& error);
  void CloseLevels();
  void CountIn(std::uint32_t bucket);
  void Publish();
  bool Cancelled();
  bool LookedAt();
  bool Wanted();
  void ShareNames();
  void ShareListing(int fd, std::uint32_t bucket, std::shared_ptr<SharedListing>& shared);

  Setup setup_;
  std::unique_ptr<DirListing> listing_;  // serves every directory this thread lists
  std::vector<char> names_;              // subdirectory entries, level after level
  std::vector<Level> levels_;
  std::size_t openLevels_ = 0;  // open descriptors of levels other than the first
  std::size_t lowestOpen_ = 1;  // no level below this one but the first is open
  WalkFigures fresh_;           // not yet in counts_ nor in the progress record
  WalkFigures counts_;          // not yet in the tally
  WalkFigures bucketOnly_;      // not yet in the tally: what counts in bucket_ but not the totals
  std::uint32_t bucket_ = 0;    // where fresh_, counts_ and bucketOnly_ belong
  LinkSet::Device* linkDevice_ = nullptr;  // the device of the last file of several links met
  unsigned looksSeen_ = 0;                 // the progress record's looks when last published
  bool stopHeard_ = false;                 // the gate has heard that this thread saw the stop
};

}  // namespace platform::walk
