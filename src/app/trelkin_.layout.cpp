// The main window's controls with their design settings and handler bindings, by area: the
// navigation column, the header, the panes and the menus.
#include <memory>
#include <utility>

#include "app/FormDesign.h"
#include "app/Pictures.h"
#include "app/SizeText.h"
#include "app/Version.h"
#include "app/trelkin_.h"
#include "vcl/Translation.h"

namespace {

// Builds the control tree of TForm1 from the outside in: CreateLayout sets up the form, then the
// four area methods create the controls and keep raw pointers to them in the form's members. Later
// steps read members that earlier ones set, so their order matters: the header and panes go into
// Panel3, the menus attach to finished controls, and the screen reader names come last. Event
// handlers are lambdas that hold the form's pointer and forward to its methods, so they are valid
// only while the form lives.
constexpr TColor kInputWhite = 16449535;  // 0x00FAFFFF, RGB(255,255,250)

// Fixes the face and size in one place, so callers choose only colour and style; left out, these
// give plain text in the system's window text colour.
void SetWindowFont(TFont* font, TColor color = clWindowText, TFontStyles style = 0) {
  SetDesignFont(font, "Arial", -11, color, style);
}

// The bounds are design coordinates relative to `parent`. For a control that is aligned afterwards
// they are only a starting point, since docking replaces the position and the size along the
// docked edge.
template <class T>
T* Make(TControl* parent, const char* name, int left, int top, int width, int height) {
  auto* control = NewComponent<T>(parent);
  control->SetName(name);
  control->SetBounds(left, top, width, height);
  return control;
}

// A panel without a bevel in its parent's colour: the layout's areas.
TPanel* MakeArea(TControl* parent, const char* name, int left, int top, int width, int height,
                 TAlign align) {
  auto* panel = Make<TPanel>(parent, name, left, top, width, height);
  panel->SetAlign(align);
  panel->SetBevelOuter(bvNone);
  panel->SetParentColor(true);
  return panel;
}

// Items are appended, so the order of the calls is the order shown in the menu. The caption "-"
// makes a separator line.
TMenuItem* MakeItem(TPopupMenu* menu, const char* name, const std::string& caption) {
  auto* item = new TMenuItem(menu);
  item->SetName(name);
  item->SetCaption(caption);
  menu->Add(item);
  return item;
}

// What screen readers call the controls: the captions name the controls and values beside
// them, the pictures and panes get names of what they show, and the charts read their sizes as
// the program writes them.
void NameForScreenReaders(TForm1* form) {
  form->Label3->SetFocusControl(form->ComboBox1);
  form->Label4->SetFocusControl(form->Edit1);
  form->Label5->SetFocusControl(form->ListBox1);
  // The numbers in the names don't pair up (Label1 is the caption of Label9), so the table spells
  // out each pair. It copies the pointers, so every label must have been created before this line
  // runs.
  const std::pair<TLabel*, TLabel*> captionsAndValues[] = {
      {form->Label6, form->Label8},   {form->Label1, form->Label9},  {form->Label13, form->Label14},
      {form->Label15, form->Label16}, {form->Label7, form->Label10}, {form->Label2, form->Label11},
      {form->Label17, form->Label18}};
  for (const auto& [caption, value] : captionsAndValues) caption->SetFocusControl(value);

  form->Image2->SetAccessibleName(Translate("TForm1", "Otwarty katalog"));
  form->Image1->SetAccessibleName(Translate("TForm1", "Dysk twardy"));
  // Each pane takes the caption of the menu item that shows or hides it, so both go by the same
  // words. The caption is read once, here, which needs the menu items to exist.
  form->Chart1->SetAccessibleName(form->Kolko1->Caption());
  form->StringGrid1->SetAccessibleName(form->Lista1->Caption());
  form->Chart2->SetAccessibleName(form->Wykres21->Caption());
  form->Series1->OnGetValueText = [form](TChartSeries*, int index, std::string& text) {
    text = form->FormatSize(BytesOf(form->Series1->PieValue(index)));
  };
  // A slice can be worded from its value in the series alone; a bar's text also depends on whether
  // its figure is a lower bound, which the form keeps outside the chart, so the form is asked by
  // index.
  form->Series2->OnGetValueText = [form](TChartSeries*, int index, std::string& text) {
    text = form->BarSizeText(index);
  };
  form->ReportAnnouncement = NewComponent<TAnnouncement>(form);
  form->ReportAnnouncement->SetName("ReportAnnouncement");
}

}  // namespace

