#include "vcl/Pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

QImage TransparentImage(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

// A closed path through the points with every corner rounded by up to `radius`.
QPainterPath RoundedPolygon(const QList<QPointF>& points, qreal radius) {
  QPainterPath path;
  const qsizetype n = points.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QPointF previous = points[(i + n - 1) % n];
    const QPointF corner = points[i];
    const QPointF next = points[(i + 1) % n];
    const QPointF toPrevious = previous - corner;
    const QPointF toNext = next - corner;
    const qreal lengthPrevious = std::hypot(toPrevious.x(), toPrevious.y());
    const qreal lengthNext = std::hypot(toNext.x(), toNext.y());
    const qreal r = std::min({radius, lengthPrevious / 2, lengthNext / 2});
    const QPointF start = corner + toPrevious * (r / lengthPrevious);
    const QPointF end = corner + toNext * (r / lengthNext);
    if (i == 0)
      path.moveTo(start);
    else
      path.lineTo(start);
    path.quadTo(corner, end);
  }
  path.closeSubpath();
  return path;
}

void DrawSoftShadow(QPainter& painter, const QPointF& centre, qreal rx, qreal ry, int alpha) {
  QRadialGradient shade(centre, rx);
  shade.setColorAt(0.0, QColor(0, 0, 0, alpha));
  shade.setColorAt(1.0, QColor(0, 0, 0, 0));
  painter.save();
  painter.translate(centre);
  painter.scale(1.0, ry / rx);
  painter.translate(-centre);
  painter.setPen(Qt::NoPen);
  painter.setBrush(shade);
  painter.drawEllipse(centre, rx, rx);
  painter.restore();
}

}  // namespace

QImage OpenFolderPicture() {
  QImage image = TransparentImage(48, 48);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);

  DrawSoftShadow(p, QPointF(24, 43.5), 22, 3.2, 70);

  // The back of the folder with its tab.
  const QPainterPath back = RoundedPolygon(
      {{4.5, 41.5}, {4.5, 8.5}, {16.5, 8.5}, {20.0, 12.0}, {40.5, 12.0}, {40.5, 41.5}}, 2.0);
  QLinearGradient backFill(0, 8, 0, 42);
  backFill.setColorAt(0.0, QColor(0xE8, 0xAE, 0x2E));
  backFill.setColorAt(1.0, QColor(0xC2, 0x7E, 0x10));
  p.setPen(QPen(QColor(0x8E, 0x5A, 0x06), 1.0));
  p.setBrush(backFill);
  p.drawPath(back);
  p.setPen(QPen(QColor(255, 240, 200, 110), 1.0));
  p.drawLine(QPointF(6.5, 9.6), QPointF(15.8, 9.6));

  // Two sheets of paper standing in the folder.
  const auto drawSheet = [&p](qreal angle, const QRectF& rect, int lines) {
    p.save();
    p.translate(rect.center());
    p.rotate(angle);
    p.translate(-rect.center());
    QLinearGradient paper(rect.topLeft(), rect.bottomLeft());
    paper.setColorAt(0.0, QColor(0xFF, 0xFF, 0xFF));
    paper.setColorAt(1.0, QColor(0xE6, 0xE8, 0xEC));
    p.setPen(QPen(QColor(0xA8, 0xAC, 0xB4), 0.8));
    p.setBrush(paper);
    p.drawRoundedRect(rect, 1.0, 1.0);
    p.setPen(QPen(QColor(0xA9, 0xBE, 0xD8), 1.0));
    for (int i = 0; i < lines; ++i) {
      const qreal y = rect.top() + 4.0 + i * 3.0;
      p.drawLine(QPointF(rect.left() + 3.5, y), QPointF(rect.right() - (i % 2 ? 7.0 : 3.5), y));
    }
    p.restore();
  };
  drawSheet(-5.0, QRectF(9.0, 14.5, 25.0, 22.0), 2);
  drawSheet(3.0, QRectF(12.5, 16.0, 25.0, 22.0), 2);

  // The front flap, opened towards the viewer, with a soft shadow on the paper behind it.
  const QList<QPointF> flapPoints = {{12.0, 21.5}, {46.0, 21.5}, {41.0, 41.5}, {4.5, 41.5}};
  QPainterPath flapShadow = RoundedPolygon(flapPoints, 2.0).translated(-0.6, -1.6);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(90, 50, 0, 55));
  p.drawPath(flapShadow);
  const QPainterPath flap = RoundedPolygon(flapPoints, 2.0);
  QLinearGradient flapFill(0, 21.5, 0, 41.5);
  flapFill.setColorAt(0.0, QColor(0xFF, 0xE8, 0x8A));
  flapFill.setColorAt(0.45, QColor(0xFC, 0xCF, 0x4A));
  flapFill.setColorAt(1.0, QColor(0xF0, 0xA8, 0x22));
  p.setPen(QPen(QColor(0xA8, 0x6C, 0x0A), 1.0));
  p.setBrush(flapFill);
  p.drawPath(flap);
  // A glint along the flap's upper edge.
  QLinearGradient glint(12, 0, 46, 0);
  glint.setColorAt(0.0, QColor(255, 255, 255, 60));
  glint.setColorAt(0.4, QColor(255, 255, 255, 200));
  glint.setColorAt(1.0, QColor(255, 255, 255, 70));
  p.setPen(QPen(QBrush(glint), 1.0));
  p.drawLine(QPointF(13.0, 22.7), QPointF(44.3, 22.7));
  return image;
}

