#include "vcl/Grids.h"

#include <QAbstractItemDelegate>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionHeader>
#include <algorithm>

#include "vcl/ControlStrings.h"
#include "vcl/OwnerDraw.h"
#include "vcl/Text.h"

namespace {

constexpr int kGridLineWidth = 1;

// Grid lines are a shade darker than the cells they divide.
QColor LineColorOn(TColor background, int darkerPercent) {
  return ToQColor(background).darker(darkerPercent);
}

bool IsEmptyCell(const QTableWidgetItem* item) {
  return item == nullptr || item->data(kRawTextRole).toByteArray().isEmpty();
}

}  // namespace

// The fixed header row, drawn in the strip where Qt's column header would be, so it stays in
// view while the rows scroll. It draws row 0 of the table through the grid's own cell drawing,
// then the sort indicator as Qt's header draws it.
class TStringGrid::FixedRowBar : public QHeaderView {
 public:
  explicit FixedRowBar(TStringGrid* grid) : QHeaderView(Qt::Horizontal, grid), grid_(grid) {
    setSectionsClickable(false);
    setSectionsMovable(false);
    setHighlightSections(false);
    setMinimumSectionSize(0);
    setSectionResizeMode(QHeaderView::Fixed);
    setStretchLastSection(false);
  }

  QSize sizeHint() const override {
    QSize size = QHeaderView::sizeHint();
    size.setHeight(grid_->defaultRowHeight_ + grid_->HorizontalLineWidth());
    return size;
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(viewport());
    painter.fillRect(event->rect(), ToQColor(grid_->Color()));
    for (int visual = 0; visual < count(); ++visual) {
      const int col = logicalIndex(visual);
      if (isSectionHidden(col)) continue;
      const QRect section(sectionViewportPosition(col), 0, sectionSize(col), viewport()->height());
      if (!section.intersects(event->rect())) continue;
      grid_->PaintCell(&painter, section, col, 0);
      if (isSortIndicatorShown() && col == sortIndicatorSection())
        PaintSortIndicator(&painter, section, col);
    }
  }
  // A left press and release on the same header cell is a click on it; the header row takes no
  // other clicks: no selecting, moving or sizing of columns.
  void mousePressEvent(QMouseEvent* event) override {
    event->accept();
    pressed_ = event->button() == Qt::LeftButton ? logicalIndexAt(event->position().toPoint()) : -1;
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    event->accept();
    const int pressed = pressed_;
    pressed_ = -1;
    if (event->button() == Qt::LeftButton && pressed >= 0 &&
        pressed == logicalIndexAt(event->position().toPoint()))
      grid_->ClickFixedCell(pressed);
  }
  void mouseMoveEvent(QMouseEvent* event) override { event->accept(); }
  void mouseDoubleClickEvent(QMouseEvent* event) override { event->accept(); }
  // A right click on the header row opens the grid's context menu too.
  void contextMenuEvent(QContextMenuEvent* event) override {
    if (grid_->contextMenuPolicy() != Qt::CustomContextMenu) {
      event->ignore();
      return;
    }
    event->accept();
    emit grid_->customContextMenuRequested(grid_->viewport()->mapFromGlobal(event->globalPos()));
  }

 private:
  // The style's arrow of a sorted header, in the header's text colour (the grid's font), at the
  // right end of the cell and half its height, as a classic header places it (the cell is too low
  // for a style that puts it above the text), over what the cell drawing left.
  void PaintSortIndicator(QPainter* painter, const QRect& section, int col) const {
    QStyleOptionHeader option;
    initStyleOptionForIndex(&option, col);
    const QRect cell =
        section.adjusted(0, 0, -grid_->VerticalLineWidth(), -grid_->HorizontalLineWidth());
    const int side = std::max(cell.height() / 2, 4);
    const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, &option, this);
    option.rect = QRect(cell.right() + 1 - margin - side, cell.top() + (cell.height() - side) / 2,
                        side, side);
    const QColor text = ToQColor(grid_->Font()->Color());
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
      option.palette.setColor(role, text);
    style()->drawPrimitive(QStyle::PE_IndicatorHeaderArrow, &option, painter, this);
  }

  TStringGrid* grid_;
  int pressed_ = -1;  // the header cell a left press went to
};

class TStringGrid::Delegate : public QAbstractItemDelegate {
 public:
  explicit Delegate(TStringGrid* grid) : QAbstractItemDelegate(grid), grid_(grid) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    grid_->PaintCell(painter, option.rect, index.column(), index.row());
  }
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
    return QSize(grid_->columnWidth(index.column()), grid_->rowHeight(index.row()));
  }

 private:
  TStringGrid* grid_;
};

