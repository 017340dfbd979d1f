// Shell services: the program-wide small-icon list, the icons of directories, and links.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/Drives.h"

class QPixmap;

namespace platform {

// What the icon of a listed entry shows. It is decided where the entry is listed, off the GUI
// thread, and kept with the entry: drawing turns it into an icon without asking any disk.
enum class IconKind { None, Folder, Home, HardDisk, RemovableMedia, Optical, Remote };

// The icon of a directory that a listing found, or that is shown as the current one: a drive root
// by the type the drive table keeps, the home directory its own, any other directory a folder;
// none for the empty path. Reads only the environment and the drive table, never the directory
// itself (a stat of a share whose server is gone would hang), so any thread may ask.
IconKind DirectoryIconKind(const std::string& path);

// DirectoryIconKind for the many directories of one listing: the drive list and the home
// directory are looked up once, when it is made, not for each directory (asking the drive list
// costs a look at the mount table each time).
class DirectoryIcons {
 public:
  DirectoryIcons();
  IconKind Of(const std::string& path) const;

 private:
  std::vector<std::string> drives_;  // each with its closing '/'
  std::string home_;                 // without its closing '/'; empty when unknown
};
// The icon of a drive of that type.
IconKind DriveIconKind(DriveKind type);

// The program-wide list of 16-pixel icons, which image lists share by its handle. Its icons are
// loaded once, when it is first asked for.
class SmallIconList;
// The handle of that list; null when no icons are available. GUI thread only.
SmallIconList* SystemSmallImageList();
// Index of a kind's icon in that list; 0 means "no icon" (IconKind::None, or an icon that neither
// the theme nor the style has). GUI thread only; it reads no file.
int SmallIconIndex(IconKind kind);
// The icon with that index (null pixmap for 0 or an unknown index).
QPixmap SmallIcon(int index);
int SmallIconSize();
// Number of entries of the list, index 0 ("no icon") included.
int SmallIconCount();

// Opens a link with the desktop's handler, without a shell; the result is not looked at.
void OpenLink(const std::string& url);
// The file URL of `path` that gives back its bytes exactly: every byte but the unreserved ones
// and '/' percent-encoded, so that a name with blanks, quotes or invalid UTF-8 survives.
std::string FileUrl(const std::string& path);
// Opens the directory `dir` in the desktop's file manager: OpenLink of its file URL.
void OpenInFileManager(const std::string& dir);
// Test seam: receives the links instead of opening them. Empty restores.
void SetLinkOpener(std::function<void(const std::string&)> opener);

}  // namespace platform
