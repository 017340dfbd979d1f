// Records the accessibility events that screen readers are sent about one object.
#pragma once

#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>
#include <QAccessible>
#include <vector>

// The accessibility events of one object while it lives, as screen readers are sent them. Qt
// sends them only while a reader listens, so it acts as one. One at a time: Qt takes one handler.
class EventRecorder {
 public:
  explicit EventRecorder(QObject* watched)
      : accessibility_(QGuiApplicationPrivate::platformIntegration()->accessibility()) {
    watched_ = watched;
    events_.clear();
    previous_ = QAccessible::installUpdateHandler(&Record);
    wasActive_ = accessibility_->isActive();
    accessibility_->setActive(true);
  }
  ~EventRecorder() {
    accessibility_->setActive(wasActive_);
    QAccessible::installUpdateHandler(previous_);
  }
  EventRecorder(const EventRecorder&) = delete;
  EventRecorder& operator=(const EventRecorder&) = delete;

  int Count(QAccessible::Event type) const {
    int count = 0;
    for (const QAccessible::Event event : events_) count += event == type ? 1 : 0;
    return count;
  }

 private:
  static void Record(QAccessibleEvent* event) {
    if (event->object() == watched_) events_.push_back(event->type());
  }
  static inline QObject* watched_ = nullptr;
  static inline std::vector<QAccessible::Event> events_;
  QPlatformAccessibility* accessibility_;
  bool wasActive_ = false;
  QAccessible::UpdateHandler previous_ = nullptr;
};
