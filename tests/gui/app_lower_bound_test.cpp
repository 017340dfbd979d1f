// A report that could not read a directory below its target shows its figures as lower bounds:
// "> " before the size, the counts and the share, and before the size of each subdirectory that
// misses something in the grid, the bar info window and the bars as screen readers read them;
// the size's hint and the sentence for screen readers say how many directories could not be read.
// Nothing is marked where everything could be read.
//
// Root reads every directory whatever its mode: as root, the test runs again in a process of its
// own without the two capabilities that let it (ChildProcess.h, WithoutReadOverride).
#include <QAccessible>
#include <QCoreApplication>

#include <cstdlib>
#include <string>
#include <vector>

#include "gui/app_panes_support.h"
#include "support/ChildProcess.h"

namespace apptest {
namespace {

constexpr const char* kWithoutOverride = "VARNELO_TEST_WITHOUT_READ_OVERRIDE";

class LowerBoundTest : public PanesTest {
 protected:
  // Runs the current test in a process without the read override when this one has it; true
  // when this process is to run the test's body itself.
  bool RunsHere() {
    if (!testsupport::ReadsEveryDirectory()) return true;
    EXPECT_EQ(std::getenv(kWithoutOverride), nullptr) << "the capabilities could not be dropped";
    if (std::getenv(kWithoutOverride) != nullptr) return false;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::vector<std::string> command = testsupport::WithoutReadOverride();
    command.push_back(QCoreApplication::applicationFilePath().toStdString());
    command.push_back(std::string("--gtest_filter=") + test->test_suite_name() + "." +
                      test->name());
    const auto run =
        testsupport::RunCommand(command, {.Environment = {std::string(kWithoutOverride) + "=1"},
                                          .Limit = std::chrono::seconds(120),
                                          .WithErrors = true});
    EXPECT_TRUE(run.has_value()) << "setpriv could not run the test";
    if (run) {
      EXPECT_EQ(run->Status, 0) << run->Out;
      EXPECT_NE(run->Out.find("[  PASSED  ] 1 test"), std::string::npos) << run->Out;
    }
    return false;
  }

  // "target" of 950 bytes in 6 files: "open" (100 bytes in open/f and 200 in open/deep/g), "shut"
  // (300 bytes, of which 50 in shut/locked/h cannot be read), "plain" (350), and an empty file
  // of its own; measured with the pie, the grid and the bars.
  void StartWithALockedDirectory() {
    const std::string dir = tree.Dir("drive/start");
    tree.File("drive/start/target/own", 0);
    tree.File("drive/start/target/open/f", 100);
    tree.File("drive/start/target/open/deep/g", 200);
    tree.File("drive/start/target/shut/f", 250);
    tree.File("drive/start/target/shut/locked/h", 50);
    tree.File("drive/start/target/plain/f", 350);
    tree.Chmod("drive/start/target/shut/locked", 0);
    SetDiskSpace(10000, 5000);
    Start(dir);
    Form1->ListBox1->SetItemIndex(Form1->ListBox1->FindExact("target"));
    ShowPanes(true, true, true);
    ASSERT_EQ(Form1->Series2->Count(), 3);
  }

