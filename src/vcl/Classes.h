// TStrings, the text-list interface that lists, grid columns and string lists share.
#pragma once

#include <string>
#include <vector>

// Throws the Exception that a text list raises for an index outside it.
[[noreturn]] void ThrowListIndexError(int index);

class TStrings {
 public:
  virtual ~TStrings() = default;
  virtual int Count() const = 0;
  virtual std::string Strings(int index) const = 0;  // throws Exception when out of range
  virtual int Add(const std::string& text) = 0;      // returns the new index
  virtual void Insert(int index, const std::string& text) = 0;
  virtual void Clear() = 0;
  // Between BeginUpdate and EndUpdate a visual list does not repaint; the outermost EndUpdate
  // repaints once. Batches nest.
  void BeginUpdate();
  void EndUpdate();
  void AddStrings(const TStrings& other);
  std::string operator[](int index) const { return Strings(index); }

 protected:
  // Called when the outermost batch begins (true) and ends (false).
  virtual void SetUpdateState(bool /*updating*/) {}

 private:
  int updateCount_ = 0;
};

// Plain, unsorted list of texts that allows duplicates.
class TStringList : public TStrings {
 public:
  int Count() const override { return static_cast<int>(items_.size()); }
  std::string Strings(int index) const override;
  int Add(const std::string& text) override;
  void Insert(int index, const std::string& text) override;
  void Clear() override { items_.clear(); }
  void Delete(int index);
  // Ascending, case-insensitive, by the user's locale (the same order as the directory list).
  void Sort();

 private:
  std::vector<std::string> items_;
};
