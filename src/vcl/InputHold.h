// Holds the user's input while the program is busy and gives it back afterwards, in order.
#pragma once

#include <functional>
#include <memory>

// While it lives, the window system's input events (keys, mouse, wheel, touch, tablet, entering
// and leaving windows, context-menu requests) are kept back; everything else the window system
// sends is delivered at once: paint, expose, activation, the window manager's ping and a
// window's close request. Qt's own QEventLoop::ExcludeUserInputEvents counts the close request
// as input too (and on X11 holds it before it ever becomes a Qt event), so a busy window could
// not be closed; this hold lets it through.
// Two kinds of input are not held: a press of Escape, which is taken out and tells `onEscape`
// (the one key that acts at once on busy work: it stops it), and input aimed at a modal window
// that shows meanwhile (an exception box), which is delivered at once so the window can be
// answered.
// The hold works on Qt's queue of window-system events, in which every platform puts its input
// and from which Qt delivers it; what was held goes back to the front of that queue, ahead of
// anything that came after, so Qt delivers it as it would have (unless it was dropped).
class InputHold {
 public:
  explicit InputHold(std::function<void()> onEscape = {});
  ~InputHold();  // gives the held input back
  InputHold(const InputHold&) = delete;
  InputHold& operator=(const InputHold&) = delete;

  // False when Qt already has another handler of its window-system events: nothing is held, and
  // the caller falls back on QEventLoop::ExcludeUserInputEvents.
  bool Holding() const;
  // Drops what was held instead of giving it back (the program is ending).
  void Discard();
  // Drops what the user did meanwhile (keys, clicks, the wheel, ...), when they stopped the work
  // with Escape: nothing typed ahead runs after it. Only where the pointer went (entering and
  // leaving windows) is given back, so that the toolkit still knows which window it is over.
  void DropUserActions();

 private:
  class Handler;
  std::unique_ptr<Handler> handler_;
};
