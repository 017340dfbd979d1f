// The report's result as one sentence for screen readers, made of the header's own texts.
#include "app/ReportSentence.h"

#include <gtest/gtest.h>

namespace {

// One row of the table: `what` names the case in a failure message, and `figures` holds finished
// texts, not numbers, so the sentence does no formatting of its own.
struct SentenceCase {
  const char* what;
  ReportFigures figures;
  const char* sentence;
};

// An empty size or share drops out together with its comma and its words, so no gap is left in the
// sentence. The lines about missed entries follow the full stop, each closed by one of its own.
TEST(ReportSentence, SaysTheNameSizeCountsAndShareLeavingOutWhatTheHeaderLeavesEmpty) {
  // The figures are filled by position: name, size, files, subdirectories, share and, where given,
  // the missed entries. Swapping two fields of the same type would still compile but break these
  // rows.
  const SentenceCase cases[] = {
      {"every figure, Polish numbers",
       {"src", "1,50 KB", "3", "1", "0,01 %"},
       "Katalog src: 1,50 KB, plików: 3, podkatalogów: 1, 0,01 % dysku."},
      {"every figure, English numbers",
       {"Projekt", "6.50 KB", "2", "3", "25.00 %"},
       "Katalog Projekt: 6.50 KB, plików: 2, podkatalogów: 3, 25.00 % dysku."},
      {"a failed capacity query leaves the share empty",
       {"src", "1,50 KB", "3", "1", ""},
       "Katalog src: 1,50 KB, plików: 3, podkatalogów: 1."},
      {"no size text",
       {"src", "", "0", "0", "0,00 %"},
       "Katalog src: plików: 0, podkatalogów: 0, 0,00 % dysku."},
      {"a drive root goes by its path",
       {"/home/", "2,00 GB", "10", "4", "1,2E04 %"},
       "Katalog /home/: 2,00 GB, plików: 10, podkatalogów: 4, 1,2E04 % dysku."},
      {"a name with the figure's mark in it is said as it is",
       {"%1 i 50 %", "0,00 B", "0", "0", "0,00 %"},
       "Katalog %1 i 50 %: 0,00 B, plików: 0, podkatalogów: 0, 0,00 % dysku."},
      {"a lower bound ends with what it misses",
       {"src",
        "> 1,50 KB",
        "> 3",
        "> 1",
        "> 0,01 %",
        {"Katalogi, których nie udało się odczytać: 2",
         "Wpisy, które zniknęły podczas pomiaru: 1"}},
       "Katalog src: > 1,50 KB, plików: > 3, podkatalogów: > 1, > 0,01 % dysku. Katalogi, których "
       "nie udało się odczytać: 2. Wpisy, które zniknęły podczas pomiaru: 1."},
  };
  for (const SentenceCase& c : cases) {
    EXPECT_EQ(ReportSentence(c.figures), c.sentence) << c.what;
  }
}

}  // namespace
