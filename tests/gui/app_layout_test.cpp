// The main window's layout on the real window: design places, growing with the window, the
// minimum size, the context menus, the size shortcut, and how it looks.
#include <QImage>
#include <QMenu>

#include <functional>

#include "support/MainWindowTest.h"

namespace apptest {
namespace {

// The tests open the real window on directories made for the purpose, then compare widget
// rectangles, menu contents, focus and pixels with fixed expectations. A table of design
// rectangles serves the start-up check, while the parameterised growth test adds a size change to
// the same numbers to tell which controls stretch, move or stay. The menu tests read what the
// fixture and the labels show after a click or key, with a report counter to tell whether a
// measurement ran. Each test calls Start before it touches Form1, because the lookups and the
// parameters' callbacks go through that window.
struct Bounds {
  const char* name;
  int left, top, width, height;
};

// Places after start-up at design size, each in its parent's client area (the pie fills the
// pane area once FormCreate has set it to alClient).
const Bounds kDesignBounds[] = {
    {"Panel2", 0, 0, 225, 453},   {"Bevel2", 215, 0, 10, 453},    {"ListBox1", 16, 120, 193, 305},
    {"Edit1", 16, 76, 193, 22},   {"ComboBox1", 16, 24, 129, 24}, {"CheckBox1", 160, 27, 49, 17},
    {"Panel3", 225, 0, 528, 453}, {"Panel1", 0, 0, 528, 111},     {"Bevel3", 0, 107, 528, 4},
    {"Label8", 80, 24, 169, 14},  {"Label14", 160, 72, 89, 14},   {"Label16", 200, 88, 49, 14},
    {"Image2", 8, 8, 48, 48},     {"Panel4", 261, 0, 267, 107},   {"Bevel1", 0, 0, 9, 107},
    {"Image1", 8, 24, 48, 22},    {"Panel5", 0, 111, 528, 342},   {"Chart1", 0, 0, 528, 342}};

// Looks the widget up by object name at any depth below Form1 and returns its rectangle in its
// parent's coordinates, not the window's. An unknown name gives a null rectangle, so a renamed
// control fails the comparison instead of crashing the test.
QRect Geometry(const char* name) {
  const QWidget* w = Form1->findChild<QWidget*>(name);
  return w ? w->geometry() : QRect();
}

TEST_F(MainWindowTest, ControlsSitAtTheirDesignPlaces) {
  Start(tree.Dir("start"));
  for (const Bounds& b : kDesignBounds) {
    EXPECT_EQ(Geometry(b.name), QRect(b.left, b.top, b.width, b.height)) << b.name;
  }
  // Only the corner is compared, which leaves the label's size free. It sits 21 pixels above the
  // bottom of the column: 453 - 21 = 432.
  EXPECT_EQ(Geometry("Label12").topLeft(), QPoint(16, 432));
}

// Pixels added to the opening size of 753 by 453; the test adds them to the same design numbers
// that kDesignBounds holds.
struct Growth {
  int dw, dh;
};

class GrowTest : public MainWindowTest, public ::testing::WithParamInterface<Growth> {};

TEST_P(GrowTest, TheListAndTheHeaderBlockGrowWhileTheColumnAndTheDriveBlockKeepTheirWidth) {
  const Growth g = GetParam();
  Start(tree.Dir("start"));
  Form1->resize(753 + g.dw, 453 + g.dh);
  QApplication::processEvents();
  // If the window did not take the requested size, every expectation below would fail for that
  // reason alone, so the test stops here.
  ASSERT_EQ(Form1->size(), QSize(753 + g.dw, 453 + g.dh));

  EXPECT_EQ(Geometry("Panel2"), QRect(0, 0, 225, 453 + g.dh)) << "the column keeps its width";
  EXPECT_EQ(Geometry("ListBox1"), QRect(16, 120, 193, 305 + g.dh));
  EXPECT_EQ(Geometry("Label12").topLeft(), QPoint(16, 432 + g.dh));
  EXPECT_EQ(Geometry("Edit1"), QRect(16, 76, 193, 22));
  EXPECT_EQ(Geometry("Panel1"), QRect(0, 0, 528 + g.dw, 111));
  EXPECT_EQ(Geometry("Label8"), QRect(80, 24, 169 + g.dw, 14));
  EXPECT_EQ(Geometry("Label14"), QRect(160, 72, 89 + g.dw, 14));
  EXPECT_EQ(Geometry("Label16"), QRect(200, 88, 49 + g.dw, 14));
  EXPECT_EQ(Geometry("Panel4"), QRect(261 + g.dw, 0, 267, 107)) << "at the right end";
  // QRect::right() is left + width - 1, hence the extra 1. At design size that is 261 - 248 - 1 =
  // 12. With Growth{240, 0} the label widens to 409 and ends at 488, the panel starts at 501, and
  // the gap is still 12.
  EXPECT_EQ(Geometry("Panel4").left() - Geometry("Label8").right() - 1, 12);
  EXPECT_EQ(Geometry("Panel5"), QRect(0, 111, 528 + g.dw, 342 + g.dh));
  EXPECT_EQ(Geometry("Chart1"), QRect(0, 0, 528 + g.dw, 342 + g.dh));
  EXPECT_EQ(Geometry("Label9").topLeft(), QPoint(80, 56));
}

// Height alone, width alone, both together, and a single pixel each way.
INSTANTIATE_TEST_SUITE_P(Sizes, GrowTest,
                         ::testing::Values(Growth{0, 150}, Growth{240, 0}, Growth{400, 300},
                                           Growth{1, 1}));

TEST_F(MainWindowTest, TheWindowCannotShrinkBelowItsOpeningSize) {
  Start(tree.Dir("start"));
  EXPECT_EQ(Form1->minimumSize(), QSize(753, 453));
  // Growing first moves the anchored controls away from their design places. Without it the next
  // resize would be held at the size the window already has, and the layout checks below would not
  // show that anything came back.
  Form1->resize(900, 600);
  Form1->resize(500, 300);
  QApplication::processEvents();
  EXPECT_EQ(Form1->size(), QSize(753, 453));
  EXPECT_EQ(Geometry("ListBox1"), QRect(16, 120, 193, 305)) << "back at the design layout";
  EXPECT_EQ(Geometry("Panel4"), QRect(261, 0, 267, 107));
}

struct MenuCase {
  const char* name;
  // A function and not a pointer, because the cases are built before any test has started the
  // window; the test calls it after Start and SetViews.
  std::function<QWidget*()> target;  // the widget under the click
  // The order differs from SetViews, which the test calls with pie, list, bars.
  bool list, bars, pie;              // the views to show first
  bool sizeMenu;                     // PopupMenu1 rather than PopupMenu2
};

class RightClickTest : public MainWindowTest, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(RightClickTest, OpensTheMenuOfWhatIsUnderTheMouse) {
  const MenuCase& c = GetParam();
  const std::string dir = tree.Dir("drive/start");
  tree.Dir("drive/start/x");
  Start(dir);
  SetViews(c.pie, c.list, c.bars);
  // Counting starts after the views are set, so the zero expected at the end speaks of the right
  // click alone.
  CountReports();
  QApplication::processEvents();
  QWidget* target = c.target();
  ASSERT_TRUE(target->isVisible());
  // Halfway across, but at most 10 pixels down: a chart of 528 by 342 is clicked at (264, 10).
  const QPoint point(target->width() / 2, std::min(target->height() / 2, 10));
  // childAt gives the deepest visible widget at a point. For the list and the grid that is the
  // viewport inside the scroll area, which is why those cases name the viewport; for Panel5 it is
  // the panel itself only while all three views are off.
  ASSERT_EQ(Form1->childAt(target->mapTo(Form1, point)), target) << "nothing covers it";
  ASSERT_EQ(OpenMenu(), nullptr);

