// The main window with a network share whose server is gone: one mounted as a drive and one below
// the start directory, each a file system of the tests' own that never answers. Run in mounts of
// its own (ctest starts it under unshare): the window never waits on the share for long, another
// drive can be chosen at once, a report of the share is left with Escape, and the walk skips it.
// And with a share that answers, but slowly: painting the window asks it nothing, Escape stops what
// a report asks of it at once and the next report of it starts at once, a listing of it asks it
// about no entry one by one, and asking for the same listing again joins the one under way; the
// process follows the drive chosen last once it answers, never one left meanwhile.
// Only the first test waits for the program's own deadline; the slow shares answer in tens of
// milliseconds, and what their tests allow is counted in answers.
#include <QTest>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "gui/event_counter.h"
#include "gui/queued_input.h"
#include "platform/DiskCalls.h"
#include "support/FuseMount.h"
#include "support/MainWindowTest.h"
#include "support/ShortDiskTimings.h"
#include "support/ThreadsStarted.h"

namespace apptest {
namespace {

using Clock = std::chrono::steady_clock;

class DeadShareTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    if (!testsupport::FuseMount::Available()) GTEST_SKIP() << "no FUSE device";
    start = tree.Dir("drive/start");
    tree.File("drive/start/a/f", 100);
    tree.File("drive/start/b/g", 20);
    tree.Dir("drive/start/below");
    share = tree.Dir("share");
    below = std::make_unique<testsupport::FuseMount>(tree / "drive/start/below",
                                                     testsupport::FuseMode::Silent);
    shareMount =
        std::make_unique<testsupport::FuseMount>(tree / "share", testsupport::FuseMode::Silent);
    ASSERT_TRUE(below->Mounted()) << below->Error() << " (run in mounts of the test's own)";
    ASSERT_TRUE(shareMount->Mounted()) << shareMount->Error();
    drives = {"/", drive, share};
  }
  void TearDown() override {
    // Every call stuck on the shares returns now (ENOTCONN), before the window and the tree go.
    shareMount.reset();
    below.reset();
    for (int i = 0; i < 1000 && platform::DiskCallsOut() > 0; ++i) QTest::qWait(10);
    Application->WaitForAbandonedWork();
    MainWindowTest::TearDown();
  }
  // Chooses drive `index` as the user does, and tells how long the window was busy with it.
  Clock::duration Choose(int index) {
    const Clock::time_point began = Clock::now();
    Form1->ComboBox1->SetItemIndex(index);
    Form1->ComboBox1Change(Form1->ComboBox1);
    return Clock::now() - began;
  }

  std::string start, share;
  std::unique_ptr<testsupport::FuseMount> below, shareMount;
};

// The listing and the report skip the share below the start: a mount is no subdirectory.
TEST_F(DeadShareTest, TheShareBelowTheStartIsNeitherListedNorWalked) {
  Start(start);
  EXPECT_EQ(ListEntries(), (std::vector<std::string>{"..", "a", "b"}));
  DoubleClickRow(0);  // up to the drive; Auto measures start/, which holds the share
  ASSERT_EQ(Form1->CurrentDirectory(), drive);
  EXPECT_EQ(Form1->Label8->Caption(), start);
  EXPECT_EQ(Form1->Label9->Caption(), "120.00 B");
  EXPECT_EQ(Form1->Label14->Caption(), "2");
  EXPECT_EQ(Form1->Label16->Caption(), "2");
  EXPECT_TRUE(exceptions.empty());
}