void TForm1::CreateLayout() {
  SetName("Form1");
  SetCaption(kProgramCaption);
  SetLeft(192);
  SetTop(114);
  // The areas add up to this client size: 225 for the navigation column plus 528 for Panel3 gives
  // 753, and a header of 111 plus panes of 342 gives 453. Changing one of these numbers means
  // changing its neighbours too.
  SetClientWidth(753);
  SetClientHeight(453);
  SetColor(kWindowBlue);
  SetWindowFont(Font());
  SetIcon(ProgramIcon());

  CreateNavigation();
  // Right side: the header strip over the pane area.
  Panel3 = MakeArea(this, "Panel3", 225, 0, 528, 453, alClient);
  CreateHeader();
  CreatePanes();
  CreateMenus();

  XPManifest1 = std::make_unique<TXPManifest>();
  // Has to follow CreateMenus and the other area methods, because it dereferences their labels,
  // charts and menu items.
  NameForScreenReaders(this);

  // Bound after everything is built: the size changes above can't reach FormResize while the
  // controls it may use are still unset pointers.
  OnCreate = [this](TObject* s) { FormCreate(s); };
  OnResize = [this](TObject* s) { FormResize(s); };
}

void TForm1::CreateNavigation() {
  Panel2 = MakeArea(this, "Panel2", 0, 0, 225, 453, alLeft);
  Panel2->SetTabOrder(0);

  Label3 = MakeLabel(Panel2, "Label3", 16, 8, 30, 14, Translate("TForm1", "Dysk :"));
  Label4 = MakeLabel(Panel2, "Label4", 16, 56, 82, 14, Translate("TForm1", "Bieżący katalog :"));
  Label5 =
      MakeLabel(Panel2, "Label5", 16, 104, 100, 14, Translate("TForm1", "Lista podkatalogów :"));
  for (TLabel* label : {Label3, Label4, Label5}) SetWindowFont(label->Font(), clWhite);

  Bevel2 = Make<TBevel>(Panel2, "Bevel2", 215, 0, 10, 453);
  Bevel2->SetAlign(alRight);
  Bevel2->SetShape(bsRightLine);

  Label12 = MakeLabel(Panel2, "Label12", 16, 432, 57, 14, Translate("TForm1", "o programie"));
  // Keeps its distance from the bottom edge: 432 + 14 = 446, so 7 pixels stay free below it in a
  // column 453 high.
  Label12->SetAnchors(akLeft | akBottom);
  SetWindowFont(Label12->Font(), clWhite, fsUnderline);
  Label12->SetCursor(crHandPoint);
  Label12->OnClick = [this](TObject* s) { Label12Click(s); };

  ListBox1 = Make<TListBox>(Panel2, "ListBox1", 16, 120, 193, 305);
  // Anchored at top and bottom, the list takes up all change in height. It ends at 120 + 305 =
  // 425, and the gap of 7 to Label12 at 432 stays the same because both follow the bottom edge.
  ListBox1->SetAnchors(akLeft | akTop | akBottom);
  // The list paints no rows itself: ListBox1DrawItem draws each one, in the fixed height set
  // below.
  ListBox1->SetStyle(lbOwnerDrawFixed);
  ListBox1->SetItemHeight(18);
  ListBox1->SetColor(kInputWhite);
  SetWindowFont(ListBox1->Font(), clBlack);
  // Tab order in this column is ComboBox1, Edit1, ListBox1, CheckBox1 (0 to 3), which differs from
  // the order of creation.
  ListBox1->SetTabOrder(2);
  ListBox1->OnClick = [this](TObject* s) { ListBox1Click(s); };
  ListBox1->OnDblClick = [this](TObject* s) { ListBox1DblClick(s); };
  // The key is passed on by reference, so a change that ListBox1KeyDown makes to it reaches the
  // list box.
  ListBox1->OnKeyDown = [this](TObject* s, unsigned short& key, TShiftState shift) {
    ListBox1KeyDown(s, key, shift);
  };
  ListBox1->OnDrawItem = [this](TObject* c, int i, const TRect& r, TOwnerDrawState st) {
    ListBox1DrawItem(c, i, r, st);
  };

  Edit1 = Make<TEdit>(Panel2, "Edit1", 16, 76, 193, 22);
  // Read-only rather than disabled, so the text can still be focused, selected and copied.
  Edit1->SetReadOnly(true);
  Edit1->SetColor(kInputWhite);
  Edit1->SetTabOrder(1);

  ComboBox1 = Make<TComboBox>(Panel2, "ComboBox1", 16, 24, 129, 24);
  ComboBox1->SetStyle(csOwnerDrawFixed);
  ComboBox1->SetItemHeight(18);
  ComboBox1->SetDropDownCount(10);
  ComboBox1->SetColor(kInputWhite);
  ComboBox1->SetTabOrder(0);
  ComboBox1->OnChange = [this](TObject* s) { ComboBox1Change(s); };
  ComboBox1->OnDrawItem = [this](TObject* c, int i, const TRect& r, TOwnerDrawState st) {
    ComboBox1DrawItem(c, i, r, st);
  };

  CheckBox1 = Make<TCheckBox>(Panel2, "CheckBox1", 160, 27, 49, 17);
  CheckBox1->SetCaption(Translate("TForm1", "Auto"));
  // Set before OnClick is bound below, so ticking the box here can't run CheckBox1Click during
  // construction.
  CheckBox1->SetChecked(true);
  SetWindowFont(CheckBox1->Font(), clWhite);
  CheckBox1->SetHint(
      Translate("TForm1",
                "Po zaznaczeniu tej opcji proram będzie wyświetlał rozmiary podkatalogu po "
                "kliknięciu na wybrany podkatalog."));
  CheckBox1->SetShowHint(true);
  CheckBox1->SetTabOrder(3);
  CheckBox1->OnClick = [this](TObject* s) { CheckBox1Click(s); };
}

