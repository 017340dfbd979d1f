// The main window's behaviour: start-up state, listing, the size report, navigation, views and
// the owner drawing of its lists.
#include "app/trelkin_.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <utility>

#include "app/PaneLayout.h"
#include "app/RowColours.h"
#include "app/SizeReport.h"
#include "app/SizeText.h"
#include "app/aboutformex.h"
#include "app/trelkin__.h"
#include "platform/Drives.h"
#include "platform/Locale.h"
#include "platform/Paths.h"
#include "platform/ProcessDirectory.h"
#include "platform/Shell.h"
#include "platform/TreeWalk.h"
#include "vcl/Translation.h"
#include "vcl/VirtualKeys.h"

TForm1* Form1 = nullptr;

namespace {

// The drive texts that carry a drive number; no drive of this system matches them, so every
// drive gets 0, the drive of the current directory.
constexpr const char* kDriveLetters[26] = {"a:\\", "b:\\", "c:\\", "d:\\", "e:\\", "f:\\", "g:\\",
                                           "h:\\", "i:\\", "j:\\", "k:\\", "l:\\", "m:\\", "n:\\",
                                           "o:\\", "p:\\", "q:\\", "r:\\", "s:\\", "t:\\", "u:\\",
                                           "v:\\", "w:\\", "x:\\", "y:\\", "z:\\"};

// The grid's header row.
std::string NameHeader() {
  return Translate("TForm1", "Nazwa podkatalogu");
}
std::string SizeHeader() {
  return Translate("TForm1", "Rozmiar");
}

// Marks a report as running, and restores the cursor and empties the scratch lists however it
// ends.
class ReportScope {
 public:
  // Both lists must already exist and outlive the scope, as the pointers are dereferenced here and
  // only references are kept.
  ReportScope(const std::unique_ptr<TStringList>& subdirs,
              const std::unique_ptr<TStringList>& sizeTexts, bool& reporting)
      : subdirs_(*subdirs), sizeTexts_(*sizeTexts), reporting_(reporting) {
    reporting_ = true;
    Screen->SetCursor(crHourGlass);
  }
  // Runs on each way out of the report, also when it was abandoned. The flag falls last, after the
  // scratch lists are empty again.
  ~ReportScope() {
    subdirs_.Clear();
    sizeTexts_.Clear();
    Screen->SetCursor(crDefault);
    reporting_ = false;
  }
  ReportScope(const ReportScope&) = delete;
  ReportScope& operator=(const ReportScope&) = delete;

 private:
  TStringList& subdirs_;
  TStringList& sizeTexts_;
  bool& reporting_;
};

// The header's value labels as a report found them, put back when the report is stopped or fails
// (its running figures would stand there half counted) unless the report's result replaces them.
class HeaderBefore {
 public:
  explicit HeaderBefore(std::vector<TLabel*> labels) : labels_(std::move(labels)) {
    for (TLabel* label : labels_) {
      captions_.push_back(label->Caption());
      hints_.push_back(label->Hint());
    }
  }
  ~HeaderBefore() {
    if (settled_) return;
    try {
      Restore();
    } catch (...) {
      // Only while an exception ends the report; that exception is the one to show.
    }
  }
  HeaderBefore(const HeaderBefore&) = delete;
  HeaderBefore& operator=(const HeaderBefore&) = delete;

  void Restore() {
    for (std::size_t i = 0; i < labels_.size(); ++i) {
      labels_[i]->SetCaption(captions_[i]);
      labels_[i]->SetHint(hints_[i]);
    }
    settled_ = true;
  }
  // The report's result takes the header's place.
  void Keep() { settled_ = true; }

 private:
  std::vector<TLabel*> labels_;
  std::vector<std::string> captions_;
  std::vector<std::string> hints_;  // the path's whole text, what a lower bound misses
  bool settled_ = false;            // put back or replaced: nothing left to do
};

// Runs what it was given when it goes, unless dismissed: what the panes showed is put back however
// a report ends without its result.
class PanesBack {
 public:
  explicit PanesBack(std::function<void()> restore) : restore_(std::move(restore)) {}
  ~PanesBack() {
    if (!restore_) return;
    try {
      restore_();
    } catch (...) {
      // Only while an exception ends the report; that exception is the one to show.
    }
  }
  PanesBack(const PanesBack&) = delete;
  PanesBack& operator=(const PanesBack&) = delete;
  void Dismiss() { restore_ = nullptr; }

