// The text lists over a control's entries (the rows of a list box or a combo box, the cells of a
// grid column): the index checks and the batch's single repaint, around what each control does
// its own way.
#pragma once

#include <string>

#include "vcl/Classes.h"

class QWidget;

class ControlStrings : public TStrings {
 public:
  std::string Strings(int index) const final;  // throws Exception when out of range

 protected:
  explicit ControlStrings(QWidget* control) : control_(control) {}
  // The text of entry `index`, which is in range.
  virtual std::string Text(int index) const = 0;
  // Shows the entries again after a batch.
  virtual void Repaint() = 0;
  // The control does not repaint during a batch, once at its end.
  void SetUpdateState(bool updating) final;

 private:
  QWidget* control_;
};

// The entries of a list: a text can go anywhere from the first place to after the last.
class ItemListStrings : public ControlStrings {
 public:
  int Add(const std::string& text) final;
  void Insert(int index, const std::string& text) final;  // throws Exception when out of range

 protected:
  using ControlStrings::ControlStrings;
  // Puts `text` at `index`, which is in range.
  virtual void InsertText(int index, const std::string& text) = 0;
};
