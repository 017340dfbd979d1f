// The process's current directory, kept where the program stands. A process has one current
// directory for all its threads, and a change of it may wait on a disk that does not answer: so
// the changes asked for are one sequence in which the newest wins. A directory is entered once
// its disk has answered, and only while nothing newer has been asked for; until then the process
// stays where it was, and an older change whose disk answers last never moves it.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// One change of the current directory asked for.
struct CurrentDirRequest {
  std::uint64_t Id = 0;
  std::string Path;  // absolute, without a closing '/' (but "/")
};

// Makes `path` (absolute) the directory the process is to be in from now on: every change asked
// for before is dropped, also one still waiting on its disk. Asks no disk: when the process is
// there already, that settles it; else FollowCurrentDir does the change.
CurrentDirRequest RequestCurrentDir(const std::string& path);

// Carries out `request` unless a newer one has been asked for: first asks its directory as a
// change of directory would (each name on the way, and the right to enter it) without moving
// the process, and then, if it is still the newest, moves the process there. Blocks while the
// disk does not answer: for a disk thread. 0 once the process is there; the system's error when
// the directory cannot be entered (the process stays where it was); ECANCELED when a newer
// request came first.
int FollowCurrentDir(const CurrentDirRequest& request);

}  // namespace platform
