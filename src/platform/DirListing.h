// Reading a directory's listing as the system hands it out, a buffer at a time: the one loop over
// the raw entries that the directory search and the walk share.
#pragma once

#include <dirent.h>

#include <cstddef>

namespace platform {

// One entry as listed: nothing is asked about it yet.
struct ListedEntry {
  const char* Name = nullptr;       // valid until the next Read()
  unsigned char Type = DT_UNKNOWN;  // the listing's d_type
};

// Holds one buffer of a listing and yields its entries in the system's order, "." and ".." among
// them where the system lists them: it skips nothing. Large (a buffer of 32 KiB): keep one where
// it serves many listings, or on the heap.
class DirListing {
 public:
  static constexpr std::size_t kBufferSize = 32 * 1024;

  // Goes through the entries of the part read last; a copy held in a local variable keeps its
  // place in a register, whatever the loop calls.
  class Iterator {
   public:
    Iterator() = default;
    ListedEntry operator*() const { return {Record()->d_name, Record()->d_type}; }
    Iterator& operator++() {
      at_ += Record()->d_reclen;
      return *this;
    }
    bool operator==(const Iterator&) const = default;

   private:
    friend class DirListing;
    explicit Iterator(const char* at) : at_(at) {}
    const struct dirent64* Record() const { return reinterpret_cast<const struct dirent64*>(at_); }
    const char* at_ = nullptr;
  };

  DirListing() {}  // the buffer is filled before it is read, never cleared
  DirListing(const DirListing&) = delete;
  DirListing& operator=(const DirListing&) = delete;

  // Reads the next part of the listing of the directory `fd`, in place of what the buffer held:
  // the bytes of records read, 0 at the end of the listing, -1 on an error (errno tells which).
  // Several threads may read one open directory, each with a buffer of its own: the system hands
  // each of them entries that the others do not get.
  long Read(int fd);

  // The entries of the part read last (none before the first Read and after a failed one).
  Iterator begin() const { return Iterator(buffer_); }
  Iterator end() const { return Iterator(buffer_ + filled_); }

 private:
  long filled_ = 0;  // bytes of records in buffer_
  // getdents64 records are 8-byte aligned within an aligned buffer.
  alignas(8) char buffer_[kBufferSize];
};

}  // namespace platform
