#include "support/FailingAllocation.h"

#include <cstdlib>
#include <new>

namespace testsupport {

namespace {

constinit thread_local bool t_failNext = false;

void* Allocate(std::size_t size) {
  if (t_failNext) {
    t_failNext = false;
    throw std::bad_alloc();
  }
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}

}  // namespace

void FailNextAllocation() {
  t_failNext = true;
}

void AllocateNormally() {
  t_failNext = false;
}

}  // namespace testsupport

// Every form but the aligned ones, so that whatever one of them allocates the matching one frees
// (the sanitizers check that the two agree; the aligned forms keep theirs, as a pair).
void* operator new(std::size_t size) {
  return testsupport::Allocate(size);
}
void* operator new[](std::size_t size) {
  return testsupport::Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return testsupport::Allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void operator delete(void* memory) noexcept {
  std::free(memory);
}
void operator delete[](void* memory) noexcept {
  std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
  std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
  std::free(memory);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept {
  std::free(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept {
  std::free(memory);
}
