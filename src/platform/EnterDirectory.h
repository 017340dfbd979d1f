// Entering a directory that the user names: their path may hold links, and may lead to a disk
// that does not answer.
#pragma once

#include <string>

namespace platform {

// What came of entering a directory.
struct EnteredDirectory {
  bool Entered = false;
  std::string Failure;    // why not, for a message: the system's reason, or that a disk is silent
  bool NoAnswer = false;  // a disk did not answer in time
};

// Makes `path` the process's current directory, resolved against the current one with every link
// on its way followed, when it is a directory that can be opened for listing. Each name is looked
// up through CallDiskBlocking on the mount that holds it (known only once the links before it are
// followed), so a disk that does not answer fails the call at the disk deadline and leaves the
// current directory as it was, also when that disk answers later on. It blocks the calling thread
// meanwhile: for the start-up, before any window exists.
EnteredDirectory EnterDirectory(const std::string& path);

}  // namespace platform