// One column as a text list. Appending scans for the first empty cell; the scan resumes where
// the last append stopped as long as no cell has been emptied since, so filling a column of n
// rows costs n steps, not n squared.
class TStringGrid::Column : public ControlStrings {
 public:
  Column(TStringGrid* grid, int col) : ControlStrings(grid), grid_(grid), col_(col) {}
  int Count() const override { return grid_->RowCount(); }
  int Add(const std::string& text) override {
    if (col_ >= grid_->ColCount()) return -1;
    int row = scanGeneration_ == grid_->emptiedGeneration_ ? scanFrom_ : 0;
    const int rows = Count();
    while (row < rows && !IsEmptyCell(grid_->item(row, col_))) ++row;
    scanGeneration_ = grid_->emptiedGeneration_;
    scanFrom_ = row;
    if (row >= rows) return -1;
    grid_->SetCells(col_, row, text.empty() ? std::string(" ") : text);
    scanGeneration_ = grid_->emptiedGeneration_;
    scanFrom_ = row + 1;
    return row;
  }
  void Insert(int, const std::string&) override {
    throw Exception("Cannot insert or delete rows from grid");
  }
  void Clear() override {
    if (col_ >= grid_->ColCount()) return;
    for (int row = 0; row < Count(); ++row) delete grid_->takeItem(row, col_);
    ++grid_->emptiedGeneration_;
    grid_->SyncHeader(col_);
    grid_->fixedRowBar_->viewport()->update();
  }

 protected:
  std::string Text(int index) const override { return grid_->Cells(col_, index); }
  void Repaint() override {
    grid_->viewport()->update();
    grid_->fixedRowBar_->viewport()->update();
  }

 private:
  TStringGrid* grid_;
  int col_;
  std::uint64_t scanGeneration_ = 0;
  int scanFrom_ = 0;
};

TStringGrid::TStringGrid(QWidget* parent) : QTableWidget(parent), TControl(this) {
  fixedRowBar_ = new FixedRowBar(this);
  setHorizontalHeader(fixedRowBar_);
  verticalHeader()->hide();
  verticalHeader()->setMinimumSectionSize(0);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  setItemDelegate(new Delegate(this));
  setShowGrid(false);  // the cells draw their own lines, in the grid's line colours
  setWordWrap(false);
  setCornerButtonEnabled(false);
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setFocusPolicy(Qt::StrongFocus);
  setColumnCount(5);
  colWidths_.assign(5, defaultColWidth_);
  setRowCount(5);
  fixedCols_ = 1;
  SetOptions(options_);
  ApplyFixedRows();
  // Selection follows the current row; the whole row is drawn again when it moves.
  connect(this, &QTableWidget::currentCellChanged, this,
          [this](int, int, int, int) { viewport()->update(); });
}

TStringGrid::~TStringGrid() = default;

int TStringGrid::ColCount() const {
  return columnCount();
}

void TStringGrid::SetColCount(int n) {
  n = std::max(n, 1);
  setColumnCount(n);
  colWidths_.resize(static_cast<std::size_t>(n), defaultColWidth_);
  if (fixedCols_ >= n) fixedCols_ = n - 1;
  ApplySectionSizes();
  KeepCurrentRowInData();
}

int TStringGrid::RowCount() const {
  return rowCount();
}

void TStringGrid::SetRowCount(int n) {
  n = std::max(n, 1);
  if (fixedRows_ >= n) fixedRows_ = n - 1;
  setRowCount(n);
  ++emptiedGeneration_;
  ApplyFixedRows();
}

void TStringGrid::SetFixedRows(int n) {
  // One header row at most: the strip above the rows shows row 0 only.
  fixedRows_ = std::clamp(n, 0, std::min(1, rowCount() - 1));
  ApplyFixedRows();
}

void TStringGrid::SetFixedCols(int n) {
  fixedCols_ = std::clamp(n, 0, columnCount() - 1);
  // The grid starts over at the first cell after the fixed ones, as the platform's grid does: a
  // current cell left in a column further right would keep the view scrolled to show it.
  if (rowCount() > fixedRows_) setCurrentCell(fixedRows_, fixedCols_);
  viewport()->update();
  fixedRowBar_->viewport()->update();
}

