// The size report through the real main window: header labels, share, pie, grid and bars, drive
// queries, and what a report does when there is nothing to measure or something fails.
#include <sys/types.h>
#include <unistd.h>

#include <QHelpEvent>
#include <QToolTip>

#include <cmath>
#include <fstream>

#include "support/MainWindowTest.h"

namespace apptest {
namespace {

// Start is given a directory holding three subdirectories and one file; the file must not turn up
// in the list, and no report may run before the user asks for one.
TEST_F(MainWindowTest, StartsInItsDirectoryWithSortedSubdirectoriesAndNothingMeasured) {
  const std::string dir = tree.Dir("drive/start");
  // Made out of order and in mixed case, so the expected A, b, C can only come from a sort that
  // ignores case; plain byte order would give A, C, b.
  for (const char* name : {"b", "A", "C"}) tree.Dir(std::string("drive/start/") + name);
  tree.File("drive/start/file", 10);
  Start(dir);

  EXPECT_EQ(Form1->CurrentDirectory(), dir);
  EXPECT_EQ(Form1->Edit1->Text(), dir);
  EXPECT_EQ(ListEntries(), (std::vector<std::string>{"..", "A", "b", "C"}));
  EXPECT_EQ(Form1->ListBox1->ItemIndex(), 0);
  EXPECT_EQ(Form1->ComboBox1->ItemIndex(), 1);  // the tree's own drive
  for (TLabel* label : {Form1->Label8, Form1->Label9, Form1->Label10, Form1->Label11,
                        Form1->Label14, Form1->Label16, Form1->Label18}) {
    EXPECT_EQ(label->Caption(), "") << label->Name();
  }
  EXPECT_EQ(Form1->Series1->Count(), 0);
  // The two scratch lists are filled only while a report runs, so they are empty before the first
  // one as well as after it.
  EXPECT_TRUE(Form1->SubdirList().Count() == 0 && Form1->SizeTextList().Count() == 0);
}

// The measured tree holds f100 and x/f50: 100 + 50 = 150 bytes, two files and one subdirectory, x.
// The measured directory itself is not counted among the subdirectories.
TEST_F(MainWindowTest, ClickWithAutoMeasuresTheSelectedDirectory) {
  const std::string dir = tree.Dir("drive/start");
  tree.File("drive/start/target/f100", 100);
  tree.File("drive/start/target/x/f50", 50);
  Start(dir);

  // Row 0 is "..", so the first real entry is row 1.
  ClickRow(1);
  EXPECT_EQ(Form1->ListBox1->ItemIndex(), 1);
  EXPECT_EQ(Form1->Label8->Caption(), dir + "target/");
  EXPECT_EQ(Form1->Label8->Hint(), dir + "target/");
  EXPECT_EQ(Form1->Label9->Caption(), "150.00 B");
  EXPECT_EQ(Form1->Label14->Caption(), "2");
  EXPECT_EQ(Form1->Label16->Caption(), "1");
  // No disk space is set in this test, so only the presence of a capacity can be checked, not its
  // text.
  EXPECT_FALSE(Form1->Label10->Caption().empty());
  ASSERT_EQ(Form1->Series1->Count(), 2);
  EXPECT_EQ(Form1->Series1->PieValue(0), 150.0);
  EXPECT_EQ(Form1->Series1->Labels(0), "Rozmiar Katalogu ");
  EXPECT_EQ(Form1->Series1->Labels(1), "Reszta Dysku ");
  EXPECT_TRUE(Form1->SubdirList().Count() == 0 && Form1->SizeTextList().Count() == 0);
  EXPECT_TRUE(exceptions.empty());
}

// The 64-bit operand matters: products such as 8 * kGiB do not fit in a 32-bit int.
constexpr std::int64_t kGiB = std::int64_t{1} << 30;

// A file of `bytes` apparent bytes that takes no room: sizes are read from the listing.
void SparseFile(const std::string& path, std::int64_t bytes) {
  // truncate() needs an existing file, so the stream creates an empty one first; the temporary
  // stream is closed again at the end of this statement.
  std::ofstream(path, std::ios::binary).flush();
  // Lengthening the file leaves a hole instead of written data. A failed ASSERT here leaves only
  // this helper, and the calling test runs on.
  ASSERT_EQ(::truncate(path.c_str(), bytes), 0) << path;
}

// One locale with the header texts expected under it; the numbers behind the texts are the same
// for each case, so only the formatting differs.
struct LocaleCase {
  const char* locale;
  const char* size;
  const char* capacity;
  const char* freeSpace;
  const char* share;
};

class ReportLocaleTest : public MainWindowTest, public ::testing::WithParamInterface<LocaleCase> {};

// A capacity of 1500 and 150 measured bytes give a share of 150 / 1500 = 10 % and a capacity text
// of 1500 / 1024 = 1.46 KB. The 700 bytes of free space go into their own label and into neither
// the share nor the pie.
TEST_P(ReportLocaleTest, FillsTheHeaderAndThePieForAKnownTree) {
  const LocaleCase& c = GetParam();
  platform::SetLocaleOverride(c.locale);
  SetDiskSpace(1500, 700);
  const std::string dir = tree.Dir("drive/start");
  tree.File("drive/start/target/f100", 100);
  tree.File("drive/start/target/x/f50", 50);
  Start(dir);
  CountReports();
  // Selecting from code starts no report even with Auto on, so the single report counted below is
  // the one from Ctrl+D.
  Form1->ListBox1->SetItemIndex(1);
  PressOnList(Qt::Key_D, Qt::ControlModifier);

  EXPECT_EQ(reports, 1);
  EXPECT_EQ(Form1->Label8->Caption(), dir + "target/");
  EXPECT_EQ(Form1->Label8->Hint(), dir + "target/");
  EXPECT_EQ(Form1->Label9->Caption(), c.size);
  EXPECT_EQ(Form1->Label10->Caption(), c.capacity);
  EXPECT_EQ(Form1->Label14->Caption(), "2");
  EXPECT_EQ(Form1->Label16->Caption(), "1");
  EXPECT_EQ(Form1->Label18->Caption(), c.freeSpace);
  EXPECT_EQ(Form1->Label11->Caption(), c.share);
  ASSERT_EQ(Form1->Series1->Count(), 2);
  EXPECT_EQ(Form1->Series1->PieValue(0), 150.0);
  // The second slice is the capacity less the directory, 1500 - 150, and not the free space.
  EXPECT_EQ(Form1->Series1->PieValue(1), 1350.0);
  EXPECT_EQ(Form1->Series1->Point(0).Color, clYellow);
  EXPECT_EQ(Form1->Series1->Point(1).Color, clBlue);
  EXPECT_EQ(Form1->Series1->Labels(0), "Rozmiar Katalogu ");
  EXPECT_EQ(Form1->Series1->Labels(1), "Reszta Dysku ");
  EXPECT_EQ(Screen->Cursor(), crDefault);
  EXPECT_TRUE(ScratchListsEmpty());
  EXPECT_EQ(Form1->Total(), 150) << "with only the pie on, the walk's total stays";
}

// The two cases differ in the decimal separator alone, which has to reach the sizes and the
// percentage alike.
INSTANTIATE_TEST_SUITE_P(
    Locales, ReportLocaleTest,
    ::testing::Values(LocaleCase{"en_US", "150.00 B", "1.46 KB", "700.00 B", "10.00 %"},
                      LocaleCase{"pl_PL", "150,00 B", "1,46 KB", "700,00 B", "10,00 %"}));

TEST_F(MainWindowTest, HoveringOverTheCutPathShowsTheWholePath) {
  const std::string dir = tree.Dir("drive/start");
  const std::string name = "katalog o bardzo długiej nazwie, której etykieta nie mieści";
  tree.Dir("drive/start/" + name);
  Start(dir);
  ClickRow(1);
  const std::string path = dir + name + "/";
  ASSERT_EQ(Form1->Label8->Caption(), path);
  EXPECT_EQ(Form1->Label8->width(), 169) << "the label keeps its width and cuts the text";
  // Shows that the text really is wider than the label; otherwise the tooltip would have nothing
  // cut off to reveal.
  EXPECT_GT(Form1->Label8->fontMetrics().horizontalAdvance(QString::fromStdString(path)), 169);
  const QPoint inside(20, 5);
  QHelpEvent hover(QEvent::ToolTip, inside, Form1->Label8->mapToGlobal(inside));
  // Sent straight to the label, the event is handled before this call returns, with no real
  // pointer and no hover delay.
  QApplication::sendEvent(Form1->Label8, &hover);
  EXPECT_EQ(QToolTip::text(), QString::fromStdString(path));
  // The tooltip belongs to the whole application, so it is hidden here and not left showing after
  // the test.
  QToolTip::hideText();
}

// The share is 1 / 8 = 12.50 % and the rest 8 - 1 = 7 GiB. Sizes of this order would overflow
// 32-bit arithmetic anywhere between the walk and the pie. Whole powers of two are exact as
// doubles, so the slices can be compared with plain equality.
TEST_F(MainWindowTest, AGibibyteOnAnEightGibibyteDriveIsAnEighth) {
  SetDiskSpace(8 * kGiB, 3 * kGiB);
  const std::string dir = tree.Dir("drive/start");
  tree.Dir("drive/start/big");
  SparseFile(dir + "big/sparse", kGiB);
  Start(dir);
  ClickRow(1);
  EXPECT_EQ(Form1->Label9->Caption(), "1.00 GB");
  EXPECT_EQ(Form1->Label10->Caption(), "8.00 GB");
  EXPECT_EQ(Form1->Label18->Caption(), "3.00 GB");
  EXPECT_EQ(Form1->Label11->Caption(), "12.50 %");
  ASSERT_EQ(Form1->Series1->Count(), 2);
  EXPECT_EQ(Form1->Series1->PieValue(0), static_cast<double>(kGiB));
  EXPECT_EQ(Form1->Series1->PieValue(1), static_cast<double>(7 * kGiB));
}

// A capacity or free space of -1 stands for a failed query and is expected as an empty text, while
// 0 is a real answer and is shown as "0.00 B".
struct CapacityCase {
  const char* name;
  std::int64_t capacity;
  std::int64_t freeSpace;
  const char* capacityText;
  const char* freeText;
  const char* share;
  // The expected second slice: capacity less the 150 measured bytes, but never below 0.
  double rest;
};

class CapacityTest : public MainWindowTest, public ::testing::WithParamInterface<CapacityCase> {};

// With a capacity of -1 or 0 there is nothing to divide by, so the share stays empty. With 100 the
// share is 150 / 100 = 150 %, and the rest of 100 - 150 = -50 becomes 0. A failed free space query
// alone spoils nothing else: 150 / 1000 = 15 % and a rest of 850.
TEST_P(CapacityTest, AFailedOrOddCapacityLeavesNoShareAndNoNegativeSlice) {
  const CapacityCase& c = GetParam();
  SetDiskSpace(c.capacity, c.freeSpace);
  const std::string dir = tree.Dir("drive/start");
  tree.File("drive/start/target/f", 150);
  Start(dir);
  ClickRow(1);
  EXPECT_EQ(Form1->Label9->Caption(), "150.00 B");
  EXPECT_EQ(Form1->Label10->Caption(), c.capacityText);
  EXPECT_EQ(Form1->Label18->Caption(), c.freeText);
  EXPECT_EQ(Form1->Label11->Caption(), c.share);
  ASSERT_EQ(Form1->Series1->Count(), 2);
  for (int i = 0; i < 2; ++i) {
    // A division by a capacity of zero would show up here as an infinity or a NaN.
    EXPECT_TRUE(std::isfinite(Form1->Series1->PieValue(i)));
    EXPECT_GE(Form1->Series1->PieValue(i), 0.0);
  }
  EXPECT_EQ(Form1->Series1->PieValue(0), 150.0);
  EXPECT_EQ(Form1->Series1->PieValue(1), c.rest);
  EXPECT_TRUE(exceptions.empty());
  Form1->Chart1->grab();  // drawing such a pie must not fail either
  EXPECT_TRUE(exceptions.empty());
}

// The last argument turns each case's name into the end of its test name, so the names must be
// unique and made of characters allowed there.
INSTANTIATE_TEST_SUITE_P(Cases, CapacityTest,
                         ::testing::Values(CapacityCase{"Failed", -1, -1, "", "", "", 0.0},
                                           CapacityCase{"Zero", 0, 0, "0.00 B", "0.00 B", "", 0.0},
                                           CapacityCase{"SmallerThanTheDirectory", 100, 5,
                                                        "100.00 B", "5.00 B", "150.00 %", 0.0},
                                           CapacityCase{"FreeSpaceFailed", 1000, -1, "1000.00 B",
                                                        "", "15.00 %", 850.0}),
                         [](const auto& c) { return std::string(c.param.name); });

TEST_F(MainWindowTest, TheSelectedDrivesNumberIsAskedWithTheHourglassShowing) {
  std::vector<int> asked;
  std::vector<TCursor> cursors;
  // One function serves as both queries, so the calls for capacity and free space land in the same
  // lists in the order they are made.
  const auto query = [&](int number, const std::string&) {
    asked.push_back(number);
    cursors.push_back(Screen->Cursor());
    return std::int64_t{1000};
  };
  SetDiskSpace(query, query);
  // Both "/" and the tree's drive are roots of the start directory; the more specific one, at
  // index 4, must be selected.
  drives = {"A:\\", "C:\\", "D:\\", "/", drive};
  const std::string dir = tree.Dir("drive/start");
  tree.Dir("drive/start/x");
  Start(dir);
  ASSERT_EQ(Form1->ComboBox1->ItemIndex(), 4);
  ClickRow(1);
  Form1->ComboBox1->SetItemIndex(2);  // from code: no drive change
  ASSERT_EQ(Form1->CurrentDirectory(), dir);
  Form1->Pokarozmiarkatalogu1->Click();
  Form1->ComboBox1->SetItemIndex(-1);
  Form1->Pokarozmiarkatalogu1->Click();
  EXPECT_EQ(asked, (std::vector<int>{0, 0, 4, 4, 0, 0}));
  EXPECT_EQ(cursors, std::vector<TCursor>(6, crHourGlass));
  EXPECT_EQ(Screen->Cursor(), crDefault);
}

// The files add up to 1000 + 10 + 20 + 5 + 1536 = 2571 bytes, or 2.51 KB. Alpha's row includes the
// file in deep, 20 + 5 = 25, and deep counts among the four subdirectories but gets no row. The
// 1000 bytes of top lie directly in the target, so they are in the total but in no row or bar.
TEST_F(MainWindowTest, GridAndBarsListTheSubdirectoriesInOrderWithTheirOwnSizes) {
  const std::string dir = tree.Dir("drive/start");
  tree.File("drive/start/target/top", 1000);
  tree.File("drive/start/target/beta/f", 10);
  tree.File("drive/start/target/Alpha/f", 20);
  tree.File("drive/start/target/Alpha/deep/g", 5);
  tree.File("drive/start/target/gamma/f", 1536);
  Start(dir);
  // The selection comes first, because the view change measures whatever is selected at that
  // moment.
  Form1->ListBox1->SetItemIndex(1);
  SetViews(true, true, true);  // the view change runs the report

  EXPECT_EQ(Form1->Label8->Caption(), dir + "target/");
  EXPECT_EQ(Form1->Label9->Caption(), "2.51 KB");  // 2571 bytes
  EXPECT_EQ(Form1->Label14->Caption(), "5");
  EXPECT_EQ(Form1->Label16->Caption(), "4");
  TStringGrid* grid = Form1->StringGrid1;
  ASSERT_EQ(grid->RowCount(), 4);
  const std::vector<std::vector<std::string>> rows = {{"Nazwa podkatalogu", "Rozmiar"},
                                                      {"Alpha", "25.00 B"},
                                                      {"beta", "10.00 B"},
                                                      {"gamma", "1.50 KB"}};
  for (int row = 0; row < 4; ++row) {
    EXPECT_EQ(grid->Cells(0, row), rows[row][0]) << row;
    EXPECT_EQ(grid->Cells(1, row), rows[row][1]) << row;
  }
  ASSERT_EQ(Form1->Series2->Count(), 3);
  const std::vector<std::string> labels = {"Alpha", "beta", "gamma"};
  const std::vector<double> lengths = {25, 10, 1536};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Form1->Series2->Labels(i), labels[i]);
    // The bars lie on their side: X holds the length in bytes and Y the position.
    EXPECT_EQ(Form1->Series2->XValue(i), lengths[i]);
    EXPECT_EQ(Form1->Series2->Point(i).Y, i) << "bars stay in the order added";
  }
  EXPECT_EQ(Form1->Series1->PieValue(0), 2571.0);
  // The pass over the subdirectories leaves the total at 0; where that pass does not run, the
  // total of the main walk stays.
  EXPECT_EQ(Form1->Total(), 0);
  EXPECT_TRUE(ScratchListsEmpty());
  EXPECT_EQ(Screen->Cursor(), crDefault);
}

