// Work in the background: the waiting GUI thread keeps windows painted and closable, holds the
// user's input and gives it back in order; exceptions, nesting and the program's end.
#include <unistd.h>

#include <gtest/gtest.h>
#include <QAccessible>
#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gui/event_counter.h"
#include "gui/gui_call.h"
#include "gui/queued_input.h"
#include "platform/DiskCalls.h"
#include "platform/Drives.h"
#include "support/ShortDiskTimings.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"

namespace {

// A window that writes down the input and the close requests it gets, and counts its paints.
class Recorder : public QWidget {
 public:
  Recorder() {
    resize(200, 100);
    setFocusPolicy(Qt::StrongFocus);
  }
  std::vector<std::string> log;
  int paints = 0;

 protected:
  void mousePressEvent(QMouseEvent* e) override {
    log.push_back("press " + std::to_string(e->position().toPoint().x()));
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    log.push_back("release " + std::to_string(e->position().toPoint().x()));
  }
  void keyPressEvent(QKeyEvent* e) override { log.push_back("key " + e->text().toStdString()); }
  void closeEvent(QCloseEvent* e) override {
    log.push_back("close");
    e->accept();
  }
  void paintEvent(QPaintEvent*) override { ++paints; }
};

void ShowActive(QWidget& w) {
  w.show();
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

using Log = std::vector<std::string>;

// Work that has the GUI thread run `during` and then waits until it is released; it returns
// whether it was told to stop.
struct HeldWork {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::shared_ptr<std::atomic<bool>> returned = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<std::atomic<bool>> toldToStop = std::make_shared<std::atomic<bool>>(false);
  std::unique_ptr<GuiCall> call;

  auto Work(std::function<void()> during) {
    call = std::make_unique<GuiCall>(std::move(during));
    return [released = released, returned = returned, toldToStop = toldToStop,
            call = call.get()](const std::atomic<bool>& cancel) {
      call->Fire();
      released.wait();
      toldToStop->store(cancel.load());
      returned->store(true);
      return cancel.load();
    };
  }
};

TEST(ExcludeUserInputEvents, HoldsQueuedInputAndTheWindowsCloseRequestToo) {
  Recorder w;
  ShowActive(w);
  EventCounter exposes(w.windowHandle(), QEvent::Expose);
  queuedinput::Click(w.windowHandle(), {10, 10});
  queuedinput::Close(w.windowHandle());
  queuedinput::Expose(w.windowHandle());
  w.update();
  const int paints = w.paints;

  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  EXPECT_EQ(exposes.count, 1) << "the exposure is served";
  EXPECT_GT(w.paints, paints) << "so is the update";
  EXPECT_TRUE(w.log.empty()) << "the click and the close request stay queued";
  EXPECT_EQ(queuedinput::QueuedEvents(), 3);

  // What a loop left queued waits for the next wake-up of Qt's event dispatcher.
  QCoreApplication::eventDispatcher()->wakeUp();
  QCoreApplication::processEvents();
  EXPECT_EQ(w.log, (Log{"press 10", "release 10", "close"}));
}

TEST(BackgroundWork, KeepsPaintingHoldsInputAndGivesItBackInOrderAfterwards) {
  Recorder w;
  ShowActive(w);
  HeldWork held;
  EventCounter exposes(w.windowHandle(), QEvent::Expose);
  const int paintsBefore = w.paints;
  Log logDuring{"not run"};
  int paintsDuring = 0;
  int exposesDuring = 0;
  const auto checkAndRelease = [&] {
    logDuring = w.log;
    paintsDuring = w.paints - paintsBefore;
    exposesDuring = exposes.count;
    held.release.set_value();
  };
  const auto during = [&] {
    queuedinput::Click(w.windowHandle(), {10, 10});
    queuedinput::Key(w.windowHandle(), Qt::Key_A, "a");
    queuedinput::Click(w.windowHandle(), {20, 10});
    queuedinput::Expose(w.windowHandle());
    w.update();
    queuedinput::When([&] { return queuedinput::QueuedEvents() == 0 && w.paints > paintsBefore; },
                      checkAndRelease);
  };

  const std::optional<bool> cancelled = Application->RunInBackground(held.Work(during));
  ASSERT_TRUE(cancelled.has_value());
  EXPECT_FALSE(*cancelled);
  EXPECT_TRUE(logDuring.empty()) << "input taken from the queue during the wait was held";
  EXPECT_GT(paintsDuring, 0) << "the window was painted during the wait";
  EXPECT_EQ(exposesDuring, 1) << "and its exposure served";
  EXPECT_EQ(queuedinput::QueuedEvents(), 6) << "the held input is queued again";
  EXPECT_TRUE(w.log.empty());

  QCoreApplication::processEvents();
  EXPECT_EQ(w.log, (Log{"press 10", "release 10", "key a", "press 20", "release 20"}));
}

TEST(BackgroundWork, AnExceptionOfTheWorkIsThrownOnTheWaitingThread) {
  const auto fails = [](const std::atomic<bool>&) -> int { throw Exception("Brak pamięci"); };
  try {
    Application->RunInBackground(fails);
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Brak pamięci");
  }
  EXPECT_FALSE(Application->Waiting());
  EXPECT_EQ(Application->RunInBackground([](const std::atomic<bool>&) { return 7; }), 7);
}

TEST(BackgroundWork, NoWaitStartsInsideAnother) {
  HeldWork held;
  std::optional<int> inner{-1};
  bool innerRan = false;
  bool waitingDuring = false;
  const auto during = [&] {
    waitingDuring = Application->Waiting();
    inner = Application->RunInBackground([&innerRan](const std::atomic<bool>&) {
      innerRan = true;
      return 1;
    });
    held.release.set_value();
  };
  EXPECT_EQ(Application->RunInBackground(held.Work(during)), false);
  EXPECT_TRUE(waitingDuring);
  EXPECT_FALSE(inner.has_value());
  EXPECT_FALSE(innerRan);
  EXPECT_FALSE(Application->Waiting());
}

TEST(BackgroundWork, ClosingTheMainFormAbandonsTheWaitAndTellsTheWorkToStop) {
  TForm* form = nullptr;
  Application->CreateForm(form);
  ASSERT_EQ(Application->MainForm(), form);
  ShowActive(*form);
  HeldWork held;
  const auto during = [&] {
    queuedinput::Click(form->windowHandle(), {10, 10});
    queuedinput::Close(form->windowHandle());
  };
  EventCounter presses(form, QEvent::MouseButtonPress);

  const std::optional<bool> result = Application->RunInBackground(held.Work(during));
  EXPECT_FALSE(result.has_value()) << "the wait was abandoned";
  EXPECT_FALSE(held.returned->load()) << "the work is still held";
  EXPECT_FALSE(form->isVisible());
  EXPECT_FALSE(Application->Waiting());
  QCoreApplication::processEvents();
  EXPECT_EQ(presses.count, 0) << "input made before the close goes with the program";
  EXPECT_EQ(queuedinput::QueuedEvents(), 0);

  held.release.set_value();
  Application->WaitForAbandonedWork();
  EXPECT_TRUE(held.returned->load());
  EXPECT_TRUE(held.toldToStop->load());
  delete form;
}

// Escape is the one key that acts during a wait: the work is told to stop and its result
// dropped, and what the user did meanwhile goes with it, keys before and after the Escape, a
// click, and what reached a control by other ways (a screen reader's action): typed ahead, it
// would start more of the work just stopped. Where the pointer went is still told; input made
// after the wait is taken as ever.
TEST(BackgroundWork, EscapeStopsTheWorkAndDropsWhatTheUserDidMeanwhile) {
  Recorder w;
  ShowActive(w);
  HeldWork held;
  Log actions;
  EventCounter enters(&w, QEvent::Enter);
  const auto during = [&] {
    queuedinput::Key(w.windowHandle(), Qt::Key_A, "a");
    queuedinput::Click(w.windowHandle(), {10, 10});
    FireUserEvent(&w, [&] { actions.push_back("action"); });
    QWindowSystemInterface::handleEnterEvent<queuedinput::Queued>(w.windowHandle(), {30, 30},
                                                                  w.mapToGlobal(QPoint(30, 30)));
    queuedinput::Key(w.windowHandle(), Qt::Key_Escape, "\x1b");
    queuedinput::Key(w.windowHandle(), Qt::Key_B, "b");
  };

  const std::optional<bool> result = Application->RunInBackground(held.Work(during));
  EXPECT_FALSE(result.has_value()) << "the wait ended without the work's result";
  EXPECT_TRUE(Application->StoppedByUser());
  EXPECT_FALSE(held.returned->load()) << "the work is still held: the window did not wait for it";
  EXPECT_FALSE(Application->Waiting());
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(w.log, Log{}) << "no key or click of the wait was delivered";
  EXPECT_EQ(actions, Log{}) << "nor the action asked meanwhile";
  EXPECT_EQ(enters.count, 1) << "the pointer's entry was told";

  queuedinput::Key(w.windowHandle(), Qt::Key_C, "c");
  QCoreApplication::processEvents();
  EXPECT_EQ(w.log, (Log{"key c"}));
  held.release.set_value();
  Application->WaitForAbandonedWork();
  EXPECT_TRUE(held.toldToStop->load());
  EXPECT_EQ(Application->RunInBackground([](const std::atomic<bool>&) { return 3; }), 3);
  EXPECT_FALSE(Application->StoppedByUser());
}

// A modal box shown during a wait (an exception box, say) takes its input at once, Escape
// included, so it can be answered and the work go on.
TEST(BackgroundWork, AModalWindowShownDuringAWaitTakesItsInput) {
  Recorder w;
  ShowActive(w);
  HeldWork held;
  bool boxAnswered = false;
  bool boxForcedShut = false;
  const auto during = [&] {
    QDialog box(&w);
    box.setModal(true);
    // Bounded: a box that never gets its key would hang the test instead of failing it.
    QTimer::singleShot(30000, &box, [&] {
      boxForcedShut = true;
      box.reject();
    });
    QTimer::singleShot(0, &box, [&] {
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
      queuedinput::Key(box.windowHandle(), Qt::Key_Escape, "\x1b");
    });
    queuedinput::Key(w.windowHandle(), Qt::Key_A, "a");
    boxAnswered = box.exec() == QDialog::Rejected && !boxForcedShut;
    held.release.set_value();
  };

  const std::optional<bool> result = Application->RunInBackground(held.Work(during));
  EXPECT_TRUE(boxAnswered);
  EXPECT_FALSE(boxForcedShut);
  ASSERT_TRUE(result.has_value()) << "the box's Escape did not stop the work";
  EXPECT_FALSE(*result);
  QCoreApplication::processEvents();
  EXPECT_EQ(w.log, (Log{"key a"})) << "input to other windows waited";
}

// What the user asks of a control during a wait (a screen reader's action) runs after it, in the
// order asked, and only while its control lives; outside a wait it runs at once.
TEST(BackgroundWork, UserEventsDuringAWaitFireAfterItInOrder) {
  Log ran;
  FireUserEvent(nullptr, [&] { ran.push_back("at once"); });
  EXPECT_EQ(ran, (Log{"at once"}));

  auto kept = std::make_unique<QObject>();
  auto gone = std::make_unique<QObject>();
  HeldWork held;
  Log ranDuring{"not run"};
  const auto during = [&] {
    FireUserEvent(kept.get(), [&] { ran.push_back("first"); });
    FireUserEvent(gone.get(), [&] { ran.push_back("gone"); });
    FireUserEvent(kept.get(), [&] { ran.push_back("second"); });
    gone.reset();
    ranDuring = ran;
    held.release.set_value();
  };
  ASSERT_TRUE(Application->RunInBackground(held.Work(during)).has_value());
  EXPECT_EQ(ranDuring, (Log{"at once"}));
  QCoreApplication::processEvents();
  EXPECT_EQ(ran, (Log{"at once", "first", "second"}));
}

// What was deferred in one wait and comes up while another runs (the first action started it)
// waits for that one too: the second action runs after the second wait, not inside it.
TEST(BackgroundWork, UserEventsDeferredFromOneWaitWaitForTheNext) {
  HeldWork first;
  HeldWork second;
  Log ran;
  int turns = 0;
  const auto duringSecond = [&] {
    queuedinput::When([&] { return ++turns > 20; }, [&] { second.release.set_value(); });
  };
  const auto duringFirst = [&] {
    FireUserEvent(nullptr, [&] {
      ran.push_back("first");
      Application->RunInBackground(second.Work(duringSecond));
      ran.push_back("first's wait ended");
    });
    FireUserEvent(nullptr, [&] { ran.push_back("second"); });
    first.release.set_value();
  };
  ASSERT_TRUE(Application->RunInBackground(first.Work(duringFirst)).has_value());
  for (int i = 0; i < 100 && ran.size() < 3; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(ran, (Log{"first", "first's wait ended", "second"}));
}

// A screen reader's toggle of a check box during a wait waits whole, as a click does: the mark
// stays as it was meanwhile; afterwards each toggle flips it and then runs the handler, which
// reads the state its own toggle left. Outside a wait it acts at once.
TEST(BackgroundWork, AScreenReadersToggleOfACheckBoxWaitsWhole) {
  TForm form(nullptr);
  TCheckBox* box = NewComponent<TCheckBox>(&form);
  box->SetCaption("Auto");
  box->SetBounds(0, 0, 80, 20);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  std::vector<bool> seen;
  box->OnClick = [&](TObject*) { seen.push_back(box->Checked()); };
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(box);
  ASSERT_NE(iface, nullptr);
  EXPECT_EQ(iface->role(), QAccessible::CheckBox);
  EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Auto"));
  EXPECT_TRUE(iface->state().checkable);
  QAccessibleActionInterface* actions = iface->actionInterface();
  ASSERT_NE(actions, nullptr);
  ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));

  HeldWork held;
  bool checkedMeanwhile = true;
  std::size_t handledMeanwhile = 99;
  const auto during = [&] {
    actions->doAction(QAccessibleActionInterface::toggleAction());
    checkedMeanwhile = box->Checked() || iface->state().checked;
    actions->doAction(QAccessibleActionInterface::toggleAction());
    handledMeanwhile = seen.size();
    held.release.set_value();
  };
  ASSERT_TRUE(Application->RunInBackground(held.Work(during)).has_value());
  EXPECT_FALSE(checkedMeanwhile) << "the mark changed during the wait";
  EXPECT_EQ(handledMeanwhile, 0u);
  for (int i = 0; i < 10 && seen.size() < 2; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(seen, (std::vector<bool>{true, false})) << "each handler reads its own toggle";
  EXPECT_FALSE(box->Checked());

  actions->doAction(QAccessibleActionInterface::toggleAction());
  EXPECT_TRUE(box->Checked());
  EXPECT_EQ(seen, (std::vector<bool>{true, false, true}));
}

// A menu item chosen during a wait (a screen reader reaches an open menu's items even then)
// waits whole too: its automatic check mark flips only when its handler runs, after the wait.
TEST(BackgroundWork, AMenuItemChosenDuringAWaitWaitsWhole) {
  TForm form(nullptr);
  auto* menu = new TPopupMenu(&form);
  auto* item = new TMenuItem(menu);
  item->SetCaption("Wykres");
  item->SetAutoCheck(true);
  item->SetChecked(true);
  menu->Add(item);
  std::vector<bool> seen;
  item->OnClick = [&](TObject*) { seen.push_back(item->Checked()); };
  HeldWork held;
  bool checkedMeanwhile = false;
  bool markMeanwhile = false;
  const auto during = [&] {
    item->Action()->trigger();
    checkedMeanwhile = item->Checked();
    markMeanwhile = item->Action()->isChecked();
    held.release.set_value();
  };
  ASSERT_TRUE(Application->RunInBackground(held.Work(during)).has_value());
  EXPECT_TRUE(checkedMeanwhile);
  EXPECT_TRUE(markMeanwhile) << "the menu showed the mark flipped during the wait";
  EXPECT_TRUE(seen.empty());
  for (int i = 0; i < 10 && seen.empty(); ++i) QCoreApplication::processEvents();
  EXPECT_EQ(seen, std::vector<bool>{false});
  EXPECT_FALSE(item->Action()->isChecked());
}

// The component base defers the mouse events of every control, so a control that adds nothing of
// its own (a label) waits too: a click that reaches it during a wait fires after it, press,
// click and release in order; the handler bound by then is the one that fires.
TEST(BackgroundWork, AClickThatReachesAControlDuringAWaitFiresAfterIt) {
  TForm form(nullptr);
  TLabel* label = NewComponent<TLabel>(&form);
  label->SetBounds(0, 0, 80, 20);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  Log fired;
  label->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) {
    fired.push_back("down");
  };
  label->OnClick = [&](TObject*) { fired.push_back("bound before"); };
  label->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { fired.push_back("up"); };
  HeldWork held;
  Log firedDuring{"not run"};
  const auto during = [&] {
    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(10, 10));
    label->OnClick = [&](TObject*) { fired.push_back("click"); };
    firedDuring = fired;
    held.release.set_value();
  };
  ASSERT_TRUE(Application->RunInBackground(held.Work(during)).has_value());
  EXPECT_EQ(firedDuring, Log{});
  QCoreApplication::processEvents();
  EXPECT_EQ(fired, (Log{"down", "click", "up"}));
}

