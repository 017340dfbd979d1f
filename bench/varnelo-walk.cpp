// varnelo-walk [--threads N] [--size-on-disk] [--count-links] DIR: walks DIR with the program's
// own engine and prints "bytes files directories" on one line, for benchmarks and cross-checks;
// on stderr, how many directories could not be read and how many entries vanished during the
// walk, when any did, and then it exits with status 1, as du does.
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/DirEntries.h"
#include "platform/TreeWalk.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: varnelo-walk [--threads N] [--size-on-disk] [--count-links] [--] DIR\n"
               "Prints the bytes, files and directories below DIR, separated by blanks.\n"
               "Bytes are the files' listed sizes, a file of several hard links counted once.\n"
               "--size-on-disk  the space taken on disk instead, the directories' own\n"
               "                included (what du -s -B1 -x gives)\n"
               "--count-links   a file of several hard links counted at each of its names\n"
               "--threads N     walks with N threads (1: on one thread); by default one per\n"
               "                CPU the process may use, and more while the walk waits on\n"
               "                the disk\n"
               "Exits with status 1 when part of the tree could not be read.\n");
  return 2;
}

// A whole decimal number from 1 to 1024.
bool ParseThreads(const char* text, unsigned& threads) {
  char* end = nullptr;
  errno = 0;
  const unsigned long value = std::strtoul(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || text[0] == '-' || value < 1 || value > 1024)
    return false;
  threads = static_cast<unsigned>(value);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  platform::WalkOptions options;
  bool sizeOnDisk = false;
  // Options first; what begins with "--" and is none of them (--help too) gets the usage, and
  // "--" ends them.
  int arg = 1;
  for (; arg < argc && std::strncmp(argv[arg], "--", 2) == 0; ++arg) {
    if (std::strcmp(argv[arg], "--") == 0) {
      ++arg;
      break;
    }
    if (std::strcmp(argv[arg], "--threads") == 0) {
      if (arg + 1 == argc || !ParseThreads(argv[arg + 1], options.Threads)) return Usage();
      ++arg;
    } else if (std::strcmp(argv[arg], "--size-on-disk") == 0) {
      sizeOnDisk = true;
    } else if (std::strcmp(argv[arg], "--count-links") == 0) {
      options.Links = platform::LinkRule::EveryLink;
    } else {
      return Usage();
    }
  }
  if (arg + 1 != argc || argv[arg][0] == '\0') return Usage();
  const char* given = argv[arg];
  // The engine follows no link on the way to its start; a link the user names (DIR itself, or
  // one on its way) is meant, and is resolved here. A path past the system's limit cannot be
  // resolved and is taken as it is.
  std::string dir = given;
  if (char* resolved = realpath(given, nullptr)) {
    dir = resolved;
    std::free(resolved);
  } else if (errno != ENAMETOOLONG) {
    std::fprintf(stderr, "varnelo-walk: %s: %s\n", given, std::strerror(errno));
    return 1;
  }
  if (dir.back() != '/') dir += '/';

  // The walk itself absorbs every failure; the tool should not pass off a typo as an empty tree.
  int fd = platform::OpenDirectory(dir);
  if (fd < 0) {
    std::fprintf(stderr, "varnelo-walk: %s: %s\n", given, std::strerror(errno));
    return 1;
  }
  close(fd);

  platform::WalkFigures totals;
  platform::WalkTree(dir, totals, options);
  std::printf("%" PRId64 " %" PRId32 " %" PRId32 "\n", sizeOnDisk ? totals.DiskBytes : totals.Bytes,
              totals.Files, totals.Dirs);
  // What the totals leave out; QT_LOGGING_RULES="platform.walk.info=true" names each place.
  if (totals.Unreadable == 0 && totals.Vanished == 0) return 0;
  std::fflush(stdout);
  std::fprintf(stderr, "varnelo-walk: left out: %" PRId32 " not readable, %" PRId32 " vanished\n",
               totals.Unreadable, totals.Vanished);
  return 1;
}
