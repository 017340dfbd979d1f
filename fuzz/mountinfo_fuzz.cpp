// The mount table's parser on any text: every entry it yields has an absolute mount point, an
// entry written back in the table's own escaped form reads back the same, and the drive list made
// from the entries starts with "/" and holds each file system once.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "FuzzCheck.h"
#include "platform/Drives.h"

namespace {

using platform::MountEntry;

// The kernel's escaping of a field: blank, tab, newline and backslash as \ooo.
std::string Escaped(const std::string& field) {
  std::string out;
  for (char c : field) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\\') {
      char octal[5];
      std::snprintf(octal, sizeof octal, "\\%03o", static_cast<unsigned char>(c));
      out += octal;
    } else {
      out += c;
    }
  }
  return out;
}

// One table line for `m`, with optional fields, as the kernel writes it.
std::string LineOf(const MountEntry& m) {
  return "36 35 " + std::to_string(m.Major) + ":" + std::to_string(m.Minor) + " " +
         Escaped(m.Root) + " " + Escaped(m.MountPoint) + " rw,noatime shared:1 master:2 - " +
         Escaped(m.FsType) + " " + Escaped(m.Source) + " rw\n";
}

bool SameEntry(const MountEntry& a, const MountEntry& b) {
  return a.MountPoint == b.MountPoint && a.FsType == b.FsType && a.Source == b.Source &&
         a.Major == b.Major && a.Minor == b.Minor && a.Root == b.Root;
}

void CheckEntry(const MountEntry& m) {
  const std::string& point = m.MountPoint;
  FUZZ_CHECK(!point.empty() && point[0] == '/', fuzz::Shown(point));
  FUZZ_CHECK(point == "/" || point.back() != '/', fuzz::Shown(point));
  FUZZ_CHECK(!m.FsType.empty() && !m.Source.empty() && !m.Root.empty(), fuzz::Shown(point));
  const std::vector<MountEntry> again = platform::ParseMountInfo(LineOf(m));
  FUZZ_CHECK(again.size() == 1 && SameEntry(again[0], m), fuzz::Shown(LineOf(m)));
}

using SourceKey = std::tuple<unsigned, unsigned, std::string>;

SourceKey KeyOf(const MountEntry& m) {
  return {m.Major, m.Minor, m.Source};
}

// Each drive but "/" is a visible mount (the last one on its point) of a file system that is
// neither mounted on "/" nor behind another drive, and is the whole file system where the
// table mounts it whole.
void CheckDrives(const std::vector<MountEntry>& entries, const std::vector<std::string>& drives) {
  FUZZ_CHECK(!drives.empty() && drives[0] == "/", "the drive list must start with /");
  FUZZ_CHECK(drives.size() <= entries.size() + 1, "more drives than mounts");
  std::map<std::string, const MountEntry*> visible;
  std::set<SourceKey> onRoot;
  // Whether a mount is storage depends on its source, device and type alone.
  std::set<std::pair<SourceKey, std::string>> wholeMounted;
  for (const MountEntry& m : entries) visible[m.MountPoint] = &m;
  for (const auto& [point, m] : visible) {
    if (point == "/") onRoot.insert(KeyOf(*m));
    if (m->Root == "/") wholeMounted.emplace(KeyOf(*m), m->FsType);
  }
  std::set<std::string> seen;
  std::set<SourceKey> sources;
  for (std::size_t i = 1; i < drives.size(); ++i) {
    const std::string& drive = drives[i];
    FUZZ_CHECK(drive.size() > 1 && drive[0] == '/' && drive.back() == '/', fuzz::Shown(drive));
    FUZZ_CHECK(seen.insert(drive).second, "twice: " + fuzz::Shown(drive));
    const auto found = visible.find(drive.substr(0, drive.size() - 1));
    FUZZ_CHECK(found != visible.end(), "no visible mount: " + fuzz::Shown(drive));
    const SourceKey key = KeyOf(*found->second);
    FUZZ_CHECK(onRoot.count(key) == 0, "the root's file system again: " + fuzz::Shown(drive));
    FUZZ_CHECK(sources.insert(key).second, "a file system twice: " + fuzz::Shown(drive));
    FUZZ_CHECK(found->second->Root == "/" || wholeMounted.count({key, found->second->FsType}) == 0,
               "a part chosen over the whole: " + fuzz::Shown(drive));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(fuzz::Bytes(data, size));
  const std::vector<MountEntry> entries = platform::ParseMountInfo(text);
  FUZZ_CHECK(entries.size() <= fuzz::Split(text, '\n').size(), "more entries than lines");
  for (const MountEntry& m : entries) CheckEntry(m);
  CheckDrives(entries, platform::DrivesFromMounts(entries));
  return 0;
}
