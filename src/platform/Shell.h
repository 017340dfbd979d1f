// Shell services: the program-wide small-icon list, icon indices of paths, and links.
#pragma once

#include <functional>
#include <string>

class QPixmap;

namespace platform {

// The program-wide list of 16-pixel icons, which image lists share by its handle.
class SmallIconList;
// The handle of that list; null when no icons are available.
SmallIconList* SystemSmallImageList();
// Index of a path's icon in that list; 0 means "no icon" (a path that does not exist).
int SmallIconIndex(const std::string& path);
// The icon with that index (null pixmap for 0 or an unknown index).
QPixmap SmallIcon(int index);
int SmallIconSize();
// Number of entries of the list so far, index 0 ("no icon") included; it grows as paths of new
// kinds are asked for.
int SmallIconCount();

// Opens a link with the desktop's handler, without a shell; the result is not looked at.
void OpenLink(const std::string& url);
// Test seam: receives the links instead of opening them. Empty restores.
void SetLinkOpener(std::function<void(const std::string&)> opener);

}  // namespace platform
