#include "platform/Memory.h"

#include <malloc.h>

#include <mutex>

namespace platform {

namespace {

// glibc's own starting values, kept from growing.
constexpr int kFromTheSystem = 128 * 1024;

}  // namespace

void KeepFreedMemoryReturnable() {
  static std::once_flag once;
  std::call_once(once, [] {
    mallopt(M_MMAP_THRESHOLD, kFromTheSystem);
    mallopt(M_TRIM_THRESHOLD, kFromTheSystem);
    mallopt(M_MXFAST, 0);  // no blocks set aside unmerged (the per-thread cache stays)
  });
}

void ReleaseFreedMemory() {
  // glibc trims every arena, and hands back the free pages inside them, not only the top.
  malloc_trim(0);
}

}  // namespace platform
