// The owner-drawn list box: selection events, keys, search, batch updates and drawing.
#include <gtest/gtest.h>

#include <QEvent>
#include <QListWidget>
#include <QTest>
#include <functional>
#include <ostream>
#include <vector>

#include "gui/vcl_lists_support.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

namespace {

using vcltest::Pixel;
using vcltest::Rgb;

// A TColor keeps red in the low byte, then green, then blue, so the FA here is the blue channel.
constexpr TColor kListColor = 0x00FAFFFF;  // RGB(255, 255, 250)
constexpr int kRowHeight = 18;

// Installed as an event filter on a viewport. It returns false for every event, so the widget
// still handles its paints and counting them changes nothing.
class PaintCounter : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
  int paints = 0;
};

// One OnDrawItem call, copied out of the handler so that a test can check the whole set after the
// grab has finished.
struct DrawCall {
  int index;
  TRect rect;
  TOwnerDrawState state;
};

// GoogleTest builds a new fixture for each test, so the list contents, the selection and clicks
// never carry over from one test to the next.
class ListBoxTest : public testing::Test {
 protected:
  void SetUp() override {
    host = vcltest::ShownHost(320, 260);
    list = new TListBox(host.get());
    list->SetName("ListBox1");
    // 6 * 18 + 4 = 112 pixels, too short for the eight entries. Entry 7 would start at 7 * 18 =
    // 126, so it can only be seen after scrolling.
    list->SetBounds(8, 8, 220, 6 * kRowHeight + 4);
    list->SetStyle(lbOwnerDrawFixed);
    list->SetItemHeight(kRowHeight);
    list->SetColor(kListColor);
    // The tests rely on these positions: "Alpha" is 1, "beta" is 2 and the last entry is 7. They
    // also rely on ".." being the first of eight. Adding or reordering names shifts the expected
    // indices.
    for (const char* name : {"..", "Alpha", "beta", "Gamma", "delta", "Epsilon", "zeta", "Eta"})
      list->Items()->Add(name);
    // Set only after the list is filled, so clicks starts empty. It stores the index as the
    // handler sees it, which shows that the selection has already moved when OnClick runs.
    list->OnClick = [this](TObject* sender) {
      EXPECT_EQ(sender, static_cast<TObject*>(list));
      clicks.push_back(list->ItemIndex());
    };
    list->show();
    vcltest::Focus(list);
  }

  // What the mouse sends for a double click: press, release, double click, release.
  void DoubleClick(int index) {
    QWidget* viewport = list->viewport();
    // RowCentre is asked again for every event, so if the list scrolls in between, the pointer
    // still follows the row.
    QTest::mousePress(viewport, Qt::LeftButton, {}, RowCentre(index));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, RowCentre(index));
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, RowCentre(index));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, RowCentre(index));
  }

  // The point is in viewport coordinates, which is why the mouse events go to list->viewport() and
  // not to the list. In an unscrolled list row 3 spans 54 to 72, giving y = 63.
  QPoint RowCentre(int index) const {
    const TRect r = list->ItemRect(index);
    return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  }

  // The list is built on this host and nothing here deletes it, so list must not be used once host
  // is gone.
  std::unique_ptr<QWidget> host;
  TListBox* list = nullptr;
  std::vector<int> clicks;  // ItemIndex seen by each OnClick
};

TEST_F(ListBoxTest, SelectionFromCodeFiresNoClick) {
  list->SetItemIndex(3);
  EXPECT_EQ(list->ItemIndex(), 3);
  list->SetItemIndex(-1);
  EXPECT_EQ(list->ItemIndex(), -1);
  list->SetItemIndex(0);
  // Entry 0 is selected at this point, so this also covers clearing a list that has a selection:
  // the index must fall back to -1, again without a click.
  list->Items()->Clear();
  EXPECT_EQ(list->ItemIndex(), -1);
  list->Items()->Add("..");
  list->Items()->Add("x");
  list->SetItemIndex(1);
  // Gives a click that was queued instead of fired at once the chance to arrive before the check.
  QApplication::processEvents();
  EXPECT_TRUE(clicks.empty());
}

TEST_F(ListBoxTest, SelectionFromCodeScrollsTheEntryIntoView) {
  list->SetItemIndex(7);
  QApplication::processEvents();
  // ItemRect follows the scroll position, so a Top of at least 0 and a Bottom within the viewport
  // height mean that the whole row is visible.
  const TRect row = list->ItemRect(7);
  EXPECT_GE(row.Top, 0);
  EXPECT_LE(row.Bottom, list->viewport()->height());
}

