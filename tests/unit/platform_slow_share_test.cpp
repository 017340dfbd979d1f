// The directory search and the walk on a share that is alive but slow (the tests' own FUSE file
// system answering each request a while after it came, many at once): a listing asks about the
// entries it must ask about all at once and about none whose kind it tells; a walk told to stop
// asks the share nothing more soon after, in none of its threads, and while it finishes the
// requests it had out the share is free; a walk stopped while the share no longer answers leaves
// the share stuck, so that nothing more is asked of it.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/BlockingDiskCalls.h"
#include "platform/DirEntries.h"
#include "platform/DirSearch.h"
#include "platform/DiskCalls.h"
#include "platform/TreeWalk.h"
#include "support/ChildProcess.h"
#include "support/FuseMount.h"
#include "support/ShortDiskTimings.h"
#include "support/TempTree.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testsupport::FuseAnswers;
using testsupport::FuseMode;
using testsupport::FuseMount;
using testsupport::FuseRequest;

constexpr auto kWatchdog = std::chrono::seconds(90);
// How long the share takes to answer each request: longer than a local disk (AskEach calls in
// helpers once its answers took 2 ms), and short enough that a walk of the share's 1,600 files, a
// stat each, stays short in a test; every other figure here is counted in these answers.
constexpr auto kAnswerDelay = 5ms;

// Soon after a stop: thirty answers' time. A walk that finished the directories it was in would
// ask on for several hundred milliseconds.
constexpr auto kSoon = 30 * kAnswerDelay;

