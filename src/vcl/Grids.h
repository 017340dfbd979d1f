// The string grid with its owner-drawn cells.
#pragma once

#include <QTableWidget>
#include <memory>
#include <vector>

#include "Classes.h"
#include "Control.h"

enum TGridDrawStateFlag : unsigned { gdSelected = 1, gdFocused = 2, gdFixed = 4 };
using TGridDrawState = unsigned;
using TDrawCellEvent = std::function<void(TObject* Sender, int ACol, int ARow, const TRect& Rect,
                                          TGridDrawState State)>;

enum TGridOption : unsigned {
  goFixedVertLine = 1,
  goFixedHorzLine = 2,
  goVertLine = 4,
  goHorzLine = 8,
  goRangeSelect = 16,
  goRowSelect = 32,
  goEditing = 64,
  goColSizing = 128
};
using TGridOptions = unsigned;
enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

class TStringGrid : public QTableWidget, public TControl {
 public:
  explicit TStringGrid(QWidget* parent);
  ~TStringGrid() override;
  int ColCount() const;
  void SetColCount(int n);
  int RowCount() const;
  void SetRowCount(int n);  // the fixed rows included
  void SetFixedRows(int n);
  void SetFixedCols(int n);
  void SetDefaultColWidth(int w);
  void SetDefaultRowHeight(int h);
  int ColWidths(int col) const;
  void SetColWidths(int col, int width);
  std::string Cells(int col, int row) const;
  void SetCells(int col, int row, const std::string& text);
  // A column as a text list: Clear empties every cell; Add writes into the first empty cell
  // from row 0 down and stores an empty text as a single blank.
  TStrings* Cols(int col);
  int Row() const;  // the current (selected) row
  void SetOptions(TGridOptions options);
  void SetScrollBars(TScrollStyle style);
  void SetFixedColor(TColor color);
  TColor FixedColor() const { return fixedColor_; }
  void SetBorderNone();
  TCanvas* Canvas();

  TDrawCellEvent OnDrawCell;

 private:
  class Column;
  class Delegate;
  std::vector<std::unique_ptr<Column>> columns_;
  TColor fixedColor_ = clBtnFace;
  TCanvas* canvas_ = nullptr;
};