// Choosing the share: the window keeps painting while it waits, gives up on the share after the
// deadline, the program's own (the list of a directory that cannot be listed, the share still
// chosen), and another drive can be chosen at once, within 3 s of choosing the share.
TEST_F(DeadShareTest, ChoosingTheShareKeepsTheWindowPaintedAndLetsAnotherDriveBeChosen) {
  Start(start);
  WindowPaintCounter paints(Form1);
  EventCounter exposes(Form1->windowHandle(), QEvent::Expose);
  int paintsMeanwhile = 0, exposesMeanwhile = 0;
  // Each timer here goes with the window, so that none outlives its test.
  QTimer::singleShot(500, Form1, [&] {
    paints.count = 0;
    queuedinput::Expose(Form1->windowHandle());
    Form1->Label1->update();
    QTimer::singleShot(500, Form1, [&] {
      paintsMeanwhile = paints.count;
      exposesMeanwhile = exposes.count;
    });
  });
  const Clock::time_point chosen = Clock::now();
  const Clock::duration busy = Choose(2);
  EXPECT_GT(paintsMeanwhile, 0) << "the window was not painted while it waited for the share";
  EXPECT_EQ(exposesMeanwhile, 1);
  EXPECT_GE(busy, platform::DiskTimings{}.Deadline) << "the program's own deadline";
  EXPECT_EQ(Form1->CurrentDirectory(), share);
  EXPECT_EQ(Form1->Edit1->Text(), share);
  EXPECT_EQ(ListEntries(), std::vector<std::string>{".."});
  EXPECT_EQ(Form1->ListBox1->ItemIndex(), 0);
  EXPECT_EQ(Form1->ComboBox1->ItemIndex(), 2) << "the share stays chosen";
  EXPECT_TRUE(platform::DiskStuck(share));

  Choose(1);
  EXPECT_LT(Clock::now() - chosen, std::chrono::seconds(3));
  EXPECT_EQ(Form1->CurrentDirectory(), drive);
  EXPECT_EQ(ListEntries(), (std::vector<std::string>{"..", "start"}));
  EXPECT_TRUE(exceptions.empty());
}

// A report of the share's root (its ".." and Ctrl+D) waits for the share, showing its target, and
// Escape leaves it with the header as it was.
TEST_F(DeadShareTest, AReportOfTheSharesRootIsLeftWithEscape) {
  const testsupport::ShortDiskTimings timings;
  const SoonRunningFigures soonFigures;
  Start(start);
  Choose(2);
  ASSERT_EQ(Form1->CurrentDirectory(), share);
  ASSERT_EQ(Form1->ListBox1->ItemIndex(), 0);
  std::string shownMeanwhile;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (Form1->Label8->Caption() != share || !shownMeanwhile.empty()) return;
    shownMeanwhile = Form1->Label8->Caption();
    queuedinput::Key(Form1->windowHandle(), Qt::Key_Escape, "\x1b");
  });
  poll.start(20);
  PressOnList(Qt::Key_D, Qt::ControlModifier);
  poll.stop();
  EXPECT_EQ(shownMeanwhile, share);
  EXPECT_TRUE(Application->StoppedByUser());
  for (TLabel* label : {Form1->Label8, Form1->Label9, Form1->Label10, Form1->Label11,
                        Form1->Label14, Form1->Label16, Form1->Label18})
    EXPECT_EQ(label->Caption(), "") << "nothing was measured before";
  EXPECT_EQ(Screen->Cursor(), crDefault);
  EXPECT_TRUE(ScratchListsEmpty());
  EXPECT_TRUE(exceptions.empty());
}

// A window whose drives are "/", the tests' drive and a share of the tests' own FUSE file
// system, which a test mounts with the mode it needs. What the share still has out when the test
// ends is waited for before the window goes.
class ShareDriveTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    if (!testsupport::FuseMount::Available()) GTEST_SKIP() << "no FUSE device";
    share = tree.Dir("share");
  }
  template <typename Answers>
  void Mount(testsupport::FuseMode mode, const Answers& answers) {
    shareMount = std::make_unique<testsupport::FuseMount>(tree / "share", mode, answers);
    ASSERT_TRUE(shareMount->Mounted()) << shareMount->Error() << " (run in mounts of its own)";
    drives = {"/", drive, share};
  }
  void TearDown() override {
    shareMount.reset();
    WaitForDiskCalls();
    Application->WaitForAbandonedWork();
    MainWindowTest::TearDown();
  }
  static void WaitForDiskCalls() {
    for (int i = 0; i < 3000 && platform::DiskCallsOut() > 0; ++i) QTest::qWait(10);
  }

  std::string share;
  std::unique_ptr<testsupport::FuseMount> shareMount;
};

