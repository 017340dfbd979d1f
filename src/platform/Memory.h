// The process's memory as the C library keeps it.
#pragma once

#include <cstddef>

namespace platform {

// A structure of at least this many entries is large enough that letting it go is worth giving
// the memory back (ReleaseFreedMemory): a directory list of a hundred thousand names, say.
inline constexpr std::size_t kManyEntries = 10000;

// Sets the C library's allocator up so that what any thread frees can go back to the system:
// large blocks (from 128 KB) always come from the system and go back to it when freed, however
// large the blocks freed before (glibc otherwise raises that bound to the largest block freed,
// up to 32 MB, and keeps such blocks from then on), and small blocks merge as they are freed,
// so that the pool of a disk thread that built a huge listing shrinks once the listing goes.
// Once, at the start of a program that holds large lists; calling it again changes nothing.
void KeepFreedMemoryReturnable();

// Gives the memory that the program has freed back to the system. The C library keeps freed
// memory for later allocations, in one pool per thread that allocated it (the GUI thread's, each
// disk thread's), and returns it only when asked: after a huge listing is dropped the process
// would otherwise stay as large as it was with the listing. Takes a few milliseconds; for after
// a large structure has been let go, not for every free.
void ReleaseFreedMemory();

}  // namespace platform
