// The owner-drawn rows of the drive list, the directory list and the subdirectory grid, checked
// on the pixels the real controls paint.
#include <QAbstractItemView>
#include <QFontMetrics>
#include <QListWidget>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>
#include <cstdlib>

#include "app/RowColours.h"
#include "gui/app_panes_support.h"
#include "platform/Shell.h"
#include "support/ScopedHome.h"

namespace apptest {
namespace {

TEST(RowColoursTest, StripeTakesSixFromEachChannelAndWrapsBelowZero) {
  const struct {
    TColor Color, Striped;
  } cases[] = {
      {0x00FAFFFF, 0x00F4F9F9},  // the list colour: RGB(255,255,250) -> (249,249,244)
      {0x00FFEAD7, 0x00F9E4D1},  // the highlight: RGB(215,234,255) -> (209,228,249)
      {0x00CC8A00, 0x00C684FA},  // the window blue: red 0 wraps, RGB(0,138,204) -> (250,132,198)
      {0x00000000, 0x00FAFAFA},  // every channel wraps
      {0x00050607, 0x00FF0001},  // 5 -> 255, 6 -> 0, 7 -> 1
      {0x7F102030, 0x000A1A2A},  // the top byte is dropped
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Stripe(c.Color), c.Striped) << std::hex << c.Color;
  }
  EXPECT_EQ(kRowHighlight, StringToColor("$00FFEAD7"));
}

// The smallest rectangle inside `area` whose pixels differ from `background` by more than a
// shade; empty when there are none.
QRect Ink(const QImage& image, const QRect& area, QRgb background) {
  QRect ink;
  const QRect inside = area & image.rect();
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    for (int x = inside.left(); x <= inside.right(); ++x) {
      const QRgb p = PixelAt(image, x, y);
      const int diff = std::abs(qRed(p) - qRed(background)) +
                       std::abs(qGreen(p) - qGreen(background)) +
                       std::abs(qBlue(p) - qBlue(background));
      if (diff > 24) ink |= QRect(x, y, 1, 1);
    }
  }
  return ink;
}

// The darkest pixel inside `area`, by lightness.
int DarkestIn(const QImage& image, const QRect& area) {
  int darkest = 255;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      darkest = std::min(darkest, Lightness(PixelAt(image, x, y)));
    }
  }
  return darkest;
}

// Renders `icon` onto `background` as the list draws it, to compare with grabbed pixels.
QImage IconOn(const QPixmap& icon, QRgb background) {
  QImage expected(icon.size() / icon.devicePixelRatio(), QImage::Format_RGB32);
  expected.fill(background);
  QPainter painter(&expected);
  painter.drawPixmap(0, 0, icon);
  return expected;
}

QImage Part(const QImage& image, const QRect& area) {
  return image.copy(area).convertToFormat(QImage::Format_RGB32);
}

const QRgb kListStripe = Rgb(249, 249, 244);
const QRgb kListColour = Rgb(255, 255, 250);
const QRgb kHighlightStripe = Rgb(209, 228, 249);
const QRgb kHighlight = Rgb(215, 234, 255);
const QRgb kBlue = Rgb(0, 138, 204);
const QRgb kWhite = Rgb(255, 255, 255);

class DrawingTest : public PanesTest {
 protected:
  // A directory with four subdirectories and a fifth entry whose directory is gone.
  void StartInListing() {
    dir = tree.Dir("drive/start");
    for (const char* name : {"alpha", "beta", "gamma", "delta", "ghost"}) {
      tree.Dir(std::string("drive/start/") + name);
    }
    Start(dir);
    ::rmdir((dir + "ghost").c_str());
    ASSERT_EQ(ListEntries(),
              (std::vector<std::string>{"..", "alpha", "beta", "delta", "gamma", "ghost"}));
  }
  // The row rectangle of entry `index` of the directory list, in its viewport.
  static QRect ListRow(int index) {
    const TRect r = Form1->ListBox1->ItemRect(index);
    return QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
  }
  static QImage GrabList() { return Grab(Form1->ListBox1->viewport()); }
  // A point inside the row, right of any text and clear of the focus frame.
  static QPoint Background(const QRect& row) { return {row.right() - 4, row.center().y()}; }
  // The text of a list row: right of the icon place.
  static QRect TextArea(const QRect& row) {
    return QRect(row.left() + 16 + 3, row.top() + 1, 60, row.height() - 2);
  }
  static QRect IconArea(const QRect& row) { return QRect(row.left() + 2, row.top() + 1, 16, 16); }