// A share that answers each request 50 ms after it came, one at a time, as the start directory
// and a drive. It holds testfuse::kShareDirectories empty directories.
class SlowShareTest : public ShareDriveTest {
 protected:
  static constexpr auto kAnswerDelay = std::chrono::milliseconds(50);

  void SetUp() override {
    ShareDriveTest::SetUp();
    if (IsSkipped()) return;
    Mount(testsupport::FuseMode::Directories, kAnswerDelay);
  }
};

// Every icon of the list and of the drive box was decided with its listing: a repaint starts no
// thread (every call to a disk runs on one; Qt's own painting workers are not counted) and leaves
// no call out on the share.
TEST_F(SlowShareTest, RepaintingTheListAndTheDriveBoxAsksTheShareNothing) {
  Start(share);
  const std::size_t rows = testfuse::kShareDirectories + 1;
  for (int i = 0; i < 3000 && ListEntries().size() != rows; ++i) QTest::qWait(10);
  ASSERT_EQ(ListEntries().size(), rows) << "the share's listing never came";
  ASSERT_EQ(Form1->ComboBox1->Items()->Strings(Form1->ComboBox1->ItemIndex()), share);
  Form1->CheckBox1->SetChecked(false);  // moving the selection measures nothing
  WaitForDiskCalls();
  ASSERT_EQ(platform::DiskCallsOut(), 0);

  const long threadsBefore = testsupport::ThreadsStarted();
  const Clock::time_point began = Clock::now();
  Form1->ListBox1->viewport()->repaint();
  Form1->ListBox1->SetItemIndex(static_cast<int>(rows) - 1);  // the last entry, scrolled into view
  Form1->ListBox1->viewport()->repaint();
  Form1->ComboBox1->repaint();
  const Clock::duration took = Clock::now() - began;
  EXPECT_EQ(testsupport::ThreadsStarted() - threadsBefore, 0) << "painting started threads";
  EXPECT_EQ(platform::DiskCallsOut(), 0) << "painting left calls out on the share";
  // Only a guard, for a loaded machine: painting that waited for the share took an answer's time
  // for each row shown.
  EXPECT_LT(took, 5 * kAnswerDelay) << "painting waited";
  EXPECT_TRUE(exceptions.empty());
}

// A drive on a share whose root holds one file and that answers each request 250 ms after it
// came, one at a time: later than the deadline, which the tests make short, so the share counts
// as stuck while a call of it waits.
class LateDriveTest : public ShareDriveTest {
 protected:
  void SetUp() override {
    ShareDriveTest::SetUp();
    if (IsSkipped()) return;
    start = tree.Dir("drive/start");
    Mount(testsupport::FuseMode::UnansweredPoll, std::chrono::milliseconds(250));
  }
  void Choose(int index) {
    Form1->ComboBox1->SetItemIndex(index);
    Form1->ComboBox1Change(Form1->ComboBox1);
  }
  // The process's current directory, as the kernel has it.
  static std::string ProcessDirectory() {
    char buffer[4096] = {};
    const ssize_t n = ::readlink("/proc/self/cwd", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
  }

  const testsupport::ShortDiskTimings timings;
  std::string start;
};

// The share, the other drive and the share again, each chosen as soon as the one before has
// returned: the first question to the share is still out past its deadline, so the share is stuck
// when it is chosen again, and the process waits where it was; it follows the window there once
// the share has answered. Then, while a listing of the share leaves it stuck again, the share
// once more (the process is there already: the change waits for the share) and the other drive:
// that brings the process back at once, and nothing the share answers later moves it again.
TEST_F(LateDriveTest, TheProcessFollowsTheDriveLastChosenOnceItAnswers) {
  Start(start);
  for (const int index : {2, 1, 2}) Choose(index);
  ASSERT_EQ(Form1->CurrentDirectory(), share);
  const std::string there = platform::WithoutClosingSlash(share);
  for (int i = 0; i < 3000 && ProcessDirectory() != there; ++i) QTest::qWait(10);
  EXPECT_EQ(ProcessDirectory(), there) << "the process stayed behind the window";

  for (int i = 0; i < 3000 && !platform::DiskStuck(share) && platform::DiskCallsOut() > 0; ++i)
    QTest::qWait(2);
  Choose(2);
  Choose(1);
  EXPECT_EQ(ProcessDirectory(), platform::WithoutClosingSlash(drive));
  std::vector<std::string> seen;
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, [&] { seen.push_back(ProcessDirectory()); });
  look.start(5);
  WaitForDiskCalls();
  look.stop();
  EXPECT_EQ(ProcessDirectory(), platform::WithoutClosingSlash(drive));
  EXPECT_EQ(std::count(seen.begin(), seen.end(), there), 0) << "a late answer moved it back";
  EXPECT_TRUE(exceptions.empty());
}