 private:
  std::function<void()> restore_;
};

// The first entry equal to `text`: byte for byte if there is one (two names may differ only in
// case here), else ignoring case.
template <class List>
int FindEntry(List* list, const std::string& text) {
  TStrings* items = list->Items();
  // The exact pass comes first so that with "Data" and "data" side by side the right one is
  // selected; FindExact serves only when no entry matches byte for byte.
  for (int i = 0; i < items->Count(); ++i) {
    if (items->Strings(i) == text) return i;
  }
  return list->FindExact(text);
}

// The name of the directory `dir` (ending in '/'); empty for a drive root.
std::string DirectoryName(const std::string& dir) {
  return platform::IsDriveRoot(dir) ? std::string() : platform::LastName(dir);
}

// What is kept for entry `index` of a control (its icon, its mark); `none` past the kept ones.
template <class T>
T KeptAt(const std::vector<T>& kept, int index, T none) {
  return index >= 0 && index < static_cast<int>(kept.size()) ? kept[static_cast<std::size_t>(index)]
                                                             : none;
}

platform::IconKind IconAt(const std::vector<platform::IconKind>& icons, int index) {
  return KeptAt(icons, index, platform::IconKind::None);
}

}  // namespace

TForm1::TForm1(TApplication* Owner) : TForm(Owner) {
  // The layout comes first because it creates the controls the handlers use. The two lists must
  // exist before FormCreate runs, since it fills the directory list through Subdirs.
  CreateLayout();
  CurrentDir.clear();
  SizeTexts = std::make_unique<TStringList>();
  Subdirs = std::make_unique<TStringList>();
}

TForm1::~TForm1() {
  platform::SetDriveLabelsListener({});
}

std::string TForm1::FormatSize(std::int64_t bytes) const {
  return SizeText(bytes, platform::DecimalSeparatorText());
}

void TForm1::FormCreate(TObject* /*Sender*/) {
  Constraints().MinHeight = Height();
  Constraints().MinWidth = Width();
  ApplyConstraints();

  ShowPie = true;
  ShowList = false;
  ShowBars = false;

  Chart1->SetAlign(alClient);

  if (const auto icons = platform::SystemSmallImageList()) {
    ImageList2->SetHandle(icons);
    ImageList2->SetShareImages(true);
  }

  StringGrid1->SetCells(0, 0, NameHeader());
  StringGrid1->SetCells(1, 0, SizeHeader());
  ApplyNameColumnWidth();

  for (TLabel* label : {Label8, Label9, Label10, Label11, Label14, Label16, Label18}) {
    label->SetCaption("");
  }

  // The drives' labels are read off this thread; the list shows each one as it comes in.
  platform::SetDriveLabelsListener(
      Application->Poster(ComboBox1, [this] { ComboBox1->Invalidate(); }));
  const std::vector<std::string> drives = platform::LogicalDrives();
  DriveNumbers.assign(drives.size(), 0);
  for (std::size_t i = 0; i < drives.size(); ++i) {
    ComboBox1->Items()->Add(drives[i]);
    DriveIcons.push_back(platform::DriveIconKind(platform::GetDriveType(drives[i])));
    const std::string lower = platform::LowerCase(drives[i]);
    for (int letter = 0; letter < 26; ++letter) {
      if (lower == kDriveLetters[letter]) {
        DriveNumbers[i] = static_cast<std::uint8_t>(letter + 1);
        break;
      }
    }
  }

  TotalBytes = 0;

  CurrentDir = platform::WithClosingSlash(platform::GetCurrentDir());
  // The process is where the window starts: nothing asked before (the command line's directory,
  // on a disk that answered too late) moves it later.
  platform::RequestCurrentDir(CurrentDir);

  ComboBox1->SetItemIndex(
      FindEntry(ComboBox1, platform::WithClosingSlash(platform::DrivePart(CurrentDir))));
  Edit1->SetText(CurrentDir);
  RefillDirList();
}

