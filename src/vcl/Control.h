// The part of a control that Qt lacks: alignment, anchors, design bounds, name and events.
// Every component is a Qt widget that also derives from TControl.
#pragma once

#include <QSize>
#include <functional>
#include <string>

#include "vcl/Classes.h"
#include "vcl/Graphics.h"

class QWidget;
class QMouseEvent;
class QObject;
class TPopupMenu;

enum TMouseButton { mbLeft, mbRight, mbMiddle };

using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
using TMouseEvent =
    std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TKeyEvent = std::function<void(TObject* Sender, unsigned short& Key, TShiftState Shift)>;

// Fires the handler of something the user did (a click, a choice, a change of selection, a
// screen reader's action) through FireEvent: at once, or, while the application waits for work
// (TApplication::RunInBackground, AskDisk), once the wait has ended, in the order the user acted,
// unless `owner` is gone by then. The user's input is held during a wait anyway (InputHold); this
// makes what reaches a control by other ways (a screen reader's action) wait alike, for every
// control. Key handlers that answer through their Key argument fire at once instead: the control
// acts on the answer, and keys come only as input.
void FireUserEvent(QObject* owner, std::function<void()> handler);

// FireUserEvent for an event of `owner` (OnClick, OnChange, ...), which must be a member of it:
// fires the handler bound when it fires, with `args`.
template <class Handler, class... Args>
void FireUserHandler(QObject* owner, const Handler& event, Args... args) {
  FireUserEvent(owner, [&event, args...] { FireHandler(event, args...); });
}

class TControl : public TObject {
 public:
  explicit TControl(QWidget* self);
  ~TControl() override;

  QWidget* Widget() const { return self_; }
  TControl* ParentControl() const;  // the parent widget as a TControl, or null

  const std::string& Name() const { return name_; }
  void SetName(const std::string& name);  // also the Qt object name, so tests find it

  // Design bounds in the parent's client coordinates. Setting them realigns the parent.
  int Left() const;
  int Top() const;
  int Width() const;
  int Height() const;
  void SetLeft(int v);
  void SetTop(int v);
  void SetWidth(int v);
  void SetHeight(int v);
  void SetBounds(int left, int top, int width, int height);
  TRect BoundsRect() const;
  int ClientWidth() const;
  int ClientHeight() const;

  TAlign Align() const { return align_; }
  void SetAlign(TAlign align);
  TAnchors Anchors() const { return anchors_; }
  void SetAnchors(TAnchors anchors);

  bool Visible() const;
  void SetVisible(bool visible);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }

  TColor Color() const { return color_; }
  void SetColor(TColor color);
  bool ParentColor() const { return parentColor_; }
  void SetParentColor(bool parentColor);

  // Changes to the font apply at once; ParentFont is cleared by the first change.
  TFont* Font() { return &font_; }
  bool ParentFont() const { return parentFont_; }
  void SetParentFont(bool parentFont);

  // What a screen reader calls the control where no label names it (a picture, a pane).
  void SetAccessibleName(const std::string& name);

  const std::string& Hint() const { return hint_; }
  void SetHint(const std::string& hint);
  bool ShowHint() const { return showHint_; }
  void SetShowHint(bool show);

  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor cursor);

  TPopupMenu* PopupMenu() const { return popupMenu_; }
  void SetPopupMenu(TPopupMenu* menu);  // opened by a right click on the control

  int TabOrder() const { return tabOrder_; }
  void SetTabOrder(int order);
  bool Focused() const;
  void SetFocus();

  // Minimum and maximum sizes that alignment and anchoring respect (0: no limit).
  TSizeConstraints& Constraints() { return constraints_; }

  // Asks for the control to be painted again.
  void Invalidate();

  // Lays out the aligned and anchored children again (call after changing several children).
  void Realign();
  // While disabled (counted), children keep their bounds; enabling lays out the whole subtree.
  // A form starts disabled and enables itself in FireCreate or when first shown, so a layout
  // built in its constructor measures every anchor against the design sizes.
  void DisableAlign();
  void EnableAlign();
  // True while this control or one of its parents has alignment disabled.
  bool AlignDisabled() const;

  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TMouseMoveEvent OnMouseMove;
  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;
  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;
  TNotifyEvent OnResize;

 protected:
  // Widgets call these from their Qt event overrides. HandleResizeEvent may be called more than
  // once for one size: it realigns the children and fires OnResize once per new size.
  void HandleResizeEvent();
  void ApplyColor();
  void ApplyFont();
  // Mouse events: OnMouseDown/OnMouseMove/OnMouseUp, and OnClick for a left press and release
  // inside the control. Controls that click like a plain area call these from their overrides.
  void HandleMousePress(QMouseEvent* event);
  void HandleMouseMove(QMouseEvent* event);
  void HandleMouseRelease(QMouseEvent* event, bool clicks = true);
  void HandleMouseDoubleClick(QMouseEvent* event);
  void HandleMouseEnter();
  void HandleMouseLeave();

  // Hooks for the components.
  virtual TRect AlignClientRect() const;                 // the area aligned children share
  virtual bool FillsBackground() const { return true; }  // false: paints its colour itself
  virtual void FontChanged() {}
  virtual void ColorChanged() {}
  virtual void AlignChanged() {}

 private:
  friend class TAlignEngineAccess;
  friend class ControlEventFilter;
  void SetGeometry(int left, int top, int width, int height);  // no design-bounds change
  void RecordDesignBounds();
  void RequestParentAlign();
  void AlignChildren(TControl* changed);
  void AlignChildrenOnce(TControl* changed);
  void RealignTree();
  void OwnFontChanged();
  void TakeParentFont();
  void TakeParentColor();
  void PropagateFont();
  void PropagateColor();
  QSize ParentClientSize() const;

  QWidget* self_;
  QObject* filter_ = nullptr;
  unsigned long long creationOrder_ = 0;
  int alignDisabled_ = 0;
  bool aligning_ = false;
  bool alignAgain_ = false;
  TControl* alignAgainFor_ = nullptr;
  bool takingParentFont_ = false;
  bool colorApplied_ = false;
  bool pressed_ = false;
  QSize lastHandledSize_{-1, -1};
  TSizeConstraints constraints_;
  std::string name_;
  TAlign align_ = alNone;
  TAnchors anchors_ = akLeft | akTop;
  TColor color_ = clBtnFace;
  bool parentColor_ = false;
  TFont font_;
  bool parentFont_ = true;
  std::string hint_;
  bool showHint_ = false;
  TCursor cursor_ = crDefault;
  TPopupMenu* popupMenu_ = nullptr;
  int tabOrder_ = -1;
  // The anchor distances are measured from these, the last bounds set from code.
  TRect designBounds_;
  int parentWidthAtDesign_ = -1;
  int parentHeightAtDesign_ = -1;
};

// Makes a component of class T as a child of `parent` (a form or a panel): forms build their
// controls through this, in the component layer's own terms.
template <class T>
T* NewComponent(TControl* parent) {
  return new T(parent->Widget());
}
