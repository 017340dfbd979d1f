// The main window as a screen reader walks it through Qt's accessibility interfaces: every
// control named as a person sees it, the header values read under their captions, the pie's
// slices and the bars as parts of their charts with the program's size texts, the grid as a
// table with its headers, the info window's texts; and the window's icon.
#include <QAccessible>
#include <QCursor>

#include <functional>
#include <string>
#include <vector>

#include "app/Pictures.h"
#include "app/trelkin__.h"
#include "gui/app_panes_support.h"
#include "vcl/Text.h"

namespace apptest {
namespace {

QAccessibleInterface* Iface(QObject* object) {
  return QAccessible::queryAccessibleInterface(object);
}

// The interface is dereferenced unchecked, so a result of Find must be tested for null first.
std::string Text(QAccessibleInterface* iface, QAccessible::Text t) {
  return iface->text(t).toStdString();
}

// Walks the accessible tree below `root` depth first, as a screen reader does.
void Walk(QAccessibleInterface* root, const std::function<void(QAccessibleInterface*)>& visit) {
  for (int i = 0; i < root->childCount(); ++i) {
    QAccessibleInterface* child = root->child(i);
    // A null child is skipped, so visitors can use their argument without a check.
    if (!child) continue;
    visit(child);
    Walk(child, visit);
  }
}

// Returns the first match in depth-first order, or null. The role is needed beside the name
// because the directory list and the grid are both called "Lista podkatalogów".
QAccessibleInterface* Find(QAccessibleInterface* root, QAccessible::Role role,
                           const std::string& name) {
  QAccessibleInterface* found = nullptr;
  Walk(root, [&](QAccessibleInterface* iface) {
    // Walk cannot be stopped early, so the test of found keeps later matches from replacing the
    // first.
    if (!found && iface->role() == role && Text(iface, QAccessible::Name) == name) found = iface;
  });
  return found;
}

// The objects tied to `iface` by `relation` (Label: its labels; Labelled: what it labels).
std::vector<QObject*> Related(QAccessibleInterface* iface,
                              QAccessible::Relation relation = QAccessible::Label) {
  // Without such a relation the result is empty. Comparing it with a one-element vector therefore
  // checks that the relation exists and that nothing else is tied in.
  std::vector<QObject*> objects;
  for (const auto& [other, kind] : iface->relations(relation)) objects.push_back(other->object());
  return objects;
}

// Tests that need only the window call Start themselves; those that read sizes, charts or the grid
// go through StartAndMeasure.
class AccessibleWindowTest : public PanesTest {
 protected:
  // A directory "projekt" of 2048 bytes in its subdirectories alfa (1536), beta (512) and gamma
  // (0), on a drive of 8192 bytes: it takes a quarter. Measured with the pie and the bars.
  void StartAndMeasure() {
    const std::string dir = tree.Dir("drive/start");
    tree.File("drive/start/projekt/alfa/f", 1536);
    tree.File("drive/start/projekt/beta/f", 512);
    tree.Dir("drive/start/projekt/gamma");
    SetDiskSpace(8192, 1000);
    Start(dir);
    // Selected by name, not by a fixed index, because a test may add sibling directories first, as
    // the one with "inny" does.
    Form1->ListBox1->SetItemIndex(Form1->ListBox1->FindExact("projekt"));
    ShowPanes(true, false, true);
    // The empty gamma counts too, so the tests may rely on three bars.
    ASSERT_EQ(Form1->Series2->Count(), 3);
  }
  // Texts come in child order, so one comparison with a vector checks number, order and wording of
  // the parts.
  static std::vector<std::string> PartTexts(QAccessibleInterface* chart, QAccessible::Text t) {
    std::vector<std::string> texts;
    for (int i = 0; i < chart->childCount(); ++i) texts.push_back(Text(chart->child(i), t));
    return texts;
  }
};

TEST_F(AccessibleWindowTest, EveryControlIsFoundInTheWindowsTreeUnderTheNameAPersonSees) {
  Start(tree.Dir("start"));
  QAccessibleInterface* window = Iface(Form1);
  EXPECT_EQ(window->role(), QAccessible::Window);
  EXPECT_EQ(Text(window, QAccessible::Name), kExpectedCaption);
  const struct {
    QAccessible::Role role;
    const char* name;
    QObject* control;
    QObject* label;
  } controls[] = {
      {QAccessible::ComboBox, "Dysk", Form1->ComboBox1, Form1->Label3},
      {QAccessible::EditableText, "Bieżący katalog", Form1->Edit1, Form1->Label4},
      {QAccessible::List, "Lista podkatalogów", Form1->ListBox1, Form1->Label5},
      {QAccessible::CheckBox, "Auto", Form1->CheckBox1, nullptr},
      {QAccessible::Graphic, "Otwarty katalog", Form1->Image2, nullptr},
      {QAccessible::Graphic, "Dysk twardy", Form1->Image1, nullptr},
      {QAccessible::Chart, "Wykres", Form1->Chart1, nullptr},
      {QAccessible::Chart, "Wykres podkatalogów", Form1->Chart2, nullptr},
      {QAccessible::Table, "Lista podkatalogów", Form1->StringGrid1, nullptr},
  };
  // Each control is looked up from the window by role and name, then compared by object, so a
  // different control with the same name fails. A null label means the control has no label whose
  // relation could be checked.
  for (const auto& c : controls) {
    QAccessibleInterface* found = Find(window, c.role, c.name);
    ASSERT_NE(found, nullptr) << c.name;
    EXPECT_EQ(found->object(), c.control) << c.name;
    if (c.label) {
      EXPECT_EQ(Related(Iface(c.label), QAccessible::Labelled), std::vector<QObject*>{c.control})
          << c.name;
    }
  }
  // The labelled side of the relation, where Qt's interface of the control gives it.
  EXPECT_EQ(Related(Iface(Form1->ComboBox1)), std::vector<QObject*>{Form1->Label3});
  EXPECT_EQ(Related(Iface(Form1->Edit1)), std::vector<QObject*>{Form1->Label4});
  EXPECT_EQ(Text(Iface(Form1->ComboBox1), QAccessible::Value), "/");
  EXPECT_EQ(Text(Iface(Form1->Edit1), QAccessible::Value), Form1->CurrentDirectory());

  // No control in sight that takes the keyboard goes without a name.
  Walk(window, [](QAccessibleInterface* iface) {
    // An interface can exist without a QObject, so object() is tested before it is used here and
    // in the failure message.
    const QAccessible::State state = iface->state();
    if (state.focusable && !state.invisible && iface->object() && iface->object()->isWidgetType()) {
      EXPECT_FALSE(iface->text(QAccessible::Name).isEmpty())
          << iface->object()->objectName().toStdString() << " "
          << iface->object()->metaObject()->className() << " " << iface->role();
    }
  });
}

// Compares each value label with its caption label, first by the general rule and then, for two of
// them, with literal texts.
TEST_F(AccessibleWindowTest, EachHeaderValueIsReadUnderItsCaption) {
  StartAndMeasure();
  const std::pair<TLabel*, TLabel*> pairs[] = {
      {Form1->Label6, Form1->Label8},   {Form1->Label1, Form1->Label9},
      {Form1->Label13, Form1->Label14}, {Form1->Label15, Form1->Label16},
      {Form1->Label7, Form1->Label10},  {Form1->Label2, Form1->Label11},
      {Form1->Label17, Form1->Label18}};
  for (const auto& [caption, value] : pairs) {
    QAccessibleInterface* iface = Iface(value);
    // The expected name takes the same two steps, raw text to display text and then removal of the
    // closing colon, so no caption has to be repeated here.
    EXPECT_EQ(iface->text(QAccessible::Name), AccessibleCaption(DisplayText(caption->Caption())))
        << value->Name();
    EXPECT_EQ(iface->text(QAccessible::Description), DisplayText(value->Caption()))
        << value->Name();
    // Without this, an empty value with an empty description would pass the comparison above.
    EXPECT_FALSE(value->Caption().empty()) << value->Name();
    EXPECT_EQ(Related(iface), std::vector<QObject*>{caption}) << value->Name();
  }
  // Literals catch an error that the helpers used above would bring into both sides. The directory
  // has 1536 + 512 = 2048 bytes, which is 2.00 KB and 2048 / 8192 = 25 % of the drive.
  EXPECT_EQ(Text(Iface(Form1->Label9), QAccessible::Name), "Katalog zajmuje");
  EXPECT_EQ(Text(Iface(Form1->Label9), QAccessible::Description), "2.00 KB");
  EXPECT_EQ(Text(Iface(Form1->Label11), QAccessible::Name),
            "Procent zajętego miejsca przez katalog");
  EXPECT_EQ(Text(Iface(Form1->Label11), QAccessible::Description), "25.00 %");
}

TEST_F(AccessibleWindowTest, ThePieHasAPartPerSliceWithItsSizeTextAndShare) {
  StartAndMeasure();
  // Find compares whole names, so "Wykres" does not match the bar chart "Wykres podkatalogów".
  QAccessibleInterface* pie = Find(Iface(Form1), QAccessible::Chart, "Wykres");
  ASSERT_NE(pie, nullptr);
  EXPECT_EQ(PartTexts(pie, QAccessible::Name),
            (std::vector<std::string>{"Rozmiar Katalogu", "Reszta Dysku"}));
  // The second slice is the drive less the directory: 8192 - 2048 = 6144 bytes, or 6.00 KB.
  EXPECT_EQ(PartTexts(pie, QAccessible::Value), (std::vector<std::string>{"2.00 KB", "6.00 KB"}));
  EXPECT_EQ(PartTexts(pie, QAccessible::Description),
            (std::vector<std::string>{"2.00 KB, 25 %", "6.00 KB, 75 %"}));
}

TEST_F(AccessibleWindowTest, TheBarsHaveAPartPerSubdirectoryWithTheInfoWindowsSizeLine) {
  StartAndMeasure();
  QAccessibleInterface* bars = Find(Iface(Form1), QAccessible::Chart, "Wykres podkatalogów");
  ASSERT_NE(bars, nullptr);
  EXPECT_EQ(PartTexts(bars, QAccessible::Name),
            (std::vector<std::string>{"alfa", "beta", "gamma"}));
  // 1536 / 1024 gives 1.50 KB, while 512 is below 1024 and stays in bytes. The empty directory
  // keeps its part.
  EXPECT_EQ(PartTexts(bars, QAccessible::Description),
            (std::vector<std::string>{"1.50 KB (1536 b)", "512.00 B (512 b)", "0.00 B (0 b)"}));

  // The info window shows the same line for the bar under the mouse, and reads it the same way.
  QAccessibleInterface* alfa = bars->child(0);
  // Accessible rectangles are in screen coordinates: the cursor takes the centre as it is, but the
  // mouse event needs it mapped into the chart.
  const QRect r = alfa->rect();
  // An empty rectangle would have no point on the bar to aim at.
  ASSERT_FALSE(r.isEmpty());
  QCursor::setPos(r.center());
  QTest::mouseMove(Form1->Chart2, Form1->Chart2->mapFromGlobal(r.center()));
  QApplication::processEvents();
  ASSERT_TRUE(Form3->isVisible());
  // Compared with the part's own text first, so the two places cannot drift apart; the literals
  // below then fix the wording.
  EXPECT_EQ(Form3->Label4->Caption(), Text(alfa, QAccessible::Description));
  EXPECT_EQ(Text(Iface(Form3->Label2), QAccessible::Name), "Nazwa katalogu");
  EXPECT_EQ(Text(Iface(Form3->Label2), QAccessible::Description), "alfa");
  EXPECT_EQ(Text(Iface(Form3->Label4), QAccessible::Name), "Rozmiar");
  EXPECT_EQ(Text(Iface(Form3->Label4), QAccessible::Description), "1.50 KB (1536 b)");
  EXPECT_EQ(Related(Iface(Form3->Label4)), std::vector<QObject*>{Form3->Label3});
}

TEST_F(AccessibleWindowTest, AnotherReportGivesTheBarsNewParts) {
  // Created before the window starts, so that "inny" is already in the directory list when it is
  // selected below.
  tree.File("drive/start/inny/tylko/f", 3);
  StartAndMeasure();
  QAccessibleInterface* bars = Iface(Form1->Chart2);
  // The id is kept instead of the pointer, because the part's interface may be deleted by the next
  // report. Index 2 is gamma, which has no counterpart in a report with a single bar.
  const QAccessible::Id old = QAccessible::uniqueId(bars->child(2));
  Form1->ListBox1->SetItemIndex(Form1->ListBox1->FindExact("inny"));
  Form1->Pokarozmiarkatalogu1->Click();
  QApplication::processEvents();
  // Looking up an id that is no longer registered gives null, which shows that the old part was
  // dropped and not left behind for a screen reader.
  EXPECT_EQ(QAccessible::accessibleInterface(old), nullptr);
  // The chart's interface was fetched before the second report and is read again here, so it has
  // to follow the new data.
  EXPECT_EQ(PartTexts(bars, QAccessible::Name), std::vector<std::string>{"tylko"});
  EXPECT_EQ(PartTexts(bars, QAccessible::Description), std::vector<std::string>{"3.00 B (3 b)"});
}

TEST_F(AccessibleWindowTest, TheGridIsATableWithItsHeaders) {
  StartAndMeasure();
  // Measuring showed the pie and the bars; this switches to the grid alone.
  ShowPanes(false, true, false);
  QAccessibleTableInterface* table = Iface(Form1->StringGrid1)->tableInterface();
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->columnCount(), 2);
  ASSERT_EQ(table->rowCount(), 4);  // the header row, then alfa, beta and gamma
  const std::vector<std::string> headers = {"Nazwa podkatalogu", "Rozmiar"};
  const std::vector<std::string> alfa = {"alfa", "1.50 KB"};
  for (int col = 0; col < 2; ++col) {
    // Row 0 holds the headers, so row 1 is the first subdirectory, alfa.
    QAccessibleInterface* cell = table->cellAt(1, col);
    const QList<QAccessibleInterface*> header = cell->tableCellInterface()->columnHeaderCells();
    // Stops the test before header[0] is read from an empty list.
    ASSERT_EQ(header.size(), 1);
    EXPECT_EQ(Text(header[0], QAccessible::Name), headers[col]);
    EXPECT_EQ(Text(cell, QAccessible::Name), alfa[col]);
  }
}

TEST_F(AccessibleWindowTest, TheWindowIconIsTheProgramsIconInEveryThemeSize) {
  Start(tree.Dir("start"));
  const QIcon icon = Form1->windowIcon();
  for (int size : ProgramIconSizes()) {
    // Checked separately because pixmap() can also serve a request from an image of another size.
    EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size))) << size;
    // A device pixel ratio of 1.0 keeps the pixmap at size by size pixels on a scaled display too.
    const QImage shown = icon.pixmap(QSize(size, size), 1.0).toImage();
    // Images in different formats do not compare equal, so both sides are converted to the same
    // one.
    EXPECT_EQ(shown.convertToFormat(QImage::Format_ARGB32),
              ProgramIconImage(size).Image().convertToFormat(QImage::Format_ARGB32))
        << size;
  }
  // Fixes the list itself; the loop above would pass with sizes left out, or with none at all.
  EXPECT_EQ(ProgramIconSizes(), (std::vector<int>{16, 22, 24, 32, 48, 64, 128, 256}));
}

}  // namespace
}  // namespace apptest
