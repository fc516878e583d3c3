#pragma once
// What a packet holds, read from its zip central directory before anything is unpacked. Packets
// come from strangers: one that carries a program this reader later starts from the current
// directory (the archivers, the editor) or a symbolic link would have that program run, or our
// work files written through the link, so such packets are refused before unpacking.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace korv::qwk {

struct ZipEntry {
  std::string name;
  bool symlink = false;
};

// Where the central directory lies, from the end record found in the archive's last bytes.
struct ZipDirectory {
  uint64_t offset = 0;
  uint64_t size = 0;
  size_t count = 0;
};

// The archive's end (at most kZipTailSize bytes) must hold the end record; `tailOffset` is where
// those bytes start in the file. Nothing when there is no end record or the directory it points
// to lies outside the file.
constexpr size_t kZipTailSize = 65535 + 22;
[[nodiscard]] std::optional<ZipDirectory> findZipDirectory(std::span<const uint8_t> tail, uint64_t tailOffset);

// The entries of the central directory; nothing when the bytes do not hold `count` well-formed
// entries. Bounded by the data: no read outside it.
[[nodiscard]] std::optional<std::vector<ZipEntry>> parseZipDirectory(std::span<const uint8_t> directory, size_t count);

// The first entry the reader must not unpack, as a text for the message; empty when none.
[[nodiscard]] std::string refusedEntry(const std::vector<ZipEntry>& entries);

}  // namespace korv::qwk
