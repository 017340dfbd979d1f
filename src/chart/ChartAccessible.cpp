/*
 * Presents the chart to screen readers as a flat list of children, one per point, counted through
 * the series in order. A child holds only the chart and its place in that list, and looks up its
 * series and index afresh at each query. Children are made on demand and known by their Qt ids,
 * which are kept by place until Renew or the destructor drops them. The chart and its view point
 * at each other, and whichever goes first clears the other's pointer.
 */
#include "chart/ChartAccessible.h"

#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <optional>

#include "chart/Chart.h"
#include "chart/ChartValueText.h"
#include "vcl/Text.h"

namespace {

// The series and the index in it of the point at a place counted over all series.
bool Locate(const TChart* chart, int place, TChartSeries*& series, int& index) {
  // On false, series and index are left untouched.
  if (place < 0) return false;
  for (int i = 0; i < chart->SeriesCount(); ++i) {
    TChartSeries* s = chart->Series(i);
    if (place < s->Count()) {
      series = s;
      index = place;
      return true;
    }
    // With series of 3 and 4 points, place 5 passes the first, becomes 2 and lands on index 2 of
    // the second.
    place -= s->Count();
  }
  return false;
}

QString WithoutTrailingBlanks(QString text) {
  while (!text.isEmpty() && text.back().isSpace()) text.chop(1);
  return text;
}

// One slice or bar: named by its label, its value read by the series' value text.
class PointAccessible : public QAccessibleInterface {
 public:
  // Keeping a place rather than a series pointer means nothing dangles when a series loses points;
  // the place then merely stops being valid, or names another point.
  PointAccessible(TChart* chart, int place) : chart_(chart), place_(place) {}

