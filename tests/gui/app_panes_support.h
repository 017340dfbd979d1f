// Helpers for the tests of the view panes, the owner drawing, the bar info window and the About
// window: menu choices, window sizes and grabbed pixels.
#pragma once

#include <QAction>
#include <QApplication>
#include <QColor>
#include <QImage>
#include <QTest>
#include <QWidget>

#include <string>

#include "support/MainWindowTest.h"

namespace apptest {

class PanesTest : public MainWindowTest {
 protected:
  // Sets the three view check marks and runs their shared handler, as a menu choice ends.
  void ShowPanes(bool pie, bool list, bool bars) {
    SetViews(pie, list, bars);
    QApplication::processEvents();
  }
  // A user's choice of a menu item: an automatic check mark flips, then the handler runs.
  static void Choose(TMenuItem* item) {
    item->Action()->trigger();
    QApplication::processEvents();
  }
  // Resizes the main window so that the pane area under the header is `height` pixels high.
  static void SetPaneAreaHeight(int height) {
    Form1->resize(Form1->width(), Form1->height() + height - Form1->Panel5->Height());
    QApplication::processEvents();
  }
};

inline QImage Grab(QWidget* widget) {
  QApplication::processEvents();
  return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}
inline QRgb PixelAt(const QImage& image, int x, int y) {
  return image.pixel(x, y) & 0xFFFFFF;
}
inline QRgb Rgb(int r, int g, int b) {
  return qRgb(r, g, b) & 0xFFFFFF;
}
inline std::string Hex(QRgb rgb) {
  return QColor(rgb).name().toStdString();
}
inline int Lightness(QRgb rgb) {
  return qGray(rgb);
}
// Saves a picture for a person to look at (three times enlarged beside it), with zlib's quickest
// compression (quality 80 is level 1): the default level took a sixth of the window tests' time.
inline void SaveForViewing(const QImage& image, const std::string& name) {
  constexpr int kQuickPng = 80;
  image.save(QString::fromStdString("/tmp/" + name), "PNG", kQuickPng);
  image.scaled(image.size() * 3).save(QString::fromStdString("/tmp/x3-" + name), "PNG", kQuickPng);
}

}  // namespace apptest
