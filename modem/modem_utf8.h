#pragma once
// The character translation of a call to a UTF-8 board (the phone book's "utf8"): what the board
// sends is decoded as UTF-8 and each character the PC character set has reaches the terminal as
// that CP437 byte; what the terminal sends (CP437) goes to the board as UTF-8.
//
// ASCII passes both ways untouched, control characters included, so escape sequences and the
// terminal's keys work as on any call. A character CP437 lacks, and a byte that is no part of a
// well-formed UTF-8 sequence (overlong forms and surrogates included), becomes kPlaceholder. So do
// the glyphs that share their byte with a control code the terminal acts on (bell, backspace, tab,
// line and form feed, carriage return, the Avatar and Zmodem bytes, escape): a board's arrow
// character must not become an escape.

#include <cstddef>
#include <cstdint>
#include <string>

namespace korv {

class Utf8ToCp437 {
 public:
  static constexpr uint8_t kPlaceholder = '?';
  // Decodes the next bytes of the stream; a sequence cut between two calls is finished by the next.
  void decode(const uint8_t* bytes, size_t size, std::string& out);

 private:
  void finish(std::string& out);
  char32_t codePoint_ = 0;
  int needed_ = 0;        // continuation bytes still to come
  char32_t lowest_ = 0;   // the smallest code point the sequence may encode (no overlongs)
};

// The UTF-8 form of one CP437 byte.
void appendCp437AsUtf8(uint8_t byte, std::string& out);

}  // namespace korv
