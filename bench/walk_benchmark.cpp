// Per-entry cost of the walk engine and the directory search, on trees this program builds in
// a temporary directory: a wide tree of small directories, one large directory, and a tree whose
// every file has a second name in a copy of it (as cp -al makes), with each file of several links
// counted once (/0) and at each link (/1); and what the running figures cost, as the ratio of the
// walk with them to the walk without ("with/without").
//
//   build-*/bench/walk_benchmark [--benchmark_filter=...]
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "platform/DirSearch.h"
#include "platform/TreeWalk.h"

namespace {

struct Trees {
  std::string Top;  // ends in '/'
  std::string Wide;
  std::string Large;
  std::string Linked;
  std::int64_t WideEntries = 0;
  std::int64_t LargeEntries = 0;
  std::int64_t LinkedEntries = 0;

  Trees() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/varnelo-walk-bench-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!mkdtemp(name.data())) std::abort();
    Top = std::string(name.data()) + "/";
    Wide = Top + "wide/";
    Large = Top + "large/";
    mkdir(Wide.c_str(), 0755);
    mkdir(Large.c_str(), 0755);
    // 40 x 25 directories of 20 files each: 20,000 files in 1,040 directories.
    for (int a = 0; a < 40; ++a) {
      std::string da = Wide + "d" + std::to_string(a) + "/";
      mkdir(da.c_str(), 0755);
      ++WideEntries;
      for (int b = 0; b < 25; ++b) {
        std::string db = da + "sub" + std::to_string(b) + "/";
        mkdir(db.c_str(), 0755);
        ++WideEntries;
        for (int f = 0; f < 20; ++f) WideEntries += MakeFile(db + "file" + std::to_string(f), f);
      }
    }
    for (int f = 0; f < 50000; ++f)
      LargeEntries += MakeFile(Large + "entry-" + std::to_string(f) + ".dat", f % 4096);
    // 100 directories of 200 files, and the same again made of second names of those files.
    Linked = Top + "linked/";
    mkdir(Linked.c_str(), 0755);
    for (const char* copy : {"first/", "second/"}) {
      mkdir((Linked + copy).c_str(), 0755);
      for (int d = 0; d < 100; ++d) mkdir((Linked + copy + std::to_string(d)).c_str(), 0755);
    }
    for (int d = 0; d < 100; ++d) {
      for (int f = 0; f < 200; ++f) {
        const std::string file = std::to_string(d) + "/f" + std::to_string(f);
        LinkedEntries += MakeFile(Linked + "first/" + file, f);
        if (link((Linked + "first/" + file).c_str(), (Linked + "second/" + file).c_str()) != 0)
          std::abort();
        ++LinkedEntries;
      }
    }
  }

  // FTW_DEPTH visits a directory after its contents, which remove needs because it deletes only
  // empty directories. FTW_PHYS keeps the traversal from following symbolic links. At most 16
  // directories are held open at once.
  ~Trees() {
    nftw(
        Top.c_str(), [](const char* path, const struct stat*, int, FTW*) { return remove(path); },
        16, FTW_DEPTH | FTW_PHYS);
  }

  // Returns 1 so that callers can add the result to their entry counter. ftruncate sets the length
  // without writing any data.
  static int MakeFile(const std::string& path, off_t size) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0 || ftruncate(fd, size) != 0) std::abort();
    close(fd);
    return 1;
  }
};

// The trees are built on the first call and shared by the benchmarks after that, so the set-up
// stays outside their timed loops. The destructor runs at normal program exit.
Trees& TheTrees() {
  static Trees trees;
  return trees;
}

void WalkWideTree(benchmark::State& state) {
  Trees& trees = TheTrees();
  for (auto _ : state) {
    platform::WalkFigures totals;
    platform::WalkTree(trees.Wide, totals);
    benchmark::DoNotOptimize(totals);
  }
  state.SetItemsProcessed(state.iterations() * trees.WideEntries);
}
BENCHMARK(WalkWideTree)->Unit(benchmark::kMillisecond);

void WalkLargeDirectory(benchmark::State& state) {
  Trees& trees = TheTrees();
  for (auto _ : state) {
    platform::WalkFigures totals;
    platform::WalkTree(trees.Large, totals);
    benchmark::DoNotOptimize(totals);
  }
  state.SetItemsProcessed(state.iterations() * trees.LargeEntries);
}
BENCHMARK(WalkLargeDirectory)->Unit(benchmark::kMillisecond);

void WalkLinkedTree(benchmark::State& state) {
  Trees& trees = TheTrees();
  platform::WalkOptions options;
  options.Links = state.range(0) == 0 ? platform::LinkRule::Once : platform::LinkRule::EveryLink;
  for (auto _ : state) {
    platform::WalkFigures totals;
    platform::WalkTree(trees.Linked, totals, options);
    benchmark::DoNotOptimize(totals);
  }
  state.SetItemsProcessed(state.iterations() * trees.LinkedEntries);
}
BENCHMARK(WalkLinkedTree)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same tree walked without and with the progress record, in turns (which one goes first
// alternates), so that both meet the same machine. The counters are the ratios of their times:
// elapsed, and the CPU time of all the walk's threads (which a busy machine disturbs less).
void ProgressCost(benchmark::State& state, const std::string& tree) {
  using Clock = std::chrono::steady_clock;
  struct Spent {
    Clock::duration Elapsed{};
    std::clock_t Cpu = 0;
  } without, with;
  bool withFirst = false;
  const auto walk = [&tree, &state](bool progress, Spent& spent) {
    platform::WalkProgress record;
    platform::WalkOptions options;
    options.Threads = static_cast<unsigned>(state.range(0));
    if (progress) options.Progress = &record;
    platform::WalkFigures totals;
    const auto start = Clock::now();
    const std::clock_t cpu = std::clock();
    platform::WalkTree(tree, totals, options);
    spent.Cpu += std::clock() - cpu;
    spent.Elapsed += Clock::now() - start;
    benchmark::DoNotOptimize(totals);
  };
  for (auto _ : state) {
    walk(withFirst, withFirst ? with : without);
    walk(!withFirst, withFirst ? without : with);
    withFirst = !withFirst;
  }
  state.counters["with/without"] =
      std::chrono::duration<double>(with.Elapsed) / std::chrono::duration<double>(without.Elapsed);
  state.counters["cpu with/without"] =
      static_cast<double>(with.Cpu) / static_cast<double>(without.Cpu);
}

void ProgressCostWideTree(benchmark::State& state) {
  ProgressCost(state, TheTrees().Wide);
}
void ProgressCostLargeDirectory(benchmark::State& state) {
  ProgressCost(state, TheTrees().Large);
}
// Threads: 1, and as many as the machine suits (0).
BENCHMARK(ProgressCostWideTree)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(ProgressCostLargeDirectory)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(3);

void SearchLargeDirectory(benchmark::State& state) {
  Trees& trees = TheTrees();
  for (auto _ : state) {
    platform::DirSearch search;
    platform::DirEntry entry;
    std::int64_t bytes = 0;
    if (search.Open(trees.Large))
      while (search.Next(entry)) bytes += entry.Size;
    // Using the sum keeps the compiler from dropping the reads of entry.Size.
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(state.iterations() * trees.LargeEntries);
}
BENCHMARK(SearchLargeDirectory)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