// A listing of `Dir` still under way (on a slow share, the user asking again) is waited for, not
// begun again: its answer fills this refill.
void TForm1::ListSubdirs(const std::string& Dir) {
  const unsigned generation = ListingGeneration;
  const std::optional<SubdirListing> listing = Application->AskDisk<SubdirListing>(
      this, Dir, [Dir] { return ListDirectory(Dir); },
      [this, generation](SubdirListing late) { LateListing(generation, late); }, Dir);
  if (listing) AddListing(*listing);
}

TForm1::SubdirListing TForm1::ListDirectory(const std::string& Dir) {
  SubdirListing listing;
  listing.Names = SubdirectoryNames(Dir);
  const platform::DirectoryIcons icons;
  for (const std::string& name : listing.Names) {
    const platform::IconKind icon = icons.Of(platform::SubdirectoryPath(Dir, name));
    if (icon != platform::IconKind::Folder) listing.Icons.emplace(name, icon);
  }
  listing.Icon = icons.Of(Dir);
  return listing;
}

void TForm1::AddListing(const SubdirListing& listing) {
  for (const std::string& name : listing.Names) Subdirs->Add(name);
  Listed.Icons = listing.Icons;
  Listed.Icon = listing.Icon;
}

// ".." heads the list at once, while the listing may still wait for its disk. A listing that
// does not answer in time leaves the list as for a directory that cannot be listed, and fills it
// when the answer comes.
void TForm1::RefillDirList(const std::optional<std::string>& select) {
  ++ListingGeneration;
  PendingSelect = select;
  Subdirs->Clear();
  ShowDirList(select);
  ListSubdirs(CurrentDir);
  ShowDirList(select);
}

void TForm1::ShowDirList(const std::optional<std::string>& select) {
  Subdirs->Sort();
  Subdirs->Insert(0, "..");
  // A fresh vector: the storage of a longer list before goes with it. Without a listing, ".."
  // shows the directory's icon as the path and the drive table tell it.
  std::vector<platform::IconKind> icons{Listed.Icon != platform::IconKind::None
                                            ? Listed.Icon
                                            : platform::DirectoryIconKind(CurrentDir)};
  icons.reserve(static_cast<std::size_t>(Subdirs->Count()));
  for (int i = 1; i < Subdirs->Count(); ++i) {
    const auto icon = Listed.Icons.find(Subdirs->Strings(i));
    icons.push_back(icon != Listed.Icons.end() ? icon->second : platform::IconKind::Folder);
  }
  ListIcons = std::move(icons);
  Listed = {};
  ListBox1->Items()->BeginUpdate();
  ListBox1->Items()->Clear();
  ListBox1->Items()->AddStrings(*Subdirs);
  ListBox1->Items()->EndUpdate();
  Subdirs->Clear();
  ListBox1->SetItemIndex(select ? FindEntry(ListBox1, *select) : 0);
}

// What the user selected meanwhile (".." then) stays selected; where nothing is selected, the
// refill's own choice, the directory just left; and ".." where the name chosen is not listed.
void TForm1::LateListing(unsigned generation, const SubdirListing& listing) {
  if (generation != ListingGeneration) return;  // another directory, or asked again since
  ++ListingGeneration;
  const int index = ListBox1->ItemIndex();
  const std::optional<std::string> select =
      index >= 0 ? std::optional<std::string>(ListBox1->Items()->Strings(index)) : PendingSelect;
  Subdirs->Clear();
  AddListing(listing);
  ShowDirList(select);
  if (ListBox1->ItemIndex() < 0) ListBox1->SetItemIndex(0);
}