// The index goes 0, 1, 2, 7, stays at 7, goes to 0 and stays there. Only the four real moves may
// appear in clicks.
TEST_F(ListBoxTest, UserKeysFireClickForEveryChange) {
  list->SetItemIndex(0);
  QTest::keyClick(list, Qt::Key_Down);
  QTest::keyClick(list, Qt::Key_Down);
  QTest::keyClick(list, Qt::Key_End);
  QTest::keyClick(list, Qt::Key_Down);  // already at the end: no change, no click
  QTest::keyClick(list, Qt::Key_Home);
  QTest::keyClick(list, Qt::Key_Up);  // already at the top
  EXPECT_EQ(clicks, (std::vector<int>{1, 2, 7, 0}));
  QTest::keyClick(list, Qt::Key_PageDown);
  // How far a page goes depends on the visible height, so the test asks only for one more click
  // and an index above 0.
  ASSERT_EQ(clicks.size(), 5u);
  EXPECT_GT(clicks.back(), 0);
}

// The second click lands on the row that is already selected, so a single entry in clicks covers
// both clicks.
TEST_F(ListBoxTest, MouseClickOnAnotherRowFiresClickOnce) {
  list->SetItemIndex(0);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, RowCentre(3));
  EXPECT_EQ(list->ItemIndex(), 3);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, RowCentre(3));  // same row again
  EXPECT_EQ(clicks, (std::vector<int>{3}));
}

// One entry stays selected whatever the user does with the modifier keys: a click or Space with
// Ctrl on the selected entry does not take its selection away, and a click below the last row
// leaves it too. Nothing changes, so nothing fires.
TEST_F(ListBoxTest, TheUserCannotLeaveTheListWithoutASelection) {
  // 10 * 18 + 4 = 184 pixels against 8 * 18 = 144 for the rows. The point below them lies at y =
  // 144 + 4 = 148, and the assertion after it makes sure that this is still inside the viewport.
  list->SetHeight(10 * kRowHeight + 4);  // room below the last row
  const QPoint belowTheRows(20, list->ItemRect(7).Bottom + 4);
  ASSERT_LT(belowTheRows.y(), list->viewport()->height());
  // Each entry pairs a name for the failure message with the input to send. The lambdas capture by
  // reference, so the table must not outlive this test body.
  const struct {
    const char* What;
    std::function<void()> Do;
  } actions[] = {
      {"Ctrl+click",
       [&] {
         QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, RowCentre(2));
       }},
      {"Ctrl+Shift+click",
       [&] {
         QTest::mouseClick(list->viewport(), Qt::LeftButton,
                           Qt::ControlModifier | Qt::ShiftModifier, RowCentre(2));
       }},
      {"Shift+click",
       [&] {
         QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ShiftModifier, RowCentre(2));
       }},
      {"Ctrl+double click",
       [&] {
         QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, RowCentre(2));
       }},
      {"Ctrl+Space", [&] { QTest::keyClick(list, Qt::Key_Space, Qt::ControlModifier); }},
      {"Space", [&] { QTest::keyClick(list, Qt::Key_Space); }},
      {"Ctrl+Shift+Space",
       [&] { QTest::keyClick(list, Qt::Key_Space, Qt::ControlModifier | Qt::ShiftModifier); }},
      {"Ctrl+A", [&] { QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier); }},
      {"a click below the rows",
       [&] { QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, belowTheRows); }},
      {"Ctrl+click below the rows",
       [&] {
         QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, belowTheRows);
       }},
  };
  for (const auto& action : actions) {
    // Selects entry 2 again before each action, so that one that did move the selection does not
    // disturb the next.
    list->SetItemIndex(2);
    action.Do();
    QApplication::processEvents();
    EXPECT_EQ(list->ItemIndex(), 2) << action.What;
    // ItemIndex gives a single number and would not reveal extra selected rows, as Ctrl+A might
    // leave, so the selection model is counted as well.
    EXPECT_EQ(list->selectionModel()->selectedIndexes().size(), 1) << action.What;
    EXPECT_TRUE(clicks.empty()) << action.What;
    // Keeps a stray click from being blamed on the actions that follow.
    clicks.clear();
  }
}

