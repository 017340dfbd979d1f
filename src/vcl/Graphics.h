// Colours, fonts, brushes, cursors and the canvas that owner-draw handlers paint on.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QColor;
class QCursor;
class QFont;
class QImage;
class QPainter;

// 0x00BBGGRR, or a system colour (top byte 0xFF) resolved through the palette.
using TColor = std::int32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clNavy = 0x800000;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;
constexpr TColor clWindow = static_cast<TColor>(0xFF000005);
constexpr TColor clWindowText = static_cast<TColor>(0xFF000008);
constexpr TColor clHighlight = static_cast<TColor>(0xFF00000D);
constexpr TColor clHighlightText = static_cast<TColor>(0xFF00000E);
constexpr TColor clBtnFace = static_cast<TColor>(0xFF00000F);
constexpr TColor clBtnShadow = static_cast<TColor>(0xFF000010);
constexpr TColor clBtnHighlight = static_cast<TColor>(0xFF000014);

// Resolves system colours through the application palette.
QColor ToQColor(TColor color);
TColor FromQColor(const QColor& color);
// Parses "$00FFEAD7" or a decimal colour text.
TColor StringToColor(const std::string& text);

enum TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = unsigned;  // an OR of TFontStyle bits; 0 is the empty set

constexpr int EASTEUROPE_CHARSET = 238;
constexpr int DEFAULT_CHARSET = 1;

// A font description; a control that owns one applies it whenever it changes.
class TFont {
 public:
  const std::string& Name() const { return name_; }
  int Height() const { return height_; }  // negative: character height in pixels
  TColor Color() const { return color_; }
  TFontStyles Style() const { return style_; }
  int Charset() const { return charset_; }

  void SetName(const std::string& name);
  void SetHeight(int height);
  void SetColor(TColor color);
  void SetStyle(TFontStyles style);
  void SetCharset(int charset);  // kept for completeness: every Unicode font has every letter
  void Assign(const TFont& other);

  QFont ToQFont() const;

  std::function<void()> OnChange;

 private:
  void Changed();
  std::string name_ = "Arial";
  int height_ = -11;
  TColor color_ = clWindowText;
  TFontStyles style_ = 0;
  int charset_ = DEFAULT_CHARSET;
};

enum TBrushStyle { bsSolid, bsClear };

class TBrush {
 public:
  TColor Color() const { return color_; }
  TBrushStyle Style() const { return style_; }
  void SetColor(TColor color) {
    color_ = color;
    style_ = bsSolid;
  }
  void SetStyle(TBrushStyle style) { style_ = style; }

 private:
  TColor color_ = clWhite;
  TBrushStyle style_ = bsSolid;
};

struct TPoint {
  int X = 0;
  int Y = 0;
};

struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool operator==(const TRect&) const = default;
};

// What follows serves pictures drawn smoothly, in fractional pixels: shaded, antialiased,
// partly transparent.

// A colour with its opacity: 0 is transparent, 255 opaque.
struct TAlphaColor {
  int R = 0;
  int G = 0;
  int B = 0;
  int A = 255;
  // The colour dimmed by `percent` (150: two thirds as bright), as the toolkit dims it.
  TAlphaColor Darker(int percent) const;
};

struct TPointF {
  double X = 0;
  double Y = 0;
  friend TPointF operator+(TPointF a, TPointF b) { return {a.X + b.X, a.Y + b.Y}; }
  friend TPointF operator-(TPointF a, TPointF b) { return {a.X - b.X, a.Y - b.Y}; }
  friend TPointF operator-(TPointF p) { return {-p.X, -p.Y}; }
  friend TPointF operator*(TPointF p, double factor) { return {p.X * factor, p.Y * factor}; }
  friend TPointF operator/(TPointF p, double divisor) { return {p.X / divisor, p.Y / divisor}; }
};

// A rectangle in fractional pixels, by its edges as TRect has them.
struct TRectF {
  double Left = 0;
  double Top = 0;
  double Right = 0;
  double Bottom = 0;
  double Width() const { return Right - Left; }
  double Height() const { return Bottom - Top; }
  TPointF TopLeft() const { return {Left, Top}; }
  TPointF BottomLeft() const { return {Left, Bottom}; }
  TPointF BottomRight() const { return {Right, Bottom}; }
  TPointF Center() const { return {Left + Width() / 2, Top + Height() / 2}; }
  TRectF Translated(TPointF offset) const {
    return {Left + offset.X, Top + offset.Y, Right + offset.X, Bottom + offset.Y};
  }
};

struct TGradientStop {
  double Offset = 0;  // 0: the start, 1: the end
  TAlphaColor Color;
};

