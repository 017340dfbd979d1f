// The totals of a walk as one comparable text.
#pragma once

#include <string>

#include "platform/TreeWalk.h"

namespace testsupport {

// "bytes files directories".
std::string Text(const platform::WalkFigures& totals);

}  // namespace testsupport
