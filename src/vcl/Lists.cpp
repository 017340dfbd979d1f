// The owner-drawn list box and combo box.
#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QAbstractListModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QStandardItemModel>
#include <QStyleOptionComboBox>
#include <QStylePainter>

#include <string>
#include <vector>

#include "platform/Locale.h"
#include "platform/Memory.h"
#include "vcl/Accessible.h"
#include "vcl/Control.h"
#include "vcl/ControlStrings.h"
#include "vcl/OwnerDraw.h"
#include "vcl/StdCtrls.h"
#include "vcl/Text.h"
#include "vcl/VirtualKeys.h"

namespace {

TOwnerDrawState StateOf(const QStyleOptionViewItem& option) {
  TOwnerDrawState state = 0;
  if (option.state & QStyle::State_Selected) state |= odSelected;
  if (option.state & QStyle::State_HasFocus) state |= odFocused;
  if (!(option.state & QStyle::State_Enabled)) state |= odDisabled;
  return state;
}

// What the platform does around an owner-draw handler for one row: the row is filled with the
// control's colour, the canvas gets the control's font, and the highlight colours for a selected
// row; the handler draws the row (without one, the text is written as it stands); the focus
// frame follows on the row that has the focus.
void DrawOwnerRow(QPainter* painter, TControl& control, TCanvas*& canvasSlot,
                  const TDrawItemEvent& handler, bool ownerDraw, int index, const QRect& rect,
                  TOwnerDrawState state, const std::string& text, bool focusFrame) {
  painter->save();
  painter->setClipRect(rect);
  TCanvas canvas(painter);
  TCanvas* const previous = canvasSlot;
  canvasSlot = &canvas;
  const TRect row = ToTRect(rect);
  canvas.Font()->Assign(*control.Font());
  canvas.Brush()->SetColor(control.Color());
  canvas.FillRect(row);
  if (index >= 0 && (state & odSelected)) {
    canvas.Brush()->SetColor(clHighlight);
    canvas.Font()->SetColor(clHighlightText);
  }
  if (index >= 0 && ownerDraw && handler) {
    RunDrawHandler([&] { handler(&control, index, row, state); });
  } else if (index >= 0) {
    canvas.FillRect(row);
    canvas.TextOut(row.Left + 2, row.Top + 1, text);
  }
  if (focusFrame) canvas.DrawFocusRect(row);
  canvasSlot = previous;
  painter->restore();
}

// The drop-down list opens below the box and shows DropDownCount rows, whatever the desktop
// style would do (some styles open it as a menu over the box, all rows at once).
class DropDownBelowStyle : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    if (hint == QStyle::SH_ComboBox_Popup) return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
};

// Runs the raw-byte text search of both lists.
template <class RawTextAt>
int FindExactIn(int count, const std::string& text, RawTextAt rawTextAt) {
  for (int i = 0; i < count; ++i)
    if (platform::SameTextIgnoreCase(rawTextAt(i), text)) return i;
  return -1;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TListBox

// The list's entries: their raw bytes, one string each, and nothing else; the text shown is made
// from them when a row is drawn or asked for.
class TListBox::Rows : public QAbstractListModel {
 public:
  explicit Rows(QObject* parent) : QAbstractListModel(parent) {}

  int Count() const { return static_cast<int>(texts_.size()); }
  const std::string& Text(int row) const { return texts_[static_cast<std::size_t>(row)]; }
  void Insert(int row, const std::string& text) {
    beginInsertRows(QModelIndex(), row, row);
    texts_.insert(texts_.begin() + row, text);
    endInsertRows();
  }
  void Clear() {
    const std::size_t dropped = texts_.size();
    beginResetModel();
    std::vector<std::string>().swap(texts_);  // the storage goes too, not only the texts
    endResetModel();
    if (dropped >= platform::kManyEntries) platform::ReleaseFreedMemory();
  }

  int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : Count(); }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.row() >= Count()) return QVariant();
    if (role == Qt::DisplayRole) return DisplayText(Text(index.row()));
    if (role == kRawTextRole) return RawTextData(Text(index.row()));
    return QVariant();
  }
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
  }

 private:
  std::vector<std::string> texts_;
};

class TListBox::ItemStrings : public ItemListStrings {
 public:
  explicit ItemStrings(TListBox* list) : ItemListStrings(list), list_(list) {}
  int Count() const override { return list_->rows_->Count(); }
  void Clear() override { list_->rows_->Clear(); }

 protected:
  std::string Text(int index) const override { return list_->rows_->Text(index); }
  void InsertText(int index, const std::string& text) override {
    list_->rows_->Insert(index, text);
  }
  void Repaint() override { list_->viewport()->update(); }

 private:
  TListBox* list_;
};

class TListBox::Delegate : public QAbstractItemDelegate {
 public:
  explicit Delegate(TListBox* list) : QAbstractItemDelegate(list), list_(list) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    list_->PaintItem(painter, option, index);
  }
  // Every row is exactly ItemHeight high; the width follows the list's own.
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    return QSize(1, list_->itemHeight_);
  }

 private:
  TListBox* list_;
};

