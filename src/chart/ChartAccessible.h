// The charts as screen readers see them: a chart whose parts are its slices or bars, each named
// by its label and described by its value (a slice also by its share of the pie).
#pragma once

#include <QAccessible>
#include <QAccessibleWidget>
#include <vector>

class TChart;

class ChartAccessible : public QAccessibleWidget {
 public:
  explicit ChartAccessible(TChart* chart);
  ~ChartAccessible() override;

  int childCount() const override;
  QAccessibleInterface* child(int index) const override;
  int indexOfChild(const QAccessibleInterface* child) const override;
  QAccessibleInterface* childAt(int x, int y) const override;

  // The points changed: their parts are made anew, so that no reader keeps a stale one, and
  // screen readers are told.
  void Renew();
  // The chart is being destroyed: the parts stay, invalid, until Qt drops this interface.
  void ChartGone();

 private:
  void DropParts();
  TChart* chart_;
  mutable std::vector<QAccessible::Id> parts_;  // by the point's place over all series; 0: none
};

// Installs the chart layer's accessible interfaces; the chart calls it when it is made.
void InstallChartAccessibility();
