// What the window benchmarks share: the process's CPU time (every thread) and the wall time,
// taken together, and the median of a run's samples.
#pragma once

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace bench {

struct Sample {
  double Cpu = 0;
  double Wall = 0;
};

inline Sample Now() {
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return Sample{
      seconds(usage.ru_utime) + seconds(usage.ru_stime),
      std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count()};
}

inline Sample Since(const Sample& before) {
  const Sample now = Now();
  return Sample{now.Cpu - before.Cpu, now.Wall - before.Wall};
}

inline double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace bench