// Looks at `done` every few milliseconds until it holds; false when `limit` passed first.
bool WaitUntil(const std::function<bool()>& done, Clock::duration limit = 10s) {
  const Clock::time_point until = Clock::now() + limit;
  while (!done()) {
    if (Clock::now() > until) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

// Runs `check` in a child with the share of a tree mounted at tree/share as `answers` says.
std::string WithShare(const testsupport::TempTree& tree, const FuseAnswers& answers,
                      const std::function<std::string(FuseMount&, const std::string&)>& check) {
  auto result = testsupport::RunInChildWithin(kWatchdog, [&]() -> std::string {
    if (!FuseMount::Available() || !testsupport::EnterPrivateMountNamespace()) return "no mounts";
    FuseMount share(tree / "share", FuseMode::Tree, answers);
    if (!share.Mounted()) return "not mounted: " + share.Error();
    return check(share, tree / "share/");
  });
  return result.value_or("did not finish");
}

// The threads that asked the requests of `opcode`.
std::size_t Askers(const std::vector<FuseRequest>& requests, const std::string& opcode) {
  std::set<unsigned> threads;
  for (const FuseRequest& request : requests)
    if (request.Opcode == opcode) threads.insert(request.Thread);
  return threads.size();
}

// The requests of `opcode` about entries of the directory `node`.
int Count(const std::vector<FuseRequest>& requests, const std::string& opcode, std::uint64_t node) {
  return static_cast<int>(
      std::count_if(requests.begin(), requests.end(),
                    [&](const FuseRequest& r) { return r.Opcode == opcode && r.Node == node; }));
}

// dir-00, the root's first directory, as the share's requests name it.
constexpr std::uint64_t kFirstDirectory = testsupport::kFuseRootNode + 1;

// "directories files" of a listing.
std::string Kinds(const std::string& path, platform::DirSearch::Detail detail,
                  std::int64_t* bytes = nullptr) {
  platform::DirSearch search;
  if (!search.Open(path, detail)) return "cannot open";
  int dirs = 0, files = 0;
  platform::DirEntry entry;
  while (search.Next(entry)) {
    if (entry.Name == "." || entry.Name == "..") continue;
    ++(entry.IsDirectory ? dirs : files);
    if (bytes != nullptr) *bytes += entry.Size;
  }
  return std::to_string(dirs) + " directories, " + std::to_string(files) + " files";
}

// A listing that gives no types: every entry is asked about, by many threads at once. (Whether
// they reach the share at once is the kernel's: some serialize the lookups of one directory.)
TEST(SlowShare, AListingWithoutTypesAsksAboutItsEntriesAllAtOnce) {
  testsupport::TempTree tree;
  tree.Dir("share");
  const std::string seen = WithShare(
      tree, {.Delay = kAnswerDelay, .Parallel = true, .Untyped = true},
      [](FuseMount& share, const std::string& path) {
        const std::string kinds = Kinds(path, platform::DirSearch::Detail::Kinds);
        const std::vector<FuseRequest> asked = share.Requests();
        return kinds + "; " + std::to_string(Count(asked, "LOOKUP", testsupport::kFuseRootNode)) +
               " asked by " + (Askers(asked, "LOOKUP") >= 8 ? "many threads" : "few threads");
      });
  if (seen == "no mounts") GTEST_SKIP() << "cannot mount a file system here";
  EXPECT_EQ(seen, "40 directories, 0 files; 40 asked by many threads");
}

// Files whose type the listing tells: the kinds alone ask nothing of them; their sizes are asked
// by many threads at once.
TEST(SlowShare, AListingAsksNothingAboutFilesUnlessTheirSizesAreWanted) {
  testsupport::TempTree tree;
  tree.Dir("share");
  const std::string seen = WithShare(
      tree, {.Delay = kAnswerDelay, .Parallel = true},
      [](FuseMount& share, const std::string& path) {
        const std::string dir = path + "dir-00/";
        std::string out = Kinds(dir, platform::DirSearch::Detail::Kinds);
        out +=
            ", " + std::to_string(Count(share.Requests(), "LOOKUP", kFirstDirectory)) + " asked; ";
        std::int64_t bytes = 0;
        out += Kinds(dir, platform::DirSearch::Detail::Sizes, &bytes);
        out += " of " + std::to_string(bytes) + " bytes, ";
        const std::vector<FuseRequest> asked = share.Requests();
        return out + std::to_string(Count(asked, "LOOKUP", kFirstDirectory)) + " asked by " +
               (Askers(asked, "LOOKUP") >= 8 ? "many threads" : "few threads");
      });
  if (seen == "no mounts") GTEST_SKIP() << "cannot mount a file system here";
  EXPECT_EQ(seen,
            "0 directories, 40 files, 0 asked; 0 directories, 40 files of 40 bytes, 40 asked by "
            "many threads");
}

// The walk of the share's root with eight threads, told to stop while several of them are at work
// below it, each in a directory of 40 files (two requests each, 80 answers): it returns
// soon, and no request comes to the share soon after the stop.
TEST(SlowShare, AWalkToldToStopAsksTheShareNothingMoreSoonAfterInAnyThread) {
  testsupport::TempTree tree;
  tree.Dir("share");
  const std::string seen = WithShare(
      tree, {.Delay = kAnswerDelay, .Parallel = true},
      [](FuseMount& share, const std::string& path) {
        std::atomic<bool> cancel{false}, walked{false};
        Clock::time_point stopped;
        std::thread stopper([&] {
          // Until two threads ask about what lies below the root, then ten answers more.
          WaitUntil([&] {
            std::set<unsigned> below;
            for (const FuseRequest& request : share.Requests())
              if (request.Node != testsupport::kFuseRootNode) below.insert(request.Thread);
            return walked || below.size() >= 2;
          });
          std::this_thread::sleep_for(10 * kAnswerDelay);
          stopped = Clock::now();
          cancel = true;
        });
        platform::WalkFigures totals;
        platform::WalkTree(path, totals, {.Threads = 8, .Cancel = &cancel});
        const Clock::time_point returned = Clock::now();
        walked = true;
        stopper.join();
        // Long enough after the stop for a thread that went on to be seen asking, several times.
        std::this_thread::sleep_until(stopped + kSoon + 10 * kAnswerDelay);
        std::set<unsigned> askers;  // the threads that asked in the ten answers before the stop
        std::vector<FuseRequest> late;
        for (const FuseRequest& request : share.Requests()) {
          if (request.Came < stopped && request.Came > stopped - 10 * kAnswerDelay)
            askers.insert(request.Thread);
          if (request.Came > stopped + kSoon) late.push_back(request);
        }
        return std::string(askers.size() >= 2 ? "several" : "one") + " at work; returned " +
               (returned < stopped + kSoon ? "soon" : "late") + "; " + std::to_string(late.size()) +
               " requests later";
      });
  if (seen == "no mounts") GTEST_SKIP() << "cannot mount a file system here";
  EXPECT_EQ(seen, "several at work; returned soon; 0 requests later");
}

// A walk told to stop while its four threads wait to open a directory, one at a time (each open
// waits 50 ms here, as on a share that serves one request at a time): they come back one after
// another, for longer than the stop's grace (100 ms) in all, each saying so, and the mount stays
// free meanwhile, as for the next report.
TEST(SlowShare, AStoppedWalkFinishingItsRequestsOneByOneLeavesTheMountFree) {
  testsupport::TempTree tree;
  for (int i = 0; i < 40; ++i) tree.File("d" + std::to_string(i) + "/f", 1);
  const testsupport::ShortDiskTimings timings;
  auto stop = std::make_shared<std::atomic<bool>>(false);
  platform::DiskTicket ticket = platform::BeginDiskCallBlocking(tree.Path(), stop);
  ASSERT_TRUE(ticket);
  // Called one at a time (the observer's own lock), as a share that serves one request at once.
  platform::SetOpenObserver([](std::string_view) { std::this_thread::sleep_for(50ms); });
  platform::WalkProgress progress;
  std::atomic<bool> walked{false};
  std::thread walk([&] {
    platform::WalkFigures totals;
    platform::WalkTree(tree.Path(), totals,
                       {.Threads = 4, .Cancel = stop.get(), .Progress = &progress});
    ticket.Release();
    walked = true;
  });
  while (!walked && progress.Snapshot().Dirs < 4) std::this_thread::sleep_for(5ms);
  *stop = true;
  const Clock::time_point stopped = Clock::now();
  bool stuck = false;
  while (!walked) {
    stuck = stuck || platform::DiskStuck(tree.Path());
    std::this_thread::sleep_for(2ms);
  }
  const auto took = Clock::now() - stopped;
  walk.join();
  platform::SetOpenObserver({});
  EXPECT_GT(took, timings.kTimings.StopGrace) << "the threads came back within the grace";
  EXPECT_FALSE(stuck) << "a walk still coming back from the disk counted as stuck";
}

// A walk waits on a share that stopped answering part-way, and is told to stop: it never comes
// back, so after the stop's grace the share counts as stuck and is not asked again (no thread
// piles up on it) until the share is gone and the walk ends.
TEST(SlowShare, AWalkStoppedWhileTheShareNoLongerAnswersLeavesItStuck) {
  testsupport::TempTree tree;
  tree.Dir("share");
  const testsupport::ShortDiskTimings timings;  // the grace, not the program's own, is the subject
  const std::string seen = WithShare(
      tree, {.Delay = kAnswerDelay, .Parallel = true, .AnswerAtMost = 60},
      [](FuseMount& share, const std::string& path) {
        auto stop = std::make_shared<std::atomic<bool>>(false);
        platform::DiskTicket ticket = platform::BeginDiskCallBlocking(path, stop);
        if (!ticket) return std::string("no ticket");
        std::thread walk([&] {
          platform::WalkFigures totals;
          platform::WalkTree(path, totals, {.Threads = 4, .Cancel = stop.get()});
          ticket.Release();
        });
        // Until the share has gone silent: a request has waited twenty answers' time.
        const bool silent = WaitUntil([&] {
          const Clock::time_point longAgo = Clock::now() - 20 * kAnswerDelay;
          for (const FuseRequest& request : share.Requests())
            if (!request.WasAnswered() && request.Came < longAgo) return true;
          return false;
        });
        *stop = true;
        const Clock::time_point stopped = Clock::now();
        WaitUntil([&] { return platform::DiskStuck(path); }, 10s);
        const auto grace = platform::CurrentDiskTimings().StopGrace;
        // Within its grace of the last thread that came back (those not stuck do so at once).
        std::string out = !silent ? "the share never went silent"
                          : platform::DiskStuck(path) && Clock::now() <= stopped + 2 * grace + 1s
                              ? "stuck after the stop"
                              : "not stuck in time";
        std::atomic<bool> asked{false};
        const std::optional<bool> answer =
            platform::CallDiskBlocking<bool>(path, [&asked] { return asked = true; });
        out += answer || asked ? ", asked again" : ", not asked again";
        share.Stop();  // every call stuck on it returns
        walk.join();
        return out + (platform::DiskStuck(path) ? ", still stuck" : ", free once the walk ended");
      });
  if (seen == "no mounts") GTEST_SKIP() << "cannot mount a file system here";
  EXPECT_EQ(seen, "stuck after the stop, not asked again, free once the walk ended");
}

}  // namespace