// The measuring runs off the GUI thread (the window stays painted, input waits); after half a
// second the header follows what has been counted so far. What it found is shown only when it
// has all been found; a report stopped with Escape (or abandoned at the program's end) puts the
// header back as it was and shows nothing.
void TForm1::Pokarozmiarkatalogu1Click(TObject* /*Sender*/) {
  if (Reporting) return;  // a report never starts inside another
  const int index = ListBox1->ItemIndex();
  if (index < 0) return;
  SizeReportRequest request;
  if (index == 0) {
    if (!platform::IsDriveRoot(CurrentDir)) return;
    request.Target = CurrentDir;
  } else {
    request.Target = platform::SubdirectoryPath(CurrentDir, ListBox1->Items()->Strings(index));
  }
  request.ListDirectory = CurrentDir;

  ReportScope scope(Subdirs, SizeTexts, Reporting);
  HeaderBefore header({Label8, Label9, Label10, Label11, Label14, Label16, Label18});
  TotalBytes = 0;
  FileCount = 0;
  DirCount = 0;
  const int drive = ComboBox1->ItemIndex();
  request.DriveNumber = DriveNumber(drive);
  request.WithSubdirs = ShowBars || ShowList;

  // Shared with the measuring, which may outlive a stopped report.
  const auto progress = std::make_shared<platform::WalkProgress>();
  // What the panes showed, kept once the running figures take the header; put back however the
  // report ends without its result (stopped, failed, an exception).
  std::optional<PaneContents> panesBefore;
  PanesBack panesBack([this, &panesBefore] {
    if (panesBefore) RestorePanes(*panesBefore);
  });
  TBackgroundWait wait;
  wait.OnTick = [this, target = request.Target, progress, &panesBefore,
                 withSubdirs = request.WithSubdirs] {
    if (!panesBefore) panesBefore = BlankPanesForReport(withSubdirs);
    ShowRunningFigures(target, *progress);
  };
  const std::optional<SizeReport> report = Application->RunInBackground(
      [request, progress](const std::atomic<bool>& cancel) {
        return MeasureSizeReport(request, &cancel, progress.get());
      },
      wait);
  if (!report) {
    header.Restore();
    if (Application->StoppedByUser()) AnnounceReportStopped();
    return;
  }
  header.Keep();
  panesBack.Dismiss();
  // The window's totals as the report leaves them: a subdirectory pass ends with TotalBytes at 0.
  TotalBytes = request.WithSubdirs ? 0 : ShownBytes(report->Totals, Sizes);
  FileCount = report->Totals.Files;
  DirCount = report->Totals.Dirs;
  const HeaderTexts texts = TextsOf(request.Target, *report);
  ShowReportHeader(texts);
  if (ShowPie) ShowReportPie(*report);
  if (request.WithSubdirs) {
    ShowReportSubdirs(report->Subdirs);
  } else {
    ShownSubdirs.reset();  // another directory's, in the panes that are off
  }
  AnnounceReport(texts);
}

void TForm1::ShowRunningFigures(const std::string& target, const platform::WalkProgress& progress) {
  Label8->SetCaption(target);
  Label8->SetHint(target);
  const platform::WalkFigures figures = progress.Snapshot();
  Label9->SetCaption(FormatSize(ShownBytes(figures, Sizes)));
  Label9->SetHint("");
  Label14->SetCaption(CountText(figures.Files));
  Label16->SetCaption(CountText(figures.Dirs));
  // The drive's figures and the share come with the result; an earlier report's would be wrong
  // beside the new path.
  for (TLabel* label : {Label10, Label11, Label18}) label->SetCaption("");
}

TForm1::HeaderTexts TForm1::TextsOf(const std::string& target, const SizeReport& report) const {
  // A figure that misses part of the tree shows as the lower bound it is.
  const bool lowerBound = IsLowerBound(report.Totals);
  const std::int64_t bytes = ShownBytes(report.Totals, Sizes);
  HeaderTexts texts;
  texts.Path = target;
  texts.Size = MarkedText(FormatSize(bytes), lowerBound);
  texts.Capacity = FormatSize(report.Capacity);
  texts.Files = MarkedText(CountText(report.Totals.Files), lowerBound);
  texts.Dirs = MarkedText(CountText(report.Totals.Dirs), lowerBound);
  texts.Free = FormatSize(report.FreeSpace);
  // A failed or empty capacity has no share: the label stays empty.
  if (report.Capacity > 0) {
    const long double share =
        static_cast<long double>(bytes) * 100 / static_cast<long double>(report.Capacity);
    texts.Share = MarkedText(ShareText(share, platform::DecimalSeparatorText()) + " %", lowerBound);
  }
  texts.Missing = MissingLines(report.Totals);
  return texts;
}

