/*
 * Joins three figures of a walk with spaces, as in "2571 5 4".
 */
#include "support/TotalsText.h"

namespace testsupport {

std::string Text(const platform::WalkFigures& totals) {
  return std::to_string(totals.Bytes) + " " + std::to_string(totals.Files) + " " +
         std::to_string(totals.Dirs);
}

}  // namespace testsupport
