/*
 * Drives the program's forms for the window tests with simulated clicks and keys, and reads their
 * lists back. SetUp() replaces the drives and collects exception messages, Start() makes and shows
 * the forms, and TearDown() deletes them before it takes the replacements away. The helpers that
 * use Form1 need Start() to have run.
 */
#include "support/MainWindowTest.h"

#include <unistd.h>

#include <utility>

#include "platform/ProcessDirectory.h"

namespace apptest {

void MainWindowTest::SetUp() {
  Application->Initialize();
  Application->ExceptionSink = [this](const std::string&, const std::string& message) {
    exceptions.push_back(message);
  };
  drive = tree.Dir("drive");
  drives = {"/", drive};
  // The Drives callback reads the member `drives` at each call, so a test may change the list
  // later. It holds `this`, so it must be taken away before the fixture goes.
  platform::SetDriveOverrides(
      {.Drives = [this] { return drives; },
       .DriveType = [](const std::string&) { return platform::DRIVE_FIXED; },
       .VolumeLabel = {}});
  ASSERT_EQ(::getcwd(oldCwd, sizeof oldCwd), oldCwd);
}

void MainWindowTest::TearDown() {
  CloseMenus();
  delete Form1;
  Form1 = nullptr;
  delete Form3;
  Form3 = nullptr;
  platform::SetDriveOverrides({});
  platform::SetLocaleOverride("");
  Application->ExceptionSink = nullptr;
  // Back where the test began, asked as the window asks for its drives: a change the window
  // asked for that still waits on a disk never moves the process afterwards, into a tree gone.
  platform::FollowCurrentDir(platform::RequestCurrentDir(oldCwd));
  ASSERT_EQ(::chdir(oldCwd), 0);
}

// A failed ASSERT returns from Start() alone, not from the test that called it.
void MainWindowTest::Start(const std::string& startDir) {
  ASSERT_EQ(::chdir(startDir.c_str()), 0) << startDir;
  Application->CreateForm(Form1);
  Application->CreateForm(Form3);
  Form1->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1));
}

// A row with Left 0, Right 200, Top 36 and Bottom 54 gives the point (100, 45).
QPoint MainWindowTest::RowCentre(int index) const {
  const TRect r = Form1->ListBox1->ItemRect(index);
  return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
}

void MainWindowTest::ClickRow(int index) {
  QTest::mouseClick(Form1->ListBox1->viewport(), Qt::LeftButton, {}, RowCentre(index));
}

void MainWindowTest::DoubleClickRow(int index) {
  QTest::mouseDClick(Form1->ListBox1->viewport(), Qt::LeftButton, {}, RowCentre(index));
}

std::vector<std::string> MainWindowTest::ListEntries() const {
  std::vector<std::string> entries;
  for (int i = 0; i < Form1->ListBox1->Items()->Count(); ++i) {
    entries.push_back(Form1->ListBox1->Items()->Strings(i));
  }
  return entries;
}

void MainWindowTest::CountReports() {
  // Copied before OnClick is replaced, as the new handler would otherwise call itself without end.
  // A second call wraps the first, and each run then counts twice.
  const TNotifyEvent report = Form1->Pokarozmiarkatalogu1->OnClick;
  Form1->Pokarozmiarkatalogu1->OnClick = [this, report](TObject* sender) {
    ++reports;
    report(sender);
  };
}

void MainWindowTest::FocusList() {
  Form1->activateWindow();
  Form1->ListBox1->setFocus(Qt::OtherFocusReason);
  // Lets pending activation and focus events arrive before a key is sent.
  QApplication::processEvents();
}

void MainWindowTest::PressOnList(Qt::Key key, Qt::KeyboardModifiers modifiers) {
  FocusList();
  QTest::keyClick(Form1->ListBox1, key, modifiers);
}

void MainWindowTest::SetViews(bool pie, bool list, bool bars) {
  Form1->Kolko1->SetChecked(pie);
  Form1->Lista1->SetChecked(list);
  Form1->Wykres21->SetChecked(bars);
  // Clicked last, so that the handler finds all three switches already set.
  Form1->Wykres21->Click();
}

void MainWindowTest::RightClick(QWidget* widget, QPoint pos) {
  // The position is turned from the widget's coordinates into the form's, since the click goes to
  // the form's native window.
  QTest::mouseClick(Form1->windowHandle(), Qt::RightButton, {}, widget->mapTo(Form1, pos));
  QApplication::processEvents();
}

void MainWindowTest::CloseMenus() {
  while (QWidget* menu = QApplication::activePopupWidget()) menu->close();
}

void MainWindowTest::SetDiskSpace(std::function<std::int64_t(int, const std::string&)> capacity,
                                  std::function<std::int64_t(int, const std::string&)> freeSpace) {
  // Drives and DriveType are given again because the overrides are passed as one whole struct.
  platform::SetDriveOverrides(
      {.Drives = [this] { return drives; },
       .DriveType = [](const std::string&) { return platform::DRIVE_FIXED; },
       .VolumeLabel = {},
       .Capacity = std::move(capacity),
       .FreeSpace = std::move(freeSpace)});
}

// Both callbacks ignore their arguments, so every drive reports the same two figures.
void MainWindowTest::SetDiskSpace(std::int64_t capacity, std::int64_t freeSpace) {
  SetDiskSpace([capacity](int, const std::string&) { return capacity; },
               [freeSpace](int, const std::string&) { return freeSpace; });
}

bool MainWindowTest::ScratchListsEmpty() const {
  return Empty(Form1->SubdirList()) && Empty(Form1->SizeTextList());
}

}  // namespace apptest