TListBox::TListBox(QWidget* parent)
    : QListView(parent),
      TControl(this),
      rows_(new Rows(this)),
      items_(std::make_unique<ItemStrings>(this)) {
  setModel(rows_);
  setItemDelegate(new Delegate(this));
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setUniformItemSizes(true);
  setSpacing(0);
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setDragEnabled(false);
  setFocusPolicy(Qt::StrongFocus);
}

TListBox::~TListBox() = default;

TStrings* TListBox::Items() {
  return items_.get();
}

int TListBox::ItemIndex() const {
  const QModelIndexList selected = selectionModel()->selectedIndexes();
  return selected.isEmpty() ? -1 : selected.first().row();
}

void TListBox::SetItemIndex(int index) {
  // Selections from code never reach NotifyUserSelection, so they fire no OnClick.
  if (index < 0 || index >= rows_->Count()) {
    selectionModel()->clear();
    return;
  }
  const QModelIndex row = rows_->index(index);
  selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect);
  scrollTo(row);
}

void TListBox::SetItemHeight(int h) {
  itemHeight_ = h;
  doItemsLayout();
  viewport()->update();
}

void TListBox::SetStyle(TListBoxStyle style) {
  style_ = style;
  viewport()->update();
}

int TListBox::FindExact(const std::string& text) const {
  return FindExactIn(rows_->Count(), text, [this](int i) { return rows_->Text(i); });
}

TCanvas* TListBox::Canvas() {
  return canvas_;
}

TRect TListBox::ItemRect(int index) const {
  if (index < 0 || index >= rows_->Count()) return TRect{};
  return ToTRect(visualRect(rows_->index(index)));
}

void TListBox::NotifyUserSelection(int indexBefore) {
  if (ItemIndex() == indexBefore || !OnClick) return;
  FireUserHandler(this, OnClick, static_cast<TObject*>(this));
}

void TListBox::keyPressEvent(QKeyEvent* event) {
  unsigned short key = VirtualKeyFromQtKey(event->key());
  if (key != 0 && OnKeyDown) {
    const TShiftState shift = ShiftStateFromQt(event->modifiers());
    FireEvent([&] { OnKeyDown(this, key, shift); });
    if (key == 0) {
      event->accept();
      return;
    }
  }
  const int before = ItemIndex();
  QListView::keyPressEvent(event);
  NotifyUserSelection(before);
}

void TListBox::mousePressEvent(QMouseEvent* event) {
  // A right click opens the context menu and leaves the selection alone.
  if (event->button() == Qt::RightButton) {
    event->accept();
    return;
  }
  const int before = ItemIndex();
  QListView::mousePressEvent(event);
  // Inside a double click the double-click handler reports the change itself.
  if (!inDoubleClick_) NotifyUserSelection(before);
  // Measured after the handlers: what they select from code is no change by the user.
  indexAfterPress_ = ItemIndex();
}

void TListBox::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) {
    event->accept();
    return;
  }
  QListView::mouseReleaseEvent(event);
  // Dragging with the button held moves the selection; report where it ended.
  NotifyUserSelection(indexAfterPress_);
  indexAfterPress_ = ItemIndex();
}

void TListBox::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    event->accept();
    return;
  }
  const int before = ItemIndex();
  inDoubleClick_ = true;
  QListView::mouseDoubleClickEvent(event);
  inDoubleClick_ = false;
  NotifyUserSelection(before);
  FireUserHandler(this, OnDblClick, static_cast<TObject*>(this));
  indexAfterPress_ = ItemIndex();
}

void TListBox::paintEvent(QPaintEvent* event) {
  {
    // The space below the last row shows the control's colour, as the rows do.
    QPainter painter(viewport());
    painter.fillRect(event->rect(), ToQColor(Color()));
  }
  QListView::paintEvent(event);
}

QItemSelectionModel::SelectionFlags TListBox::selectionCommand(const QModelIndex& index,
                                                               const QEvent* event) const {
  // Qt's single selection lets Ctrl+click and Ctrl+Space take the selection off the selected
  // entry, and a click below the last row clears it; a list box keeps its entry selected,
  // whatever modifier keys are held.
  using Flag = QItemSelectionModel;
  const QItemSelectionModel::SelectionFlags command = QListView::selectionCommand(index, event);
  const bool takesAway = (command & (Flag::Deselect | Flag::Toggle | Flag::Clear)) != 0;
  if (!takesAway) return command;
  if (!index.isValid()) return Flag::NoUpdate;
  return Flag::ClearAndSelect | Flag::Rows;
}

// The rows are drawn in the control's colour and font: a change shows at once.
void TListBox::ColorChanged() {
  viewport()->update();
}

void TListBox::FontChanged() {
  viewport()->update();
}

void TListBox::PaintItem(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) {
  const int row = index.row();
  const TOwnerDrawState state = StateOf(option);
  DrawOwnerRow(painter, *this, canvas_, OnDrawItem, style_ == lbOwnerDrawFixed, row, option.rect,
               state, row < rows_->Count() ? rows_->Text(row) : std::string(),
               (state & odFocused) != 0);
}

