// What a screen reader is told after a report: the result in one sentence made of the header's
// own texts, at every report, while the focus stays in the directory list.
#include "gui/accessible_events.h"
#include "support/MainWindowTest.h"

namespace apptest {
namespace {

// "projekt" holds 2048 bytes in two files, in its subdirectories alfa, beta and gamma, on a drive
// of 8192 bytes: it takes a quarter.
class ReportAnnouncementTest : public MainWindowTest {
 protected:
  void StartBesideProjekt() {
    const std::string dir = tree.Dir("drive/start");
    tree.File("drive/start/projekt/alfa/f", 1536);
    tree.File("drive/start/projekt/beta/f", 512);
    tree.Dir("drive/start/projekt/gamma");
    Start(dir);
  }
  std::string Told() const { return Form1->ReportAnnouncement->Message(); }
};

struct LocaleCase {
  const char* locale;
  const char* sentence;
};

class ReportAnnouncementLocaleTest : public ReportAnnouncementTest,
                                     public ::testing::WithParamInterface<LocaleCase> {};

TEST_P(ReportAnnouncementLocaleTest, AutoAndCtrlDEachTellTheResultWhileTheListKeepsTheFocus) {
  platform::SetLocaleOverride(GetParam().locale);
  SetDiskSpace(8192, 1000);
  StartBesideProjekt();
  EventRecorder told(Form1->ReportAnnouncement);

  PressOnList(Qt::Key_Down);
  EXPECT_EQ(Told(), GetParam().sentence);
  EXPECT_EQ(told.Count(QAccessible::ObjectShow), 1);
  EXPECT_EQ(QApplication::focusWidget(), Form1->ListBox1);

  PressOnList(Qt::Key_D, Qt::ControlModifier);
  EXPECT_EQ(Told(), GetParam().sentence);
  EXPECT_EQ(told.Count(QAccessible::ObjectShow), 2) << "the same result is told again";
  EXPECT_EQ(QApplication::focusWidget(), Form1->ListBox1);
  EXPECT_TRUE(exceptions.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Locales, ReportAnnouncementLocaleTest,
    ::testing::Values(
        LocaleCase{"en_US", "Katalog projekt: 2.00 KB, plików: 2, podkatalogów: 3, 25.00 % dysku."},
        LocaleCase{"pl_PL",
                   "Katalog projekt: 2,00 KB, plików: 2, podkatalogów: 3, 25,00 % dysku."}));

TEST_F(ReportAnnouncementTest, ADriveWhoseQueriesFailLeavesTheShareOutOfTheSentence) {
  SetDiskSpace(-1, -1);
  StartBesideProjekt();
  PressOnList(Qt::Key_Down);
  EXPECT_EQ(Told(), "Katalog projekt: 2.00 KB, plików: 2, podkatalogów: 3.");
}

TEST_F(ReportAnnouncementTest, ADriveRootGoesByItsPath) {
  tree.File("drive/f", 100);
  tree.Dir("drive/start");
  SetDiskSpace(1000, 500);
  Start(drive);
  PressOnList(Qt::Key_D, Qt::ControlModifier);  // ".." of a drive root measures the root
  EXPECT_EQ(Told(), "Katalog " + drive + ": 100.00 B, plików: 1, podkatalogów: 1, 10.00 % dysku.");
}

TEST_F(ReportAnnouncementTest, AReportThatMeasuresNothingTellsNothing) {
  StartBesideProjekt();
  EventRecorder told(Form1->ReportAnnouncement);
  PressOnList(Qt::Key_D, Qt::ControlModifier);  // ".." below a drive root measures nothing
  EXPECT_EQ(told.Count(QAccessible::ObjectShow), 0);
  EXPECT_EQ(Told(), "");
}

TEST_F(ReportAnnouncementTest, AStoppedReportIsToldSo) {
  StartBesideProjekt();
  EventRecorder told(Form1->ReportAnnouncement);
  Form1->AnnounceReportStopped();
  EXPECT_EQ(Told(), "Pomiar przerwany.");
  EXPECT_EQ(told.Count(QAccessible::ObjectShow), 1);
}

}  // namespace
}  // namespace apptest