  std::string dir;
};

TEST_F(DrawingTest, DirectoryListRowsAreStripedFromRowZero) {
  StartInListing();
  Form1->ListBox1->SetItemIndex(2);  // an even row selected
  QImage image = GrabList();
  const QRgb expected[] = {kListStripe, kListColour, kHighlightStripe,
                           kListColour, kListStripe, kListColour};
  for (int i = 0; i < 6; ++i) {
    const QPoint p = Background(ListRow(i));
    EXPECT_EQ(Hex(PixelAt(image, p.x(), p.y())), Hex(expected[i])) << "row " << i;
  }
  // The rows' whole height takes the colour: 18 pixels, none lost between rows.
  EXPECT_EQ(ListRow(1).height(), 18);
  EXPECT_EQ(Hex(PixelAt(image, ListRow(2).right() - 4, ListRow(2).top() + 1)),
            Hex(kHighlightStripe));

  Form1->ListBox1->SetItemIndex(3);  // an odd row selected
  image = GrabList();
  for (const auto& [row, colour] : {std::pair{2, kListStripe}, std::pair{3, kHighlight}}) {
    const QPoint p = Background(ListRow(row));
    EXPECT_EQ(Hex(PixelAt(image, p.x(), p.y())), Hex(colour)) << "row " << row;
  }
  SaveForViewing(image, "app5-list.png");
}

// The desktop's highlight text (white) would vanish on the light highlight: a selected row keeps
// the list's own black text.
TEST_F(DrawingTest, SelectedRowTextStaysDark) {
  StartInListing();
  for (const int selected : {1, 2}) {
    Form1->ListBox1->SetItemIndex(selected);
    Form1->ListBox1->setFocus();
    const QImage image = GrabList();
    EXPECT_LT(DarkestIn(image, TextArea(ListRow(selected))), 80) << "row " << selected;
    EXPECT_LT(DarkestIn(image, TextArea(ListRow(selected + 2))), 80) << "row " << selected + 2;
  }
}

QPixmap IconOf(platform::IconKind kind) {
  return platform::SmallIcon(platform::SmallIconIndex(kind));
}

// The icons are decided with the listing: a listed subdirectory is a folder (also one gone from
// the disk since, until the list is filled again), the home directory shows its own icon, and ".."
// the current directory's.
TEST_F(DrawingTest, DirectoryListIconsAreDecidedWithTheListing) {
  dir = tree.Dir("drive/start");
  {
    const testsupport::ScopedHome home(dir + "beta");
    StartInListing();
  }
  ASSERT_NE(platform::SystemSmallImageList(), nullptr) << "no icons: the theme is missing";
  Form1->ListBox1->SetItemIndex(1);
  const QImage image = GrabList();
  SaveForViewing(image, "app5-list-icons.png");

  const QPixmap folder = IconOf(platform::IconKind::Folder);
  const QPixmap homeIcon = IconOf(platform::IconKind::Home);
  ASSERT_FALSE(folder.isNull());
  ASSERT_NE(homeIcon.toImage(), folder.toImage());
  EXPECT_EQ(Part(image, IconArea(ListRow(0))), IconOn(folder, kListStripe));
  EXPECT_EQ(Part(image, IconArea(ListRow(1))), IconOn(folder, kHighlight));
  EXPECT_EQ(Part(image, IconArea(ListRow(2))), IconOn(homeIcon, kListStripe));  // beta
  EXPECT_EQ(Part(image, IconArea(ListRow(4))), IconOn(folder, kListStripe));

  // "ghost" (row 5) went from the disk after the listing: it keeps the folder, and its text starts
  // where "gamma"'s does.
  EXPECT_EQ(Part(image, IconArea(ListRow(5))), IconOn(folder, kListColour));
  const QRect gamma = Ink(image, TextArea(ListRow(4)), kListStripe);
  const QRect ghost = Ink(image, TextArea(ListRow(5)), kListColour);
  ASSERT_FALSE(gamma.isEmpty());
  ASSERT_FALSE(ghost.isEmpty());
  EXPECT_EQ(ghost.left(), gamma.left());
  EXPECT_EQ(ghost.bottom() - ListRow(5).top(), gamma.bottom() - ListRow(4).top());  // "g" both
  EXPECT_GE(gamma.left(), ListRow(4).left() + 16 + 4);
}