// Colours that blend into each other: along the line from Start to End (linear), or outwards
// from Start, the centre, to Radius (radial).
struct TGradient {
  static TGradient Linear(TPointF start, TPointF end, std::vector<TGradientStop> stops);
  static TGradient Radial(TPointF centre, double radius, std::vector<TGradientStop> stops);
  bool IsRadial = false;
  TPointF Start;
  TPointF End;
  double Radius = 0;
  std::vector<TGradientStop> Stops;
};

// What fills a shape or draws its outline: nothing, one colour or a gradient.
class TPaint {
 public:
  TPaint() = default;  // nothing
  TPaint(TAlphaColor color) : kind_(Kind::Color), color_(color) {}
  TPaint(TGradient gradient) : kind_(Kind::Gradient), gradient_(std::move(gradient)) {}
  enum class Kind { None, Color, Gradient };
  Kind PaintKind() const { return kind_; }
  TAlphaColor Color() const { return color_; }
  const TGradient& Gradient() const { return gradient_; }

 private:
  Kind kind_ = Kind::None;
  TAlphaColor color_;
  TGradient gradient_;
};

// An outline of straight and curved pieces, drawn with TCanvas::DrawPath.
class TPath {
 public:
  void MoveTo(TPointF point);
  void LineTo(TPointF point);
  // A curve towards `end` that bends towards `control`.
  void QuadTo(TPointF control, TPointF end);
  void Close();
  // The same outline moved by (dx, dy).
  TPath Translated(double dx, double dy) const;

  enum class Step { Move, Line, Quad, Close };
  struct Element {
    Step Kind;
    TPointF Control;
    TPointF Point;
  };
  const std::vector<Element>& Elements() const { return elements_; }
  TPointF Offset() const { return offset_; }

 private:
  std::vector<Element> elements_;
  TPointF offset_;
};

// The drawing surface handed to owner-draw handlers (it wraps a QPainter for the call's
// duration) and the one a picture is drawn on.
class TCanvas {
 public:
  explicit TCanvas(QPainter* painter);
  TFont* Font() { return &font_; }
  TBrush* Brush() { return &brush_; }
  void FillRect(const TRect& rect);
  // Text at (x, y) as its top-left corner; a solid brush paints a background box behind it.
  void TextOut(int x, int y, const std::string& text);
  int TextWidth(const std::string& text) const;
  int TextHeight(const std::string& text) const;
  void DrawFocusRect(const TRect& rect);
  QPainter* Painter() const { return painter_; }

  // Smooth drawing: the shapes below are outlined with the stroke and filled with the fill,
  // their edges softened when antialiased; Save and Restore keep the stroke, the fill and the
  // placement (Translate, Rotate, Scale) around a piece of drawing.
  void SetAntialiased(bool on);
  void SetStroke(const TPaint& paint, double width = 1);
  void SetFill(const TPaint& paint);
  void Save();
  void Restore();
  void Translate(TPointF offset);
  void Rotate(double degrees);  // clockwise
  void Scale(double sx, double sy);
  void DrawLine(TPointF from, TPointF to);
  void DrawPath(const TPath& path);
  void DrawRoundedRect(const TRectF& rect, double rx, double ry);
  void DrawEllipse(TPointF centre, double rx, double ry);
  // Angles in sixteenths of a degree, counter-clockwise from three o'clock.
  void DrawPie(const TRectF& rect, int start, int span);
  void DrawArc(const TRectF& rect, int start, int span);

 private:
  QPainter* painter_;
  TFont font_;
  TBrush brush_;
};

// A picture of its own pixels, transparent until drawn on through its canvas.
class TBitmap {
 public:
  TBitmap(int width, int height);
  explicit TBitmap(const QImage& image);
  TBitmap(const TBitmap& other);
  TBitmap& operator=(const TBitmap& other);
  TBitmap(TBitmap&& other) noexcept;
  TBitmap& operator=(TBitmap&& other) noexcept;
  ~TBitmap();
  int Width() const;
  int Height() const;
  // Valid until the picture is next read (copied or shown); a later call starts a new one.
  TCanvas* Canvas();
  // The pixels as drawn so far.
  const QImage& Image() const;

 private:
  struct Drawing;
  void EndDrawing() const;
  std::unique_ptr<QImage> image_;
  mutable std::unique_ptr<Drawing> drawing_;
};

// One picture drawn in several sizes; the desktop shows the size that fits.
class TIcon {
 public:
  void Add(TBitmap bitmap) { bitmaps_.push_back(std::move(bitmap)); }
  const std::vector<TBitmap>& Bitmaps() const { return bitmaps_; }

 private:
  std::vector<TBitmap> bitmaps_;
};

// Cursor identifiers.
using TCursor = int;
constexpr TCursor crDefault = 0;
constexpr TCursor crArrow = -2;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crHSplit = -14;
constexpr TCursor crVSplit = -15;
constexpr TCursor crHandPoint = -21;

// The Qt cursor of a cursor identifier (crDefault: the arrow).
QCursor ToQCursor(TCursor cursor);