void TForm1::ShowReportHeader(const HeaderTexts& texts) {
  Label8->SetCaption(texts.Path);
  Label8->SetHint(texts.Path);
  Label9->SetCaption(texts.Size);
  std::string missing;
  for (const std::string& line : texts.Missing) missing += (missing.empty() ? "" : "\n") + line;
  Label9->SetHint(missing);
  Label10->SetCaption(texts.Capacity);
  Label14->SetCaption(texts.Files);
  Label16->SetCaption(texts.Dirs);
  Label18->SetCaption(texts.Free);
  Label11->SetCaption(texts.Share);
}

void TForm1::ShowReportPie(const SizeReport& report) {
  const std::int64_t bytes = ShownBytes(report.Totals, Sizes);
  Series1->Clear();
  Series1->AddPie(static_cast<double>(bytes), Translate("TForm1", "Rozmiar Katalogu "), clYellow);
  // The rest of the drive is never negative, also when the capacity is unknown.
  const std::int64_t rest = report.Capacity > bytes ? report.Capacity - bytes : 0;
  Series1->AddPie(static_cast<double>(rest), Translate("TForm1", "Reszta Dysku "), clBlue);
}

void TForm1::ShowReportSubdirs(const std::vector<SubdirSize>& subdirs) {
  ShownSubdirs = subdirs;
  ShownSubdirSizes = Sizes;
  ShowSubdirRows();
}

void TForm1::ShowSubdirRows() {
  Subdirs->Clear();
  if (ShowList) {
    SizeTexts->Clear();
    StringGrid1->Cols(0)->Clear();
    StringGrid1->Cols(1)->Clear();
    StringGrid1->SetRowCount(2);
  }
  if (ShowBars) {
    Series2->Clear();
    BarLowerBounds.clear();
  }
  if (ShowList) GridIcons = {platform::IconKind::None};  // the header row
  for (const SubdirSize& subdir : InOrder(*ShownSubdirs, Order, ShownSubdirSizes)) {
    const std::int64_t bytes = ShownBytes(subdir.Totals, ShownSubdirSizes);
    const bool lowerBound = IsLowerBound(subdir.Totals);
    Subdirs->Add(subdir.Name);
    if (ShowList) {
      SizeTexts->Add(MarkedText(FormatSize(bytes), lowerBound));
      GridIcons.push_back(subdir.Icon);
    }
    if (ShowBars) {
      Series2->Add(static_cast<double>(bytes), subdir.Name, clDefault);
      BarLowerBounds.push_back(lowerBound);
    }
  }
  if (ShowList) {
    if (Subdirs->Count() == 0) Subdirs->Add("");
    Subdirs->Insert(0, NameHeader());
    SizeTexts->Insert(0, SizeHeader());
    StringGrid1->SetRowCount(Subdirs->Count());
    StringGrid1->Cols(0)->AddStrings(*Subdirs);
    StringGrid1->Cols(1)->AddStrings(*SizeTexts);
    SizeTexts->Clear();
  }
  Subdirs->Clear();
}

// The order holds for the reports that follow; the rows shown are put in it at once, and the
// grid's current row stays on the same subdirectory.
void TForm1::StringGrid1FixedCellClick(TObject* /*Sender*/, int ACol, int /*ARow*/) {
  if (ACol == 1) {
    Order =
        Order == SubdirOrder::LargestFirst ? SubdirOrder::SmallestFirst : SubdirOrder::LargestFirst;
  } else {
    Order = SubdirOrder::ByName;
  }
  ShowSortIndicator();
  if (!ShownSubdirs || !ShowList) return;
  const std::string current = StringGrid1->Cells(0, StringGrid1->Row());
  ShowSubdirRows();
  for (int row = 1; row < StringGrid1->RowCount(); ++row) {
    if (StringGrid1->Cells(0, row) == current) StringGrid1->SetRow(row);
  }
}

void TForm1::ShowSortIndicator() {
  if (Order == SubdirOrder::ByName) {
    StringGrid1->SetSortIndicator(-1, soNone);
  } else {
    StringGrid1->SetSortIndicator(1,
                                  Order == SubdirOrder::LargestFirst ? soDescending : soAscending);
  }
}

