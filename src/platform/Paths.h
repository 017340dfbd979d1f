// Current directory and full path.
#pragma once

#include <string>

namespace platform {

std::string GetCurrentDir();  // no closing '/' except for "/"
bool SetCurrentDir(const std::string& path);
// Lexical: joins, drops ".", resolves ".." (never above the drive part) and repeated slashes,
// keeps a closing '/'. Links are not resolved.
std::string FullPath(const std::string& path);

}  // namespace platform
