// Context menus and their items; the shared small-icon list.
#include <gtest/gtest.h>

#include <QAction>
#include <QContextMenuEvent>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QTest>
#include <ostream>
#include <vector>

#include "gui/vcl_lists_support.h"
#include "platform/Shell.h"
#include "vcl/Forms.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"

namespace {

// Replaces the application's exception box for the life of a test.
class ExceptionSinkScope {
 public:
  // The old sink is saved in the initializer list, before the body replaces it. The lambda holds
  // this object's address, so the scope must stay where it was made while its sink is installed.
  ExceptionSinkScope() : previous_(Application->ExceptionSink) {
    Application->ExceptionSink = [this](const std::string&, const std::string& message) {
      messages.push_back(message);
    };
  }
  ~ExceptionSinkScope() { Application->ExceptionSink = previous_; }
  std::vector<std::string> messages;

 private:
  std::function<void(const std::string&, const std::string&)> previous_;
};

// Gives each test a fresh menu of four items whose positions matter: 0 heading, 1 separator, 2
// pie, 3 grid. Only pie and grid are set to check automatically, and only pie starts checked; the
// states expected below follow from that.
class MenuTest : public testing::Test {
 protected:
  void SetUp() override {
    host = vcltest::ShownHost(300, 200);
    menu = new TPopupMenu(host.get());
    menu->SetName("PopupMenu2");
    heading = AddItem("Widok1", "Widok :");
    separator = AddItem("N1", "-");
    pie = AddItem("Kolko1", "Wykres");
    pie->SetAutoCheck(true);
    pie->SetChecked(true);
    grid = AddItem("Lista1", "Lista podkatalogów");
    grid->SetAutoCheck(true);
  }

  TMenuItem* AddItem(const std::string& name, const std::string& caption) {
    auto* item = new TMenuItem(menu);
    item->SetName(name);
    item->SetCaption(caption);
    menu->Add(item);
    return item;
  }

