#include "app/Pictures.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// A closed path through the points with every corner rounded by up to `radius`.
TPath RoundedPolygon(const std::vector<TPointF>& points, double radius) {
  TPath path;
  const std::size_t n = points.size();
  for (std::size_t i = 0; i < n; ++i) {
    const TPointF previous = points[(i + n - 1) % n];
    const TPointF corner = points[i];
    const TPointF next = points[(i + 1) % n];
    const TPointF toPrevious = previous - corner;
    const TPointF toNext = next - corner;
    const double lengthPrevious = std::hypot(toPrevious.X, toPrevious.Y);
    const double lengthNext = std::hypot(toNext.X, toNext.Y);
    const double r = std::min({radius, lengthPrevious / 2, lengthNext / 2});
    const TPointF start = corner + toPrevious * (r / lengthPrevious);
    const TPointF end = corner + toNext * (r / lengthNext);
    if (i == 0)
      path.MoveTo(start);
    else
      path.LineTo(start);
    path.QuadTo(corner, end);
  }
  path.Close();
  return path;
}

void DrawSoftShadow(TCanvas& canvas, TPointF centre, double rx, double ry, int alpha) {
  const TGradient shade =
      TGradient::Radial(centre, rx, {{0.0, {0, 0, 0, alpha}}, {1.0, {0, 0, 0, 0}}});
  canvas.Save();
  canvas.Translate(centre);
  canvas.Scale(1.0, ry / rx);
  canvas.Translate(-centre);
  canvas.SetStroke({});
  canvas.SetFill(shade);
  canvas.DrawEllipse(centre, rx, rx);
  canvas.Restore();
}

// A sheet of paper with `lines` lines of writing, turned by `angle` degrees.
void DrawSheet(TCanvas& p, double angle, const TRectF& rect, int lines) {
  p.Save();
  p.Translate(rect.Center());
  p.Rotate(angle);
  p.Translate(-rect.Center());
  const TGradient paper = TGradient::Linear(rect.TopLeft(), rect.BottomLeft(),
                                            {{0.0, {0xFF, 0xFF, 0xFF}}, {1.0, {0xE6, 0xE8, 0xEC}}});
  p.SetStroke(TAlphaColor{0xA8, 0xAC, 0xB4}, 0.8);
  p.SetFill(paper);
  p.DrawRoundedRect(rect, 1.0, 1.0);
  p.SetStroke(TAlphaColor{0xA9, 0xBE, 0xD8}, 1.0);
  for (int i = 0; i < lines; ++i) {
    const double y = rect.Top + 4.0 + i * 3.0;
    p.DrawLine({rect.Left + 3.5, y}, {rect.Right - (i % 2 ? 7.0 : 3.5), y});
  }
  p.Restore();
}

}  // namespace