  RightClick(target, point);

  TPopupMenu* expected = c.sizeMenu ? Form1->PopupMenu1 : Form1->PopupMenu2;
  ASSERT_NE(OpenMenu(), nullptr);
  EXPECT_EQ(OpenMenu(), expected->Menu());
  const QList<QAction*> actions = static_cast<QMenu*>(OpenMenu())->actions();
  if (c.sizeMenu) {
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0]->text(), QString("Pokaż rozmiar katalogu"));
    EXPECT_EQ(actions[1]->text(), QString("Otwórz w menedżerze plików"));
    EXPECT_FALSE(actions[1]->isCheckable());
  } else {
    // Heading, separator, three views, separator, size item. The count is asserted first so that a
    // shorter menu stops the test before the indexing below.
    ASSERT_EQ(actions.size(), 7);
    EXPECT_EQ(actions[0]->text(), QString("Widok :"));
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_EQ(actions[2]->isChecked(), c.pie);
    EXPECT_EQ(actions[3]->isChecked(), c.list);
    EXPECT_EQ(actions[4]->isChecked(), c.bars);
    // Below a separator, the size every figure shows: the listed size unless checked.
    EXPECT_TRUE(actions[5]->isSeparator());
    EXPECT_EQ(actions[6]->text(), QString("Rozmiar na dysku"));
    EXPECT_TRUE(actions[6]->isCheckable());
    EXPECT_FALSE(actions[6]->isChecked());
  }
  EXPECT_EQ(Form1->ListBox1->ItemIndex(), 0) << "a right click leaves the selection alone";
  EXPECT_EQ(reports, 0);
  CloseMenus();
}

