// The window during a report: it repaints, input made meanwhile is handled after the report in
// order, closing it ends the report with nothing written, and no report starts inside another.
#include <QAccessible>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "app/SizeReport.h"
#include "gui/event_counter.h"
#include "gui/gui_call.h"
#include "gui/queued_input.h"
#include "support/MainWindowTest.h"

namespace apptest {
namespace {

// Holds a report's first walk on the measuring thread until released, and meanwhile runs
// `during` on the GUI thread; writes down the path of every walk.
class HeldWalk {
 public:
  explicit HeldWalk(std::function<void(HeldWalk&)> during)
      : during_([this, during = std::move(during)] { during(*this); }) {
    SetWalkHook([this](const std::string& path) { OnWalk(path); });
  }
  ~HeldWalk() {
    Release();
    Application->WaitForAbandonedWork();
    SetWalkHook({});
  }
  HeldWalk(const HeldWalk&) = delete;
  HeldWalk& operator=(const HeldWalk&) = delete;

  void Release() {
    std::lock_guard<std::mutex> lock(mutex_);
    released_ = true;
    releasedChanged_.notify_all();
  }
  // Lets the held walk go on by failing, as a walk short of memory would.
  void ReleaseFailing() {
    std::lock_guard<std::mutex> lock(mutex_);
    failing_ = true;
    released_ = true;
    releasedChanged_.notify_all();
  }
  bool Held() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return holding_;
  }
  std::vector<std::string> Walked() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return walked_;
  }

 private:
  void OnWalk(const std::string& path) {
    std::unique_lock<std::mutex> lock(mutex_);
    walked_.push_back(path);
    // A walk on the GUI thread cannot be held: nothing would run `during` meanwhile.
    if (walked_.size() != 1 || QThread::currentThread() == QCoreApplication::instance()->thread())
      return;
    holding_ = true;
    during_.Fire();
    // Bounded only so that a report that never lets go fails its test instead of hanging it.
    releasedChanged_.wait_for(lock, std::chrono::minutes(1), [this] { return released_; });
    holding_ = false;
    if (failing_) throw Exception("Brak pamięci");
  }

  GuiCall during_;
  mutable std::mutex mutex_;
  std::condition_variable releasedChanged_;
  bool released_ = false;
  bool failing_ = false;
  bool holding_ = false;
  std::vector<std::string> walked_;
};

class ReportWaitTest : public MainWindowTest {
 protected:
  const SoonRunningFigures soonFigures;
  // The centre of entry `index` of the directory list, in the main window.
  QPoint RowInWindow(int index) const {
    return Form1->ListBox1->viewport()->mapTo(Form1, RowCentre(index));
  }
  // Runs the event loop until `done` holds (bounded: a fault fails instead of hanging).
  template <class Done>
  static bool WaitUntil(Done done) {
    for (int i = 0; i < 3000 && !done(); ++i) QTest::qWait(10);
    return done();
  }
  std::vector<std::string> HeaderCaptions() const {
    std::vector<std::string> captions;
    for (TLabel* label : {Form1->Label8, Form1->Label9, Form1->Label10, Form1->Label11,
                          Form1->Label14, Form1->Label16, Form1->Label18}) {
      captions.push_back(label->Caption());
    }
    return captions;
  }
};

TEST_F(ReportWaitTest, TheWindowRepaintsWhileAReportMeasures) {
  const std::string dir = tree.Dir("drive/start");
  tree.File("drive/start/target/f", 10);
  Start(dir);
  WindowPaintCounter windowPaints(Form1);
  EventCounter labelPaints(Form1->Label1, QEvent::Paint);
  EventCounter exposes(Form1->windowHandle(), QEvent::Expose);
  bool heldMeanwhile = false;
  int windowPaintsMeanwhile = 0, labelPaintsMeanwhile = 0, exposesMeanwhile = 0;
  HeldWalk walk([&](HeldWalk& held) {
    windowPaints.count = 0;
    queuedinput::Expose(Form1->windowHandle());
    Form1->update();
    Form1->Label1->update();
    queuedinput::When(
        [&] { return windowPaints.count > 0 && labelPaints.count > 0 && exposes.count > 0; },
        [&] {
          heldMeanwhile = held.Held();
          windowPaintsMeanwhile = windowPaints.count;
          labelPaintsMeanwhile = labelPaints.count;
          exposesMeanwhile = exposes.count;
          held.Release();
        });
  });

  ClickRow(1);
  EXPECT_TRUE(heldMeanwhile) << "the report was still measuring";
  EXPECT_GT(windowPaintsMeanwhile, 0);
  EXPECT_GT(labelPaintsMeanwhile, 0);
  EXPECT_EQ(exposesMeanwhile, 1);
  EXPECT_EQ(Form1->Label8->Caption(), dir + "target/");
  EXPECT_EQ(Form1->Label9->Caption(), "10.00 B");
}

