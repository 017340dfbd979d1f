#include "support/ThreadsStarted.h"

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

std::atomic<long> g_started{0};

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

}  // namespace

// Every library of the process that starts a thread calls this one: the program's own symbols
// come first in the dynamic linker's search.
extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*),
                              void* arg) noexcept {
  const int result = RealCreate()(thread, attr, start, arg);
  if (result == 0) g_started.fetch_add(1, std::memory_order_relaxed);
  return result;
}

namespace testsupport {

long ThreadsStarted() {
  return g_started.load(std::memory_order_relaxed);
}

}  // namespace testsupport
