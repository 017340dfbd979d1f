// Makes an allocation fail on purpose, to show what an out-of-memory error leaves behind. Linking
// this replaces the program's operator new and delete (with ones that call malloc and free).
#pragma once

namespace testsupport {

// The next allocation by operator new on the calling thread throws std::bad_alloc (one only).
void FailNextAllocation();
// Forgets a failure asked for on the calling thread that has not happened.
void AllocateNormally();

}  // namespace testsupport
