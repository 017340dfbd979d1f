// Opening directories and telling the entries of a listing apart: the one rule that the
// directory search and the walk share, so that the two never disagree on what a subdirectory is.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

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
// another mount (another file system, a second mount of the same one, an automount point) is no
// subdirectory here: it belongs to another drive. That is told by a stat that opens nothing, or,
// for the entries of one directory whose path is known (KnowMountsOf), by the mount table, which
// asks the directory's file system nothing: on a slow share a stat of each entry is a request.
// The walk and the listing follow this one rule; the walk, whose directories' paths it does not
// keep, always stats.
class MountScope {
 public:
  // Takes the mount of the directory `fd`. False when the directory cannot be asked.
  // `diskBytes`, when given, gets the space the directory itself takes (st_blocks x 512).
  bool Start(int fd, std::int64_t* diskBytes = nullptr);

  // Lets the mount table tell which entries of the directory at `path` (the one that Start was
  // given, an absolute path without links) are mount points: a listed directory that no mount of
  // the table stands on is a subdirectory without being asked about (KindFromListing). Not where
  // the file system mounts by itself what the table does not show yet (autofs, the referrals of
  // NFS and SMB, virtiofs submounts, debugfs's tracing), nor where the table cannot be read or
  // is not the directory's own (the mount it puts the path on is not the one Start found).
  void KnowMountsOf(const std::string& path);

  // What the listing alone tells of an entry, where that is enough: the kind of a fifo, socket or
  // device (a file that takes nothing), of a file or link when its sizes are not wanted, of a
  // directory the mount table vouches for (KnowMountsOf). Nothing when it has to be asked about
  // (Classify).
  std::optional<EntryKind> KindFromListing(const char* name, unsigned char type,
                                           bool sizesWanted) const;

  // What the entry `name` of the directory `fd` is, from `type` (the listing's d_type) where that
  // is enough; `facts` gets what the stat told of it (fifos, sockets and devices are not asked:
  // nothing). The entry is never opened, no link is followed and no automount fires; a mount
  // point's own file system (a share that may not answer) is not asked. An entry that cannot be
  // asked about is a file of unknown size, and `error` (when given) gets the reason (ENOENT: gone
  // since it was listed).
  // Without `sizesWanted` only the kind is asked for: a file's facts stay empty. Safe to call from
  // several threads at once.
  EntryKind Classify(int fd, const char* name, unsigned char type, EntryFacts& facts,
                     int* error = nullptr, bool sizesWanted = true) const;

  // Opens the subdirectory `name` of the directory `fd` for listing; refuses a link or another
  // mount put in its place since it was listed. -1 with errno set (EXDEV: another mount).
  int OpenSubdirectory(int fd, const char* name) const;

 private:
  MountIdentity mount_;
  // From KnowMountsOf: the names of the entries that the table has a mount on (they are stat'ed
  // still: the mount may lie hidden under a later one); none when the table is not trusted.
  std::shared_ptr<const std::unordered_set<std::string>> tableMounts_;
};

// Test seam: sees the name or path of every directory the listing, the walk and the drive
// queries open, before it is opened. Empty restores. It must not open directories itself.
void SetOpenObserver(std::function<void(std::string_view name)> observer);

}  // namespace platform
