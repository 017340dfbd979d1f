#include "platform/DirSearch.h"

#include <unistd.h>

#include <memory>
#include <optional>
#include <vector>

#include "platform/DirEntries.h"
#include "platform/DirListing.h"
#include "platform/ManyQuestions.h"

namespace platform {

namespace {

// An entry of the part of the listing read last, and what is known of it.
struct Found {
  const char* Name = nullptr;  // in the listing's buffer
  unsigned char Type = 0;
  EntryKind Kind = EntryKind::File;
  std::int64_t Size = 0;
};

}  // namespace

struct DirSearch::State {
  int Fd = -1;
  bool SizesWanted = true;
  MountScope Mount;
  std::vector<Found> Part;  // the entries of what Listing holds
  std::vector<std::size_t> ToAsk;
  std::size_t Next = 0;  // the next of Part
  DirListing Listing;
};

DirSearch::~DirSearch() {
  Close();
}

bool DirSearch::Open(const std::string& path, Detail detail) {
  Close();
  int fd = OpenDirectory(path);
  if (fd < 0) return false;
  // Not zeroed (the members still take their initialisers): the listing fills its buffer before
  // it reads it.
  auto state = std::make_unique_for_overwrite<State>();
  if (!state->Mount.Start(fd)) {
    close(fd);
    return false;
  }
  state->Mount.KnowMountsOf(path);
  state->Fd = fd;
  state->SizesWanted = detail == Detail::Sizes;
  state_ = state.release();
  return true;
}

// Reads the next part of the listing and learns what each of its entries is: from the listing
// where it tells, else by asking about those entries all at once. False at the end of the listing
// or on an error.
bool DirSearch::ReadPart() {
  State& s = *state_;
  s.Part.clear();
  s.ToAsk.clear();
  s.Next = 0;
  if (s.Listing.Read(s.Fd) <= 0) return false;  // the end, or an error that ends the listing
  for (const ListedEntry listed : s.Listing) {
    Found found{.Name = listed.Name, .Type = listed.Type};
    if (IsDotOrDotDot(listed.Name)) {
      found.Kind = EntryKind::Directory;
    } else if (const std::optional<EntryKind> kind =
                   s.Mount.KindFromListing(listed.Name, listed.Type, s.SizesWanted)) {
      found.Kind = *kind;
    } else {
      s.ToAsk.push_back(s.Part.size());
    }
    s.Part.push_back(found);
  }
  AskEach(s.ToAsk.size(), [&s](std::size_t i) {
    Found& found = s.Part[s.ToAsk[i]];
    EntryFacts facts;
    found.Kind = s.Mount.Classify(s.Fd, found.Name, found.Type, facts, nullptr, s.SizesWanted);
    found.Size = facts.Size;
  });
  return true;
}

bool DirSearch::Next(DirEntry& entry) {
  if (!state_) return false;
  State& s = *state_;
  for (;;) {
    if (s.Next == s.Part.size() && !ReadPart()) return false;
    const Found& found = s.Part[s.Next++];
    // Another drive's, reachable through the drive list.
    if (found.Kind == EntryKind::OtherMount) continue;
    entry.Name = found.Name;
    entry.IsDirectory = found.Kind == EntryKind::Directory;
    entry.Size = entry.IsDirectory ? 0 : found.Size;
    return true;
  }
}

void DirSearch::Close() {
  if (!state_) return;
  close(state_->Fd);
  delete state_;
  state_ = nullptr;
}

}  // namespace platform
