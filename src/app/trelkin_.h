// The main window: drive list, directory list, the size report and its three panes.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/PaneLayout.h"
#include "app/ShownFigures.h"
#include "app/SizeReport.h"
#include "chart/Chart.h"
#include "platform/Shell.h"
#include "vcl/Announcement.h"
#include "vcl/Classes.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Grids.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"

// Stands for the visual-styles manifest of the original platform; Qt draws the desktop's style.
class TXPManifest : public TObject {};

class TForm1 : public TForm {
 public:
  explicit TForm1(TApplication* Owner);
  ~TForm1() override;

  TPopupMenu* PopupMenu1;
  TMenuItem* Pokarozmiarkatalogu1;
  TMenuItem* Otwrzwmenederzeplikw1;
  TPanel* Panel2;
  TListBox* ListBox1;
  TEdit* Edit1;
  TComboBox* ComboBox1;
  TCheckBox* CheckBox1;
  TPanel* Panel3;
  TChart* Chart1;
  TPieSeries* Series1;
  TPanel* Panel1;
  TLabel* Label3;
  TLabel* Label4;
  TLabel* Label5;
  TLabel* Label9;
  TLabel* Label8;
  TLabel* Label6;
  TImage* Image2;
  TLabel* Label1;
  TBevel* Bevel2;
  TBevel* Bevel3;
  TLabel* Label12;
  TImageList* ImageList2;
  TStringGrid* StringGrid1;
  TPopupMenu* PopupMenu2;
  TMenuItem* Kolko1;
  TMenuItem* Lista1;
  TMenuItem* Widok1;
  TMenuItem* N1;
  TPanel* Panel4;
  TLabel* Label7;
  TLabel* Label2;
  TImage* Image1;
  TBevel* Bevel1;
  TLabel* Label11;
  TLabel* Label10;
  TChart* Chart2;
  THorizBarSeries* Series2;
  TPanel* Panel5;
  TSplitter* Splitter1;
  TSplitter* Splitter2;
  TMenuItem* Wykres21;
  TMenuItem* N2;
  TMenuItem* Rozmiarnadysku1;
  std::unique_ptr<TXPManifest> XPManifest1;
  TLabel* Label13;
  TLabel* Label14;
  TLabel* Label15;
  TLabel* Label16;
  TLabel* Label17;
  TLabel* Label18;
  // Tells screen readers the result of each report, which shows in labels away from the focus.
  TAnnouncement* ReportAnnouncement;

  void FormCreate(TObject* Sender);
  void ComboBox1Change(TObject* Sender);
  void ListBox1DblClick(TObject* Sender);
  void Pokarozmiarkatalogu1Click(TObject* Sender);
  void ListBox1Click(TObject* Sender);
  void ComboBox1DrawItem(TObject* Control, int Index, const TRect& Rect, TOwnerDrawState State);
  void ListBox1DrawItem(TObject* Control, int Index, const TRect& Rect, TOwnerDrawState State);
  void CheckBox1Click(TObject* Sender);
  void Label12Click(TObject* Sender);
  void ListBox1KeyDown(TObject* Sender, unsigned short& Key, TShiftState Shift);
  void Kolko1Click(TObject* Sender);
  void StringGrid1DrawCell(TObject* Sender, int ACol, int ARow, const TRect& Rect,
                           TGridDrawState State);
  void FormResize(TObject* Sender);
  void Chart2MouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
  // Opens the selected directory (for "..", the current one) in the desktop's file manager.
  void Otwrzwmenederzeplikw1Click(TObject* Sender);
  // Switches every size between the listed size and the size on disk, and measures again.
  void Rozmiarnadysku1Click(TObject* Sender);
  // A click on the grid's header: "Rozmiar" sorts by size, largest first and then smallest first
  // in turn; the name column goes back to name order.
  void StringGrid1FixedCellClick(TObject* Sender, int ACol, int ARow);

