#include "app/SizeReport.h"

#include <mutex>
#include <utility>

#include "platform/DirSearch.h"
#include "platform/Drives.h"
#include "vcl/Classes.h"

namespace {

std::mutex g_walkHookMutex;
std::function<void(const std::string&)> g_walkHook;

bool Cancelled(const std::atomic<bool>* cancel) {
  return cancel != nullptr && cancel->load(std::memory_order_relaxed);
}

void CallWalkHook(const std::string& path) {
  std::function<void(const std::string&)> hook;
  {
    std::lock_guard<std::mutex> lock(g_walkHookMutex);
    hook = g_walkHook;
  }
  if (hook) hook(path);
}

// The target's subdirectories in the directory list's order, each walked by itself.
std::vector<SubdirSize> MeasureSubdirs(const std::string& target, const std::atomic<bool>* cancel) {
  TStringList names;
  for (const std::string& name : SubdirectoryNames(target)) names.Add(name);
  names.Sort();
  std::vector<SubdirSize> subdirs;
  for (int i = 0; i < names.Count() && !Cancelled(cancel); ++i) {
    platform::WalkTotals totals;
    SumDirectory(target + names.Strings(i) + "/", totals, cancel);
    subdirs.push_back({names.Strings(i), totals.Bytes});
  }
  return subdirs;
}

// Every walk of a report: the target's totals and, when asked, each subdirectory's bytes.
void MeasureTree(const SizeReportRequest& request, const std::atomic<bool>* cancel,
                 SizeReport& report) {
  SumDirectory(request.Target, report.Totals, cancel);
  if (request.WithSubdirs && !Cancelled(cancel)) {
    report.Subdirs = MeasureSubdirs(request.Target, cancel);
  }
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
                  const std::atomic<bool>* cancel) {
  CallWalkHook(path);
  platform::WalkOptions options;
  options.Cancel = cancel;
  platform::WalkTree(path, totals, options);
}

std::vector<std::string> SubdirectoryNames(const std::string& dir) {
  std::vector<std::string> names;
  platform::DirSearch search;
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
  g_walkHook = std::move(hook);
}