// With Ctrl held a click on another entry selects that one alone, as a plain click does.
TEST_F(ListBoxTest, CtrlClickOnAnotherEntryMovesTheSelection) {
  list->SetItemIndex(2);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, RowCentre(5));
  EXPECT_EQ(list->ItemIndex(), 5);
  EXPECT_EQ(list->selectionModel()->selectedIndexes().size(), 1);
  EXPECT_EQ(clicks, (std::vector<int>{5}));
  QTest::keyClick(list, Qt::Key_Down, Qt::ControlModifier);
  // Ctrl+Down and Ctrl+Space are checked as a pair: together they move from 5 to 6 and fire one
  // click. The test does not say which of the two keys does it.
  QTest::keyClick(list, Qt::Key_Space, Qt::ControlModifier);
  EXPECT_EQ(list->ItemIndex(), 6);
  EXPECT_EQ(list->selectionModel()->selectedIndexes().size(), 1);
  EXPECT_EQ(clicks, (std::vector<int>{5, 6}));
}

// The first click must report 1, the last 3, and there may be two at most, so the only list that
// passes is {1, 3}. Row 2, merely crossed on the way, gets no click of its own.
TEST_F(ListBoxTest, DraggingWithTheButtonHeldReportsWhereTheSelectionEnded) {
  list->SetItemIndex(0);
  QTest::mousePress(list->viewport(), Qt::LeftButton, {}, RowCentre(1));
  QTest::mouseMove(list->viewport(), RowCentre(2));
  QTest::mouseMove(list->viewport(), RowCentre(3));
  QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, RowCentre(3));
  EXPECT_EQ(list->ItemIndex(), 3);
  // Must stop the test here, because front() and back() on an empty vector are undefined.
  ASSERT_FALSE(clicks.empty());
  EXPECT_EQ(clicks.front(), 1);
  EXPECT_EQ(clicks.back(), 3);
  EXPECT_LE(clicks.size(), 2u);
}

TEST_F(ListBoxTest, RightClickLeavesTheSelectionAlone) {
  list->SetItemIndex(1);
  QTest::mouseClick(list->viewport(), Qt::RightButton, {}, RowCentre(4));
  EXPECT_EQ(list->ItemIndex(), 1);
  EXPECT_TRUE(clicks.empty());
}

TEST_F(ListBoxTest, DoubleClickSelectsThenFiresDblClick) {
  std::vector<std::string> events;
  // Replaces the fixture's handler, so clicks stays empty in this test. Both handlers write to one
  // vector because the order between them is what is checked.
  list->OnClick = [&](TObject*) { events.push_back("click " + std::to_string(list->ItemIndex())); };
  list->OnDblClick = [&](TObject* sender) {
    EXPECT_EQ(sender, static_cast<TObject*>(list));
    events.push_back("dblclick " + std::to_string(list->ItemIndex()));
  };
  list->SetItemIndex(0);
  DoubleClick(2);
  EXPECT_EQ(events, (std::vector<std::string>{"click 2", "dblclick 2"}));
  events.clear();
  DoubleClick(2);  // on the selected entry: no selection change
  EXPECT_EQ(events, (std::vector<std::string>{"dblclick 2"}));
}

// The handler empties the list while the double click is still being delivered, and DoubleClick
// sends one more release after that. The list has to cope with rows vanishing under the mouse.
TEST_F(ListBoxTest, DoubleClickHandlerMayRefillTheList) {
  list->OnDblClick = [&](TObject*) {
    list->Items()->Clear();
    list->Items()->Add("..");
    list->Items()->Add("inside");
    list->SetItemIndex(0);
  };
  // Row 2 is selected beforehand so that the press changes nothing. Otherwise the user's own
  // selection would add a click and the final check would fail.
  list->SetItemIndex(2);
  DoubleClick(2);
  QApplication::processEvents();
  EXPECT_EQ(list->Items()->Count(), 2);
  EXPECT_EQ(list->ItemIndex(), 0);
  EXPECT_TRUE(clicks.empty());
}