TBitmap OpenFolderPicture() {
  TBitmap picture(48, 48);
  TCanvas& p = *picture.Canvas();
  p.SetAntialiased(true);

  DrawSoftShadow(p, {24, 43.5}, 22, 3.2, 70);

  // The back of the folder with its tab.
  const TPath back = RoundedPolygon(
      {{4.5, 41.5}, {4.5, 8.5}, {16.5, 8.5}, {20.0, 12.0}, {40.5, 12.0}, {40.5, 41.5}}, 2.0);
  const TGradient backFill =
      TGradient::Linear({0, 8}, {0, 42}, {{0.0, {0xE8, 0xAE, 0x2E}}, {1.0, {0xC2, 0x7E, 0x10}}});
  p.SetStroke(TAlphaColor{0x8E, 0x5A, 0x06}, 1.0);
  p.SetFill(backFill);
  p.DrawPath(back);
  p.SetStroke(TAlphaColor{255, 240, 200, 110}, 1.0);
  p.DrawLine({6.5, 9.6}, {15.8, 9.6});

  // Two sheets of paper standing in the folder.
  DrawSheet(p, -5.0, {9.0, 14.5, 34.0, 36.5}, 2);
  DrawSheet(p, 3.0, {12.5, 16.0, 37.5, 38.0}, 2);

  // The front flap, opened towards the viewer, with a soft shadow on the paper behind it.
  const std::vector<TPointF> flapPoints = {{12.0, 21.5}, {46.0, 21.5}, {41.0, 41.5}, {4.5, 41.5}};
  const TPath flapShadow = RoundedPolygon(flapPoints, 2.0).Translated(-0.6, -1.6);
  p.SetStroke({});
  p.SetFill(TAlphaColor{90, 50, 0, 55});
  p.DrawPath(flapShadow);
  const TPath flap = RoundedPolygon(flapPoints, 2.0);
  const TGradient flapFill = TGradient::Linear(
      {0, 21.5}, {0, 41.5},
      {{0.0, {0xFF, 0xE8, 0x8A}}, {0.45, {0xFC, 0xCF, 0x4A}}, {1.0, {0xF0, 0xA8, 0x22}}});
  p.SetStroke(TAlphaColor{0xA8, 0x6C, 0x0A}, 1.0);
  p.SetFill(flapFill);
  p.DrawPath(flap);
  // A glint along the flap's upper edge.
  const TGradient glint = TGradient::Linear(
      {12, 0}, {46, 0},
      {{0.0, {255, 255, 255, 60}}, {0.4, {255, 255, 255, 200}}, {1.0, {255, 255, 255, 70}}});
  p.SetStroke(glint, 1.0);
  p.DrawLine({13.0, 22.7}, {44.3, 22.7});
  return picture;
}

TBitmap DiskDrivePicture() {
  TBitmap picture(48, 22);
  TCanvas& p = *picture.Canvas();
  p.SetAntialiased(true);

  DrawSoftShadow(p, {24, 19.5}, 23, 2.2, 90);

  const TRectF body{1.5, 2.5, 46.5, 18.0};
  const TGradient metal = TGradient::Linear({0, body.Top}, {0, body.Bottom},
                                            {{0.0, {0xF6, 0xF7, 0xF9}},
                                             {0.42, {0xD2, 0xD6, 0xDB}},
                                             {0.58, {0xBD, 0xC2, 0xC8}},
                                             {1.0, {0x93, 0x99, 0xA1}}});
  p.SetStroke(TAlphaColor{0x4E, 0x54, 0x5B}, 1.0);
  p.SetFill(metal);
  p.DrawRoundedRect(body, 3.0, 3.0);

  // Brushed-metal sheen: a faint horizontal highlight just under the top edge.
  p.SetStroke(TAlphaColor{255, 255, 255, 200}, 1.0);
  p.DrawLine({4.0, 3.6}, {44.0, 3.6});

  // The front bezel: a recessed strip with a darker upper and a lighter lower edge.
  const TRectF bezel{5.0, 7.0, 32.0, 13.5};
  const TGradient recess = TGradient::Linear(
      {0, bezel.Top}, {0, bezel.Bottom}, {{0.0, {0x6E, 0x74, 0x7B}}, {1.0, {0xA4, 0xA9, 0xAF}}});
  p.SetStroke({});
  p.SetFill(recess);
  p.DrawRoundedRect(bezel, 1.5, 1.5);
  p.SetStroke(TAlphaColor{255, 255, 255, 150}, 1.0);
  p.DrawLine({bezel.Left + 1.0, bezel.Bottom + 0.6}, {bezel.Right - 1.0, bezel.Bottom + 0.6});
  p.SetStroke(TAlphaColor{0x55, 0x5B, 0x62, 170}, 0.8);
  for (int i = 0; i < 3; ++i) {
    const double x = 35.0 + i * 1.8;
    p.DrawLine({x, 7.5}, {x, 13.0});
  }

  // The activity light: green, glowing.
  const TPointF led{41.5, 10.25};
  const TGradient glow =
      TGradient::Radial(led, 4.5, {{0.0, {90, 255, 90, 150}}, {1.0, {90, 255, 90, 0}}});
  p.SetStroke({});
  p.SetFill(glow);
  p.DrawEllipse(led, 4.5, 4.5);
  const TGradient lamp = TGradient::Radial(
      led - TPointF{0.6, 0.6}, 2.4,
      {{0.0, {0xE4, 0xFF, 0xD0}}, {0.45, {0x3C, 0xD8, 0x3C}}, {1.0, {0x12, 0x7A, 0x18}}});
  p.SetStroke(TAlphaColor{0x1E, 0x4D, 0x1E}, 0.7);
  p.SetFill(lamp);
  p.DrawEllipse(led, 1.9, 1.9);
  return picture;
}