void TForm1::Rozmiarnadysku1Click(TObject* /*Sender*/) {
  Sizes = Rozmiarnadysku1->Checked() ? SizeRule::OnDisk : SizeRule::Listed;
  Pokarozmiarkatalogu1->Click();
}

void TForm1::StartWithSizeOnDisk() {
  Rozmiarnadysku1->SetChecked(true);
  Sizes = SizeRule::OnDisk;
}

void TForm1::Otwrzwmenederzeplikw1Click(TObject* /*Sender*/) {
  const int index = ListBox1->ItemIndex();
  if (index < 0) return;
  platform::OpenInFileManager(
      index == 0 ? CurrentDir
                 : platform::SubdirectoryPath(CurrentDir, ListBox1->Items()->Strings(index)));
}

void TForm1::ComboBox1Change(TObject* /*Sender*/) {
  const int index = ComboBox1->ItemIndex();
  if (index < 0) return;
  CurrentDir = ComboBox1->Items()->Strings(index);
  FollowWithProcess(CurrentDir);
  Edit1->SetText(CurrentDir);
  RefillDirList();
}

// The process waits where it was while the drive does not answer (as for a drive without a
// medium), at most for the disk's deadline here, and follows once it answers, unless another
// drive has been chosen by then. A drive whose disk is stuck is asked again once it is free:
// the question itself moves the process, so its late answer brings the window nothing.
void TForm1::FollowWithProcess(const std::string& dir) {
  const platform::CurrentDirRequest request = platform::RequestCurrentDir(dir);
  Application->AskDisk<int>(
      this, dir, [request] { return platform::FollowCurrentDir(request); }, [](int) {});
}

void TForm1::ListBox1DblClick(TObject* /*Sender*/) {
  const int index = ListBox1->ItemIndex();
  if (index < 0) return;
  const std::string previous = CurrentDir;
  CurrentDir =
      platform::FullPath(platform::SubdirectoryPath(CurrentDir, ListBox1->Items()->Strings(index)));
  Edit1->SetText(CurrentDir);
  if (index != 0) {
    RefillDirList();
    return;
  }
  RefillDirList(DirectoryName(previous));
  if (CheckBox1->Checked()) Pokarozmiarkatalogu1->Click();
}

void TForm1::ListBox1KeyDown(TObject* Sender, unsigned short& Key, TShiftState /*Shift*/) {
  if (Key == VK_RETURN) ListBox1DblClick(Sender);
}

void TForm1::ListBox1Click(TObject* /*Sender*/) {
  if (CheckBox1->Checked()) Pokarozmiarkatalogu1->Click();
}

void TForm1::CheckBox1Click(TObject* /*Sender*/) {
  if (CheckBox1->Checked()) Pokarozmiarkatalogu1->Click();
}

void TForm1::ApplyNameColumnWidth() {
  // The name column takes what the size column leaves: 528 wide with a size column of 100 gives
  // 428.
  StringGrid1->SetColWidths(0, StringGrid1->Width() - StringGrid1->ColWidths(1));
}

void TForm1::Kolko1Click(TObject* /*Sender*/) {
  const bool pieWas = ShowPie, listWas = ShowList, barsWas = ShowBars;
  ShowPie = Kolko1->Checked();
  ShowList = Lista1->Checked();
  ShowBars = Wykres21->Checked();
  // A pane switched on shows nothing of what it showed before (another directory, maybe) until
  // the report that follows fills it, also when that report measures nothing.
  if (ShowPie && !pieWas) BlankPie();
  if (ShowList && !listWas) BlankGrid();
  if (ShowBars && !barsWas) BlankBars();

  Chart1->SetVisible(ShowPie);
  StringGrid1->SetVisible(ShowList);
  Chart2->SetVisible(ShowBars);

  const PaneArrangement& panes = ArrangePanes(ShowPie, ShowList, ShowBars);
  const int h = Panel5->Height();
  const int splitterHeight = Splitter1->Height();
  if (!panes.UsesSplitter(1)) Splitter1->Hide();
  if (!panes.UsesSplitter(2)) Splitter2->Hide();
  PlacePane(Chart1, panes.Pie, h, splitterHeight);
  PlacePane(StringGrid1, panes.List, h, splitterHeight);
  PlacePane(Chart2, panes.Bars, h, splitterHeight);

  Pokarozmiarkatalogu1->Click();
}

