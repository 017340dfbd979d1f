// The window on a machine whose mount table cannot be read (a named pipe that nobody writes, or
// an endless device, in its place): it comes up at once, with "/" as its one drive, lists and
// measures as before.
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "gui/app_panes_support.h"
#include "support/ChildProcess.h"

namespace apptest {
namespace {

using namespace std::chrono_literals;

struct StandIn {
  const char* name;
  bool endless;  // read whole, it would take all the memory there is
};
void PrintTo(const StandIn& standIn, std::ostream* out) {
  *out << standIn.name;
}

class UnreadableMountTable : public ::testing::TestWithParam<StandIn> {
 protected:
  void SetUp() override {
    tree.Fifo("fifo");
    tree.File("file", 0);
    const auto allowed = testsupport::RunInChild(
        [this] { return testsupport::ReplaceOwnMountTable(tree / "file") ? "yes" : "no"; });
    if (allowed != "yes") GTEST_SKIP() << "no mounts of a child's own over its mount table here";
  }

  testsupport::TempTree tree;
};

// In a fresh process, so that its first read of the table is the stand-in's; within 30 s, so
// that a window that never comes fails the test instead of hanging it.
TEST_P(UnreadableMountTable, TheWindowComesUpWithRootAsItsOneDrive) {
  const std::string file = std::string(GetParam().name) == "zero" ? "/dev/zero" : tree / "fifo";
  EXPECT_TRUE(testsupport::RunTestCopyWithin(
      30s, "UnreadableMountTableWindow.DISABLED_HasRootAsItsOneDrive", [&] {
        setenv("VARNELO_TABLE_STAND_IN", GetParam().name, 1);
        return testsupport::ReplaceOwnMountTable(file, GetParam().endless);
      }));
}

INSTANTIATE_TEST_SUITE_P(StandIns, UnreadableMountTable,
                         ::testing::Values(StandIn{"fifo", false}, StandIn{"zero", true}),
                         [](const ::testing::TestParamInfo<StandIn>& param) {
                           return std::string(param.param.name);
                         });

class UnreadableMountTableWindow : public MainWindowTest {};

// Run only by the test above, in a fresh process whose table is a stand-in.
TEST_F(UnreadableMountTableWindow, DISABLED_HasRootAsItsOneDrive) {
  const char* standIn = std::getenv("VARNELO_TABLE_STAND_IN");
  ASSERT_NE(standIn, nullptr);
  platform::SetDriveOverrides({});  // the machine's drives, as the program finds them
  const std::string start = tree.Dir("start");
  tree.File("start/a/f", 100);
  Start(start);
  ASSERT_EQ(Form1->ComboBox1->Items()->Count(), 1) << standIn;
  EXPECT_EQ(Form1->ComboBox1->Items()->Strings(0), "/");
  EXPECT_EQ(Form1->ComboBox1->ItemIndex(), 0);
  EXPECT_EQ(Form1->Edit1->Text(), start);
  EXPECT_EQ(ListEntries(), (std::vector<std::string>{"..", "a"}));
  ClickRow(1);  // Auto measures a/
  EXPECT_EQ(Form1->Label8->Caption(), start + "a/");
  EXPECT_EQ(Form1->Label9->Caption(), "100.00 B");
  SaveForViewing(Grab(Form1), std::string("app-unreadable-mount-table-") + standIn + ".png");
  EXPECT_TRUE(exceptions.empty());
}

}  // namespace
}  // namespace apptest
