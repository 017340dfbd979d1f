// A main window started offscreen in a temporary tree, with the machine's drives replaced. The
// window tests reach the forms and the drive and locale seams through this header.
#pragma once

#include <gtest/gtest.h>
#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QPoint>
#include <QTest>
#include <QWidget>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/Version.h"
#include "app/trelkin_.h"
#include "app/trelkin__.h"
#include "platform/Drives.h"
#include "platform/Locale.h"
#include "platform/Paths.h"
#include "support/TempTree.h"
#include "vcl/Classes.h"
#include "vcl/Forms.h"

namespace apptest {

// The main and About windows' title: the program's name and the version the project gives.
inline const std::string kExpectedCaption = std::string("Varnelo v") + kProgramVersion;

// Counts the paint events of a window and of every widget in it.
class WindowPaintCounter : public QObject {
 public:
  explicit WindowPaintCounter(QWidget* window) : window_(window) {
    QCoreApplication::instance()->installEventFilter(this);
  }
  int count = 0;
  bool eventFilter(QObject* watched, QEvent* e) override {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (e->type() == QEvent::Paint && widget && widget->window() == window_) ++count;
    return false;
  }

 private:
  QWidget* window_;
};

// While it lives, a wait's running figures show soon instead of after half a second, for a test
// that waits for them.
class SoonRunningFigures {
 public:
  SoonRunningFigures() {
    TBackgroundWait::DefaultFirstTick = std::chrono::milliseconds(20);
    TBackgroundWait::DefaultTickEvery = std::chrono::milliseconds(20);
  }
  ~SoonRunningFigures() {
    TBackgroundWait::DefaultFirstTick = before_.FirstTick;
    TBackgroundWait::DefaultTickEvery = before_.TickEvery;
  }
  SoonRunningFigures(const SoonRunningFigures&) = delete;
  SoonRunningFigures& operator=(const SoonRunningFigures&) = delete;

 private:
  const TBackgroundWait before_;
};

// Starts Form1 (and Form3) with the current directory at `startDir`; the drives are "/" and
// the tree's "drive/" folder, so tests can stand in a drive root of their own.
class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  void Start(const std::string& startDir);

  // The row centre of entry `index` of the directory list, in its viewport.
  QPoint RowCentre(int index) const;
  void ClickRow(int index);
  void DoubleClickRow(int index);
  std::vector<std::string> ListEntries() const;

  // Counts every run of the size report from here on (menu choice, shortcut or a click from
  // code), then runs the report itself.
  void CountReports();
  // Gives the directory list the keyboard focus, as a click into it would.
  void FocusList();
  void PressOnList(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
  // Sets the three view switches as a user's choices in the view menu would leave them; the
  // last item's click runs the view handler (which also runs the report).
  void SetViews(bool pie, bool list, bool bars);
  // A right click at `pos` of `widget`, delivered through the window as the desktop delivers it,
  // so the window system's context-menu request follows the press.
  void RightClick(QWidget* widget, QPoint pos);
  static QWidget* OpenMenu() { return QApplication::activePopupWidget(); }
  static void CloseMenus();
  // Replaces the drives' capacity and free space, keeping the fixture's drives.
  void SetDiskSpace(std::function<std::int64_t(int, const std::string&)> capacity,
                    std::function<std::int64_t(int, const std::string&)> freeSpace);
  void SetDiskSpace(std::int64_t capacity, std::int64_t freeSpace);
  bool Empty(const TStringList& list) const { return list.Count() == 0; }
  bool ScratchListsEmpty() const;

  testsupport::TempTree tree;
  std::string drive;
  int reports = 0;
  std::vector<std::string> drives;
  std::vector<std::string> exceptions;
  char oldCwd[4096] = {};
};

}  // namespace apptest