// A share of a tree (testfuse::kTreeDirectories directories of testfuse::kTreeFiles files each,
// whose listings tell names and types, so that a stat of an entry asks the share), as a drive. Its
// daemon writes down every request it gets.
class SlowTreeShareTest : public ShareDriveTest {
 protected:
  static constexpr std::size_t kRows = testfuse::kTreeDirectories + 1;  // and ".."
  // How long the share takes to answer each request, as a slow share does.
  static constexpr auto kAnswerDelay = std::chrono::milliseconds(20);

  void Mount(const testsupport::FuseAnswers& answers) {
    ShareDriveTest::Mount(testsupport::FuseMode::Tree, answers);
  }
  // Runs the event loop until the list holds every subdirectory of the share's root; false when
  // it has not within `within`.
  bool WaitForTheListing(Clock::duration within) {
    const Clock::time_point until = Clock::now() + within;
    while (ListEntries().size() != kRows && Clock::now() < until) QTest::qWait(10);
    return ListEntries().size() == kRows;
  }
  // The requests that came to the share from `from` on.
  std::vector<testsupport::FuseRequest> RequestsSince(Clock::time_point from) const {
    std::vector<testsupport::FuseRequest> since;
    for (const testsupport::FuseRequest& request : shareMount->Requests())
      if (request.Came >= from) since.push_back(request);
    return since;
  }
  static std::string Describe(const std::vector<testsupport::FuseRequest>& requests) {
    std::ostringstream text;
    text << requests.size() << " requests:";
    for (std::size_t i = 0; i < requests.size() && i < 12; ++i)
      text << " " << requests[i].Opcode << "(" << requests[i].Node << ")";
    return text.str();
  }
};

