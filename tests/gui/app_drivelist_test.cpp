// The drive list from a mount table of the test's own: painting its rows reads no disk, and what
// it shows is read again when the table changes.
#include <QAbstractItemView>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "gui/app_panes_support.h"
#include "platform/DirEntries.h"
#include "platform/Shell.h"

namespace apptest {
namespace {

// Records the directories the platform layer opens while the object lives, on whatever thread
// (the drives' labels are read on disk threads).
class OpenedDirectories {
 public:
  OpenedDirectories() {
    platform::SetOpenObserver([this](std::string_view name) {
      std::lock_guard<std::mutex> lock(mutex_);
      names_.emplace_back(name);
      all_.emplace_back(name);
    });
  }
  ~OpenedDirectories() { platform::SetOpenObserver({}); }
  OpenedDirectories(const OpenedDirectories&) = delete;
  OpenedDirectories& operator=(const OpenedDirectories&) = delete;

  std::vector<std::string> Names() const {  // since the last clear
    std::lock_guard<std::mutex> lock(mutex_);
    return names_;
  }
  std::vector<std::string> All() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return all_;
  }
  long Count(const std::string& name) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::count(names_.begin(), names_.end(), name);
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    names_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> names_;
  std::vector<std::string> all_;
};

class DriveTableTest : public PanesTest {
 protected:
  // "/", a disk on the tree's "data", a share whose server is gone on "share" (its directory does
  // not even exist), and a disk on "usb" once it is plugged in.
  std::string Table() const {
    std::string table =
        "21 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
        "30 21 8:2 / " +
        tree.Path() +
        "data rw,relatime shared:2 - ext4 /dev/sda2 rw\n"
        "31 21 0:60 / " +
        tree.Path() + "share rw,relatime shared:3 - nfs4 server:/export rw\n";
    if (usbPlugged)
      table += "32 21 8:17 / " + tree.Path() + "usb rw shared:4 - vfat /dev/sdb1 rw\n";
    return table;
  }
  void StartWithTable() {
    tree.Dir("usb");
    const std::string start = tree.Dir("data/start");
    platform::SetDriveOverrides({.MountInfo = [this] { return Table(); }});
    Start(start);
    box = Form1->ComboBox1;
    ASSERT_EQ(box->Items()->Count(), 3);
    ASSERT_EQ(box->ItemIndex(), 1);
    box->showPopup();
  }
  // Paints every row of the open drive list.
  QImage PaintRows() const {
    QAbstractItemView* view = box->view();
    view->viewport()->update();
    return Grab(view->viewport());
  }
  void TearDown() override {
    if (box != nullptr) box->hidePopup();
    PanesTest::TearDown();
  }

  bool usbPlugged = false;
  TComboBox* box = nullptr;
};

TEST_F(DriveTableTest, PaintingTheDriveListReadsNoDiskAndANewTableIsReadOnce) {
  OpenedDirectories opened;
  StartWithTable();
  const std::string share = tree.Path() + "share/";
  EXPECT_EQ(box->Items()->Strings(2), share);
  ASSERT_TRUE(platform::WaitForDriveLabels(std::chrono::seconds(30)));
  opened.Clear();
  PaintRows();
  SaveForViewing(PaintRows(), "app-drive-table.png");
  EXPECT_EQ(opened.Names(), std::vector<std::string>{}) << "painting opened directories";

  usbPlugged = true;  // the table changes: the drives are read again, once, by its next reader
  ASSERT_TRUE(platform::WaitForDriveLabels(std::chrono::seconds(30)));
  EXPECT_EQ(opened.Count(tree.Path() + "data/"), 1);
  EXPECT_EQ(opened.Count(tree.Path() + "usb/"), 1);
  opened.Clear();
  PaintRows();
  EXPECT_EQ(opened.Names(), std::vector<std::string>{}) << "painting opened directories";

  // The share shows the remote icon, taken from its kept type: its root was never looked at.
  EXPECT_EQ(platform::GetDriveType(share), platform::DRIVE_REMOTE);
  EXPECT_EQ(platform::DirectoryIconKind(share), platform::IconKind::Remote);
  EXPECT_EQ(platform::DirectoryIconKind(tree.Path() + "data/"), platform::IconKind::HardDisk);
  for (const std::string& name : opened.All()) EXPECT_EQ(name.find(share), std::string::npos);
  EXPECT_TRUE(exceptions.empty());
}

}  // namespace
}  // namespace apptest
