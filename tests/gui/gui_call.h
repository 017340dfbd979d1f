// A call to the GUI thread that another thread asks for.
#pragma once

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QObject>

#include <atomic>
#include <functional>

// Runs `then` on the GUI thread, once, after some thread has called Fire(). That thread only sets
// a flag and wakes the GUI thread's event dispatcher (which any thread may do), so no Qt object
// is made on one thread and ended on the other, which would leave ThreadSanitizer blind to how
// Qt hands it over.
class GuiCall {
 public:
  explicit GuiCall(std::function<void()> then)
      : then_(std::move(then)), dispatcher_(QCoreApplication::eventDispatcher()) {
    connection_ = QObject::connect(dispatcher_, &QAbstractEventDispatcher::awake, [this] {
      if (fired_.exchange(false)) then_();
    });
  }
  ~GuiCall() { QObject::disconnect(connection_); }
  GuiCall(const GuiCall&) = delete;
  GuiCall& operator=(const GuiCall&) = delete;

  void Fire() {
    fired_ = true;
    dispatcher_->wakeUp();
  }

 private:
  std::function<void()> then_;
  QAbstractEventDispatcher* dispatcher_;
  std::atomic<bool> fired_{false};
  QMetaObject::Connection connection_;
};