void TForm1::CreateHeader() {
  Panel1 = MakeArea(Panel3, "Panel1", 0, 0, 528, 111, alTop);
  // The white is set once on the panel; the header's labels are given no font of their own here.
  SetWindowFont(Panel1->Font(), clWhite);

  // Value labels start with their own name as text, a placeholder until the form writes real
  // figures into them.
  Label9 = MakeLabel(Panel1, "Label9", 80, 56, 32, 14, "Label9");
  Label9->SetShowHint(true);  // a lower bound's hint tells what it misses
  Label8 = MakeLabel(Panel1, "Label8", 80, 24, 169, 14, "Label8", false);
  // Stretches with the window. It ends at 80 + 169 = 249, and Panel4 starts at 261 and keeps to
  // the right edge, so the gap of 12 remains at any width.
  Label8->SetAnchors(akLeft | akTop | akRight);
  Label8->SetShowHint(true);
  Label6 = MakeLabel(Panel1, "Label6", 64, 8, 84, 14, Translate("TForm1", "Nazwa katalogu :"));
  Image2 = Make<TImage>(Panel1, "Image2", 8, 8, 48, 48);
  Image2->SetAutoSize(true);
  Image2->SetTransparent(true);
  Image2->SetPicture(OpenFolderPicture());
  Label1 = MakeLabel(Panel1, "Label1", 64, 40, 81, 14, Translate("TForm1", "Katalog zajmuje :"));
  // Takes the lowest 4 of the header's 111 pixels as a dividing line, which leaves the 107 that
  // Panel4 and Bevel1 use as their height.
  Bevel3 = Make<TBevel>(Panel1, "Bevel3", 0, 107, 528, 4);
  Bevel3->SetAlign(alBottom);
  Bevel3->SetShape(bsBottomLine);
  Label13 =
      MakeLabel(Panel1, "Label13", 64, 72, 93, 14, Translate("TForm1", "Plików w katalogu :"));
  Label14 = MakeLabel(Panel1, "Label14", 160, 72, 89, 14, "Label14", false);
  Label14->SetAnchors(akLeft | akTop | akRight);
  Label15 = MakeLabel(Panel1, "Label15", 64, 88, 130, 14,
                      Translate("TForm1", "Podkatalogów w katalogu :"));
  Label16 = MakeLabel(Panel1, "Label16", 200, 88, 49, 14, "Label16", false);
  Label16->SetAnchors(akLeft | akTop | akRight);

  Panel4 = MakeArea(Panel1, "Panel4", 261, 0, 267, 107, alRight);
  Label7 = MakeLabel(Panel4, "Label7", 64, 8, 140, 14,
                     Translate("TForm1", "Całkowita pojemność dysku :"));
  Label2 = MakeLabel(Panel4, "Label2", 64, 40, 194, 14,
                     Translate("TForm1", "Procent zajętego miejsca przez katalog :"));
  Image1 = Make<TImage>(Panel4, "Image1", 8, 24, 48, 22);
  Image1->SetAutoSize(true);
  Image1->SetTransparent(true);
  Image1->SetPicture(DiskDrivePicture());
  Bevel1 = Make<TBevel>(Panel4, "Bevel1", 0, 0, 9, 107);
  Bevel1->SetAlign(alLeft);
  Bevel1->SetShape(bsLeftLine);
  Label11 = MakeLabel(Panel4, "Label11", 80, 56, 38, 14, "Label11");
  Label10 = MakeLabel(Panel4, "Label10", 80, 24, 38, 14, "Label10");
  Label17 = MakeLabel(Panel4, "Label17", 64, 72, 159, 14,
                      Translate("TForm1", "Ilość wolnego miejsca na dysku :"));
  Label18 = MakeLabel(Panel4, "Label18", 80, 88, 38, 14, "Label18");
}

