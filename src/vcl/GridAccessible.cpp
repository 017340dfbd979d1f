/*
 * Presents a string grid to screen readers through Qt's accessibility interfaces, as a table whose
 * cells and column headers are objects of their own. The table object makes a child when it is
 * first asked for, registers it with Qt and remembers its id, so later requests for the same
 * number get the same object. Children hold no copy of the text or state: they read the live grid
 * and its model at each call. Child numbers depend on the column count, so a change of the table's
 * shape drops the remembered children, while a change of data keeps them.
 */
#include "vcl/GridAccessible.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QHash>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPersistentModelIndex>
#include <QPointer>

#include "vcl/Grids.h"

namespace {

// Qt's numbering of a table view's accessible children, which the view's focus and selection
// events use: row by row, the header row first, each row led by its row header (the corner in
// the header row). Row and column -1 are the headers.
int ChildIndex(int row, int col, int cols) {
  // With 3 columns a row takes 4 numbers: the corner is 0, the header of column 0 is 1, the row
  // header of row 0 is 4 and cell (0, 0) is 5. Make does the reverse, so the two must change
  // together.
  return (row + 1) * (cols + 1) + col + 1;
}

// `local` is in the widget's own coordinates. For scrolled content that means the viewport, not
// the grid or header around it, or the frame would shift the result.
QRect GlobalRect(const QWidget* widget, const QRect& local) {
  return QRect(widget->mapToGlobal(local.topLeft()), local.size());
}

// What every cell of the grid is: a leaf whose parent is the grid, with a text that cannot be set.
class GridLeaf : public QAccessibleInterface {
 public:
  explicit GridLeaf(TStringGrid* grid) : grid_(grid) {}

  // A cell has no QObject behind it, so Qt can know it just by the id it gets on registration in
  // GridAccessible::child.
  QObject* object() const override { return nullptr; }
  QAccessibleInterface* parent() const override {
    return QAccessible::queryAccessibleInterface(grid_.data());
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  void setText(QAccessible::Text, const QString&) override {}

 protected:
  // Turns null when the grid is destroyed, since a leaf may still be registered with Qt then; the
  // isValid methods of the derived classes test it.
  QPointer<TStringGrid> grid_;
};

// A column's cell of the header row: named by the header text, and pressed as a click on it
// where the header row takes clicks. The row headers and the corner that Qt's numbering also
// counts are empty and invisible: the grid shows neither.
class HeaderCell : public GridLeaf, public QAccessibleActionInterface {
 public:
  HeaderCell(TStringGrid* grid, int col, QAccessible::Role role)
      : GridLeaf(grid), col_(col), role_(role) {}