INSTANTIATE_TEST_SUITE_P(
    Targets, RightClickTest,
    ::testing::Values(MenuCase{"DirectoryList", [] { return Form1->ListBox1->viewport(); }, false,
                               false, true, true},
                      MenuCase{"PieChart", [] { return static_cast<QWidget*>(Form1->Chart1); },
                               false, false, true, false},
                      MenuCase{"BarChart", [] { return static_cast<QWidget*>(Form1->Chart2); },
                               true, true, true, false},
                      MenuCase{"Grid", [] { return Form1->StringGrid1->viewport(); }, true, false,
                               false, false},
                      MenuCase{"EmptyPaneArea", [] { return static_cast<QWidget*>(Form1->Panel5); },
                               false, false, false, false}),
    [](const auto& c) { return std::string(c.param.name); });

// Chooses `item` with the mouse in the menu that is open.
void ChooseInOpenMenu(TMenuItem* item) {
  // A failed ASSERT here leaves only this function and the calling test runs on, so the caller's
  // own expectations must also notice that nothing was chosen.
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(menu, nullptr);
  // The rectangle is in the menu's own coordinates, as mouseClick needs. It is invalid when the
  // item does not belong to the open menu, so the next check also catches a wrong menu.
  const QRect place = menu->actionGeometry(item->Action());
  ASSERT_TRUE(place.isValid());
  QTest::mouseClick(menu, Qt::LeftButton, {}, place.center());
  QApplication::processEvents();
}

