// Asking a disk about many things at once: a slow share (each request a round trip to its
// server) serves requests from several threads side by side, so questions that do not depend on
// each other are spread over threads once the answers come slowly.
#pragma once

#include <cstddef>
#include <functional>

namespace platform {

// Calls `ask` once for each of 0 .. count-1, in no given order, and returns when all have
// returned. The calling thread asks alone while the answers come fast (a local disk, the system's
// cache); once they have taken a few milliseconds, threads made here for this call help (at most
// kMostHelpers; they share the caller's view of the mounts). A disk that does not answer at all
// keeps the calling thread, and the helpers it already had, until it does. `ask` may be called on
// several threads at once and must not throw.
void AskEach(std::size_t count, const std::function<void(std::size_t index)>& ask);

inline constexpr unsigned kMostHelpers = 15;

}  // namespace platform