// Clicks and a key go through Qt's window-system queue, as a window system's input does; the
// report holds them, and they run in order after it: two clicks with Auto on, each a report,
// then Ctrl+D, the report's own shortcut.
TEST_F(ReportWaitTest, InputMadeDuringAReportIsHandledAfterItInOrder) {
  const std::string dir = tree.Dir("drive/start");
  for (const char* name : {"a", "b", "c"}) tree.File(std::string("drive/start/") + name + "/f", 1);
  Start(dir);
  CountReports();
  FocusList();
  EventCounter presses(Form1->ListBox1->viewport(), QEvent::MouseButtonPress);
  int pressesMeanwhile = -1, indexMeanwhile = -1, reportsMeanwhile = -1;
  HeldWalk walk([&](HeldWalk& held) {
    queuedinput::Click(Form1->windowHandle(), RowInWindow(2));
    queuedinput::Click(Form1->windowHandle(), RowInWindow(3));
    queuedinput::Key(Form1->windowHandle(), Qt::Key_D, "\x04", Qt::ControlModifier);
    queuedinput::When([] { return queuedinput::QueuedEvents() == 0; },
                      [&] {
                        pressesMeanwhile = presses.count;
                        indexMeanwhile = Form1->ListBox1->ItemIndex();
                        reportsMeanwhile = reports;
                        held.Release();
                      });
  });
  Form1->ListBox1->SetItemIndex(1);
  Form1->Pokarozmiarkatalogu1->Click();

  EXPECT_EQ(pressesMeanwhile, 0) << "the clicks were taken from the queue and held";
  EXPECT_EQ(indexMeanwhile, 1);
  EXPECT_EQ(reportsMeanwhile, 1);
  EXPECT_EQ(Form1->Label8->Caption(), dir + "a/");
  EXPECT_EQ(queuedinput::QueuedEvents(), 6) << "given back after the report";

  for (int turn = 0; turn < 100 && walk.Walked().size() < 4; ++turn) {
    QCoreApplication::processEvents();
  }
  EXPECT_EQ(walk.Walked(),
            (std::vector<std::string>{dir + "a/", dir + "b/", dir + "c/", dir + "c/"}));
  EXPECT_EQ(presses.count, 2);
  EXPECT_EQ(reports, 4);
  EXPECT_EQ(Form1->ListBox1->ItemIndex(), 3);
  EXPECT_EQ(Form1->Label8->Caption(), dir + "c/");
  EXPECT_TRUE(exceptions.empty());
}

TEST_F(ReportWaitTest, ClosingTheWindowDuringAReportEndsItWithNothingWritten) {
  const std::string dir = tree.Dir("drive/start");
  tree.File("drive/start/target/x/f", 5);
  tree.File("drive/start/target/y/f", 6);
  Start(dir);
  SetViews(true, true, true);
  const std::vector<std::string> before = HeaderCaptions();
  HeldWalk walk([](HeldWalk&) { queuedinput::Close(Form1->windowHandle()); });

  ClickRow(1);
  EXPECT_TRUE(walk.Held()) << "the report ended while its walk was still held";
  EXPECT_FALSE(Form1->isVisible());
  EXPECT_FALSE(Application->Waiting());
  EXPECT_EQ(HeaderCaptions(), before);
  EXPECT_EQ(Form1->Series1->Count(), 0);
  EXPECT_EQ(Form1->Series2->Count(), 0);
  EXPECT_EQ(Form1->StringGrid1->Cells(0, 1), "");
  EXPECT_EQ(Screen->Cursor(), crDefault);
  EXPECT_TRUE(ScratchListsEmpty());
  EXPECT_TRUE(exceptions.empty());

  walk.Release();
  Application->WaitForAbandonedWork();
  EXPECT_EQ(walk.Walked(), std::vector<std::string>{dir + "target/"})
      << "told to stop, the measuring walked no subdirectory";
}

