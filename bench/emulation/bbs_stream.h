#pragma once
// Byte streams like a board's output, for throughput measurements of the received-text path.
// Both are deterministic for a seed and exactly `bytes` long (the last sequence may be cut).

#include <cstddef>
#include <cstdint>
#include <string>

namespace korv::bench {

// CP437 text and block art with a colour change every few characters, cursor positioning and
// moves, erase-line and erase-screen, lines ended by CR LF.
std::string generateBbsStream(size_t bytes, uint32_t seed);

// The same kind of text without any escape sequence: printable CP437 and CR LF.
std::string generatePlainStream(size_t bytes, uint32_t seed);

}  // namespace korv::bench
