#include "vcl/OwnerDraw.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <exception>

#include "vcl/Classes.h"

namespace {

bool g_exceptionPending = false;

}  // namespace

void RunDrawHandler(const std::function<void()>& handler) {
  try {
    handler();
  } catch (...) {
    // While one box is pending or shown, repaints that fail again add no further boxes.
    if (g_exceptionPending || QCoreApplication::instance() == nullptr) return;
    g_exceptionPending = true;
    const std::exception_ptr error = std::current_exception();
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [error] {
          FireEvent([error] { std::rethrow_exception(error); });
          g_exceptionPending = false;
        },
        Qt::QueuedConnection);
  }
}
