// Current directory, full path, and the parts of a path.
#pragma once

#include <string>

namespace platform {

std::string GetCurrentDir();  // no closing '/' except for "/"
// Changes the process's directory at once; true when it is `path` afterwards. The program changes
// it through ProcessDirectory.h, which keeps the newest change in place whatever its disks do.
bool SetCurrentDir(const std::string& path);
// Lexical: joins, drops ".", resolves ".." (never above the drive part) and repeated slashes,
// keeps a closing '/'. Links are not resolved.
std::string FullPath(const std::string& path);

// The one place for the closing '/', the last name of a path and the joining of a directory's name
// to its parent.
// `path` ending in one '/' ("" gives "/").
std::string WithClosingSlash(const std::string& path);
// `path` without its closing '/'s ("/" stays "/").
std::string WithoutClosingSlash(std::string path);
// The last name in `path`, its closing '/' not counted: "/a/b/" and "/a/b" give "b", "/" gives "".
std::string LastName(const std::string& path);
// The directory `name` (a name as a listing gives it, or "..") inside the directory `dir`, ending
// in '/': "/a/" or "/a" and "b" give "/a/b/"; an empty name gives `dir` itself with its closing
// '/'.
std::string SubdirectoryPath(const std::string& dir, const std::string& name);
// A path without a closing '/' less its last name and the '/' before it: "/a/b" gives "/a"; a
// name directly under "/" or without any '/' is kept as it is.
std::string ParentPath(const std::string& path);

}  // namespace platform
