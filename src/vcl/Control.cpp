/*
 * Gives a Qt widget the behaviour of a control: bounds, layout of its children, inherited colour
 * and font, and mouse events turned into handler calls. A change of place, alignment or visibility
 * asks the parent to lay out its children; the rectangles from AlignControls go back through
 * SetGeometry, and a changed size then carries the layout down to the next level. Colour and font
 * also run from parent to child, as far as the children that still follow their parent. Window
 * widgets are left out of all of this and act as the top of their own tree.
 */
#include "vcl/Control.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QChildEvent>
#include <QComboBox>
#include <QCursor>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <algorithm>

#include "vcl/AlignEngine.h"
#include "vcl/Menus.h"
#include "vcl/Text.h"
#include "vcl/VirtualKeys.h"

// Watches the widget of a control for what every control must react to, whatever its class
// does with the event itself: its size changes and its children going away.
class ControlEventFilter : public QObject {
 public:
  explicit ControlEventFilter(TControl* control) : control_(control) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != control_->self_) return false;
    switch (event->type()) {
      case QEvent::Resize:
        control_->HandleResizeEvent();
        break;
      case QEvent::ChildRemoved:
        // The child may be in the middle of its destruction, so it is asked only as a QObject.
        if (static_cast<QChildEvent*>(event)->child()->isWidgetType()) control_->Realign();
        break;
      default:
        break;
    }
    // Never consumes the event: the widget still handles it itself.
    return false;
  }

 private:
  TControl* control_;
};

namespace {

// Breaks ties in layout and tab order. Qt's child list cannot serve for that, as raising or
// lowering a widget reorders it.
unsigned long long nextCreationOrder = 0;

TShiftState ShiftOf(const QMouseEvent* event) {
  TShiftState shift = ShiftStateFromQt(event->modifiers());
  // On a release, buttons() no longer holds the released button; adding button() keeps it, so
  // letting go of the left button alone still reports ssLeft.
  const Qt::MouseButtons buttons = event->buttons() | event->button();
  if (buttons & Qt::LeftButton) shift |= ssLeft;
  if (buttons & Qt::RightButton) shift |= ssRight;
  if (buttons & Qt::MiddleButton) shift |= ssMiddle;
  return shift;
}

TMouseButton ButtonOf(const QMouseEvent* event) {
  switch (event->button()) {
    case Qt::RightButton:
      return mbRight;
    case Qt::MiddleButton:
      return mbMiddle;
    default:
      return mbLeft;
  }
}

// Widgets whose background is the palette's Base role rather than Window.
bool IsInputWidget(const QWidget* widget) {
  return qobject_cast<const QAbstractScrollArea*>(widget) ||
         qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QComboBox*>(widget) ||
         qobject_cast<const QAbstractSpinBox*>(widget);
}

// Right and bottom are exclusive here, while QRect::right() is one less: x 10 with width 30 gives
// 40, not 39.
TRect RectOf(const QRect& r) {
  return TRect{r.x(), r.y(), r.x() + r.width(), r.y() + r.height()};
}

}  // namespace

TControl::TControl(QWidget* self) : self_(self), creationOrder_(++nextCreationOrder) {
  filter_ = new ControlEventFilter(this);
  self_->installEventFilter(filter_);
  // Without tracking, Qt sends moves only while a button is held down.
  self_->setMouseTracking(true);
  // Bound before the parent's font is taken, because Assign reaches the widget only through this
  // callback.
  font_.OnChange = [this] { OwnFontChanged(); };
  if (!self_->isWindow()) {
    // Does nothing under a parent that is no TControl, so the font is applied separately
    // afterwards.
    TakeParentFont();
    ApplyFont();
    // Controls are visible unless hidden, whether or not their parent shows yet.
    self_->show();
  } else {
    ApplyFont();
  }
  RecordDesignBounds();
}

TControl::~TControl() {
  self_->removeEventFilter(filter_);
  // The filter was created without a QObject parent, so it has to be deleted by hand.
  delete filter_;
}

// Null for a window, even one with an owner, and for a widget whose direct parent is no TControl;
// layout requests and inheritance stop there.
TControl* TControl::ParentControl() const {
  if (self_->isWindow()) return nullptr;
  return dynamic_cast<TControl*>(self_->parentWidget());
}