void TForm1::PlacePane(TControl* pane, const PanePlace& place, int h, int splitterHeight) {
  // A pane that this view leaves out keeps its alignment and height.
  if (place.Align == alNone) return;
  pane->SetAlign(place.Align);
  // A share of 0 means the height is not set here but left to the alignment.
  if (place.Share != 0) pane->SetHeight(ShareHeight(place.Share, h, splitterHeight));
  if (place.Splitter != 0) {
    // The splitter's top decides its place in the alignment order: just past the pane's edge
    // that faces the filling pane.
    TSplitter* splitter = place.Splitter == 1 ? Splitter1 : Splitter2;
    // A bottom pane with top 218 puts the splitter at 217; a top pane from 0 with height 120 puts
    // it at 121. The top is set before the alignment, which sorts by it.
    splitter->SetTop(place.Align == alBottom ? pane->Top() - 1 : pane->Top() + pane->Height() + 1);
    splitter->SetAlign(pane->Align());
    splitter->Show();
  }
  if (pane == StringGrid1 && place.Align == alClient) ApplyNameColumnWidth();
}

// Only heights are renewed here; alignment and splitters stay as Kolko1Click left them. Heights
// dragged with a splitter give way to the shares again.
void TForm1::FormResize(TObject* /*Sender*/) {
  ApplyNameColumnWidth();
  const PaneArrangement& panes = ArrangePanes(ShowPie, ShowList, ShowBars);
  const int h = Panel5->Height();
  const int splitterHeight = Splitter1->Height();
  const std::pair<TControl*, PanePlace> places[] = {
      {Chart1, panes.Pie}, {StringGrid1, panes.List}, {Chart2, panes.Bars}};
  for (const auto& [pane, place] : places) {
    if (place.Share != 0) pane->SetHeight(ShareHeight(place.Share, h, splitterHeight));
  }
}

namespace {

// Also gives a selected row the control's own text colour: the desktop's highlight-text colour
// (white, usually) would vanish on the light highlight.
void DrawListRowBackground(TCanvas* canvas, TControl* control, int index, TOwnerDrawState state,
                           const TRect& rect) {
  const TColor controlColor = control->Color();
  if (state & odSelected) canvas->Font()->SetColor(control->Font()->Color());
  const bool even = index % 2 == 0;
  // Even rows get the striped shade of either the highlight or the control's colour, so the
  // banding continues through a selected row.
  const TColor color = (state & odSelected) ? (even ? Stripe(kRowHighlight) : kRowHighlight)
                                            : (even ? Stripe(controlColor) : controlColor);
  canvas->Brush()->SetColor(color);
  canvas->Brush()->SetStyle(bsSolid);
  canvas->FillRect(rect);
  // With a clear brush the texts drawn next leave the row's background visible.
  canvas->Brush()->SetStyle(bsClear);
}

}  // namespace

void TForm1::ComboBox1DrawItem(TObject* /*Control*/, int Index, const TRect& Rect,
                               TOwnerDrawState State) {
  TCanvas* canvas = ComboBox1->Canvas();
  DrawListRowBackground(canvas, ComboBox1, Index, State, Rect);
  const std::string drive = ComboBox1->Items()->Strings(Index);
  ImageList2->Draw(canvas, Rect.Left + 2, Rect.Top + 1,
                   platform::SmallIconIndex(IconAt(DriveIcons, Index)));
  const int w = ImageList2->Width();
  std::string label;
  // A fixed drive whose volume cannot be asked shows its text like any other drive.
  if (platform::GetDriveType(drive) == platform::DRIVE_FIXED &&
      platform::GetVolumeLabel(drive, label)) {
    canvas->TextOut(Rect.Left + w + 5, Rect.Top, drive);
    if (!label.empty()) canvas->TextOut(Rect.Right - canvas->TextWidth(label), Rect.Top + 1, label);
  } else {
    canvas->TextOut(Rect.Left + w + 4, Rect.Top + 1, drive);
  }
}