TEST_F(MainWindowTest, ChoosingTheMenusItemsWithTheMouse) {
  const std::string dir = tree.Dir("drive/start");
  // The file lies one level below x: a report on x then has both a size, 9 bytes, and a
  // subdirectory "in" to list in the grid.
  tree.File("drive/start/x/in/f", 9);
  Start(dir);
  QTest::mouseClick(Form1->CheckBox1, Qt::LeftButton);  // Auto off
  CountReports();
  // Row 0 is the ".." entry, so row 1 is x.
  Form1->ListBox1->SetItemIndex(1);

  RightClick(Form1->ListBox1->viewport(), RowCentre(1));
  ChooseInOpenMenu(Form1->Pokarozmiarkatalogu1);
  EXPECT_EQ(OpenMenu(), nullptr);
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(Form1->Label8->Caption(), dir + "x/");
  EXPECT_EQ(Form1->Label9->Caption(), "9.00 B");

  RightClick(Form1->Chart1, QPoint(30, 30));
  ChooseInOpenMenu(Form1->Lista1);  // its check mark flips, then the view handler runs
  EXPECT_TRUE(Form1->Lista1->Checked());
  EXPECT_TRUE(Form1->ListShown());
  EXPECT_TRUE(Form1->StringGrid1->isVisible());
  // Showing the list measures again, which is the second report; it fills the grid from row 1,
  // below the header row.
  EXPECT_EQ(reports, 2);
  EXPECT_EQ(Form1->StringGrid1->Cells(0, 1), "in");

  RightClick(Form1->StringGrid1->viewport(), QPoint(30, 30));
  ChooseInOpenMenu(Form1->Widok1);  // the heading does nothing
  EXPECT_EQ(reports, 2);
  EXPECT_TRUE(Form1->Kolko1->Checked() && Form1->Lista1->Checked());
  EXPECT_FALSE(Form1->Wykres21->Checked());
  EXPECT_TRUE(exceptions.empty());
}

TEST_F(MainWindowTest, CtrlDRunsTheSizeItemOnlyWhileTheListHasTheFocus) {
  const std::string dir = tree.Dir("drive/start");
  tree.File("drive/start/x/f", 6);
  Start(dir);
  CountReports();
  Form1->ListBox1->SetItemIndex(1);
  ASSERT_EQ(reports, 0) << "a selection from code fires nothing";

  for (QWidget* other : std::initializer_list<QWidget*>{Form1->Edit1, Form1->ComboBox1}) {
    // A widget has the keyboard focus only in the active window, so the window is activated before
    // each setFocus.
    Form1->activateWindow();
    other->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    // Without this check the zero count below could merely mean that the focus was somewhere else.
    ASSERT_TRUE(other->hasFocus());
    QTest::keyClick(other, Qt::Key_D, Qt::ControlModifier);
  }
  EXPECT_EQ(reports, 0);
  EXPECT_EQ(Form1->Label8->Caption(), "");

  // The same keys with the list focused do report, which shows that the silence above came from
  // the focus and not from a dead shortcut.
  PressOnList(Qt::Key_D, Qt::ControlModifier);
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(Form1->Label8->Caption(), dir + "x/");
  EXPECT_EQ(Form1->Label9->Caption(), "6.00 B");
}

TEST_F(MainWindowTest, TabWalksTheColumnInItsKeyboardOrder) {
  Start(tree.Dir("start"));
  Form1->activateWindow();
  Form1->ComboBox1->setFocus(Qt::TabFocusReason);
  QApplication::processEvents();
  std::vector<std::string> order = {Form1->focusWidget()->objectName().toStdString()};
  for (int step = 0; step < 3; ++step) {
    // The key goes to whichever widget has the focus at that step. CheckBox1 comes last although
    // it sits beside ComboBox1 at the top of the column.
    QTest::keyClick(Form1->focusWidget(), Qt::Key_Tab);
    order.push_back(Form1->focusWidget()->objectName().toStdString());
  }
  EXPECT_EQ(order, (std::vector<std::string>{"ComboBox1", "Edit1", "ListBox1", "CheckBox1"}));
}

TEST_F(MainWindowTest, SelectionsFromCodeFireNoEvents) {
  tree.Dir("drive/start/x");
  Start(tree.Dir("drive/start"));
  CountReports();
  const std::string dir = Form1->CurrentDirectory();
  Form1->ListBox1->SetItemIndex(1);
  Form1->ListBox1->SetItemIndex(0);
  Form1->ComboBox1->SetItemIndex(0);
  QApplication::processEvents();
  EXPECT_EQ(reports, 0);
  EXPECT_EQ(Form1->CurrentDirectory(), dir) << "no drive change ran";
  EXPECT_EQ(Form1->Label8->Caption(), "");
}