void TControl::SetName(const std::string& name) {
  name_ = name;
  self_->setObjectName(QString::fromStdString(name));
}

int TControl::Left() const {
  return self_->x();
}
int TControl::Top() const {
  return self_->y();
}

int TControl::Width() const {
  return self_->isWindow() ? self_->frameGeometry().width() : self_->width();
}

int TControl::Height() const {
  return self_->isWindow() ? self_->frameGeometry().height() : self_->height();
}

void TControl::SetLeft(int v) {
  SetBounds(v, Top(), Width(), Height());
}
void TControl::SetTop(int v) {
  SetBounds(Left(), v, Width(), Height());
}
void TControl::SetWidth(int v) {
  SetBounds(Left(), Top(), v, Height());
}
void TControl::SetHeight(int v) {
  SetBounds(Left(), Top(), Width(), v);
}

void TControl::SetBounds(int left, int top, int width, int height) {
  if (self_->isWindow()) {
    // The outer place and size: the frame's extent is known once the window has been shown.
    const QRect frame = self_->frameGeometry();
    const QRect client = self_->geometry();
    // With a frame of 816 by 639 around a client area of 800 by 600, the extras are 16 and 39, so
    // an asked width of 1016 resizes the client area to 1000.
    const int extraW = frame.width() - client.width();
    const int extraH = frame.height() - client.height();
    // For a window, move() places the frame and resize() sets the client area, hence the
    // subtraction for the size only.
    self_->move(left, top);
    self_->resize(std::max(0, width - extraW), std::max(0, height - extraH));
    // A hidden window gets no resize event yet; when one comes later with the same size,
    // HandleResizeEvent drops it.
    HandleResizeEvent();
    return;
  }
  SetGeometry(left, top, width, height);
  // Recorded after the move and before the parent's layout, so that the layout works from the
  // place just asked for.
  RecordDesignBounds();
  RequestParentAlign();
}

TRect TControl::BoundsRect() const {
  return TRect{Left(), Top(), Left() + Width(), Top() + Height()};
}

int TControl::ClientWidth() const {
  return self_->width();
}
int TControl::ClientHeight() const {
  return self_->height();
}

// Unlike SetBounds, this leaves the design bounds alone and asks nothing of the parent: the layout
// can place a control again and again without losing the place it was designed at.
void TControl::SetGeometry(int left, int top, int width, int height) {
  const QRect old = self_->geometry();
  const QRect wanted(left, top, std::max(0, width), std::max(0, height));
  if (old == wanted) return;
  self_->setGeometry(wanted);
  // A hidden widget gets its resize event only when shown; its children follow now.
  if (self_->size() != old.size()) HandleResizeEvent();
}

// (-1, -1) stands for having no parent to measure against.
QSize TControl::ParentClientSize() const {
  const QWidget* parent = self_->isWindow() ? nullptr : self_->parentWidget();
  return parent ? parent->size() : QSize(-1, -1);
}

// The bounds and the parent's size must come from the same moment. A control spanning 10 to 90 in
// a parent 200 wide is 110 from the right edge, and that distance can still be worked out after
// the parent has grown.
void TControl::RecordDesignBounds() {
  designBounds_ = RectOf(self_->geometry());
  const QSize parent = ParentClientSize();
  parentWidthAtDesign_ = parent.width();
  parentHeightAtDesign_ = parent.height();
}

void TControl::SetAlign(TAlign align) {
  if (align == align_) return;
  align_ = align;
  RecordDesignBounds();
  AlignChanged();
  RequestParentAlign();
}

void TControl::SetAnchors(TAnchors anchors) {
  // No early return for equal anchors, unlike SetAlign: setting them again takes the current
  // bounds as the new design.
  anchors_ = anchors;
  RecordDesignBounds();
  RequestParentAlign();
}

bool TControl::Visible() const {
  // A child of a form not yet shown is not isVisible() although nobody hid it, so for children the
  // explicit hidden state counts.
  return self_->isWindow() ? self_->isVisible() : !self_->isHidden();
}

void TControl::SetVisible(bool visible) {
  if (self_->isWindow()) {
    self_->setVisible(visible);
    return;
  }
  if (visible == !self_->isHidden()) return;
  self_->setVisible(visible);
  RequestParentAlign();
}

