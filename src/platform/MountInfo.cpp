/*
 * Turns mount table text into entries and looks mounts up by walking that list. Each line is split
 * at blanks before its fields are unescaped, so an escaped blank inside a path cannot break the
 * split. A line that does not fit the expected form is skipped and the rest are still read. Both
 * lookups rely on the entries keeping the table's order, because a later mount wins over an
 * earlier one at the same point.
 */
#include "platform/MountInfo.h"

#include "platform/Paths.h"

#include <cstdlib>
#include <sstream>

namespace platform {

namespace {

// Mount points, roots and sources in the table escape blank, tab, newline and backslash as \ooo.
std::string UnescapeOctal(const std::string& field) {
  auto isOctal = [](char c) { return c >= '0' && c <= '7'; };
  std::string out;
  out.reserve(field.size());
  for (std::size_t i = 0; i < field.size(); ++i) {
    // A first digit of at most 3 keeps the value within one byte: \040 gives 0*64 + 4*8 + 0 = 32,
    // a blank. Any other backslash is copied as it stands.
    if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3' &&
        isOctal(field[i + 2]) && isOctal(field[i + 3])) {
      out.push_back(static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                      (field[i + 3] - '0')));
      i += 3;
    } else {
      out.push_back(field[i]);
    }
  }
  return out;
}

std::vector<std::string> SplitBlanks(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    if (i >= line.size()) break;
    std::size_t j = i;
    while (j < line.size() && line[j] != ' ') ++j;
    fields.push_back(line.substr(i, j - i));
    i = j;
  }
  return fields;
}

bool ParseUnsigned(const std::string& text, unsigned& value) {
  // Nine digits at most, so the sum below cannot overflow 32 bits; `value` is written only on
  // success.
  if (text.empty() || text.size() > 9) return false;
  unsigned v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<unsigned>(c - '0');
  }
  value = v;
  return true;
}

}  // namespace

std::vector<MountEntry> ParseMountInfo(const std::string& text) {
  std::vector<MountEntry> entries;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    const std::vector<std::string> f = SplitBlanks(line);
    // id, parent, major:minor, root, mount point, options, [optional...], "-", type, source, ...
    if (f.size() < 9) continue;
    // The optional fields may number zero or more, so the type and source are found from the "-",
    // which can come no earlier than index 6.
    std::size_t dash = 6;
    while (dash < f.size() && f[dash] != "-") ++dash;
    if (dash + 2 >= f.size()) continue;
    const std::string& devices = f[2];
    const std::size_t colon = devices.find(':');
    MountEntry m;
    m.Id = std::strtoull(f[0].c_str(), nullptr, 10);
    if (colon == std::string::npos || !ParseUnsigned(devices.substr(0, colon), m.Major) ||
        !ParseUnsigned(devices.substr(colon + 1), m.Minor))
      continue;
    m.Root = UnescapeOctal(f[3]);
    m.MountPoint = WithoutClosingSlash(UnescapeOctal(f[4]));
    m.FsType = UnescapeOctal(f[dash + 1]);
    m.Source = UnescapeOctal(f[dash + 2]);
    if (m.MountPoint.empty() || m.MountPoint[0] != '/') continue;
    entries.push_back(std::move(m));
  }
  return entries;
}

// The result points into `mounts`, so it is valid only while that vector is alive and unchanged.
const MountEntry* VisibleMount(const std::vector<MountEntry>& mounts, const std::string& point) {
  const MountEntry* found = nullptr;
  for (const MountEntry& m : mounts)
    if (m.MountPoint == point) found = &m;
  return found;
}

std::uint64_t MountIdIn(const std::vector<MountEntry>& entries, const std::string& path) {
  const MountEntry* best = nullptr;
  for (const MountEntry& m : entries) {
    const std::string& point = m.MountPoint;
    // The character after the prefix must be '/' or the end: "/mnt/a" holds "/mnt/a/x" but not
    // "/mnt/ab".
    const bool contains =
        point == "/" || (path.compare(0, point.size(), point) == 0 &&
                         (path.size() == point.size() || path[point.size()] == '/'));
    // With >=, the later of two mounts at the same point replaces the earlier.
    if (contains && (best == nullptr || point.size() >= best->MountPoint.size())) best = &m;
  }
  return best != nullptr ? best->Id : 0;
}

}  // namespace platform