  // Checks "Rozmiar na dysku" before the first report, as the command line may ask.
  void StartWithSizeOnDisk();

  // Read-only views of the window's own state, for the tests.
  const std::string& CurrentDirectory() const { return CurrentDir; }
  const TStringList& SubdirList() const { return *Subdirs; }
  const TStringList& SizeTextList() const { return *SizeTexts; }
  std::int64_t Total() const { return TotalBytes; }
  std::int32_t Files() const { return FileCount; }
  std::int32_t Dirs() const { return DirCount; }
  // 0 past the drives, as the capacity queries take it.
  std::uint8_t DriveNumber(int index) const {
    return index >= 0 && index < static_cast<int>(DriveNumbers.size())
               ? DriveNumbers[static_cast<std::size_t>(index)]
               : 0;
  }
  bool PieShown() const { return ShowPie; }
  bool BarsShown() const { return ShowBars; }
  bool ListShown() const { return ShowList; }
  SizeRule ShownSizes() const { return Sizes; }
  SubdirOrder SubdirsOrder() const { return Order; }

  // A byte count as the window shows it: in the header, the grid and the bars' size lines, and as
  // the value screen readers read of each slice of the pie (the layout gives them that text).
  std::string FormatSize(std::int64_t bytes) const;
  // The size line the bar info window shows for bar `index`, "1.50 KB (1536 b)" ("> 1.50 KB
  // (1536 b)" when its subdirectory misses something), which screen readers also read as the
  // bar's value.
  std::string BarSizeText(int index) const;

  // Tells screen readers that a report was stopped before its end.
  void AnnounceReportStopped();

 private:
  void CreateLayout();
  void CreateNavigation();
  void CreateHeader();
  void CreatePanes();
  void CreatePieChart();
  void CreateBarChart();
  void CreateSubdirGrid();
  void CreateMenus();
  // What a listing of a directory found: the names of its subdirectories, in the order the
  // platform lists them, and the icon each of them and the directory itself shows, decided on the
  // disk thread that lists it.
  struct SubdirListing {
    std::vector<std::string> Names;
    // The icons that are not a folder's (the home directory, a drive root), by name: a huge
    // directory's listing keeps no entry per subdirectory here. Names in one directory differ.
    std::unordered_map<std::string, platform::IconKind> Icons;
    platform::IconKind Icon = platform::IconKind::None;  // the directory's own, for ".."
  };
  // Appends the subdirectories of `Dir` to Subdirs and keeps their icons in Listed. The listing
  // runs on a disk thread; when it has not answered in time (its disk may not answer at all)
  // Subdirs gets nothing, and the list is filled when the answer comes, if no other refill has
  // been asked for by then.
  void ListSubdirs(const std::string& Dir);
  // The listing of `Dir` with its icons; on a disk thread.
  static SubdirListing ListDirectory(const std::string& Dir);
  void AddListing(const SubdirListing& listing);
  // Without a name the ".." entry is selected; with one, the first entry equal to it (byte for
  // byte, else ignoring case).
  void RefillDirList(const std::optional<std::string>& select = std::nullopt);
  // Fills ListBox1 and its icons from Subdirs and Listed, and selects as RefillDirList does.
  void ShowDirList(const std::optional<std::string>& select);
  // A listing that answered after its deadline, for the refill `generation`.
  void LateListing(unsigned generation, const SubdirListing& listing);
  // Makes the process's current directory follow `dir`, the drive root chosen.
  void FollowWithProcess(const std::string& dir);
  void ApplyNameColumnWidth();
  // Aligns a shown pane as the view table says, gives it its share of Panel5's height `h` and
  // places its splitter.
  void PlacePane(TControl* pane, const PanePlace& place, int h, int splitterHeight);
  // The texts of the header's value labels, made once from a report's result for the labels and
  // for screen readers.
  struct HeaderTexts {
    std::string Path;      // Label8 and its hint: the target
    std::string Size;      // Label9
    std::string Capacity;  // Label10
    std::string Files;     // Label14
    std::string Dirs;      // Label16
    std::string Free;      // Label18
    std::string Share;     // Label11, with its " %"; empty without a capacity
    // What the figures miss, one line each (Label9's hint); none when they are whole.
    std::vector<std::string> Missing;
  };
  HeaderTexts TextsOf(const std::string& target, const SizeReport& report) const;
  // The size report's display, from its result: the header labels and the share, the pie; the
  // grid and the bars.
  void ShowReportHeader(const HeaderTexts& texts);
  void ShowReportPie(const SizeReport& report);
  void ShowReportSubdirs(const std::vector<SubdirSize>& subdirs);
  // Fills the grid and the bars that are on from ShownSubdirs, in the chosen order.
  void ShowSubdirRows();
  void ShowSortIndicator();
  // While a report measures: its target and what has been counted so far.
  void ShowRunningFigures(const std::string& target, const platform::WalkProgress& progress);
  // What the panes showed before a report's running figures took the header, for the panes that
  // report refills: put back when it is stopped or fails, exactly as they were.
  struct PaneContents {
    std::optional<std::vector<TChartPoint>> Pie;
    std::optional<std::vector<TChartPoint>> Bars;
    std::vector<bool> BarLowerBounds;
    std::optional<std::vector<std::vector<std::string>>> Grid;  // its rows' cells, the header's too
    std::vector<platform::IconKind> GridIcons;
    int GridRow = 1;
    int GridTopRow = 1;
    std::optional<std::vector<SubdirSize>> Subdirs;  // ShownSubdirs, in the rule they show
    SizeRule SubdirSizes = SizeRule::Listed;
  };
  // Keeps what the shown panes that a report refills (the pie; with `withSubdirs` the grid and
  // the bars) show, and blanks them: beside the report's running figures they would show another
  // directory.
  PaneContents BlankPanesForReport(bool withSubdirs);
  void RestorePanes(const PaneContents& contents);
  void BlankPie();
  void BlankGrid();
  void BlankBars();
  // Tells screen readers the result that the header shows.
  void AnnounceReport(const HeaderTexts& texts);

