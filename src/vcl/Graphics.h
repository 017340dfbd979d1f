// Colours, fonts, brushes, cursors and the canvas that owner-draw handlers paint on.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class QColor;
class QCursor;
class QFont;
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

// The drawing surface handed to owner-draw handlers; wraps a QPainter for the call's duration.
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

 private:
  QPainter* painter_;
  TFont font_;
  TBrush brush_;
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