void TForm1::CreatePanes() {
  Panel5 = MakeArea(Panel3, "Panel5", 0, 111, 528, 342, alClient);

  // The design heights fill Panel5 exactly: pie 120, splitter 3, grid 92, splitter 3 and bars 124
  // make 342.
  Splitter1 = Make<TSplitter>(Panel5, "Splitter1", 0, 120, 528, 3);
  Splitter2 = Make<TSplitter>(Panel5, "Splitter2", 0, 215, 528, 3);
  // A splitter resizes the neighbour docked to the same edge, so this one works on the pie at the
  // top and Splitter2 on the bars at the bottom; the grid between them takes the rest.
  Splitter1->SetAlign(alTop);
  Splitter2->SetAlign(alBottom);
  for (TSplitter* splitter : {Splitter1, Splitter2}) {
    splitter->SetCursor(crVSplit);
    splitter->SetBeveled(true);
    // With snapping on, dragging a pane below its minimum size would close it completely.
    splitter->SetAutoSnap(false);
    // Only the pie is visible at first, so there is nothing to divide yet.
    splitter->SetVisible(false);
  }

  CreatePieChart();
  CreateBarChart();
  CreateSubdirGrid();
}

void TForm1::CreatePieChart() {
  Chart1 = Make<TChart>(Panel5, "Chart1", 0, 0, 528, 120);
  Chart1->SetAlign(alTop);
  Chart1->SetBevelOuterNone();
  Chart1->SetParentColor(true);
  Chart1->SetAllowZoom(false);
  Chart1->SetAllowPanning(false);
  Chart1->SetTitleVisible(false);
  Chart1->SetFrameVisible(false);
  Chart1->SetAxisVisible(false);
  Chart1->SetView3DWalls(false);
  Chart1->SetBackWallPenVisible(false);
  Chart1->SetClipPoints(false);
  Chart1->SetMarginTop(3);
  Chart1->SetMarginBottom(3);
  Chart1->SetView3D(true);
  Chart1->SetChart3DPercent(75);
  // Assigns the whole structure: a field not named here gets its default, not its earlier value.
  // Orthogonal has to be off for the elevation and rotation to take effect.
  Chart1->View3DOptions() = {
      .Orthogonal = false, .Elevation = 315, .Rotation = 360, .Perspective = 0, .HorizOffset = 10};
  Chart1->Legend().Alignment = laTop;
  Chart1->Legend().TextStyle = ltsRightValue;
  Chart1->Legend().Inverted = true;
  Chart1->Legend().ShadowSize = 0;
  Chart1->Legend().ColorWidth = 10;
  Chart1->Legend().TopPos = 0;

  auto series = std::make_unique<TPieSeries>();
  // The pointer is taken before the series is moved into the chart below, since `series` is empty
  // after that. Series1 doesn't own the object and is valid only as long as the chart keeps it.
  Series1 = series.get();
  Series1->SetName("Series1");
  Series1->SetCircled(true);
  Series1->SetRotationAngle(320);
  // Groups thousands and shows up to three decimals only where they exist: 1536 becomes "1,536 b"
  // with a comma as the separator.
  Series1->SetValueFormat("#,##0.### b");
  Series1->SetMarksVisible(false);
  Series1->SetSeriesColor(clRed);
  Chart1->AddSeries(std::move(series));
}