TEST_F(DrawingTest, DotDotAtADriveRootShowsTheDriveIcon) {
  tree.Dir("drive/sub");
  Start(drive);
  ASSERT_EQ(ListEntries(), (std::vector<std::string>{"..", "sub"}));
  const QImage image = GrabList();
  const QPixmap driveIcon = IconOf(platform::DirectoryIconKind(drive));
  const QPixmap folder = IconOf(platform::IconKind::Folder);
  ASSERT_FALSE(driveIcon.isNull());
  ASSERT_NE(driveIcon.toImage(), folder.toImage());
  EXPECT_EQ(Part(image, IconArea(ListRow(0))), IconOn(driveIcon, kHighlightStripe));
  EXPECT_EQ(Part(image, IconArea(ListRow(1))), IconOn(folder, kListColour));
}

// The "Auto" caption is white on the blue; its check mark stays dark on the white box.
TEST_F(DrawingTest, AutoCheckMarkStaysDarkBesideItsWhiteCaption) {
  Start(tree.Dir("drive/start"));
  TCheckBox* box = Form1->CheckBox1;
  ASSERT_TRUE(box->Checked());
  QStyleOptionButton option;
  option.initFrom(box);
  const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
  const QImage image = Grab(box);
  EXPECT_LT(DarkestIn(image, indicator.adjusted(2, 2, -2, -2)), 100);
  const QRect caption(indicator.right() + 2, 0, box->width() - indicator.right() - 2,
                      box->height());
  int lightest = 0;
  for (int x = caption.left(); x < caption.right(); ++x) {
    for (int y = caption.top(); y < caption.bottom(); ++y) {
      lightest = std::max(lightest, Lightness(PixelAt(image, x, y)));
    }
  }
  EXPECT_GT(lightest, 230);  // white text
}

// The closed drive list shows the selected drive as its row: striped by its index, highlighted
// while the box has the focus.
TEST_F(DrawingTest, ClosedDriveListShowsTheSelectedRowByItsIndexAndFocus) {
  Start(tree.Dir("drive/start"));
  TComboBox* box = Form1->ComboBox1;
  // A point of the field right of the short text "/", left of the arrow button.
  const QPoint field(box->width() / 2, box->height() / 2);
  const struct {
    int Index;
    bool Focus;
    QRgb Colour;
  } cases[] = {
      {0, false, kListStripe},
      {0, true, kHighlightStripe},
      {1, false, kListColour},
      {1, true, kHighlight},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "index " << c.Index << (c.Focus ? ", focus" : ""));
    box->SetItemIndex(c.Index);
    if (c.Focus) {
      Form1->activateWindow();
      box->setFocus(Qt::OtherFocusReason);
    } else {
      Form1->Edit1->setFocus(Qt::OtherFocusReason);
    }
    QApplication::processEvents();
    ASSERT_EQ(box->hasFocus(), c.Focus);
    const QImage image = Grab(box);
    const QPoint p = c.Index == 0 ? field : QPoint(field.x(), box->height() / 2 + 8);
    EXPECT_EQ(Hex(PixelAt(image, p.x(), p.y())), Hex(c.Colour));
  }
  EXPECT_TRUE(exceptions.empty());
}

class DriveListTest : public DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    // "/" is the drive whose type the test sets; the tree's drive is removable.
    platform::SetDriveOverrides({.Drives = [this] { return drives; },
                                 .DriveType =
                                     [this](const std::string& path) {
                                       return path == "/" ? rootType : platform::DRIVE_REMOVABLE;
                                     },
                                 .VolumeLabel =
                                     [this](const std::string& path, std::string& label) {
                                       asked.push_back(path);
                                       label = rootLabel;
                                       return rootReadable;
                                     }});
    Start(drive);
    box = Form1->ComboBox1;
    box->showPopup();
    view = box->view();
  }
  void TearDown() override {
    box->hidePopup();
    DrawingTest::TearDown();
  }
  QRect Row(int index) const { return view->visualRect(view->model()->index(index, 0)); }
  QImage GrabRows() const {
    view->viewport()->update();
    return Grab(view->viewport());
  }

  platform::DriveKind rootType = platform::DRIVE_FIXED;
  std::string rootLabel = "DATA";
  bool rootReadable = true;
  std::vector<std::string> asked;
  TComboBox* box = nullptr;
  QAbstractItemView* view = nullptr;
};

