// The main window as it opens: its windows, components and handlers, its first state, the drive
// list with the drive-number table, and failures while starting.
#include <QTimer>

#include <utility>

#include "app/aboutformex.h"
#include "support/MainWindowTest.h"

namespace apptest {
namespace {

// Start brings the window up as the program does, so one call settles all these values. Form3 is
// created at start but stays hidden, while Form2 has no object yet, and so the list of forms holds
// two entries.
TEST_F(MainWindowTest, OpensWithItsCaptionAtItsDesignPlaceAndSizeWithTheInfoWindowHidden) {
  Start(tree.Dir("start"));
  EXPECT_EQ(Form1->Caption(), kExpectedCaption);
  EXPECT_EQ(Form1->windowTitle(), QString::fromStdString(kExpectedCaption));
  EXPECT_EQ(Form1->pos(), QPoint(192, 114));
  EXPECT_EQ(Form1->Left(), 192);
  EXPECT_EQ(Form1->Top(), 114);
  EXPECT_EQ(Form1->width(), 753);
  EXPECT_EQ(Form1->height(), 453);
  // A TColor holds blue in the high byte and red in the low one: CC, 8A, 00 reads as blue 204,
  // green 138, red 0.
  EXPECT_EQ(Form1->Color(), TColor{0x00CC8A00});
  EXPECT_EQ(Application->MainForm(), Form1);
  EXPECT_TRUE(Form1->isVisible());
  ASSERT_NE(Form3, nullptr);
  EXPECT_FALSE(Form3->isVisible());
  EXPECT_EQ(Form2, nullptr);
  EXPECT_EQ(Application->Forms(), (std::vector<TForm*>{Form1, Form3}));
  EXPECT_FALSE(Form1->windowIcon().isNull());
}

// The form is built by hand instead of through Start, which leaves a gap between the constructor
// and FireCreate. The first group of checks looks into that gap, the second at what the handler
// changed.
TEST_F(MainWindowTest, TheStateFormCreateStartsFromAndWhatItLeaves) {
  // FormCreate takes the process's current directory as its starting point, so the change of
  // directory and the subdirectory "sub" must both be in place before FireCreate.
  ASSERT_EQ(::chdir(tree.Dir("drive/start").c_str()), 0);
  tree.Dir("drive/start/sub");
  Form1 = new TForm1(Application);
  EXPECT_EQ(Form1->CurrentDirectory(), "");
  EXPECT_EQ(Form1->SubdirList().Count(), 0);
  EXPECT_EQ(Form1->SizeTextList().Count(), 0);
  EXPECT_EQ(Form1->Total(), 0);
  EXPECT_EQ(Form1->Files(), 0);
  EXPECT_EQ(Form1->Dirs(), 0);
  EXPECT_FALSE(Form1->PieShown() || Form1->ListShown() || Form1->BarsShown());
  EXPECT_EQ(Form1->Label8->Caption(), "Label8") << "placeholders until FormCreate";
  EXPECT_EQ(Form1->ListBox1->Items()->Count(), 0);

  Form1->FireCreate();
  EXPECT_TRUE(Form1->PieShown());
  EXPECT_FALSE(Form1->ListShown() || Form1->BarsShown());
  EXPECT_TRUE(Form1->Kolko1->Checked());
  EXPECT_FALSE(Form1->Lista1->Checked() || Form1->Wykres21->Checked());
  EXPECT_EQ(Form1->Chart1->Align(), alClient);
  EXPECT_TRUE(Form1->Chart1->Visible());
  EXPECT_FALSE(Form1->StringGrid1->Visible() || Form1->Chart2->Visible());
  EXPECT_FALSE(Form1->Splitter1->Visible() || Form1->Splitter2->Visible());
  EXPECT_TRUE(Form1->CheckBox1->Checked());
  EXPECT_EQ(Form1->StringGrid1->Cells(0, 0), "Nazwa podkatalogu");
  EXPECT_EQ(Form1->StringGrid1->Cells(1, 0), "Rozmiar");
  EXPECT_EQ(Form1->StringGrid1->RowCount(), 2);
  // The grid is still hidden, yet its two columns must share its width already, because a later
  // switch to the grid with the bars does not set the name column again.
  EXPECT_EQ(Form1->StringGrid1->ColWidths(0) + Form1->StringGrid1->ColWidths(1),
            Form1->StringGrid1->Width());
  EXPECT_NE(Form1->ImageList2->Handle(), nullptr);
  EXPECT_EQ(Form1->ImageList2->Width(), 16);
  EXPECT_EQ(Form1->CurrentDirectory(), drive + "start/");
  EXPECT_EQ(ListEntries(), (std::vector<std::string>{"..", "sub"}));
  // The directory list is filled by now, but reading the names measures nothing, so the total
  // stays zero.
  EXPECT_EQ(Form1->Total(), 0);
  EXPECT_TRUE(ScratchListsEmpty());
  EXPECT_TRUE(exceptions.empty());
}

TEST_F(MainWindowTest, AllFiftyTwoComponentsExistUnderTheirNames) {
  Start(tree.Dir("start"));
  TForm1* f = Form1;
  const std::vector<std::pair<const char*, QObject*>> objects = {
      {"PopupMenu1", f->PopupMenu1},
      {"Pokarozmiarkatalogu1", f->Pokarozmiarkatalogu1},
      {"Otwrzwmenederzeplikw1", f->Otwrzwmenederzeplikw1},
      {"Panel2", f->Panel2},
      {"ListBox1", f->ListBox1},
      {"Edit1", f->Edit1},
      {"ComboBox1", f->ComboBox1},
      {"CheckBox1", f->CheckBox1},
      {"Panel3", f->Panel3},
      {"Chart1", f->Chart1},
      {"Panel1", f->Panel1},
      {"Label3", f->Label3},
      {"Label4", f->Label4},
      {"Label5", f->Label5},
      {"Label9", f->Label9},
      {"Label8", f->Label8},
      {"Label6", f->Label6},
      {"Image2", f->Image2},
      {"Label1", f->Label1},
      {"Bevel2", f->Bevel2},
      {"Bevel3", f->Bevel3},
      {"Label12", f->Label12},
      {"ImageList2", f->ImageList2},
      {"StringGrid1", f->StringGrid1},
      {"PopupMenu2", f->PopupMenu2},
      {"Kolko1", f->Kolko1},
      {"Lista1", f->Lista1},
      {"Widok1", f->Widok1},
      {"N1", f->N1},
      {"Panel4", f->Panel4},
      {"Label7", f->Label7},
      {"Label2", f->Label2},
      {"Image1", f->Image1},
      {"Bevel1", f->Bevel1},
      {"Label11", f->Label11},
      {"Label10", f->Label10},
      {"Chart2", f->Chart2},
      {"Panel5", f->Panel5},
      {"Splitter1", f->Splitter1},
      {"Splitter2", f->Splitter2},
      {"Wykres21", f->Wykres21},
      {"N2", f->N2},
      {"Rozmiarnadysku1", f->Rozmiarnadysku1},
      {"Label13", f->Label13},
      {"Label14", f->Label14},
      {"Label15", f->Label15},
      {"Label16", f->Label16},
      {"Label17", f->Label17},
      {"Label18", f->Label18}};
  for (const auto& [name, member] : objects) {
    // This check has to come first: findChild returns null for an unknown name, so a null member
    // would compare equal to a missing child and the next line would pass.
    ASSERT_NE(member, nullptr) << name;
    EXPECT_EQ(f->findChild<QObject*>(name), member) << name;
  }
  // The two series belong to their charts; the manifest stands for nothing on this desktop.
  ASSERT_NE(f->Series1, nullptr);
  EXPECT_EQ(f->Series1->Name(), "Series1");
  EXPECT_EQ(f->Series1->ParentChart(), f->Chart1);
  ASSERT_NE(f->Series2, nullptr);
  EXPECT_EQ(f->Series2->Name(), "Series2");
  EXPECT_EQ(f->Series2->ParentChart(), f->Chart2);
  EXPECT_NE(f->XPManifest1, nullptr);
  // The table has 49 rows, and the two series and the manifest, checked one by one above, bring it
  // to 52. A component added to the table changes this sum.
  EXPECT_EQ(objects.size() + 3, 52u);

  // The tree of the layout: each control in its pane.
  const std::vector<std::pair<QWidget*, QWidget*>> parents = {
      {f->Panel2, f},           {f->Panel3, f},         {f->ListBox1, f->Panel2},
      {f->Label12, f->Panel2},  {f->Panel1, f->Panel3}, {f->Panel5, f->Panel3},
      {f->Label8, f->Panel1},   {f->Panel4, f->Panel1}, {f->Label11, f->Panel4},
      {f->Chart1, f->Panel5},   {f->Chart2, f->Panel5}, {f->StringGrid1, f->Panel5},
      {f->Splitter1, f->Panel5}};
  // findChild searches the whole tree below the form, so the name check above would not notice a
  // control in the wrong pane. parentWidget gives the direct parent.
  for (const auto& [child, parent] : parents) {
    EXPECT_EQ(child->parentWidget(), parent) << child->objectName().toStdString();
  }
}

TEST_F(MainWindowTest, EveryHandlerIsBound) {
  Start(tree.Dir("start"));
  TForm1* f = Form1;
  EXPECT_TRUE(f->OnCreate && f->OnResize);
  EXPECT_TRUE(f->ComboBox1->OnChange && f->ComboBox1->OnDrawItem);
  EXPECT_TRUE(f->ListBox1->OnClick && f->ListBox1->OnDblClick && f->ListBox1->OnKeyDown &&
              f->ListBox1->OnDrawItem);
  EXPECT_TRUE(f->CheckBox1->OnClick && f->Label12->OnClick);
  EXPECT_TRUE(f->Pokarozmiarkatalogu1->OnClick && f->Kolko1->OnClick && f->Lista1->OnClick &&
              f->Wykres21->OnClick && f->Otwrzwmenederzeplikw1->OnClick &&
              f->Rozmiarnadysku1->OnClick);
  EXPECT_TRUE(f->StringGrid1->OnDrawCell && f->StringGrid1->OnFixedCellClick &&
              f->Chart2->OnMouseMove);
  EXPECT_FALSE(f->Widok1->OnClick || f->N1->OnClick || f->N2->OnClick);

  // The About link opens the About window modally; it exists only while it is shown.
  bool shown = false;
  // The timer must be queued before the click, because the click does not return while the modal
  // window is open. The callback runs in that window's event loop, notes whether it is visible and
  // closes it; without the Close the test would hang.
  QTimer::singleShot(0, [&] {
    shown = Form2 != nullptr && Form2->isVisible();
    if (Form2) Form2->Close();
  });
  QTest::mouseClick(f->Label12, Qt::LeftButton);
  EXPECT_TRUE(shown);
  EXPECT_EQ(Form2, nullptr);
  EXPECT_EQ(Application->Forms(), (std::vector<TForm*>{Form1, Form3}));
  EXPECT_TRUE(exceptions.empty());
}

TEST_F(MainWindowTest, StartsInADriveRootWithoutASecondSlashAndDotDotFirst) {
  tree.Dir("drive/Beta");
  tree.Dir("drive/alpha");
  Start(drive);
  // The drive path already ends in a slash and is kept as it is, whereas a directory such as
  // "start" gets one appended.
  EXPECT_EQ(Form1->CurrentDirectory(), drive);
  EXPECT_EQ(Form1->Edit1->Text(), drive);
  // The names are ordered without regard to case: in plain byte order "Beta" would come before
  // "alpha", since capitals sort first.
  EXPECT_EQ(ListEntries(), (std::vector<std::string>{"..", "alpha", "Beta"}));
  EXPECT_EQ(Form1->ListBox1->ItemIndex(), 0);
  EXPECT_EQ(Form1->ComboBox1->ItemIndex(), 1);
  EXPECT_EQ(Form1->Label8->Caption(), "") << "nothing is measured at start, Auto or not";
}

TEST_F(MainWindowTest, StartsInTheRootOfTheFirstDrive) {
  Start("/");
  EXPECT_EQ(Form1->CurrentDirectory(), "/");
  EXPECT_EQ(Form1->Edit1->Text(), "/");
  // What lies in the root depends on the machine, so only the first row can be checked, and this
  // assertion makes sure there is one to read.
  ASSERT_GE(Form1->ListBox1->Items()->Count(), 1);
  EXPECT_EQ(Form1->ListBox1->Items()->Strings(0), "..");
  EXPECT_EQ(Form1->ListBox1->ItemIndex(), 0);
  EXPECT_EQ(Form1->ComboBox1->ItemIndex(), 0);
}

TEST_F(MainWindowTest, DrivesGetTheNumbersOfTheirLettersAndAnythingElseZero) {
  // The list must be set before Start, since FormCreate reads it. It mixes proper drive roots with
  // near misses: "E:" lacks the backslash, "e:\x" has text after it, "ab:\" has two letters, and
  // the last two are mount paths.
  drives = {"A:\\", "C:\\", "D:\\", "z:\\", "Z:\\", "E:", "e:\\x", "ab:\\", "/", drive};
  Start(tree.Dir("drive/start"));
  ASSERT_EQ(Form1->ComboBox1->Items()->Count(), static_cast<int>(drives.size()));
  for (int i = 0; i < static_cast<int>(drives.size()); ++i) {
    EXPECT_EQ(Form1->ComboBox1->Items()->Strings(i), drives[i]) << "raw text of drive " << i;
  }
  // A letter's number is its place in the alphabet, in either case: C gives 3, and both z and Z
  // give 26. Only a single letter followed by a colon and a backslash counts.
  const std::vector<int> numbers = {1, 3, 4, 26, 26, 0, 0, 0, 0, 0};
  for (int i = 0; i < static_cast<int>(numbers.size()); ++i) {
    EXPECT_EQ(Form1->DriveNumber(i), numbers[i]) << drives[i];
  }
  EXPECT_EQ(Form1->DriveNumber(static_cast<int>(numbers.size())), 0) << "past the drives";
  // Both "/" at index 8 and the test's drive at index 9 are prefixes of the start directory; the
  // more specific one is selected.
  EXPECT_EQ(Form1->ComboBox1->ItemIndex(), 9) << "the drive of the start directory";
}

// However many drives the machine has, the drive box holds them all, each with its number, and
// the last can be chosen.
TEST_F(MainWindowTest, TheDriveBoxHoldsEveryDriveHoweverMany) {
  drives.clear();
  // Every third entry is the same "C:\", so equal drives must each keep a row and the number 3.
  // The others are paths with the number 0; the last is i = 299, where 299 % 3 is 2.
  for (int i = 0; i < 300; ++i)
    drives.push_back(i % 3 == 0 ? "C:\\" : "/mnt/d" + std::to_string(i) + "/");
  const std::string dir = tree.Dir("drive/start");  // on none of them: no drive is selected
  tree.File("drive/start/x/f", 4);
  Start(dir);
  ASSERT_EQ(Form1->ComboBox1->Items()->Count(), 300);
  EXPECT_EQ(Form1->ComboBox1->Items()->Strings(299), "/mnt/d299/");
  for (int i = 0; i < 300; ++i) {
    ASSERT_EQ(Form1->DriveNumber(i), i % 3 == 0 ? 3 : 0) << i;
  }
  EXPECT_EQ(Form1->ComboBox1->ItemIndex(), -1);
  EXPECT_EQ(Form1->CurrentDirectory(), dir);

  // Without a selected drive the report asks for the drive of the current directory.
  std::vector<int> asked;
  // The two functions return different sizes so that the caption shows which one the share is
  // taken from: the 4 bytes of x/f out of 400 make 1.00 %, while out of 100 they would make 4.00
  // %.
  SetDiskSpace(
      [&](int n, const std::string&) {
        asked.push_back(n);
        return std::int64_t{400};
      },
      [](int, const std::string&) { return std::int64_t{100}; });
  // Row 0 is "..", so row 1 is the directory x.
  ClickRow(1);
  EXPECT_EQ(asked, std::vector<int>{0});
  EXPECT_EQ(Form1->Label11->Caption(), "1.00 %");

  // End in the drive box chooses the last drive.
  Form1->ComboBox1->activateWindow();
  Form1->ComboBox1->setFocus(Qt::OtherFocusReason);
  QApplication::processEvents();
  QTest::keyClick(Form1->ComboBox1, Qt::Key_End);
  EXPECT_EQ(Form1->ComboBox1->ItemIndex(), 299);
  EXPECT_EQ(Form1->CurrentDirectory(), "/mnt/d299/");
  EXPECT_EQ(Form1->Edit1->Text(), "/mnt/d299/");
  // The test never creates this directory, so the list holds just ".." and the missing path raises
  // no exception.
  EXPECT_EQ(ListEntries(), std::vector<std::string>{".."});
  EXPECT_TRUE(exceptions.empty());
}

TEST_F(MainWindowTest, AFailureInsideFormCreateIsShownAndTheWindowOpensAsFarAsItGot) {
  // The exception is thrown at the point where FormCreate asks for the drives. The checks below
  // bracket that point: the cleared caption and the grid header come before it, the path box and
  // the directory list after it.
  platform::SetDriveOverrides({.Drives = []() -> std::vector<std::string> {
                                 throw Exception("Brak dostępu do listy dysków");
                               },
                               .DriveType = {},
                               .VolumeLabel = {}});
  Start(tree.Dir("drive/start"));
  // The message is thrown without a full stop and shown with one.
  EXPECT_EQ(exceptions, (std::vector<std::string>{"Brak dostępu do listy dysków."}));
  EXPECT_TRUE(Form1->isVisible());
  EXPECT_EQ(Form1->Label8->Caption(), "") << "the steps before the failure ran";
  EXPECT_EQ(Form1->StringGrid1->Cells(1, 0), "Rozmiar");
  EXPECT_EQ(Form1->ComboBox1->Items()->Count(), 0);
  EXPECT_EQ(Form1->Edit1->Text(), "") << "the steps after it did not";
  EXPECT_EQ(Form1->ListBox1->Items()->Count(), 0);
  // A failure in the handler does not end the start: the next window is still created and Form1
  // stays the main form.
  ASSERT_NE(Form3, nullptr);
  EXPECT_EQ(Application->MainForm(), Form1);
}

// A window whose layout cannot be built.
class BrokenForm : public TForm {
 public:
  // The base class is complete when the body throws, so C++ runs its destructor, but not one of
  // BrokenForm. The form list checked in the next test depends on that cleanup.
  explicit BrokenForm(TApplication* owner) : TForm(owner) {
    throw Exception("Nie można utworzyć okna");
  }
};

TEST_F(MainWindowTest, AFailureWhileCreatingAWindowIsShownOnceAndStartUpEndsWithNothingLeft) {
  ASSERT_EQ(::chdir(tree.Dir("start").c_str()), 0);
  BrokenForm* broken = nullptr;
  bool ranLoop = false;
  // The start-up sequence of the program, with a window that fails in the middle.
  const auto startUp = [&]() -> int {
    try {
      Application->Initialize();
      Application->SetTitle("Varnelo");
      Application->CreateForm(Form1);
      Application->CreateForm(broken);
      // Set just before Run, so it stays false if either CreateForm throws; control then goes
      // straight to a handler and the loop is never entered.
      ranLoop = true;
      Application->Run();
    } catch (const std::exception& e) {
      Application->ShowException(e);
    } catch (...) {
      Application->ShowException(Exception(""));
    }
    return 0;
  };
  std::vector<std::string> titles;
  // The sink must be in place before startUp is called below. It records the title as well, which
  // shows that SetTitle had taken effect by the time of the failure.
  Application->ExceptionSink = [&](const std::string& title, const std::string& message) {
    titles.push_back(title);
    exceptions.push_back(message);
  };
  EXPECT_EQ(startUp(), 0);
  EXPECT_FALSE(ranLoop);
  // CreateForm leaves the caller's pointer null when the constructor throws.
  EXPECT_EQ(broken, nullptr);
  EXPECT_EQ(exceptions, (std::vector<std::string>{"Nie można utworzyć okna."}));
  EXPECT_EQ(titles, (std::vector<std::string>{"Varnelo"}));
  EXPECT_EQ(QGuiApplication::applicationDisplayName(), QString("Varnelo"));
  // Form1 was finished before the failure and remains; Form3 is absent because this sequence does
  // not create it.
  EXPECT_EQ(Application->Forms(), (std::vector<TForm*>{Form1})) << "no half-built window stays";
  // The full stop is added only where it is needed: an empty text stays empty, and one that
  // already ends in a full stop does not get a second.
  EXPECT_EQ(ExceptionDisplayText(""), "");
  EXPECT_EQ(ExceptionDisplayText("Gotowe."), "Gotowe.");
}

}  // namespace
}  // namespace apptest
