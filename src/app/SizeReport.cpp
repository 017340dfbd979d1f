#include "app/SizeReport.h"

#include <mutex>
#include <unordered_map>
#include <utility>

#include "platform/BlockingDiskCalls.h"
#include "platform/DirSearch.h"
#include "platform/Drives.h"
#include "platform/Paths.h"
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

// The subdirectories of `target` in the directory list's order, with the figures of their trees
// and their icons, decided here with the measuring so that the grid's drawing asks no disk.
std::vector<SubdirSize> SortedSubdirs(const std::string& target,
                                      const platform::WalkBreakdown& breakdown) {
  TStringList names;
  // names in one directory differ
  std::unordered_map<std::string, platform::WalkFigures> totals;
  for (const platform::SubtreeTotals& subdir : breakdown.Subdirs) {
    names.Add(subdir.Name);
    totals.emplace(subdir.Name, subdir.Totals);
  }
  names.Sort();
  std::vector<SubdirSize> subdirs;
  subdirs.reserve(static_cast<std::size_t>(names.Count()));
  const platform::DirectoryIcons icons;
  for (int i = 0; i < names.Count(); ++i) {
    const std::string name = names.Strings(i);
    subdirs.push_back({name, totals[name], icons.Of(platform::SubdirectoryPath(target, name))});
  }
  return subdirs;
}

// One walk of the target gives its totals and, when asked, each subdirectory's bytes.
void MeasureTree(const SizeReportRequest& request, const std::atomic<bool>* cancel,
                 platform::WalkProgress* progress, SizeReport& report) {
  platform::WalkBreakdown breakdown;
  SumDirectory(request.Target, report.Totals, cancel, request.WithSubdirs ? &breakdown : nullptr,
               progress);
  if (request.WithSubdirs && !Cancelled(cancel))
    report.Subdirs = SortedSubdirs(request.Target, breakdown);
}

// A drive figure of the target, else of the list's directory when the target cannot be asked.
std::int64_t DiskFigure(std::int64_t (*query)(int, const std::string&),
                        const SizeReportRequest& request) {
  const std::int64_t figure = query(request.DriveNumber, request.Target);
  if (figure >= 0 || request.ListDirectory.empty() || request.ListDirectory == request.Target)
    return figure;
  return query(request.DriveNumber, request.ListDirectory);
}

}  // namespace

SizeReport MeasureSizeReport(const SizeReportRequest& request, const std::atomic<bool>* cancel,
                             platform::WalkProgress* progress) {
  SizeReport report;
  // The flag lives as long as the call (the ticket goes first); the gate only reads it.
  const std::shared_ptr<const std::atomic<bool>> stop(std::shared_ptr<void>(), cancel);
  const platform::DiskTicket asked = platform::BeginDiskCallBlocking(request.Target, stop);
  if (!asked) return report;  // told to stop while the disk was stuck
  // Both queries come before the walk, as the report has always made them.
  report.Capacity = DiskFigure(platform::DiskSize, request);
  if (Cancelled(cancel)) return report;
  report.FreeSpace = DiskFigure(platform::DiskFree, request);
  if (Cancelled(cancel)) return report;
  MeasureTree(request, cancel, progress, report);
  return report;
}

void SumDirectory(const std::string& path, platform::WalkFigures& totals,
                  const std::atomic<bool>* cancel, platform::WalkBreakdown* breakdown,
                  platform::WalkProgress* progress) {
  CallWalkHook(path);
  platform::WalkOptions options;
  options.Cancel = cancel;
  options.Breakdown = breakdown;
  options.Progress = progress;
  platform::WalkTree(path, totals, options);
}

std::vector<std::string> SubdirectoryNames(const std::string& dir) {
  std::vector<std::string> names;
  platform::DirSearch search;
  if (!search.Open(dir, platform::DirSearch::Detail::Kinds)) return names;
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