TEST_F(ReportWaitTest, NoReportStartsInsideAnother) {
  const std::string dir = tree.Dir("drive/start");
  tree.File("drive/start/target/f", 7);
  Start(dir);
  CountReports();
  TCursor cursorMeanwhile = crDefault;
  std::size_t walksMeanwhile = 0;
  HeldWalk walk([&](HeldWalk& held) {
    Form1->Pokarozmiarkatalogu1->Click();
    cursorMeanwhile = Screen->Cursor();
    walksMeanwhile = held.Walked().size();
    held.Release();
  });

  ClickRow(1);
  EXPECT_EQ(reports, 2) << "the second report was asked for during the first";
  EXPECT_EQ(walksMeanwhile, 1u);
  EXPECT_EQ(cursorMeanwhile, crHourGlass) << "the second one left the first one's cursor alone";
  EXPECT_EQ(walk.Walked().size(), 1u);
  EXPECT_EQ(Form1->Label9->Caption(), "7.00 B");
  EXPECT_EQ(Screen->Cursor(), crDefault);
  EXPECT_TRUE(ScratchListsEmpty());
}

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

// After half a second the header follows the report: its target and what has been counted so
// far, nothing of the previous report beside it; Escape then puts back what the window showed.
TEST_F(ReportWaitTest, AReportShowsItsRunningFiguresAndEscapePutsTheWindowBack) {
  const std::string dir = tree.Dir("drive/start");
  tree.File("drive/start/first/f", 10);
  tree.File("drive/start/second/g", 20);
  Start(dir);
  SetDiskSpace(1000, 500);
  SetViews(true, true, true);
  ClickRow(1);  // Auto: first/
  ASSERT_EQ(Form1->Label9->Caption(), "10.00 B");
  const std::vector<std::string> before = HeaderCaptions();
  const std::string hintBefore = Form1->Label8->Hint();
  ASSERT_EQ(Form1->Series1->Count(), 2);
  const double pieBefore = Form1->Series1->PieValue(0);

  std::vector<std::string> running;
  HeldWalk walk([&](HeldWalk&) {
    WhenReady([&] { return Form1->Label8->Caption() == dir + "second/"; },
              [&] {
                running = HeaderCaptions();
                queuedinput::Key(Form1->windowHandle(), Qt::Key_Escape, "\x1b");
              });
  });
  ClickRow(2);  // Auto: second/, held before its walk
  EXPECT_TRUE(walk.Held()) << "the report ended while its walk was still held";
  EXPECT_EQ(running, (std::vector<std::string>{dir + "second/", "0.00 B", "", "", "0", "0", ""}));
  EXPECT_TRUE(Application->StoppedByUser());
  EXPECT_EQ(HeaderCaptions(), before);
  EXPECT_EQ(Form1->Label8->Hint(), hintBefore);
  EXPECT_EQ(Form1->Series1->PieValue(0), pieBefore);
  EXPECT_EQ(Form1->StringGrid1->Cells(0, 1), " ") << "first/ has no subdirectories: its grid stays";
  EXPECT_EQ(Screen->Cursor(), crDefault);
  EXPECT_TRUE(ScratchListsEmpty());
  EXPECT_TRUE(exceptions.empty());
  walk.Release();
  Application->WaitForAbandonedWork();
}