// Escape during a report of a directory of the share (its 40 files, each a stat that waits for
// the share, 80 answers in all): the share is asked nothing more ten answers after Escape, and a
// report of another directory of the share, asked for right after, starts at once: its running
// figures come.
TEST_F(SlowTreeShareTest, EscapeStopsTheSharesRequestsAndTheNextReportStartsAtOnce) {
  Mount({.Delay = kAnswerDelay, .Parallel = true});
  const SoonRunningFigures soonFigures;
  Start(share);
  ASSERT_TRUE(WaitForTheListing(std::chrono::seconds(60))) << "the share's listing never came";
  ASSERT_TRUE(Form1->CheckBox1->Checked());
  Clock::time_point escaped;
  // Each timer here goes with the window: none outlives the test to press Escape in another.
  QTimer::singleShot(std::chrono::milliseconds(6 * kAnswerDelay), Form1, [&] {
    escaped = Clock::now();
    queuedinput::Key(Form1->windowHandle(), Qt::Key_Escape, "\x1b");
  });
  ClickRow(1);  // Auto: the report of dir-00 runs until Escape
  ASSERT_TRUE(Application->StoppedByUser());
  ASSERT_NE(escaped, Clock::time_point());
  QTest::qWait(static_cast<int>((15 * kAnswerDelay).count()));
  const std::vector<testsupport::FuseRequest> late = RequestsSince(escaped + 10 * kAnswerDelay);
  EXPECT_TRUE(late.empty()) << Describe(late) << " came more than ten answers after Escape";

  std::optional<Clock::duration> figuresCame;
  const Clock::time_point asked = Clock::now();
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    const std::string files = Form1->Label14->Caption();
    if (figuresCame || files.empty() || files == "0") return;
    figuresCame = Clock::now() - asked;
    queuedinput::Key(Form1->windowHandle(), Qt::Key_Escape, "\x1b");
  });
  poll.start(20);
  // Bounded: a report held up by the stopped one would show nothing for many seconds.
  QTimer::singleShot(8000, Form1,
                     [&] { queuedinput::Key(Form1->windowHandle(), Qt::Key_Escape, "\x1b"); });
  ClickRow(2);  // the report of dir-01
  poll.stop();
  ASSERT_TRUE(figuresCame) << "the next report showed no file counted within 8 s";
  // A few answers' time, and less than the program's deadline or stop grace, which a report held
  // up behind the stopped one would wait out.
  EXPECT_LT(*figuresCame, 25 * kAnswerDelay)
      << "its first figures came after "
      << std::chrono::duration_cast<std::chrono::milliseconds>(*figuresCame).count() << " ms";
  EXPECT_TRUE(exceptions.empty());
}

// The listing of the share's root, of 40 subdirectories, takes a few requests: the listing tells
// each entry's type, and the mount table which entries are mount points, so no entry is asked
// about.
TEST_F(SlowTreeShareTest, AListingAsksTheShareAboutNoEntryItTellsOf) {
  Mount({.Delay = kAnswerDelay});
  const Clock::time_point started = Clock::now();
  Start(share);
  ASSERT_TRUE(WaitForTheListing(std::chrono::seconds(60))) << "the share's listing never came";
  const Clock::duration took = Clock::now() - started;
  const std::vector<testsupport::FuseRequest> asked = RequestsSince(started);
  std::size_t aboutEntries = 0;
  for (const testsupport::FuseRequest& request : asked)
    if (request.Node != testsupport::kFuseRootNode) ++aboutEntries;
  EXPECT_EQ(aboutEntries, 0u) << Describe(asked);
  EXPECT_LE(asked.size(), 6u) << Describe(asked) << " in "
                              << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
                              << " ms";
  EXPECT_TRUE(exceptions.empty());
}

// A listing that is late (the share answers every request in 100 ms, the deadline is 200 ms) and
// the same directory asked for again meanwhile (Enter on ".." at the share's root): the second
// waits for the first listing, which fills the list, instead of listing the share again.
TEST_F(SlowTreeShareTest, AskingForAListingUnderWayJoinsIt) {
  Mount({.Delay = std::chrono::milliseconds(100)});
  const testsupport::ShortDiskTimings timings;
  Start(share);
  ASSERT_EQ(ListEntries(), std::vector<std::string>{".."}) << "the listing came in time";
  Form1->CheckBox1->SetChecked(false);  // Enter on ".." measures nothing
  PressOnList(Qt::Key_Return);
  ASSERT_EQ(Form1->CurrentDirectory(), share);
  ASSERT_TRUE(WaitForTheListing(std::chrono::seconds(60))) << "the share's listing never came";
  for (int i = 0; i < 3000 && platform::DiskCallsOut() > 0; ++i) QTest::qWait(10);
  int listings = 0;
  for (const testsupport::FuseRequest& request : shareMount->Requests())
    if (request.Opcode == "OPENDIR" && request.Node == testsupport::kFuseRootNode) ++listings;
  EXPECT_EQ(listings, 1) << Describe(shareMount->Requests());
  EXPECT_TRUE(exceptions.empty());
}

}  // namespace
}  // namespace apptest
