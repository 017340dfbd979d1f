// Context menus and their items.
#pragma once

#include <QMenu>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <string>
#include <utility>
#include <vector>

#include "vcl/Classes.h"

class QAction;

// A key with its modifiers: the virtual key in the low byte, and the bits below.
using TShortCut = unsigned short;
constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;

// The shortcut of virtual key `key` with the modifier keys that `shift` holds: ShortCut('D',
// ssCtrl) is Ctrl+D.
constexpr TShortCut ShortCut(unsigned short key, TShiftState shift) {
  return static_cast<TShortCut>((key & 0xFF) | ((shift & ssShift) ? scShift : 0) |
                                ((shift & ssCtrl) ? scCtrl : 0) | ((shift & ssAlt) ? scAlt : 0));
}

class TMenuItem : public QObject, public TObject {
 public:
  explicit TMenuItem(QObject* owner);
  void SetName(const std::string& name);
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);  // "-" makes a separator
  bool Checked() const;
  void SetChecked(bool checked);
  bool AutoCheck() const { return autoCheck_; }
  void SetAutoCheck(bool autoCheck);
  TShortCut ShortCut() const { return shortCut_; }
  // The shortcut acts while a control that has the item's menu as its PopupMenu has the focus.
  void SetShortCut(TShortCut shortCut);
  bool Enabled() const;
  void SetEnabled(bool enabled);
  // Runs OnClick as a user's choice would (without toggling the check mark).
  void Click();
  QAction* Action() const { return action_; }

  TNotifyEvent OnClick;

 private:
  void SyncCheckMark();
  QAction* action_;
  std::string caption_;
  bool checked_ = false;
  bool autoCheck_ = false;
  TShortCut shortCut_ = 0;
};

class TPopupMenu : public QObject, public TObject {
 public:
  explicit TPopupMenu(QObject* owner);
  ~TPopupMenu() override;
  void SetName(const std::string& name);
  void Add(TMenuItem* item);
  int Count() const { return static_cast<int>(items_.size()); }
  TMenuItem* Items(int index) const { return items_.at(index); }
  // Opens the menu at a screen position (a right click on a control that owns it does this).
  void Popup(int x, int y);
  // Called by TControl::SetPopupMenu: the control opens this menu on a right click, and the
  // items' shortcuts act while that control has the focus.
  void AttachTo(QWidget* control);
  void DetachFrom(QWidget* control);
  QMenu* Menu() const { return menu_.data(); }

 private:
  QPointer<QMenu> menu_;
  std::vector<QPointer<TMenuItem>> items_;  // an item may be destroyed before its menu
  std::vector<std::pair<QPointer<QWidget>, QMetaObject::Connection>> attached_;
};
