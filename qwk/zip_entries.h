#pragma once
// What a packet holds, read from its zip central directory before anything is unpacked. Packets
// come from strangers. Nothing of a packet but the three members the reader uses ever reaches the
// current directory (packet_unpack.h), so this reading is a first refusal, not the safety itself:
// a packet that carries a program this reader starts, or a link, or a directory that does not read
// the same way to everyone, is refused before the unpacker runs.
//
// The directory is read the way the unpacker reads it: a name ends at its first NUL byte, and the
// entries are taken one after another from the directory's start as long as entry signatures
// follow, whatever count the end record gives. A directory whose entries, count and size do not
// agree with each other and with where the end record lies is refused, so a second directory
// cannot hide behind the first.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace korv::qwk {

// The size of an entry whose real size lies in a zip64 field: larger than any bound we accept.
constexpr uint64_t kUnknownZipSize = UINT64_MAX;

struct ZipEntry {
  std::string name;     // up to its first NUL byte
  bool symlink = false;
  uint64_t size = 0;    // uncompressed, as the directory states it
};

// Where the central directory lies, from the end record found in the archive's last bytes.
struct ZipDirectory {
  uint64_t offset = 0;
  uint64_t size = 0;
  size_t count = 0;
};

// The archive's end (at most kZipTailSize bytes) must hold the end record; `tailOffset` is where
// those bytes start in the file. Nothing when there is no end record or the directory does not end
// exactly where the end record starts (an unpacker then guesses where the directory is).
constexpr size_t kZipTailSize = 65535 + 22;
[[nodiscard]] std::optional<ZipDirectory> findZipDirectory(std::span<const uint8_t> tail, uint64_t tailOffset);

// The entries of the central directory `directory` (its `size` bytes); nothing unless the bytes
// hold exactly `count` well-formed entries and nothing after them. Bounded by the data: no read
// outside it.
[[nodiscard]] std::optional<std::vector<ZipEntry>> parseZipDirectory(std::span<const uint8_t> directory, size_t count);

// The first entry the reader must not unpack, as a text for the message; empty when none.
[[nodiscard]] std::string refusedEntry(const std::vector<ZipEntry>& entries);

// The name's last part (after "/" or "\"), upper-cased: how a DOS name matches an entry.
[[nodiscard]] std::string entryBaseName(std::string_view name);

}  // namespace korv::qwk
