// Labels, edit boxes, check boxes and the owner-drawn list box and combo box.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <memory>

#include "vcl/Classes.h"
#include "vcl/Control.h"

// A line of text drawn at the top-left corner, never wrapped. AutoSize (on by default) fits the
// control to the text; off, the width stays and the text is cut at the right edge. Not
// Transparent, it fills its area with its colour (its parent's, by default).
class TLabel : public QLabel, public TControl {
 public:
  explicit TLabel(QWidget* parent);
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);  // AutoSize resizes to the text
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool on);  // off: fixed width, the text is cut at the right edge
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool on);
  // The text width in this label's font, in pixels.
  int TextWidth(const std::string& text) const;
  // The control this label names. A screen reader then calls the control by the caption
  // without its closing " :" and reads the label as its label. A label may name a label: a
  // caption and the value beside it, read as the caption's name with the value's caption as
  // its description.
  TControl* FocusControl() const;
  void SetFocusControl(TControl* control);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  bool FillsBackground() const override { return false; }
  void FontChanged() override;

 private:
  void AdjustSize();
  void NameFocusControl();
  void DescribeValue();
  std::string caption_;
  QPointer<TLabel> captionLabel_;  // the label that names this one, if any
  bool autoSize_ = true;
  bool transparent_ = false;
};

// A single-line text box. It keeps the raw text it was given and shows its display form.
class TEdit : public QLineEdit, public TControl {
 public:
  explicit TEdit(QWidget* parent);
  std::string Text() const { return text_; }
  void SetText(const std::string& text);
  void SetReadOnly(bool on);

 private:
  std::string text_;
};

// OnClick fires whenever the checked state changes: by the user or by SetChecked.
class TCheckBox : public QCheckBox, public TControl {
 public:
  explicit TCheckBox(QWidget* parent);
  std::string Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  bool Checked() const;
  // Fires OnClick when the state changes, as in a user's click.
  void SetChecked(bool checked);

 protected:
  void FontChanged() override;

 private:
  std::string caption_;
};

enum TOwnerDrawStateFlag : unsigned {
  odSelected = 1,
  odFocused = 2,
  odDisabled = 4,
  odComboBoxEdit = 8
};
using TOwnerDrawState = unsigned;
using TDrawItemEvent =
    std::function<void(TObject* Control, int Index, const TRect& Rect, TOwnerDrawState State)>;

enum TListBoxStyle { lbStandard, lbOwnerDrawFixed };
enum TComboBoxStyle { csDropDown, csDropDownList, csOwnerDrawFixed };

// Items keep the raw bytes they were given; they are converted only for display, row by row as
// rows are drawn or asked for, so a list of a million entries holds little more than their bytes.
// OnClick fires when the user changes the selection (mouse or keyboard), never for a selection
// made from code; OnDblClick on a double click; OnKeyDown before the list's own key handling,
// with the Windows virtual key code (a handler that sets Key to 0 suppresses the default).
class TListBox : public QListView, public TControl {
 public:
  explicit TListBox(QWidget* parent);
  ~TListBox() override;
  TStrings* Items();
  int ItemIndex() const;         // -1 when nothing is selected
  void SetItemIndex(int index);  // from code: fires no OnClick; scrolls it into view
  int ItemHeight() const { return itemHeight_; }
  void SetItemHeight(int h);
  TListBoxStyle Style() const { return style_; }
  void SetStyle(TListBoxStyle style);
  // First entry equal to text ignoring case, or -1.
  int FindExact(const std::string& text) const;
  TCanvas* Canvas();  // valid inside OnDrawItem
  TRect ItemRect(int index) const;

  TDrawItemEvent OnDrawItem;
  TKeyEvent OnKeyDown;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  QItemSelectionModel::SelectionFlags selectionCommand(
      const QModelIndex& index, const QEvent* event = nullptr) const override;
  void ColorChanged() override;
  void FontChanged() override;

 private:
  class Rows;
  class ItemStrings;
  class Delegate;
  void PaintItem(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index);
  void NotifyUserSelection(int indexBefore);
  Rows* rows_;  // the entries, owned as a child object
  std::unique_ptr<ItemStrings> items_;
  int itemHeight_ = 13;
  TListBoxStyle style_ = lbStandard;
  bool inDoubleClick_ = false;
  int indexAfterPress_ = -1;
  TCanvas* canvas_ = nullptr;
};

// The drop-down list. csOwnerDrawFixed is a list without an edit field whose rows, and the
// selected entry shown in the closed box, are drawn through OnDrawItem. OnChange fires when the
// user picks another entry (mouse, keyboard or wheel), never for a selection made from code.
class TComboBox : public QComboBox, public TControl {
 public:
  explicit TComboBox(QWidget* parent);
  ~TComboBox() override;
  TStrings* Items();
  int ItemIndex() const;
  void SetItemIndex(int index);  // from code: fires no OnChange
  int ItemHeight() const { return itemHeight_; }
  void SetItemHeight(int h);
  TComboBoxStyle Style() const { return style_; }
  void SetStyle(TComboBoxStyle style);
  int DropDownCount() const;
  void SetDropDownCount(int count);
  int FindExact(const std::string& text) const;
  TCanvas* Canvas();

  TNotifyEvent OnChange;
  TDrawItemEvent OnDrawItem;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  class ItemStrings;
  class Delegate;
  friend class ComboCodeChange;
  void PaintRow(QPainter* painter, const QRect& rect, int index, TOwnerDrawState state,
                bool focusFrame);
  std::unique_ptr<ItemStrings> items_;
  int itemHeight_ = 13;
  TComboBoxStyle style_ = csDropDown;
  int codeChanges_ = 0;  // > 0 while code changes the items or the selection
  TCanvas* canvas_ = nullptr;
};
