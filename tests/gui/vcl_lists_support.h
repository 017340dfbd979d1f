// Small helpers shared by the list, grid and menu tests.
#pragma once

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QTest>
#include <QWidget>
#include <memory>
#include <string>

#include "vcl/Graphics.h"

namespace vcltest {

// A top-level window, shown and active, for controls that need focus and real geometry.
inline std::unique_ptr<QWidget> ShownHost(int width, int height) {
  auto host = std::make_unique<QWidget>();
  host->resize(width, height);
  host->show();
  host->activateWindow();
  QApplication::setActiveWindow(host.get());
  (void)QTest::qWaitForWindowExposed(host.get());
  return host;
}

inline void Focus(QWidget* widget) {
  widget->setFocus(Qt::OtherFocusReason);
  QApplication::processEvents();
}

inline QImage Grab(QWidget* widget) {
  QApplication::processEvents();
  return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

inline QRgb Rgb(TColor color) {
  return ToQColor(color).rgb() & 0xFFFFFF;
}
inline QRgb Pixel(const QImage& image, int x, int y) {
  return image.pixel(x, y) & 0xFFFFFF;
}

inline std::string Hex(QRgb rgb) {
  return QColor(rgb).name().toStdString();
}

// Saves a picture for a human to look at (three times enlarged beside it), with zlib's quickest
// compression (quality 80 is level 1).
inline void SaveForViewing(const QImage& image, const char* name) {
  constexpr int kQuickPng = 80;
  image.save(QString("/tmp/") + name, "PNG", kQuickPng);
  image.scaled(image.size() * 3).save(QString("/tmp/x3-") + name, "PNG", kQuickPng);
}

}  // namespace vcltest
