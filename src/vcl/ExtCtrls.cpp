/*
 * Paints and lays out the panel, bevel, picture and splitter components, each a Qt widget and a
 * TControl at once. Setters that change the look store a value and ask for a repaint; the paint
 * events read the stored values later. Panel bevels also shrink the area that aligned children
 * share, so changing them realigns the panel. The splitter carries state from press to release:
 * the press picks the neighbour and works out its limits, the moves apply them, and the release
 * ends the drag.
 */
#include "vcl/ExtCtrls.h"

#include <QBitmap>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "vcl/Accessible.h"
#include "vcl/Text.h"

namespace {

// The platform's 3-D edge: top and left in one colour, bottom and right in the other, `width`
// rings inwards. Returns the rectangle inside the edge.
QRect Frame3D(QPainter& painter, QRect r, const QColor& top, const QColor& bottom, int width) {
  // Each pass draws one ring and shrinks r by a pixel on every side, so 10 by 10 with width 2
  // returns 6 by 6. The size test stops the rings when a small widget runs out of room.
  for (int i = 0; i < width && r.width() > 0 && r.height() > 0; ++i) {
    painter.setPen(top);
    // The top and left lines stop a pixel short, which leaves the top-right and bottom-left
    // corners to the bottom colour.
    painter.drawLine(r.left(), r.top(), r.right() - 1, r.top());
    painter.drawLine(r.left(), r.top(), r.left(), r.bottom() - 1);
    painter.setPen(bottom);
    painter.drawLine(r.right(), r.top(), r.right(), r.bottom());
    painter.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    r.adjust(1, 1, -1, -1);
  }
  return r;
}

void BevelColors(TBevelCut cut, QColor& top, QColor& bottom) {
  const QColor shadow = ToQColor(clBtnShadow);
  const QColor highlight = ToQColor(clBtnHighlight);
  // Every cut but bvLowered gets the raised colours; TPanel::paintEvent sorts out bvNone and
  // bvSpace before it calls.
  top = cut == bvLowered ? shadow : highlight;
  bottom = cut == bvLowered ? highlight : shadow;
}

}  // namespace

TPanel::TPanel(QWidget* parent) : QFrame(parent), TControl(this) {
  InstallComponentAccessibility();
  // The bevels come from paintEvent, not from QFrame, so the frame has no shape and takes no
  // width.
  setFrameShape(QFrame::NoFrame);
  SetColor(clBtnFace);
}

void TPanel::SetBevelOuter(TBevelCut cut) {
  outer_ = cut;
  update();
  // AlignClientRect depends on the bevels, so the aligned children have to move with them.
  Realign();
}

void TPanel::SetBevelInner(TBevelCut cut) {
  inner_ = cut;
  update();
  Realign();
}

void TPanel::SetBevelWidth(int width) {
  // A negative width would push the children's area outside the panel.
  bevelWidth_ = std::max(0, width);
  update();
  Realign();
}

void TPanel::SetCaption(const std::string& caption) {
  caption_ = caption;
  update();
}

// Each bevel but bvNone takes bevelWidth_ on all four sides, bvSpace included. With both bevels on
// and width 2, a 100 by 50 panel gives 4, 4, 96, 46. In a panel smaller than its bevels, std::max
// makes the area empty instead of letting its right edge fall before its left.
TRect TPanel::AlignClientRect() const {
  int inset = 0;
  if (outer_ != bvNone) inset += bevelWidth_;
  if (inner_ != bvNone) inset += bevelWidth_;
  return TRect{inset, inset, std::max(inset, width() - inset), std::max(inset, height() - inset)};
}

void TPanel::paintEvent(QPaintEvent* event) {
  (void)event;
  QPainter painter(this);
  QRect r = rect();
  QColor top, bottom;
  if (outer_ != bvNone && outer_ != bvSpace) {
    BevelColors(outer_, top, bottom);
    r = Frame3D(painter, r, top, bottom, bevelWidth_);
  } else if (outer_ == bvSpace) {
    // bvSpace draws nothing but still moves the inner bevel inwards by its width.
    r.adjust(bevelWidth_, bevelWidth_, -bevelWidth_, -bevelWidth_);
  }
  if (inner_ != bvNone && inner_ != bvSpace) {
    BevelColors(inner_, top, bottom);
    r = Frame3D(painter, r, top, bottom, bevelWidth_);
  }
  if (!caption_.empty()) {
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, DisplayText(caption_));
  }
}

