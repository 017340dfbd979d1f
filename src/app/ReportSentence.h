// The size report's result in one short sentence for screen readers, made of the texts the
// header shows: "Katalog src: 1,50 KB, plików: 3, podkatalogów: 1, 0,01 % dysku.", and what a
// lower bound misses after it, in the words of the size's hint.
#pragma once

#include <string>
#include <vector>

// What the header shows after a report, as it shows it.
struct ReportFigures {
  std::string Directory;  // the directory's name (a drive root: its path)
  std::string Size;       // the size text ("1,50 KB")
  std::string Files;      // the file count
  std::string Dirs;       // the subdirectory count
  std::string Share;      // the share of the drive with its sign ("0,01 %")
  // What the figures miss, one line each ("Katalogi, których nie udało się odczytać: 2").
  std::vector<std::string> Missing;
};

// The result told after a report. A figure the header leaves empty (a failed drive query leaves
// the share so) is left out rather than spoken empty; each line of what the figures miss follows
// as a sentence of its own.
std::string ReportSentence(const ReportFigures& figures);

// Told when a report is stopped before its end.
std::string ReportStoppedSentence();