TEST_F(MainWindowTest, ATargetWithoutSubdirectoriesGivesOneBlankRowAndNoBars) {
  const std::string dir = tree.Dir("drive/start");
  tree.File("drive/start/a/f", 3);
  tree.File("drive/start/b/sub/f", 4);
  Start(dir);
  // b is measured first so that there is a row and a bar to clear away afterwards.
  Form1->ListBox1->SetItemIndex(2);
  SetViews(false, true, true);
  ASSERT_EQ(Form1->StringGrid1->RowCount(), 2);
  ASSERT_EQ(Form1->Series2->Count(), 1);

  ClickRow(1);  // "a" has no subdirectories: the grid and the bars are emptied
  // The grid keeps one row under its headings even when empty, so the count is 2 both with one
  // subdirectory and with none; only the cells tell the two apart.
  EXPECT_EQ(Form1->StringGrid1->RowCount(), 2);
  EXPECT_EQ(Form1->StringGrid1->Cells(0, 0), "Nazwa podkatalogu");
  EXPECT_EQ(Form1->StringGrid1->Cells(1, 0), "Rozmiar");
  EXPECT_EQ(Form1->StringGrid1->Cells(0, 1), " ");
  EXPECT_EQ(Form1->StringGrid1->Cells(1, 1), "");
  EXPECT_EQ(Form1->Series2->Count(), 0);
  EXPECT_TRUE(ScratchListsEmpty());
}

