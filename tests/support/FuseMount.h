// A file system of the tests' own (tests/fuse) mounted for the length of a check, that fails the
// way a mount can fail a program: a network share whose server is gone, a listing that breaks
// off, a file whose poll is never answered, a share that answers but slowly.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "fuse/TestFuseLayout.h"

namespace testsupport {

enum class FuseMode {
  // The mount is made, and then no request is ever answered: every call that reaches it waits
  // until the daemon is killed (and then fails with ENOTCONN).
  Silent,
  // The root holds testfuse::kFailingListingFiles files of one byte; its listing gives the first
  // part (what the first request has room for) and then fails with EIO.
  FailingListing,
  // The root holds "file", which opens and reads "data\n"; a poll of it is never answered.
  UnansweredPoll,
  // The root holds testfuse::kShareDirectories empty directories. The listing brings their names,
  // which the kernel keeps; their attributes it never keeps, so every stat asks the share.
  Directories,
  // The root holds testfuse::kTreeDirectories directories of testfuse::kTreeFiles files of one
  // byte each. The listings bring names and types alone, so a stat of any entry asks the share.
  Tree,
};

// How the file system answers, besides what it holds.
struct FuseAnswers {
  // Each request is answered this long after it came: one at a time, or each after its own
  // delay, many at once (Parallel), as a share serves several threads.
  std::chrono::milliseconds Delay{0};
  bool Parallel = false;
  bool Untyped = false;    // listings tell no entry's type (DT_UNKNOWN)
  long AnswerAtMost = -1;  // the requests answered before the share goes silent; -1: all
};

// The node of the file system's root, as its requests name it.
inline constexpr std::uint64_t kFuseRootNode = 1;

// One request the file system got, on the steady clock.
struct FuseRequest {
  std::chrono::steady_clock::time_point Came;
  std::chrono::steady_clock::time_point Answered;  // Came's epoch when it was never answered
  std::string Opcode;                              // "LOOKUP", "READDIR", ...
  std::uint64_t Node = 0;                          // the node it was about
  unsigned Thread = 0;                             // the id of the thread that asked
  bool WasAnswered() const { return Answered != std::chrono::steady_clock::time_point(); }
};

// Mounts the file system on `mountPoint` (an existing directory) for as long as the object lives.
// It looks like an sshfs share: type "fuse.sshfs", source "host:/dir". With a `delay` it answers
// each request that long after it came, one at a time, as a share that is alive but slow.
//
// Only in a process with mounts of its own, never in the machine's (a mount left behind by a
// failed test would stay): a child of RunInChild or RunInChildWithin that called
// EnterPrivateMountNamespace. Prefer RunInChildWithin: a check that hangs on the mount is then
// killed together with the daemon, which ends every call stuck on it. The daemon also dies with
// the thread that made the object.
//
//   auto result = testsupport::RunInChildWithin(std::chrono::seconds(60), [&] {
//     if (!testsupport::FuseMount::Available() || !testsupport::EnterPrivateMountNamespace())
//       return std::string("no mounts");
//     testsupport::FuseMount share(tree / "share", testsupport::FuseMode::Silent);
//     if (!share.Mounted()) return "not mounted: " + share.Error();
//     ...  // use tree / "share"
//     return ...;
//   });
class FuseMount {
 public:
  // Starts the daemon and waits (at most 10 s) until the mount shows in /proc/self/mountinfo.
  FuseMount(std::string mountPoint, FuseMode mode,
            std::chrono::milliseconds delay = std::chrono::milliseconds(0));
  FuseMount(std::string mountPoint, FuseMode mode, const FuseAnswers& answers);
  // Stop(), and removes the log of requests.
  ~FuseMount();
  FuseMount(const FuseMount&) = delete;
  FuseMount& operator=(const FuseMount&) = delete;

  // Whether this system can mount it at all (it has the FUSE device); a test skips where not.
  static bool Available();

  // Whether the mount is there to be used; Error() says why not.
  bool Mounted() const { return mounted_; }
  const std::string& Error() const { return error_; }

  // Every request the file system got after its handshake, in the order they came (the daemon
  // logs them as they come and as they are answered). The kernel's own letting go of nodes
  // (FORGET) is no question to the share and is left out.
  std::vector<FuseRequest> Requests() const;

  // Kills the daemon with SIGKILL, which makes every call stuck on the mount return ENOTCONN,
  // waits for it and unmounts. Calls after the first do nothing.
  void Stop();

 private:
  bool InPrivateMounts();
  bool WaitForMount();

  std::string mountPoint_;  // without a closing '/'
  std::string log_;         // the daemon's log of requests, a file of its own in /tmp
  pid_t daemon_ = -1;
  bool mounted_ = false;
  std::string error_;
};

}  // namespace testsupport
