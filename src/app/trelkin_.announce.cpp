// What the main window tells screen readers about its reports: the result, which shows in labels
// that never take the focus, and a report stopped before its end.
#include "app/trelkin_.h"
#include "app/ReportSentence.h"
#include "platform/Drives.h"
#include "platform/Paths.h"

void TForm1::AnnounceReport(const HeaderTexts& texts) {
  ReportFigures figures;
  figures.Directory =
      platform::IsDriveRoot(texts.Path) ? texts.Path : platform::LastName(texts.Path);
  figures.Size = texts.Size;
  figures.Files = texts.Files;
  figures.Dirs = texts.Dirs;
  figures.Share = texts.Share;
  figures.Missing = texts.Missing;
  ReportAnnouncement->Tell(ReportSentence(figures));
}

void TForm1::AnnounceReportStopped() {
  ReportAnnouncement->Tell(ReportStoppedSentence());
}