TEST_F(MainWindowTest, PanesWhoseViewIsOffKeepWhatTheyShowed) {
  const std::string dir = tree.Dir("drive/start");
  tree.File("drive/start/a/in/f", 3);
  tree.File("drive/start/b/f", 8);
  Start(dir);
  Form1->ListBox1->SetItemIndex(1);
  SetViews(true, true, true);
  ASSERT_EQ(Form1->Series2->Count(), 1);
  ASSERT_EQ(Form1->StringGrid1->Cells(0, 1), "in");

  SetViews(false, false, false);
  // Only the header follows the new selection: it shows the 8 bytes of b, while the panes still
  // hold the 3 bytes of a and its subdirectory "in".
  ClickRow(2);
  EXPECT_EQ(Form1->Label8->Caption(), dir + "b/");
  EXPECT_EQ(Form1->Label9->Caption(), "8.00 B");
  EXPECT_EQ(Form1->Series1->PieValue(0), 3.0) << "the pie keeps the earlier report";
  EXPECT_EQ(Form1->Series2->Count(), 1);
  EXPECT_EQ(Form1->StringGrid1->Cells(0, 1), "in");
  EXPECT_EQ(Form1->Total(), 8) << "no subdirectory pass ran";
}

// At a drive's root ".." has no parent to stand for, so it measures the root itself: 11 + 22 = 33
// bytes. Below a root the same entry measures nothing.
TEST_F(MainWindowTest, DotDotAtADriveRootMeasuresTheWholeRoot) {
  tree.File("drive/f", 11);
  tree.File("drive/sub/g", 22);
  Start(drive);
  CountReports();
  // Nothing has been clicked since the start, so the selected entry is still "..".
  PressOnList(Qt::Key_D, Qt::ControlModifier);
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(Form1->Label8->Caption(), drive);
  EXPECT_EQ(Form1->Label8->Hint(), drive);
  EXPECT_EQ(Form1->Label9->Caption(), "33.00 B");
  EXPECT_EQ(Form1->Label14->Caption(), "2");
  EXPECT_EQ(Form1->Label16->Caption(), "1");
}

