// How the window shows a report's figures: which of the two sizes (the listed size or the space
// taken on disk), the mark of a figure that misses part of the tree, and the order of the
// subdirectories in the grid and the bars.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/SizeReport.h"
#include "platform/WalkFigures.h"

// Which size every figure of a report shows.
enum class SizeRule {
  Listed,  // the files' listed sizes, as a directory listing gives them (the default)
  OnDisk   // the space the files and directories take on disk, as du counts it
};

// The size the rule shows of `figures`.
std::int64_t ShownBytes(const platform::WalkFigures& figures, SizeRule rule);

// Whether `figures` miss part of their tree: a directory could not be read, or entries vanished
// while the walk went by. Their sizes and counts are then lower bounds.
bool IsLowerBound(const platform::WalkFigures& figures);
// `text` as a lower bound ("> 12.40 GB") when `lowerBound`, else as it is.
std::string MarkedText(const std::string& text, bool lowerBound);
// What a lower bound misses, one line for each kind that it misses ("Katalogi, których nie udało
// się odczytać: 2"); none when it misses nothing.
std::vector<std::string> MissingLines(const platform::WalkFigures& figures);

// The order of the subdirectories in the grid and the bars.
enum class SubdirOrder {
  ByName,        // the directory list's order, the default
  LargestFirst,  // by the shown size, then by name
  SmallestFirst
};

// `byName` (in the directory list's order) in `order`, by the sizes that `rule` shows;
// subdirectories of equal size keep their order by name.
std::vector<SubdirSize> InOrder(std::vector<SubdirSize> byName, SubdirOrder order, SizeRule rule);