  bool isValid() const override { return !grid_.isNull(); }
  QAccessible::Role role() const override { return role_; }
  QString text(QAccessible::Text t) const override {
    if (t != QAccessible::Name || !Shown()) return QString();
    return grid_->model()->headerData(col_, Qt::Horizontal).toString();
  }
  QRect rect() const override {
    if (!Shown()) return QRect();
    const QHeaderView* header = grid_->horizontalHeader();
    const QRect section(header->sectionViewportPosition(col_), 0, header->sectionSize(col_),
                        header->viewport()->height());
    // The section's position already takes horizontal scrolling into account, so a column scrolled
    // off to the left gives a rectangle left of the viewport.
    return GlobalRect(header->viewport(), section);
  }
  QAccessible::State state() const override {
    QAccessible::State state;
    state.invisible = !Shown();
    return state;
  }
  void* interface_cast(QAccessible::InterfaceType t) override {
    // Qt casts the returned void pointer straight back to the interface asked for. With two base
    // classes their addresses differ, so the static_cast is needed to give the right one.
    if (t == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
    return nullptr;
  }
  QStringList actionNames() const override {
    if (!Shown() || !(grid_->Options() & goFixedRowClick)) return {};
    return {pressAction()};
  }
  void doAction(const QString& action) override {
    // Asks actionNames again, because the header may have been hidden or its clicks turned off
    // since the client read the list.
    if (action == pressAction() && actionNames().contains(action)) grid_->ClickFixedCell(col_);
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  // The order of the tests matters: the grid pointer comes before its uses, and the role before
  // col_, which in a row header holds a row number and must not be compared with the column count.
  bool Shown() const {
    return grid_ && role_ == QAccessible::ColumnHeader && grid_->FixedRows() > 0 &&
           col_ < grid_->ColCount() && !grid_->horizontalHeader()->isHidden();
  }

  int col_;  // the column of a column header, else the row of a row header (-1: the corner)
  QAccessible::Role role_;
};

// A text cell of the grid (the header row's own cells too, which the grid keeps in its hidden
// row 0).
class Cell : public GridLeaf, public QAccessibleTableCellInterface {
 public:
  Cell(TStringGrid* grid, const QModelIndex& index) : GridLeaf(grid), index_(index) {}

  bool isValid() const override { return grid_ && index_.isValid(); }
  QAccessible::Role role() const override { return QAccessible::Cell; }
  QString text(QAccessible::Text t) const override {
    if (t != QAccessible::Name || !isValid()) return QString();
    return index_.data(Qt::DisplayRole).toString();
  }
  QRect rect() const override {
    // A hidden row has no place on the screen, so its cells give an empty rectangle; this covers
    // the header row's cells in row 0.
    if (!isValid() || grid_->isRowHidden(index_.row())) return QRect();
    return GlobalRect(grid_->viewport(), grid_->visualRect(index_));
  }
  QAccessible::State state() const override {
    QAccessible::State state;
    if (!isValid()) return state;
    const QRect shown = grid_->viewport()->rect();
    state.invisible = grid_->isRowHidden(index_.row()) || !grid_->isVisible();
    // Both rectangles are in viewport coordinates. A cell scrolled out of view is off screen but
    // not invisible, so a reader can still tell it from a hidden one.
    state.offscreen = !shown.intersects(grid_->visualRect(index_));
    state.selectable = true;
    state.selected = isSelected();
    state.focusable = true;
    state.focused = grid_->hasFocus() && grid_->currentIndex() == QModelIndex(index_);
    return state;
  }
  void* interface_cast(QAccessible::InterfaceType t) override {
    if (t == QAccessible::TableCellInterface)
      return static_cast<QAccessibleTableCellInterface*>(this);
    return nullptr;
  }

  int columnExtent() const override { return 1; }
  int rowExtent() const override { return 1; }
  QList<QAccessibleInterface*> columnHeaderCells() const override;
  QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
  int columnIndex() const override { return index_.column(); }
  int rowIndex() const override { return index_.row(); }
  bool isSelected() const override {
    return isValid() && grid_->selectionModel()->isSelected(index_);
  }
  QAccessibleInterface* table() const override { return parent(); }

 private:
  // Persistent, so it follows its cell when the model inserts or moves rows, and turns invalid
  // when the row is removed.
  QPersistentModelIndex index_;
};

// The table itself, and the owner of the numbering of its children. Rows count from the grid's row
// 0, so where the grid has a header row, its texts appear both as column headers (row -1) and as
// the cells of hidden row 0.
class GridAccessible : public QAccessibleObject, public QAccessibleTableInterface {
 public:
  explicit GridAccessible(TStringGrid* grid) : QAccessibleObject(grid) {}
  ~GridAccessible() override { Forget(); }

  QAccessibleInterface* parent() const override {
    return QAccessible::queryAccessibleInterface(Grid()->parentWidget());
  }
  QAccessible::Role role() const override { return QAccessible::Table; }
  QAccessible::State state() const override { return {}; }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Description) return Grid()->accessibleDescription();
    if (t == QAccessible::Name) return Grid()->accessibleName();
    return QString();
  }
  QRect rect() const override {
    if (!Grid()->isVisible()) return QRect();
    return GlobalRect(Grid(), Grid()->rect());
  }
  // One row more for the headers and one column more for the row headers: 10 rows of 3 columns
  // give 11 * 4 = 44 children.
  int childCount() const override { return (rowCount() + 1) * (columnCount() + 1); }
  QAccessibleInterface* child(int index) const override;
  int indexOfChild(const QAccessibleInterface* child) const override;
  QAccessibleInterface* childAt(int x, int y) const override;
  QAccessibleInterface* focusChild() const override {
    const QModelIndex current = Grid()->currentIndex();
    return Grid()->hasFocus() && current.isValid() ? cellAt(current.row(), current.column())
                                                   : nullptr;
  }
  void* interface_cast(QAccessible::InterfaceType t) override {
    if (t == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
    return nullptr;
  }

  QAccessibleInterface* cellAt(int row, int column) const override {
    // The bounds must be tested before numbering, as a wrong column would land on another child:
    // with 3 columns, (0, 3) gives 8, the row header of row 1.
    if (row < 0 || column < 0 || row >= rowCount() || column >= columnCount()) return nullptr;
    return child(ChildIndex(row, column, columnCount()));
  }
  QAccessibleInterface* caption() const override { return nullptr; }
  QAccessibleInterface* summary() const override { return nullptr; }
  QString columnDescription(int column) const override {
    return Grid()->model()->headerData(column, Qt::Horizontal).toString();
  }
  QString rowDescription(int) const override { return QString(); }
  int columnCount() const override { return Grid()->ColCount(); }
  int rowCount() const override { return Grid()->RowCount(); }
  int selectedCellCount() const override { return SelectionModel()->selectedIndexes().size(); }
  int selectedColumnCount() const override { return SelectionModel()->selectedColumns().size(); }
  int selectedRowCount() const override { return SelectionModel()->selectedRows().size(); }
  QList<QAccessibleInterface*> selectedCells() const override {
    QList<QAccessibleInterface*> cells;
    for (const QModelIndex& index : SelectionModel()->selectedIndexes())
      cells.append(cellAt(index.row(), index.column()));
    return cells;
  }
  QList<int> selectedColumns() const override { return {}; }
  QList<int> selectedRows() const override {
    QList<int> rows;
    // selectedRows names a row by one index, and just when the whole row is selected, so no row
    // comes twice.
    for (const QModelIndex& index : SelectionModel()->selectedRows()) rows.append(index.row());
    return rows;
  }
  bool isColumnSelected(int column) const override {
    return SelectionModel()->isColumnSelected(column, QModelIndex());
  }
  bool isRowSelected(int row) const override {
    return SelectionModel()->isRowSelected(row, QModelIndex());
  }
  // The grid has one current row, never the header row: selecting a row makes it the current one.
  bool selectRow(int row) override {
    if (row < Grid()->FixedRows() || row >= rowCount()) return false;
    Grid()->SetRow(row);
    return true;
  }
  bool selectColumn(int) override { return false; }
  bool unselectRow(int) override { return false; }
  bool unselectColumn(int) override { return false; }
  // A change of the rows or columns renumbers the children: they are made again when asked for.
  void modelChange(QAccessibleTableModelChangeEvent* event) override {
    // After a column is added to 3, number 5 would mean the row header of row 0 instead of cell
    // (0, 0), so remembered children would answer for the wrong place. Changed data moves nothing,
    // and cells read their text afresh.
    if (event->modelChangeType() != QAccessibleTableModelChangeEvent::DataChanged) Forget();
  }

 private:
  TStringGrid* Grid() const { return static_cast<TStringGrid*>(object()); }
  QItemSelectionModel* SelectionModel() const { return Grid()->selectionModel(); }
  // Deleting through Qt also removes the ids from its registry. Pointers to the children handed
  // out earlier are invalid from here on.
  void Forget() {
    for (const QAccessible::Id id : std::as_const(children_))
      QAccessible::deleteAccessibleInterface(id);
    children_.clear();
  }
  QAccessibleInterface* Make(int index) const;

  // Child number to Qt id, for the children made so far. Mutable because child() is const in Qt's
  // interface yet fills it.
  mutable QHash<int, QAccessible::Id> children_;
};

QList<QAccessibleInterface*> Cell::columnHeaderCells() const {
  if (!isValid()) return {};
  // Goes through the table's child() instead of making a header cell here, so the reader gets the
  // same registered object as when it walks the children.
  QAccessibleInterface* table = parent();
  if (table == nullptr || table->tableInterface() == nullptr) return {};
  const int cols = table->tableInterface()->columnCount();
  QAccessibleInterface* header = table->child(ChildIndex(-1, index_.column(), cols));
  return header != nullptr ? QList<QAccessibleInterface*>{header} : QList<QAccessibleInterface*>{};
}

QAccessibleInterface* GridAccessible::child(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  if (const auto known = children_.constFind(index); known != children_.constEnd())
    return QAccessible::accessibleInterface(*known);
  QAccessibleInterface* made = Make(index);
  if (made == nullptr) return nullptr;
  // Registration hands the new object to Qt, which keeps it until Forget deletes it by its id. A
  // failed Make is not remembered and is tried again at the next request.
  QAccessible::registerAccessibleInterface(made);
  children_.insert(index, QAccessible::uniqueId(made));
  return made;
}

QAccessibleInterface* GridAccessible::Make(int index) const {
  const int cols = columnCount() + 1;
  // With 3 columns `cols` is 4, so number 10 gives row 10 / 4 - 1 = 1 and column 10 % 4 - 1 = 1.
  const int row = index / cols - 1;
  const int col = index % cols - 1;
  // The header row is tested first, so that number 0, with row and column both -1, becomes the
  // corner and not a row header.
  if (row < 0)
    return new HeaderCell(Grid(), col, col < 0 ? QAccessible::Pane : QAccessible::ColumnHeader);
  // Passes the row where a column header passes its column.
  if (col < 0) return new HeaderCell(Grid(), row, QAccessible::RowHeader);
  const QModelIndex cell = Grid()->model()->index(row, col);
  return cell.isValid() ? new Cell(Grid(), cell) : nullptr;
}

// Searches the children made so far and makes none: an object that did not come from child(), or
// that Forget has dropped, gives -1.
int GridAccessible::indexOfChild(const QAccessibleInterface* child) const {
  if (child == nullptr) return -1;
  for (auto known = children_.constBegin(); known != children_.constEnd(); ++known) {
    if (QAccessible::accessibleInterface(known.value()) == child) return known.key();
  }
  return -1;
}

QAccessibleInterface* GridAccessible::childAt(int x, int y) const {
  const QPoint global(x, y);
  const QHeaderView* header = Grid()->horizontalHeader();
  // The header is a widget of its own with its own viewport, so it is tried before the cells. A
  // point on it beyond the last section gives no child and does not fall through to the cells.
  if (!header->isHidden()) {
    const QPoint inHeader = header->viewport()->mapFromGlobal(global);
    if (header->viewport()->rect().contains(inHeader)) {
      const int col = header->logicalIndexAt(inHeader);
      return col >= 0 ? child(ChildIndex(-1, col, columnCount())) : nullptr;
    }
  }
  const QModelIndex index = Grid()->indexAt(Grid()->viewport()->mapFromGlobal(global));
  return index.isValid() ? cellAt(index.row(), index.column()) : nullptr;
}

}  // namespace

// Makes a new object at each call and does not register it; that, and its ownership, pass to the
// caller.
QAccessibleInterface* NewGridAccessible(TStringGrid* grid) {
  return new GridAccessible(grid);
}
