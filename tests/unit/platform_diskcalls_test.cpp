// Calls that may reach a disk that does not answer: answered in time, given up at the deadline,
// a mount with a stuck call not asked again until that call returns, and the mount a path is on.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/BlockingDiskCalls.h"
#include "platform/DiskCalls.h"
#include "platform/Drives.h"
#include "support/ShortDiskTimings.h"

namespace {

using namespace std::chrono_literals;

// A mount table of three mounts: "/", "/t/a" and "/t/b" (ids from `base`), so that each test has
// mounts of its own in the process-wide gate.
class FakeMounts {
 public:
  explicit FakeMounts(int base) : base_(base) {
    platform::SetDriveOverrides({.MountInfo = [this] { return Table(); }});
  }
  ~FakeMounts() { platform::SetDriveOverrides({}); }
  FakeMounts(const FakeMounts&) = delete;
  FakeMounts& operator=(const FakeMounts&) = delete;

 private:
  std::string Table() const {
    const std::string a = std::to_string(base_), b = std::to_string(base_ + 1),
                      c = std::to_string(base_ + 2);
    return a + " 1 8:1 / / rw - ext4 /dev/sda1 rw\n" + b + " " + a +
           " 8:2 / /t/a rw - ext4 /dev/sda2 rw\n" + c + " " + a +
           " 0:50 / /t/b rw - nfs4 server:/x rw\n";
  }
  int base_;
};

// A call that does not return until it is let go. Its state is shared with the call, which may
// return after the test has ended.
class Blocker {
 public:
  ~Blocker() { LetGo(); }
  std::function<int()> Call(int answer) {
    return [state = state_, answer] {
      std::unique_lock<std::mutex> lock(state->mutex);
      ++state->entered;
      state->changed.wait(lock, [&state] { return state->letGo; });
      return answer;
    };
  }
  void LetGo() {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->letGo = true;
    state_->changed.notify_all();
  }
  int Entered() {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->entered;
  }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable changed;
    int entered = 0;
    bool letGo = false;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

// Waits (boundedly, so a fault fails instead of hanging) until `done` holds.
template <class Done>
bool Eventually(Done done) {
  for (int i = 0; i < 3000 && !done(); ++i) std::this_thread::sleep_for(10ms);
  return done();
}

TEST(MountOfAPath, IsTheLongestMountPointAboveItAndTheLastMountedThere) {
  platform::SetDriveOverrides({.MountInfo = [] {
    return "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
           "2 1 8:2 / /mnt/a rw - ext4 /dev/sda2 rw\n"
           "3 1 8:3 / /mnt/a/deep rw - ext4 /dev/sda3 rw\n"
           "4 1 8:4 / /mnt/a rw - ext4 /dev/sda4 rw\n";  // mounted over the first /mnt/a
  }});
  const struct {
    const char* path;
    std::uint64_t mount;
  } cases[] = {{"/", 1},           {"/etc/", 1},          {"/mnt/ab/", 1},
               {"/mnt/a", 4},      {"/mnt/a/", 4},        {"/mnt/a/x/y/", 4},
               {"/mnt/a/deep", 3}, {"/mnt/a/deep/z/", 3}, {"/mnt/a/deeper/", 4}};
  for (const auto& c : cases) EXPECT_EQ(platform::MountIdOf(c.path), c.mount) << c.path;
  platform::SetDriveOverrides({});
}

TEST(DiskCalls, AnAnswerInTimeIsReturnedAndAMountIsNotStuckByIt) {
  FakeMounts mounts(100);
  const std::optional<int> answer = platform::CallDiskBlocking<int>(
      "/t/a/x/", [] { return 42; }, 2000ms);
  EXPECT_EQ(answer, 42);
  EXPECT_FALSE(platform::DiskStuck("/t/a/x/"));
}

// A call past its deadline: the caller gets nothing; its mount is asked nothing more (the call is
// not even made) while other mounts are; once the call returns, the mount is asked again and
// those who waited for it are told.
TEST(DiskCalls, AMountWithAStuckCallIsNotAskedAgainUntilThatCallReturns) {
  FakeMounts mounts(200);
  Blocker stuck;
  EXPECT_EQ(platform::CallDiskBlocking<int>("/t/b/share/", stuck.Call(1), 50ms), std::nullopt);
  EXPECT_TRUE(platform::DiskStuck("/t/b/"));
  EXPECT_TRUE(platform::DiskStuck("/t/b/other/dir/"));
  EXPECT_FALSE(platform::DiskStuck("/t/a/"));

  std::atomic<int> madeOnStuck{0};
  EXPECT_EQ(platform::CallDiskBlocking<int>(
                "/t/b/other/", [&] { return ++madeOnStuck; }, 2000ms),
            std::nullopt);
  EXPECT_EQ(platform::CallDiskBlocking<int>(
                "/t/a/", [] { return 7; }, 2000ms),
            7);
  EXPECT_EQ(madeOnStuck, 0);
  EXPECT_EQ(stuck.Entered(), 1);

  std::mutex mutex;
  std::vector<std::string> told;
  for (const char* who : {"first", "second"}) {
    platform::WhenDiskFree("/t/b/", [&, who] {
      std::lock_guard<std::mutex> lock(mutex);
      told.push_back(who);
    });
  }
  {
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_TRUE(told.empty());
  }
  stuck.LetGo();
  ASSERT_TRUE(Eventually([] { return !platform::DiskStuck("/t/b/"); }));
  ASSERT_TRUE(Eventually([&] {
    std::lock_guard<std::mutex> lock(mutex);
    return told.size() == 2;
  }));
  EXPECT_EQ(told, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(platform::CallDiskBlocking<int>(
                "/t/b/other/", [&] { return ++madeOnStuck; }, 2000ms),
            1);

  bool toldAtOnce = false;
  platform::WhenDiskFree("/t/b/", [&] { toldAtOnce = true; });
  EXPECT_TRUE(toldAtOnce) << "a free mount tells at once";
}

// Work the user started waits while its mount is stuck, starts when it is free, and gives up when
// it is told to stop; work told to stop that does not end within its grace leaves its mount stuck.
TEST(DiskCalls, WorkWaitsForAStuckMountAndMayBeStoppedMeanwhile) {
  FakeMounts mounts(300);
  const testsupport::ShortDiskTimings timings;
  Blocker stuck;
  EXPECT_EQ(platform::CallDiskBlocking<int>("/t/b/", stuck.Call(1), 20ms), std::nullopt);

  auto stop = std::make_shared<std::atomic<bool>>(false);
  std::atomic<bool> gotTicket{false}, returned{false};
  std::thread waiter([&] {
    gotTicket = static_cast<bool>(platform::BeginDiskCallBlocking("/t/b/x/", stop));
    returned = true;
  });
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(returned) << "it waits while the mount is stuck";
  *stop = true;
  waiter.join();
  EXPECT_FALSE(gotTicket);

  auto go = std::make_shared<std::atomic<bool>>(false);
  std::thread starter([&] {
    platform::DiskTicket ticket = platform::BeginDiskCallBlocking("/t/b/x/", go);
    gotTicket = static_cast<bool>(ticket);
  });
  stuck.LetGo();
  starter.join();
  EXPECT_TRUE(gotTicket) << "it starts once the stuck call has returned";

  auto toldToStop = std::make_shared<std::atomic<bool>>(false);
  platform::DiskTicket slow = platform::BeginDiskCallBlocking("/t/a/", toldToStop);
  ASSERT_TRUE(slow);
  EXPECT_FALSE(platform::DiskStuck("/t/a/")) << "work that runs long is not stuck";
  *toldToStop = true;
  EXPECT_FALSE(platform::DiskStuck("/t/a/")) << "it gets its grace to end";
  std::this_thread::sleep_for(timings.kTimings.StopGrace + 50ms);
  EXPECT_TRUE(platform::DiskStuck("/t/a/")) << "past its grace it counts as stuck";
  slow.Release();
  EXPECT_FALSE(platform::DiskStuck("/t/a/"));
}

// Work told to stop that still comes back from the disk (finishing the requests it had out on a
// slow share) leaves its mount free past its grace, as long as it comes back within the grace each
// time; once it falls silent for the grace, as on a share that no longer answers, the mount is
// stuck.
TEST(DiskCalls, StoppedWorkThatStillComesBackFromTheDiskIsFinishingNotStuck) {
  FakeMounts mounts(500);
  const testsupport::ShortDiskTimings timings;
  constexpr auto kGrace = testsupport::ShortDiskTimings::kTimings.StopGrace;
  auto stop = std::make_shared<std::atomic<bool>>(false);
  platform::DiskTicket finishing = platform::BeginDiskCallBlocking("/t/a/", stop);
  ASSERT_TRUE(finishing);
  *stop = true;
  EXPECT_FALSE(platform::DiskStuck("/t/a/"));
  // Back from the disk a few times during the grace and after it.
  const auto told = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() < told + 2 * kGrace) {
    platform::DiskAnsweredWhileStopping(stop.get());
    std::this_thread::sleep_for(kGrace / 4);
    EXPECT_FALSE(platform::DiskStuck("/t/a/")) << "finishing is not stuck";
  }
  // Another call goes ahead beside it meanwhile.
  EXPECT_TRUE(platform::BeginDiskCall("/t/a/x/", std::chrono::steady_clock::now() + 1s));
  // Silent from now on.
  std::this_thread::sleep_for(kGrace + 50ms);
  EXPECT_TRUE(platform::DiskStuck("/t/a/")) << "silent for its grace since it last came back";
  EXPECT_FALSE(platform::BeginDiskCall("/t/a/x/", std::chrono::steady_clock::now() + 1s));

  // Work that never comes back once told: stuck after its grace, as a dead share's.
  auto deadStop = std::make_shared<std::atomic<bool>>(false);
  platform::DiskTicket dead = platform::BeginDiskCallBlocking("/t/b/", deadStop);
  ASSERT_TRUE(dead);
  *deadStop = true;
  platform::DiskAnsweredWhileStopping(stop.get());  // another call's word says nothing of it
  EXPECT_FALSE(platform::DiskStuck("/t/b/"));
  std::this_thread::sleep_for(kGrace + 50ms);
  EXPECT_TRUE(platform::DiskStuck("/t/b/"));
  dead.Release();
  finishing.Release();
  EXPECT_FALSE(platform::DiskStuck("/t/a/"));
  EXPECT_FALSE(platform::DiskStuck("/t/b/"));
}

TEST(DiskCalls, CallsOutAreCountedUntilTheyReturn) {
  FakeMounts mounts(400);
  platform::MountIdOf("/");  // the table is read, and its drives' labels with it
  ASSERT_TRUE(platform::WaitForDriveLabels(std::chrono::seconds(30)));
  ASSERT_TRUE(Eventually([] { return platform::DiskCallsOut() == 0; }));
  const int before = platform::DiskCallsOut();
  Blocker stuck;
  EXPECT_EQ(platform::CallDiskBlocking<int>("/t/b/", stuck.Call(1), 20ms), std::nullopt);
  EXPECT_EQ(platform::DiskCallsOut(), before + 1);
  stuck.LetGo();
  EXPECT_TRUE(Eventually([&] { return platform::DiskCallsOut() == before; }));
}

}  // namespace
