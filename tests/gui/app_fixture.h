// A main window started offscreen in a temporary tree, with the machine's drives replaced.
#pragma once

#include <fcntl.h>
#include <ftw.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <QApplication>
#include <QTest>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/Version.h"
#include "app/trelkin_.h"
#include "app/trelkin__.h"
#include "platform/Drives.h"
#include "platform/Locale.h"
#include "platform/Paths.h"
#include "vcl/Forms.h"

namespace apptest {

// The main and About windows' title: the program's name and the version the project gives.
inline const std::string kExpectedCaption = std::string("Varnelo v") + kProgramVersion;

// A temporary directory removed with everything in it.
class TempTree {
 public:
  TempTree() {
    char pattern[] = "/tmp/varnelo-app-XXXXXX";
    // Resolved, as the program's own paths are: a link on the way would be refused.
    char* canonical = ::realpath(mkdtemp(pattern), nullptr);
    root_ = canonical != nullptr ? canonical : pattern;
    std::free(canonical);
    root_ += '/';
  }
  ~TempTree() {
    nftw(
        root_.c_str(),
        [](const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }, 64,
        FTW_DEPTH | FTW_PHYS);
  }
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  const std::string& Root() const { return root_; }  // ends in '/'
  std::string Dir(const std::string& relative) const {
    std::string path = root_;
    for (std::size_t start = 0; start < relative.size();) {
      const auto slash = relative.find('/', start);
      const auto end = slash == std::string::npos ? relative.size() : slash;
      path += relative.substr(start, end - start) + "/";
      ::mkdir(path.c_str(), 0755);
      start = end + 1;
    }
    return path;
  }
  std::string File(const std::string& relative, std::size_t bytes) const {
    const auto slash = relative.rfind('/');
    if (slash != std::string::npos) Dir(relative.substr(0, slash));
    const std::string path = root_ + relative;
    std::ofstream(path, std::ios::binary) << std::string(bytes, 'x');
    return path;
  }

 private:
  std::string root_;
};

// Starts Form1 (and Form3) with the current directory at `startDir`; the drives are "/" and
// the tree's "drive/" folder, so tests can stand in a drive root of their own.
class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Application->Initialize();
    Application->ExceptionSink = [this](const std::string&, const std::string& message) {
      exceptions.push_back(message);
    };
    drive = tree.Dir("drive");
    drives = {"/", drive};
    platform::SetDriveOverrides(
        {.Drives = [this] { return drives; },
         .DriveType = [](const std::string&) { return platform::DRIVE_FIXED; },
         .VolumeLabel = {}});
    ASSERT_EQ(::getcwd(oldCwd, sizeof oldCwd), oldCwd);
  }
  void TearDown() override {
    CloseMenus();
    delete Form1;
    Form1 = nullptr;
    delete Form3;
    Form3 = nullptr;
    platform::SetDriveOverrides({});
    platform::SetLocaleOverride("");
    Application->ExceptionSink = nullptr;
    ASSERT_EQ(::chdir(oldCwd), 0);
  }

  void Start(const std::string& startDir) {
    ASSERT_EQ(::chdir(startDir.c_str()), 0) << startDir;
    Application->CreateForm(Form1);
    Application->CreateForm(Form3);
    Form1->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1));
  }

  // The row centre of entry `index` of the directory list, in its viewport.
  QPoint RowCentre(int index) const {
    const TRect r = Form1->ListBox1->ItemRect(index);
    return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  }
  void ClickRow(int index) {
    QTest::mouseClick(Form1->ListBox1->viewport(), Qt::LeftButton, {}, RowCentre(index));
  }
  void DoubleClickRow(int index) {
    QTest::mouseDClick(Form1->ListBox1->viewport(), Qt::LeftButton, {}, RowCentre(index));
  }
  std::vector<std::string> ListEntries() const {
    std::vector<std::string> entries;
    for (int i = 0; i < Form1->ListBox1->Items()->Count(); ++i) {
      entries.push_back(Form1->ListBox1->Items()->Strings(i));
    }
    return entries;
  }

  // Counts every run of the size report from here on (menu choice, shortcut or a click from
  // code), then runs the report itself.
  void CountReports() {
    const TNotifyEvent report = Form1->Pokarozmiarkatalogu1->OnClick;
    Form1->Pokarozmiarkatalogu1->OnClick = [this, report](TObject* sender) {
      ++reports;
      report(sender);
    };
  }
  // Gives the directory list the keyboard focus, as a click into it would.
  void FocusList() {
    Form1->activateWindow();
    Form1->ListBox1->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
  }
  void PressOnList(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    FocusList();
    QTest::keyClick(Form1->ListBox1, key, modifiers);
  }
  // Sets the three view switches as a user's choices in the view menu would leave them; the
  // last item's click runs the view handler (which also runs the report).
  void SetViews(bool pie, bool list, bool bars) {
    Form1->Kolko1->SetChecked(pie);
    Form1->Lista1->SetChecked(list);
    Form1->Wykres21->SetChecked(bars);
    Form1->Wykres21->Click();
  }
  // A right click at `pos` of `widget`, delivered through the window as the desktop delivers it,
  // so the window system's context-menu request follows the press.
  void RightClick(QWidget* widget, QPoint pos) {
    QTest::mouseClick(Form1->windowHandle(), Qt::RightButton, {}, widget->mapTo(Form1, pos));
    QApplication::processEvents();
  }
  static QWidget* OpenMenu() { return QApplication::activePopupWidget(); }
  static void CloseMenus() {
    while (QWidget* menu = QApplication::activePopupWidget()) menu->close();
  }
  // Replaces the drives' capacity and free space, keeping the fixture's drives.
  void SetDiskSpace(std::function<std::int64_t(int, const std::string&)> capacity,
                    std::function<std::int64_t(int, const std::string&)> freeSpace) {
    platform::SetDriveOverrides(
        {.Drives = [this] { return drives; },
         .DriveType = [](const std::string&) { return platform::DRIVE_FIXED; },
         .VolumeLabel = {},
         .Capacity = std::move(capacity),
         .FreeSpace = std::move(freeSpace)});
  }
  void SetDiskSpace(std::int64_t capacity, std::int64_t freeSpace) {
    SetDiskSpace([capacity](int, const std::string&) { return capacity; },
                 [freeSpace](int, const std::string&) { return freeSpace; });
  }
  bool Empty(const TStringList& list) const { return list.Count() == 0; }
  bool ScratchListsEmpty() const {
    return Empty(Form1->SubdirList()) && Empty(Form1->SizeTextList());
  }

  TempTree tree;
  std::string drive;
  int reports = 0;
  std::vector<std::string> drives;
  std::vector<std::string> exceptions;
  char oldCwd[4096] = {};
};

}  // namespace apptest