void TStringGrid::SetDefaultColWidth(int w) {
  defaultColWidth_ = w;
  std::fill(colWidths_.begin(), colWidths_.end(), w);
  ApplySectionSizes();
}

void TStringGrid::SetDefaultRowHeight(int h) {
  defaultRowHeight_ = h;
  ApplySectionSizes();
}

int TStringGrid::ColWidths(int col) const {
  if (col < 0 || col >= columnCount()) ThrowListIndexError(col);
  return colWidths_[static_cast<std::size_t>(col)];
}

void TStringGrid::SetColWidths(int col, int width) {
  if (col < 0 || col >= columnCount()) ThrowListIndexError(col);
  colWidths_[static_cast<std::size_t>(col)] = std::max(width, 0);
  setColumnWidth(col, colWidths_[static_cast<std::size_t>(col)] + VerticalLineWidth());
}

std::string TStringGrid::Cells(int col, int row) const {
  if (col < 0 || col >= columnCount() || row < 0 || row >= rowCount()) return std::string();
  const QTableWidgetItem* cell = item(row, col);
  return cell == nullptr ? std::string() : RawTextOf(cell->data(kRawTextRole));
}

void TStringGrid::SetCells(int col, int row, const std::string& text) {
  if (col < 0 || col >= columnCount() || row < 0 || row >= rowCount()) return;
  QTableWidgetItem* cell = item(row, col);
  if (cell == nullptr) {
    cell = new QTableWidgetItem;
    cell->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    setItem(row, col, cell);
  }
  cell->setData(kRawTextRole, RawTextData(text));
  cell->setData(Qt::DisplayRole, DisplayText(text));
  if (text.empty()) ++emptiedGeneration_;
  if (row < fixedRows_) {
    SyncHeader(col);
    fixedRowBar_->viewport()->update();
  }
}

TStrings* TStringGrid::Cols(int col) {
  if (col < 0 || col >= columnCount()) ThrowListIndexError(col);
  if (columns_.size() <= static_cast<std::size_t>(col)) columns_.resize(col + 1);
  auto& column = columns_[static_cast<std::size_t>(col)];
  if (!column) column = std::make_unique<Column>(this, col);
  return column.get();
}

int TStringGrid::Row() const {
  const int row = currentRow();
  return row >= 0 ? row : fixedRows_;
}

void TStringGrid::SetRow(int row) {
  if (row < fixedRows_ || row >= rowCount()) ThrowListIndexError(row);
  setCurrentCell(row, std::max(currentColumn(), fixedCols_));
}

int TStringGrid::TopRow() const {
  const int row = rowAt(0);
  return row >= fixedRows_ ? row : fixedRows_;
}

void TStringGrid::SetTopRow(int row) {
  if (row < fixedRows_ || row >= rowCount()) ThrowListIndexError(row);
  scrollTo(model()->index(row, std::max(currentColumn(), fixedCols_)),
           QAbstractItemView::PositionAtTop);
}

void TStringGrid::SetOptions(TGridOptions options) {
  options_ = options;
  setSelectionBehavior((options & goRowSelect) ? QAbstractItemView::SelectRows
                                               : QAbstractItemView::SelectItems);
  setSelectionMode((options & goRangeSelect) ? QAbstractItemView::ExtendedSelection
                                             : QAbstractItemView::SingleSelection);
  // Cells are shown, never edited in place.
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  ApplySectionSizes();
  viewport()->update();
  fixedRowBar_->viewport()->update();
}

void TStringGrid::SetScrollBars(TScrollStyle style) {
  const bool horizontal = style == ssHorizontal || style == ssBoth;
  const bool vertical = style == ssVertical || style == ssBoth;
  horizontalScrolling_ = horizontal;
  setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  updateGeometries();
}

void TStringGrid::SetFixedColor(TColor color) {
  fixedColor_ = color;
  viewport()->update();
  fixedRowBar_->viewport()->update();
}

void TStringGrid::SetBorderNone() {
  setFrameShape(QFrame::NoFrame);
}

TCanvas* TStringGrid::Canvas() {
  return canvas_;
}

TRect TStringGrid::CellRect(int col, int row) const {
  if (col < 0 || col >= columnCount() || row < 0 || row >= rowCount()) return TRect{};
  const int width = colWidths_[static_cast<std::size_t>(col)];
  if (row < fixedRows_) {
    const QPoint origin = fixedRowBar_->geometry().topLeft();
    const int left = origin.x() + fixedRowBar_->sectionViewportPosition(col);
    return TRect{left, origin.y(), left + width, origin.y() + defaultRowHeight_};
  }
  const QPoint origin = viewport()->geometry().topLeft();
  const int left = origin.x() + columnViewportPosition(col);
  const int top = origin.y() + rowViewportPosition(row);
  return TRect{left, top, left + width, top + defaultRowHeight_};
}

