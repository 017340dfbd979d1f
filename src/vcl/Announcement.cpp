#include "vcl/Announcement.h"

#include <QAccessible>

#include "vcl/Accessible.h"

TAnnouncement::TAnnouncement(QWidget* owner) : QWidget(owner) {
  InstallComponentAccessibility();
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setGeometry(0, 0, 0, 0);
  hide();
}

void TAnnouncement::SetName(const std::string& name) {
  setObjectName(QString::fromStdString(name));
}

// A screen reader speaks a notification when it starts to show (Qt tells it so for every show),
// so it is hidden first: a message told twice is spoken twice. In a window off the screen it stays
// hidden, or the window's next showing would tell what is past.
void TAnnouncement::Tell(const std::string& message) {
  hide();
  if (message != message_) {
    message_ = message;
    QAccessibleEvent renamed(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&renamed);
  }
  if (parentWidget()->isVisible()) show();
}
