#include "platform/ManyQuestions.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <system_error>
#include <thread>
#include <vector>

namespace platform {

namespace {

// Answers that took this long together come from a disk that waits on something (a server, a
// spinning disk), not from memory: more requests in flight bring them sooner.
constexpr auto kSlowAnswers = std::chrono::milliseconds(2);

}  // namespace

void AskEach(std::size_t count, const std::function<void(std::size_t index)>& ask) {
  std::atomic<std::size_t> next{0};
  const auto askOn = [&next, count, &ask] {
    for (std::size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < count;) ask(i);
  };
  std::vector<std::thread> helpers;
  bool hired = false;
  const auto began = std::chrono::steady_clock::now();
  for (std::size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < count;) {
    ask(i);
    const std::size_t left = count - std::min(count, next.load(std::memory_order_relaxed));
    if (hired || left == 0 || std::chrono::steady_clock::now() - began < kSlowAnswers) continue;
    hired = true;
    try {
      while (helpers.size() < std::min<std::size_t>(left, kMostHelpers))
        helpers.emplace_back(askOn);
    } catch (const std::system_error&) {
      // No more threads to be had: those there are ask the rest.
    }
  }
  for (std::thread& helper : helpers) helper.join();
}

}  // namespace platform