// Keys typed ahead down a tree with Auto on (each Down a report, each Return a directory
// entered) wait behind the report; Escape stops it and drops them all: the window stays where
// the user stopped it and nothing more is measured.
TEST_F(ReportWaitTest, EscapeDuringAReportDropsTheKeysTypedAhead) {
  const std::string dir = tree.Dir("drive/start");
  for (const char* name : {"a", "b", "c"})
    tree.File(std::string("drive/start/") + name + "/x/f", 1);
  Start(dir);
  CountReports();
  FocusList();
  HeldWalk walk([&](HeldWalk&) {
    for (int i = 0; i < 3; ++i) {
      queuedinput::Key(Form1->windowHandle(), Qt::Key_Down, "");
      queuedinput::Key(Form1->windowHandle(), Qt::Key_Return, "\r");
    }
    queuedinput::Key(Form1->windowHandle(), Qt::Key_Escape, "\x1b");
    queuedinput::Key(Form1->windowHandle(), Qt::Key_Down, "");
  });
  ClickRow(1);  // Auto: a/, held
  EXPECT_TRUE(Application->StoppedByUser());
  for (int turn = 0; turn < 50; ++turn) QCoreApplication::processEvents();
  QTest::qWait(50);
  QCoreApplication::processEvents();
  EXPECT_EQ(walk.Walked(), std::vector<std::string>{dir + "a/"}) << "nothing typed ran";
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(Form1->CurrentDirectory(), dir);
  EXPECT_EQ(Form1->ListBox1->ItemIndex(), 1);
  EXPECT_EQ(queuedinput::QueuedEvents(), 0);
  EXPECT_TRUE(exceptions.empty());

  // The window takes keys again: the next Down measures b/.
  walk.Release();
  PressOnList(Qt::Key_Down);
  EXPECT_EQ(Form1->ListBox1->ItemIndex(), 2);
  EXPECT_EQ(Form1->Label8->Caption(), dir + "b/");
}

// A report that fails after its running figures showed puts the header back as a stopped one
// does: half-counted figures beside blanked drive figures must not stand under the error.
TEST_F(ReportWaitTest, AReportThatFailsPartWayPutsTheHeaderBack) {
  const std::string dir = tree.Dir("drive/start");
  tree.File("drive/start/first/f", 10);
  tree.File("drive/start/second/g", 20);
  Start(dir);
  SetDiskSpace(1000, 500);
  ClickRow(1);  // Auto: first/
  ASSERT_EQ(Form1->Label9->Caption(), "10.00 B");
  const std::vector<std::string> before = HeaderCaptions();
  const std::string hintBefore = Form1->Label8->Hint();

  std::vector<std::string> running;
  HeldWalk walk([&](HeldWalk& held) {
    WhenReady([&] { return Form1->Label8->Caption() == dir + "second/"; },
              [&] {
                running = HeaderCaptions();
                held.ReleaseFailing();
              });
  });
  ClickRow(2);  // Auto: second/, which fails once its running figures show
  EXPECT_EQ(running, (std::vector<std::string>{dir + "second/", "0.00 B", "", "", "0", "0", ""}));
  EXPECT_EQ(exceptions, (std::vector<std::string>{"Brak pamięci."}));
  EXPECT_EQ(HeaderCaptions(), before);
  EXPECT_EQ(Form1->Label8->Hint(), hintBefore);
  EXPECT_EQ(Screen->Cursor(), crDefault);
  EXPECT_TRUE(ScratchListsEmpty());
}

// A screen reader's toggles of Auto during a report wait for it whole, as clicks do: the check
// mark stays as it was meanwhile; then the first switches Auto on and asks for its report, the
// second switches it off again and asks for none.
TEST_F(ReportWaitTest, AScreenReadersActionDuringAReportWaitsForIt) {
  const std::string dir = tree.Dir("drive/start");
  tree.File("drive/start/target/f", 7);
  Start(dir);
  Form1->CheckBox1->SetChecked(false);
  Form1->ListBox1->SetItemIndex(1);
  CountReports();
  bool checkedMeanwhile = true;
  HeldWalk walk([&](HeldWalk& held) {
    QAccessibleInterface* box = QAccessible::queryAccessibleInterface(Form1->CheckBox1);
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->actionInterface(), nullptr);
    box->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    checkedMeanwhile = Form1->CheckBox1->Checked();
    box->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    WhenReady([] { return true; }, [&] { held.Release(); });
  });
  Form1->Pokarozmiarkatalogu1->Click();
  EXPECT_FALSE(checkedMeanwhile) << "the check mark changed during the report";
  ASSERT_TRUE(WaitUntil([&] { return reports == 2; }));
  QTest::qWait(50);
  EXPECT_EQ(walk.Walked(), (std::vector<std::string>{dir + "target/", dir + "target/"}))
      << "the first toggle's report ran after the first report, the second asked for none";
  EXPECT_EQ(reports, 2);
  EXPECT_FALSE(Form1->CheckBox1->Checked());
  EXPECT_TRUE(exceptions.empty());
}

