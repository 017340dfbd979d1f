/*
 * Draws icons from the program-wide small icon list; the attached handle only switches this on or
 * off, since size, count and pictures come from platform calls that don't take it.
 */
#include "vcl/ImgList.h"

#include <QPainter>
#include <QPixmap>

#include "platform/Shell.h"

TImageList::TImageList(QObject* owner) : QObject(owner) {}

void TImageList::SetName(const std::string& name) {
  setObjectName(QString::fromStdString(name));
}

void TImageList::SetHandle(platform::SmallIconList* handle) {
  // The pointer is kept but never freed here; null brings Count back to 0.
  handle_ = handle;
}

int TImageList::Width() const {
  return handle_ != nullptr ? platform::SmallIconSize() : kDefaultSize;
}

int TImageList::Height() const {
  return handle_ != nullptr ? platform::SmallIconSize() : kDefaultSize;
}

int TImageList::Count() const {
  return handle_ != nullptr ? platform::SmallIconCount() : 0;
}

void TImageList::Draw(TCanvas* canvas, int x, int y, int index) const {
  if (handle_ == nullptr || canvas == nullptr || canvas->Painter() == nullptr) return;
  const QPixmap icon = platform::SmallIcon(index);
  if (icon.isNull()) return;  // index 0 is "no icon"
  // The icons carry their own transparency: only the picture itself covers the row.
  const int size = platform::SmallIconSize();
  // Drawing into a square target scales a pixmap of another size to fit Width and Height.
  canvas->Painter()->drawPixmap(QRect(x, y, size, size), icon);
}
