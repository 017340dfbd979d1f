#include "vcl/Accessible.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QStyle>
#include <QStyleOptionButton>

#include "vcl/Announcement.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/GridAccessible.h"
#include "vcl/Grids.h"
#include "vcl/StdCtrls.h"
#include "vcl/Text.h"

namespace {

// The drop-down list: its name is its label's (or the name set on it), its value the entry
// shown; its one child is the list that drops down.
class ComboBoxAccessible : public QAccessibleWidget {
 public:
  explicit ComboBoxAccessible(TComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

  int childCount() const override { return Box()->view() ? 1 : 0; }
  QAccessibleInterface* child(int index) const override {
    return index == 0 && Box()->view() ? QAccessible::queryAccessibleInterface(Box()->view())
                                       : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    return child && Box()->view() && child->object() == Box()->view() ? 0 : -1;
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return Box()->currentText();
    return QAccessibleWidget::text(t);
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.expandable = true;
    s.expanded = Box()->view() && Box()->view()->isVisible();
    return s;
  }
  QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
  void doAction(const QString& action) override {
    if (action != showMenuAction() && action != pressAction()) return;
    TComboBox* box = Box();
    FireUserEvent(box, [box] {
      if (box->view() && box->view()->isVisible()) {
        box->hidePopup();
      } else {
        box->showPopup();
      }
    });
  }

 private:
  TComboBox* Box() const { return static_cast<TComboBox*>(widget()); }
};

// The check box as Qt's own button interface describes it, but for its toggle: a screen reader's
// toggle waits whole during a wait (TApplication::RunInBackground), as a click does, the check
// mark's change and the handler after it both, in the order the user acted. Qt's would flip the
// mark at once and leave only the handler waiting, which would then read the state of the last
// toggle, not of its own.
class CheckBoxAccessible : public QAccessibleWidget {
 public:
  explicit CheckBoxAccessible(TCheckBox* box) : QAccessibleWidget(box, QAccessible::CheckBox) {
    addControllingSignal(QStringLiteral("toggled(bool)"));
  }

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) {
      const QString name = widget()->accessibleName();
      return name.isEmpty() ? DisplayText(Box()->Caption()) : name;
    }
    return QAccessibleWidget::text(t);
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.checkable = true;
    s.checked = Box()->isChecked();
    s.pressed = Box()->isDown();
    return s;
  }
  // What a click toggles: the box and its caption.
  QRect rect() const override {
    if (!Box()->isVisible()) return QRect();
    QStyleOptionButton option;
    option.initFrom(Box());
    option.text = Box()->text();
    return Box()
        ->style()
        ->subElementRect(QStyle::SE_CheckBoxClickRect, &option, Box())
        .translated(Box()->mapToGlobal(QPoint(0, 0)));
  }
  QStringList actionNames() const override {
    QStringList names;
    if (Box()->isEnabled()) names << toggleAction();
    return names << QAccessibleWidget::actionNames();
  }
  void doAction(const QString& action) override {
    if (action != toggleAction()) return QAccessibleWidget::doAction(action);
    TCheckBox* box = Box();
    FireUserEvent(box, [box] {
      if (box->isEnabled()) box->toggle();
    });
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  TCheckBox* Box() const { return static_cast<TCheckBox*>(widget()); }
};

// A picture: an image named by what it shows.
class ImageAccessible : public QAccessibleWidget, public QAccessibleImageInterface {
 public:
  explicit ImageAccessible(TImage* image) : QAccessibleWidget(image, QAccessible::Graphic) {}

  void* interface_cast(QAccessible::InterfaceType t) override {
    if (t == QAccessible::ImageInterface) return static_cast<QAccessibleImageInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
  }
  QString imageDescription() const override { return text(QAccessible::Name); }
  QSize imageSize() const override { return Image()->Picture().size(); }
  QPoint imagePosition() const override { return Image()->mapToGlobal(QPoint(0, 0)); }

 private:
  TImage* Image() const { return static_cast<TImage*>(widget()); }
};

// A message for screen readers: a notification named by the message, which they speak when it
// shows.
class AnnouncementAccessible : public QAccessibleWidget {
 public:
  explicit AnnouncementAccessible(TAnnouncement* announcement)
      : QAccessibleWidget(announcement, QAccessible::Notification) {}

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return DisplayText(Announcement()->Message());
    return QAccessibleWidget::text(t);
  }

 private:
  TAnnouncement* Announcement() const { return static_cast<TAnnouncement*>(widget()); }
};

QAccessibleInterface* ComponentFactory(const QString& /*className*/, QObject* object) {
  if (auto* box = dynamic_cast<TComboBox*>(object)) return new ComboBoxAccessible(box);
  if (auto* box = dynamic_cast<TCheckBox*>(object)) return new CheckBoxAccessible(box);
  if (auto* image = dynamic_cast<TImage*>(object)) return new ImageAccessible(image);
  if (auto* grid = dynamic_cast<TStringGrid*>(object)) return NewGridAccessible(grid);
  if (auto* announcement = dynamic_cast<TAnnouncement*>(object)) {
    return new AnnouncementAccessible(announcement);
  }
  // A form is a window; a panel only groups (Qt would call a frame a window, being a QFrame).
  if (auto* form = dynamic_cast<TForm*>(object)) {
    return new QAccessibleWidget(form, QAccessible::Window);
  }
  if (auto* panel = dynamic_cast<TPanel*>(object)) {
    return new QAccessibleWidget(panel, QAccessible::Pane);
  }
  return nullptr;
}

}  // namespace

void InstallComponentAccessibility() {
  QAccessible::installFactory(ComponentFactory);
}