  std::unique_ptr<TStringList> SizeTexts;
  std::string CurrentDir;
  std::int64_t TotalBytes = 0;
  // The drive number of each entry of ComboBox1, at the same index: one for every drive, however
  // many the machine has.
  std::vector<std::uint8_t> DriveNumbers;
  bool ShowPie = false;
  bool ShowBars = false;
  bool ShowList = false;
  SizeRule Sizes = SizeRule::Listed;        // which size every figure shows
  SubdirOrder Order = SubdirOrder::ByName;  // how the grid and the bars order the subdirectories
  // What the grid and the bars that are on show: the last report's subdirectories in name order
  // and the size they show; none once a pane shows nothing of it.
  std::optional<std::vector<SubdirSize>> ShownSubdirs;
  SizeRule ShownSubdirSizes = SizeRule::Listed;
  std::vector<bool> BarLowerBounds;  // for each bar: its subdirectory misses something
  std::unique_ptr<TStringList> Subdirs;
  std::int32_t FileCount = 0;
  std::int32_t DirCount = 0;
  bool Reporting = false;  // a size report is running
  // Counts the refills of the directory list, so that a late listing fills only the one it is
  // for, and only while no other has been asked for since.
  unsigned ListingGeneration = 0;
  std::optional<std::string> PendingSelect;  // the selection of the refill still waiting
  // The icons of a listing, kept from AddListing to the ShowDirList that follows it.
  SubdirListing Listed;
  // The icon of each entry of ComboBox1 and ListBox1 and of each row of StringGrid1 (its header
  // row has none), decided where the entries were listed: drawing them asks no disk.
  std::vector<platform::IconKind> DriveIcons;
  std::vector<platform::IconKind> ListIcons;
  std::vector<platform::IconKind> GridIcons;
};

extern TForm1* Form1;
