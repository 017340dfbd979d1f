#include "platform/DirSearch.h"

#include <dirent.h>
#include <unistd.h>

#include <memory>

#include "platform/DirEntries.h"

namespace platform {

namespace {

constexpr std::size_t kListBufferSize = 32 * 1024;

}  // namespace

struct DirSearch::State {
  int Fd = -1;
  MountScope Mount;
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
  auto state = std::make_unique<State>();
  if (!state->Mount.Start(fd)) {
    close(fd);
    return false;
  }
  state->Fd = fd;
  state_ = state.release();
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
    entry.IsDirectory = true;
    if (IsDotOrDotDot(name)) return true;
    switch (s.Mount.Classify(s.Fd, name, d->d_type, entry.Size)) {
      case EntryKind::OtherMount:
        continue;  // another drive's, reachable through the drive list
      case EntryKind::Directory:
        return true;
      case EntryKind::File:
        entry.IsDirectory = false;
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