  std::unique_ptr<QWidget> host;
  TPopupMenu* menu = nullptr;
  TMenuItem* heading = nullptr;
  TMenuItem* separator = nullptr;
  TMenuItem* pie = nullptr;
  TMenuItem* grid = nullptr;
};

// Compares the item side with the Qt side: the caption "-" makes the second action a separator
// without text, while Caption() still returns the dash.
TEST_F(MenuTest, ItemsShowCaptionsSeparatorsAndCheckMarks) {
  ASSERT_EQ(menu->Count(), 4);
  const QList<QAction*> actions = menu->Menu()->actions();
  ASSERT_EQ(actions.size(), 4);
  EXPECT_EQ(actions[0]->text(), QString("Widok :"));
  EXPECT_TRUE(actions[1]->isSeparator());
  EXPECT_TRUE(actions[1]->text().isEmpty());
  EXPECT_EQ(separator->Caption(), "-");
  EXPECT_FALSE(actions[0]->isSeparator());
  EXPECT_TRUE(actions[2]->isCheckable());
  EXPECT_TRUE(actions[2]->isChecked());
  EXPECT_FALSE(actions[3]->isChecked());
  EXPECT_EQ(actions[3]->text(), QString::fromUtf8("Lista podkatalogów"));
  EXPECT_EQ(menu->Items(2), pie);
}

// The view menu as it opens, for looking at.
TEST_F(MenuTest, ViewMenuPicture) {
  auto* bars = AddItem("Wykres21", "Wykres podkatalogów");
  bars->SetAutoCheck(true);
  menu->Popup(50, 50);
  QApplication::processEvents();
  ASSERT_TRUE(menu->Menu()->isVisible());
  vcltest::SaveForViewing(vcltest::Grab(menu->Menu()), "vcl2_view_menu.png");
  menu->Menu()->hide();
}

// Deletes the last item while the menu is attached to a list, so both the menu's count and its Qt
// actions must drop from 4 to 3. The menu is detached before it is deleted, and the item pointers
// must not be used after that.
TEST_F(MenuTest, AnItemDestroyedFirstLeavesTheMenu) {
  auto* list = new TListBox(host.get());
  list->SetPopupMenu(menu);
  delete grid;
  EXPECT_EQ(menu->Count(), 3);
  EXPECT_EQ(menu->Items(2), pie);
  EXPECT_EQ(menu->Menu()->actions().size(), 3);
  list->SetPopupMenu(nullptr);
  delete menu;  // the remaining items go with it
  delete list;
}

// pie starts checked, so the handler sees false on the first trigger and true on the second. A
// handler run before the flip would record true, then false.
TEST_F(MenuTest, ChoosingAnAutoCheckItemFlipsItsMarkBeforeTheHandlerRuns) {
  std::vector<bool> seen;
  pie->OnClick = [&](TObject* sender) {
    EXPECT_EQ(sender, static_cast<TObject*>(pie));
    seen.push_back(pie->Checked());
  };
  pie->Action()->trigger();  // the user's choice
  pie->Action()->trigger();
  EXPECT_EQ(seen, (std::vector<bool>{false, true}));
  EXPECT_TRUE(pie->Action()->isChecked());
}

// A checkable QAction flips itself when triggered, so the action's own mark is compared as well as
// the item's, in case the two drift apart.
TEST_F(MenuTest, ChoosingACheckedItemWithoutAutoCheckKeepsItsMark) {
  heading->SetChecked(true);
  int clicks = 0;
  heading->OnClick = [&](TObject*) { ++clicks; };
  heading->Action()->trigger();
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(heading->Checked());
  EXPECT_TRUE(heading->Action()->isChecked());
}

// grid checks automatically and starts unchecked, so the recorded false shows that Click() does
// not flip the mark as trigger() does. On the disabled item Click() must add no second entry.
TEST_F(MenuTest, ClickFromCodeRunsTheHandlerOnly) {
  std::vector<bool> seen;
  grid->OnClick = [&](TObject*) { seen.push_back(grid->Checked()); };
  grid->Click();
  EXPECT_EQ(seen, (std::vector<bool>{false}));
  EXPECT_FALSE(grid->Checked());
  grid->SetEnabled(false);
  grid->Click();
  EXPECT_EQ(seen.size(), 1u);
}

TEST_F(MenuTest, HeadingWithoutHandlerDoesNothing) {
  ExceptionSinkScope sink;
  heading->Action()->trigger();
  heading->Click();
  EXPECT_TRUE(sink.messages.empty());
  EXPECT_FALSE(heading->Checked());
}

TEST_F(MenuTest, ExceptionFromTheHandlerGoesToTheExceptionBox) {
  ExceptionSinkScope sink;
  pie->OnClick = [](TObject*) { throw Exception("Brak pamięci"); };
  pie->Action()->trigger();
  pie->Click();
  // One message comes from trigger() and one from Click(), so an exception must be caught on both
  // routes. The text is searched for, not compared whole, which leaves room for other words around
  // it.
  ASSERT_EQ(sink.messages.size(), 2u);
  EXPECT_NE(sink.messages[0].find("Brak pamięci"), std::string::npos);
}

struct ShortCutCase {
  TShortCut shortCut;
  const char* keys;  // portable text of the key sequence
};

// GoogleTest finds this by argument-dependent lookup and prints a failing parameter with it, for
// example as "16452 -> Ctrl+D".
void PrintTo(const ShortCutCase& c, std::ostream* os) {
  *os << c.shortCut << " -> " << c.keys;
}

class ShortCutTest : public testing::TestWithParam<ShortCutCase> {};

TEST_P(ShortCutTest, VclShortCutBecomesTheKeySequence) {
  TMenuItem item(nullptr);
  item.SetShortCut(GetParam().shortCut);
  EXPECT_EQ(item.ShortCut(), GetParam().shortCut);
  EXPECT_EQ(item.Action()->shortcut().toString().toStdString(), GetParam().keys);
}

// A shortcut is a key code combined with modifier bits: 0x4000 for Ctrl, 0x2000 for Shift, 0x8000
// for Alt. So 16452 is 0x4044, that is 0x4000 plus 0x44, the letter D. Zero is no shortcut and
// gives an empty text.
INSTANTIATE_TEST_SUITE_P(Cases, ShortCutTest,
                         testing::Values(ShortCutCase{16452, "Ctrl+D"},
                                         ShortCutCase{0x2000 | 0x70, "Shift+F1"},
                                         ShortCutCase{0x8000 | 'X', "Alt+X"},
                                         ShortCutCase{0x4000 | 0x2000 | '5', "Ctrl+Shift+5"},
                                         ShortCutCase{46, "Del"}, ShortCutCase{0, ""}));

// Puts two list boxes side by side and attaches the menu to the left one only; the right one
// serves to show that the menu and its shortcut do not reach other controls.
class AttachedMenuTest : public testing::Test {
 protected:
  void SetUp() override {
    host = vcltest::ShownHost(300, 200);
    list = new TListBox(host.get());
    list->SetBounds(0, 0, 150, 150);
    other = new TListBox(host.get());
    other->SetBounds(150, 0, 150, 150);
    menu = new TPopupMenu(host.get());
    size = new TMenuItem(menu);
    size->SetCaption("Pokaż rozmiar katalogu");
    size->SetShortCut(16452);
    size->OnClick = [this](TObject* sender) {
      EXPECT_EQ(sender, static_cast<TObject*>(size));
      ++clicks;
    };
    menu->Add(size);
    list->SetPopupMenu(menu);
  }

