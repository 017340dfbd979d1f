// Input queued as a window system queues it: into Qt's window-system event queue, delivered
// only when an event loop takes it from there (QTest's functions deliver at once instead).
#pragma once

#include <qpa/qwindowsysteminterface.h>
#include <QCoreApplication>
#include <QMetaObject>
#include <QWindow>

#include <functional>

namespace queuedinput {

using Queued = QWindowSystemInterface::AsynchronousDelivery;

// A left click at `local` (window coordinates).
inline void Click(QWindow* window, QPoint local) {
  const QPointF global = window->mapToGlobal(local);
  QWindowSystemInterface::handleMouseEvent<Queued>(window, local, global, Qt::LeftButton,
                                                   Qt::LeftButton, QEvent::MouseButtonPress);
  QWindowSystemInterface::handleMouseEvent<Queued>(window, local, global, Qt::NoButton,
                                                   Qt::LeftButton, QEvent::MouseButtonRelease);
}

inline void Key(QWindow* window, Qt::Key key, const QString& text,
                Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QWindowSystemInterface::handleKeyEvent<Queued>(window, QEvent::KeyPress, key, modifiers, text);
  QWindowSystemInterface::handleKeyEvent<Queued>(window, QEvent::KeyRelease, key, modifiers, text);
}

// The window manager's close request (the close button of the window's frame).
inline void Close(QWindow* window) {
  QWindowSystemInterface::handleCloseEvent<Queued>(window);
}

// The window system telling that part of the window became visible again.
inline void Expose(QWindow* window) {
  QWindowSystemInterface::handleExposeEvent<Queued>(window,
                                                    QRegion(QRect(QPoint(), window->size())));
}

inline int QueuedEvents() {
  return QWindowSystemInterface::windowSystemEventsQueued();
}

// Runs `then` on the GUI thread once `ready` holds, looking again at every turn of whatever event
// loop runs, so events queued meanwhile get their chance to be taken; gives up after `turns`
// looks and runs `then` anyway, for the test's assertions to tell.
inline void When(std::function<bool()> ready, std::function<void()> then, int turns = 10000) {
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [ready = std::move(ready), then = std::move(then), turns]() mutable {
        if (ready() || turns <= 0) {
          then();
          return;
        }
        When(std::move(ready), std::move(then), turns - 1);
      },
      Qt::QueuedConnection);
}

}  // namespace queuedinput