QImage DiskDrivePicture() {
  QImage image = TransparentImage(48, 22);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);

  DrawSoftShadow(p, QPointF(24, 19.5), 23, 2.2, 90);

  const QRectF body(1.5, 2.5, 45.0, 15.5);
  QLinearGradient metal(0, body.top(), 0, body.bottom());
  metal.setColorAt(0.0, QColor(0xF6, 0xF7, 0xF9));
  metal.setColorAt(0.42, QColor(0xD2, 0xD6, 0xDB));
  metal.setColorAt(0.58, QColor(0xBD, 0xC2, 0xC8));
  metal.setColorAt(1.0, QColor(0x93, 0x99, 0xA1));
  p.setPen(QPen(QColor(0x4E, 0x54, 0x5B), 1.0));
  p.setBrush(metal);
  p.drawRoundedRect(body, 3.0, 3.0);

  // Brushed-metal sheen: a faint horizontal highlight just under the top edge.
  p.setPen(QPen(QColor(255, 255, 255, 200), 1.0));
  p.drawLine(QPointF(4.0, 3.6), QPointF(44.0, 3.6));

  // The front bezel: a recessed strip with a darker upper and a lighter lower edge.
  const QRectF bezel(5.0, 7.0, 27.0, 6.5);
  QLinearGradient recess(0, bezel.top(), 0, bezel.bottom());
  recess.setColorAt(0.0, QColor(0x6E, 0x74, 0x7B));
  recess.setColorAt(1.0, QColor(0xA4, 0xA9, 0xAF));
  p.setPen(Qt::NoPen);
  p.setBrush(recess);
  p.drawRoundedRect(bezel, 1.5, 1.5);
  p.setPen(QPen(QColor(255, 255, 255, 150), 1.0));
  p.drawLine(QPointF(bezel.left() + 1.0, bezel.bottom() + 0.6),
             QPointF(bezel.right() - 1.0, bezel.bottom() + 0.6));
  p.setPen(QPen(QColor(0x55, 0x5B, 0x62, 170), 0.8));
  for (int i = 0; i < 3; ++i) {
    const qreal x = 35.0 + i * 1.8;
    p.drawLine(QPointF(x, 7.5), QPointF(x, 13.0));
  }

  // The activity light: green, glowing.
  const QPointF led(41.5, 10.25);
  QRadialGradient glow(led, 4.5);
  glow.setColorAt(0.0, QColor(90, 255, 90, 150));
  glow.setColorAt(1.0, QColor(90, 255, 90, 0));
  p.setPen(Qt::NoPen);
  p.setBrush(glow);
  p.drawEllipse(led, 4.5, 4.5);
  QRadialGradient lamp(led - QPointF(0.6, 0.6), 2.4);
  lamp.setColorAt(0.0, QColor(0xE4, 0xFF, 0xD0));
  lamp.setColorAt(0.45, QColor(0x3C, 0xD8, 0x3C));
  lamp.setColorAt(1.0, QColor(0x12, 0x7A, 0x18));
  p.setPen(QPen(QColor(0x1E, 0x4D, 0x1E), 0.7));
  p.setBrush(lamp);
  p.drawEllipse(led, 1.9, 1.9);
  return image;
}