void TForm1::CreateBarChart() {
  Chart2 = Make<TChart>(Panel5, "Chart2", 0, 218, 528, 124);
  Chart2->SetAlign(alBottom);
  Chart2->SetBevelOuterNone();
  Chart2->SetParentColor(true);
  Chart2->SetVisible(false);
  Chart2->SetAllowZoom(false);
  Chart2->SetView3D(false);
  Chart2->SetView3DWalls(false);
  Chart2->SetTitleVisible(false);
  Chart2->Legend().Visible = false;
  Chart2->SetMarginTop(3);
  Chart2->SetMarginBottom(3);
  Chart2->BottomAxis().AxisLineVisible = false;
  Chart2->BottomAxis().GridVisible = false;
  Chart2->BottomAxis().TickLength = 2;
  Chart2->BottomAxis().TicksColor = clBlack;
  Chart2->BottomAxis().AxisValuesFormat = "#,##0.### b";
  Chart2->LeftAxis().Visible = false;
  // Puts the first bar at the top, so the bars run downwards in the same direction as the grid's
  // rows. The inversion applies although the axis itself is hidden.
  Chart2->LeftAxis().Inverted = true;
  Chart2->OnMouseMove = [this](TObject* s, TShiftState shift, int x, int y) {
    Chart2MouseMove(s, shift, x, y);
  };

  auto series = std::make_unique<THorizBarSeries>();
  Series2 = series.get();
  Series2->SetName("Series2");
  // Gives each bar its own colour, so the series colour set below is not what tells the bars
  // apart.
  Series2->SetColorEachPoint(true);
  Series2->SetBarStyle(bsRectGradient);
  Series2->SetBarWidthPercent(85);
  Series2->SetSideMargins(false);
  Series2->SetValueFormat("#,##0.### b");
  Series2->SetMarksVisible(false);
  Series2->SetSeriesColor(clRed);
  Chart2->AddSeries(std::move(series));
}