TEST_F(MainWindowTest, AtDesignSizeTheWindowIsBlueWithNearWhiteInputs) {
  tree.Dir("drive/start/Dokumenty");
  tree.Dir("drive/start/Zdjęcia");
  Start(tree.Dir("drive/start"));
  FocusList();  // the drive list, first in the keyboard order, shows its entry highlighted
  const QImage image = Form1->grab().toImage();
  image.save("/tmp/varnelo-main.png");
  // The sample points below are window coordinates used as image pixels, so the picture must have
  // exactly one pixel per window unit; a scaled display would give a larger image.
  ASSERT_EQ(image.size(), QSize(753, 453));

  const QRgb blue = qRgb(0, 138, 204);
  const QRgb nearWhite = qRgb(255, 255, 250);
  const auto at = [&](QWidget* w, QPoint p) { return image.pixel(w->mapTo(Form1, p)); };
  // The window, the column, the header and the empty pie area.
  EXPECT_EQ(image.pixel(5, 300), blue);
  // The point (205, 110) is in the gap between Edit1, which ends at 98, and ListBox1, which starts
  // at 120, and left of Bevel2 at 215.
  EXPECT_EQ(image.pixel(220 - 15, 110), blue);
  EXPECT_EQ(image.pixel(400, 60), blue);
  EXPECT_EQ(at(Form1->Chart1, QPoint(20, 300)), blue);
  // The chart's centre is (264, 171), so this point would be inside a pie if one were drawn.
  EXPECT_EQ(at(Form1->Chart1, QPoint(264, 200)), blue) << "no report yet: no pie";
  // The inputs: the list below its rows; the edit box around its text.
  EXPECT_EQ(at(Form1->ListBox1, QPoint(150, 250)), nearWhite);
  // The fraction of a widget's pixels that pass the test. Text and pictures have no dependable
  // single pixel to sample, so the checks below use shares. QRect's right and bottom are the last
  // pixels inside, hence the <= in both loops.
  const auto share = [&](QWidget* w, const std::function<bool(QRgb)>& test) {
    const QRect r(w->mapTo(Form1, QPoint(0, 0)), w->size());
    int hits = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x) hits += test(image.pixel(x, y));
    return static_cast<double>(hits) / (r.width() * r.height());
  };
  const auto isNearWhite = [&](QRgb p) { return p == nearWhite; };
  EXPECT_GT(share(Form1->Edit1, isNearWhite), 0.5);
  EXPECT_GT(share(Form1->ComboBox1, isNearWhite), 0.4);
  // White captions on the blue: light pixels where the blue has no red at all.
  const auto isLight = [](QRgb p) { return qRed(p) > 180 && qGreen(p) > 180; };
  EXPECT_GT(share(Form1->Label3, isLight), 0.05) << "Dysk :";
  EXPECT_GT(share(Form1->Label6, isLight), 0.05) << "Nazwa katalogu :";
  EXPECT_GT(share(Form1->Label17, isLight), 0.05) << "Ilość wolnego miejsca na dysku :";
  // The pictures: the folder is yellowish, unlike the blue around it.
  const auto isYellowish = [](QRgb p) { return qRed(p) > 180 && qBlue(p) < 150; };
  // Yellowish asks for strong red and weak blue, which rules out both the background, with red 0,
  // and white, with blue 255.
  EXPECT_GT(share(Form1->Image2, isYellowish), 0.2);
  // Image1 has 48 x 22 = 1056 pixels, so at least 212 of them must differ from the background.
  EXPECT_LT(share(Form1->Image1, [&](QRgb p) { return p == blue; }), 0.8) << "a drive is drawn";
}

}  // namespace
}  // namespace apptest
