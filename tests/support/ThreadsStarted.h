// Counts the threads that this process starts, every one of them (std::thread, Qt's, the C
// library's), by standing in for pthread_create. Only a program that links ThreadsStarted.cpp
// counts; it must not run under ThreadSanitizer, which stands in for pthread_create itself.
#pragma once

namespace testsupport {

// The threads started since the process began.
long ThreadsStarted();

}  // namespace testsupport
