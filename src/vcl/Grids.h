// The string grid with its owner-drawn cells.
#pragma once

#include <QTableWidget>
#include <cstdint>
#include <memory>
#include <vector>

#include "vcl/Classes.h"
#include "vcl/Control.h"

enum TGridDrawStateFlag : unsigned { gdSelected = 1, gdFocused = 2, gdFixed = 4 };
using TGridDrawState = unsigned;
using TDrawCellEvent = std::function<void(TObject* Sender, int ACol, int ARow, const TRect& Rect,
                                          TGridDrawState State)>;
// A click on a cell of the fixed (header) row.
using TFixedCellClickEvent = std::function<void(TObject* Sender, int ACol, int ARow)>;

enum TGridOption : unsigned {
  goFixedVertLine = 1,
  goFixedHorzLine = 2,
  goVertLine = 4,
  goHorzLine = 8,
  goRangeSelect = 16,
  goRowSelect = 32,
  goEditing = 64,
  goColSizing = 128,
  goFixedRowClick = 256  // a click on a header cell fires OnFixedCellClick
};
using TGridOptions = unsigned;
enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
// The order a column's header shows (the program sorts the rows; the grid only shows how).
enum TSortOrder { soNone, soAscending, soDescending };

// Row 0 of the table is the fixed header row (FixedRows 1): it is drawn in a strip above the
// scrolled rows, so it stays in view, and it is never the current row. Cells keep raw bytes.
// With goFixedRowClick a header cell is a button: a click on it, or a screen reader's press,
// fires OnFixedCellClick; the header shows a sort indicator where the program sets one.
class TStringGrid : public QTableWidget, public TControl {
 public:
  explicit TStringGrid(QWidget* parent);
  ~TStringGrid() override;
  int ColCount() const;
  void SetColCount(int n);
  int RowCount() const;
  void SetRowCount(int n);  // the fixed rows included
  int FixedRows() const { return fixedRows_; }
  void SetFixedRows(int n);  // 0 or 1
  int FixedCols() const { return fixedCols_; }
  void SetFixedCols(int n);
  int DefaultColWidth() const { return defaultColWidth_; }
  void SetDefaultColWidth(int w);  // also resets every column to it
  int DefaultRowHeight() const { return defaultRowHeight_; }
  void SetDefaultRowHeight(int h);
  // Widths and heights without the grid line that follows each cell.
  int ColWidths(int col) const;
  void SetColWidths(int col, int width);
  std::string Cells(int col, int row) const;                 // empty outside the grid
  void SetCells(int col, int row, const std::string& text);  // ignored outside the grid
  // A column as a text list: Clear empties every cell; Add writes into the first empty cell
  // from row 0 down and stores an empty text as a single blank (-1 when no cell is empty).
  TStrings* Cols(int col);
  int Row() const;  // the current (selected) row
  void SetRow(int row);
  // The first row scrolled into view below the fixed ones; SetTopRow scrolls so that `row` is
  // there (as far as the rows below it allow).
  int TopRow() const;
  void SetTopRow(int row);
  TGridOptions Options() const { return options_; }
  void SetOptions(TGridOptions options);
  void SetScrollBars(TScrollStyle style);
  void SetFixedColor(TColor color);
  TColor FixedColor() const { return fixedColor_; }
  void SetBorderNone();
  TCanvas* Canvas();
  // The rectangle of a cell in the control's client coordinates (the fixed row included).
  TRect CellRect(int col, int row) const;
  // The sort indicator of the header row: on column `col` (none for -1 or soNone), drawn as the
  // desktop's style draws a sorted column's header. The rows are not touched.
  void SetSortIndicator(int col, TSortOrder order);
  int SortColumn() const { return sortColumn_; }
  TSortOrder SortOrder() const { return sortOrder_; }
  // What a click on header cell `col` does: OnFixedCellClick, once the application is free for
  // user events; nothing without goFixedRowClick.
  void ClickFixedCell(int col);

  TDrawCellEvent OnDrawCell;
  TFixedCellClickEvent OnFixedCellClick;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
  void updateGeometries() override;
  void ColorChanged() override;
  void FontChanged() override;

 private:
  class Column;
  class Delegate;
  class FixedRowBar;
  void PaintCell(QPainter* painter, const QRect& section, int col, int row);
  void ApplySectionSizes();
  void ApplyFixedRows();
  void SyncHeader(int col);
  void KeepCurrentRowInData();
  int VerticalLineWidth() const;
  int HorizontalLineWidth() const;
  std::vector<std::unique_ptr<Column>> columns_;
  std::vector<int> colWidths_;
  FixedRowBar* fixedRowBar_ = nullptr;
  int fixedRows_ = 1;
  int fixedCols_ = 0;
  int defaultColWidth_ = 64;
  int defaultRowHeight_ = 24;
  TGridOptions options_ = goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine;
  TColor fixedColor_ = clBtnFace;
  int sortColumn_ = -1;
  TSortOrder sortOrder_ = soNone;
  bool horizontalScrolling_ = true;  // ScrollBars: both, until set
  TCanvas* canvas_ = nullptr;
  std::uint64_t emptiedGeneration_ = 0;  // counts the times a cell or row was emptied
};