  // An open popup holds the mouse and keyboard input in Qt, so it is hidden before the fixture
  // goes, however the test ended.
  void TearDown() override { menu->Menu()->hide(); }

  std::unique_ptr<QWidget> host;
  TListBox* list = nullptr;
  TListBox* other = nullptr;
  TPopupMenu* menu = nullptr;
  TMenuItem* size = nullptr;
  int clicks = 0;
};

TEST_F(AttachedMenuTest, ShortCutActsWhileTheControlHasTheFocus) {
  vcltest::Focus(list);
  ASSERT_TRUE(list->hasFocus());
  QTest::keyClick(list, Qt::Key_D, Qt::ControlModifier);
  EXPECT_EQ(clicks, 1);
  vcltest::Focus(other);
  ASSERT_TRUE(other->hasFocus());
  QTest::keyClick(other, Qt::Key_D, Qt::ControlModifier);
  EXPECT_EQ(clicks, 1);
}

TEST_F(AttachedMenuTest, RightClickRequestOpensTheMenu) {
  ASSERT_FALSE(menu->Menu()->isVisible());
  // Emitting the signal directly tests the connection without any mouse event; the next test sends
  // the event itself.
  emit list->customContextMenuRequested(QPoint(10, 10));
  QApplication::processEvents();
  EXPECT_TRUE(menu->Menu()->isVisible());
  menu->Menu()->hide();
  emit other->customContextMenuRequested(QPoint(10, 10));
  QApplication::processEvents();
  EXPECT_FALSE(menu->Menu()->isVisible());
}

TEST_F(AttachedMenuTest, RightClickInTheListOpensTheMenuAtTheMouse) {
  const QPoint at(20, 30);
  const QPoint global = list->viewport()->mapToGlobal(at);
  // In a Qt scroll area the viewport is the widget under the mouse, so the event goes there, and
  // its position is mapped to the screen from the viewport, not from the list.
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, global);
  QApplication::sendEvent(list->viewport(), &event);
  QApplication::processEvents();
  ASSERT_TRUE(menu->Menu()->isVisible());
  EXPECT_LE((menu->Menu()->pos() - global).manhattanLength(), 2);
}

