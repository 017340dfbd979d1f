// Work in the background: the waiting GUI thread keeps windows painted and closable, holds the
// user's input and gives it back in order; exceptions, nesting and the program's end.
#include <unistd.h>

#include <gtest/gtest.h>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

#include <atomic>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gui/event_counter.h"
#include "gui/gui_call.h"
#include "gui/queued_input.h"
#include "vcl/Forms.h"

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
