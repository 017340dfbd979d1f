// A disk that does not answer in time: the directory list shows only ".." after the deadline and
// fills when the listing answers; a disk with a call stuck is not asked again until it returns;
// a report of such a disk waits for it and is left with Escape.
#include <QAbstractItemModel>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "gui/queued_input.h"
#include "platform/DiskCalls.h"
#include "support/HeldOpening.h"
#include "support/MainWindowTest.h"
#include "support/ShortDiskTimings.h"

namespace apptest {
namespace {

using testsupport::HeldOpening;

// Runs `then` once `ready` holds, looking every 20 ms from whatever event loop runs (at most for a
// minute, then it runs `then` anyway for the test's assertions to tell).
void WhenReady(std::function<bool()> ready, std::function<void()> then, int looks = 3000) {
  QTimer::singleShot(20, [ready = std::move(ready), then = std::move(then), looks]() mutable {
    if (ready() || looks <= 0) {
      then();
      return;
    }
    WhenReady(std::move(ready), std::move(then), looks - 1);
  });
}

// Every state the directory list is filled into, as its rows come.
class ListStates : public QObject {
 public:
  explicit ListStates(TListBox* list) : list_(list) {
    connect(list->model(), &QAbstractItemModel::rowsInserted, this, [this] { Record(); });
  }
  std::vector<std::vector<std::string>> seen;