TEST_F(AttachedMenuTest, DetachedControlNoLongerOpensTheMenuOrTakesTheShortCut) {
  list->SetPopupMenu(nullptr);
  emit list->customContextMenuRequested(QPoint(10, 10));
  QApplication::processEvents();
  EXPECT_FALSE(menu->Menu()->isVisible());
  vcltest::Focus(list);
  QTest::keyClick(list, Qt::Key_D, Qt::ControlModifier);
  EXPECT_EQ(clicks, 0);
}

TEST_F(AttachedMenuTest, ItemsAddedAfterAttachingTakeTheirShortCutsToo) {
  int later = 0;
  // SetUp has already attached the menu, so this shortcut works only if adding an item also
  // reaches the controls the menu is attached to.
  auto* item = new TMenuItem(menu);
  item->SetCaption("Później");
  item->SetShortCut(0x4000 | 'E');
  item->OnClick = [&](TObject*) { ++later; };
  menu->Add(item);
  vcltest::Focus(list);
  QTest::keyClick(list, Qt::Key_E, Qt::ControlModifier);
  EXPECT_EQ(later, 1);
}

// --- The shared small-icon list --------------------------------------------------------------

TEST(ImageList, IsEmptyButKeepsItsImageSizeUntilTheSystemListIsAttached) {
  TImageList images(nullptr);
  EXPECT_EQ(images.Width(), 16);
  EXPECT_EQ(images.Height(), 16);
  EXPECT_EQ(images.Count(), 0);
  platform::SmallIconList* const handle = platform::SystemSmallImageList();
  ASSERT_NE(handle, nullptr);
  images.SetHandle(handle);
  EXPECT_EQ(images.Handle(), handle);
  EXPECT_EQ(images.Width(), 16);
  EXPECT_EQ(images.Height(), 16);
  EXPECT_GE(images.Count(), 1);
}

TEST(ImageList, DrawsTheIconTransparentlyAtItsPlaceAndNothingForIndexZero) {
  const int index = platform::SmallIconIndex(platform::IconKind::Folder);
  ASSERT_GT(index, 0);
  TImageList images(nullptr);
  images.SetHandle(platform::SystemSmallImageList());

  QImage image(40, 40, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    TCanvas canvas(&painter);
    images.Draw(&canvas, 10, 12, 0);       // "no icon"
    images.Draw(&canvas, 10, 12, 100000);  // unknown
  }
  // (18, 20) lies 8 pixels right of and below the drawing position (10, 12), at the middle of a 16
  // by 16 icon, where a wrongly drawn one would most likely show.
  EXPECT_EQ(image.pixel(18, 20), qRgba(0, 0, 0, 0));

  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    TCanvas canvas(&painter);
    images.Draw(&canvas, 10, 12, index);
  }
  int covered = 0, outside = 0, transparent = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) {
      // The icon's square covers x from 10 to 25 and y from 12 to 27, 256 pixels. The image starts
      // fully transparent, so a non-zero alpha marks a drawn pixel.
      const bool inside = x >= 10 && x < 26 && y >= 12 && y < 28;
      const int alpha = qAlpha(image.pixel(x, y));
      if (!inside && alpha != 0) ++outside;
      if (inside && alpha != 0) ++covered;
      if (inside && alpha == 0) ++transparent;
    }
  EXPECT_EQ(outside, 0);
  EXPECT_GT(covered, 40);
  EXPECT_GT(transparent, 0);  // the icon's own transparent parts let the row show through

  TImageList empty(nullptr);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    TCanvas canvas(&painter);
    // The index is valid in the system list, but this list has no handle attached, so nothing may
    // be drawn.
    empty.Draw(&canvas, 10, 12, index);
  }
  EXPECT_EQ(image.pixel(18, 20), qRgba(0, 0, 0, 0));
}

}  // namespace
