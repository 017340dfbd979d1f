// The files of several hard links that a walk has met, so that each one's sizes count once: in
// the walk's totals, and in a walk split at its start once within each part too.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

namespace platform::walk {

// A set of inode numbers, each with the bucket it was first met in or with the bucket as part of
// the key, in open addressing. It is cut in stripes by the keys' hashes, each with a lock and a
// table of its own that grows by itself: threads seldom wait for each other, and a stripe that
// grows holds up only those that ask it. Slots are 8 bytes (12 with a bucket), kept at most
// three quarters full. Inode 0 marks an empty slot: no file is counted under it.
class InodeTable {
 public:
  enum class Buckets {
    None,   // only the inode; every bucket given is taken as the same
    Value,  // the inode, with the bucket of its first insertion
    Key     // the inode and the bucket together
  };
  explicit InodeTable(Buckets buckets) : buckets_(buckets) {}
  InodeTable(const InodeTable&) = delete;
  InodeTable& operator=(const InodeTable&) = delete;

  // Inserts the key; false when it was there already. `firstBucket` (Buckets::Value) gets the
  // bucket it was first inserted with. Any thread may insert at once.
  bool Insert(std::uint64_t inode, std::uint32_t bucket, std::uint32_t& firstBucket);
  // The keys held.
  std::size_t Size();

 private:
  static constexpr unsigned kStripeBits = 8;
  static constexpr std::size_t kFirstCapacity = 64;  // slots of a stripe's first table

  struct alignas(64) Stripe {
    std::mutex Lock;
    std::unique_ptr<std::uint64_t[]> Inodes;
    std::unique_ptr<std::uint32_t[]> Buckets;  // beside each inode, unless Buckets::None
    std::size_t Capacity = 0;                  // a power of two, or 0 before the first key
    std::size_t Used = 0;
  };

  void Grow(Stripe& stripe) const;
  std::uint64_t Hash(std::uint64_t inode, std::uint32_t bucket) const;

  const Buckets buckets_;
  Stripe stripes_[std::size_t{1} << kStripeBits];
};

class LinkSet {
 public:
  // `perBucket`: the walk is split at its start, and each part counts a file once too.
  explicit LinkSet(bool perBucket) : perBucket_(perBucket) {}
  LinkSet(const LinkSet&) = delete;
  LinkSet& operator=(const LinkSet&) = delete;

  // The inodes met on one device (each device numbers its own).
  struct Device {
    explicit Device(dev_t dev, bool perBucket)
        : Dev(dev),
          First(perBucket ? InodeTable::Buckets::Value : InodeTable::Buckets::None),
          Others(InodeTable::Buckets::Key) {}
    const dev_t Dev;
    InodeTable First;   // every inode met, with the bucket it was first met in
    InodeTable Others;  // split: each further bucket that an inode of 3 or more links was met in
  };
  // The device `dev`'s inodes, made when first asked for; as long lived as the set. A walk stays
  // on one mount, which has one device but for file systems of several volumes (btrfs).
  Device& DeviceOf(dev_t dev);

  // Where a name of a file of several links, just met in `bucket`, adds its sizes.
  struct Met {
    bool InWalk = false;    // the file's first name in the walk: to the totals and the bucket
    bool InBucket = false;  // its first name in the bucket: to the bucket's figures
  };
  // The same for every order in which the walk's threads meet the names of a file: a file met in
  // several buckets is InWalk at one name and InBucket at one name in each bucket. `links`: how
  // many names the file has; a file of two needs no more remembering at its second name.
  Met Meet(Device& device, std::uint64_t inode, std::uint32_t bucket, std::uint32_t links) const;

 private:
  const bool perBucket_;
  std::mutex mutex_;
  std::deque<Device> devices_;
};

}  // namespace platform::walk
