// Walking the tree in the main window: the order of the list, entering and leaving directories
// by mouse and keyboard, drive roots, Auto mode, choosing a drive, and names of any bytes.
#include <fcntl.h>
#include <unistd.h>

#include <QImage>

#include <cstdlib>
#include <functional>

#include "support/MainWindowTest.h"

namespace apptest {
namespace {

// Walks directories in the main window by mouse and keyboard and compares the list, the path box,
// the header labels and the process's own directory after the steps. The tests prepare the tree,
// call Start, then CountReports where measuring matters, so that reports covers the steps and not
// the opening. Paths from the window end in a slash while getcwd gives none, so WithoutSlash
// bridges the two before they are compared. Tests that open the window more than once delete Form1
// and Form3 and clear both pointers between passes.
std::string ProcessCwd() {
  char buffer[4096];
  return ::getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

// The root must stay "/", so a one-character path is left alone: "/a/b/" becomes "/a/b", "/" stays
// as it is.
std::string WithoutSlash(std::string path) {
  if (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// The directories in the order they are made, and the full list expected for them, ".." included.
struct OrderCase {
  const char* locale;
  std::vector<std::string> created;
  std::vector<std::string> listed;
};

class ListOrderTest : public MainWindowTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(ListOrderTest, ListsDotDotThenTheSubdirectoriesInTheLocalesOrderIgnoringCase) {
  const OrderCase& c = GetParam();
  // Set before Start, because the list checked below is filled while the window opens.
  platform::SetLocaleOverride(c.locale);
  const std::string dir = tree.Dir("drive/start");
  for (const std::string& name : c.created) tree.Dir("drive/start/" + name);
  tree.File("drive/start/a-file", 3);  // files are never listed
  Start(dir);
  EXPECT_EQ(ListEntries(), c.listed);
  EXPECT_EQ(Form1->ListBox1->ItemIndex(), 0);
  EXPECT_TRUE(ScratchListsEmpty());
}

// The cases are picked so that plain byte order would fail: it puts "C" before "b", and "Łąka"
// after "Most" because its first letter is a multi-byte character. The last two show that a dot
// name is listed and that an empty directory still gives "..".
INSTANTIATE_TEST_SUITE_P(
    Locales, ListOrderTest,
    ::testing::Values(OrderCase{"en_US", {"b", "A", "C"}, {"..", "A", "b", "C"}},
                      OrderCase{"pl_PL", {"Most", "Łąka", "Lato"}, {"..", "Lato", "Łąka", "Most"}},
                      OrderCase{"en_US", {".hidden", "x"}, {"..", ".hidden", "x"}},
                      OrderCase{"en_US", {}, {".."}}));

// The ways a user enters the selected directory: all of them do what a double click does.
struct EnterWay {
  const char* name;
  // Takes the base fixture because EnterTest cannot be named yet: it is itself parameterised by
  // this struct. The lambdas cast back to it.
  std::function<void(MainWindowTest*)> act;
};

// The lambdas in kEnterWays are not members, so they reach the fixture's actions through these
// public methods.
class EnterTest : public MainWindowTest, public ::testing::WithParamInterface<EnterWay> {
 public:
  void DoubleClickSelected() { DoubleClickRow(Form1->ListBox1->ItemIndex()); }
  void Press(Qt::Key key, Qt::KeyboardModifiers modifiers) { PressOnList(key, modifiers); }
};

// The casts hold because the tests pass their own this, and those tests belong to EnterTest.
// Handing these entries an object of another fixture would be undefined behaviour. Return and the
// keypad's Enter are different keys in Qt, so each has its own entry.
const EnterWay kEnterWays[] = {
    {"DoubleClick", [](MainWindowTest* t) { static_cast<EnterTest*>(t)->DoubleClickSelected(); }},
    {"Return", [](MainWindowTest* t) { static_cast<EnterTest*>(t)->Press(Qt::Key_Return, {}); }},
    {"KeypadEnter",
     [](MainWindowTest* t) {
       static_cast<EnterTest*>(t)->Press(Qt::Key_Enter, Qt::KeypadModifier);
     }},
    {"ShiftReturn",
     [](MainWindowTest* t) {
       static_cast<EnterTest*>(t)->Press(Qt::Key_Return, Qt::ShiftModifier);
     }},
    {"CtrlReturn",
     [](MainWindowTest* t) {
       static_cast<EnterTest*>(t)->Press(Qt::Key_Return, Qt::ControlModifier);
     }},
};

TEST_P(EnterTest, EntersTheSelectedDirectoryWithDotDotSelectedAndMeasuresNothing) {
  const std::string start = tree.Dir("drive/start");
  tree.Dir("drive/start/Data/Photos");
  tree.Dir("drive/start/Data/Music");
  tree.Dir("drive/start/Other");
  Start(start);
  CountReports();
  // Selected from code, which fires nothing. The double click then lands on a row that is already
  // selected, so even with Auto on there is no selection change to measure.
  Form1->ListBox1->SetItemIndex(Form1->ListBox1->FindExact("Data"));

  GetParam().act(this);

  EXPECT_EQ(Form1->CurrentDirectory(), start + "Data/");
  EXPECT_EQ(Form1->Edit1->Text(), start + "Data/");
  EXPECT_EQ(ListEntries(), (std::vector<std::string>{"..", "Music", "Photos"}));
  EXPECT_EQ(Form1->ListBox1->ItemIndex(), 0);
  EXPECT_EQ(reports, 0) << "entering never measures, Auto on or not";
  EXPECT_EQ(Form1->Label8->Caption(), "");
  // Walking moves the window's directory and not the process's, in contrast to choosing a drive.
  EXPECT_EQ(ProcessCwd(), WithoutSlash(start)) << "entering leaves the process's directory";
  EXPECT_TRUE(ScratchListsEmpty());
  EXPECT_TRUE(exceptions.empty());
}

TEST_P(EnterTest, LeavesThroughDotDotReselectingTheDirectoryLeftAndMeasuringItWithAuto) {
  const std::string start = tree.Dir("drive/start");
  tree.File("drive/start/Data/Photos/p", 40);
  tree.Dir("drive/start/Data/Music");
  Start(start + "Data/Photos/");
  CountReports();
  // The window opens with ".." selected, so the action under test goes up without a selection
  // step.
  ASSERT_EQ(Form1->ListBox1->ItemIndex(), 0);

  GetParam().act(this);

  EXPECT_EQ(Form1->CurrentDirectory(), start + "Data/");
  EXPECT_EQ(Form1->Edit1->Text(), start + "Data/");
  EXPECT_EQ(ListEntries(), (std::vector<std::string>{"..", "Music", "Photos"}));
  // "Photos" is third in "..", "Music", "Photos". Reselecting it counts as a selection for Auto,
  // which is where the single report and its 40 bytes come from.
  EXPECT_EQ(Form1->ListBox1->ItemIndex(), 2);
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(Form1->Label8->Caption(), start + "Data/Photos/");
  EXPECT_EQ(Form1->Label9->Caption(), "40.00 B");
  EXPECT_TRUE(ScratchListsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Ways, EnterTest, ::testing::ValuesIn(kEnterWays),
                         [](const auto& way) { return std::string(way.param.name); });

TEST_F(MainWindowTest, DoubleClickOnAnUnselectedEntryMeasuresItOnTheFirstClickThenEntersIt) {
  const std::string start = tree.Dir("drive/start");
  tree.File("drive/start/Data/f", 12);
  Start(start);
  CountReports();
  // Row 0 is selected at this point, so the first click moves the selection and Auto measures
  // "Data", and the second click enters it. EnterTest starts from a selected row and therefore
  // sees no report.
  DoubleClickRow(1);
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(Form1->Label8->Caption(), start + "Data/");
  EXPECT_EQ(Form1->Label9->Caption(), "12.00 B");
  EXPECT_EQ(Form1->CurrentDirectory(), start + "Data/");
  EXPECT_EQ(ListEntries(), (std::vector<std::string>{".."}));
}

TEST_F(MainWindowTest, GoingUpWithoutAutoOnlyReselects) {
  const std::string start = tree.Dir("drive/start");
  tree.Dir("drive/start/Data/Photos");
  Start(start + "Data/Photos/");
  CountReports();
  // Unchecking Auto runs no report, so the counter is still 0 when the window goes up.
  QTest::mouseClick(Form1->CheckBox1, Qt::LeftButton);
  ASSERT_FALSE(Form1->CheckBox1->Checked());
  DoubleClickRow(0);
  EXPECT_EQ(Form1->CurrentDirectory(), start + "Data/");
  // The directory just left is still reselected with Auto off. What falls away is the measuring.
  EXPECT_EQ(Form1->ListBox1->Items()->Strings(Form1->ListBox1->ItemIndex()), "Photos");
  EXPECT_EQ(reports, 0);
  EXPECT_EQ(Form1->Label8->Caption(), "");
}

TEST_F(MainWindowTest, GoingUpIntoADriveRootSelectsTheDirectoryLeft) {
  tree.Dir("drive/Data");
  tree.Dir("drive/Zeta");
  Start(drive + "Data/");
  DoubleClickRow(0);
  EXPECT_EQ(Form1->CurrentDirectory(), drive);
  EXPECT_EQ(ListEntries(), (std::vector<std::string>{"..", "Data", "Zeta"}));
  // The way up must also work when the parent is the drive's root: "Data" is found at index 1, and
  // Auto, still on, puts its path in the header.
  EXPECT_EQ(Form1->ListBox1->ItemIndex(), 1);
  EXPECT_EQ(Form1->Label8->Caption(), drive + "Data/");
}

TEST_F(MainWindowTest, DotDotAtADriveRootStaysWithNothingSelectedAndMeasuresNothing) {
  tree.Dir("drive/Data");
  Start(drive);
  CountReports();
  ASSERT_EQ(Form1->ListBox1->ItemIndex(), 0);
  DoubleClickRow(0);
  EXPECT_EQ(Form1->CurrentDirectory(), drive);
  EXPECT_EQ(Form1->Edit1->Text(), drive);
  EXPECT_EQ(ListEntries(), (std::vector<std::string>{"..", "Data"}));
  // There is no directory above to return to and no directory left to reselect, so the refilled
  // list ends with no selection, not even "..".
  EXPECT_EQ(Form1->ListBox1->ItemIndex(), -1);
  EXPECT_EQ(reports, 1) << "Auto runs the report, which finds no selection";
  EXPECT_EQ(Form1->Label8->Caption(), "");
  // A report that ends early must not leave another cursor behind.
  EXPECT_EQ(Screen->Cursor(), crDefault);

  // Enter with nothing selected does nothing either.
  PressOnList(Qt::Key_Return);
  EXPECT_EQ(Form1->CurrentDirectory(), drive);
  EXPECT_EQ(Form1->ListBox1->ItemIndex(), -1);
  EXPECT_EQ(reports, 1);
  EXPECT_TRUE(exceptions.empty());
}

TEST_F(MainWindowTest, GoingUpFromOneOfTwoNamesDifferingInCaseReselectsThatOne) {
  const std::string start = tree.Dir("drive/start");
  tree.Dir("drive/start/Photos");
  tree.Dir("drive/start/photos");
  // Both names are tried because a lookup ignoring case would find the same entry for both and so
  // be right for just one of them.
  for (const std::string left : {"photos", "Photos"}) {
    Start(start + left + "/");
    DoubleClickRow(0);
    ASSERT_GE(Form1->ListBox1->ItemIndex(), 0);
    EXPECT_EQ(Form1->ListBox1->Items()->Strings(Form1->ListBox1->ItemIndex()), left);
    EXPECT_EQ(Form1->Label8->Caption(), start + left + "/");
    // Start is called again in the next pass, so both windows are deleted here and the pointers
    // cleared so that they do not refer to dead objects.
    delete Form1;
    Form1 = nullptr;
    delete Form3;
    Form3 = nullptr;
  }
}

// The counter runs 1, 1, 1, 2, 2: the first click measures "a", unchecking Auto and clicking "b"
// add nothing, checking Auto measures "b" at once, and a click on the row already selected adds
// nothing.
TEST_F(MainWindowTest, ClicksMeasureOnlyWithAutoAndCheckingAutoMeasuresAtOnce) {
  const std::string start = tree.Dir("drive/start");
  tree.File("drive/start/a/f", 1);
  tree.File("drive/start/b/f", 2);
  Start(start);
  CountReports();

  ClickRow(1);
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(Form1->Label8->Caption(), start + "a/");

  QTest::mouseClick(Form1->CheckBox1, Qt::LeftButton);  // Auto off: runs nothing
  ASSERT_FALSE(Form1->CheckBox1->Checked());
  EXPECT_EQ(reports, 1);
  ClickRow(2);
  EXPECT_EQ(Form1->ListBox1->ItemIndex(), 2);
  EXPECT_EQ(reports, 1);
  // The header keeps showing the last measured directory, so it can differ from the selected one
  // while Auto is off.
  EXPECT_EQ(Form1->Label8->Caption(), start + "a/");

  QTest::mouseClick(Form1->CheckBox1, Qt::LeftButton);  // Auto on: measures the selection
  ASSERT_TRUE(Form1->CheckBox1->Checked());
  EXPECT_EQ(reports, 2);
  EXPECT_EQ(Form1->Label8->Caption(), start + "b/");
  EXPECT_EQ(Form1->Label9->Caption(), "2.00 B");

  ClickRow(2);  // the selection does not change: no report
  EXPECT_EQ(reports, 2);
  EXPECT_TRUE(ScratchListsEmpty());
}

TEST_F(MainWindowTest, ArrowKeysWithAutoRunOneReportPerStep) {
  const std::string start = tree.Dir("drive/start");
  for (const char* name : {"a", "b", "c"}) tree.Dir(std::string("drive/start/") + name);
  Start(start);
  CountReports();
  // The path is noted after each key, because a count of 3 would not show that the reports were
  // for a, b and c in turn.
  std::vector<std::string> measured;
  for (int step = 0; step < 3; ++step) {
    PressOnList(Qt::Key_Down);
    measured.push_back(Form1->Label8->Caption());
  }
  EXPECT_EQ(reports, 3);
  EXPECT_EQ(measured, (std::vector<std::string>{start + "a/", start + "b/", start + "c/"}));
  PressOnList(Qt::Key_Up);
  EXPECT_EQ(reports, 4);
  EXPECT_EQ(Form1->Label8->Caption(), start + "b/");
  PressOnList(Qt::Key_Home);  // back to "..": below a drive root the report does nothing
  EXPECT_EQ(reports, 5);
  // The report ran but left the header alone, so the counter goes up while the labels keep their
  // old values.
  EXPECT_EQ(Form1->Label8->Caption(), start + "b/");
  EXPECT_TRUE(ScratchListsEmpty());
}

TEST_F(MainWindowTest, ArrowKeysWithoutAutoMeasureNothingUntilCtrlD) {
  const std::string start = tree.Dir("drive/start");
  tree.File("drive/start/a/f", 5);
  tree.Dir("drive/start/b");
  Start(start);
  // Auto goes off before the counting starts, so the two figures below come from the keys alone.
  QTest::mouseClick(Form1->CheckBox1, Qt::LeftButton);
  CountReports();
  PressOnList(Qt::Key_Down);
  EXPECT_EQ(Form1->ListBox1->ItemIndex(), 1);
  EXPECT_EQ(reports, 0);
  EXPECT_EQ(Form1->Label8->Caption(), "");
  PressOnList(Qt::Key_D, Qt::ControlModifier);
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(Form1->Label8->Caption(), start + "a/");
  EXPECT_EQ(Form1->Label9->Caption(), "5.00 B");
}

// Ctrl+click and Ctrl+Space on the selected directory leave it selected and measure nothing (the
// selection did not change); Ctrl+D, Auto and Enter then act on it as before.
TEST_F(MainWindowTest, CtrlClickAndCtrlSpaceKeepTheDirectorySelectedForEnterCtrlDAndAuto) {
  const std::string start = tree.Dir("drive/start");
  tree.File("drive/start/a/f", 5);
  tree.Dir("drive/start/a/inner");
  tree.Dir("drive/start/b");
  // Pairs a name for the trace with the gesture itself. The window is opened afresh for each, so
  // that the second gesture does not start from what the first one left.
  const struct {
    const char* What;
    std::function<void()> Do;
  } gestures[] = {
      {"Ctrl+click",
       [this] {
         QTest::mouseClick(Form1->ListBox1->viewport(), Qt::LeftButton, Qt::ControlModifier,
                           RowCentre(1));
       }},
      {"Ctrl+Space", [this] { PressOnList(Qt::Key_Space, Qt::ControlModifier); }},
  };
  for (const auto& gesture : gestures) {
    SCOPED_TRACE(gesture.What);
    Start(start);
    ClickRow(1);  // Auto is on: "a" is measured
    // The counter outlives the windows: the first pass leaves 2 in it, which would spoil the zero
    // expected below.
    reports = 0;
    CountReports();
    gesture.Do();
    // Either gesture could toggle the row off in a list with multiple selection. Here the row must
    // stay the current one, or the report and Enter below would have nothing to act on.
    EXPECT_EQ(Form1->ListBox1->ItemIndex(), 1);
    EXPECT_EQ(reports, 0);

    PressOnList(Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(Form1->Label8->Caption(), start + "a/");
    QTest::mouseClick(Form1->CheckBox1, Qt::LeftButton);  // Auto off, then on: measures at once
    QTest::mouseClick(Form1->CheckBox1, Qt::LeftButton);
    // Ctrl+D gave the first report, unchecking Auto none and checking it the second.
    EXPECT_EQ(reports, 2);
    // Repeated right before Return, so that entering is also tried directly after the gesture.
    gesture.Do();
    PressOnList(Qt::Key_Return);
    EXPECT_EQ(Form1->CurrentDirectory(), start + "a/");
    EXPECT_EQ(ListEntries(), (std::vector<std::string>{"..", "inner"}));
    delete Form1;
    Form1 = nullptr;
    delete Form3;
    Form3 = nullptr;
    // Puts the process back in the start directory before the next window opens.
    ASSERT_EQ(::chdir(start.c_str()), 0);
  }
}

// Chooses drive `index` as a user would: by keyboard in the closed box.
void ChooseDriveByKeyboard(TComboBox* box, int index) {
  // The box must have the focus before keys reach it. The index has to name an existing entry,
  // since the loops press keys until the box gets there. Going over more than one step selects the
  // drives in between as well.
  box->activateWindow();
  box->setFocus(Qt::OtherFocusReason);
  QApplication::processEvents();
  while (box->ItemIndex() < index) QTest::keyClick(box, Qt::Key_Down);
  while (box->ItemIndex() > index) QTest::keyClick(box, Qt::Key_Up);
}

TEST_F(MainWindowTest, ChoosingADriveGoesToItsRootAndMeasuresNothing) {
  const std::string start = tree.Dir("start");  // on the "/" drive
  tree.File("start/s/f", 9);
  tree.Dir("drive/Zeta");
  tree.Dir("drive/alpha");
  Start(start);
  // Confirms that the start lies on the first drive, so that the single Down below is a real
  // change of drive.
  ASSERT_EQ(Form1->ComboBox1->ItemIndex(), 0);
  // Fills the header on purpose: otherwise the later check that the last report stays shown could
  // not tell kept from empty.
  ClickRow(1);  // Auto: the report fills the header
  ASSERT_EQ(Form1->Label8->Caption(), start + "s/");
  CountReports();

  ChooseDriveByKeyboard(Form1->ComboBox1, 1);

  EXPECT_EQ(Form1->ComboBox1->ItemIndex(), 1);
  EXPECT_EQ(Form1->CurrentDirectory(), drive);
  EXPECT_EQ(Form1->Edit1->Text(), drive);
  // Choosing a drive moves the process's directory too, which entering a directory from the list
  // does not do.
  EXPECT_EQ(ProcessCwd(), WithoutSlash(drive));
  // "alpha" comes before "Zeta" because case is ignored; in byte order the capital would come
  // first.
  EXPECT_EQ(ListEntries(), (std::vector<std::string>{"..", "alpha", "Zeta"}));
  EXPECT_EQ(Form1->ListBox1->ItemIndex(), 0);
  EXPECT_EQ(reports, 0);
  EXPECT_EQ(Form1->Label8->Caption(), start + "s/") << "the last report stays shown";
  EXPECT_TRUE(ScratchListsEmpty());

  // The "/" drive by the handler itself, as a mouse choice in the drop-down would run it.
  Form1->ComboBox1->SetItemIndex(0);
  // Selecting from code fires no event, so the handler is called by hand to do what a user's
  // choice would trigger.
  Form1->ComboBox1Change(Form1->ComboBox1);
  EXPECT_EQ(Form1->CurrentDirectory(), "/");
  EXPECT_EQ(Form1->Edit1->Text(), "/");
  EXPECT_EQ(ProcessCwd(), "/");
  // Just the first entry is compared, because the rest of "/" depends on the machine.
  EXPECT_EQ(Form1->ListBox1->Items()->Strings(0), "..");
  EXPECT_EQ(Form1->ListBox1->ItemIndex(), 0);
  EXPECT_EQ(reports, 0);
  EXPECT_TRUE(exceptions.empty());
}

TEST_F(MainWindowTest, ChoosingADriveWithTheMouseInTheDropDown) {
  tree.Dir("drive/inside");
  Start(tree.Dir("start"));
  CountReports();
  Form1->ComboBox1->showPopup();
  QApplication::processEvents();
  QAbstractItemView* view = Form1->ComboBox1->view();
  ASSERT_TRUE(view->isVisible());
  // Row 1 is the second drive. visualRect answers in the viewport's coordinates, so the click goes
  // to the viewport and not to the view.
  const QRect row = view->visualRect(view->model()->index(1, 0));
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, row.center());
  QApplication::processEvents();
  EXPECT_EQ(Form1->ComboBox1->ItemIndex(), 1);
  EXPECT_EQ(Form1->CurrentDirectory(), drive);
  EXPECT_EQ(ListEntries(), (std::vector<std::string>{"..", "inside"}));
  EXPECT_EQ(reports, 0);
}

TEST_F(MainWindowTest, ChoosingADriveThatCannotBeEnteredShowsOnlyDotDot) {
  const std::string start = tree.Dir("drive/start");
  tree.Dir("drive/start/x");
  const std::string missing = tree.Path() + "no-medium/";
  // Set before Start so that the window is opened with the third entry, whose directory was not
  // created.
  drives = {"/", drive, missing};
  Start(start);
  CountReports();
  // One step from the drive of the start directory, so no other drive is entered on the way. That
  // matters for the process directory checked below.
  ChooseDriveByKeyboard(Form1->ComboBox1, 2);
  // The window goes to the drive's root even though the process cannot, so the two differ until a
  // reachable drive is chosen.
  EXPECT_EQ(Form1->CurrentDirectory(), missing);
  EXPECT_EQ(Form1->Edit1->Text(), missing);
  EXPECT_EQ(ListEntries(), (std::vector<std::string>{".."}));
  EXPECT_EQ(Form1->ListBox1->ItemIndex(), 0);
  EXPECT_EQ(ProcessCwd(), WithoutSlash(start)) << "the process stays where it was";
  EXPECT_EQ(reports, 0);
  DoubleClickRow(0);  // ".." at its root: nothing to select
  EXPECT_EQ(Form1->CurrentDirectory(), missing);
  EXPECT_EQ(Form1->ListBox1->ItemIndex(), -1);
  ChooseDriveByKeyboard(Form1->ComboBox1, 1);  // and back to a real drive
  EXPECT_EQ(ListEntries(), (std::vector<std::string>{"..", "start"}));
  EXPECT_EQ(ProcessCwd(), WithoutSlash(drive));
  EXPECT_TRUE(exceptions.empty());
}

TEST_F(MainWindowTest, DriveTextsAreShownAsTheSystemListsThem) {
  Start(tree.Dir("start"));
  ASSERT_EQ(Form1->ComboBox1->Items()->Count(), 2);
  EXPECT_EQ(Form1->ComboBox1->Items()->Strings(0), "/");
  EXPECT_EQ(Form1->ComboBox1->Items()->Strings(1), drive);
}

// Names with bytes that paths, displays or patterns could trip over.
const std::vector<std::string> kOddNames = {
    "with blank", "new\nline", "back\\slash", "star*", "what?", "\xff\xfe-latin1-\xe9",
    " leading",   "trailing ", "*.*",         "...",   "-"};

// Pixels in the text area of a row that stand out from the row's background: something is
// drawn there.
int InkInRow(TListBox* list, int index) {
  // Works on a picture of the visible rows, so the row must be in view; lines beyond the image are
  // not counted.
  const QImage image = list->viewport()->grab().toImage();
  const TRect r = list->ItemRect(index);
  // The row's own shade, taken 2 pixels from its right end at mid height, serves as background.
  // Comparing with it lets the count work for selected and unselected rows alike.
  const int background = qGray(image.pixel(r.Right - 2, (r.Top + r.Bottom) / 2));
  int ink = 0;
  for (int y = r.Top; y < r.Bottom && y < image.height(); ++y) {
    for (int x = r.Left + 19; x < r.Right && x < image.width(); ++x) {
      // A difference of 40 grey levels skips slight shading and keeps the solid parts of letters.
      if (std::abs(qGray(image.pixel(x, y)) - background) > 40) ++ink;
    }
  }
  return ink;
}

TEST_F(MainWindowTest, OddNamesAreListedShownEnteredLeftAndMeasuredByTheirRawBytes) {
  const std::string start = tree.Dir("drive/start");
  // A different file size for each directory, 1 byte for the first name, 2 for the second and so
  // on, so the size shown tells which directory was really measured.
  std::size_t bytes = 1;
  for (const std::string& name : kOddNames) {
    // The name goes to mkdir byte for byte, including the newline and the bytes that are not valid
    // UTF-8.
    ASSERT_EQ(::mkdir((start + name).c_str(), 0755), 0) << name;
    tree.File("drive/start/" + name + "/f", bytes++);
    ASSERT_EQ(::mkdir((start + name + "/inner").c_str(), 0755), 0);
  }
  Start(start);
  QTest::mouseClick(Form1->CheckBox1, Qt::LeftButton);  // Auto off: measure by Ctrl+D
  ASSERT_EQ(ListEntries().size(), kOddNames.size() + 1);
  Form1->ListBox1->viewport()->grab().save("/tmp/varnelo-odd-names.png");

  // Starts over and walks the names in the same order, so size again matches the file written for
  // that name.
  bytes = 1;
  for (const std::string& name : kOddNames) {
    SCOPED_TRACE(name);
    const std::size_t size = bytes++;
    int index = -1;
    // Searched by content because the sorted position of such names is not what this test is
    // about. Index 0 is "..", so a found name must be above it; "..." must not be taken for it.
    for (int i = 0; i < Form1->ListBox1->Items()->Count(); ++i)
      if (Form1->ListBox1->Items()->Strings(i) == name) index = i;
    ASSERT_GT(index, 0) << "listed with its raw bytes";
    // A low limit on purpose, since "-" and "..." draw very few pixels.
    EXPECT_GE(InkInRow(Form1->ListBox1, index), 3) << "its row shows a visible name";

    Form1->ListBox1->SetItemIndex(index);
    PressOnList(Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(Form1->Label8->Caption(), start + name + "/");
    EXPECT_EQ(Form1->Label9->Caption(), std::to_string(size) + ".00 B");
    EXPECT_EQ(Form1->Label14->Caption(), "1");
    EXPECT_EQ(Form1->Label16->Caption(), "1");

    PressOnList(Qt::Key_Return);
    EXPECT_EQ(Form1->CurrentDirectory(), start + name + "/");
    EXPECT_EQ(ListEntries(), (std::vector<std::string>{"..", "inner"}));

    PressOnList(Qt::Key_Return);  // ".." back up: the name is selected again
    EXPECT_EQ(Form1->CurrentDirectory(), start);
    // The same row as before, found again among names that differ by blanks or by invalid bytes.
    EXPECT_EQ(Form1->ListBox1->ItemIndex(), index);
  }
  EXPECT_TRUE(exceptions.empty());
  EXPECT_TRUE(ScratchListsEmpty());
}

// Builds `levels` nested directories of one long name under `dir`, with a file of `bytes` in the
// deepest one, step by step: the whole path is longer than the system takes in one call.
void DeepTree(const std::string& dir, const std::string& name, int levels, std::size_t bytes) {
  // Kept open to the end while fd moves down the chain. mkdirat and openat take a name relative to
  // a descriptor, so no call sees more than one 200-character name.
  const int base = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(base, 0);
  int fd = base;
  for (int i = 0; i < levels; ++i) {
    ASSERT_EQ(::mkdirat(fd, name.c_str(), 0755), 0);
    const int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(next, 0);
    // The directory just left is no longer needed, except base, which is closed once at the end.
    // Closing it here as well would close the same descriptor twice.
    if (fd != base) ::close(fd);
    fd = next;
  }
  const int file = ::openat(fd, "f", O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(file, 0);
  ASSERT_EQ(::write(file, std::string(bytes, 'x').data(), bytes), static_cast<ssize_t>(bytes));
  ::close(file);
  ::close(fd);
  ::close(base);
}

// Removes what DeepTree built, deepest first, by descriptors.
void RemoveDeepTree(const std::string& dir, const std::string& name, int levels) {
  // The descriptors stay open on the way down, because a directory is removed through its parent.
  // For 25 levels that makes 26 of them.
  std::vector<int> fds = {::open(dir.c_str(), O_RDONLY | O_DIRECTORY)};
  // A failed open ends the descent with a negative entry. The checks below skip it, so a
  // half-built tree is still taken down as far as it goes.
  for (int i = 0; i < levels && fds.back() >= 0; ++i)
    fds.push_back(::openat(fds.back(), name.c_str(), O_RDONLY | O_DIRECTORY));
  // The file goes first, as a directory must be empty to be removed.
  if (fds.back() >= 0) ::unlinkat(fds.back(), "f", 0);
  // From the deepest up: close the child, then remove it by name through its parent. Stopping at 1
  // leaves dir itself in place, and the unsigned index does not wrap below zero.
  for (std::size_t i = fds.size() - 1; i > 0; --i) {
    if (fds[i] >= 0) ::close(fds[i]);
    if (fds[i - 1] >= 0) ::unlinkat(fds[i - 1], name.c_str(), AT_REMOVEDIR);
  }
  if (fds[0] >= 0) ::close(fds[0]);
}

TEST_F(MainWindowTest, PathsLongerThanTheSystemLimitAreEnteredListedAndMeasured) {
  const std::string start = tree.Dir("drive/start");
  const std::string name(200, 'd');
  // Each level adds 201 characters with its slash, so 25 levels give 5025, above the 4096 that
  // Linux accepts for a path in one call.
  DeepTree(start, name, 25, 77);
  // A destructor, so the tree is also removed when an ASSERT leaves the test early.
  struct Cleanup {
    std::string dir, name;
    ~Cleanup() { RemoveDeepTree(dir, name, 25); }
  } cleanup{start, name};
  Start(start);
  QTest::mouseClick(Form1->CheckBox1, Qt::LeftButton);  // Auto off
  Form1->ListBox1->SetItemIndex(1);
  PressOnList(Qt::Key_D, Qt::ControlModifier);
  EXPECT_EQ(Form1->Label9->Caption(), "77.00 B");
  EXPECT_EQ(Form1->Label14->Caption(), "1");
  // The directories below the measured one: 25 levels less the top one, which is the selection
  // itself.
  EXPECT_EQ(Form1->Label16->Caption(), "24");

  std::string expected = start;
  for (int level = 0; level < 25; ++level) {
    // Asserted at each level, because going on after a failed step would press Return on ".." and
    // walk back up.
    ASSERT_EQ(ListEntries(), (std::vector<std::string>{"..", name})) << level;
    Form1->ListBox1->SetItemIndex(1);
    PressOnList(Qt::Key_Return);
    expected += name + "/";
  }
  ASSERT_GT(expected.size(), 5000u);
  EXPECT_EQ(Form1->CurrentDirectory(), expected);
  EXPECT_EQ(ListEntries(), (std::vector<std::string>{".."}));
  PressOnList(Qt::Key_Return);  // up again: the deepest directory is selected and measured
  EXPECT_EQ(Form1->ListBox1->ItemIndex(), 1);
  // Auto is off, so reselecting on the way up does not measure and the report is asked for by key.
  // The deepest directory holds just the file.
  PressOnList(Qt::Key_D, Qt::ControlModifier);
  EXPECT_EQ(Form1->Label8->Caption(), expected);
  EXPECT_EQ(Form1->Label9->Caption(), "77.00 B");
  Form1->ListBox1->viewport()->grab();  // drawing rows of such paths fails nowhere
  EXPECT_TRUE(exceptions.empty());
}

TEST_F(MainWindowTest, AVanishedDirectoryMeasuresNothingAndEnteringItShowsOnlyDotDot) {
  const std::string start = tree.Dir("drive/start");
  tree.Dir("drive/start/gone");
  tree.Dir("drive/start/kept");
  Start(start);
  CountReports();
  // Removed after the list was filled, so its row is still there to be clicked.
  ASSERT_EQ(::rmdir((start + "gone").c_str()), 0);

  ClickRow(1);  // Auto: measures what is there, which is nothing
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(Form1->Label8->Caption(), start + "gone/");
  EXPECT_EQ(Form1->Label9->Caption(), "0.00 B");
  EXPECT_EQ(Form1->Label14->Caption(), "0");
  EXPECT_EQ(Form1->Label16->Caption(), "0");
  EXPECT_EQ(Screen->Cursor(), crDefault);

  // The row is already selected, so this adds no selection change and goes straight to entering.
  // The window takes the path without the directory existing.
  DoubleClickRow(1);
  EXPECT_EQ(Form1->CurrentDirectory(), start + "gone/");
  EXPECT_EQ(Form1->Edit1->Text(), start + "gone/");
  EXPECT_EQ(ListEntries(), (std::vector<std::string>{".."}));
  EXPECT_EQ(Form1->ListBox1->ItemIndex(), 0);

  DoubleClickRow(0);  // back up: the directory left is gone, nothing is selected
  EXPECT_EQ(Form1->CurrentDirectory(), start);
  EXPECT_EQ(ListEntries(), (std::vector<std::string>{"..", "kept"}));
  // The list was read again and no longer holds "gone", so the way up has no entry to reselect.
  EXPECT_EQ(Form1->ListBox1->ItemIndex(), -1);
  EXPECT_TRUE(exceptions.empty());
  EXPECT_TRUE(ScratchListsEmpty());
}

TEST_F(MainWindowTest, TheCurrentDirectoryVanishingUnderTheListLeavesOnlyDotDotAfterARefill) {
  const std::string start = tree.Dir("drive/start");
  tree.Dir("drive/start/Data/sub");
  Start(start + "Data/");
  ASSERT_EQ(ListEntries(), (std::vector<std::string>{"..", "sub"}));
  // Innermost first, since rmdir takes an empty directory only.
  ASSERT_EQ(::rmdir((start + "Data/sub").c_str()), 0);
  ASSERT_EQ(::rmdir((start + "Data").c_str()), 0);
  DoubleClickRow(1);  // "sub" is gone too
  EXPECT_EQ(Form1->CurrentDirectory(), start + "Data/sub/");
  EXPECT_EQ(ListEntries(), (std::vector<std::string>{".."}));
  // Twice up: from "sub" to "Data", which is missing too and shows just "..", then to the start
  // directory, which still exists.
  DoubleClickRow(0);
  DoubleClickRow(0);
  EXPECT_EQ(Form1->CurrentDirectory(), start);
  EXPECT_EQ(ListEntries(), (std::vector<std::string>{".."}));
  // "Data" was the directory left last and is not in the refilled list, so nothing is selected.
  EXPECT_EQ(Form1->ListBox1->ItemIndex(), -1);
  EXPECT_TRUE(exceptions.empty());
}

}  // namespace
}  // namespace apptest