// An exception box that shows during a report takes its keys, so the report can go on.
TEST_F(ReportWaitTest, AnExceptionBoxShownDuringAReportCanBeAnswered) {
  const std::string dir = tree.Dir("drive/start");
  tree.File("drive/start/target/f", 7);
  Start(dir);
  Application->ExceptionSink = nullptr;  // the real box
  bool boxShown = false, boxForcedShut = false;
  HeldWalk walk([&](HeldWalk& held) {
    // A handler fails while the report measures: its box opens in the wait.
    QTimer::singleShot(0, [] { FireEvent([] { throw Exception("Brak pamięci"); }); });
    WhenReady([] { return QApplication::activeModalWidget() != nullptr; },
              [&] {
                QWidget* box = QApplication::activeModalWidget();
                boxShown = box != nullptr;
                if (box == nullptr) return held.Release();
                // Bounded: a box that never gets its key would hang the test instead of failing it.
                QTimer::singleShot(30000, box, [&boxForcedShut, box] {
                  boxForcedShut = true;
                  box->close();
                });
                queuedinput::Key(box->windowHandle(), Qt::Key_Return, "\r");
                WhenReady([] { return QApplication::activeModalWidget() == nullptr; },
                          [&held] { held.Release(); });
              });
  });
  ClickRow(1);
  EXPECT_TRUE(boxShown);
  EXPECT_FALSE(boxForcedShut) << "the box did not take its key";
  EXPECT_EQ(Form1->Label9->Caption(), "7.00 B") << "the report went on";
}

// A pane switched on shows nothing of an earlier report while the report it asks for measures.
TEST_F(ReportWaitTest, APaneSwitchedOnStaysBlankUntilItsReportsFiguresArrive) {
  const std::string dir = tree.Dir("drive/start");
  tree.File("drive/start/a/x/f", 5);
  tree.File("drive/start/a/y/f", 6);
  tree.File("drive/start/b/z/f", 8);
  Start(dir);
  SetViews(true, true, true);
  ClickRow(1);  // a/: two bars, two rows
  ASSERT_EQ(Form1->Series2->Count(), 2);
  SetViews(true, false, false);  // the grid and the bars go away, keeping what they showed
  Form1->CheckBox1->SetChecked(false);
  ClickRow(2);  // b/ selected, nothing measured

  int barsMeanwhile = -1;
  std::string rowMeanwhile = "not seen";
  HeldWalk walk([&](HeldWalk& held) {
    barsMeanwhile = Form1->Series2->Count();
    rowMeanwhile = Form1->StringGrid1->Cells(0, 1);
    held.Release();
  });
  SetViews(true, true, true);  // both come back, and measure b/
  EXPECT_EQ(barsMeanwhile, 0);
  EXPECT_EQ(rowMeanwhile, "");
  ASSERT_EQ(Form1->Series2->Count(), 1);
  EXPECT_EQ(Form1->Series2->Labels(0), "z");
  EXPECT_EQ(Form1->StringGrid1->Cells(0, 1), "z");
}

