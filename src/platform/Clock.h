// The system clock as the program shows it: in the user's time zone.
#pragma once

namespace platform {

// This year by the local calendar (the one the user's time zone gives).
int CurrentYear();

}  // namespace platform