TEST_F(DriveListTest, RowsAreStripedFromRowZeroAndTheCurrentDriveIsHighlighted) {
  ASSERT_EQ(box->ItemIndex(), 1);
  const QImage image = GrabRows();
  SaveForViewing(image, "app5-drives.png");
  const QRect first = Row(0);
  const QRect second = Row(1);
  EXPECT_EQ(first.height(), 18);
  EXPECT_EQ(Hex(PixelAt(image, first.center().x(), first.bottom() - 1)), Hex(kListStripe));
  EXPECT_EQ(Hex(PixelAt(image, second.right() - 4, second.bottom() - 1)), Hex(kHighlight));
}

TEST_F(DriveListTest, AFixedDriveShowsItsVolumeLabelAtTheRightEdge) {
  const QImage image = GrabRows();
  const QRect row = Row(0);
  // The label ends at the row's right edge; the drive text stands right of the icon.
  const QRect right = QRect(row.right() - 40, row.top(), 41, row.height());
  const QRect label = Ink(image, right, kListStripe);
  ASSERT_FALSE(label.isEmpty());
  EXPECT_GE(label.right(), row.right() - 2);
  const int labelWidth = QFontMetrics(box->font()).horizontalAdvance("DATA");
  EXPECT_NEAR(label.width(), labelWidth, 3);
  const QRect text = Ink(image, QRect(row.left() + 19, row.top(), 20, row.height()), kListStripe);
  ASSERT_FALSE(text.isEmpty());
  EXPECT_EQ(asked, std::vector<std::string>(asked.size(), "/"));
  EXPECT_FALSE(asked.empty());
  // The removable drive (row 1) was never asked for its volume.
  EXPECT_EQ(std::count(asked.begin(), asked.end(), drive), 0);
}

