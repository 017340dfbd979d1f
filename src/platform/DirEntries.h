// Opening directories and telling the entries of a listing apart: the one rule that the
// directory search and the walk share, so that the two never disagree on what a subdirectory is.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

enum class OpenFor {
  Listing,  // read the directory's entries
  Query     // ask about the directory or its file system only: needs no read permission
};

// Opens a directory without following a link at any step of its path, also when the path is
// longer than the system's path limit. The paths the program builds hold no links (the current
// directory, the mount table and listed names are all resolved), so a link met on the way was
// put there since, and whatever it points at is not what was listed. -1 when it cannot be
// opened.
int OpenDirectory(const std::string& path, OpenFor purpose = OpenFor::Listing);

// "." and "..", which name no entry of the directory's own.
inline bool IsDotOrDotDot(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

enum class EntryKind {
  Directory,  // a subdirectory of the same mount
  File,       // anything else that is counted: files, links, fifos, sockets, devices
  OtherMount  // the root of another mount or an automount point: neither listed nor counted
};

// Which mount a directory lies on, as far as the system tells: a mount id where it has them,
// else only the device, which a second mount of the same file system shares.
struct MountIdentity {
  bool HasMountId = false;
  std::uint64_t MountId = 0;
  dev_t Dev = 0;
};

// What the stat that tells a listed entry's kind gave besides. For a file or link, all of it;
// for a directory, its own blocks (asked of the system's cache only, so a share is not asked).
struct EntryFacts {
  std::int64_t Size = 0;       // the apparent size of a file or link, else 0
  std::int64_t DiskBytes = 0;  // st_blocks x 512 of a file, link or directory, else 0
  // A file or link of several hard links: how many, and (Inode with Dev) which file it is. A file
  // of one link, or one that cannot be told apart from others, has Links 1 and nothing more.
  std::uint32_t Links = 1;
  std::uint64_t Inode = 0;
  dev_t Dev = 0;
};

// The entries of directories that lie on one mount: a listed directory's, or every directory's
// of a walk, which never leaves the mount it starts on. A subdirectory that is the root of
// another mount (another file system, a second mount of the same one, an automount point) is
// told by a stat that opens nothing, and is no subdirectory here: it belongs to another drive.
class MountScope {
 public:
  // Takes the mount of the directory `fd`. False when the directory cannot be asked.
  // `diskBytes`, when given, gets the space the directory itself takes (st_blocks x 512).
  bool Start(int fd, std::int64_t* diskBytes = nullptr);

  // What the entry `name` of the directory `fd` is, from `type` (the listing's d_type) where that
  // is enough; `facts` gets what the stat told of it (fifos, sockets and devices are not asked:
  // nothing). The entry is never opened, no link is followed and no automount fires; a mount
  // point's own file system (a share that may not answer) is not asked. An entry that cannot be
  // asked about is a file of unknown size, and `error` (when given) gets the reason (ENOENT: gone
  // since it was listed).
  EntryKind Classify(int fd, const char* name, unsigned char type, EntryFacts& facts,
                     int* error = nullptr) const;

  // Opens the subdirectory `name` of the directory `fd` for listing; refuses a link or another
  // mount put in its place since it was listed. -1 with errno set (EXDEV: another mount).
  int OpenSubdirectory(int fd, const char* name) const;

 private:
  MountIdentity mount_;
};

// Test seam: sees the name or path of every directory the listing, the walk and the drive
// queries open, before it is opened. Empty restores. It must not open directories itself.
void SetOpenObserver(std::function<void(std::string_view name)> observer);

}  // namespace platform