// Runs the report with the cursor set to something of the test's own: a report that does nothing
// must not touch it.
TEST_F(MainWindowTest, DotDotBelowARootOrNoSelectionChangesNothingNotEvenTheCursor) {
  const std::string dir = tree.Dir("drive/start");
  tree.File("drive/start/x/f", 1);
  Start(dir);
  CountReports();
  SetViews(true, true, true);
  // Set only after SetViews, which runs a report of its own; from here on, any change of the
  // cursor comes from the three reports below.
  Screen->SetCursor(crHandPoint);

  ASSERT_EQ(Form1->ListBox1->ItemIndex(), 0);
  PressOnList(Qt::Key_D, Qt::ControlModifier);
  Form1->ListBox1->SetItemIndex(-1);
  PressOnList(Qt::Key_D, Qt::ControlModifier);
  Form1->Pokarozmiarkatalogu1->Click();

  // Ctrl+D twice and the menu item once make the other three: the handler runs each time and
  // returns without measuring.
  EXPECT_EQ(reports, 4);  // SetViews ran one too
  EXPECT_EQ(Screen->Cursor(), crHandPoint);
  for (TLabel* label : {Form1->Label8, Form1->Label9, Form1->Label10, Form1->Label11,
                        Form1->Label14, Form1->Label16, Form1->Label18}) {
    EXPECT_EQ(label->Caption(), "") << label->Name();
  }
  EXPECT_EQ(Form1->Series1->Count(), 0);
  EXPECT_EQ(Form1->Series2->Count(), 0);
  EXPECT_EQ(Form1->StringGrid1->Cells(1, 0), "Rozmiar");
  // The cursor belongs to the shared Screen object, so the test puts it back itself.
  Screen->SetCursor(crDefault);
}