TEST(BackgroundWork, TicksComeWhileTheWorkRunsAndStopWithIt) {
  HeldWork held;
  int ticks = 0;
  TBackgroundWait wait;
  wait.FirstTick = std::chrono::milliseconds(20);
  wait.TickEvery = std::chrono::milliseconds(10);
  wait.OnTick = [&] {
    if (++ticks == 3) held.release.set_value();
  };
  ASSERT_TRUE(Application->RunInBackground(held.Work([] {}), wait).has_value());
  EXPECT_EQ(ticks, 3);
  QTest::qWait(50);
  EXPECT_EQ(ticks, 3) << "no tick after the wait";
}

// A question to a disk: its answer in time is returned; a late one comes to `late` on the GUI
// thread while its owner lives; a disk with a stuck call is not asked until the call returns.
class AskDiskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Application->Initialize();
    platform::SetDriveOverrides({.MountInfo = [] {
      return "901 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
             "902 901 0:77 / /slow rw - nfs4 server:/x rw\n";
    }});
  }
  void TearDown() override {
    release.set_value();
    // The late calls end before the mount table of the next test replaces this one.
    for (int i = 0; i < 500 && platform::DiskCallsOut() > 0; ++i) QTest::qWait(10);
    platform::SetDriveOverrides({});
  }
  const testsupport::ShortDiskTimings timings;
  std::promise<void> release;
  std::shared_future<void> gate = release.get_future().share();
};