  static std::string GridSize(const std::string& name) {
    for (int row = 1; row < Form1->StringGrid1->RowCount(); ++row)
      if (Form1->StringGrid1->Cells(0, row) == name) return Form1->StringGrid1->Cells(1, row);
    return "?";
  }
  static int Bar(const std::string& name) {
    for (int i = 0; i < Form1->Series2->Count(); ++i)
      if (Form1->Series2->Labels(i) == name) return i;
    return -1;
  }
  // What a screen reader reads as the value of the bar of `name`.
  static std::string ReadBar(const std::string& name) {
    QAccessibleInterface* chart = QAccessible::queryAccessibleInterface(Form1->Chart2);
    QAccessibleInterface* bar = chart->child(Bar(name));
    return bar != nullptr ? bar->text(QAccessible::Description).toStdString() : "?";
  }
};

TEST_F(LowerBoundTest, AnUnreadableDirectoryMarksTheFiguresThatMissItAndSaysSo) {
  if (!RunsHere()) return;
  StartWithALockedDirectory();
  const std::string missing = "Katalogi, których nie udało się odczytać: 1";
  EXPECT_EQ(Form1->Label9->Caption(), "> 900.00 B");
  EXPECT_EQ(Form1->Label14->Caption(), "> 5");
  EXPECT_EQ(Form1->Label16->Caption(), "> 5");
  EXPECT_EQ(Form1->Label11->Caption(), "> 9.00 %");
  EXPECT_EQ(Form1->Label10->Caption(), "9.77 KB") << "the drive's figures are whole";
  EXPECT_EQ(Form1->Label18->Caption(), "4.88 KB");
  EXPECT_EQ(Form1->Label9->Hint(), missing);
  EXPECT_TRUE(Form1->Label9->ShowHint());
  EXPECT_EQ(Form1->ReportAnnouncement->Message(),
            "Katalog target: > 900.00 B, plików: > 5, podkatalogów: > 5, > 9.00 % dysku. " +
                missing + ".");

  // Only the subdirectory that misses something is marked.
  EXPECT_EQ(GridSize("shut"), "> 250.00 B");
  EXPECT_EQ(GridSize("open"), "300.00 B");
  EXPECT_EQ(GridSize("plain"), "350.00 B");
  EXPECT_EQ(Form1->BarSizeText(Bar("shut")), "> 250.00 B (250 b)");
  EXPECT_EQ(Form1->BarSizeText(Bar("open")), "300.00 B (300 b)");
  EXPECT_EQ(ReadBar("shut"), "> 250.00 B (250 b)");
  EXPECT_EQ(ReadBar("plain"), "350.00 B (350 b)");

  // Sorted by size the marks go with their rows.
  Form1->StringGrid1->ClickFixedCell(1);
  QApplication::processEvents();
  EXPECT_EQ(Form1->StringGrid1->Cells(0, 2), "open");
  EXPECT_EQ(Form1->StringGrid1->Cells(1, 3), "> 250.00 B");
  EXPECT_EQ(Form1->BarSizeText(2), "> 250.00 B (250 b)");

  // A report of a subdirectory that could all be read marks nothing and says nothing more.
  Form1->ListBox1DblClick(Form1->ListBox1);
  QApplication::processEvents();
  ASSERT_EQ(Form1->CurrentDirectory(), tree.Path() + "drive/start/target/");
  Form1->ListBox1->SetItemIndex(Form1->ListBox1->FindExact("open"));
  Form1->Pokarozmiarkatalogu1->Click();
  EXPECT_EQ(Form1->Label9->Caption(), "300.00 B");
  EXPECT_EQ(Form1->Label14->Caption(), "2");
  EXPECT_EQ(Form1->Label16->Caption(), "1");
  EXPECT_EQ(Form1->Label11->Caption(), "3.00 %");
  EXPECT_EQ(Form1->Label9->Hint(), "");
  EXPECT_EQ(GridSize("deep"), "200.00 B");
  EXPECT_EQ(Form1->ReportAnnouncement->Message(),
            "Katalog open: 300.00 B, plików: 2, podkatalogów: 1, 3.00 % dysku.");
  EXPECT_TRUE(exceptions.empty());
  tree.Chmod("drive/start/target/shut/locked", 0755);
}

// The window as a person sees a lower bound, with the hint over the size, for looking at.
TEST_F(LowerBoundTest, TheLowerBoundForLookingAt) {
  if (!RunsHere()) return;
  StartWithALockedDirectory();
  SaveForViewing(Grab(Form1), "app_lower_bound.png");
  EXPECT_EQ(Form1->Label9->Caption(), "> 900.00 B");
  tree.Chmod("drive/start/target/shut/locked", 0755);
}

}  // namespace
}  // namespace apptest