  bool isValid() const override {
    TChartSeries* series = nullptr;
    int index = 0;
    return chart_ && Locate(chart_, place_, series, index);
  }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return chart_ ? chart_->window()->windowHandle() : nullptr; }
  QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
      QAccessible::Relation) const override {
    return {};
  }
  QAccessibleInterface* focusChild() const override { return nullptr; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* parent() const override {
    // Asks Qt for the chart's interface, which ChartFactory makes if there is none yet.
    return chart_ ? QAccessible::queryAccessibleInterface(chart_.data()) : nullptr;
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  void setText(QAccessible::Text, const QString&) override {}
  QAccessible::Role role() const override { return QAccessible::ListItem; }

  QString text(QAccessible::Text t) const override {
    TChartSeries* series = nullptr;
    int index = 0;
    if (!chart_ || !Locate(chart_, place_, series, index)) return {};
    switch (t) {
      case QAccessible::Name:
        return WithoutTrailingBlanks(DisplayText(series->Labels(index)));
      case QAccessible::Value:
        return DisplayText(series->ValueText(index));
      case QAccessible::Description:
        return Description(series, index);
      default:
        return {};
    }
  }

  QRect rect() const override {
    TChartSeries* series = nullptr;
    int index = 0;
    if (!chart_ || !Locate(chart_, place_, series, index)) return {};
    const TRect r = chart_->PointBounds(series, index);
    const QRect local(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
    // An empty rectangle is returned as it is, not moved to the screen position, so state() can
    // tell that the point has no shape.
    return local.isEmpty() ? QRect() : local.translated(chart_->mapToGlobal(QPoint(0, 0)));
  }

  QAccessible::State state() const override {
    QAccessible::State s;
    s.invisible = !chart_ || !chart_->isVisible() || rect().isEmpty();
    s.readOnly = true;
    return s;
  }

 private:
  // A slice adds its share of the pie to its value: "1.50 KB, 12.5 %".
  static QString Description(TChartSeries* series, int index) {
    QString text = DisplayText(series->ValueText(index));
    // A series without shares gives no value here, and the description is then the value text
    // alone.
    if (const std::optional<double> share = series->Share(index)) {
      text += QStringLiteral(", ") + QString::fromStdString(FormatChartValue(*share, "0.## %"));
    }
    return text;
  }

  // Becomes null by itself when the chart is destroyed, which is why each query tests it first.
  QPointer<TChart> chart_;
  int place_;
};

QAccessibleInterface* ChartFactory(const QString& /*className*/, QObject* object) {
  // Qt offers the factory objects of other classes as well; null leaves those to other factories.
  if (auto* chart = dynamic_cast<TChart*>(object)) return new ChartAccessible(chart);
  return nullptr;
}

}  // namespace

ChartAccessible::ChartAccessible(TChart* chart)
    : QAccessibleWidget(chart, QAccessible::Chart), chart_(chart) {
  // From here on the chart reports changes of its points to this object.
  chart_->accessible_ = this;
}

ChartAccessible::~ChartAccessible() {
  // Cleared so that a later change of points, or the chart's destructor, does not call into a
  // deleted view.
  if (chart_) chart_->accessible_ = nullptr;
  DropParts();
}

int ChartAccessible::childCount() const {
  if (!chart_) return 0;
  int count = 0;
  for (int i = 0; i < chart_->SeriesCount(); ++i) count += chart_->Series(i)->Count();
  return count;
}

QAccessibleInterface* ChartAccessible::child(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  // Places skipped over stay 0, meaning not made yet: asking for child 4 first gives five entries
  // with only the last one filled.
  if (parts_.size() <= static_cast<std::size_t>(index)) parts_.resize(index + 1, 0);
  QAccessible::Id& id = parts_[static_cast<std::size_t>(index)];
  // Registering hands the new object over to Qt, so only its id is kept, and it must be removed
  // through Qt too, as DropParts does.
  if (id == 0) id = QAccessible::registerAccessibleInterface(new PointAccessible(chart_, index));
  return QAccessible::accessibleInterface(id);
}

int ChartAccessible::indexOfChild(const QAccessibleInterface* child) const {
  if (!child) return -1;
  const QAccessible::Id id = QAccessible::uniqueId(const_cast<QAccessibleInterface*>(child));
  for (std::size_t i = 0; i < parts_.size(); ++i) {
    // Between a removal of points and the delayed Renew, parts_ can be longer than the list of
    // points; a part past the end counts as no child.
    if (parts_[i] == id && static_cast<int>(i) < childCount()) return static_cast<int>(i);
  }
  return -1;
}

QAccessibleInterface* ChartAccessible::childAt(int x, int y) const {
  if (!chart_) return nullptr;
  // Screen readers ask in screen coordinates, while the series test in the chart's own.
  const QPoint p = chart_->mapFromGlobal(QPoint(x, y));
  int place = 0;
  for (int i = 0; i < chart_->SeriesCount(); ++i) {
    const TChartSeries* series = chart_->Series(i);
    const int index = series->Clicked(p.x(), p.y());
    // Clicked counts within its series, so the points of the series before it are added: index 2
    // after a series of 3 is child 5.
    if (index >= 0) return child(place + index);
    place += series->Count();
  }
  return nullptr;
}

void ChartAccessible::Renew() {
  // The old parts go before the event is sent, so a reader that asks for children in response gets
  // new ones.
  DropParts();
  if (chart_ && QAccessible::isActive()) {
    QAccessibleEvent event(chart_, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&event);
  }
}

void ChartAccessible::ChartGone() {
  // After this childCount is 0 and childAt finds nothing. Parts already made stay registered until
  // the destructor or Renew drops them.
  chart_ = nullptr;
}

void ChartAccessible::DropParts() {
  for (const QAccessible::Id id : parts_) {
    // Qt deletes the object along with its id, so pointers handed out by child() end here.
    if (id != 0) QAccessible::deleteAccessibleInterface(id);
  }
  parts_.clear();
}

void InstallChartAccessibility() {
  // Each chart's constructor calls this; Qt ignores a factory that is already installed.
  QAccessible::installFactory(ChartFactory);
}
