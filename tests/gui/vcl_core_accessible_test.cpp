// The components as screen readers see them through Qt's accessibility interfaces: a caption
// names the control or value beside it, the drop-down list goes by its label, a picture is a
// named image, forms are windows and panels panes, the grid's column headers are its header row.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QHeaderView>
#include <memory>
#include <string>
#include <vector>

#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Grids.h"
#include "vcl/StdCtrls.h"
#include "vcl/Text.h"

namespace {

// Qt keeps one interface per object in its own cache and hands the same pointer back on later
// calls. That is why the tests may compare interface pointers and hold one across changes to the
// control, and why nobody here deletes one.
QAccessibleInterface* Iface(QObject* object) {
  return QAccessible::queryAccessibleInterface(object);
}

// The interface is used unchecked, so the object must be one that Qt can make an interface for.
// The result is UTF-8, which lets it be compared with literals such as "Bieżący katalog".
std::string Text(QObject* object, QAccessible::Text t) {
  return Iface(object)->text(t).toStdString();
}

// The objects an interface is tied to by `relation`.
std::vector<QObject*> Related(QObject* object, QAccessible::Relation relation) {
  std::vector<QObject*> objects;
  for (const auto& [other, kind] : Iface(object)->relations(relation)) {
    // The flag is tested again here, so an interface that returns more relations than it was asked
    // for cannot add objects to the result.
    if (kind & relation) objects.push_back(other->object());
  }
  return objects;
}

// GoogleTest builds a new fixture for each test, so no caption, link or option carries over. The
// form stays hidden after SetUp; a test that needs screen positions or an open list shows it and
// processes events itself.
class AccessibleComponentsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form->SetClientWidth(300);
    form->SetClientHeight(200);
    panel = new TPanel(form.get());
    panel->SetBounds(0, 0, 300, 200);
  }
  // A grid of two columns under a header row, as the window's list of subdirectories, with
  // one row filled in.
  TStringGrid* SubdirectoryGrid() {
    auto* grid = new TStringGrid(panel);
    grid->SetBounds(0, 0, 300, 200);
    // The row count includes the header row, so row 1 holds "alfa" and row 2 stays empty. With no
    // fixed columns, column 0 is an ordinary data column. SetCells takes the column first while
    // Qt's cellAt takes the row first: SetCells(0, 1, "alfa") is read back as cellAt(1, 0).
    grid->SetColCount(2);
    grid->SetRowCount(3);
    grid->SetFixedCols(0);
    grid->SetCells(0, 0, "Nazwa podkatalogu");
    grid->SetCells(1, 0, "Rozmiar");
    grid->SetCells(0, 1, "alfa");
    return grid;
  }

  std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
  TPanel* panel = nullptr;
};

TEST(AccessibleCaption, DropsTheClosingColonAndTheBlanksAroundIt) {
  // Only a colon at the end goes, together with the blanks on either side of it: "Nazwa katalogu :
  // " loses three characters, while "Czas: 10:30" keeps both of its colons. A caption of nothing
  // but a colon and blanks gives an empty name, and an empty caption is accepted.
  const std::vector<std::pair<QString, QString>> cases = {{"Dysk :", "Dysk"},
                                                          {"Nazwa katalogu : ", "Nazwa katalogu"},
                                                          {"Rozmiar:", "Rozmiar"},
                                                          {"Auto", "Auto"},
                                                          {" : ", ""},
                                                          {"Czas: 10:30", "Czas: 10:30"},
                                                          {"Ilość :", "Ilość"},
                                                          {"", ""}};
  for (const auto& [caption, name] : cases) {
    EXPECT_EQ(AccessibleCaption(caption), name) << caption.toStdString();
  }
}

TEST_F(AccessibleComponentsTest, ALabelNamesItsFocusControlAndTheyAreTiedBothWays) {
  auto* label = new TLabel(panel);
  label->SetCaption("Bieżący katalog :");
  auto* edit = new TEdit(panel);
  edit->SetText("/home/");
  label->SetFocusControl(edit);

  EXPECT_EQ(label->FocusControl(), edit);
  EXPECT_EQ(Text(edit, QAccessible::Name), "Bieżący katalog");
  EXPECT_EQ(Text(edit, QAccessible::Value), "/home/");
  EXPECT_EQ(Related(edit, QAccessible::Label), std::vector<QObject*>{label});
  EXPECT_EQ(Related(label, QAccessible::Labelled), std::vector<QObject*>{edit});

  // The caption changes after the link was made and SetFocusControl is not called again, so a name
  // copied once at linking time would fail here.
  label->SetCaption("Katalog :");
  EXPECT_EQ(Text(edit, QAccessible::Name), "Katalog") << "the name follows the caption";
  // A fresh QLineEdit gives the reference policy: being named by a label must not change how the
  // edit takes the focus.
  EXPECT_EQ(edit->focusPolicy(), QLineEdit().focusPolicy()) << "the keyboard order stays";
}

