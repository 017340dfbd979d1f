// What the main window tells screen readers about its reports: the result, which shows in labels
// that never take the focus, and a report stopped before its end.
#include "app/trelkin_.h"
#include "app/ReportSentence.h"
#include "platform/Drives.h"
#include "platform/Paths.h"

void TForm1::AnnounceReport(const std::string& target) {
  ReportFigures figures;
  figures.Directory = platform::IsDriveRoot(target) ? target : platform::LastName(target);
  figures.Size = Label9->Caption();
  figures.Files = Label14->Caption();
  figures.Dirs = Label16->Caption();
  figures.Share = Label11->Caption();
  ReportAnnouncement->Tell(ReportSentence(figures));
}

void TForm1::AnnounceReportStopped() {
  ReportAnnouncement->Tell(ReportStoppedSentence());
}