void TStringGrid::SetSortIndicator(int col, TSortOrder order) {
  if (col < 0 || col >= columnCount() || order == soNone) {
    col = -1;
    order = soNone;
  }
  sortColumn_ = col;
  sortOrder_ = order;
  fixedRowBar_->setSortIndicatorShown(col >= 0);
  if (col >= 0)
    fixedRowBar_->setSortIndicator(col,
                                   order == soAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
  fixedRowBar_->viewport()->update();
}

void TStringGrid::ClickFixedCell(int col) {
  if (!(options_ & goFixedRowClick) || col < 0 || col >= columnCount() || fixedRows_ == 0) return;
  FireUserHandler(this, OnFixedCellClick, static_cast<TObject*>(this), col, 0);
}

int TStringGrid::VerticalLineWidth() const {
  return (options_ & (goVertLine | goFixedVertLine)) ? kGridLineWidth : 0;
}

int TStringGrid::HorizontalLineWidth() const {
  return (options_ & (goHorzLine | goFixedHorzLine)) ? kGridLineWidth : 0;
}

void TStringGrid::ApplySectionSizes() {
  // A cell is followed by its grid line, as on the original platform: a row of height 17 with
  // lines takes 18 pixels.
  const int vertical = VerticalLineWidth();
  horizontalHeader()->setDefaultSectionSize(defaultColWidth_ + vertical);
  for (int col = 0; col < columnCount(); ++col)
    setColumnWidth(col, colWidths_[static_cast<std::size_t>(col)] + vertical);
  verticalHeader()->setDefaultSectionSize(defaultRowHeight_ + HorizontalLineWidth());
  ApplyFixedRows();
}

void TStringGrid::ApplyFixedRows() {
  if (rowCount() > 0) {
    // A hidden section keeps its old size for when it shows again.
    if (fixedRows_ == 0) setRowHeight(0, defaultRowHeight_ + HorizontalLineWidth());
    setRowHidden(0, fixedRows_ > 0);
  }
  fixedRowBar_->setVisible(fixedRows_ > 0);
  for (int col = 0; col < columnCount(); ++col) SyncHeader(col);
  fixedRowBar_->updateGeometry();
  updateGeometries();
  fixedRowBar_->viewport()->update();
  KeepCurrentRowInData();
}

// The header row is drawn by the grid itself; the model's column headers carry its texts too,
// so a screen reader reads the table with its headers (and not Qt's column numbers).
void TStringGrid::SyncHeader(int col) {
  QTableWidgetItem* header = horizontalHeaderItem(col);
  if (header == nullptr) {
    header = new QTableWidgetItem;
    setHorizontalHeaderItem(col, header);
  }
  const QString text = fixedRows_ > 0 ? DisplayText(Cells(col, 0)) : QString();
  if (header->text() != text) header->setText(text);
}

void TStringGrid::KeepCurrentRowInData() {
  if (rowCount() <= fixedRows_ || columnCount() == 0) return;
  if (currentRow() >= fixedRows_) return;
  setCurrentCell(fixedRows_, std::clamp(currentColumn(), fixedCols_, columnCount() - 1));
}

QModelIndex TStringGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
  const QModelIndex target = QTableWidget::moveCursor(action, modifiers);
  if (target.isValid() && target.row() < fixedRows_) return currentIndex();
  return target;
}

void TStringGrid::updateGeometries() {
  QTableWidget::updateGeometries();
  // Qt keeps a sideways range for columns wider than the grid even with the bar switched off,
  // and brings the current cell into view through it (after a column's width changes, say): the
  // grid then sat scrolled by its two grid lines. Without the bar there is nothing to scroll.
  if (!horizontalScrolling_) horizontalScrollBar()->setRange(0, 0);
}

void TStringGrid::mousePressEvent(QMouseEvent* event) {
  // A right click opens the context menu and leaves the current row where it is.
  if (event->button() == Qt::RightButton) {
    event->accept();
    return;
  }
  QTableWidget::mousePressEvent(event);
}

void TStringGrid::focusInEvent(QFocusEvent* event) {
  QTableWidget::focusInEvent(event);
  viewport()->update();
}