TEST_F(AccessibleComponentsTest, ACaptionLabelNamesTheValueLabelWhoseTextIsItsDescription) {
  auto* caption = new TLabel(panel);
  caption->SetCaption("Katalog zajmuje :");
  auto* value = new TLabel(panel);
  value->SetCaption("");
  caption->SetFocusControl(value);
  EXPECT_EQ(Text(value, QAccessible::Name), "Katalog zajmuje");
  EXPECT_EQ(Text(value, QAccessible::Description), "");

  value->SetCaption("1.50 KB");
  EXPECT_EQ(Text(value, QAccessible::Name), "Katalog zajmuje");
  EXPECT_EQ(Text(value, QAccessible::Description), "1.50 KB") << "it follows the value";
  // Trimming applies only to the name given to the other control; the caption label itself still
  // reads as written, colon included.
  EXPECT_EQ(Text(caption, QAccessible::Name), "Katalog zajmuje :");
  EXPECT_EQ(Related(value, QAccessible::Label), std::vector<QObject*>{caption});

  // Naming another control lets the value go: it no longer describes itself by its caption.
  auto* other = new TLabel(panel);
  caption->SetFocusControl(other);
  value->SetCaption("2.00 KB");
  // Letting go does not clear the description, it only stops the updates: the label now shows
  // "2.00 KB" but the description keeps the last text it had while linked.
  EXPECT_EQ(Text(value, QAccessible::Description), "1.50 KB");
  EXPECT_TRUE(Related(value, QAccessible::Label).empty());
}

TEST_F(AccessibleComponentsTest, TheDropDownListGoesByItsLabelAndGivesItsEntryAsItsValue) {
  auto* label = new TLabel(panel);
  label->SetCaption("Dysk :");
  auto* box = new TComboBox(panel);
  box->SetStyle(csOwnerDrawFixed);
  box->Items()->Add("/");
  box->Items()->Add("/home/");
  box->SetItemIndex(1);
  label->SetFocusControl(box);

  QAccessibleInterface* iface = Iface(box);
  EXPECT_EQ(iface->role(), QAccessible::ComboBox);
  EXPECT_EQ(Text(box, QAccessible::Name), "Dysk") << "not the entry, as Qt's own would say";
  EXPECT_EQ(Text(box, QAccessible::Value), "/home/");
  EXPECT_EQ(Related(box, QAccessible::Label), std::vector<QObject*>{label});
  ASSERT_EQ(iface->childCount(), 1);
  // The list view is the only child, and indexOfChild must agree with child so that a reader can
  // walk down and back up.
  EXPECT_EQ(iface->child(0)->object(), box->view());
  EXPECT_EQ(iface->indexOfChild(iface->child(0)), 0);
  EXPECT_TRUE(iface->state().expandable);
  EXPECT_FALSE(iface->state().expanded);

  // The list can only become visible once its form is on screen, and events are processed after
  // each step so that the popup's state has settled before it is checked.
  form->show();
  QApplication::processEvents();
  ASSERT_NE(iface->actionInterface(), nullptr);
  iface->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
  QApplication::processEvents();
  EXPECT_TRUE(box->view()->isVisible());
  EXPECT_TRUE(iface->state().expanded);
  // The same action works as a toggle: the first call opened the list, this one closes it.
  iface->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
  QApplication::processEvents();
  EXPECT_FALSE(box->view()->isVisible());
}

TEST_F(AccessibleComponentsTest, APictureIsANamedImageOfItsSize) {
  auto* image = new TImage(panel);
  image->SetAutoSize(true);
  QImage picture(48, 22, QImage::Format_ARGB32);
  picture.fill(Qt::gray);
  image->SetPicture(TBitmap(picture));
  image->SetAccessibleName("Dysk twardy");
  form->show();
  QApplication::processEvents();

  QAccessibleInterface* iface = Iface(image);
  EXPECT_EQ(iface->role(), QAccessible::Graphic);
  EXPECT_EQ(Text(image, QAccessible::Name), "Dysk twardy");
  QAccessibleImageInterface* picturePart = iface->imageInterface();
  ASSERT_NE(picturePart, nullptr);
  EXPECT_EQ(picturePart->imageDescription(), QString("Dysk twardy"));
  EXPECT_EQ(picturePart->imageSize(), QSize(48, 22));
  // The position is in screen coordinates, hence the form being shown first and the mapping from
  // the image's own corner.
  EXPECT_EQ(picturePart->imagePosition(), image->mapToGlobal(QPoint(0, 0)));
}

TEST_F(AccessibleComponentsTest, AFormIsAWindowAndAPanelAPane) {
  form->SetCaption("Sample window v2.0");
  EXPECT_EQ(Iface(form.get())->role(), QAccessible::Window);
  EXPECT_EQ(Text(form.get(), QAccessible::Name), "Sample window v2.0");
  EXPECT_EQ(Iface(panel)->role(), QAccessible::Pane);
}