// One row of the key table: the Qt key and modifiers to send, and the key code and shift state
// that OnKeyDown must report for them.
struct KeyCase {
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
  unsigned short virtualKey;
  TShiftState shift;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of KeyCase.
// The switch back to std::dec matters: F5 is then printed as 116, not as 74.
void PrintTo(const KeyCase& c, std::ostream* os) {
  *os << "Qt key 0x" << std::hex << c.key << " -> " << std::dec << c.virtualKey;
}

// Adds the key table to the ordinary fixture, so every case starts with the same filled and
// focused list.
class ListBoxKeyTest : public ListBoxTest, public testing::WithParamInterface<KeyCase> {};

TEST_P(ListBoxKeyTest, KeyDownReportsTheVirtualKey) {
  std::vector<std::pair<unsigned short, TShiftState>> keys;
  list->OnKeyDown = [&](TObject* sender, unsigned short& key, TShiftState shift) {
    EXPECT_EQ(sender, static_cast<TObject*>(list));
    keys.emplace_back(key, shift);
  };
  QTest::keyClick(list, GetParam().key, GetParam().modifiers);
  // A modifier held with the key goes down first and is reported as a key of its own.
  ASSERT_FALSE(keys.empty());
  // With Shift+Return the vector holds the Shift press and then Return, so only the last entry
  // belongs to the key under test.
  EXPECT_EQ(keys.back().first, GetParam().virtualKey);
  EXPECT_EQ(keys.back().second, GetParam().shift);
}

// Return and the keypad's Enter must both give 13, and the keypad modifier must leave the shift
// state at 0. Letters are reported by their upper-case character, as with 'D'.
INSTANTIATE_TEST_SUITE_P(
    Keys, ListBoxKeyTest,
    testing::Values(KeyCase{Qt::Key_Return, {}, 13, 0},
                    KeyCase{Qt::Key_Enter, Qt::KeypadModifier, 13, 0},
                    KeyCase{Qt::Key_Return, Qt::ShiftModifier, 13, ssShift},
                    KeyCase{Qt::Key_Return, Qt::ControlModifier, 13, ssCtrl},
                    KeyCase{Qt::Key_Left, {}, 37, 0}, KeyCase{Qt::Key_Up, {}, 38, 0},
                    KeyCase{Qt::Key_Right, {}, 39, 0}, KeyCase{Qt::Key_Down, {}, 40, 0},
                    KeyCase{Qt::Key_Home, {}, 36, 0}, KeyCase{Qt::Key_PageDown, {}, 34, 0},
                    KeyCase{Qt::Key_Escape, {}, 27, 0}, KeyCase{Qt::Key_F5, {}, 0x74, 0},
                    KeyCase{Qt::Key_D, Qt::AltModifier, 'D', ssAlt}));

TEST_F(ListBoxTest, KeyDownRunsBeforeTheSelectionMoves) {
  list->SetItemIndex(2);
  // -2 is neither an entry nor the -1 of an empty selection, so a handler that never ran cannot
  // pass unnoticed.
  int indexSeen = -2;
  list->OnKeyDown = [&](TObject*, unsigned short&, TShiftState) { indexSeen = list->ItemIndex(); };
  QTest::keyClick(list, Qt::Key_Down);
  EXPECT_EQ(indexSeen, 2);
  EXPECT_EQ(list->ItemIndex(), 3);
}

TEST_F(ListBoxTest, KeyDownSettingKeyToZeroSuppressesTheDefault) {
  list->SetItemIndex(2);
  // The key is passed by reference, and the list reads it again after the handler: zero means the
  // key is used up and the selection stays at 2.
  list->OnKeyDown = [](TObject*, unsigned short& key, TShiftState) { key = 0; };
  QTest::keyClick(list, Qt::Key_Down);
  EXPECT_EQ(list->ItemIndex(), 2);
  EXPECT_TRUE(clicks.empty());
}

TEST_F(ListBoxTest, EnterHandlerThatRefillsTheListFiresNoClick) {
  // As the directory list does: Enter enters the selected entry and selects ".." from code.
  list->OnKeyDown = [&](TObject*, unsigned short& key, TShiftState) {
    // Other keys must pass through untouched, since a key pressed with a modifier reports the
    // modifier first.
    if (key != 13) return;
    list->Items()->Clear();
    for (const char* name : {"..", "a", "b"}) list->Items()->Add(name);
    list->SetItemIndex(0);
  };
  // Entry 4 no longer exists after the refill with three names, so the old index cannot survive by
  // accident.
  list->SetItemIndex(4);
  QTest::keyClick(list, Qt::Key_Return);
  EXPECT_EQ(list->Items()->Count(), 3);
  EXPECT_EQ(list->ItemIndex(), 0);
  EXPECT_TRUE(clicks.empty());
}

// The two additions get indices 8 and 9. "alpha" matches both 1 and 8 and must give 1, while
// "ŁĄKA" shows that case is ignored beyond ASCII too. A prefix or a trailing space is no match.
TEST_F(ListBoxTest, FindExactIgnoresCaseAndFindsTheFirst) {
  list->Items()->Add("ALPHA");
  list->Items()->Add("Łąka");
  EXPECT_EQ(list->FindExact("alpha"), 1);
  EXPECT_EQ(list->FindExact("ŁĄKA"), 9);
  EXPECT_EQ(list->FindExact("Alp"), -1);
  EXPECT_EQ(list->FindExact("Alpha "), -1);
  EXPECT_EQ(list->FindExact(""), -1);
  EXPECT_EQ(list->FindExact("omega"), -1);
}

TEST_F(ListBoxTest, ItemsKeepRawBytesAndShowThemVisibly) {
  const std::string raw = std::string("caf\xe9") + "\x01x";  // Latin-1 byte and a control char
  list->Items()->Insert(1, raw);
  EXPECT_EQ(list->Items()->Strings(1), raw);
  EXPECT_EQ(list->FindExact(raw), 1);
  // Only the displayed text is altered. The byte E9 is not valid UTF-8 here and shows as the
  // replacement character U+FFFD, while control character 1 shows as its visible symbol, U+2400 +
  // 1.
  const QString shown = list->model()->index(1, 0).data().toString();
  EXPECT_TRUE(shown.contains(QChar(0xFFFD)));
  EXPECT_TRUE(shown.contains(QChar(0x2401)));
  EXPECT_EQ(list->Items()->Strings(2), "Alpha");
}

// With eight entries the last readable index is 7, and 9 lies beyond the end position 8. The count
// at the end shows that the refused Insert added nothing.
TEST_F(ListBoxTest, ItemsRejectBadIndices) {
  EXPECT_THROW(list->Items()->Strings(8), Exception);
  EXPECT_THROW(list->Items()->Strings(-1), Exception);
  EXPECT_THROW(list->Items()->Insert(9, "x"), Exception);
  EXPECT_EQ(list->Items()->Count(), 8);
}

TEST_F(ListBoxTest, BatchUpdatePaintsOnceAtTheEnd) {
  PaintCounter counter;
  // Paints still pending from SetUp have to happen before the filter is installed, or they would
  // be counted as part of the batch.
  QApplication::processEvents();
  // The rows are painted on the viewport, so its paint events are the ones to count.
  list->viewport()->installEventFilter(&counter);
  list->Items()->BeginUpdate();
  list->Items()->Clear();
  for (int i = 0; i < 500; ++i) {
    list->Items()->Add("dir" + std::to_string(i));
    if (i % 100 == 0) QApplication::processEvents();  // events arrive while the batch runs
  }
  EXPECT_EQ(counter.paints, 0);
  list->Items()->EndUpdate();
  QApplication::processEvents();
  EXPECT_EQ(counter.paints, 1);
  EXPECT_TRUE(list->updatesEnabled());
  EXPECT_EQ(list->Items()->Count(), 500);
  list->viewport()->removeEventFilter(&counter);
}

// The repeated "x" must be kept, so the count is 3 and the last entry is "x" again.
TEST_F(ListBoxTest, AddStringsAddsInOrderAndLeavesUpdatesOn) {
  TStringList names;
  for (const char* name : {"x", "y", "x"}) names.Add(name);
  list->Items()->Clear();
  list->Items()->AddStrings(names);
  EXPECT_TRUE(list->updatesEnabled());
  ASSERT_EQ(list->Items()->Count(), 3);
  EXPECT_EQ(list->Items()->Strings(2), "x");
}

// --- Drawing ---------------------------------------------------------------------------------

TEST_F(ListBoxTest, EveryRowIsItemHeightHighAndSpansTheList) {
  std::vector<DrawCall> calls;
  list->OnDrawItem = [&](TObject* control, int index, const TRect& rect, TOwnerDrawState state) {
    EXPECT_EQ(control, static_cast<TObject*>(list));
    // The canvas exists only while a row is being drawn. After the grab Canvas() is null again, so
    // a handler must not keep the pointer.
    EXPECT_NE(list->Canvas(), nullptr);
    calls.push_back({index, rect, state});
  };
  vcltest::Grab(list);
  ASSERT_GE(calls.size(), 6u);
  for (const DrawCall& call : calls) {
    EXPECT_EQ(call.rect.Height(), kRowHeight) << call.index;
    EXPECT_EQ(call.rect.Left, 0);
    EXPECT_EQ(call.rect.Width(), list->viewport()->width());
    // Holds because the list is not scrolled: row 2 starts at 36.
    EXPECT_EQ(call.rect.Top, call.index * kRowHeight);
  }
  EXPECT_EQ(list->Canvas(), nullptr);
}

TEST_F(ListBoxTest, DrawStateMarksTheSelectedAndFocusedRow) {
  std::vector<DrawCall> calls;
  list->OnDrawItem = [&](TObject*, int index, const TRect& rect, TOwnerDrawState state) {
    calls.push_back({index, rect, state});
  };
  list->SetItemIndex(2);
  vcltest::Focus(list);
  vcltest::Grab(list);
  bool sawSelected = false;
  for (const DrawCall& call : calls) {
    if (call.index == 2) {
      sawSelected = true;
      // The mask leaves out any other state bits, so only the selected and focused flags are
      // compared.
      EXPECT_EQ(call.state & (odSelected | odFocused), unsigned(odSelected | odFocused));
    } else {
      EXPECT_EQ(call.state & (odSelected | odFocused), 0u) << call.index;
    }
  }
  // Without this the test would pass even if row 2 had never been drawn.
  EXPECT_TRUE(sawSelected);
}

TEST_F(ListBoxTest, HandlerPaintsItsRowsAndThePlatformFillsTheRest) {
  const TColor stripe = 0x0020C80A;  // RGB(10, 200, 32)
  list->OnDrawItem = [&](TObject*, int index, const TRect& rect, TOwnerDrawState) {
    // An odd row must still show the list colour, so the background has to be filled before the
    // handler is called.
    if (index % 2 != 0) return;  // odd rows: the handler draws nothing
    list->Canvas()->Brush()->SetColor(stripe);
    list->Canvas()->FillRect(rect);
  };
  list->clearFocus();
  const QImage image = vcltest::Grab(list);
  // The grabbed image covers the whole list, so the viewport's offset must be added to row
  // coordinates.
  const QPoint origin = list->viewport()->geometry().topLeft();
  for (int row = 0; row < 6; ++row) {
    const QRgb expected = row % 2 == 0 ? Rgb(stripe) : Rgb(kListColor);
    const int y = origin.y() + row * kRowHeight + kRowHeight / 2;
    EXPECT_EQ(Pixel(image, origin.x() + 40, y), expected) << "row " << row;
  }
}

TEST_F(ListBoxTest, HandlerSeesHighlightColoursOnTheSelectedRowOnly) {
  // Sized for all eight entries because the handler uses the row index directly as the position.
  std::vector<std::pair<TColor, TColor>> colours(8);  // brush, font per row
  list->Font()->SetColor(clBlack);
  list->OnDrawItem = [&](TObject*, int index, const TRect&, TOwnerDrawState) {
    colours[index] = {list->Canvas()->Brush()->Color(), list->Canvas()->Font()->Color()};
  };
  list->SetItemIndex(1);
  vcltest::Grab(list);
  // The brush and font are already set when the handler starts, and row 2, drawn after the
  // selected row, must not inherit its highlight colours.
  EXPECT_EQ(colours[1], std::make_pair(clHighlight, clHighlightText));
  EXPECT_EQ(colours[2], std::make_pair(kListColor, clBlack));
}

TEST_F(ListBoxTest, WithoutHandlerRowsAreFilledAndTextIsWritten) {
  list->SetItemIndex(1);
  list->clearFocus();
  const QImage image = vcltest::Grab(list);
  const QPoint origin = list->viewport()->geometry().topLeft();
  // Far right of each row: no text there, only the fill.
  const int x = origin.x() + list->viewport()->width() - 3;
  EXPECT_EQ(Pixel(image, x, origin.y() + kRowHeight / 2), Rgb(kListColor));
  // Row 1 is selected and keeps the highlight colour although the focus was cleared.
  EXPECT_EQ(Pixel(image, x, origin.y() + kRowHeight + kRowHeight / 2), Rgb(clHighlight));
  // The text of row 2 ("beta") starts at L + 2: some pixel there differs from the fill.
  bool text = false;
  // Looks at offsets 2 to 29 across and 1 to 17 down, and both loops end at the first pixel that
  // differs. No exact glyph shape is assumed, so the font may vary.
  for (int dx = 2; dx < 30 && !text; ++dx)
    for (int dy = 1; dy < kRowHeight && !text; ++dy)
      text = Pixel(image, origin.x() + dx, origin.y() + 2 * kRowHeight + dy) != Rgb(kListColor);
  EXPECT_TRUE(text);
}

// The handler fills the entire row with white, so a pixel of another colour on the row's top edge
// can only come from a frame drawn after the handler.
TEST_F(ListBoxTest, FocusFrameOnlyWhileTheListHasFocus) {
  list->OnDrawItem = [&](TObject*, int, const TRect& rect, TOwnerDrawState) {
    list->Canvas()->Brush()->SetColor(clWhite);
    list->Canvas()->FillRect(rect);
  };
  list->SetItemIndex(2);
  const QPoint origin = list->viewport()->geometry().topLeft();
  const int x = origin.x() + 40;  // an even offset from the row's left: a dot of the frame
  const int y = origin.y() + 2 * kRowHeight;
  vcltest::Focus(list);
  // If the window could not take the focus, the check for the frame would fail for the wrong
  // reason.
  ASSERT_TRUE(list->hasFocus());
  EXPECT_NE(Pixel(vcltest::Grab(list), x, y), Rgb(clWhite));
  list->clearFocus();
  EXPECT_EQ(Pixel(vcltest::Grab(list), x, y), Rgb(clWhite));
}

// The handler throws on every call, yet a grab that draws several rows must produce one message,
// not one per row.
TEST_F(ListBoxTest, AnExceptionFromTheDrawHandlerReachesTheExceptionBoxOnce) {
  std::vector<std::string> shown;
  auto previous = Application->ExceptionSink;
  Application->ExceptionSink = [&](const std::string&, const std::string& message) {
    shown.push_back(message);
  };
  list->OnDrawItem = [](TObject*, int, const TRect&, TOwnerDrawState) {
    throw Exception("draw failed");
  };
  vcltest::Grab(list);
  QApplication::processEvents();
  // Application outlives this test and the sink refers to the local vector, so the old sink goes
  // back before any assertion that could leave the function early.
  Application->ExceptionSink = previous;
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].find("draw failed"), std::string::npos);
}

