// What the main window's result panes show while a report measures: nothing of the directory
// measured before, beside the running figures of the new one; and, when the report is stopped or
// fails, exactly what they showed before it.
#include "app/trelkin_.h"

TForm1::PaneContents TForm1::BlankPanesForReport(bool withSubdirs) {
  PaneContents before;
  if (ShowPie) {
    before.Pie.emplace();
    for (int i = 0; i < Series1->Count(); ++i) before.Pie->push_back(Series1->Point(i));
    BlankPie();
  }
  if (!withSubdirs) return before;
  before.Subdirs = std::move(ShownSubdirs);
  ShownSubdirs.reset();
  before.SubdirSizes = ShownSubdirSizes;
  if (ShowBars) {
    before.Bars.emplace();
    for (int i = 0; i < Series2->Count(); ++i) before.Bars->push_back(Series2->Point(i));
    before.BarLowerBounds = BarLowerBounds;
    BlankBars();
  }
  if (ShowList) {
    before.Grid.emplace();
    for (int row = 0; row < StringGrid1->RowCount(); ++row)
      before.Grid->push_back({StringGrid1->Cells(0, row), StringGrid1->Cells(1, row)});
    before.GridIcons = GridIcons;
    before.GridRow = StringGrid1->Row();
    before.GridTopRow = StringGrid1->TopRow();
    BlankGrid();
  }
  return before;
}

void TForm1::RestorePanes(const PaneContents& contents) {
  if (contents.Pie) {
    Series1->Clear();
    for (const TChartPoint& point : *contents.Pie)
      Series1->AddPie(point.Y, point.Label, point.Color);
  }
  if (contents.Bars) {
    Series2->Clear();
    for (const TChartPoint& point : *contents.Bars) Series2->Add(point.X, point.Label, point.Color);
    BarLowerBounds = contents.BarLowerBounds;
  }
  if (contents.Grid) {
    const int rows = static_cast<int>(contents.Grid->size());
    StringGrid1->SetRowCount(rows);
    for (int row = 0; row < rows; ++row) {
      const std::vector<std::string>& cells = (*contents.Grid)[static_cast<std::size_t>(row)];
      for (int col = 0; col < static_cast<int>(cells.size()); ++col)
        StringGrid1->SetCells(col, row, cells[static_cast<std::size_t>(col)]);
    }
    GridIcons = contents.GridIcons;
    if (contents.GridRow < rows) StringGrid1->SetRow(contents.GridRow);
    if (contents.GridTopRow < rows) StringGrid1->SetTopRow(contents.GridTopRow);
  }
  if (contents.Bars || contents.Grid) {
    ShownSubdirs = contents.Subdirs;
    ShownSubdirSizes = contents.SubdirSizes;
  }
}

void TForm1::BlankPie() {
  Series1->Clear();
}

// The header row stays, over one blank row, as for a directory without subdirectories.
void TForm1::BlankGrid() {
  GridIcons.clear();
  StringGrid1->SetRowCount(2);
  StringGrid1->SetCells(0, 1, "");
  StringGrid1->SetCells(1, 1, "");
}

void TForm1::BlankBars() {
  Series2->Clear();
  BarLowerBounds.clear();
}