TEST_F(AskDiskTest, ALateAnswerComesToItsOwnerAndAStuckDiskWaitsForItsCall) {
  TForm owner(nullptr);
  EXPECT_EQ(Application->AskDisk<int>(&owner, "/etc/", [] { return 5; }), 5);

  std::vector<int> late;
  const std::optional<int> slow = Application->AskDisk<int>(
      &owner, "/slow/dir/",
      [gate = gate] {
        gate.wait();
        return 6;
      },
      [&late](int answer) { late.push_back(answer); });
  EXPECT_FALSE(slow.has_value()) << "no answer within the deadline";
  EXPECT_TRUE(platform::DiskStuck("/slow/"));

  int asked = 0;
  const std::optional<int> refused = Application->AskDisk<int>(
      &owner, "/slow/other/", [&asked] { return ++asked + 6; },
      [&late](int answer) { late.push_back(answer); });
  EXPECT_FALSE(refused.has_value());
  EXPECT_EQ(asked, 0) << "a stuck disk is not asked";
  EXPECT_EQ(Application->AskDisk<int>(&owner, "/etc/", [] { return 8; }), 8) << "other disks are";

  release.set_value();
  release = std::promise<void>();
  for (int i = 0; i < 500 && late.size() < 2; ++i) QTest::qWait(10);
  std::sort(late.begin(), late.end());
  EXPECT_EQ(late, (std::vector<int>{6, 7})) << "the late answer and the question asked meanwhile";
  EXPECT_FALSE(platform::DiskStuck("/slow/"));
}

