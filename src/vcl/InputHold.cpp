#include "vcl/InputHold.h"

#include <qpa/qwindowsysteminterface_p.h>
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>

#include <utility>
#include <vector>

namespace {

using Event = QWindowSystemInterfacePrivate::WindowSystemEvent;
using Qwsi = QWindowSystemInterfacePrivate;

template <class T>
Event* CopyAs(const Event* event) {
  return new T(*static_cast<const T*>(event));
}

// A copy of an input event to keep, or null for a kind this hold does not know: that one is
// delivered at once rather than lost. Qt deletes the event it hands over as soon as it returns.
Event* CopyInput(const Event* event) {
  switch (event->type) {
    case Qwsi::Enter:
      return CopyAs<Qwsi::EnterEvent>(event);
    case Qwsi::Leave:
      return CopyAs<Qwsi::LeaveEvent>(event);
    case Qwsi::Mouse:
      return CopyAs<Qwsi::MouseEvent>(event);
    case Qwsi::Wheel:
      return CopyAs<Qwsi::WheelEvent>(event);
    case Qwsi::Key:
      return CopyAs<Qwsi::KeyEvent>(event);
    case Qwsi::Touch:
      return CopyAs<Qwsi::TouchEvent>(event);
    case Qwsi::Tablet:
      return CopyAs<Qwsi::TabletEvent>(event);
    case Qwsi::TabletEnterProximity:
      return CopyAs<Qwsi::TabletEnterProximityEvent>(event);
    case Qwsi::TabletLeaveProximity:
      return CopyAs<Qwsi::TabletLeaveProximityEvent>(event);
#ifndef QT_NO_CONTEXTMENU
    case Qwsi::ContextMenu:
      return CopyAs<Qwsi::ContextMenuEvent>(event);
#endif
#ifndef QT_NO_GESTURES
    case Qwsi::Gesture:
      return CopyAs<Qwsi::GestureEvent>(event);
#endif
    default:
      return nullptr;
  }
}

// The window an input event is aimed at; null for kinds that name none.
QWindow* TargetOf(const Event* event) {
  switch (event->type) {
    case Qwsi::Enter:
      return static_cast<const Qwsi::EnterEvent*>(event)->enter;
    case Qwsi::Leave:
      return static_cast<const Qwsi::LeaveEvent*>(event)->leave;
    case Qwsi::Mouse:
    case Qwsi::Wheel:
    case Qwsi::Key:
    case Qwsi::Touch:
    case Qwsi::Tablet:
      return static_cast<const Qwsi::UserEvent*>(event)->window;
    default:
      return nullptr;
  }
}

bool ForModalWindow(const Event* event) {
  QWindow* modal = QGuiApplication::modalWindow();
  QWindow* target = TargetOf(event);
  return modal != nullptr && target != nullptr &&
         (target == modal || modal->isAncestorOf(target, QWindow::IncludeTransients));
}

bool IsEscape(const Event* event) {
  return event->type == Qwsi::Key &&
         static_cast<const Qwsi::KeyEvent*>(event)->key == Qt::Key_Escape;
}

}  // namespace

class InputHold::Handler : public QWindowSystemEventHandler {
 public:
  explicit Handler(std::function<void()> onEscape) : onEscape_(std::move(onEscape)) {}
  ~Handler() override {
    for (Event* event : held_) delete event;
  }

  bool sendEvent(Event* event) override {
    const bool input = (event->type & Qwsi::UserInputEvent) != 0 && event->type != Qwsi::Close;
    if (input && !ForModalWindow(event)) {
      if (onEscape_ && IsEscape(event)) {
        const auto* key = static_cast<const Qwsi::KeyEvent*>(event);
        if (key->keyType == QEvent::KeyPress && !key->repeat) onEscape_();
        return true;  // neither its press nor its release is given back
      }
      if (Event* copy = CopyInput(event)) {
        held_.push_back(copy);
        return false;
      }
    }
    return QWindowSystemEventHandler::sendEvent(event);
  }

  // Puts the held events back at the front of Qt's queue, in their order.
  void GiveBack() {
    for (auto it = held_.rbegin(); it != held_.rend(); ++it) {
      Qwsi::windowSystemEventQueue.prepend(*it);
    }
    held_.clear();
  }

  void Discard() {
    for (Event* event : held_) delete event;
    held_.clear();
  }

  void DropUserActions() {
    std::vector<Event*> kept;
    for (Event* event : held_) {
      if (event->type == Qwsi::Enter || event->type == Qwsi::Leave) {
        kept.push_back(event);
      } else {
        delete event;
      }
    }
    held_.swap(kept);
  }

 private:
  std::function<void()> onEscape_;
  std::vector<Event*> held_;
};

InputHold::InputHold(std::function<void()> onEscape)
    : handler_(std::make_unique<Handler>(std::move(onEscape))) {
  Qwsi::installWindowSystemEventHandler(handler_.get());
  if (Qwsi::eventHandler != handler_.get()) handler_.reset();
}

InputHold::~InputHold() {
  if (handler_) {
    Qwsi::removeWindowSystemEventhandler(handler_.get());
    handler_->GiveBack();
  }
  // Qt's dispatcher looks at the queue again only when woken; without this, input left queued
  // would wait for the next event of the window system.
  if (Qwsi::windowSystemEventsQueued() > 0) {
    if (QAbstractEventDispatcher* dispatcher = QCoreApplication::eventDispatcher()) {
      dispatcher->wakeUp();
    }
  }
}

bool InputHold::Holding() const {
  return handler_ != nullptr;
}

void InputHold::Discard() {
  if (handler_) handler_->Discard();
}

void InputHold::DropUserActions() {
  if (handler_) handler_->DropUserActions();
}
