#include "support/ThreadsStarted.h"

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

std::atomic<long> g_started{0};
std::atomic<long> g_startedByQt{0};

using CreateThread = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

// The C library's own pthread_create, found past this program's.
CreateThread RealCreate() {
  static const CreateThread real = [] {
    auto* found = reinterpret_cast<CreateThread>(dlsym(RTLD_NEXT, "pthread_create"));
    if (found == nullptr) {
      std::fprintf(stderr, "ThreadsStarted: no pthread_create to hand the threads to\n");
      std::abort();
    }
    return found;
  }();
  return real;
}

// A thread that begins in Qt's own code (QThread's start, for its thread pools).
bool StartsInQt(void* (*start)(void*)) {
  Dl_info info{};
  return dladdr(reinterpret_cast<void*>(start), &info) != 0 && info.dli_fname != nullptr &&
         std::strstr(info.dli_fname, "libQt6") != nullptr;
}

}  // namespace

// Every library of the process that starts a thread calls this one: the program's own symbols
// come first in the dynamic linker's search.
extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*),
                              void* arg) noexcept {
  const int result = RealCreate()(thread, attr, start, arg);
  if (result == 0) (StartsInQt(start) ? g_startedByQt : g_started).fetch_add(1);
  return result;
}

namespace testsupport {

long ThreadsStarted() {
  return g_started.load();
}

long QtThreadsStarted() {
  return g_startedByQt.load();
}

}  // namespace testsupport
