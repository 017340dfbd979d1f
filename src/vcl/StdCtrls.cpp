// TLabel, TEdit and TCheckBox; the list box and the combo box live in Lists.cpp.
#include "vcl/StdCtrls.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>

#include "vcl/Accessible.h"
#include "vcl/Text.h"

TLabel::TLabel(QWidget* parent) : QLabel(parent), TControl(this) {
  setTextFormat(Qt::PlainText);
  setWordWrap(false);
  SetParentColor(true);
  AdjustSize();
}

void TLabel::SetCaption(const std::string& caption) {
  caption_ = caption;
  setText(DisplayText(caption));
  AdjustSize();
  update();
  NameFocusControl();
  DescribeValue();
}

TControl* TLabel::FocusControl() const {
  return dynamic_cast<TControl*>(buddy());
}

void TLabel::SetFocusControl(TControl* control) {
  if (auto* previous = dynamic_cast<TLabel*>(FocusControl())) previous->captionLabel_ = nullptr;
  setBuddy(control ? control->Widget() : nullptr);
  NameFocusControl();
  if (auto* value = dynamic_cast<TLabel*>(control)) {
    value->captionLabel_ = this;
    value->DescribeValue();
  }
}

void TLabel::NameFocusControl() {
  if (QWidget* control = buddy()) control->setAccessibleName(AccessibleCaption(text()));
}

void TLabel::DescribeValue() {
  if (captionLabel_ && captionLabel_->buddy() == this) setAccessibleDescription(text());
}

void TLabel::SetAutoSize(bool on) {
  autoSize_ = on;
  AdjustSize();
}

void TLabel::SetTransparent(bool on) {
  transparent_ = on;
  update();
}

int TLabel::TextWidth(const std::string& text) const {
  return QFontMetrics(font()).horizontalAdvance(DisplayText(text));
}

void TLabel::FontChanged() {
  AdjustSize();
}

void TLabel::AdjustSize() {
  if (!autoSize_) return;
  const QFontMetrics metrics(font());
  // An empty caption keeps the width of a blank, so the label can still be found and clicked.
  const QString shown = text().isEmpty() ? QStringLiteral(" ") : text();
  const int w = metrics.horizontalAdvance(shown);
  const int h = metrics.height();
  if (w != width() || h != height()) SetBounds(Left(), Top(), w, h);
}

void TLabel::paintEvent(QPaintEvent* event) {
  (void)event;
  QPainter painter(this);
  if (!transparent_) painter.fillRect(rect(), ToQColor(Color()));
  const QFontMetrics metrics(font());
  painter.setFont(font());
  painter.setPen(palette().color(QPalette::WindowText));
  // At the top-left corner, one line, cut by the control's edge.
  painter.drawText(QPoint(0, metrics.ascent()), text());
}

void TLabel::mousePressEvent(QMouseEvent* event) {
  HandleMousePress(event);
}
void TLabel::mouseMoveEvent(QMouseEvent* event) {
  HandleMouseMove(event);
}
void TLabel::mouseReleaseEvent(QMouseEvent* event) {
  HandleMouseRelease(event);
}
void TLabel::mouseDoubleClickEvent(QMouseEvent* event) {
  HandleMouseDoubleClick(event);
}

void TLabel::enterEvent(QEnterEvent* event) {
  QLabel::enterEvent(event);
  HandleMouseEnter();
}

void TLabel::leaveEvent(QEvent* event) {
  QLabel::leaveEvent(event);
  HandleMouseLeave();
}

TEdit::TEdit(QWidget* parent) : QLineEdit(parent), TControl(this) {
  connect(this, &QLineEdit::textEdited, this,
          [this](const QString& text) { text_ = FromDisplayText(text); });
}

void TEdit::SetText(const std::string& text) {
  text_ = text;
  setText(DisplayText(text));
  setCursorPosition(0);  // the start of a long path shows
}

void TEdit::SetReadOnly(bool on) {
  setReadOnly(on);
}

TCheckBox::TCheckBox(QWidget* parent) : QCheckBox(parent), TControl(this) {
  InstallComponentAccessibility();
  SetParentColor(true);
  connect(this, &QCheckBox::toggled, this,
          [this](bool) { FireUserHandler(this, OnClick, static_cast<TObject*>(this)); });
}

void TCheckBox::SetCaption(const std::string& caption) {
  caption_ = caption;
  // A button text reads '&' as a mnemonic marker; the caption is shown as it stands.
  setText(DisplayText(caption).replace(QLatin1Char('&'), QLatin1String("&&")));
}

bool TCheckBox::Checked() const {
  return isChecked();
}

void TCheckBox::SetChecked(bool checked) {
  setChecked(checked);
}

void TCheckBox::FontChanged() {
  // The font colour is the caption's; the check mark keeps the desktop's colour on its white
  // box, where a white caption colour would make it vanish.
  QPalette own = palette();
  own.setColor(QPalette::Text, QApplication::palette(this).color(QPalette::Text));
  setPalette(own);
}