// ---------------------------------------------------------------------------------------------
// TComboBox

// Marks a change of the combo box's items or selection that code makes: it fires no OnChange.
class ComboCodeChange {
 public:
  explicit ComboCodeChange(TComboBox* box) : box_(box) { ++box_->codeChanges_; }
  ~ComboCodeChange() { --box_->codeChanges_; }
  ComboCodeChange(const ComboCodeChange&) = delete;
  ComboCodeChange& operator=(const ComboCodeChange&) = delete;

 private:
  TComboBox* box_;
};

class TComboBox::ItemStrings : public ItemListStrings {
 public:
  explicit ItemStrings(TComboBox* box) : ItemListStrings(box), box_(box) {}
  int Count() const override { return box_->count(); }
  void Clear() override {
    ComboCodeChange change(box_);
    box_->clear();
  }

 protected:
  std::string Text(int index) const override {
    return RawTextOf(box_->itemData(index, kRawTextRole));
  }
  void InsertText(int index, const std::string& text) override {
    ComboCodeChange change(box_);
    const bool hadSelection = box_->currentIndex() >= 0;
    box_->insertItem(index, DisplayText(text));
    box_->setItemData(index, RawTextData(text), kRawTextRole);
    // Qt selects the first entry put into an empty box; the list's selection stays empty.
    if (!hadSelection) box_->setCurrentIndex(-1);
  }
  void Repaint() override { box_->update(); }

 private:
  TComboBox* box_;
};

class TComboBox::Delegate : public QAbstractItemDelegate {
 public:
  explicit Delegate(TComboBox* box) : QAbstractItemDelegate(box), box_(box) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    const TOwnerDrawState state = StateOf(option);
    box_->PaintRow(painter, option.rect, index.row(), state, (state & odFocused) != 0);
  }
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    return QSize(1, box_->itemHeight_);
  }

 private:
  TComboBox* box_;
};

TComboBox::TComboBox(QWidget* parent)
    : QComboBox(parent), TControl(this), items_(std::make_unique<ItemStrings>(this)) {
  InstallComponentAccessibility();
  setEditable(false);
  auto* style = new DropDownBelowStyle;
  style->setParent(this);
  setStyle(style);
  setItemDelegate(new Delegate(this));
  setFocusPolicy(Qt::StrongFocus);
  connect(this, &QComboBox::currentIndexChanged, this, [this](int) {
    if (codeChanges_ > 0 || !OnChange) return;
    FireUserHandler(this, OnChange, static_cast<TObject*>(this));
  });
}

TComboBox::~TComboBox() = default;

TStrings* TComboBox::Items() {
  return items_.get();
}

int TComboBox::ItemIndex() const {
  return currentIndex();
}

void TComboBox::SetItemIndex(int index) {
  ComboCodeChange change(this);
  setCurrentIndex(index >= 0 && index < count() ? index : -1);
}

void TComboBox::SetItemHeight(int h) {
  itemHeight_ = h;
  updateGeometry();
  update();
}

void TComboBox::SetStyle(TComboBoxStyle style) {
  style_ = style;
  setEditable(style == csDropDown);
  update();
}

int TComboBox::DropDownCount() const {
  return maxVisibleItems();
}

void TComboBox::SetDropDownCount(int count) {
  setMaxVisibleItems(count);
}

int TComboBox::FindExact(const std::string& text) const {
  return FindExactIn(count(), text, [this](int i) { return RawTextOf(itemData(i, kRawTextRole)); });
}

TCanvas* TComboBox::Canvas() {
  return canvas_;
}

void TComboBox::PaintRow(QPainter* painter, const QRect& rect, int index, TOwnerDrawState state,
                         bool focusFrame) {
  const std::string text = index >= 0 && index < count() ? items_->Strings(index) : std::string();
  DrawOwnerRow(painter, *this, canvas_, OnDrawItem, style_ == csOwnerDrawFixed, index, rect, state,
               text, focusFrame);
}

void TComboBox::paintEvent(QPaintEvent* event) {
  if (style_ != csOwnerDrawFixed) {
    QComboBox::paintEvent(event);
    return;
  }
  // The frame and the button as the style draws them around an edit field; the field itself
  // shows the selected entry, drawn like a row of the list.
  QStylePainter painter(this);
  QStyleOptionComboBox option;
  initStyleOption(&option);
  option.editable = true;
  option.currentText.clear();
  option.currentIcon = QIcon();
  painter.drawComplexControl(QStyle::CC_ComboBox, option);
  const QRect field =
      style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
  painter.fillRect(field, ToQColor(Color()));
  // The row is ItemHeight high, centred in the field.
  QRect row = field;
  if (itemHeight_ < field.height()) {
    row.setTop(field.top() + (field.height() - itemHeight_) / 2);
    row.setHeight(itemHeight_);
  }
  TOwnerDrawState state = odComboBoxEdit;
  if (hasFocus()) state |= odSelected | odFocused;
  if (!isEnabled()) state |= odDisabled;
  PaintRow(&painter, row, currentIndex(), state, hasFocus());
}