 private:
  void Record() {
    std::vector<std::string> entries;
    for (int i = 0; i < list_->Items()->Count(); ++i) entries.push_back(list_->Items()->Strings(i));
    seen.push_back(entries);
  }
  TListBox* list_;
};

class DiskWaitTest : public MainWindowTest {
 protected:
  const testsupport::ShortDiskTimings timings;
  const SoonRunningFigures soonFigures;
  // Runs the event loop until `done` holds (bounded: a fault fails the test instead of hanging).
  template <class Done>
  static bool Eventually(Done done) {
    for (int i = 0; i < 3000 && !done(); ++i) QTest::qWait(10);
    return done();
  }
  int IndexOf(const std::string& entry) const {
    const std::vector<std::string> entries = ListEntries();
    const auto found = std::find(entries.begin(), entries.end(), entry);
    return found == entries.end() ? -1 : static_cast<int>(found - entries.begin());
  }
};

TEST_F(DiskWaitTest, AListingThatDoesNotAnswerInTimeShowsUpOnlyAndFillsWhenItAnswers) {
  const std::string start = tree.Dir("drive/start");
  tree.Dir("drive/start/slow/b");
  tree.Dir("drive/start/slow/a");
  tree.Dir("drive/start/other");
  Start(start);
  Form1->CheckBox1->SetChecked(false);  // no report: it would walk the held directory
  const std::string slow = start + "slow/";
  HeldOpening opening(slow);

  DoubleClickRow(IndexOf("slow"));
  // The deadline has passed: the list is that of a directory that cannot be listed.
  EXPECT_EQ(Form1->CurrentDirectory(), slow);
  EXPECT_EQ(Form1->Edit1->Text(), slow);
  EXPECT_EQ(ListEntries(), std::vector<std::string>{".."});
  EXPECT_EQ(Form1->ListBox1->ItemIndex(), 0);
  EXPECT_TRUE(platform::DiskStuck(slow));

  // Up again: the disk has a call stuck, so it is not asked; the list waits for it too.
  ListStates states(Form1->ListBox1);
  DoubleClickRow(0);
  EXPECT_EQ(Form1->CurrentDirectory(), start);
  EXPECT_EQ(ListEntries(), std::vector<std::string>{".."});
  EXPECT_EQ(Form1->ListBox1->ItemIndex(), -1) << "slow is not listed yet";
  EXPECT_EQ(opening.Opened(start), 0) << "the stuck disk was asked again";

  opening.Release();
  // The stuck listing answers for a directory no longer shown; the one asked meanwhile follows
  // and fills the list, with the directory just left selected.
  ASSERT_TRUE(Eventually([&] { return ListEntries().size() == 3; }));
  EXPECT_EQ(ListEntries(), (std::vector<std::string>{"..", "other", "slow"}));
  EXPECT_EQ(Form1->ListBox1->ItemIndex(), 2);
  EXPECT_EQ(Form1->CurrentDirectory(), start);
  QTest::qWait(100);
  for (const auto& entries : states.seen)
    EXPECT_NE(entries, (std::vector<std::string>{"..", "a", "b"})) << "slow's late listing showed";
  EXPECT_FALSE(platform::DiskStuck(start));
  EXPECT_TRUE(ScratchListsEmpty());
  EXPECT_TRUE(exceptions.empty());
}

// While a listing waits for its disk, the list shows "..", as every list begins, not nothing.
TEST_F(DiskWaitTest, DotDotShowsAtOnceWhileAListingWaits) {
  const std::string start = tree.Dir("drive/start");
  tree.Dir("drive/start/slow/a");
  Start(start);
  Form1->CheckBox1->SetChecked(false);
  const std::string slow = start + "slow/";
  HeldOpening opening(slow);
  std::vector<std::string> meanwhile = {"not seen"};
  WhenReady([&] { return opening.Opened(slow) > 0; }, [&] { meanwhile = ListEntries(); });
  DoubleClickRow(IndexOf("slow"));
  EXPECT_EQ(meanwhile, std::vector<std::string>{".."});
  EXPECT_EQ(ListEntries(), std::vector<std::string>{".."});
  opening.Release();
  ASSERT_TRUE(Eventually([&] { return ListEntries().size() == 2; }));
  EXPECT_EQ(ListEntries(), (std::vector<std::string>{"..", "a"}));
  EXPECT_TRUE(exceptions.empty());
}

// A listing that answers late keeps what the user selected meanwhile (by name), and selects ".."
// where nothing is selected that it holds: at a drive root whose listing is stuck, Enter on ".."
// leaves nothing selected, and once the listing comes, Ctrl+D measures the root.
TEST_F(DiskWaitTest, ALateListingKeepsTheUsersSelectionOrSelectsDotDot) {
  const std::string start = tree.Dir("drive/start");
  tree.File("drive/start/one/f", 10);
  Start(start);
  Form1->CheckBox1->SetChecked(false);
  {
    HeldOpening opening(drive);
    Form1->ComboBox1->SetItemIndex(1);
    Form1->ComboBox1Change(Form1->ComboBox1);
    ASSERT_EQ(ListEntries(), std::vector<std::string>{".."});
    PressOnList(Qt::Key_Return);  // ".." of the root: the root again, nothing to select
    ASSERT_EQ(Form1->CurrentDirectory(), drive);
    ASSERT_EQ(Form1->ListBox1->ItemIndex(), -1);
    opening.Release();
    ASSERT_TRUE(Eventually([&] { return ListEntries().size() == 2; }));
  }
  EXPECT_EQ(ListEntries(), (std::vector<std::string>{"..", "start"}));
  EXPECT_EQ(Form1->ListBox1->ItemIndex(), 0);
  PressOnList(Qt::Key_D, Qt::ControlModifier);
  EXPECT_EQ(Form1->Label8->Caption(), drive) << "Ctrl+D measured the root";

  // Going up into a directory whose listing is stuck: the directory just left is to be selected,
  // but the user selects ".." meanwhile, and the late listing keeps that.
  DoubleClickRow(IndexOf("start"));
  DoubleClickRow(IndexOf("one"));
  ASSERT_EQ(Form1->CurrentDirectory(), start + "one/");
  {
    HeldOpening opening(start);
    DoubleClickRow(0);
    ASSERT_EQ(Form1->CurrentDirectory(), start);
    ASSERT_EQ(ListEntries(), std::vector<std::string>{".."});
    ASSERT_EQ(Form1->ListBox1->ItemIndex(), -1) << "one is not listed yet";
    ClickRow(0);
    opening.Release();
    ASSERT_TRUE(Eventually([&] { return ListEntries().size() == 2; }));
  }
  EXPECT_EQ(ListEntries(), (std::vector<std::string>{"..", "one"}));
  EXPECT_EQ(Form1->ListBox1->ItemIndex(), 0) << "the user's selection";
  EXPECT_TRUE(exceptions.empty());
}

// While a report measures, the header follows what the walk has counted so far: held on the way
// into a subdirectory, the walk has counted the target's own file.
TEST_F(DiskWaitTest, AReportShowsWhatItHasCountedSoFar) {
  const std::string start = tree.Dir("drive/start");
  tree.File("drive/start/target/f", 10);
  tree.File("drive/start/target/held-here/g", 5);
  Start(start);
  HeldOpening opening("held-here");
  std::vector<std::string> running;
  // The figures follow the walk a few times a second: read them once they have come to the hold.
  WhenReady(
      [&] {
        return Form1->Label8->Caption() == start + "target/" && Form1->Label14->Caption() == "1";
      },
      [&] {
        for (TLabel* label : {Form1->Label8, Form1->Label9, Form1->Label14, Form1->Label16})
          running.push_back(label->Caption());
        opening.Release();
      });
  ClickRow(IndexOf("target"));  // Auto
  EXPECT_EQ(running, (std::vector<std::string>{start + "target/", "10.00 B", "1", "0"}));
  EXPECT_EQ(Form1->Label9->Caption(), "15.00 B");
  EXPECT_EQ(Form1->Label14->Caption(), "2");
  EXPECT_EQ(Form1->Label16->Caption(), "1");
}

// A report of a disk that has a call stuck waits for that call rather than asking the disk again;
// meanwhile the header shows the target, and Escape leaves the report with the header as it was.
TEST_F(DiskWaitTest, AReportOfADiskWithAStuckCallWaitsAndIsLeftWithEscape) {
  const std::string start = tree.Dir("drive/start");
  tree.File("drive/start/one/f", 10);
  tree.Dir("drive/start/slow");
  Start(start);
  ClickRow(IndexOf("one"));  // Auto: a first report fills the header
  ASSERT_EQ(Form1->Label9->Caption(), "10.00 B");
  std::vector<std::string> before;
  for (TLabel* label : {Form1->Label8, Form1->Label9, Form1->Label10, Form1->Label11,
                        Form1->Label14, Form1->Label16, Form1->Label18})
    before.push_back(label->Caption());

  const std::string slow = start + "slow/";
  HeldOpening opening(slow);
  Form1->CheckBox1->SetChecked(false);
  DoubleClickRow(IndexOf("slow"));
  ASSERT_TRUE(platform::DiskStuck(slow));
  DoubleClickRow(0);  // back up, refused meanwhile: ".." alone, nothing selected
  ASSERT_EQ(Form1->CurrentDirectory(), start);
  Form1->ListBox1->SetItemIndex(0);
  // ".." here measures nothing; a drive root's ".." does: go to the tree's drive.
  Form1->ComboBox1->SetItemIndex(1);
  Form1->ComboBox1Change(Form1->ComboBox1);
  ASSERT_EQ(Form1->CurrentDirectory(), drive);
  ASSERT_EQ(Form1->ListBox1->ItemIndex(), 0);

  std::string pathMeanwhile, sizeMeanwhile;
  WhenReady([] { return Form1->Label8->Caption() == Form1->CurrentDirectory(); },
            [&] {
              pathMeanwhile = Form1->Label8->Caption();
              sizeMeanwhile = Form1->Label9->Caption();
              queuedinput::Key(Form1->windowHandle(), Qt::Key_Escape, "\x1b");
            });
  Form1->Pokarozmiarkatalogu1->Click();
  EXPECT_TRUE(Application->StoppedByUser());
  EXPECT_EQ(pathMeanwhile, drive) << "the running figures showed the target";
  EXPECT_EQ(sizeMeanwhile, "0.00 B");
  std::vector<std::string> after;
  for (TLabel* label : {Form1->Label8, Form1->Label9, Form1->Label10, Form1->Label11,
                        Form1->Label14, Form1->Label16, Form1->Label18})
    after.push_back(label->Caption());
  EXPECT_EQ(after, before);
  EXPECT_EQ(Screen->Cursor(), crDefault);
  EXPECT_TRUE(ScratchListsEmpty());
  opening.Release();
  Application->WaitForAbandonedWork();
  EXPECT_TRUE(exceptions.empty());
}

}  // namespace
}  // namespace apptest
