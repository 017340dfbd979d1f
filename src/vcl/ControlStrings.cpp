/*
 * Checks an entry index or insertion place before calling the control's own Text or InsertText:
 * reading accepts 0 to Count() - 1, while inserting also accepts Count(), which appends.
 */
#include "vcl/ControlStrings.h"

#include <QWidget>

std::string ControlStrings::Strings(int index) const {
  if (index < 0 || index >= Count()) ThrowListIndexError(index);
  return Text(index);
}

void ControlStrings::SetUpdateState(bool updating) {
  control_->setUpdatesEnabled(!updating);
  if (!updating) Repaint();
}

int ItemListStrings::Add(const std::string& text) {
  const int index = Count();
  InsertText(index, text);
  return index;
}

void ItemListStrings::Insert(int index, const std::string& text) {
  if (index < 0 || index > Count()) ThrowListIndexError(index);
  InsertText(index, text);
}