namespace {

// A tilted pie: a blue disk with a yellow slice pulled out of it, extruded to show its depth.
// Drawn for each size, so every size is crisp.
QImage PieIcon(int size) {
  QImage image = TransparentImage(size, size);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);

  const qreal s = size;
  const qreal margin = s * 0.06;
  const qreal depth = std::max(1.5, s * 0.1);
  const qreal explode = s * 0.07;
  const qreal width = s - 2 * margin - explode;
  const qreal height = width * 0.7;
  // Qt measures angles counter-clockwise from three o'clock in 1/16 degree.
  const int sliceStart = -75 * 16;
  const int sliceSpan = 105 * 16;
  const qreal middle = (-75.0 + 52.5) * std::numbers::pi / 180.0;
  const QPointF pulled(std::cos(middle) * explode, -std::sin(middle) * explode * 0.7);
  // Centred with the pulled-out slice included.
  const QRectF top(QPointF(margin, (s - height - depth) / 2) - pulled / 2, QSizeF(width, height));

  const QColor blue(0x15, 0x5F, 0xD0), blueDark(0x0A, 0x33, 0x80), blueLight(0x5A, 0xA8, 0xFF);
  const QColor yellow(0xFF, 0xD8, 0x1C), yellowDark(0xB8, 0x86, 0x00),
      yellowLight(0xFF, 0xF4, 0x9A);
  const qreal outline = std::max(0.8, s / 40.0);

  const auto drawLayer = [&](qreal dy, bool isTop) {
    // The rest of the disk.
    QRectF rect = top.translated(0, dy);
    if (isTop) {
      QRadialGradient fill(rect.center() + QPointF(-width * 0.2, -height * 0.25), width * 0.75);
      fill.setColorAt(0.0, blueLight);
      fill.setColorAt(1.0, blue);
      p.setBrush(fill);
      p.setPen(QPen(blueDark, outline));
    } else {
      p.setBrush(blueDark);
      p.setPen(Qt::NoPen);
    }
    p.drawPie(rect, sliceStart + sliceSpan, 360 * 16 - sliceSpan);
    // The slice of the directory, pulled out.
    rect.translate(pulled);
    if (isTop) {
      QLinearGradient fill(rect.topLeft(), rect.bottomRight());
      fill.setColorAt(0.0, yellowLight);
      fill.setColorAt(0.6, yellow);
      p.setBrush(fill);
      p.setPen(QPen(yellowDark, outline));
    } else {
      p.setBrush(yellowDark);
      p.setPen(Qt::NoPen);
    }
    p.drawPie(rect, sliceStart, sliceSpan);
  };
  for (qreal dy = depth; dy > 0; dy -= 0.5) drawLayer(dy, false);
  // A darker rim where the side meets the floor reads as the pie's lower edge.
  p.setPen(QPen(blueDark.darker(130), outline));
  p.setBrush(Qt::NoBrush);
  p.drawArc(top.translated(0, depth), 180 * 16, 180 * 16);
  drawLayer(0, true);
  return image;
}

}  // namespace

const std::vector<int>& ProgramIconSizes() {
  static const std::vector<int> sizes = {16, 22, 24, 32, 48, 64, 128, 256};
  return sizes;
}

QImage ProgramIconImage(int size) {
  return PieIcon(std::max(size, 1));
}

QIcon ProgramIcon() {
  QIcon icon;
  for (int size : ProgramIconSizes()) icon.addPixmap(QPixmap::fromImage(PieIcon(size)));
  return icon;
}