void TControl::RequestParentAlign() {
  if (TControl* parent = ParentControl()) parent->AlignChildren(this);
}

void TControl::Invalidate() {
  self_->update();
}

void TControl::Realign() {
  AlignChildren(nullptr);
}

void TControl::DisableAlign() {
  ++alignDisabled_;
}

void TControl::EnableAlign() {
  // An unmatched call is ignored.
  if (alignDisabled_ == 0) return;
  // If an ancestor is still disabled, nothing happens yet; the ancestor's own RealignTree comes
  // down through this control later.
  if (--alignDisabled_ == 0 && !AlignDisabled()) RealignTree();
}

// Disabling one control suspends the layout of its whole subtree, hence the walk up through the
// parents.
bool TControl::AlignDisabled() const {
  for (const TControl* c = this; c; c = c->ParentControl())
    if (c->alignDisabled_ > 0) return true;
  return false;
}

TRect TControl::AlignClientRect() const {
  return TRect{0, 0, self_->width(), self_->height()};
}

// Example: a child's OnResize moves a sibling, whose SetBounds calls back in here while aligning_
// is set. The request is only noted, the running pass stops at its next check, and a new pass
// starts with the sibling as the changed control. After eight passes the last result stands.
void TControl::AlignChildren(TControl* changed) {
  if (AlignDisabled()) return;
  if (aligning_) {
    // A handler run by this layout (a child's OnResize) changed something: lay out once more.
    alignAgain_ = true;
    alignAgainFor_ = changed;
    return;
  }
  aligning_ = true;
  // A bounded number of passes: handlers that keep changing the layout cannot hang the program.
  for (int pass = 0; pass < 8; ++pass) {
    alignAgain_ = false;
    AlignChildrenOnce(changed);
    if (!alignAgain_) break;
    changed = alignAgainFor_;
  }
  aligning_ = false;
}

void TControl::AlignChildrenOnce(TControl* changed) {
  struct Child {
    TControl* control;
    // Turns null if a handler deletes the widget, which the raw control pointer would not show.
    QPointer<QWidget> widget;
  };
  std::vector<Child> list;
  for (QObject* object : self_->children()) {
    if (!object->isWidgetType()) continue;
    auto* widget = static_cast<QWidget*>(object);
    if (widget->isWindow()) continue;
    if (auto* control = dynamic_cast<TControl*>(widget)) list.push_back({control, widget});
  }
  std::stable_sort(list.begin(), list.end(), [](const Child& a, const Child& b) {
    return a.control->creationOrder_ < b.control->creationOrder_;
  });
  std::vector<AlignChild> input;
  // Stays -1 when no particular child caused the layout.
  int changedIndex = -1;
  // Fills input in the order of list; the rectangles are later matched to the controls by index,
  // so no child may be skipped here.
  for (const Child& child : list) {
    const TControl* c = child.control;
    if (c == changed) changedIndex = static_cast<int>(input.size());
    AlignChild a;
    a.Align = c->align_;
    a.Anchors = c->anchors_;
    // Uses the hidden flag rather than isVisible(), so a form can be laid out before it is shown.
    a.Visible = !child.widget->isHidden();
    a.Bounds = RectOf(child.widget->geometry());
    a.DesignBounds = c->designBounds_;
    a.DesignParentWidth = c->parentWidthAtDesign_;
    a.DesignParentHeight = c->parentHeightAtDesign_;
    a.Constraints = c->constraints_;
    input.push_back(a);
  }
  const std::vector<TRect> rects =
      AlignControls(AlignClientRect(), self_->width(), self_->height(), input, changedIndex);
  for (std::size_t i = 0; i < list.size(); ++i) {
    // A handler run by an earlier child's resize may have deleted this one.
    if (!list[i].widget) continue;
    const TRect& r = rects[i];
    list[i].control->SetGeometry(r.Left, r.Top, r.Width(), r.Height());
    // ... or changed the layout: the rest of these rectangles is out of date.
    if (alignAgain_) return;
  }
}

