#include "Graphics.h"

#include <QApplication>
#include <QColor>
#include <QCursor>
#include <QFont>
#include <QFontMetrics>
#include <QPaintEngine>
#include <QPainter>
#include <QPalette>
#include <QPolygon>
#include <cctype>

#include "Control.h"
#include "Text.h"

namespace {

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

QColor ToQColor(TColor color) {
  if (color == clNone) return QColor(Qt::transparent);
  if (color == clDefault) return QColor();
  const auto value = static_cast<std::uint32_t>(color);
  if (IsSystemColor(color)) {
    const unsigned index = value & 0xFFu;
    // The 3-D edges keep their classic grey and white: they must read on any background.
    if (index == 16 || index == 20 || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
      return FallbackSystemColor(index);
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
  return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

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

void TFont::Assign(const TFont& other) {
  name_ = other.name_;
  height_ = other.height_;
  color_ = other.color_;
  style_ = other.style_;
  charset_ = other.charset_;
  Changed();
}

void TFont::Changed() {
  if (OnChange) OnChange();
}

QFont TFont::ToQFont() const {
  // fontconfig picks the metric-compatible face for "Arial" and friends.
  QFont font(QString::fromStdString(name_));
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

TCanvas::TCanvas(QPainter* painter) : painter_(painter) {}

void TCanvas::FillRect(const TRect& rect) {
  if (brush_.Style() != bsSolid) return;
  painter_->fillRect(QRect(rect.Left, rect.Top, rect.Width(), rect.Height()),
                     ToQColor(brush_.Color()));
}

void TCanvas::TextOut(int x, int y, const std::string& text) {
  const QFont font = font_.ToQFont();
  const QFontMetrics metrics(font);
  const QString shown = DisplayText(text);
  if (brush_.Style() == bsSolid) {
    painter_->fillRect(QRect(x, y, metrics.horizontalAdvance(shown), metrics.height()),
                       ToQColor(brush_.Color()));
  }
  painter_->save();
  painter_->setFont(font);
  painter_->setPen(ToQColor(font_.Color()));
  painter_->drawText(QPoint(x, y + metrics.ascent()), shown);
  painter_->restore();
}

int TCanvas::TextWidth(const std::string& text) const {
  return QFontMetrics(font_.ToQFont()).horizontalAdvance(DisplayText(text));
}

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
    if (((x - rect.Left) + (y - rect.Top)) % 2 == 0) dots << QPoint(x, y);
  };
  for (int x = rect.Left; x <= right; ++x) {
    add(x, rect.Top);
    if (bottom != rect.Top) add(x, bottom);
  }
  for (int y = rect.Top + 1; y < bottom; ++y) {
    add(rect.Left, y);
    if (right != rect.Left) add(right, y);
  }
  painter_->save();
  painter_->setRenderHint(QPainter::Antialiasing, false);
  const QPaintEngine* engine = painter_->paintEngine();
  if (engine && engine->hasFeature(QPaintEngine::RasterOpModes)) {
    painter_->setCompositionMode(QPainter::RasterOp_NotDestination);
  }
  painter_->setPen(Qt::black);
  painter_->drawPoints(dots);
  painter_->restore();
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
    default:
      return QCursor(Qt::ArrowCursor);
  }
}
