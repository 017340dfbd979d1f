#include "platform/Shell.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QIcon>
#include <QMimeDatabase>
#include <QPixmap>
#include <QStyle>
#include <QUrl>

#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/BlockingDiskCalls.h"
#include "platform/Drives.h"
#include "platform/Paths.h"

namespace platform {

namespace {

constexpr int kIconSize = 16;
constexpr const char* kThemeDir = "/usr/share/icons";
constexpr const char* kTheme = "Adwaita";

}  // namespace

// The program-wide list of small icons. Index 0 is "no icon"; an icon name gets its index the
// first time it is asked for and keeps it, so indices handed out stay valid.
class SmallIconList {
 public:
  SmallIconList() : icons_(1) {}

  int IndexOf(const QString& name) {
    const auto known = indices_.find(name);
    if (known != indices_.end()) return known->second;
    const QPixmap pixmap = Load(name);
    int index = 0;
    if (!pixmap.isNull()) {
      icons_.push_back(pixmap);
      index = static_cast<int>(icons_.size()) - 1;
    }
    indices_.emplace(name, index);
    return index;
  }

  QPixmap Icon(int index) const {
    if (index <= 0 || index >= static_cast<int>(icons_.size())) return QPixmap();
    return icons_[static_cast<std::size_t>(index)];
  }

  int Count() const { return static_cast<int>(icons_.size()); }

 private:
  static QPixmap Load(const QString& name) {
    QIcon icon = QIcon::fromTheme(name);
    if (icon.isNull()) icon = StyleIcon(name);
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

  // Qt's own icons, for a theme that lacks one of ours.
  static QIcon StyleIcon(const QString& name) {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (app == nullptr) return QIcon();
    static const std::map<QString, QStyle::StandardPixmap> kStandard = {
        {"folder", QStyle::SP_DirIcon},
        {"user-home", QStyle::SP_DirHomeIcon},
        {"drive-harddisk", QStyle::SP_DriveHDIcon},
        {"drive-removable-media", QStyle::SP_DriveFDIcon},
        {"media-optical", QStyle::SP_DriveCDIcon},
        {"folder-remote", QStyle::SP_DriveNetIcon},
        {"text-x-generic", QStyle::SP_FileIcon},
        {"application-x-executable", QStyle::SP_FileIcon},
    };
    const auto standard = kStandard.find(name);
    if (standard == kStandard.end()) return QIcon();
    return QApplication::style()->standardIcon(standard->second);
  }

  std::vector<QPixmap> icons_;
  std::map<QString, int> indices_;
};

namespace {

bool GuiAvailable() {
  return qobject_cast<QGuiApplication*>(QCoreApplication::instance());
}

// Under the offscreen and bare X11 platforms Qt knows no icon theme until told where to look.
void PrepareIconTheme() {
  static bool prepared = false;
  if (prepared) return;
  prepared = true;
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
  PrepareIconTheme();
  static SmallIconList* list = new SmallIconList;  // lives as long as the process
  return list;
}

std::string HomeDirectory() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
  if (const passwd* user = getpwuid(getuid()); user != nullptr && user->pw_dir != nullptr)
    return user->pw_dir;
  return std::string();
}

const char* DriveIconName(DriveKind driveType) {
  switch (driveType) {
    case DRIVE_REMOVABLE:
      return "drive-removable-media";
    case DRIVE_CDROM:
      return "media-optical";
    case DRIVE_REMOTE:
      return "folder-remote";
    default:
      return "drive-harddisk";
  }
}

const char* SpecialFileMimeType(mode_t mode) {
  if (S_ISCHR(mode)) return "inode/chardevice";
  if (S_ISBLK(mode)) return "inode/blockdevice";
  if (S_ISFIFO(mode)) return "inode/fifo";
  if (S_ISSOCK(mode)) return "inode/socket";
  return nullptr;
}

// A file's icon by its name only: reading its contents could block on a fifo or a slow share.
int FileIconIndex(SmallIconList& list, const std::string& path, const struct stat& st) {
  static QMimeDatabase database;
  QMimeType mime;
  if (const char* special = SpecialFileMimeType(st.st_mode)) {
    mime = database.mimeTypeForName(QString::fromLatin1(special));
  } else {
    const QList<QMimeType> types = database.mimeTypesForFileName(QString::fromUtf8(LastName(path)));
    if (!types.isEmpty()) mime = types.first();
  }
  if (mime.isValid()) {
    if (const int index = list.IndexOf(mime.iconName())) return index;
    if (const int index = list.IndexOf(mime.genericIconName())) return index;
  }
  const bool executable = S_ISREG(st.st_mode) && (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH));
  if (executable && !mime.isValid())
    if (const int index = list.IndexOf(QStringLiteral("application-x-executable"))) return index;
  return list.IndexOf(QStringLiteral("text-x-generic"));
}

// What a path is, a link taken for what it points at where that can be asked. The POSIX calls take
// the name's bytes as they are; Qt's file classes drop invalid UTF-8.
std::optional<struct stat> StatFollowingLink(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return std::nullopt;
  if (S_ISLNK(st.st_mode)) {
    struct stat target;
    if (stat(path.c_str(), &target) == 0) st = target;
  }
  return st;
}

std::mutex g_openerMutex;
std::function<void(const std::string&)> g_linkOpener;

}  // namespace

SmallIconList* SystemSmallImageList() {
  SmallIconList* list = List();
  if (list == nullptr) return nullptr;
  if (list->IndexOf(QStringLiteral("folder")) == 0) return nullptr;  // neither theme nor style
  return list;
}

int SmallIconIndex(const std::string& path) {
  SmallIconList* list = List();
  if (list == nullptr || path.empty()) return 0;
  // A drive's icon comes from the type the drive list keeps: a stat of the root of a share
  // whose server is gone would hang.
  const std::string directory = WithoutClosingSlash(path);
  const std::string root = WithClosingSlash(directory);
  if (IsDriveRoot(root))
    return list->IndexOf(QString::fromLatin1(DriveIconName(GetDriveType(root))));
  // Asked on a disk thread for a short while: a painting window must not wait long on a disk
  // that does not answer (and one that has a call stuck is not asked at all: no icon).
  const std::optional<std::optional<struct stat>> answer =
      CallDiskBlocking<std::optional<struct stat>>(
          path, [path] { return StatFollowingLink(path); }, CurrentDiskTimings().QuickDeadline);
  if (!answer || !*answer) return 0;
  const struct stat& st = **answer;
  if (S_ISDIR(st.st_mode)) {
    const std::string home = HomeDirectory();
    if (!home.empty() && directory == WithoutClosingSlash(home))
      return list->IndexOf(QStringLiteral("user-home"));
    return list->IndexOf(QStringLiteral("folder"));
  }
  return FileIconIndex(*list, path, st);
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

void SetLinkOpener(std::function<void(const std::string&)> opener) {
  std::lock_guard<std::mutex> lock(g_openerMutex);
  g_linkOpener = std::move(opener);
}

}  // namespace platform