void TControl::RealignTree() {
  // Takes the current size as handled, so a later resize event of the same size neither lays out
  // again nor fires OnResize.
  lastHandledSize_ = self_->size();
  AlignChildren(nullptr);
  // Children follow after this level's layout, as that is what gives them their sizes.
  for (QObject* object : self_->children()) {
    if (!object->isWidgetType() || static_cast<QWidget*>(object)->isWindow()) continue;
    if (auto* control = dynamic_cast<TControl*>(static_cast<QWidget*>(object)))
      control->RealignTree();
  }
}

void TControl::HandleResizeEvent() {
  // The size is not recorded while layout is disabled, so it still counts as new afterwards unless
  // RealignTree has taken it up.
  if (AlignDisabled()) return;
  const QSize size = self_->size();
  // One resize can arrive twice, from the event filter and from a direct call; only the first gets
  // past this.
  if (size == lastHandledSize_) return;
  lastHandledSize_ = size;
  AlignChildren(nullptr);
  FireHandler(OnResize, static_cast<TObject*>(this));
}

void TControl::SetColor(TColor color) {
  color_ = color;
  parentColor_ = false;
  ApplyColor();
  PropagateColor();
}

// Switching it off keeps the colour last taken; switching it on takes the parent's at once.
void TControl::SetParentColor(bool parentColor) {
  parentColor_ = parentColor;
  if (parentColor) TakeParentColor();
}

void TControl::TakeParentColor() {
  const TControl* parent = ParentControl();
  if (!parent) return;
  color_ = parent->color_;
  ApplyColor();
  // Recurses through PropagateColor and stops at each child that has a colour of its own.
  PropagateColor();
}

void TControl::PropagateColor() {
  for (QObject* object : self_->children()) {
    if (!object->isWidgetType() || static_cast<QWidget*>(object)->isWindow()) continue;
    auto* control = dynamic_cast<TControl*>(static_cast<QWidget*>(object));
    if (control && control->parentColor_) control->TakeParentColor();
  }
}

void TControl::ApplyColor() {
  colorApplied_ = true;
  self_->setAutoFillBackground(FillsBackground());
  // Starts from the widget's current palette, so the text colours set by ApplyFont survive;
  // ApplyFont does the same for the background.
  QPalette palette = self_->palette();
  const QColor color = ToQColor(color_);
  palette.setColor(QPalette::Window, color);
  palette.setColor(self_->backgroundRole(), color);  // buttons fill with Button
  if (IsInputWidget(self_)) palette.setColor(QPalette::Base, color);
  self_->setPalette(palette);
  ColorChanged();
  self_->update();
}

void TControl::SetParentFont(bool parentFont) {
  parentFont_ = parentFont;
  if (parentFont) TakeParentFont();
}

void TControl::TakeParentFont() {
  const TControl* parent = ParentControl();
  if (!parent || !parentFont_) return;
  // Tells OwnFontChanged that this change is inherited. Without it, the first font taken would
  // clear parentFont_ and the control would stop following its parent.
  takingParentFont_ = true;
  font_.Assign(parent->font_);  // applies and passes it on through OwnFontChanged
  takingParentFont_ = false;
}

void TControl::OwnFontChanged() {
  if (!takingParentFont_) parentFont_ = false;
  ApplyFont();
  PropagateFont();
}

void TControl::PropagateFont() {
  for (QObject* object : self_->children()) {
    if (!object->isWidgetType() || static_cast<QWidget*>(object)->isWindow()) continue;
    auto* control = dynamic_cast<TControl*>(static_cast<QWidget*>(object));
    if (control && control->parentFont_) control->TakeParentFont();
  }
}

void TControl::ApplyFont() {
  self_->setFont(font_.ToQFont());
  QPalette palette = self_->palette();
  const QColor color = ToQColor(font_.Color());
  palette.setColor(QPalette::WindowText, color);
  palette.setColor(QPalette::Text, color);
  palette.setColor(QPalette::ButtonText, color);
  // Covers widgets that draw their text in a role other than the three above.
  palette.setColor(self_->foregroundRole(), color);
  self_->setPalette(palette);
  FontChanged();
  self_->update();
}

void TControl::SetAccessibleName(const std::string& name) {
  self_->setAccessibleName(DisplayText(name));
}