// A list striped as the directory list is, for looking at.
TEST_F(ListBoxTest, StripedListPicture) {
  // Takes 6 off each channel, so 255, 255, 250 becomes 249, 249, 244. The masks keep a channel
  // from borrowing from its neighbour; one below 6 wraps round, so 2 becomes 252.
  const auto stripeOf = [](TColor c) {
    const int r = ((c & 0xFF) - 6) & 0xFF, g = (((c >> 8) & 0xFF) - 6) & 0xFF,
              b = (((c >> 16) & 0xFF) - 6) & 0xFF;
    return static_cast<TColor>(r | (g << 8) | (b << 16));
  };
  list->OnDrawItem = [&](TObject*, int index, const TRect& rect, TOwnerDrawState state) {
    TCanvas* canvas = list->Canvas();
    // The selected colour is RGB(215, 234, 255). Entry 3 is odd, so it is painted without the
    // stripe and the last check expects exactly these values.
    const TColor base = (state & odSelected) ? TColor(0x00FFEAD7) : list->Color();
    canvas->Brush()->SetColor(index % 2 == 0 ? stripeOf(base) : base);
    canvas->FillRect(rect);
    // A clear brush lets TextOut write the letters without painting a box over the stripe.
    canvas->Brush()->SetStyle(bsClear);
    canvas->TextOut(rect.Left + 20, rect.Top + 1, list->Items()->Strings(index));
  };
  list->SetItemIndex(3);
  vcltest::Focus(list);
  const QImage image = vcltest::Grab(list);
  vcltest::SaveForViewing(image, "vcl2_striped_list.png");
  const QPoint origin = list->viewport()->geometry().topLeft();
  const int x = origin.x() + list->viewport()->width() - 4;
  // qRgb sets the alpha byte to FF. The mask removes it so that the value can be compared with
  // what Pixel returns.
  EXPECT_EQ(Pixel(image, x, origin.y() + 9), qRgb(249, 249, 244) & 0xFFFFFF);
  EXPECT_EQ(Pixel(image, x, origin.y() + kRowHeight + 9), qRgb(255, 255, 250) & 0xFFFFFF);
  EXPECT_EQ(Pixel(image, x, origin.y() + 3 * kRowHeight + 9), qRgb(215, 234, 255) & 0xFFFFFF);
}

}  // namespace
