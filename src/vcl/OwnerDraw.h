// Helpers shared by the owner-drawn list box, combo box and grid.
#pragma once

#include <QByteArray>
#include <QRect>
#include <QVariant>
#include <Qt>
#include <functional>
#include <string>

#include "vcl/Graphics.h"

// Item data role under which lists and the grid keep an entry's raw bytes.
constexpr int kRawTextRole = Qt::UserRole + 0x100;

inline QVariant RawTextData(const std::string& raw) {
  return QByteArray(raw.data(), static_cast<qsizetype>(raw.size()));
}

inline std::string RawTextOf(const QVariant& data) {
  const QByteArray bytes = data.toByteArray();
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

inline TRect ToTRect(const QRect& rect) {
  return TRect{rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
}

// Runs an owner-draw handler inside a paint event. An exception is not shown from inside the
// paint (a modal box there would repaint the same control and fail again, box over box): it goes
// to the application's exception box right after the paint, one box at a time.
void RunDrawHandler(const std::function<void()>& handler);