// The same row drawn as a fixed drive with a label, a fixed drive whose volume cannot be read, an
// unlabeled fixed drive and a removable drive.
TEST_F(DriveListTest, OnlyAFixedDriveWithAReadableVolumeShiftsItsTextAndShowsALabel) {
  const QRect row = Row(0);
  const QRect textArea(row.left() + 19, row.top(), 30, row.height());  // right of the icon
  const QRect labelArea(row.right() - 40, row.top(), 41, row.height());
  struct Case {
    platform::DriveKind Type;
    const char* Label;
    bool Readable;
    QPoint TextShift;  // against the text of a removable drive
    bool LabelShown;
  };
  rootType = platform::DRIVE_REMOVABLE;
  const QRect removable = Ink(GrabRows(), textArea, kListStripe);
  ASSERT_FALSE(removable.isEmpty());
  const Case cases[] = {
      {platform::DRIVE_FIXED, "DATA", true, {1, -1}, true},
      {platform::DRIVE_FIXED, "", true, {1, -1}, false},
      {platform::DRIVE_FIXED, "DATA", false, {0, 0}, false},
      {platform::DRIVE_CDROM, "DATA", true, {0, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "type " << c.Type << ", label \"" << c.Label << "\", "
                                      << (c.Readable ? "readable" : "unreadable"));
    rootType = c.Type;
    rootLabel = c.Label;
    rootReadable = c.Readable;
    asked.clear();
    const QImage image = GrabRows();
    const QRect text = Ink(image, textArea, kListStripe);
    ASSERT_FALSE(text.isEmpty());
    EXPECT_EQ(text.topLeft() - removable.topLeft(), c.TextShift);
    EXPECT_EQ(Ink(image, labelArea, kListStripe).isEmpty(), !c.LabelShown);
    EXPECT_EQ(!asked.empty(), c.Type == 3);
  }
}

class GridDrawingTest : public DrawingTest {
 protected:
  QRect Cell(int col, int row) const {
    const TRect r = Form1->StringGrid1->CellRect(col, row);
    return QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
  }
};

TEST_F(GridDrawingTest, SelectedRowIsWhiteWithBlueTextAndOthersBlueWithWhiteText) {
  dir = tree.Dir("drive/start");
  tree.File("drive/start/target/first/f", 10);
  tree.File("drive/start/target/second/f", 20);
  Start(dir);
  Form1->ListBox1->SetItemIndex(1);
  ShowPanes(false, true, false);
  TStringGrid* grid = Form1->StringGrid1;
  ASSERT_EQ(grid->RowCount(), 3);
  ASSERT_EQ(grid->Row(), 1);
  const QImage image = Grab(grid);
  SaveForViewing(image, "app5-grid.png");

  for (int col = 0; col < 2; ++col) {
    const QRect selected = Cell(col, 1);
    const QRect other = Cell(col, 2);
    EXPECT_EQ(Hex(PixelAt(image, selected.right() - 2, selected.center().y())), Hex(kWhite));
    EXPECT_EQ(Hex(PixelAt(image, other.right() - 2, other.center().y())), Hex(kBlue));
    // Blue text on the white row, white text on the blue one.
    const QRect selectedText = Ink(image, selected.adjusted(0, 0, -1, -1), kWhite);
    const QRect otherText = Ink(image, other.adjusted(0, 0, -1, -1), kBlue);
    ASSERT_FALSE(selectedText.isEmpty()) << col;
    ASSERT_FALSE(otherText.isEmpty()) << col;
    bool blueInk = false;
    for (int x = selectedText.left(); x <= selectedText.right(); ++x) {
      for (int y = selectedText.top(); y <= selectedText.bottom(); ++y) {
        const QRgb p = PixelAt(image, x, y);
        blueInk = blueInk || (qRed(p) < 80 && qBlue(p) > 150);
      }
    }
    EXPECT_TRUE(blueInk) << col;
    int whitest = 0;
    for (int x = otherText.left(); x <= otherText.right(); ++x) {
      for (int y = otherText.top(); y <= otherText.bottom(); ++y) {
        whitest = std::max(whitest, qRed(PixelAt(image, x, y)));
      }
    }
    EXPECT_GT(whitest, 200) << col;
  }
  // The size text stands 6 pixels into its cell; the name after the icon (6 + 16 + 6).
  const QRect size = Ink(image, Cell(1, 2).adjusted(0, 0, -1, -1), kBlue);
  EXPECT_NEAR(size.left() - Cell(1, 2).left(), 6, 1);
  const QRect nameCell = Cell(0, 2);
  const QRect icon(nameCell.left() + 6, nameCell.top(), 16, 16);
  EXPECT_EQ(Part(image, icon), IconOn(IconOf(platform::IconKind::Folder), kBlue));
  const QRect name =
      Ink(image, QRect(nameCell.left() + 22, nameCell.top(), 60, nameCell.height() - 1), kBlue);
  EXPECT_NEAR(name.left() - nameCell.left(), 16 + 12, 1);
}

// The grid's icons belong to the report it shows: with Auto off, moving the list's selection to
// a sibling, or entering the measured directory, leaves them as they are.
TEST_F(GridDrawingTest, RowsKeepTheirIconsWhenTheListLeavesTheMeasuredDirectory) {
  dir = tree.Dir("drive/start");
  tree.Dir("drive/start/other");
  tree.File("drive/start/target/first/f", 10);
  tree.File("drive/start/target/second/f", 20);
  Start(dir);
  ASSERT_EQ(ListEntries(), (std::vector<std::string>{"..", "other", "target"}));
  Form1->CheckBox1->SetChecked(false);
  Form1->ListBox1->SetItemIndex(2);
  ShowPanes(false, true, false);  // measures target/
  TStringGrid* grid = Form1->StringGrid1;
  ASSERT_EQ(grid->RowCount(), 3);
  ASSERT_EQ(grid->Cells(0, 1), "first");
  const QPixmap folder = IconOf(platform::IconKind::Folder);
  const auto expectIcons = [&](const char* when) {
    const QImage image = Grab(grid);
    for (const auto& [row, background] : {std::pair{1, kWhite}, std::pair{2, kBlue}}) {
      const QRect cell = Cell(0, row);
      EXPECT_EQ(Part(image, QRect(cell.left() + 6, cell.top(), 16, 16)), IconOn(folder, background))
          << when << ", row " << row;
    }
    return image;
  };
  expectIcons("after the report");

  ClickRow(1);  // "other": Auto is off, nothing is measured
  ASSERT_EQ(Form1->ListBox1->ItemIndex(), 1);
  ASSERT_EQ(grid->Cells(0, 1), "first");
  expectIcons("with a sibling selected");

  DoubleClickRow(2);  // into target/ itself
  ASSERT_EQ(Form1->CurrentDirectory(), dir + "target/");
  ASSERT_EQ(grid->Cells(0, 2), "second");
  SaveForViewing(expectIcons("inside the measured directory"), "app5-grid-entered.png");
  EXPECT_TRUE(exceptions.empty());
}

TEST_F(GridDrawingTest, HeaderTextIsCentredInItsCell) {
  dir = tree.Dir("drive/start");
  tree.Dir("drive/start/target/sub");
  Start(dir);
  Form1->ListBox1->SetItemIndex(1);
  ShowPanes(false, true, false);
  const QImage image = Grab(Form1->StringGrid1);
  // The columns start at the grid's left edge: the name column is not scrolled partly away.
  EXPECT_EQ(Cell(0, 0).left(), 0);
  EXPECT_EQ(Cell(0, 1).left(), 0);
  for (int col = 0; col < 2; ++col) {
    const QRect cell = Cell(col, 0);
    const QRect text = Ink(image, cell.adjusted(0, 0, -1, -1), kBlue);
    ASSERT_FALSE(text.isEmpty()) << col;
    const double middle = (text.left() + text.right() + 1) / 2.0;
    EXPECT_NEAR(middle, cell.left() + cell.width() / 2.0, 2.0) << col;
    EXPECT_LE(text.top() - cell.top(), 4) << col;  // at the top of the cell
  }
}

TEST_F(GridDrawingTest, PlaceholderRowOfADirectoryWithoutSubdirectoriesShowsNothing) {
  dir = tree.Dir("drive/start");
  tree.File("drive/start/target/file", 10);
  Start(dir);
  Form1->ListBox1->SetItemIndex(1);
  ShowPanes(false, true, false);
  TStringGrid* grid = Form1->StringGrid1;
  ASSERT_EQ(grid->RowCount(), 2);
  EXPECT_EQ(grid->Cells(0, 1), " ");  // a single blank, not empty text
  EXPECT_EQ(grid->Cells(1, 1), "");
  const QImage image = Grab(grid);
  SaveForViewing(image, "app5-grid-empty.png");
  for (int col = 0; col < 2; ++col) {
    const QRect cell = Cell(col, 1);
    EXPECT_TRUE(Ink(image, cell.adjusted(0, 0, -1, -1), kWhite).isEmpty()) << col;
    EXPECT_EQ(Hex(PixelAt(image, cell.center().x(), cell.center().y())), Hex(kWhite));
  }
}

// Without the system's icon list nothing shows in the icon places, and the texts stay where
// they stand beside the icons: the list keeps its icon width of 16.
TEST_F(GridDrawingTest, WithoutAnIconListTheTextsKeepTheirPlace) {
  dir = tree.Dir("drive/start");
  tree.Dir("drive/start/target/second");
  Start(dir);
  Form1->ListBox1->SetItemIndex(1);
  ShowPanes(false, true, false);
  ASSERT_NE(Form1->ImageList2->Handle(), nullptr);
  const QRect listRow = ListRow(0);  // "..", not selected: stripe
  const QRect nameCell = Cell(0, 1);
  const auto textLefts = [&](int iconRoom) {
    const QImage list = GrabList();
    const QImage grid = Grab(Form1->StringGrid1);
    return std::pair{
        Ink(list, listRow.adjusted(iconRoom, 1, 0, -1), kListStripe).left() - listRow.left(),
        Ink(grid, nameCell.adjusted(iconRoom + 6, 0, -1, -1), kWhite).left() - nameCell.left()};
  };
  const auto withIcons = textLefts(16 + 2);
  EXPECT_EQ(withIcons.first, 16 + 4 + 1);  // the first column of the dots' ink
  EXPECT_NEAR(withIcons.second, 16 + 12, 1);

  Form1->ImageList2->SetHandle(nullptr);
  Form1->ListBox1->viewport()->update();
  Form1->StringGrid1->viewport()->update();
  EXPECT_EQ(Form1->ImageList2->Width(), 16);
  EXPECT_EQ(textLefts(0), withIcons);  // no icon ink before the texts, and the texts in place
}

}  // namespace
}  // namespace apptest
