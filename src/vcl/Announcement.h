// A component that tells screen readers a short message, such as the result of a long piece of
// work, while the focus stays where it is and nothing new shows on the screen.
#pragma once

#include <QWidget>
#include <string>

#include "vcl/Classes.h"

// Lives in its owner's widget, takes no room, draws nothing and never takes the focus. Screen
// readers see it as a notification named by the last message told; it shows to them only once
// something has been told.
class TAnnouncement : public QWidget, public TObject {
 public:
  explicit TAnnouncement(QWidget* owner);
  void SetName(const std::string& name);

  // Shows the message to screen readers, which speak it as a notification. A message told again,
  // the same or another, is spoken again; one told while the owner is off the screen is not.
  void Tell(const std::string& message);
  const std::string& Message() const { return message_; }

 private:
  std::string message_;
};
