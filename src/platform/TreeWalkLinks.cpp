#include "platform/TreeWalkLinks.h"

namespace platform::walk {

namespace {

// splitmix64's finaliser: inode numbers come in runs, and every bit of the hash is used.
std::uint64_t Mix(std::uint64_t x) {
  x ^= x >> 30;
  x *= 0xbf58476d1ce4e5b9ULL;
  x ^= x >> 27;
  x *= 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

}  // namespace

std::uint64_t InodeTable::Hash(std::uint64_t inode, std::uint32_t bucket) const {
  if (buckets_ != Buckets::Key) return Mix(inode);
  return Mix(inode + 0x9e3779b97f4a7c15ULL * (std::uint64_t{bucket} + 1));
}

bool InodeTable::Insert(std::uint64_t inode, std::uint32_t bucket, std::uint32_t& firstBucket) {
  if (inode == 0) return true;  // marks an empty slot: no file is remembered under it
  const std::uint64_t hash = Hash(inode, bucket);
  // The stripe by the hash's top bits, the slot by its low ones.
  Stripe& stripe = stripes_[hash >> (64 - kStripeBits)];
  std::lock_guard<std::mutex> lock(stripe.Lock);
  if (4 * (stripe.Used + 1) > 3 * stripe.Capacity) Grow(stripe);
  const std::size_t mask = stripe.Capacity - 1;
  for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const std::uint64_t held = stripe.Inodes[slot];
    if (held == 0) {
      stripe.Inodes[slot] = inode;
      if (buckets_ != Buckets::None) stripe.Buckets[slot] = bucket;
      ++stripe.Used;
      firstBucket = bucket;
      return true;
    }
    if (held != inode) continue;
    if (buckets_ == Buckets::Key && stripe.Buckets[slot] != bucket) continue;
    firstBucket = buckets_ == Buckets::None ? bucket : stripe.Buckets[slot];
    return false;
  }
}

// Doubles the stripe's table and puts every key in its place there.
void InodeTable::Grow(Stripe& stripe) const {
  const std::size_t capacity = stripe.Capacity == 0 ? kFirstCapacity : 2 * stripe.Capacity;
  auto inodes = std::make_unique<std::uint64_t[]>(capacity);
  std::unique_ptr<std::uint32_t[]> buckets;
  if (buckets_ != Buckets::None) buckets = std::make_unique<std::uint32_t[]>(capacity);
  const std::size_t mask = capacity - 1;
  for (std::size_t old = 0; old < stripe.Capacity; ++old) {
    const std::uint64_t inode = stripe.Inodes[old];
    if (inode == 0) continue;
    const std::uint32_t bucket = buckets ? stripe.Buckets[old] : 0;
    std::size_t slot = Hash(inode, bucket) & mask;
    while (inodes[slot] != 0) slot = (slot + 1) & mask;
    inodes[slot] = inode;
    if (buckets) buckets[slot] = bucket;
  }
  stripe.Inodes = std::move(inodes);
  stripe.Buckets = std::move(buckets);
  stripe.Capacity = capacity;
}

std::size_t InodeTable::Size() {
  std::size_t size = 0;
  for (Stripe& stripe : stripes_) {
    std::lock_guard<std::mutex> lock(stripe.Lock);
    size += stripe.Used;
  }
  return size;
}

LinkSet::Device& LinkSet::DeviceOf(dev_t dev) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (Device& device : devices_)
    if (device.Dev == dev) return device;
  return devices_.emplace_back(dev, perBucket_);
}

LinkSet::Met LinkSet::Meet(Device& device, std::uint64_t inode, std::uint32_t bucket,
                           std::uint32_t links) const {
  std::uint32_t first = 0;
  if (device.First.Insert(inode, bucket, first)) return {true, true};
  if (!perBucket_ || first == bucket) return {false, false};
  // Its last name (backups made with cp -al give most files two): no other is to come.
  if (links == 2) return {false, true};
  std::uint32_t unused = 0;
  return {false, device.Others.Insert(inode, bucket, unused)};
}

}  // namespace platform::walk
