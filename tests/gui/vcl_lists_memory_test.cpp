// A list box of a huge directory's names, filled from names made on another thread as a listing
// is made on a disk thread, gives its memory back to the system when it is cleared, round after
// round; while it holds them, it holds little more than their bytes.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "gui/vcl_lists_support.h"
#include "support/ChildProcess.h"
#include "vcl/Classes.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

namespace {

using namespace std::chrono_literals;

constexpr int kNames = 150000;

// The process's anonymous resident memory, in MB: what its allocations hold in memory.
double ResidentMegabytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("RssAnon:", 0) == 0) return std::stod(line.substr(8)) / 1024;
  return -1;
}

// Names of several lengths, some longer than a short string holds, in no order, as a listing
// gives them.
std::vector<std::string> ListedNames() {
  static const char* const kPrefixes[] = {"", "Dokumenty ", "src-", "katalog-projektu-"};
  std::vector<std::string> names;
  for (int i = 0; i < kNames; ++i)
    names.push_back(kPrefixes[i % 4] + std::to_string((i * 7919LL) % kNames));
  return names;
}

// In a fresh process, so that what other tests left in memory counts for nothing.
TEST(ListMemory, AHugeListGivesItsMemoryBackWhenCleared) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizer's allocator keeps what is freed, to tell its later use";
#endif
  EXPECT_TRUE(testsupport::RunTestCopyWithin(120s, "ListMemoryChild.DISABLED_GoesBackToWhereItWas",
                                             [] { return true; }));
}

TEST(ListMemoryChild, DISABLED_GoesBackToWhereItWas) {
  Application->Initialize();  // as a program starts
  const auto host = vcltest::ShownHost(320, 260);
  auto* list = new TListBox(host.get());
  list->SetBounds(8, 8, 220, 200);
  list->Items()->Add("..");
  list->show();
  QApplication::processEvents();
  const double before = ResidentMegabytes();
  ASSERT_GT(before, 0) << "no RssAnon in /proc/self/status: nothing to compare";
  for (int round = 0; round < 2; ++round) {
    TStringList texts;
    {
      std::vector<std::string> names;
      std::thread([&names] { names = ListedNames(); }).join();  // a disk thread's listing
      for (const std::string& name : names) texts.Add(name);
    }
    texts.Sort();
    texts.Insert(0, "..");
    list->Items()->BeginUpdate();
    list->Items()->Clear();
    list->Items()->AddStrings(texts);
    list->Items()->EndUpdate();
    texts.Clear();
    list->SetItemIndex(kNames / 2);
    list->repaint();
    ASSERT_EQ(list->Items()->Count(), kNames + 1);
    const double holding = ResidentMegabytes();
    // The names' bytes and a string for each: about 6 MB; a widget item of its own for each
    // name took about 45 MB.
    EXPECT_LT(holding - before, 20) << "round " << round;

    list->Items()->Clear();  // the list leaves the directory
    list->Items()->Add("..");
    QApplication::processEvents();
    const double after = ResidentMegabytes();
    std::printf("round %d: %.0f MB before, %.0f MB holding the names, %.0f MB after\n", round,
                before, holding, after);
    // What glibc keeps of the names unless told to give it back: 10 MB and more from the second
    // round on.
    EXPECT_LT(after - before, 5) << "round " << round;
  }
}

}  // namespace
