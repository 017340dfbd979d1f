// varnelo-walk DIR: walks DIR with the program's own engine and prints
// "bytes files directories" on one line, for benchmarks and cross-checks.
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/DirEntries.h"
#include "platform/TreeWalk.h"

int main(int argc, char** argv) {
  if (argc != 2 || argv[1][0] == '\0' || std::strcmp(argv[1], "--help") == 0) {
    std::fprintf(stderr,
                 "usage: varnelo-walk DIR\n"
                 "Prints the bytes, files and directories below DIR, separated by blanks.\n");
    return 2;
  }
  // The engine follows no link on the way to its start; a link the user names (DIR itself, or
  // one on its way) is meant, and is resolved here. A path past the system's limit cannot be
  // resolved and is taken as it is.
  std::string dir = argv[1];
  if (char* resolved = realpath(argv[1], nullptr)) {
    dir = resolved;
    std::free(resolved);
  } else if (errno != ENAMETOOLONG) {
    std::fprintf(stderr, "varnelo-walk: %s: %s\n", argv[1], std::strerror(errno));
    return 1;
  }
  if (dir.back() != '/') dir += '/';

  // The walk itself absorbs every failure; the tool should not pass off a typo as an empty tree.
  int fd = platform::OpenDirectory(dir);
  if (fd < 0) {
    std::fprintf(stderr, "varnelo-walk: %s: %s\n", argv[1], std::strerror(errno));
    return 1;
  }
  close(fd);

  platform::WalkTotals totals;
  platform::WalkTree(dir, totals);
  std::printf("%" PRId64 " %" PRId32 " %" PRId32 "\n", totals.Bytes, totals.Files, totals.Dirs);
  return 0;
}