void TForm1::ListBox1DrawItem(TObject* /*Control*/, int Index, const TRect& Rect,
                              TOwnerDrawState State) {
  TCanvas* canvas = ListBox1->Canvas();
  DrawListRowBackground(canvas, ListBox1, Index, State, Rect);
  const std::string text = ListBox1->Items()->Strings(Index);
  ImageList2->Draw(canvas, Rect.Left + 2, Rect.Top + 1,
                   platform::SmallIconIndex(IconAt(ListIcons, Index)));
  canvas->TextOut(Rect.Left + ImageList2->Width() + 4, Rect.Top + 1, text);
}

void TForm1::StringGrid1DrawCell(TObject* /*Sender*/, int ACol, int ARow, const TRect& Rect,
                                 TGridDrawState State) {
  TCanvas* canvas = StringGrid1->Canvas();
  if (State & gdSelected) {
    canvas->Brush()->SetColor(clWhite);
    canvas->Font()->SetColor(StringGrid1->Color());
  }
  canvas->Brush()->SetStyle(bsSolid);
  canvas->FillRect(Rect);
  canvas->Brush()->SetStyle(bsClear);
  const std::string text = StringGrid1->Cells(ACol, ARow);
  if (ARow == 0) {
    canvas->TextOut(Rect.Left + (Rect.Right - Rect.Left) / 2 - canvas->TextWidth(text) / 2,
                    Rect.Top, text);
    return;
  }
  if (ACol == 0 && !text.empty()) {
    ImageList2->Draw(canvas, Rect.Left + 6, Rect.Top,
                     platform::SmallIconIndex(IconAt(GridIcons, ARow)));
    canvas->TextOut(Rect.Left + ImageList2->Width() + 12, Rect.Top, text);
    return;
  }
  canvas->TextOut(Rect.Left + 6, Rect.Top, text);
}

void TForm1::Chart2MouseMove(TObject* /*Sender*/, TShiftState /*Shift*/, int /*X*/, int /*Y*/) {
  const int index = Series2->GetCursorValueIndex();
  if (index < 0) {
    Form3->Hide();
    // Width 190 is restored while hidden, because the code below only widens the window for a long
    // name and would otherwise keep the last bar's width.
    Form3->SetWidth(190);
    return;
  }
  const std::string name = Series2->Labels(index);
  const int nameWidth = Form3->Label2->TextWidth(name) + 48;
  if (Form3->Width() < nameWidth) Form3->SetWidth(nameWidth);

  const TPoint cursor = Mouse->CursorPos();
  const int wantedTop = cursor.Y + 16;
  // Keeps the window above the lower edge of the work area: with height 1040, a window 60 high and
  // the cursor at 1000, 1016 + 60 is too low, so the top becomes 980.
  if (Screen->WorkAreaHeight() < wantedTop + Form3->Height()) {
    Form3->SetTop(Screen->WorkAreaHeight() - Form3->Height());
  } else {
    Form3->SetTop(wantedTop);
  }
  Form3->SetLeft(cursor.X + 16);
  Form3->Label2->SetCaption(name);

  const std::string sizeLine = BarSizeText(index);
  const int sizeWidth = Form3->Label4->TextWidth(sizeLine) + 48;
  if (sizeWidth > nameWidth) Form3->SetWidth(sizeWidth);
  Form3->Label4->SetCaption(sizeLine);
  Form3->Show();
}

std::string TForm1::BarSizeText(int index) const {
  const double value = Series2->XValue(index);
  const bool lowerBound = KeptAt(BarLowerBounds, index, false);
  return MarkedText(FormatSize(BytesOf(value)), lowerBound) + " (" +
         GeneralText(value, platform::DecimalSeparatorText()) + " b)";
}

void TForm1::Label12Click(TObject* /*Sender*/) {
  auto about = std::make_unique<TForm2>(Application);
  Form2 = about.get();
  Form2->ShowModal();
  // Form2 points to the window only while it is open; it is cleared before `about` destroys the
  // object.
  Form2 = nullptr;
}