void TStringGrid::focusOutEvent(QFocusEvent* event) {
  QTableWidget::focusOutEvent(event);
  viewport()->update();
}

// The cells are drawn in the grid's colour and font: a change shows at once.
void TStringGrid::ColorChanged() {
  viewport()->update();
  if (fixedRowBar_ != nullptr) fixedRowBar_->viewport()->update();
}

void TStringGrid::FontChanged() {
  ColorChanged();
}

void TStringGrid::paintEvent(QPaintEvent* event) {
  {
    // Beyond the last row and column the grid shows its own colour.
    QPainter painter(viewport());
    painter.fillRect(event->rect(), ToQColor(Color()));
  }
  QTableWidget::paintEvent(event);
  // With whole-row selection the focused grid frames its current row.
  const int row = currentRow();
  if (!hasFocus() || !(options_ & goRowSelect) || row < fixedRows_ || columnCount() == 0) return;
  const int first = std::min(fixedCols_, columnCount() - 1);
  const int last = columnCount() - 1;
  const int left = columnViewportPosition(first);
  const int right = columnViewportPosition(last) + colWidths_[static_cast<std::size_t>(last)];
  const int top = rowViewportPosition(row);
  QPainter painter(viewport());
  TCanvas canvas(&painter);
  canvas.DrawFocusRect(TRect{left, top, right, top + defaultRowHeight_});
}

// What the platform does around OnDrawCell: the canvas gets the grid's font and the cell's
// colours (the highlight for the current row, the fixed colour for the header row), the cell
// is filled and its text written at (L + 2, T + 2); the handler then draws over it; a header
// cell finally gets a raised edge. The grid line after the cell is drawn first.
void TStringGrid::PaintCell(QPainter* painter, const QRect& section, int col, int row) {
  const bool fixed = row < fixedRows_ || col < fixedCols_;
  const int current = currentRow();
  const bool selected =
      !fixed && row == current && ((options_ & goRowSelect) || col == currentColumn());
  TGridDrawState state = 0;
  if (selected) state |= gdSelected;
  if (fixed) state |= gdFixed;
  if (!fixed && row == current && col == currentColumn() && hasFocus()) state |= gdFocused;

  const TColor background = fixed ? fixedColor_ : Color();
  const bool verticalLine = (options_ & (fixed ? goFixedVertLine : goVertLine)) != 0;
  const bool horizontalLine = (options_ & (fixed ? goFixedHorzLine : goHorzLine)) != 0;
  const QColor lineColor = LineColorOn(background, fixed ? 160 : 130);
  const int vertical = VerticalLineWidth();
  const int horizontal = HorizontalLineWidth();
  const QRect cell = section.adjusted(0, 0, -vertical, -horizontal);
  if (vertical > 0) {
    const QRect line(cell.right() + 1, section.top(), vertical, section.height());
    painter->fillRect(line, verticalLine ? lineColor : ToQColor(background));
  }
  if (horizontal > 0) {
    const QRect line(section.left(), cell.bottom() + 1, section.width(), horizontal);
    painter->fillRect(line, horizontalLine ? lineColor : ToQColor(background));
  }

  painter->save();
  painter->setClipRect(cell);
  TCanvas canvas(painter);
  TCanvas* const previous = canvas_;
  canvas_ = &canvas;
  const TRect rect = ToTRect(cell);
  canvas.Font()->Assign(*Font());
  if (selected) {
    canvas.Brush()->SetColor(clHighlight);
    canvas.Font()->SetColor(clHighlightText);
  } else {
    canvas.Brush()->SetColor(background);
  }
  canvas.FillRect(rect);
  canvas.TextOut(rect.Left + 2, rect.Top + 2, Cells(col, row));
  if (OnDrawCell) RunDrawHandler([&] { OnDrawCell(this, col, row, rect, state); });
  if (fixed) {
    // The raised edge of a header cell: light along the top and left, shadow below and right.
    painter->setClipping(false);
    const QColor light = ToQColor(clBtnHighlight);
    const QColor shadow = ToQColor(clBtnShadow);
    painter->fillRect(QRect(cell.left(), cell.top(), cell.width(), 1), light);
    painter->fillRect(QRect(cell.left(), cell.top(), 1, cell.height()), light);
    painter->fillRect(QRect(cell.left(), cell.bottom(), cell.width(), 1), shadow);
    painter->fillRect(QRect(cell.right(), cell.top(), 1, cell.height()), shadow);
  }
  canvas_ = previous;
  painter->restore();
}
