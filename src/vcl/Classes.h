// The base types every layer above shares, free of the toolkit: the object and exception
// classes, events, alignment, anchors, size constraints, and TStrings, the text-list interface
// that lists, grid columns and string lists share.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

// Base of everything that can be an event's sender.
class TObject {
 public:
  virtual ~TObject() = default;
};

// The exception class shown by the application's exception box.
class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
  std::string Message() const { return what(); }
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

// Runs an event handler; an exception that escapes it goes to the application's exception box
// and the event loop goes on.
void FireEvent(const std::function<void()>& handler);

// Calls an event's handler, when one is bound, through FireEvent. It calls a copy, so a handler
// may rebind or clear its own event.
template <class Handler, class... Args>
void FireHandler(const Handler& handler, Args... args) {
  if (!handler) return;
  const Handler copy = handler;
  FireEvent([&] { copy(args...); });
}

enum TShiftFlag : unsigned {
  ssShift = 1,
  ssAlt = 2,
  ssCtrl = 4,
  ssLeft = 8,
  ssRight = 16,
  ssMiddle = 32,
  ssDouble = 64
};
using TShiftState = unsigned;

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

enum TAnchorKind : unsigned { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
using TAnchors = unsigned;  // an OR of TAnchorKind bits

struct TSizeConstraints {
  int MinWidth = 0;
  int MinHeight = 0;
  int MaxWidth = 0;  // 0: no limit
  int MaxHeight = 0;
};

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
  // A long list lets go of its storage too, and the memory goes back to the system.
  void Clear() override;
  void Delete(int index);
  // Ascending, case-insensitive, by the user's locale (the same order as the directory list).
  void Sort();

 private:
  std::vector<std::string> items_;
};
