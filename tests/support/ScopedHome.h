// The home directory a test needs: HOME set while one lives, and put back as it was (or unset, if
// it was) when it goes. The program reads HOME where it decides a directory's icon.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace testsupport {

class ScopedHome {
 public:
  explicit ScopedHome(const std::string& home) { Set(home); }
  ~ScopedHome() {
    if (before_)
      setenv("HOME", before_->c_str(), 1);
    else
      unsetenv("HOME");
  }
  ScopedHome(const ScopedHome&) = delete;
  ScopedHome& operator=(const ScopedHome&) = delete;

  void Set(const std::string& home) { setenv("HOME", home.c_str(), 1); }

 private:
  std::optional<std::string> before_ = Saved();

  static std::optional<std::string> Saved() {
    const char* home = std::getenv("HOME");
    return home != nullptr ? std::optional<std::string>(home) : std::nullopt;
  }
};

}  // namespace testsupport
