// Counts the threads that this process starts (std::thread, Qt's, the C library's), by standing
// in for pthread_create. Only a program that links ThreadsStarted.cpp counts; it must not run
// under ThreadSanitizer, which stands in for pthread_create itself.
#pragma once

namespace testsupport {

// The threads started since the process began, Qt's own left out: the workers its painting and
// image code start in its thread pools (drawing a scroll bar may add one). Every thread of the
// program itself, and of the libraries it calls besides Qt, counts.
long ThreadsStarted();
// The threads that Qt started for itself.
long QtThreadsStarted();

}  // namespace testsupport
