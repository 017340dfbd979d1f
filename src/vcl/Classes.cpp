/*
 * Backs the text lists: nested update batches, and a vector-backed list whose bad indexes all end
 * in the same exception.
 */
#include "vcl/Classes.h"

#include <algorithm>

#include "platform/Locale.h"
#include "platform/Memory.h"

void ThrowListIndexError(int index) {
  throw Exception("List index out of bounds (" + std::to_string(index) + ")");
}

void TStrings::BeginUpdate() {
  if (updateCount_++ == 0) SetUpdateState(true);
}

void TStrings::EndUpdate() {
  // An unmatched call is ignored, so the count cannot go below zero; two nested batches count 2,
  // 1, 0 and only the last step reports the end.
  if (updateCount_ == 0 || --updateCount_ != 0) return;
  SetUpdateState(false);
}

void TStrings::AddStrings(const TStrings& other) {
  // One batch: a visual list repaints once at the end, however many texts arrive.
  BeginUpdate();
  try {
    // Read once, so adding a list to itself stops after its original entries.
    const int count = other.Count();
    for (int i = 0; i < count; ++i) Add(other.Strings(i));
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

std::string TStringList::Strings(int index) const {
  if (index < 0 || index >= Count()) ThrowListIndexError(index);
  return items_[static_cast<std::size_t>(index)];
}

int TStringList::Add(const std::string& text) {
  items_.push_back(text);
  return Count() - 1;
}

void TStringList::Insert(int index, const std::string& text) {
  // Count() itself is allowed here and appends.
  if (index < 0 || index > Count()) ThrowListIndexError(index);
  items_.insert(items_.begin() + index, text);
}

void TStringList::Clear() {
  if (items_.size() < platform::kManyEntries) {
    items_.clear();
    return;
  }
  // clear() would keep the capacity; the swapped-out buffer dies with the temporary, before the
  // release call.
  std::vector<std::string>().swap(items_);
  platform::ReleaseFreedMemory();
}

void TStringList::Delete(int index) {
  if (index < 0 || index >= Count()) ThrowListIndexError(index);
  items_.erase(items_.begin() + index);
}

void TStringList::Sort() {
  // Stable, so texts the locale finds equal keep the order they were added in.
  platform::SortTextLocale(items_);
}
