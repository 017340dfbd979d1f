/*
 * Measures a drive and a directory tree, checking an optional cancel flag between the steps.
 * MeasureSizeReport queries the drive, then MeasureTree walks the target through SumDirectory, and
 * SortedSubdirs turns the walk's breakdown into an ordered list. The walk hook is the one piece of
 * state shared between calls, and a mutex guards it.
 */
#include "app/SizeReport.h"

#include <mutex>
#include <unordered_map>
#include <utility>

#include "platform/DirSearch.h"
#include "platform/Drives.h"
#include "vcl/Classes.h"

namespace {

std::mutex g_walkHookMutex;
std::function<void(const std::string&)> g_walkHook;

// A null pointer means the work cannot be cancelled. Relaxed order is enough because the flag
// announces no other data.
bool Cancelled(const std::atomic<bool>* cancel) {
  return cancel != nullptr && cancel->load(std::memory_order_relaxed);
}

void CallWalkHook(const std::string& path) {
  // The hook is copied under the lock but called after its release, so a hook that blocks does not
  // hold up SetWalkHook, and one that calls SetWalkHook does not deadlock.
  std::function<void(const std::string&)> hook;
  {
    std::lock_guard<std::mutex> lock(g_walkHookMutex);
    hook = g_walkHook;
  }
  if (hook) hook(path);
}

// The target's subdirectories in the directory list's order, with the sizes of their trees.
std::vector<SubdirSize> SortedSubdirs(const platform::WalkBreakdown& breakdown) {
  TStringList names;
  // Sorting reorders only the names, so this map leads from each name back to its bytes.
  std::unordered_map<std::string, std::int64_t> bytes;  // names in one directory differ
  for (const platform::SubtreeTotals& subdir : breakdown.Subdirs) {
    names.Add(subdir.Name);
    bytes.emplace(subdir.Name, subdir.Totals.Bytes);
  }
  names.Sort();
  std::vector<SubdirSize> subdirs;
  subdirs.reserve(static_cast<std::size_t>(names.Count()));
  for (int i = 0; i < names.Count(); ++i) {
    const std::string name = names.Strings(i);
    subdirs.push_back({name, bytes[name]});
  }
  return subdirs;
}

// One walk of the target gives its totals and, when asked, each subdirectory's bytes.
void MeasureTree(const SizeReportRequest& request, const std::atomic<bool>* cancel,
                 SizeReport& report) {
  platform::WalkBreakdown breakdown;
  SumDirectory(request.Target, report.Totals, cancel, request.WithSubdirs ? &breakdown : nullptr);
  // After a cancellation Subdirs stays empty, while Totals keeps whatever the walk had added.
  if (request.WithSubdirs && !Cancelled(cancel)) report.Subdirs = SortedSubdirs(breakdown);
}

}  // namespace

SizeReport MeasureSizeReport(const SizeReportRequest& request, const std::atomic<bool>* cancel) {
  SizeReport report;
  // Both queries come before the walk, as the report has always made them.
  report.Capacity = platform::DiskSize(request.DriveNumber, request.Target);
  if (Cancelled(cancel)) return report;
  report.FreeSpace = platform::DiskFree(request.DriveNumber, request.Target);
  if (Cancelled(cancel)) return report;
  MeasureTree(request, cancel, report);
  return report;
}

void SumDirectory(const std::string& path, platform::WalkTotals& totals,
                  const std::atomic<bool>* cancel, platform::WalkBreakdown* breakdown) {
  CallWalkHook(path);
  platform::WalkOptions options;
  options.Cancel = cancel;
  options.Breakdown = breakdown;
  platform::WalkTree(path, totals, options);
}

std::vector<std::string> SubdirectoryNames(const std::string& dir) {
  std::vector<std::string> names;
  platform::DirSearch search;
  // A directory that cannot be opened gives the same empty list as one without subdirectories.
  if (!search.Open(dir)) return names;
  platform::DirEntry entry;
  while (search.Next(entry)) {
    if (entry.Name != "." && entry.Name != ".." && entry.IsDirectory) {
      names.emplace_back(entry.Name);
    }
  }
  search.Close();
  return names;
}

void SetWalkHook(std::function<void(const std::string& path)> hook) {
  std::lock_guard<std::mutex> lock(g_walkHookMutex);
  // A walk that has already copied the previous hook may still call it after this returns.
  g_walkHook = std::move(hook);
}
