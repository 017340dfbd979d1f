/*
 * Converts the toolkit's own colours, fonts, paints and paths into Qt objects and draws them
 * through a QPainter. The canvas has two separate sets of state: FillRect and TextOut read its own
 * font and brush, while the smooth shapes use the pen, brush and transform that SetStroke, SetFill
 * and the placement calls leave on the painter. A bitmap opens a painter on its image at the first
 * Canvas call and closes it when the pixels are read, copied or assigned. A canvas pointer must
 * therefore be fetched again after such a step.
 */
#include "vcl/Graphics.h"

#include <QApplication>
#include <QColor>
#include <QCursor>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QLinearGradient>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPolygon>
#include <QRadialGradient>
#include <cctype>

#include "vcl/Classes.h"
#include "vcl/Text.h"

namespace {

// System colours are negative as TColor, so the test is made on unsigned bits. clNone (top byte
// 0x1F) and clDefault (0x20) do not match.
bool IsSystemColor(TColor color) {
  return (static_cast<std::uint32_t>(color) & 0xFF000000u) == 0xFF000000u;
}

// The classic look for the 3-D edge colours and for a program without a QApplication yet.
QColor FallbackSystemColor(unsigned index) {
  switch (index) {
    case 5:
      return QColor(255, 255, 255);  // clWindow
    case 8:
      return QColor(0, 0, 0);  // clWindowText
    case 13:
      return QColor(0, 120, 215);  // clHighlight
    case 14:
      return QColor(255, 255, 255);  // clHighlightText
    case 15:
      return QColor(240, 240, 240);  // clBtnFace
    case 16:
      return QColor(160, 160, 160);  // clBtnShadow
    case 20:
      return QColor(255, 255, 255);  // clBtnHighlight
    default:
      return QColor(0, 0, 0);
  }
}

}  // namespace

