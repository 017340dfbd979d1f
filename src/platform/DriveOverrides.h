// The drives' test seam as it stands, for the drive files: a question that the seam answers is
// answered from it before the machine is asked. Tests set it through Drives.h.
#pragma once

#include "platform/Drives.h"

namespace platform {

// A copy taken under the lock: the seam's functions then run without it, so that they may take
// their time or ask the drives themselves.
DriveOverrides CurrentOverrides();

}  // namespace platform
