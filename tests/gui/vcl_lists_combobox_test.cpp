// The owner-drawn drop-down list: selection events, search and drawing of rows and closed box.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QTest>
#include <set>
#include <vector>

#include "gui/vcl_lists_support.h"
#include "vcl/StdCtrls.h"

namespace {

using vcltest::Pixel;
using vcltest::Rgb;

// The tests drive a drop-down list of five paths through code, keys and the mouse, and compare
// what it selects, reports and paints. The fixture's OnChange handler stores ItemIndex at the
// moment it runs, so the changes vector shows both how often the event fired and what a handler
// could read then. Tests that collect OnDrawItem calls in a vector let pending events run, clear
// the vector and then grab, so that only the calls made by the grab are judged.
constexpr TColor kListColor = 0x00FAFFFF;
constexpr int kRowHeight = 18;

// One OnDrawItem call, kept so that it can be checked after the painting is over.
struct DrawCall {
  int index;
  TRect rect;
  TOwnerDrawState state;
};

class ComboBoxTest : public testing::Test {
 protected:
  void SetUp() override {
    host = vcltest::ShownHost(320, 200);
    box = new TComboBox(host.get());
    box->SetName("ComboBox1");
    box->SetStyle(csOwnerDrawFixed);
    box->SetItemHeight(kRowHeight);
    box->SetColor(kListColor);
    box->SetDropDownCount(4);
    box->SetBounds(8, 8, 200, 24);
    // The entries go in before OnChange is attached, so changes starts with what the test itself
    // does.
    for (const char* drive : {"/", "/home/", "/media/usb/", "/mnt/data/", "/srv/"})
      box->Items()->Add(drive);
    box->OnChange = [this](TObject* sender) {
      EXPECT_EQ(sender, static_cast<TObject*>(box));
      changes.push_back(box->ItemIndex());
    };
    box->show();
    vcltest::Focus(box);
  }

  // Some tests leave the list dropped down; it is closed here, while the box and its host still
  // exist.
  void TearDown() override { box->hidePopup(); }

  // The box is a child widget of the host and is deleted with it, so the fixture holds it by a
  // plain pointer.
  std::unique_ptr<QWidget> host;
  TComboBox* box = nullptr;
  std::vector<int> changes;  // ItemIndex seen by each OnChange
};

TEST_F(ComboBoxTest, FillingTheListSelectsNothing) {
  // A plain QComboBox makes the first entry current when it is added to an empty box; this one
  // must stay at -1 until something selects an entry.
  EXPECT_EQ(box->ItemIndex(), -1);
  EXPECT_EQ(box->Items()->Count(), 5);
  EXPECT_EQ(box->Items()->Strings(2), "/media/usb/");
  EXPECT_TRUE(changes.empty());
}

TEST_F(ComboBoxTest, ItemsRejectBadIndicesAndInsertAnywhereInRange) {
  EXPECT_THROW(box->Items()->Strings(5), Exception);
  EXPECT_THROW(box->Items()->Strings(-1), Exception);
  // With five entries the insert positions run from 0 to 5, so 6 is refused here. After the insert
  // at 0 there are six entries, and the same 6 then means the end.
  EXPECT_THROW(box->Items()->Insert(6, "x"), Exception);
  EXPECT_THROW(box->Items()->Insert(-1, "x"), Exception);
  EXPECT_EQ(box->Items()->Count(), 5);
  box->Items()->Insert(0, "/boot/");
  box->Items()->Insert(6, "/var/");
  EXPECT_EQ(box->Items()->Strings(0), "/boot/");
  EXPECT_EQ(box->Items()->Strings(6), "/var/");
  EXPECT_EQ(box->Items()->Add("/opt/"), 7);
  EXPECT_EQ(box->ItemIndex(), -1);
  EXPECT_TRUE(changes.empty());
}

TEST_F(ComboBoxTest, SelectionFromCodeFiresNoChange) {
  box->SetItemIndex(2);
  EXPECT_EQ(box->ItemIndex(), 2);
  box->SetItemIndex(-1);
  EXPECT_EQ(box->ItemIndex(), -1);
  box->SetItemIndex(1);
  box->Items()->Insert(0, "/boot/");  // the selected entry moves down with it
  EXPECT_EQ(box->ItemIndex(), 2);
  box->Items()->Clear();
  EXPECT_EQ(box->ItemIndex(), -1);
  EXPECT_TRUE(changes.empty());
}

TEST_F(ComboBoxTest, KeysOnTheClosedBoxFireChange) {
  box->SetItemIndex(0);
  QTest::keyClick(box, Qt::Key_Down);
  QTest::keyClick(box, Qt::Key_Down);
  QTest::keyClick(box, Qt::Key_Up);
  // From 0, Down gives 1, Down gives 2 and Up gives 1, with one event for each key.
  EXPECT_EQ(changes, (std::vector<int>{1, 2, 1}));
  EXPECT_FALSE(box->view()->isVisible());
}

TEST_F(ComboBoxTest, PickingAnotherEntryWithTheMouseFiresChange) {
  box->SetItemIndex(0);
  box->showPopup();
  QAbstractItemView* view = box->view();
  ASSERT_TRUE(view->isVisible());
  // The rectangle is taken while the list is open and used again after it is reopened, when row 3
  // stands in the same place.
  const QRect row = view->visualRect(box->model()->index(3, 0));
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, row.center());
  EXPECT_EQ(box->ItemIndex(), 3);
  EXPECT_EQ(changes, (std::vector<int>{3}));
  // Picking the selected entry again changes nothing.
  box->showPopup();
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, row.center());
  EXPECT_EQ(changes, (std::vector<int>{3}));
}

