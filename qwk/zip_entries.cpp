/*
 * Locates a zip archive's central directory from its last bytes, turns it into a list of entries
 * and picks out an entry that must not be unpacked. The count found by findZipDirectory is what
 * parseZipDirectory holds the entries against, and refusedEntry then judges that list. Malformed
 * input gives an empty optional, never a partial list.
 */
#include "qwk/zip_entries.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/text_case.h"

namespace korv::qwk {

namespace {

constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kEntrySignature = 0x02014b50;
constexpr size_t kEndSize = 22;
constexpr size_t kEntrySize = 46;
constexpr size_t kMaxComment = 65535;
constexpr uint8_t kMadeByUnix = 3;
constexpr uint32_t kFileTypeMask = 0170000, kSymlinkType = 0120000;
constexpr uint32_t kZip64Marker = 0xFFFFFFFF;

// Programs that are started from the current directory when a file of that name is there.
constexpr std::array<std::string_view, 3> kStartedPrograms = {"PKUNZIP.EXE", "PKZIP.EXE", "SCRIBER.EXE"};

// Little-endian reads without a bounds check: the caller must have made sure that the bytes from
// `at` on exist.
uint32_t le16(std::span<const uint8_t> d, size_t at) { return d[at] | (d[at + 1] << 8); }
uint32_t le32(std::span<const uint8_t> d, size_t at) {
  return le16(d, at) | (static_cast<uint32_t>(le16(d, at + 2)) << 16);
}

std::optional<size_t> findEndRecord(std::span<const uint8_t> d) {
  if (d.size() < kEndSize) return std::nullopt;
  // An archive comment may follow the record, so the search runs backwards: 70000 bytes are tried
  // from 69978 down to 4443. Decrementing inside the test lets `lowest` itself be tried without
  // wrapping below zero.
  size_t lowest = d.size() - kEndSize > kMaxComment ? d.size() - kEndSize - kMaxComment : 0;
  for (size_t at = d.size() - kEndSize + 1; at-- > lowest;) {
    if (le32(d, at) == kEndSignature) return at;
  }
  return std::nullopt;
}

}  // namespace

std::string entryBaseName(std::string_view name) {
  size_t sep = name.find_last_of("\\/");
  return upper(sep == std::string_view::npos ? name : name.substr(sep + 1));
}

std::optional<ZipDirectory> findZipDirectory(std::span<const uint8_t> tail, uint64_t tailOffset) {
  auto end = findEndRecord(tail);
  if (!end) return std::nullopt;
  ZipDirectory dir;
  dir.count = le16(tail, *end + 10);
  dir.size = le32(tail, *end + 12);
  dir.offset = le32(tail, *end + 16);
  // The sum is taken in 64 bits and cannot wrap. With a tail starting at 1000 and the record at
  // 200 in it, the directory must end at 1200.
  if (dir.offset + dir.size != tailOffset + *end) return std::nullopt;
  return dir;
}

std::optional<std::vector<ZipEntry>> parseZipDirectory(std::span<const uint8_t> d, size_t count) {
  std::vector<ZipEntry> entries;
  size_t at = 0;
  while (at < d.size()) {
    // `at` is below the size here, so the subtraction cannot wrap; leftover bytes too short for an
    // entry fail the whole directory.
    if (d.size() - at < kEntrySize || le32(d, at) != kEntrySignature) return std::nullopt;
    size_t nameLength = le16(d, at + 28), extraLength = le16(d, at + 30), commentLength = le16(d, at + 32);
    size_t total = kEntrySize + nameLength + extraLength + commentLength;
    if (d.size() - at < total) return std::nullopt;
    ZipEntry entry;
    std::string_view name(reinterpret_cast<const char*>(d.data()) + at + kEntrySize, nameLength);
    entry.name = name.substr(0, name.find('\0'));
    uint32_t external = le32(d, at + 38);
    // The upper half of the attributes is a Unix mode only when the entry was made on Unix:
    // 0xA1FF0000 gives 0120777, masked to 0120000, a link.
    entry.symlink = d[at + 5] == kMadeByUnix && ((external >> 16) & kFileTypeMask) == kSymlinkType;
    uint32_t size = le32(d, at + 24);
    entry.size = size == kZip64Marker ? kUnknownZipSize : size;
    entries.push_back(std::move(entry));
    at += total;
  }
  // No bytes with a count of 0 pass as an empty list.
  if (entries.size() != count) return std::nullopt;
  return entries;
}

std::string refusedEntry(const std::vector<ZipEntry>& entries) {
  for (const auto& e : entries) {
    if (e.symlink) return e.name;
    // Whatever directory the entry names, an unpacker may strip it and put the file here.
    std::string base = entryBaseName(e.name);
    // "SUB\pkzip.exe" is reduced to "PKZIP.EXE" and so matches; the full name is returned.
    if (std::find(kStartedPrograms.begin(), kStartedPrograms.end(), base) != kStartedPrograms.end()) return e.name;
  }
  return {};
}

}  // namespace korv::qwk