TEST_F(MainWindowTest, AFailureInsideTheReportIsShownOnceAndLeavesACleanState) {
  // The capacity query is the one that throws, which stops the report before any header label is
  // written.
  SetDiskSpace([](int, const std::string&) -> std::int64_t { throw Exception("Brak pamięci"); },
               [](int, const std::string&) { return std::int64_t{0}; });
  const std::string dir = tree.Dir("drive/start");
  tree.Dir("drive/start/x");
  Start(dir);
  // ".." is still selected here, so this report measures nothing and asks for no capacity; the
  // failure comes from the click alone.
  SetViews(true, true, true);
  ClickRow(1);
  // The message is shown with a full stop added to the thrown text.
  EXPECT_EQ(exceptions, (std::vector<std::string>{"Brak pamięci."}));
  EXPECT_EQ(Screen->Cursor(), crDefault);
  EXPECT_TRUE(ScratchListsEmpty());
  EXPECT_EQ(Form1->Label8->Caption(), "") << "the report ended where it failed";

  // The program goes on: the next report works.
  SetDiskSpace(1000, 500);
  // x stayed selected through the failure, so the shortcut measures the same directory again.
  PressOnList(Qt::Key_D, Qt::ControlModifier);
  EXPECT_EQ(Form1->Label8->Caption(), dir + "x/");
  EXPECT_EQ(exceptions.size(), 1u);
}

}  // namespace
}  // namespace apptest
