#include "platform/Shell.h"

#include <pwd.h>
#include <unistd.h>

#include <QApplication>
#include <QByteArray>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QStyle>
#include <QUrl>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <mutex>
#include <vector>

#include "platform/Drives.h"
#include "platform/Paths.h"

namespace platform {

namespace {

constexpr int kIconSize = 16;
constexpr const char* kThemeDir = "/usr/share/icons";
constexpr const char* kTheme = "Adwaita";

// Each kind's icon in the theme, and Qt's own for a theme that lacks it.
struct KindIcon {
  IconKind Kind;
  const char* ThemeName;
  QStyle::StandardPixmap Standard;
};
constexpr KindIcon kKindIcons[] = {
    {IconKind::Folder, "folder", QStyle::SP_DirIcon},
    {IconKind::Home, "user-home", QStyle::SP_DirHomeIcon},
    {IconKind::HardDisk, "drive-harddisk", QStyle::SP_DriveHDIcon},
    {IconKind::RemovableMedia, "drive-removable-media", QStyle::SP_DriveFDIcon},
    {IconKind::Optical, "media-optical", QStyle::SP_DriveCDIcon},
    {IconKind::Remote, "folder-remote", QStyle::SP_DriveNetIcon},
};
static_assert(static_cast<int>(IconKind::Folder) == 1 &&
                  static_cast<int>(IconKind::Remote) == static_cast<int>(std::size(kKindIcons)),
              "index 0 is no icon, then one for each kind");

}  // namespace

// The program-wide list of small icons: index 0 is "no icon", then one icon for each kind, at the
// kind's value, loaded once when the list is made (drawing never reads a theme file). A kind that
// neither the theme nor the style has keeps a null icon there.
class SmallIconList {
 public:
  SmallIconList() : icons_(std::size(kKindIcons) + 1) {
    for (const KindIcon& kind : kKindIcons)
      icons_[static_cast<std::size_t>(kind.Kind)] = Load(kind);
  }

  QPixmap Icon(int index) const {
    if (index <= 0 || index >= static_cast<int>(icons_.size())) return QPixmap();
    return icons_[static_cast<std::size_t>(index)];
  }

  bool Has(int index) const { return !Icon(index).isNull(); }
  int Count() const { return static_cast<int>(icons_.size()); }

 private:
  static QPixmap Load(const KindIcon& kind) {
    QIcon icon = QIcon::fromTheme(QString::fromLatin1(kind.ThemeName));
    if (icon.isNull()) icon = StyleIcon(kind.Standard);
    if (icon.isNull()) return QPixmap();
    const qreal ratio = qGuiApp->devicePixelRatio();
    QPixmap pixmap = icon.pixmap(QSize(kIconSize, kIconSize), ratio);
    if (pixmap.isNull()) return pixmap;
    const int device = qRound(kIconSize * ratio);
    if (pixmap.width() != device || pixmap.height() != device) {
      pixmap = pixmap.scaled(device, device, Qt::KeepAspectRatio, Qt::SmoothTransformation);
      pixmap.setDevicePixelRatio(ratio);
    }
    return pixmap;
  }

  static QIcon StyleIcon(QStyle::StandardPixmap standard) {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (app == nullptr) return QIcon();
    return QApplication::style()->standardIcon(standard);
  }

