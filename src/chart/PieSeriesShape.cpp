/*
 * Draws a tilted pie from back to front: the shadow, the rim's walls, then the top faces, each
 * layer covering part of the one before. Painting, hit tests and bounds all work from the slices
 * and the pie shape given at construction, so they agree with each other. A new size or new data
 * needs a new object. Angles are degrees counter-clockwise from 3 o'clock, the same way Qt's path
 * arcs count them.
 */
#include "chart/PieSeriesShape.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>

#include "chart/ChartPaint.h"

using namespace ChartGeometry;

PieSeriesShape::PieSeriesShape(std::vector<Slice> slices, const PieShape& pie,
                               std::vector<QColor> colors)
    : slices_(std::move(slices)), pie_(pie), colors_(std::move(colors)) {}

void PieSeriesShape::Paint(QPainter& painter) const {
  // A zero radius would also make the gradients' scaling below impossible to invert.
  if (slices_.empty() || pie_.RadiusX <= 0 || pie_.RadiusY <= 0) return;
  painter.save();
  PaintShadow(painter);
  if (pie_.Depth > 0.5) PaintSideWalls(painter);
  PaintTopFaces(painter);
  painter.restore();
}

// A soft shadow on the background under the disc.
void PieSeriesShape::PaintShadow(QPainter& painter) const {
  // The shadow sits below the bottom face: with a depth of 20 and a vertical radius of 100 its
  // centre is 26 under the pie's.
  const QPointF centre(pie_.CenterX, pie_.CenterY + pie_.Depth + pie_.RadiusY * 0.06);
  // The gradient is defined on a unit circle and the brush's transform stretches it to the
  // ellipse. Scaling applies to the points before the translation, so the centre is not scaled
  // along.
  QRadialGradient shadow(QPointF(0, 0), 1.0);
  shadow.setColorAt(0.0, QColor(0, 0, 0, 70));
  shadow.setColorAt(0.85, QColor(0, 0, 0, 35));
  shadow.setColorAt(1.0, QColor(0, 0, 0, 0));
  QBrush brush(shadow);
  QTransform t;
  t.translate(centre.x(), centre.y());
  t.scale(pie_.RadiusX * 1.04, pie_.RadiusY * 1.08);
  brush.setTransform(t);
  painter.setPen(Qt::NoPen);
  painter.setBrush(brush);
  painter.drawEllipse(centre, pie_.RadiusX * 1.04, pie_.RadiusY * 1.08);
}

// The front half of each slice's rim, shaded like a lit cylinder.
void PieSeriesShape::PaintSideWalls(QPainter& painter) const {
  const QRectF topFace = ToQRect(pie_.TopFace());
  const QRectF bottomFace = ToQRect(pie_.BottomFace());
  for (const Slice& slice : slices_) {
    // Colours go by the point's index, not by the slice's place in the list, so the list must
    // reach the highest index in use.
    const QColor& color = colors_[slice.Index];
    // The gradient spans the whole disc instead of the slice, so the light runs on evenly across
    // neighbouring walls.
    QLinearGradient shade(topFace.left(), 0, topFace.right(), 0);
    shade.setColorAt(0.0, Shade(color, 55));
    shade.setColorAt(0.3, Shade(color, 78));
    shade.setColorAt(0.55, Shade(color, 82));
    shade.setColorAt(1.0, Shade(color, 50));
    // A wide slice can meet the front half twice: one that starts at 350 and sweeps 200 degrees
    // shows at 350 to 360 and again at 180 to 190.
    for (const Arc& arc : VisibleRim(slice.Start, slice.Sweep)) {
      QPainterPath wall;
      wall.arcMoveTo(topFace, arc.Start);
      wall.arcTo(topFace, arc.Start, arc.Sweep);
      // The lower arc runs backwards, so the path goes once round the wall; arcTo joins the arcs
      // at one end and closeSubpath at the other.
      wall.arcTo(bottomFace, arc.Start + arc.Sweep, -arc.Sweep);
      wall.closeSubpath();
      painter.setPen(QPen(Shade(color, 42), 1.0));
      painter.setBrush(shade);
      painter.drawPath(wall);
    }
  }
}

// The slices' top faces, lit from the upper left.
void PieSeriesShape::PaintTopFaces(QPainter& painter) const {
  const QRectF topFace = ToQRect(pie_.TopFace());
  QRadialGradient light(QPointF(0, 0), 1.0, QPointF(-0.3, -0.45));
  QTransform lightAt;
  lightAt.translate(pie_.CenterX, pie_.CenterY);
  // The light reaches 1.35 radii, so the darkest stop lies outside the disc and the rim stays
  // somewhat brighter.
  lightAt.scale(pie_.RadiusX * 1.35, pie_.RadiusY * 1.35);
  for (const Slice& slice : slices_) {
    const QColor& color = colors_[slice.Index];
    QRadialGradient gradient = light;
    gradient.setColorAt(0.0, Shade(color, 125));
    gradient.setColorAt(0.55, color);
    gradient.setColorAt(1.0, Shade(color, 88));
    QBrush brush(gradient);
    brush.setTransform(lightAt);
    QPainterPath face;
    // A full disc drawn as a wedge would show a line from the centre to the rim.
    if (slice.Sweep >= 360) {
      face.addEllipse(topFace);
    } else {
      face.moveTo(pie_.CenterX, pie_.CenterY);
      face.arcTo(topFace, slice.Start, slice.Sweep);
      face.closeSubpath();
    }
    painter.setPen(QPen(Shade(color, 62), 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(brush);
    painter.drawPath(face);
  }
}

int PieSeriesShape::PointAt(double x, double y) const {
  return PieHitTest(slices_, pie_, x, y);
}

QRect PieSeriesShape::PointBounds(int index) const {
  const auto slice = std::find_if(slices_.begin(), slices_.end(),
                                  [index](const Slice& s) { return s.Index == index; });
  if (slice == slices_.end()) return {};
  const QRectF topFace = ToQRect(pie_.TopFace());
  QPainterPath wedge;
  wedge.moveTo(topFace.center());
  wedge.arcTo(topFace, slice->Start, slice->Sweep);
  wedge.closeSubpath();
  // The slice's side wall hangs below its top face by the pie's depth.
  const QRectF top = wedge.boundingRect();
  // Depth is added for slices at the back too, whose wall is hidden. Rounding goes outwards, so
  // edges at 10.4 and 20.2 become 10 and 21.
  return top.united(top.translated(0, pie_.Depth)).toAlignedRect();
}
