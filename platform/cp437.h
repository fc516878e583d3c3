#pragma once
// The PC character set (code page 437) as Unicode, both ways.
//
// Every one of the 256 codes has a glyph, the control range included: the PC's video hardware
// showed byte 01h as a smiling face, so a cell holding 01h must be shown as U+263A, not treated
// as a control character. The reverse lookup serves typed UTF-8 characters and text pasted into
// the terminal.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korv {

// The Unicode code point of a CP437 byte (0 is U+0000; the renderer shows it as a blank).
char32_t cp437ToUnicode(uint8_t c);
// The CP437 byte of a code point, when the character set has that glyph. ASCII maps to itself
// (control characters included, so a typed Ctrl key keeps its byte).
std::optional<uint8_t> unicodeToCp437(char32_t codePoint);

// Appends the UTF-8 encoding of a code point.
void appendUtf8(std::string& out, char32_t codePoint);
// Converts CP437 text to UTF-8, one glyph per byte (NUL shown as a blank).
std::string cp437ToUtf8(std::string_view text);

}  // namespace korv