void TPanel::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  HandleResizeEvent();
}

void TPanel::mousePressEvent(QMouseEvent* event) {
  HandleMousePress(event);
}
void TPanel::mouseMoveEvent(QMouseEvent* event) {
  HandleMouseMove(event);
}
void TPanel::mouseReleaseEvent(QMouseEvent* event) {
  HandleMouseRelease(event);
}

TBevel::TBevel(QWidget* parent) : QWidget(parent), TControl(this) {}

void TBevel::SetShape(TBevelShape shape) {
  shape_ = shape;
  update();
}

void TBevel::SetStyle(TBevelStyle style) {
  style_ = style;
  update();
}

void TBevel::paintEvent(QPaintEvent* event) {
  (void)event;
  QPainter painter(this);
  const QColor shadow = ToQColor(clBtnShadow);
  const QColor highlight = ToQColor(clBtnHighlight);
  // Lowered: the dark line first, the white line beside it (below or right of it).
  const QColor first = style_ == bsLowered ? shadow : highlight;
  const QColor second = style_ == bsLowered ? highlight : shadow;
  const int w = width();
  const int h = height();
  const auto line = [&](const QColor& color, int x1, int y1, int x2, int y2) {
    painter.setPen(color);
    painter.drawLine(x1, y1, x2, y2);
  };
  // A box: top and left edges in one colour, bottom and right in the other.
  const auto box = [&](const QRect& r, const QColor& topLeft, const QColor& bottomRight) {
    line(topLeft, r.left(), r.bottom(), r.left(), r.top());
    line(topLeft, r.left(), r.top(), r.right(), r.top());
    line(bottomRight, r.right(), r.top(), r.right(), r.bottom());
    line(bottomRight, r.right(), r.bottom(), r.left(), r.bottom());
  };
  switch (shape_) {
    case bsBox:
      box(QRect(0, 0, w, h), first, second);
      break;
    case bsFrame:
      // Two boxes one pixel apart make the frame: at 20 by 10 the second colour runs over columns
      // 1 to 19 and rows 1 to 9, the first over 0 to 18 and 0 to 8. The first colour is drawn
      // last, so it wins where the two cross.
      box(QRect(1, 1, w - 1, h - 1), second, second);
      box(QRect(0, 0, w - 1, h - 1), first, first);
      break;
    case bsTopLine:
      line(first, 0, 0, w - 1, 0);
      line(second, 0, 1, w - 1, 1);
      break;
    case bsBottomLine:
      // The pair of lines fills the last two rows: 8 and 9 at a height of 10.
      line(first, 0, h - 2, w - 1, h - 2);
      line(second, 0, h - 1, w - 1, h - 1);
      break;
    case bsLeftLine:
      line(first, 0, 0, 0, h - 1);
      line(second, 1, 0, 1, h - 1);
      break;
    case bsRightLine:
      line(first, w - 2, 0, w - 2, h - 1);
      line(second, w - 1, 0, w - 1, h - 1);
      break;
    case bsSpacer:
      break;
  }
}

TImage::TImage(QWidget* parent) : QWidget(parent), TControl(this) {
  InstallComponentAccessibility();
}

void TImage::SetPicture(const TBitmap& picture) {
  // picture_ keeps the source pixels unchanged, so Prepare can build shown_ again when
  // transparency is switched on or off.
  picture_ = picture.Image();
  Prepare();
  AdjustSize();
}

void TImage::SetAutoSize(bool on) {
  autoSize_ = on;
  AdjustSize();
}

void TImage::SetTransparent(bool on) {
  transparent_ = on;
  Prepare();
}

