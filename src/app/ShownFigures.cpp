/*
 * Turns a walk's figures into what the window shows, keeping no state between calls. InOrder
 * compares sizes through ShownBytes, so the order follows the same rule as the figures.
 * IsLowerBound and MissingLines test the same two counts; a new kind of miss has to be added to
 * both.
 */
#include "app/ShownFigures.h"

#include <algorithm>
#include <utility>

#include "app/SizeText.h"
#include "vcl/Translation.h"

std::int64_t ShownBytes(const platform::WalkFigures& figures, SizeRule rule) {
  return rule == SizeRule::OnDisk ? figures.DiskBytes : figures.Bytes;
}

bool IsLowerBound(const platform::WalkFigures& figures) {
  return figures.Unreadable > 0 || figures.Vanished > 0;
}

std::string MarkedText(const std::string& text, bool lowerBound) {
  return lowerBound ? "> " + text : text;
}

std::vector<std::string> MissingLines(const platform::WalkFigures& figures) {
  std::vector<std::string> lines;
  if (figures.Unreadable > 0) {
    lines.push_back(WithArgs(Translate("TForm1", "Katalogi, których nie udało się odczytać: %1"),
                             {CountText(figures.Unreadable)}));
  }
  if (figures.Vanished > 0) {
    lines.push_back(WithArgs(Translate("TForm1", "Wpisy, które zniknęły podczas pomiaru: %1"),
                             {CountText(figures.Vanished)}));
  }
  return lines;
}

// ByName does no sorting: it relies on the caller's list already being in that order.
std::vector<SubdirSize> InOrder(std::vector<SubdirSize> byName, SubdirOrder order, SizeRule rule) {
  if (order == SubdirOrder::ByName) return byName;
  const bool largestFirst = order == SubdirOrder::LargestFirst;
  std::stable_sort(byName.begin(), byName.end(),
                   [rule, largestFirst](const SubdirSize& a, const SubdirSize& b) {
                     const std::int64_t left = ShownBytes(a.Totals, rule);
                     const std::int64_t right = ShownBytes(b.Totals, rule);
                     // Strict comparisons make equal sizes tie, and the stable sort keeps ties in
                     // name order both ways: a=5, b=9, c=5 gives b, a, c or a, c, b.
                     return largestFirst ? left > right : left < right;
                   });
  return byName;
}
