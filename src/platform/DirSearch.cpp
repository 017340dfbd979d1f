#include "platform/DirSearch.h"

#include <unistd.h>

#include <memory>

#include "platform/DirEntries.h"
#include "platform/DirListing.h"

namespace platform {

struct DirSearch::State {
  int Fd = -1;
  MountScope Mount;
  DirListing Listing;
  DirListing::Iterator Next;  // the next entry of what Listing holds
};

DirSearch::~DirSearch() {
  Close();
}

bool DirSearch::Open(const std::string& path) {
  Close();
  int fd = OpenDirectory(path);
  if (fd < 0) return false;
  // Not zeroed: the listing fills its buffer before it reads it.
  auto state = std::make_unique_for_overwrite<State>();
  if (!state->Mount.Start(fd)) {
    close(fd);
    return false;
  }
  state->Fd = fd;
  state->Next = state->Listing.end();  // nothing read yet
  state_ = state.release();
  return true;
}

bool DirSearch::Next(DirEntry& entry) {
  if (!state_) return false;
  State& s = *state_;
  for (;;) {
    if (s.Next == s.Listing.end()) {
      const long n = s.Listing.Read(s.Fd);
      s.Next = s.Listing.begin();
      if (n <= 0) return false;  // the end, or an error that ends the listing
    }
    const ListedEntry listed = *s.Next;
    ++s.Next;
    const char* name = listed.Name;
    entry.Name = name;
    entry.Size = 0;
    entry.IsDirectory = true;
    if (IsDotOrDotDot(name)) return true;
    EntryFacts facts;
    switch (s.Mount.Classify(s.Fd, name, listed.Type, facts)) {
      case EntryKind::OtherMount:
        continue;  // another drive's, reachable through the drive list
      case EntryKind::Directory:
        return true;
      case EntryKind::File:
        entry.IsDirectory = false;
        entry.Size = facts.Size;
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