// Rebuilds shown_, the pixmap that paintEvent draws, from picture_ and transparent_. It has to run
// after either changes.
void TImage::Prepare() {
  if (picture_.isNull()) {
    shown_ = QPixmap();
  } else if (transparent_ && !picture_.hasAlphaChannel()) {
    QImage image = picture_.convertToFormat(QImage::Format_ARGB32);
    // The key is read after the conversion, so it has the same 32-bit form as the scan lines
    // below. The match is exact: with a white key 0xFFFFFFFF, a pixel of 0xFFFEFEFE stays opaque.
    const QRgb key = image.pixel(0, image.height() - 1);
    for (int y = 0; y < image.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < image.width(); ++x)
        if (line[x] == key) line[x] = qRgba(0, 0, 0, 0);
    }
    shown_ = QPixmap::fromImage(image);
  } else {
    shown_ = QPixmap::fromImage(picture_);
  }
  update();
}

void TImage::AdjustSize() {
  // Without a picture the control keeps its present size instead of shrinking to nothing.
  if (autoSize_ && !picture_.isNull())
    SetBounds(Left(), Top(), picture_.width(), picture_.height());
}

void TImage::paintEvent(QPaintEvent* event) {
  (void)event;
  if (shown_.isNull()) return;
  QPainter painter(this);
  painter.drawPixmap(0, 0, shown_);
}

TSplitter::TSplitter(QWidget* parent) : QWidget(parent), TControl(this) {
  // AlignChanged replaces only the two split cursors, so the splitter must start with one of them
  // for the cursor to follow the direction.
  SetCursor(crHSplit);
  SetParentColor(true);
  SetBounds(0, 0, 3, 100);
  SetAlign(alLeft);
}

void TSplitter::SetBeveled(bool on) {
  beveled_ = on;
  update();
}

void TSplitter::SetAutoSnap(bool on) {
  autoSnap_ = on;
}

void TSplitter::SetMinSize(int size) {
  minSize_ = std::max(0, size);
}

bool TSplitter::Horizontal() const {
  return Align() == alTop || Align() == alBottom;
}

void TSplitter::AlignChanged() {
  // The cursor follows the direction, unless the program chose another one.
  if (Cursor() == crHSplit || Cursor() == crVSplit) SetCursor(Horizontal() ? crVSplit : crHSplit);
}

TControl* TSplitter::FindControl() const {
  QWidget* parent = parentWidget();
  if (!parent) return nullptr;
  // The probe starts at the splitter's top-left corner and moves just outside it, towards the
  // neighbour. An alLeft splitter at x 150, 3 wide, probes x 149; an alRight one there probes x
  // 153.
  QPoint p(x(), y());
  switch (Align()) {
    case alLeft:
      p.rx() -= 1;
      break;
    case alRight:
      p.rx() += width();
      break;
    case alTop:
      p.ry() -= 1;
      break;
    case alBottom:
      p.ry() += height();
      break;
    default:
      // With no side to look on there is no neighbour, and a press starts no drag.
      return nullptr;
  }
  for (QObject* object : parent->children()) {
    if (!object->isWidgetType() || object == this) continue;
    auto* widget = static_cast<QWidget*>(object);
    // A child window has its geometry in screen coordinates and a hidden control takes no room, so
    // neither can be the neighbour.
    if (widget->isWindow() || widget->isHidden()) continue;
    auto* control = dynamic_cast<TControl*>(widget);
    if (!control) continue;
    // An empty QRect contains no point. A pane collapsed at x 0 has left 0 and right -1; widened
    // to left -1 it holds the probe at x -1, so a collapsed neighbour can be dragged open again.
    QRect r = widget->geometry();
    // A control squeezed to nothing still counts on the side it was squeezed to.
    if (r.width() == 0) {
      if (Align() == alTop || Align() == alLeft)
        r.setLeft(r.left() - 1);
      else
        r.setRight(r.right() + 1);
    }
    if (r.height() == 0) {
      if (Align() == alTop || Align() == alLeft)
        r.setTop(r.top() - 1);
      else
        r.setBottom(r.bottom() + 1);
    }
    if (r.contains(p)) return control;
  }
  return nullptr;
}