TEST_F(AskDiskTest, ALateAnswerWhoseOwnerIsGoneIsDropped) {
  auto owner = std::make_unique<TForm>(nullptr);
  bool told = false;
  EXPECT_FALSE(Application
                   ->AskDisk<int>(
                       owner.get(), "/slow/",
                       [gate = gate] {
                         gate.wait();
                         return 1;
                       },
                       [&told](int) { told = true; })
                   .has_value());
  owner.reset();
  release.set_value();
  release = std::promise<void>();
  for (int i = 0; i < 100 && platform::DiskStuck("/slow/"); ++i) QTest::qWait(10);
  QTest::qWait(50);
  EXPECT_FALSE(told);
}

// A question asked again under the same name while the first is under way (past its deadline)
// is not asked of the disk again: each asker's `late` gets the first one's answer, by value, in
// the order they asked. Another name, or another kind of answer, is another question.
TEST_F(AskDiskTest, AQuestionAskedAgainWhileItIsUnderWayJoinsIt) {
  TForm owner(nullptr);
  std::atomic<int> asked{0};
  const auto work = [gate = gate, &asked] {
    ++asked;
    gate.wait();
    return std::vector<int>{1, 2, 3};
  };
  std::vector<std::string> late;
  const auto lateFor = [&late](std::string who) {
    return [&late, who](std::vector<int> answer) {
      late.push_back(who + " " + std::to_string(answer.size()));
    };
  };
  EXPECT_FALSE(Application->AskDisk<std::vector<int>>(&owner, "/slow/a/", work, lateFor("first"),
                                                      "/slow/a/"));
  ASSERT_TRUE(platform::DiskStuck("/slow/"));
  EXPECT_FALSE(Application->AskDisk<std::vector<int>>(&owner, "/slow/a/", work, lateFor("again"),
                                                      "/slow/a/"));
  EXPECT_FALSE(Application->AskDisk<std::vector<int>>(&owner, "/slow/a/", work,
                                                      lateFor("and again"), "/slow/a/"));
  std::vector<int> otherKind;
  EXPECT_FALSE(Application->AskDisk<int>(
      &owner, "/slow/a/", [] { return 7; },
      [&otherKind](int answer) { otherKind.push_back(answer); }, "/slow/a/"));
  EXPECT_EQ(asked, 1) << "asked of the disk once";

  release.set_value();
  release = std::promise<void>();
  for (int i = 0; i < 500 && (late.size() < 3 || otherKind.empty()); ++i) QTest::qWait(10);
  EXPECT_EQ(late, (std::vector<std::string>{"first 3", "again 3", "and again 3"}));
  EXPECT_EQ(otherKind, std::vector<int>{7}) << "another kind of answer is a question of its own";
  for (int i = 0; i < 500 && platform::DiskStuck("/slow/"); ++i) QTest::qWait(10);
  EXPECT_EQ(Application->AskDisk<std::vector<int>>(&owner, "/slow/a/", work, {}, "/slow/a/"),
            (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(asked, 2) << "one asked after the first was answered is asked anew";
}

// A question asked under a name while its disk is stuck waits for the disk to be free; asked
// again under that name meanwhile, it joins the one waiting rather than being asked a second time.
TEST_F(AskDiskTest, AQuestionAskedAgainWhileItWaitsForAStuckDiskJoinsIt) {
  TForm owner(nullptr);
  EXPECT_FALSE(Application->AskDisk<int>(&owner, "/slow/stuck/", [gate = gate] {
    gate.wait();
    return 0;
  }));
  ASSERT_TRUE(platform::DiskStuck("/slow/"));
  std::atomic<int> asked{0};
  const auto work = [&asked] { return ++asked; };
  std::vector<std::string> late;
  for (const std::string who : {"first", "again"}) {
    EXPECT_FALSE(Application->AskDisk<int>(
        &owner, "/slow/a/", work,
        [&late, who](int answer) { late.push_back(who + " " + std::to_string(answer)); },
        "/slow/a/"));
  }
  release.set_value();
  release = std::promise<void>();
  for (int i = 0; i < 500 && late.size() < 2; ++i) QTest::qWait(10);
  QTest::qWait(50);
  EXPECT_EQ(late, (std::vector<std::string>{"first 1", "again 1"}));
  EXPECT_EQ(asked, 1) << "asked of the disk once, when it was free";
}

// Escape during a question to a disk gives up on it and drops what the user typed while it
// waited, as during a report; its answer still comes late.
TEST_F(AskDiskTest, EscapeGivesUpOnTheQuestionAndDropsTheInputMadeMeanwhile) {
  Recorder w;
  ShowActive(w);
  GuiCall during([&] {
    queuedinput::Key(w.windowHandle(), Qt::Key_Return, "\r");
    queuedinput::Key(w.windowHandle(), Qt::Key_Escape, "\x1b");
    queuedinput::Key(w.windowHandle(), Qt::Key_Down, "");
  });
  std::vector<int> late;
  const std::optional<int> answer = Application->AskDisk<int>(
      nullptr, "/slow/dir/",
      [gate = gate, call = &during] {
        call->Fire();
        gate.wait();
        return 4;
      },
      [&late](int value) { late.push_back(value); });
  EXPECT_FALSE(answer.has_value());
  EXPECT_TRUE(Application->StoppedByUser());
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(w.log, Log{}) << "the keys typed while it waited were dropped";

  release.set_value();
  release = std::promise<void>();
  for (int i = 0; i < 500 && late.empty(); ++i) QTest::qWait(10);
  EXPECT_EQ(late, std::vector<int>{4});
}

// The program's end with a worker that never comes back (a walk stuck on a share that does not
// answer): closing the main window still ends the process, at once and with success.
TEST(BackgroundWorkDeathTest, ClosingTheMainWindowEndsTheProgramWhileTheWorkIsStuck) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        ::alarm(120);  // a program that does not end fails here instead of hanging the tests
        TForm* form = nullptr;
        Application->CreateForm(form);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [form] {
              auto stuck = std::make_shared<std::promise<void>>();
              Application->RunInBackground([stuck](const std::atomic<bool>&) {
                stuck->get_future().wait();  // never set
                return 0;
              });
            },
            Qt::QueuedConnection);
        queuedinput::When([] { return Application->Waiting(); },
                          [form] { queuedinput::Close(form->windowHandle()); });
        Application->Run();
        std::exit(1);  // Run returned: the stuck worker was waited for after all
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