// The two special values go first: decoded as plain BGR, clNone would lose its top byte and come
// out white, and clDefault black.
QColor ToQColor(TColor color) {
  if (color == clNone) return QColor(Qt::transparent);
  // An invalid QColor, which a caller can tell from the transparent one by isValid().
  if (color == clDefault) return QColor();
  const auto value = static_cast<std::uint32_t>(color);
  if (IsSystemColor(color)) {
    const unsigned index = value & 0xFFu;
    // The 3-D edges keep their classic grey and white: they must read on any background.
    if (index == 16 || index == 20 || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
      return FallbackSystemColor(index);
    // Read at each call, so a changed palette shows at the next conversion.
    const QPalette palette = QGuiApplication::palette();
    switch (index) {
      case 5:
        return palette.color(QPalette::Base);
      case 8:
        return palette.color(QPalette::WindowText);
      case 13:
        return palette.color(QPalette::Highlight);
      case 14:
        return palette.color(QPalette::HighlightedText);
      case 15:
        return palette.color(QPalette::Window);
      default:
        return FallbackSystemColor(index);
    }
  }
  // Red is the lowest byte: clMaroon, 0x000080, gives red 128. A top byte other than 0xFF is
  // ignored here.
  return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

// Alpha is dropped and a system colour does not come back as one: the transparent colour made from
// clNone returns as 0, which is clBlack.
TColor FromQColor(const QColor& color) {
  return static_cast<TColor>(color.red() | (color.green() << 8) | (color.blue() << 16));
}

TColor StringToColor(const std::string& text) {
  struct Named {
    const char* name;
    TColor color;
  };
  static const Named kNames[] = {{"clBlack", clBlack},
                                 {"clMaroon", clMaroon},
                                 {"clGreen", clGreen},
                                 {"clNavy", clNavy},
                                 {"clRed", clRed},
                                 {"clBlue", clBlue},
                                 {"clYellow", clYellow},
                                 {"clSilver", clSilver},
                                 {"clWhite", clWhite},
                                 {"clNone", clNone},
                                 {"clDefault", clDefault},
                                 {"clWindow", clWindow},
                                 {"clWindowText", clWindowText},
                                 {"clHighlight", clHighlight},
                                 {"clHighlightText", clHighlightText},
                                 {"clBtnFace", clBtnFace},
                                 {"clBtnShadow", clBtnShadow},
                                 {"clBtnHighlight", clBtnHighlight}};
  for (const Named& named : kNames) {
    // Names ignore case but must match without surrounding blanks; only the numeric forms below
    // are trimmed.
    if (QString::fromStdString(text).compare(QLatin1String(named.name), Qt::CaseInsensitive) == 0)
      return named.color;
  }
  const QString trimmed = QString::fromStdString(text).trimmed();
  bool ok = false;
  qlonglong value = 0;
  if (trimmed.startsWith(QLatin1Char('$')))
    value = trimmed.mid(1).toLongLong(&ok, 16);
  else if (trimmed.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
    value = trimmed.mid(2).toLongLong(&ok, 16);
  else
    value = trimmed.toLongLong(&ok, 10);
  // The range spans signed and unsigned 32-bit values, so "$FF00000F" and "-16777201" both give
  // clBtnFace. Text that is no number at all leaves ok false and throws too.
  if (!ok || value < INT32_MIN || value > 0xFFFFFFFFLL)
    throw Exception("'" + text + "' is not a valid colour value");
  return static_cast<TColor>(static_cast<std::uint32_t>(value));
}

void TFont::SetName(const std::string& name) {
  name_ = name;
  Changed();
}

void TFont::SetHeight(int height) {
  height_ = height;
  Changed();
}

void TFont::SetColor(TColor color) {
  color_ = color;
  Changed();
}

void TFont::SetStyle(TFontStyles style) {
  style_ = style;
  Changed();
}

void TFont::SetCharset(int charset) {
  charset_ = charset;
  Changed();
}

// OnChange is not copied: this font keeps its own handler, which runs once, after all five fields
// are set.
void TFont::Assign(const TFont& other) {
  name_ = other.name_;
  height_ = other.height_;
  color_ = other.color_;
  style_ = other.style_;
  charset_ = other.charset_;
  Changed();
}

// Runs inside the setter, even when the new value equals the old one. A handler that sets a
// property of the same font would re-enter itself.
void TFont::Changed() {
  if (OnChange) OnChange();
}

QFont TFont::ToQFont() const {
  // fontconfig picks the metric-compatible face for "Arial" and friends.
  QFont font(QString::fromStdString(name_));
  // The default -11 gives 11 pixels. A positive 16 gives 1600 / 115 = 13, and 1 would give 0,
  // which Qt refuses, hence the minimum of 1. Zero leaves Qt's default size.
  if (height_ < 0)
    font.setPixelSize(-height_);
  else if (height_ > 0)
    // A positive height is the cell height, internal leading included: about 1.15 em.
    font.setPixelSize(std::max(1, height_ * 100 / 115));
  font.setBold((style_ & fsBold) != 0);
  font.setItalic((style_ & fsItalic) != 0);
  font.setUnderline((style_ & fsUnderline) != 0);
  font.setStrikeOut((style_ & fsStrikeOut) != 0);
  return font;
}

// The painter is borrowed: it must outlive the canvas, which never deletes it.
TCanvas::TCanvas(QPainter* painter) : painter_(painter) {}

void TCanvas::FillRect(const TRect& rect) {
  if (brush_.Style() != bsSolid) return;
  // Right and Bottom are exclusive: Left 10 and Right 20 fill columns 10 to 19.
  painter_->fillRect(QRect(rect.Left, rect.Top, rect.Width(), rect.Height()),
                     ToQColor(brush_.Color()));
}

void TCanvas::TextOut(int x, int y, const std::string& text) {
  const QFont font = font_.ToQFont();
  const QFontMetrics metrics(font);
  const QString shown = DisplayText(text);
  // A new canvas has a solid white brush, so text gets a white box unless the brush is set to
  // bsClear first.
  if (brush_.Style() == bsSolid) {
    painter_->fillRect(QRect(x, y, metrics.horizontalAdvance(shown), metrics.height()),
                       ToQColor(brush_.Color()));
  }
  // Saving keeps the font and pen set here from replacing the stroke chosen with SetStroke.
  painter_->save();
  painter_->setFont(font);
  painter_->setPen(ToQColor(font_.Color()));
  // Qt places text by its baseline: with y 10 and an ascent of 12 it is drawn at 22, which puts
  // the top at 10.
  painter_->drawText(QPoint(x, y + metrics.ascent()), shown);
  painter_->restore();
}

// Measures the same converted text in the same font as TextOut, so the width equals that of its
// background box.
int TCanvas::TextWidth(const std::string& text) const {
  return QFontMetrics(font_.ToQFont()).horizontalAdvance(DisplayText(text));
}

// The height of one line of the font, whatever the text holds.
int TCanvas::TextHeight(const std::string& text) const {
  (void)text;
  return QFontMetrics(font_.ToQFont()).height();
}

void TCanvas::DrawFocusRect(const TRect& rect) {
  if (rect.Width() <= 0 || rect.Height() <= 0) return;
  // Every other pixel of the outline in a checkerboard, inverted where the engine can, as the
  // platform draws it; each pixel once, so the inversion never cancels itself.
  QPolygon dots;
  const int right = rect.Right - 1;
  const int bottom = rect.Bottom - 1;
  const auto add = [&](int x, int y) {
    // Parity counts from the rectangle's own corner, so the pattern moves with it. A 4 by 3
    // rectangle at (0, 0) gets (0,0), (2,0), (0,2), (2,2) and (3,1).
    if (((x - rect.Left) + (y - rect.Top)) % 2 == 0) dots << QPoint(x, y);
  };
  for (int x = rect.Left; x <= right; ++x) {
    add(x, rect.Top);
    // The rows own the corners and the loop below skips them. This test and the one on `right`
    // keep a rectangle one pixel high or wide from adding its pixels twice.
    if (bottom != rect.Top) add(x, bottom);
  }
  for (int y = rect.Top + 1; y < bottom; ++y) {
    add(rect.Left, y);
    if (right != rect.Left) add(right, y);
  }
  painter_->save();
  painter_->setRenderHint(QPainter::Antialiasing, false);
  const QPaintEngine* engine = painter_->paintEngine();
  // With inversion, drawing the same rectangle again removes it; without it the dots are plain
  // black and stay.
  if (engine && engine->hasFeature(QPaintEngine::RasterOpModes)) {
    painter_->setCompositionMode(QPainter::RasterOp_NotDestination);
  }
  painter_->setPen(Qt::black);
  painter_->drawPoints(dots);
  painter_->restore();
}

namespace {

// Channels must lie within 0 to 255, or Qt makes the colour invalid.
QColor ToQColor(TAlphaColor color) {
  return QColor(color.R, color.G, color.B, color.A);
}

QPointF ToQPointF(TPointF point) {
  return QPointF(point.X, point.Y);
}

QRectF ToQRectF(const TRectF& rect) {
  return QRectF(rect.Left, rect.Top, rect.Width(), rect.Height());
}

QBrush ToQBrush(const TPaint& paint) {
  switch (paint.PaintKind()) {
    case TPaint::Kind::None:
      return QBrush(Qt::NoBrush);
    case TPaint::Kind::Color:
      return QBrush(ToQColor(paint.Color()));
    case TPaint::Kind::Gradient:
      break;
  }
  // Only the gradient kind gets here. Its points are in the painter's coordinates, not relative to
  // the shape being filled.
  const TGradient& from = paint.Gradient();
  QGradient gradient = from.IsRadial
                           ? QGradient(QRadialGradient(ToQPointF(from.Start), from.Radius))
                           : QGradient(QLinearGradient(ToQPointF(from.Start), ToQPointF(from.End)));
  // Qt ignores a stop outside 0 to 1, and a later stop at the same offset replaces the earlier
  // one.
  for (const TGradientStop& stop : from.Stops)
    gradient.setColorAt(stop.Offset, ToQColor(stop.Color));
  return QBrush(gradient);
}

QPainterPath ToQPainterPath(const TPath& from) {
  QPainterPath path;
  for (const TPath::Element& element : from.Elements()) {
    switch (element.Kind) {
      case TPath::Step::Move:
        path.moveTo(ToQPointF(element.Point));
        break;
      case TPath::Step::Line:
        path.lineTo(ToQPointF(element.Point));
        break;
      case TPath::Step::Quad:
        path.quadTo(ToQPointF(element.Control), ToQPointF(element.Point));
        break;
      case TPath::Step::Close:
        path.closeSubpath();
        break;
    }
  }
  // The elements keep their original coordinates; the shift is applied once, to the finished path.
  const TPointF offset = from.Offset();
  return offset.X == 0 && offset.Y == 0 ? path : path.translated(offset.X, offset.Y);
}

}  // namespace

// Qt divides the brightness by percent / 100 and keeps the opacity: a grey of 240 at 150 becomes
// 160. Below 100 the colour gets lighter.
TAlphaColor TAlphaColor::Darker(int percent) const {
  const QColor darker = ToQColor(*this).darker(percent);
  return TAlphaColor{darker.red(), darker.green(), darker.blue(), darker.alpha()};
}

TGradient TGradient::Linear(TPointF start, TPointF end, std::vector<TGradientStop> stops) {
  return TGradient{.IsRadial = false, .Start = start, .End = end, .Stops = std::move(stops)};
}

TGradient TGradient::Radial(TPointF centre, double radius, std::vector<TGradientStop> stops) {
  return TGradient{.IsRadial = true, .Start = centre, .Radius = radius, .Stops = std::move(stops)};
}

void TPath::MoveTo(TPointF point) {
  elements_.push_back({Step::Move, {}, point});
}

void TPath::LineTo(TPointF point) {
  elements_.push_back({Step::Line, {}, point});
}

void TPath::QuadTo(TPointF control, TPointF end) {
  elements_.push_back({Step::Quad, control, end});
}

void TPath::Close() {
  elements_.push_back({Step::Close, {}, {}});
}

// Shifts add up: (2, 0) and then (3, 1) give (5, 1). Pieces added to the copy later are shifted as
// well.
TPath TPath::Translated(double dx, double dy) const {
  TPath moved = *this;
  moved.offset_ = {offset_.X + dx, offset_.Y + dy};
  return moved;
}

void TCanvas::SetAntialiased(bool on) {
  painter_->setRenderHint(QPainter::Antialiasing, on);
}

// The pen takes a brush, so an outline can be a gradient too. The width is in the painter's units
// and grows with Scale.
void TCanvas::SetStroke(const TPaint& paint, double width) {
  if (paint.PaintKind() == TPaint::Kind::None)
    painter_->setPen(Qt::NoPen);
  else
    painter_->setPen(QPen(ToQBrush(paint), width));
}

void TCanvas::SetFill(const TPaint& paint) {
  painter_->setBrush(ToQBrush(paint));
}

// Covers the painter's state only; changes made through Font() and Brush() survive Restore. Each
// Save needs its Restore.
void TCanvas::Save() {
  painter_->save();
}

void TCanvas::Restore() {
  painter_->restore();
}

// Placement calls accumulate, each acting in the coordinates left by the one before. After
// Translate to (50, 50) and Rotate by 90, the point (10, 0) lands on (50, 60).
void TCanvas::Translate(TPointF offset) {
  painter_->translate(ToQPointF(offset));
}

void TCanvas::Rotate(double degrees) {
  painter_->rotate(degrees);
}

void TCanvas::Scale(double sx, double sy) {
  painter_->scale(sx, sy);
}

void TCanvas::DrawLine(TPointF from, TPointF to) {
  painter_->drawLine(ToQPointF(from), ToQPointF(to));
}

void TCanvas::DrawPath(const TPath& path) {
  painter_->drawPath(ToQPainterPath(path));
}

void TCanvas::DrawRoundedRect(const TRectF& rect, double rx, double ry) {
  painter_->drawRoundedRect(ToQRectF(rect), rx, ry);
}

void TCanvas::DrawEllipse(TPointF centre, double rx, double ry) {
  painter_->drawEllipse(ToQPointF(centre), rx, ry);
}

// A start of 0 with a span of 1440, which is 90 degrees, draws the upper right quarter.
void TCanvas::DrawPie(const TRectF& rect, int start, int span) {
  painter_->drawPie(ToQRectF(rect), start, span);
}

// Uses the stroke alone; the fill has no effect on an arc.
void TCanvas::DrawArc(const TRectF& rect, int start, int span) {
  painter_->drawArc(ToQRectF(rect), start, span);
}

// The painter and the canvas of a picture being drawn; the painter must end before the pixels
// are read.
struct TBitmap::Drawing {
  explicit Drawing(QImage* image) : Painter(image), Canvas(&Painter) {}
  // Must stay declared before Canvas, which is built with its address.
  QPainter Painter;
  TCanvas Canvas;
};

TBitmap::TBitmap(int width, int height)
    : image_(std::make_unique<QImage>(width, height, QImage::Format_ARGB32_Premultiplied)) {
  // A new QImage holds uninitialised pixels, so clearing is what makes the picture start
  // transparent.
  image_->fill(Qt::transparent);
}

TBitmap::TBitmap(const QImage& image) : image_(std::make_unique<QImage>(image)) {}

// Reading the source ends its drawing, const or not, so a canvas pointer taken from it earlier is
// no longer valid.
TBitmap::TBitmap(const TBitmap& other) : image_(std::make_unique<QImage>(other.Image())) {}

TBitmap& TBitmap::operator=(const TBitmap& other) {
  if (this != &other) {
    EndDrawing();
    *image_ = other.Image();
  }
  return *this;
}

// The open drawing moves along, and since the image stays at its heap address, the canvas pointer
// stays valid. The source is left without an image: Width, Image and the like must not be called
// on it.
TBitmap::TBitmap(TBitmap&& other) noexcept = default;

TBitmap& TBitmap::operator=(TBitmap&& other) noexcept {
  // The painter ends before the picture it paints on goes.
  EndDrawing();
  // The drawing is not moved here; left open, it would remain in `other` while painting on an
  // image that this object now owns.
  other.EndDrawing();
  image_ = std::move(other.image_);
  return *this;
}

// Members go in reverse order of declaration, so the painter in drawing_ ends before image_ is
// freed; keep that order in the class.
TBitmap::~TBitmap() = default;

int TBitmap::Width() const {
  return image_->width();
}

int TBitmap::Height() const {
  return image_->height();
}

// Repeated calls return the same canvas with its settings. After a read, a new one starts with
// default font, brush and painter state.
TCanvas* TBitmap::Canvas() {
  if (!drawing_) drawing_ = std::make_unique<Drawing>(image_.get());
  return &drawing_->Canvas;
}

const QImage& TBitmap::Image() const {
  EndDrawing();
  return *image_;
}

void TBitmap::EndDrawing() const {
  drawing_.reset();
}

QCursor ToQCursor(TCursor cursor) {
  switch (cursor) {
    case crHourGlass:
      return QCursor(Qt::WaitCursor);
    case crHSplit:
      return QCursor(Qt::SplitHCursor);
    case crVSplit:
      return QCursor(Qt::SplitVCursor);
    case crHandPoint:
      return QCursor(Qt::PointingHandCursor);
    // Takes crDefault, crArrow and any identifier not listed above.
    default:
      return QCursor(Qt::ArrowCursor);
  }
}