  std::vector<QPixmap> icons_;
};

namespace {

bool GuiAvailable() {
  return qobject_cast<QGuiApplication*>(QCoreApplication::instance());
}

// Under the offscreen and bare X11 platforms Qt knows no icon theme until told where to look.
void PrepareIconTheme() {
  QStringList paths = QIcon::themeSearchPaths();
  if (!paths.contains(QString::fromLatin1(kThemeDir))) {
    paths.append(QString::fromLatin1(kThemeDir));
    QIcon::setThemeSearchPaths(paths);
  }
  const QString theme = QIcon::themeName();
  if (theme.isEmpty() || theme == QLatin1String("hicolor"))
    QIcon::setThemeName(QString::fromLatin1(kTheme));
  else if (QIcon::fallbackThemeName().isEmpty() ||
           QIcon::fallbackThemeName() == QLatin1String("hicolor"))
    QIcon::setFallbackThemeName(QString::fromLatin1(kTheme));
}

SmallIconList* List() {
  if (!GuiAvailable()) return nullptr;
  // Made once, on the GUI thread, and kept as long as the process.
  static SmallIconList* list = [] {
    PrepareIconTheme();
    return new SmallIconList;
  }();
  return list;
}

// Asked by the threads that list and measure directories, maybe two at once: the reentrant
// lookup.
std::string HomeDirectory() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
  passwd entry{};
  passwd* user = nullptr;
  std::vector<char> buffer(16384);
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &user) == 0 && user != nullptr &&
      user->pw_dir != nullptr)
    return user->pw_dir;
  return std::string();
}

std::mutex g_openerMutex;
std::function<void(const std::string&)> g_linkOpener;

}  // namespace

IconKind DriveIconKind(DriveKind type) {
  switch (type) {
    case DRIVE_REMOVABLE:
      return IconKind::RemovableMedia;
    case DRIVE_CDROM:
      return IconKind::Optical;
    case DRIVE_REMOTE:
      return IconKind::Remote;
    default:
      return IconKind::HardDisk;
  }
}

IconKind DirectoryIconKind(const std::string& path) {
  return DirectoryIcons().Of(path);
}

DirectoryIcons::DirectoryIcons() : drives_(LogicalDrives()) {
  for (std::string& drive : drives_) drive = WithClosingSlash(drive);
  if (const std::string home = HomeDirectory(); !home.empty()) home_ = WithoutClosingSlash(home);
}

IconKind DirectoryIcons::Of(const std::string& path) const {
  if (path.empty()) return IconKind::None;
  const std::string directory = WithoutClosingSlash(path);
  const std::string root = WithClosingSlash(directory);
  if (std::find(drives_.begin(), drives_.end(), root) != drives_.end())
    return DriveIconKind(GetDriveType(root));
  if (!home_.empty() && directory == home_) return IconKind::Home;
  return IconKind::Folder;
}

SmallIconList* SystemSmallImageList() {
  SmallIconList* list = List();
  if (list == nullptr) return nullptr;
  if (SmallIconIndex(IconKind::Folder) == 0) return nullptr;  // neither theme nor style
  return list;
}

int SmallIconIndex(IconKind kind) {
  SmallIconList* list = List();
  if (list == nullptr) return 0;
  const int index = static_cast<int>(kind);
  return list->Has(index) ? index : 0;
}

QPixmap SmallIcon(int index) {
  SmallIconList* list = List();
  return list == nullptr ? QPixmap() : list->Icon(index);
}

int SmallIconSize() {
  return kIconSize;
}

int SmallIconCount() {
  SmallIconList* list = List();
  return list == nullptr ? 0 : list->Count();
}

void OpenLink(const std::string& url) {
  std::function<void(const std::string&)> opener;
  {
    std::lock_guard<std::mutex> lock(g_openerMutex);
    opener = g_linkOpener;
  }
  if (opener) {
    opener(url);
    return;
  }
  // Hands the link to xdg-open as one argument; no shell ever sees it.
  QDesktopServices::openUrl(
      QUrl(QString::fromUtf8(url.data(), static_cast<qsizetype>(url.size()))));
}

std::string FileUrl(const std::string& path) {
  // The bytes as they are: a QString (QUrl::fromLocalFile) would lose those that are no UTF-8.
  return "file://" + QByteArray::fromStdString(path).toPercentEncoding("/").toStdString();
}

void OpenInFileManager(const std::string& dir) {
  OpenLink(FileUrl(dir));
}

void SetLinkOpener(std::function<void(const std::string&)> opener) {
  std::lock_guard<std::mutex> lock(g_openerMutex);
  g_linkOpener = std::move(opener);
}

}  // namespace platform
