// Names that would read other than they are: a character that draws nothing yet changes how the
// text reads (a bidi control, a zero-width character) shows as its code wherever the window shows
// a name or a screen reader reads one: the directory list, the current directory, the header, the
// grid, the bars, the info window and the drive box. The name itself stays as the disk gave it.
#include <QAccessible>
#include <QComboBox>
#include <QCursor>
#include <QListWidget>
#include <QTableWidget>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/trelkin__.h"
#include "gui/app_panes_support.h"

namespace apptest {
namespace {

struct DisguisedName {
  std::string Raw;    // as the disk has it
  std::string Shown;  // as the window shows and reads it (UTF-8)
};

const DisguisedName kNames[] = {
    {"bidi\u202Eevil.txt", "bidi\u2039U+202E\u203Aevil.txt"},  // right-to-left override
    {"zero\u200Bspace", "zero\u2039U+200B\u203Aspace"},
    {"\u2067isolated\u2069x", "\u2039U+2067\u203Aisolated\u2039U+2069\u203Ax"},
    {"mark\u200F.txt", "mark\u2039U+200F\u203A.txt"},
    {"join\u200Dx\u2060y", "join\u2039U+200D\u203Ax\u2039U+2060\u203Ay"},
    {"\uFEFFbom", "\u2039U+FEFF\u203Abom"},
    {"arabic\u061Cmark", "arabic\u2039U+061C\u203Amark"},
};

QString Q(const std::string& utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

QAccessibleInterface* Iface(QObject* object) {
  return QAccessible::queryAccessibleInterface(object);
}

// How far a pixel stands from its background: what a text drew there.
int InkOf(QRgb pixel, QRgb background) {
  return std::abs(qRed(pixel) - qRed(background)) + std::abs(qGreen(pixel) - qGreen(background)) +
         std::abs(qBlue(pixel) - qBlue(background));
}

// The smallest rectangle inside `area` where a text drew on `background`.
QRect InkBox(const QImage& image, const QRect& area, QRgb background) {
  QRect box;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (InkOf(PixelAt(image, x, y), background) > 120) box |= QRect(x, y, 1, 1);
  return box;
}

// Compares what two places show, each on a background of its own (rows of a striped list differ
// by a shade), the one's ink laid on the other's at the top left of each: the pixels whose ink
// differs clearly, and how many pixels of `a` took ink.
struct InkComparison {
  int Differing = 0;
  int Inked = 0;
};
InkComparison CompareInk(const QImage& image, const QRect& a, QRgb backgroundA, const QRect& b,
                         QRgb backgroundB) {
  InkComparison result;
  const QRect boxA = InkBox(image, a, backgroundA);
  const QRect boxB = InkBox(image, b, backgroundB);
  if (boxA.isEmpty() || boxB.isEmpty()) {
    result.Differing = boxA.isEmpty() == boxB.isEmpty() ? 0 : 1;
    return result;
  }
  const QSize size = boxA.size().expandedTo(boxB.size());
  for (int y = 0; y < size.height(); ++y) {
    for (int x = 0; x < size.width(); ++x) {
      const QPoint pa = boxA.topLeft() + QPoint(x, y);
      const QPoint pb = boxB.topLeft() + QPoint(x, y);
      const int inkA =
          image.rect().contains(pa) ? InkOf(PixelAt(image, pa.x(), pa.y()), backgroundA) : 0;
      const int inkB =
          image.rect().contains(pb) ? InkOf(PixelAt(image, pb.x(), pb.y()), backgroundB) : 0;
      if (std::abs(inkA - inkB) > 36) ++result.Differing;
      if (inkA > 120) ++result.Inked;
    }
  }
  return result;
}

class NamesTest : public PanesTest {
 protected:
  // drive/start/names/ holds a directory of each disguised name and, beside each, its twin: a
  // directory named by what the disguised one shows, which shows as it is. Each holds a file of
  // the same size, so their bars are alike too. A plain "zzz" takes the grid's selection.
  void MakeNames() {
    for (const DisguisedName& name : kNames) {
      tree.File("drive/start/names/" + name.Raw + "/f", 100);
      tree.File("drive/start/names/" + name.Shown + "/f", 100);
    }
    tree.File("drive/start/names/zzz/f", 1);
  }
  static int ListIndexOf(const std::string& raw) { return Form1->ListBox1->FindExact(raw); }
  static QRect ListRow(int index) {
    const TRect r = Form1->ListBox1->ItemRect(index);
    return QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
  }
  static QRect GridCell(int col, int row) {
    const TRect r = Form1->StringGrid1->CellRect(col, row);
    return QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
  }
  static int GridRowOf(const std::string& raw) {
    for (int row = 1; row < Form1->StringGrid1->RowCount(); ++row)
      if (Form1->StringGrid1->Cells(0, row) == raw) return row;
    return -1;
  }
  static int BarOf(const std::string& raw) {
    for (int i = 0; i < Form1->Series2->Count(); ++i)
      if (Form1->Series2->Labels(i) == raw) return i;
    return -1;
  }
  // Starts in drive/start/ and measures names/, with room for every row of the grid and for
  // bars of a few rows each.
  void MeasureNames() {
    MakeNames();
    Start(tree.Dir("drive/start"));
    SetPaneAreaHeight(480);
    Form1->ListBox1->SetItemIndex(ListIndexOf("names"));
    ShowPanes(false, true, false);
    ASSERT_EQ(Form1->StringGrid1->RowCount(), 2 + 2 * static_cast<int>(std::size(kNames)));
    Form1->StringGrid1->SetRow(GridRowOf("zzz"));
  }
};

// The list: each row shows the name's code where its control stands, read so by a screen
// reader and drawn exactly as its twin, the name spelled out, is drawn; the names are kept byte
// for byte, so entering one enters the directory the disk has.
TEST_F(NamesTest, TheDirectoryListShowsAndReadsEachControlAsItsCode) {
  MakeNames();
  const std::string names = tree.Dir("drive/start/names");
  Start(names);
  Form1->ListBox1->SetItemIndex(0);
  QAccessibleTableInterface* table = Iface(Form1->ListBox1)->tableInterface();
  ASSERT_NE(table, nullptr);
  const QImage image = Grab(Form1->ListBox1->viewport());
  SaveForViewing(image, "app5-names-list.png");
  for (const DisguisedName& name : kNames) {
    SCOPED_TRACE(name.Shown);
    const int index = ListIndexOf(name.Raw);
    const int twin = ListIndexOf(name.Shown);
    ASSERT_GT(index, 0);
    ASSERT_GT(twin, 0);
    EXPECT_EQ(Form1->ListBox1->Items()->Strings(index), name.Raw);
    EXPECT_EQ(Form1->ListBox1->model()->index(index, 0).data().toString(), Q(name.Shown));
    EXPECT_EQ(table->cellAt(index, 0)->text(QAccessible::Name), Q(name.Shown));
    // The text right of the icon, as far as the row's right edge.
    const auto text = [](int row) { return ListRow(row).adjusted(16 + 4, 1, -6, -1); };
    const auto background = [&](int row) {
      return PixelAt(image, ListRow(row).right() - 2, ListRow(row).center().y());
    };
    const InkComparison ink =
        CompareInk(image, text(index), background(index), text(twin), background(twin));
    EXPECT_GT(ink.Inked, 40) << "the row shows a name";
    EXPECT_EQ(ink.Differing, 0) << "the row is drawn as its twin is";
  }

  // Entered through the list, a disguised directory is the one on the disk.
  const std::string& raw = kNames[0].Raw;
  Form1->ListBox1->SetItemIndex(ListIndexOf(raw));
  DoubleClickRow(ListIndexOf(raw));
  EXPECT_EQ(Form1->CurrentDirectory(), names + raw + "/");
  EXPECT_EQ(ListEntries(), std::vector<std::string>{".."});
  EXPECT_EQ(Form1->Edit1->text(), Q(names + kNames[0].Shown + "/"));
  EXPECT_EQ(Iface(Form1->Edit1)->text(QAccessible::Value), Q(names + kNames[0].Shown + "/"));
  EXPECT_TRUE(exceptions.empty());
}

// The header names the measured directory by its path, which shows and reads each control of it
// as its code: "…/names/bidi‹U+202E›evil.txt/", never ".../names/bidi/txt.live".
TEST_F(NamesTest, TheHeaderShowsTheMeasuredPathWithEachControlAsItsCode) {
  MakeNames();
  const std::string names = tree.Dir("drive/start/names");
  Start(names);
  for (const DisguisedName& name : kNames) {
    SCOPED_TRACE(name.Shown);
    Form1->ListBox1->SetItemIndex(ListIndexOf(name.Raw));
    Form1->Pokarozmiarkatalogu1->Click();
    ASSERT_EQ(Form1->Label8->Caption(), names + name.Raw + "/");
    EXPECT_EQ(Form1->Label8->text(), Q(names + name.Shown + "/"));
    EXPECT_EQ(Iface(Form1->Label8)->text(QAccessible::Description), Q(names + name.Shown + "/"));
    EXPECT_EQ(Form1->Label9->Caption(), "100.00 B") << "the directory on the disk was measured";
  }
  SaveForViewing(Grab(Form1), "app5-names-window.png");
}

// The grid's name cells show each control as its code, drawn as their twins are, and read so;
// the bars (which draw no labels) are read so, and the info window over a bar shows the name the
// same way.
TEST_F(NamesTest, TheGridTheBarsAndTheInfoWindowShowEachControlAsItsCode) {
  ASSERT_NO_FATAL_FAILURE(MeasureNames());
  TStringGrid* grid = Form1->StringGrid1;
  QAccessibleTableInterface* cells = Iface(grid)->tableInterface();
  ASSERT_NE(cells, nullptr);
  const QImage gridImage = Grab(grid);
  SaveForViewing(gridImage, "app5-names-grid.png");
  for (const DisguisedName& name : kNames) {
    SCOPED_TRACE(name.Shown);
    const int row = GridRowOf(name.Raw);
    const int twinRow = GridRowOf(name.Shown);
    ASSERT_GT(row, 0);
    ASSERT_GT(twinRow, 0);
    ASSERT_NE(row, grid->Row());
    ASSERT_NE(twinRow, grid->Row());
    EXPECT_EQ(cells->cellAt(row, 0)->text(QAccessible::Name), Q(name.Shown));
    const auto text = [](int r) { return GridCell(0, r).adjusted(16 + 12, 0, -2, -1); };
    ASSERT_TRUE(gridImage.rect().contains(text(row)));
    ASSERT_TRUE(gridImage.rect().contains(text(twinRow)));
    const QRgb blue = PixelAt(gridImage, GridCell(1, row).right() - 2, GridCell(1, row).top() + 2);
    const InkComparison ink = CompareInk(gridImage, text(row), blue, text(twinRow), blue);
    EXPECT_GT(ink.Inked, 40);
    EXPECT_EQ(ink.Differing, 0) << "the cell is drawn as its twin's is";
  }

  ShowPanes(false, false, true);
  QAccessibleInterface* bars = Iface(Form1->Chart2);
  ASSERT_EQ(bars->childCount(), Form1->Series2->Count());
  for (const DisguisedName& name : kNames) {
    SCOPED_TRACE(name.Shown);
    const int bar = BarOf(name.Raw);
    ASSERT_GE(bar, 0);
    EXPECT_EQ(bars->child(bar)->text(QAccessible::Name), Q(name.Shown));

    const QPoint over = bars->child(bar)->rect().center();
    QCursor::setPos(over);
    QTest::mouseMove(Form1->Chart2, Form1->Chart2->mapFromGlobal(over));
    QApplication::processEvents();
    ASSERT_TRUE(Form3->isVisible());
    ASSERT_EQ(Form3->Label2->Caption(), name.Raw);
    EXPECT_EQ(Form3->Label2->text(), Q(name.Shown));
    EXPECT_EQ(Iface(Form3->Label2)->text(QAccessible::Description), Q(name.Shown));
  }
}

// A drive whose mount point has a control in its name shows it as its code in the drive box,
// closed and open, and is read so.
TEST_F(NamesTest, TheDriveBoxShowsEachControlAsItsCode) {
  std::vector<std::string> shown;
  for (const DisguisedName& name : kNames) {
    drives.push_back(tree.Dir("mnt/" + name.Raw));
    shown.push_back(tree.Path() + "mnt/" + name.Shown + "/");
  }
  Start(drives.back());
  QComboBox* box = Form1->ComboBox1;
  ASSERT_EQ(box->count(), static_cast<int>(drives.size()));
  EXPECT_EQ(box->currentIndex(), box->count() - 1);
  EXPECT_EQ(Iface(box)->text(QAccessible::Value), Q(shown.back()));
  QAccessibleTableInterface* items = Iface(box->view())->tableInterface();
  ASSERT_NE(items, nullptr);
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const int index = static_cast<int>(i) + 2;
    EXPECT_EQ(Form1->ComboBox1->Items()->Strings(index), drives[index]);
    EXPECT_EQ(box->itemText(index), Q(shown[i]));
    EXPECT_EQ(items->cellAt(index, 0)->text(QAccessible::Name), Q(shown[i]));
  }
}

}  // namespace
}  // namespace apptest