TEST_F(AccessibleComponentsTest, TheGridIsATableWhoseColumnHeadersAreItsHeaderRow) {
  TStringGrid* grid = SubdirectoryGrid();
  grid->SetCells(1, 1, "1.50 KB");
  grid->SetAccessibleName("Lista podkatalogów");
  form->show();
  QApplication::processEvents();

  QAccessibleInterface* iface = Iface(grid);
  EXPECT_EQ(iface->role(), QAccessible::Table);
  EXPECT_EQ(Text(grid, QAccessible::Name), "Lista podkatalogów");
  QAccessibleTableInterface* table = iface->tableInterface();
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->columnCount(), 2);
  // Returns "?" unless the cell has exactly one header, so that a missing header is told apart
  // from one whose text is empty. The checks for "" below therefore expect a header that is
  // present but has no text.
  const auto headerOf = [table](int row, int col) {
    QAccessibleTableCellInterface* cell = table->cellAt(row, col)->tableCellInterface();
    const QList<QAccessibleInterface*> headers = cell->columnHeaderCells();
    return headers.size() == 1 ? headers[0]->text(QAccessible::Name).toStdString() : "?";
  };
  EXPECT_EQ(headerOf(1, 0), "Nazwa podkatalogu");
  EXPECT_EQ(headerOf(1, 1), "Rozmiar");
  EXPECT_EQ(table->cellAt(1, 0)->text(QAccessible::Name).toStdString(), "alfa");
  EXPECT_EQ(table->cellAt(1, 1)->text(QAccessible::Name).toStdString(), "1.50 KB");

  // Emptying the header row's column empties its header; without a header row there is none.
  grid->Cols(1)->Clear();
  EXPECT_EQ(headerOf(1, 1), "");
  // Clear emptied the whole column, "1.50 KB" included; only the header text is put back.
  grid->SetCells(1, 0, "Rozmiar");
  grid->SetFixedRows(0);
  EXPECT_EQ(headerOf(1, 0), "");
  grid->SetFixedRows(1);
  // The header text returns without being set again, so turning the header row off hides the text
  // but leaves the cell alone.
  EXPECT_EQ(headerOf(1, 0), "Nazwa podkatalogu");
}

// A screen reader finds each column's header among the table's children, where Qt's numbering
// of a table's children puts it, and presses it where the header row takes clicks: the press is
// the header's click.
TEST_F(AccessibleComponentsTest, AColumnHeaderIsAButtonWhenTheHeaderRowTakesClicks) {
  TStringGrid* grid = SubdirectoryGrid();
  std::vector<int> clicked;
  grid->OnFixedCellClick = [&](TObject*, int col, int) { clicked.push_back(col); };
  form->show();
  QApplication::processEvents();

  QAccessibleInterface* table = Iface(grid);
  // Qt counts an extra header row and header column around the grid's 3 rows and 2 columns, which
  // makes 4 * 3 = 12 children. Child 0 is the corner and column c's header is child c + 1.
  ASSERT_EQ(table->childCount(), (3 + 1) * (2 + 1));
  QAccessibleInterface* size = table->child(2);  // after the corner and the first column's header
  ASSERT_NE(size, nullptr);
  EXPECT_EQ(size->role(), QAccessible::ColumnHeader);
  EXPECT_EQ(size->text(QAccessible::Name).toStdString(), "Rozmiar");
  EXPECT_EQ(size->parent(), table);
  EXPECT_EQ(table->indexOfChild(size), 2);
  // Hit testing at the header's centre must find the header itself, and not the grid cell of row 0
  // with the same text.
  EXPECT_EQ(table->childAt(size->rect().center().x(), size->rect().center().y()), size);
  const QRect header = grid->horizontalHeader()->geometry();
  EXPECT_EQ(size->rect().top(), grid->mapToGlobal(header.topLeft()).y());
  EXPECT_EQ(table->tableInterface()->cellAt(1, 1)->tableCellInterface()->columnHeaderCells(),
            QList<QAccessibleInterface*>{size});
  QAccessibleActionInterface* button = size->actionInterface();
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->actionNames().isEmpty()) << "no clicks taken, nothing to press";

  // The option is switched on after the button was fetched, so the same interface has to work out
  // its actions at each call.
  grid->SetOptions(grid->Options() | goFixedRowClick);
  EXPECT_EQ(button->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
  button->doAction(QAccessibleActionInterface::pressAction());
  table->child(1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  // Column 1 was pressed first and then column 0, so both the column numbers, counted from 0, and
  // the order of the clicks are checked.
  EXPECT_EQ(clicked, (std::vector<int>{1, 0}));
  // The cells are there too, as Qt numbers them: row by row after the header row.
  QAccessibleInterface* alfa = table->child((1 + 1) * 3 + 0 + 1);
  ASSERT_NE(alfa, nullptr);
  EXPECT_EQ(alfa->role(), QAccessible::Cell);
  EXPECT_EQ(alfa->text(QAccessible::Name).toStdString(), "alfa");
  EXPECT_EQ(alfa, table->tableInterface()->cellAt(1, 0));
}

}  // namespace
