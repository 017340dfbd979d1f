// Holds the user's input while the program is busy and gives it back afterwards, in order.
#pragma once

#include <memory>

// While it lives, the window system's input events (keys, mouse, wheel, touch, tablet, entering
// and leaving windows, context-menu requests) are kept back; everything else the window system
// sends is delivered at once: paint, expose, activation, the window manager's ping and a
// window's close request. Qt's own QEventLoop::ExcludeUserInputEvents counts the close request
// as input too (and on X11 holds it before it ever becomes a Qt event), so a busy window could
// not be closed; this hold lets it through.
// The hold works on Qt's queue of window-system events, in which every platform puts its input
// and from which Qt delivers it; what was held goes back to the front of that queue, ahead of
// anything that came after, so Qt delivers it as it would have.
class InputHold {
 public:
  InputHold();
  ~InputHold();  // gives the held input back
  InputHold(const InputHold&) = delete;
  InputHold& operator=(const InputHold&) = delete;

  // False when Qt already has another handler of its window-system events: nothing is held, and
  // the caller falls back on QEventLoop::ExcludeUserInputEvents.
  bool Holding() const;
  // Drops what was held instead of giving it back (the program is ending).
  void Discard();

 private:
  class Handler;
  std::unique_ptr<Handler> handler_;
};