namespace {

// A tilted pie: a blue disk with a yellow slice pulled out of it, extruded to show its depth.
// Drawn for each size, so every size is crisp.
TBitmap PieIcon(int size) {
  TBitmap picture(size, size);
  TCanvas& p = *picture.Canvas();
  p.SetAntialiased(true);

  const double s = size;
  const double margin = s * 0.06;
  const double depth = std::max(1.5, s * 0.1);
  const double explode = s * 0.07;
  const double width = s - 2 * margin - explode;
  const double height = width * 0.7;
  // Angles are counter-clockwise from three o'clock in 1/16 degree.
  const int sliceStart = -75 * 16;
  const int sliceSpan = 105 * 16;
  const double middle = (-75.0 + 52.5) * std::numbers::pi / 180.0;
  const TPointF pulled{std::cos(middle) * explode, -std::sin(middle) * explode * 0.7};
  // Centred with the pulled-out slice included.
  const TPointF corner = TPointF{margin, (s - height - depth) / 2} - pulled / 2;
  const TRectF top{corner.X, corner.Y, corner.X + width, corner.Y + height};

  const TAlphaColor blue{0x15, 0x5F, 0xD0}, blueDark{0x0A, 0x33, 0x80}, blueLight{0x5A, 0xA8, 0xFF};
  const TAlphaColor yellow{0xFF, 0xD8, 0x1C}, yellowDark{0xB8, 0x86, 0x00},
      yellowLight{0xFF, 0xF4, 0x9A};
  const double outline = std::max(0.8, s / 40.0);

  const auto drawLayer = [&](double dy, bool isTop) {
    // The rest of the disk.
    TRectF rect = top.Translated({0, dy});
    if (isTop) {
      p.SetFill(TGradient::Radial(rect.Center() + TPointF{-width * 0.2, -height * 0.25},
                                  width * 0.75, {{0.0, blueLight}, {1.0, blue}}));
      p.SetStroke(blueDark, outline);
    } else {
      p.SetFill(blueDark);
      p.SetStroke({});
    }
    p.DrawPie(rect, sliceStart + sliceSpan, 360 * 16 - sliceSpan);
    // The slice of the directory, pulled out.
    rect = rect.Translated(pulled);
    if (isTop) {
      p.SetFill(TGradient::Linear(rect.TopLeft(), rect.BottomRight(),
                                  {{0.0, yellowLight}, {0.6, yellow}}));
      p.SetStroke(yellowDark, outline);
    } else {
      p.SetFill(yellowDark);
      p.SetStroke({});
    }
    p.DrawPie(rect, sliceStart, sliceSpan);
  };
  for (double dy = depth; dy > 0; dy -= 0.5) drawLayer(dy, false);
  // A darker rim where the side meets the floor reads as the pie's lower edge.
  p.SetStroke(blueDark.Darker(130), outline);
  p.SetFill({});
  p.DrawArc(top.Translated({0, depth}), 180 * 16, 180 * 16);
  drawLayer(0, true);
  return picture;
}

}  // namespace

const std::vector<int>& ProgramIconSizes() {
  static const std::vector<int> sizes = {16, 22, 24, 32, 48, 64, 128, 256};
  return sizes;
}

TBitmap ProgramIconImage(int size) {
  return PieIcon(std::max(size, 1));
}

TIcon ProgramIcon() {
  TIcon icon;
  for (int size : ProgramIconSizes()) icon.Add(PieIcon(size));
  return icon;
}