void TSplitter::paintEvent(QPaintEvent* event) {
  (void)event;
  QPainter painter(this);
  painter.fillRect(rect(), ToQColor(Color()));
  if (!beveled_) return;
  // A groove: a dark line along one side, a white line along the other.
  QRect r = rect();
  // The short ends are pushed outside the widget, where they are clipped, so only the long sides
  // show. A vertical splitter 3 wide gets the dark line in column 0 and the white one in column 2.
  if (Horizontal())
    r.adjust(-2, 1, 2, -1);
  else
    r.adjust(1, -2, -1, 2);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(ToQColor(clBtnHighlight));
  // drawRect outlines one pixel more than the rectangle's size, hence the trimmed right and
  // bottom.
  painter.drawRect(r.translated(1, 1).adjusted(0, 0, -1, -1));
  painter.setPen(ToQColor(clBtnShadow));
  painter.drawRect(r.translated(-1, -1).adjusted(0, 0, -1, -1));
}

void TSplitter::mousePressEvent(QMouseEvent* event) {
  HandleMousePress(event);
  if (event->button() != Qt::LeftButton) return;
  resizing_ = FindControl();
  if (!resizing_) return;
  // Global coordinates, because the splitter itself moves while its neighbour is resized and local
  // positions would shift with it.
  const QPoint global = event->globalPosition().toPoint();
  dragStart_ = Horizontal() ? global.y() : global.x();
  startSize_ = Horizontal() ? resizing_->Height() : resizing_->Width();
  // The rest of the parent keeps MinSize too: the neighbour may take the space of the filling
  // control, but not the space of the other stacked controls.
  const QWidget* parent = parentWidget();
  // For an alLeft splitter 3 wide beside a pane of 100 in a parent of 400, with MinSize 30: 400 -
  // 30 - 100 - 3 = 267. Adding the pane's own 100 back at the end gives a limit of 367, which
  // leaves 30 for the rest.
  maxSize_ = (Horizontal() ? parent->height() : parent->width()) - minSize_;
  for (QObject* object : parent->children()) {
    if (!object->isWidgetType()) continue;
    auto* widget = static_cast<QWidget*>(object);
    auto* control = dynamic_cast<TControl*>(widget);
    if (!control || widget->isWindow() || widget->isHidden()) continue;
    const TAlign a = control->Align();
    if (Horizontal() && (a == alTop || a == alBottom)) maxSize_ -= widget->height();
    if (!Horizontal() && (a == alLeft || a == alRight)) maxSize_ -= widget->width();
  }
  maxSize_ += startSize_;
}

// Sizes are worked out from the start of the drag, not from the last move, so clamping leaves no
// error behind. Moving 20 to the right turns a start size of 100 into 120 for alLeft and 80 for
// alRight.
void TSplitter::DragTo(int globalPos) {
  if (!resizing_ || dragStart_ < 0) return;
  const int split = globalPos - dragStart_;
  const int size =
      (Align() == alTop || Align() == alLeft) ? startSize_ + split : startSize_ - split;
  int newSize = size;
  if (size < minSize_)
    newSize = minSize_;
  else if (size > maxSize_)
    newSize = maxSize_;
  // The snap comes after the clamp: with MinSize 30, a pull to 30 or less collapses the neighbour
  // to 0, and 31 stays.
  if (autoSnap_ && newSize <= minSize_) newSize = 0;
  if (Horizontal()) {
    // Setting a size realigns the parent, so moves that change nothing are left out.
    if (resizing_->Height() != newSize) resizing_->SetHeight(newSize);
  } else if (resizing_->Width() != newSize) {
    resizing_->SetWidth(newSize);
  }
}

void TSplitter::mouseMoveEvent(QMouseEvent* event) {
  HandleMouseMove(event);
  const QPoint global = event->globalPosition().toPoint();
  // Without a drag, resizing_ is null and DragTo returns at once.
  DragTo(Horizontal() ? global.y() : global.x());
}

void TSplitter::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && resizing_) {
    const QPoint global = event->globalPosition().toPoint();
    // The release position counts as the last move. The drag state is cleared before
    // HandleMouseRelease, so handlers called from there find the drag finished.
    DragTo(Horizontal() ? global.y() : global.x());
    resizing_ = nullptr;
    dragStart_ = -1;
  }
  HandleMouseRelease(event);
}
