// The packet reader of the installer against a plain byte-at-a-time reading of the same format:
// any bytes, any read-buffer size, the same parts; never a read outside the data.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fastpack/packet_reader.h"

namespace {

using namespace korv::fastpack;
using korv::MemorySource;

struct Parsed {
  bool accepted = false;
  bool cutInsideId = false;
  std::vector<std::string> ids, menus;
  bool operator==(const Parsed&) const = default;
};

Parsed reference(std::string_view packet) {
  Parsed p;
  if (packet.size() < kSeparatorLength || packet.substr(0, kSeparatorLength) != std::string(kSeparatorLength, '{')) {
    return p;
  }
  p.accepted = true;
  size_t i = kSeparatorLength;
  for (;;) {
    // The index never passes the end, so the subtraction cannot wrap, even with nothing after the
    // separator.
    if (packet.size() - i < 12) {
      p.cutInsideId = true;
      return p;
    }
    p.ids.emplace_back(packet.substr(i, 12));
    i += 12;
    std::string menu;
    size_t run = 0;
    bool separator = false;
    while (i < packet.size()) {
      char c = packet[i++];
      if (c == '{') {
        if (++run == kSeparatorLength) {
          separator = true;
          break;
        }
        continue;
      }
      // Braces are held back until the next character decides: a run shorter than the separator,
      // followed by another character, belongs to the menu; one cut off by the end of the packet
      // is left out.
      menu.append(run, '{');
      run = 0;
      menu.push_back(c);
    }
    p.menus.push_back(menu);
    // A separator as the last bytes ends the packet without an error; with one byte more, the loop
    // would find an id cut short.
    if (!separator || i == packet.size()) return p;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // Buffers of 1 to 40 bytes make ids and separators straddle refills; 39 gives 40, and 40 gives 1
  // again.
  size_t bufferSize = data[0] % 40 + 1;
  std::string_view packet(reinterpret_cast<const char*>(data + 1), size - 1);

  MemorySource source(packet);
  BufferedInput input(source, bufferSize);
  PacketReader reader(input);
  Parsed got;
  got.accepted = reader.readSeparator();
  bool more = got.accepted;
  while (more) {
    std::string id;
    if (!reader.readScreenId(id)) {
      got.cutInsideId = true;
      break;
    }
    got.ids.push_back(id);
    std::string menu;
    PartEnd end = reader.copyMenu([&](std::span<const uint8_t> bytes) { menu.append(bytes.begin(), bytes.end()); });
    got.menus.push_back(menu);
    // The same ending rule as in reference(): a last separator with nothing behind it starts no
    // new id.
    more = end == PartEnd::separator && reader.hasMore();
  }
  if (!(got == reference(packet))) std::abort();
  return 0;
}