TEST_F(ComboBoxTest, DropDownShowsDropDownCountRows) {
  EXPECT_EQ(box->DropDownCount(), 4);
  box->showPopup();
  QApplication::processEvents();
  QAbstractItemView* view = box->view();
  ASSERT_TRUE(view->isVisible());
  // Four rows of 18 pixels need 72; from 90 on a fifth row would fit.
  EXPECT_GE(view->viewport()->height(), 4 * kRowHeight);
  EXPECT_LT(view->viewport()->height(), 5 * kRowHeight);
}

TEST_F(ComboBoxTest, FindExactIgnoresCase) {
  box->Items()->Add("/Media/USB/");
  // The new entry 5 matches as well, but the first match wins. The next check shows that the
  // beginning of an entry is not enough.
  EXPECT_EQ(box->FindExact("/MEDIA/usb/"), 2);
  EXPECT_EQ(box->FindExact("/media"), -1);
}

TEST_F(ComboBoxTest, DropDownRowsAreDrawnByTheHandler) {
  std::vector<DrawCall> calls;
  box->OnDrawItem = [&](TObject* control, int index, const TRect& rect, TOwnerDrawState state) {
    EXPECT_EQ(control, static_cast<TObject*>(box));
    // An ASSERT inside the lambda ends only this handler call and not the test.
    ASSERT_NE(box->Canvas(), nullptr);
    box->Canvas()->Brush()->SetColor(index % 2 == 0 ? clYellow : clRed);
    box->Canvas()->FillRect(rect);
    calls.push_back({index, rect, state});
  };
  box->SetItemIndex(1);
  box->showPopup();
  QAbstractItemView* view = box->view();
  QApplication::processEvents();
  calls.clear();
  const QImage image = view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  vcltest::SaveForViewing(image, "vcl2_combo_dropdown.png");
  std::set<int> rows;
  for (const DrawCall& call : calls) {
    // The edit flag marks drawing in the closed box, so no row of the dropped-down list may carry
    // it.
    EXPECT_EQ(call.state & odComboBoxEdit, 0u);
    rows.insert(call.index);
    EXPECT_EQ(call.rect.Height(), kRowHeight);
    EXPECT_EQ(call.index == 1, (call.state & odSelected) != 0) << call.index;
  }
  EXPECT_EQ(rows, (std::set<int>{0, 1, 2, 3}));  // DropDownCount rows show
  const QRect row0 = view->visualRect(box->model()->index(0, 0));
  const QRect row1 = view->visualRect(box->model()->index(1, 0));
  EXPECT_EQ(Pixel(image, row0.right() - 2, row0.center().y()), Rgb(clYellow));
  EXPECT_EQ(Pixel(image, row1.right() - 2, row1.center().y()), Rgb(clRed));
}

