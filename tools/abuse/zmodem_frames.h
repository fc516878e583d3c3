#pragma once
// The sender's side of Zmodem, as far as korvabuse plays a board that sends files: hex headers
// (CRC-16) for the session's control frames, binary headers and data subpackets with CRC-32 for
// the file header and the data, ZDLE escaping, and the reading of the receiver's hex headers.
// It builds frames byte for byte so that a case can put into a file header what no file system
// would give a real sender (a path, control characters, 2000 bytes, nothing at all).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korvabuse::zmodem {

enum Frame : uint8_t {
  kRqInit = 0,
  kRInit = 1,
  kAck = 3,
  kFile = 4,
  kSkip = 5,
  kNak = 6,
  kAbort = 7,
  kFin = 8,
  kRPos = 9,
  kData = 10,
  kEof = 11,
  kFErr = 12,
  kCan = 16,
};

// How a data subpacket ends: the next one follows without an answer (G), or the receiver answers
// with ZACK (W); E ends the frame.
enum class End : char { kE = 'h', kG = 'i', kW = 'k' };

// A header whose four bytes carry a file position (ZP0 the lowest), or flags for frames that
// have none: every frame sent here uses a position or zeros.
std::string hexHeader(Frame type, uint32_t position = 0);
std::string binaryHeader32(Frame type, uint32_t position = 0);
std::string dataSubpacket32(std::string_view data, End end);

// The file header's subpacket: the name, NUL, then "size mtime mode serial files bytes", as a
// sender writes it. `mtime` in seconds (sent in octal).
std::string fileInformation(std::string_view name, uint64_t size, uint64_t mtime);

struct Header {
  int type;
  uint32_t position;
};

// Takes the first whole hex header with a good CRC out of `received` (and what came before it);
// nullopt when none is whole yet.
std::optional<Header> takeHexHeader(std::string& received);

}  // namespace korvabuse::zmodem
