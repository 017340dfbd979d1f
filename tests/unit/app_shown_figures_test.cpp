// How a report's figures are shown: the size each rule takes, the mark of a lower bound and what
// it misses, and the order of the subdirectories.
#include "app/ShownFigures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Sets just the fields these tests read. With the last two arguments left out nothing was missed,
// so the figure is exact.
platform::WalkFigures Figures(std::int64_t bytes, std::int64_t diskBytes,
                              std::int32_t unreadable = 0, std::int32_t vanished = 0) {
  platform::WalkFigures figures;
  figures.Bytes = bytes;
  figures.DiskBytes = diskBytes;
  figures.Unreadable = unreadable;
  figures.Vanished = vanished;
  return figures;
}

// A sparse file is the clearest case: 100 * 2^30 bytes listed against 10 * 2^20 on disk, so a
// mixed-up rule cannot pass. The LL is needed because 100 << 30 does not fit an int.
TEST(ShownFigures, EachRuleShowsItsOwnSize) {
  const platform::WalkFigures sparse = Figures(100LL << 30, 10 << 20);
  EXPECT_EQ(ShownBytes(sparse, SizeRule::Listed), 100LL << 30);
  EXPECT_EQ(ShownBytes(sparse, SizeRule::OnDisk), 10 << 20);
}

// Either count alone is enough for the mark, and each count above zero gives its own line,
// unreadable directories before vanished entries.
TEST(ShownFigures, OnlyAFigureThatMissesSomethingIsALowerBoundAndSaysWhat) {
  struct Case {
    std::int32_t unreadable, vanished;
    bool lowerBound;
    std::vector<std::string> missing;
  };
  const Case cases[] = {
      {0, 0, false, {}},
      {2, 0, true, {"Katalogi, których nie udało się odczytać: 2"}},
      {0, 1, true, {"Wpisy, które zniknęły podczas pomiaru: 1"}},
      {3,
       4,
       true,
       {"Katalogi, których nie udało się odczytać: 3", "Wpisy, które zniknęły podczas pomiaru: 4"}},
  };
  for (const Case& c : cases) {
    const platform::WalkFigures figures = Figures(5, 4096, c.unreadable, c.vanished);
    // Names the row in every failure below, as the four rows share the same checks.
    SCOPED_TRACE(std::to_string(c.unreadable) + " unreadable, " + std::to_string(c.vanished) +
                 " vanished");
    EXPECT_EQ(IsLowerBound(figures), c.lowerBound);
    EXPECT_EQ(MissingLines(figures), c.missing);
    // The mark is put before a finished text, which is otherwise left as it is.
    EXPECT_EQ(MarkedText("12.40 GB", IsLowerBound(figures)),
              c.lowerBound ? "> 12.40 GB" : "12.40 GB");
  }
}

// Reduces a list to its names, so that an order can be compared at once.
std::vector<std::string> Names(const std::vector<SubdirSize>& subdirs) {
  std::vector<std::string> names;
  for (const SubdirSize& subdir : subdirs) names.push_back(subdir.Name);
  return names;
}

// Alpha and gamma tie at 300 under both rules and keep their name order in both directions, so
// largest first is not simply smallest first reversed.
TEST(ShownFigures, SubdirectoriesGoByNameOrByTheShownSizeWithTiesKeptByName) {
  // In name order; the image is large listed and small on disk, the tiny files the other way.
  const std::vector<SubdirSize> byName = {{"Alpha", Figures(300, 300), {}},
                                          {"beta", Figures(10, 40960), {}},
                                          {"gamma", Figures(300, 300), {}},
                                          {"image", Figures(1000, 8), {}}};
  using Order = std::vector<std::string>;
  EXPECT_EQ(Names(InOrder(byName, SubdirOrder::ByName, SizeRule::Listed)),
            (Order{"Alpha", "beta", "gamma", "image"}));
  // Listed sizes are 1000, 300, 300 and 10.
  EXPECT_EQ(Names(InOrder(byName, SubdirOrder::LargestFirst, SizeRule::Listed)),
            (Order{"image", "Alpha", "gamma", "beta"}));
  EXPECT_EQ(Names(InOrder(byName, SubdirOrder::SmallestFirst, SizeRule::Listed)),
            (Order{"beta", "Alpha", "gamma", "image"}));
  // On disk beta leads with 40960 and image comes last with 8, the opposite of their listed
  // places.
  EXPECT_EQ(Names(InOrder(byName, SubdirOrder::LargestFirst, SizeRule::OnDisk)),
            (Order{"beta", "Alpha", "gamma", "image"}));
  EXPECT_EQ(Names(InOrder(byName, SubdirOrder::SmallestFirst, SizeRule::OnDisk)),
            (Order{"image", "Alpha", "gamma", "beta"}));
}

}  // namespace