TEST_F(ComboBoxTest, ClosedBoxDrawsTheSelectedEntryHighlightedWhileFocused) {
  std::vector<DrawCall> calls;
  box->OnDrawItem = [&](TObject*, int index, const TRect& rect, TOwnerDrawState state) {
    calls.push_back({index, rect, state});
    // The handler fills with the brush as it finds it, so the pixel checked below shows the colour
    // chosen for the state: highlight with the focus, the list colour without.
    box->Canvas()->FillRect(rect);  // the brush the platform prepared
  };
  box->SetItemIndex(2);
  vcltest::Focus(box);
  ASSERT_TRUE(box->hasFocus());
  QApplication::processEvents();
  calls.clear();
  QImage image = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
  vcltest::SaveForViewing(image, "vcl2_combo_closed.png");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].index, 2);
  EXPECT_EQ(calls[0].state & (odComboBoxEdit | odSelected | odFocused),
            unsigned(odComboBoxEdit | odSelected | odFocused));
  EXPECT_EQ(calls[0].rect.Height(), kRowHeight);
  const int x = calls[0].rect.Right - 3;
  const int y = (calls[0].rect.Top + calls[0].rect.Bottom) / 2;
  EXPECT_EQ(Pixel(image, x, y), Rgb(clHighlight));

  box->clearFocus();
  QApplication::processEvents();
  calls.clear();
  image = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
  // Without the focus the selected entry still goes through the handler once, now with the edit
  // flag but neither selected nor focused.
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].state & (odSelected | odFocused), 0u);
  EXPECT_EQ(calls[0].state & odComboBoxEdit, unsigned(odComboBoxEdit));
  EXPECT_EQ(Pixel(image, x, y), Rgb(kListColor));
}

TEST_F(ComboBoxTest, ClosedBoxWithoutSelectionShowsTheBoxColour) {
  int calls = 0;
  box->OnDrawItem = [&](TObject*, int, const TRect&, TOwnerDrawState) { ++calls; };
  box->clearFocus();
  const QImage image = vcltest::Grab(box);
  EXPECT_EQ(calls, 0);
  QStyleOptionComboBox option;
  option.initFrom(box);
  // The style is asked for the edit field as in an editable box; the centre of that field lies
  // clear of the frame and the arrow.
  option.editable = true;
  const QRect field =
      box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
  EXPECT_EQ(Pixel(image, field.center().x(), field.center().y()), Rgb(kListColor));
}

// The closed drop-down list drawn without a handler, focused and not, for looking at.
TEST_F(ComboBoxTest, ClosedBoxPicture) {
  box->SetItemIndex(1);
  vcltest::Focus(box);
  const QImage focused = vcltest::Grab(box);
  box->clearFocus();
  const QImage unfocused = vcltest::Grab(box);
  // The two grabs stand one above the other with a white gap of four pixels.
  QImage both(focused.width(), focused.height() * 2 + 4, QImage::Format_RGB32);
  both.fill(Qt::white);
  QPainter painter(&both);
  painter.drawImage(0, 0, focused);
  painter.drawImage(0, focused.height() + 4, unfocused);
  // Painting has to be finished before the image is read for saving.
  painter.end();
  vcltest::SaveForViewing(both, "vcl2_combo_default.png");
  EXPECT_NE(focused, unfocused);
}

}  // namespace