// What the three panes show, cell by cell and point by point, with the grid's current and top rows.
struct PanesShown {
  std::vector<std::string> Pie, Grid, Bars;
  int GridRow = 0, GridTopRow = 0;
  bool operator==(const PanesShown&) const = default;
};
PanesShown ShownInPanes() {
  PanesShown shown;
  for (int i = 0; i < Form1->Series1->Count(); ++i)
    shown.Pie.push_back(Form1->Series1->Labels(i) + std::to_string(Form1->Series1->PieValue(i)));
  for (int row = 0; row < Form1->StringGrid1->RowCount(); ++row)
    shown.Grid.push_back(Form1->StringGrid1->Cells(0, row) + "|" +
                         Form1->StringGrid1->Cells(1, row));
  for (int i = 0; i < Form1->Series2->Count(); ++i)
    shown.Bars.push_back(Form1->Series2->Labels(i) + " " + Form1->BarSizeText(i));
  shown.GridRow = Form1->StringGrid1->Row();
  shown.GridTopRow = Form1->StringGrid1->TopRow();
  return shown;
}
std::ostream& operator<<(std::ostream& out, const PanesShown& shown) {
  for (const auto* part : {&shown.Pie, &shown.Grid, &shown.Bars}) {
    out << "[";
    for (const std::string& line : *part) out << line << "; ";
    out << "] ";
  }
  return out << "row " << shown.GridRow << " top " << shown.GridTopRow;
}

// While a report's running figures show, the panes it will refill show nothing of the directory
// measured before; Escape brings back exactly what they showed, the grid's current row and its
// scrolling too.
TEST_F(ReportWaitTest, PanesAreBlankBesideARunningReportAndComeBackAfterEscape) {
  const std::string dir = tree.Dir("drive/start");
  for (int i = 0; i < 40; ++i) tree.File("drive/start/first/d" + std::to_string(10 + i) + "/f", i);
  tree.File("drive/start/second/z/f", 30);
  Start(dir);
  SetDiskSpace(100000, 500);
  SetViews(true, true, true);
  ClickRow(1);  // Auto: first/, 40 rows and bars
  ASSERT_EQ(Form1->StringGrid1->Cells(0, 40), "d49");
  Form1->StringGrid1->SetRow(30);
  Form1->StringGrid1->SetTopRow(20);
  const PanesShown before = ShownInPanes();
  ASSERT_EQ(before.Pie.size(), 2u);
  ASSERT_EQ(before.Bars.size(), 40u);
  ASSERT_EQ(before.GridTopRow, 20);

  PanesShown running;
  HeldWalk walk([&](HeldWalk&) {
    WhenReady([&] { return Form1->Label8->Caption() == dir + "second/"; },
              [&] {
                running = ShownInPanes();
                queuedinput::Key(Form1->windowHandle(), Qt::Key_Escape, "\x1b");
              });
  });
  ClickRow(2);  // Auto: second/, held before its walk
  ASSERT_TRUE(Application->StoppedByUser());
  EXPECT_TRUE(running.Pie.empty()) << running;
  EXPECT_EQ(running.Grid, (std::vector<std::string>{"Nazwa podkatalogu|Rozmiar", "|"}));
  EXPECT_TRUE(running.Bars.empty()) << running;
  EXPECT_EQ(ShownInPanes(), before);
  EXPECT_TRUE(exceptions.empty());
}

// A pane switched on while the report it asks for does nothing (".." below a drive root) shows
// nothing of a directory other than the one the header names.
TEST_F(ReportWaitTest, APaneSwitchedOnBesideAReportThatDoesNothingShowsNoOtherDirectory) {
  const std::string dir = tree.Dir("drive/start");
  tree.File("drive/start/a/f", 5);
  tree.File("drive/start/b/f", 8);
  Start(dir);
  SetDiskSpace(1000, 500);
  ClickRow(1);  // Auto: a/ in the pie
  ASSERT_EQ(Form1->Series1->PieValue(0), 5);
  SetViews(false, false, false);
  ClickRow(2);  // b/: the header alone
  ASSERT_EQ(Form1->Label8->Caption(), dir + "b/");
  ClickRow(0);  // "..": nothing to measure below a drive root
  SetViews(true, true, true);
  EXPECT_EQ(Form1->Label8->Caption(), dir + "b/");
  EXPECT_TRUE(ShownInPanes().Pie.empty()) << ShownInPanes();
  EXPECT_TRUE(ShownInPanes().Bars.empty()) << ShownInPanes();
  EXPECT_EQ(Form1->StringGrid1->Cells(0, 1), "");
  EXPECT_TRUE(exceptions.empty());
}

}  // namespace
}  // namespace apptest
