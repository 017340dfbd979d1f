#include "vcl/Menus.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QPointer>
#include <QWidget>
#include <algorithm>

#include "vcl/Control.h"
#include "vcl/Text.h"
#include "vcl/VirtualKeys.h"

namespace {

QKeySequence KeySequenceOf(TShortCut shortCut) {
  const int key = QtKeyFromVirtualKey(static_cast<unsigned short>(shortCut & 0xFF));
  if (shortCut == 0 || key == 0) return QKeySequence();
  int modifiers = 0;
  if (shortCut & scShift) modifiers |= Qt::SHIFT;
  if (shortCut & scCtrl) modifiers |= Qt::CTRL;
  if (shortCut & scAlt) modifiers |= Qt::ALT;
  return QKeySequence(key | modifiers);
}

}  // namespace

TMenuItem::TMenuItem(QObject* owner) : QObject(owner), action_(new QAction(this)) {
  // The shortcut acts only while a control that shows the item's menu has the focus.
  action_->setShortcutContext(Qt::WidgetShortcut);
  connect(action_, &QAction::triggered, this, [this] {
    // Qt has flipped a checkable action already; the item's own state shows until the choice is
    // taken.
    SyncCheckMark();
    // A user's choice: an automatic check mark flips first, so the handler reads the new state.
    // During a wait both wait, as a click does (a screen reader's choice reaches the item even
    // then).
    FireUserEvent(this, [this] {
      if (autoCheck_) checked_ = !checked_;
      SyncCheckMark();
      FireHandler(OnClick, static_cast<TObject*>(this));
    });
  });
}

void TMenuItem::SetName(const std::string& name) {
  setObjectName(QString::fromStdString(name));
}

void TMenuItem::SetCaption(const std::string& caption) {
  caption_ = caption;
  const bool separator = caption == "-";
  action_->setSeparator(separator);
  // A separator is a plain line; some styles would write its text into it.
  action_->setText(separator ? QString() : DisplayText(caption));
}

bool TMenuItem::Checked() const {
  return checked_;
}

void TMenuItem::SetChecked(bool checked) {
  checked_ = checked;
  SyncCheckMark();
}

void TMenuItem::SetAutoCheck(bool autoCheck) {
  autoCheck_ = autoCheck;
  SyncCheckMark();
}

void TMenuItem::SyncCheckMark() {
  // Qt flips a checkable action by itself; the item's own state decides what shows.
  action_->setCheckable(checked_ || autoCheck_);
  action_->setChecked(checked_);
}

void TMenuItem::SetShortCut(TShortCut shortCut) {
  shortCut_ = shortCut;
  action_->setShortcut(KeySequenceOf(shortCut));
}

bool TMenuItem::Enabled() const {
  return action_->isEnabled();
}

void TMenuItem::SetEnabled(bool enabled) {
  action_->setEnabled(enabled);
}

void TMenuItem::Click() {
  if (!Enabled() || !OnClick) return;
  FireEvent([this] { OnClick(this); });
}

TPopupMenu::TPopupMenu(QObject* owner)
    : QObject(owner), menu_(new QMenu(qobject_cast<QWidget*>(owner))) {}

TPopupMenu::~TPopupMenu() {
  for (const auto& [widget, connection] : attached_) {
    disconnect(connection);
    if (!widget) continue;
    for (TMenuItem* item : items_)
      if (item != nullptr) widget->removeAction(item->Action());
  }
  delete menu_.data();
}

void TPopupMenu::SetName(const std::string& name) {
  setObjectName(QString::fromStdString(name));
}

void TPopupMenu::Add(TMenuItem* item) {
  items_.push_back(item);
  // A destroyed item leaves the menu, as it leaves the QMenu with its action.
  connect(item, &QObject::destroyed, this, [this] {
    items_.erase(std::remove(items_.begin(), items_.end(), nullptr), items_.end());
  });
  if (menu_) menu_->addAction(item->Action());
  for (const auto& attachment : attached_)
    if (attachment.first) attachment.first->addAction(item->Action());
}

void TPopupMenu::Popup(int x, int y) {
  if (menu_) menu_->popup(QPoint(x, y));
}

void TPopupMenu::AttachTo(QWidget* control) {
  if (control == nullptr) return;
  DetachFrom(control);
  control->setContextMenuPolicy(Qt::CustomContextMenu);
  // The shortcuts of the items act while the control has the focus.
  for (TMenuItem* item : items_)
    if (item != nullptr) control->addAction(item->Action());
  QPointer<QWidget> guarded(control);
  const auto connection =
      connect(control, &QWidget::customContextMenuRequested, this, [this, guarded](QPoint pos) {
        if (!guarded) return;
        // A scroll area reports the position in its viewport's coordinates.
        const QWidget* origin = guarded;
        if (const auto* area = qobject_cast<const QAbstractScrollArea*>(origin))
          origin = area->viewport();
        const QPoint global = origin->mapToGlobal(pos);
        Popup(global.x(), global.y());
      });
  attached_.emplace_back(guarded, connection);
}

void TPopupMenu::DetachFrom(QWidget* control) {
  const auto found = std::find_if(
      attached_.begin(), attached_.end(),
      [control](const auto& attachment) { return attachment.first.data() == control; });
  if (found == attached_.end()) return;
  disconnect(found->second);
  for (TMenuItem* item : items_)
    if (item != nullptr) control->removeAction(item->Action());
  control->setContextMenuPolicy(Qt::DefaultContextMenu);
  attached_.erase(found);
}
