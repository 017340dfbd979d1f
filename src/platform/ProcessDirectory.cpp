#include "platform/ProcessDirectory.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

#include "platform/DiskCalls.h"
#include "platform/Paths.h"

namespace platform {

namespace {

// The sequence of changes asked for, and where the process is to be. Lives as long as the
// process: a change stuck on a disk may return at any time, even while it ends.
struct Follower {
  std::mutex Mutex;
  std::uint64_t Newest = 0;  // the id of the newest request
  // Where the process is to be: the newest directory that answered while it was the newest
  // request, or where the newest request found the process already.
  std::string Home;
  std::uint64_t HomeChanges = 0;
};

Follower& State() {
  static Follower* follower = new Follower;
  return *follower;
}

// With the lock held: when the process is at `path` already, it is to stay there (a change
// still under way comes back to it). getcwd asks no disk: the kernel knows the path.
bool SettleIfThere(Follower& follower, const std::string& path) {
  if (GetCurrentDir() != path) return false;
  follower.Home = path;
  ++follower.HomeChanges;
  return true;
}

int ErrorOr(int fallback) {
  return errno != 0 ? errno : fallback;
}

// Moves the process where it is to be, and again as long as that changed meanwhile: a change
// that returns late (its disk was slow) must not leave the process where it pointed.
int PlaceProcess() {
  Follower& follower = State();
  for (;;) {
    std::string home;
    std::uint64_t changes;
    {
      std::lock_guard<std::mutex> lock(follower.Mutex);
      home = follower.Home;
      changes = follower.HomeChanges;
    }
    DiskTicket ticket = BeginDiskCall(home, DiskClock::now() + CurrentDiskTimings().Deadline);
    if (!ticket) {
      // A call of its disk is stuck: the process moves once that one has returned.
      WhenDiskFree(home, [] { RunOnDiskThread([] { PlaceProcess(); }); });
      return EAGAIN;
    }
    errno = 0;
    const int error = SetCurrentDir(home) ? 0 : ErrorOr(ENOENT);
    ticket.Release();
    std::lock_guard<std::mutex> lock(follower.Mutex);
    if (changes != follower.HomeChanges) continue;
    // It could not go there after all (gone meanwhile): it is to stay where it is.
    if (error != 0) SettleIfThere(follower, GetCurrentDir());
    return error;
  }
}

}  // namespace

CurrentDirRequest RequestCurrentDir(const std::string& path) {
  Follower& follower = State();
  std::lock_guard<std::mutex> lock(follower.Mutex);
  CurrentDirRequest request{++follower.Newest, WithoutClosingSlash(path)};
  SettleIfThere(follower, request.Path);
  return request;
}

int FollowCurrentDir(const CurrentDirRequest& request) {
  Follower& follower = State();
  {
    std::lock_guard<std::mutex> lock(follower.Mutex);
    if (request.Id != follower.Newest) return ECANCELED;
    if (SettleIfThere(follower, request.Path)) return 0;
  }
  // Asked as a change of directory asks it, each name on the way and the right to search the
  // directory itself ("/." fails for what is no directory), while the process stays where it is.
  const std::string itself = request.Path == "/" ? "/." : request.Path + "/.";
  errno = 0;
  if (faccessat(AT_FDCWD, itself.c_str(), X_OK, AT_EACCESS) != 0) return ErrorOr(EACCES);
  {
    std::lock_guard<std::mutex> lock(follower.Mutex);
    // The program moved on while the disk was silent: the process stays where it is.
    if (request.Id != follower.Newest) return ECANCELED;
    follower.Home = request.Path;
    ++follower.HomeChanges;
  }
  const int error = PlaceProcess();
  std::lock_guard<std::mutex> lock(follower.Mutex);
  return request.Id == follower.Newest ? error : ECANCELED;
}

}  // namespace platform