void TForm1::CreateSubdirGrid() {
  StringGrid1 = Make<TStringGrid>(Panel5, "StringGrid1", 0, 123, 528, 92);
  // The one pane that fills what is left, so it takes up the change when the window or a splitter
  // moves.
  StringGrid1->SetAlign(alClient);
  StringGrid1->SetColCount(2);
  // One header row and one blank row: a grid must have more rows than fixed ones, so even an empty
  // list keeps a row under the header.
  StringGrid1->SetRowCount(2);
  StringGrid1->SetFixedCols(0);
  StringGrid1->SetFixedRows(1);
  StringGrid1->SetDefaultColWidth(100);
  StringGrid1->SetDefaultRowHeight(17);
  StringGrid1->SetBorderNone();
  StringGrid1->SetParentColor(true);
  StringGrid1->SetFixedColor(kWindowBlue);
  SetWindowFont(StringGrid1->Font(), clWhite);
  // Replaces the default option set. goFixedRowClick is what makes header clicks arrive at
  // OnFixedCellClick, which sorting relies on; without goEditing the cells can't be edited.
  StringGrid1->SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine |
                          goRowSelect | goFixedRowClick);
  StringGrid1->SetScrollBars(ssVertical);
  StringGrid1->SetVisible(false);
  StringGrid1->OnDrawCell = [this](TObject* s, int col, int row, const TRect& r,
                                   TGridDrawState st) { StringGrid1DrawCell(s, col, row, r, st); };
  StringGrid1->OnFixedCellClick = [this](TObject* s, int col, int row) {
    StringGrid1FixedCellClick(s, col, row);
  };
}

// The context menus, bound to their controls once both exist.
void TForm1::CreateMenus() {
  PopupMenu1 = NewComponent<TPopupMenu>(this);
  PopupMenu1->SetName("PopupMenu1");
  Pokarozmiarkatalogu1 =
      MakeItem(PopupMenu1, "Pokarozmiarkatalogu1", Translate("TForm1", "Pokaż rozmiar katalogu"));
  Pokarozmiarkatalogu1->SetShortCut(ShortCut('D', ssCtrl));
  Pokarozmiarkatalogu1->OnClick = [this](TObject* s) { Pokarozmiarkatalogu1Click(s); };
  Otwrzwmenederzeplikw1 = MakeItem(PopupMenu1, "Otwrzwmenederzeplikw1",
                                   Translate("TForm1", "Otwórz w menedżerze plików"));
  Otwrzwmenederzeplikw1->OnClick = [this](TObject* s) { Otwrzwmenederzeplikw1Click(s); };

  ImageList2 = NewComponent<TImageList>(this);
  ImageList2->SetName("ImageList2");
  ImageList2->SetDrawingStyle(dsTransparent);

  PopupMenu2 = NewComponent<TPopupMenu>(this);
  PopupMenu2->SetName("PopupMenu2");
  // Serves as a heading for the items below and has no handler.
  Widok1 = MakeItem(PopupMenu2, "Widok1", Translate("TForm1", "Widok :"));
  N1 = MakeItem(PopupMenu2, "N1", "-");
  Kolko1 = MakeItem(PopupMenu2, "Kolko1", Translate("TForm1", "Wykres"));
  Lista1 = MakeItem(PopupMenu2, "Lista1", Translate("TForm1", "Lista podkatalogów"));
  Wykres21 = MakeItem(PopupMenu2, "Wykres21", Translate("TForm1", "Wykres podkatalogów"));
  for (TMenuItem* item : {Kolko1, Lista1, Wykres21}) {
    // The check mark flips before OnClick runs, so the handler shared by the three items already
    // finds the new state in Checked.
    item->SetAutoCheck(true);
    item->OnClick = [this](TObject* s) { Kolko1Click(s); };
  }
  // Matches the panes as created: the pie visible, the grid and the bars hidden. A change to which
  // pane starts visible has to be made in both places.
  Kolko1->SetChecked(true);
  N2 = MakeItem(PopupMenu2, "N2", "-");
  Rozmiarnadysku1 =
      MakeItem(PopupMenu2, "Rozmiarnadysku1", Translate("TForm1", "Rozmiar na dysku"));
  Rozmiarnadysku1->SetAutoCheck(true);
  Rozmiarnadysku1->OnClick = [this](TObject* s) { Rozmiarnadysku1Click(s); };

  ListBox1->SetPopupMenu(PopupMenu1);
  // The menu is set on the charts and the grid as well as on Panel5, because they cover it. The
  // list's type is spelled out since pointers to different classes give the loop no common type to
  // deduce.
  for (TControl* pane : std::initializer_list<TControl*>{Panel5, Chart1, Chart2, StringGrid1}) {
    pane->SetPopupMenu(PopupMenu2);
  }
}