void TControl::SetHint(const std::string& hint) {
  hint_ = hint;
  // hint_ keeps its text while hints are off, so SetShowHint can bring the tooltip back.
  self_->setToolTip(showHint_ && !hint_.empty() ? DisplayText(hint_) : QString());
}

void TControl::SetShowHint(bool show) {
  showHint_ = show;
  SetHint(hint_);
}

void TControl::SetCursor(TCursor cursor) {
  cursor_ = cursor;
  // An unset cursor lets the parent widget's cursor show through.
  if (cursor == crDefault)
    self_->unsetCursor();
  else
    self_->setCursor(ToQCursor(cursor));
}

void TControl::SetPopupMenu(TPopupMenu* menu) {
  if (menu == popupMenu_) return;
  // The old menu is detached, not deleted.
  if (popupMenu_) popupMenu_->DetachFrom(self_);
  popupMenu_ = menu;
  if (menu) menu->AttachTo(self_);
}

// QWidget::setTabOrder links only two widgets, so each call rebuilds the chain over the siblings.
// With orders A 2, B 0 and C 1 it links B to C, then C to A; equal orders go by creation, and
// negative ones stay out of the chain.
void TControl::SetTabOrder(int order) {
  tabOrder_ = order;
  QWidget* parent = self_->parentWidget();
  if (!parent || self_->isWindow()) return;
  std::vector<TControl*> ordered;
  for (QObject* object : parent->children()) {
    if (!object->isWidgetType() || static_cast<QWidget*>(object)->isWindow()) continue;
    auto* control = dynamic_cast<TControl*>(static_cast<QWidget*>(object));
    if (control && control->tabOrder_ >= 0) ordered.push_back(control);
  }
  std::stable_sort(ordered.begin(), ordered.end(), [](const TControl* a, const TControl* b) {
    if (a->tabOrder_ != b->tabOrder_) return a->tabOrder_ < b->tabOrder_;
    return a->creationOrder_ < b->creationOrder_;
  });
  for (std::size_t i = 1; i < ordered.size(); ++i)
    QWidget::setTabOrder(ordered[i - 1]->self_, ordered[i]->self_);
}

bool TControl::Focused() const {
  return self_->hasFocus();
}

void TControl::SetFocus() {
  self_->setFocus(Qt::OtherFocusReason);
}

void TControl::HandleMousePress(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) pressed_ = true;
  const QPoint p = event->position().toPoint();
  FireUserHandler(self_, OnMouseDown, static_cast<TObject*>(this), ButtonOf(event), ShiftOf(event),
                  p.x(), p.y());
}

void TControl::HandleMouseMove(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  FireUserHandler(self_, OnMouseMove, static_cast<TObject*>(this), ShiftOf(event), p.x(), p.y());
}

void TControl::HandleMouseRelease(QMouseEvent* event, bool clicks) {
  const QPoint p = event->position().toPoint();
  // A click needs a left press that began here and a release inside: in a control 80 wide, x 79
  // clicks and x 80 does not.
  const bool click =
      clicks && pressed_ && event->button() == Qt::LeftButton && self_->rect().contains(p);
  // Cleared before the handlers run, so one that starts an event loop of its own leaves no stale
  // press behind.
  if (event->button() == Qt::LeftButton) pressed_ = false;
  const TMouseButton button = ButtonOf(event);
  const TShiftState shift = ShiftOf(event);
  // The platform clicks before it reports the button's release.
  if (click) FireUserHandler(self_, OnClick, static_cast<TObject*>(this));
  FireUserHandler(self_, OnMouseUp, static_cast<TObject*>(this), button, shift, p.x(), p.y());
}

// Leaves pressed_ unset, so the release that follows brings OnMouseUp but no second OnClick.
void TControl::HandleMouseDoubleClick(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  if (event->button() == Qt::LeftButton)
    FireUserHandler(self_, OnDblClick, static_cast<TObject*>(this));
  FireUserHandler(self_, OnMouseDown, static_cast<TObject*>(this), ButtonOf(event), ShiftOf(event),
                  p.x(), p.y());
}

void TControl::HandleMouseEnter() {
  FireUserHandler(self_, OnMouseEnter, static_cast<TObject*>(this));
}

void TControl::HandleMouseLeave() {
  FireUserHandler(self_, OnMouseLeave, static_cast<TObject*>(this));
}
