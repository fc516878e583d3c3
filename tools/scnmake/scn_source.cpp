/*
 * Turns two kinds of readable UTF-8 source into the bytes the terminal loads. Both converters
 * split the source into lines and pass text through toCp437, which decodes one character at a time
 * and yields one byte per glyph. The screen converter carries a colour attribute from cell to
 * cell, while the keyword converter tracks its place in an entry by counting headers and text
 * lines. The first mistake ends the work with no result, and the converters put the row or line
 * number in front of messages from toCp437.
 */
#include "tools/scnmake/scn_source.h"

#include <array>
#include <cctype>
#include <vector>

#include "platform/cp437.h"
#include "platform/text_lines.h"

namespace korv::scnmake {
namespace {

// The position is the colour number that goes into the attribute, so the order must not change;
// the first eight are the ones allowed as backgrounds.
constexpr std::array<std::string_view, 16> kColourNames = {
    "black",    "blue",      "green",      "cyan",      "red",      "magenta",      "brown",  "lightgrey",
    "darkgrey", "lightblue", "lightgreen", "lightcyan", "lightred", "lightmagenta", "yellow", "white"};

// One UTF-8 character from the front of `text`, or nothing when the bytes are not UTF-8.
std::optional<char32_t> takeUtf8(std::string_view& text) {
  // The text must not be empty. It is shortened only when a whole character has been decoded.
  auto lead = static_cast<uint8_t>(text[0]);
  // The lead byte's high bits give the length; a continuation byte in this place gives 0 and is
  // refused.
  int length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
  if (length == 0 || text.size() < static_cast<size_t>(length)) return std::nullopt;
  // The mask keeps the lead byte's payload bits, and each further byte adds six. For E2 95 90, E2
  // & 0F is 2, then 2 << 6 | 15h is 95h, then 95h << 6 | 10h is 2550h, the double horizontal line.
  char32_t code = length == 1 ? lead : lead & (0x7F >> length);
  for (int i = 1; i < length; ++i) {
    auto next = static_cast<uint8_t>(text[static_cast<size_t>(i)]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    code = (code << 6) | (next & 0x3F);
  }
  text.remove_prefix(static_cast<size_t>(length));
  return code;
}

// A line's characters in the PC character set.
std::optional<std::string> toCp437(std::string_view line, std::string& error) {
  std::string out;
  while (!line.empty()) {
    std::optional<char32_t> code = takeUtf8(line);
    if (!code) {
      error = "not UTF-8";
      return std::nullopt;
    }
    std::optional<uint8_t> glyph = unicodeToCp437(*code);
    if (!glyph) {
      error = "U+" + std::to_string(static_cast<unsigned>(*code)) + " has no glyph in the PC character set";
      return std::nullopt;
    }
    out.push_back(static_cast<char>(*glyph));
  }
  return out;
}

int colourNumber(std::string_view name) {
  for (size_t i = 0; i < kColourNames.size(); ++i) {
    if (kColourNames[i] == name) return static_cast<int>(i);
  }
  return -1;
}

// The attribute a mark's text sets, given the attribute in force.
std::optional<uint8_t> parseMark(std::string_view mark, uint8_t current) {
  auto hex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
  // Both digits are checked first, so stoi cannot throw. This form replaces foreground and
  // background together.
  if (mark.size() == 2 && hex(mark[0]) && hex(mark[1])) {
    return static_cast<uint8_t>(std::stoi(std::string(mark), nullptr, 16));
  }
  size_t on = mark.find(" on ");
  // Without " on " the position is npos, and substr then takes the whole mark as the foreground
  // name.
  int foreground = colourNumber(mark.substr(0, on));
  if (foreground < 0) return std::nullopt;
  if (on == std::string_view::npos) return static_cast<uint8_t>((current & 0xF0) | foreground);
  int background = colourNumber(mark.substr(on + 4));
  if (background < 0 || background > 7) return std::nullopt;  // a bright background is the blink bit
  // "yellow on red" is 4 << 4 | 14, or 4Eh.
  return static_cast<uint8_t>(background << 4 | foreground);
}

}  // namespace

std::optional<VideoMemory> screenFromSource(std::string_view source, std::string& error) {
  std::vector<std::string_view> rows = lineViews(source);
  if (rows.size() > static_cast<size_t>(kScreenRows)) {
    error = "more than 25 rows";
    return std::nullopt;
  }
  VideoMemory video{};
  // Declared outside the row loop so that a colour lasts into later rows; it starts as light grey
  // on black.
  uint8_t attr = 0x07;
  for (int row = 0; row < kScreenRows; ++row) {
    // A row the source lacks is read as empty, so the padding loop below fills it.
    std::string_view rest = static_cast<size_t>(row) < rows.size() ? rows[static_cast<size_t>(row)] : "";
    std::string where = "row " + std::to_string(row + 1) + ": ";
    int column = 0;
    while (!rest.empty()) {
      std::string text;
      // Must be tested before the single brace, or the escape would be taken for the start of a
      // mark.
      if (rest.starts_with("{{")) {
        text = "{";
        rest.remove_prefix(2);
      } else if (rest[0] == '{') {
        size_t close = rest.find('}');
        std::optional<uint8_t> next =
            close == std::string_view::npos ? std::nullopt : parseMark(rest.substr(1, close - 1), attr);
        if (!next) {
          error = where + "unknown colour mark " + std::string(close == std::string_view::npos ? rest : rest.substr(0, close + 1));
          return std::nullopt;
        }
        attr = *next;
        rest.remove_prefix(close + 1);
        continue;
      } else {
        size_t mark = rest.find('{');
        std::optional<std::string> glyphs = toCp437(rest.substr(0, mark), error);
        if (!glyphs) {
          error = where + error;
          return std::nullopt;
        }
        text = *glyphs;
        rest.remove_prefix(mark == std::string_view::npos ? rest.size() : mark);
      }
      for (char c : text) {
        // Tested before each cell is written, so the 81st character is refused and never spills
        // into the next row. A mark after the 80th is still accepted, as it takes no cell.
        if (column == kScreenColumns) {
          error = where + "wider than 80 columns";
          return std::nullopt;
        }
        // Each cell is two bytes, character then attribute: the first cell of the second row is at
        // (1 * 80 + 0) * 2 = 160.
        size_t cell = static_cast<size_t>((row * kScreenColumns + column++) * 2);
        video[cell] = static_cast<uint8_t>(c);
        video[cell + 1] = attr;
      }
    }
    for (; column < kScreenColumns; ++column) {
      size_t cell = static_cast<size_t>((row * kScreenColumns + column) * 2);
      video[cell] = ' ';
      video[cell + 1] = attr;
    }
  }
  return video;
}

std::optional<std::string> keywordsFromSource(std::string_view source, std::string& error) {
  std::string out;
  int lineNumber = 0;
  int headers = 0;    // headers of the entry being read
  int textLines = 0;  // its text lines
  // Closes the open entry and resets both counts for the next one; false means it had headers but
  // no text.
  auto endEntry = [&]() -> bool {
    if (headers > 0 && textLines == 0) {
      // A header with nothing after it is one the search cannot show.
      error = "line " + std::to_string(lineNumber) + ": an entry without text";
      return false;
    }
    headers = textLines = 0;
    return true;
  };
  for (std::string_view line : lineViews(source)) {
    ++lineNumber;
    std::string where = "line " + std::to_string(lineNumber) + ": ";
    // Comments are skipped inside entries too, and they count as lines for messages but not as
    // rows of text.
    if (line.starts_with("#")) continue;
    // Must come before the header test, which "@@" would also match.
    if (line == "@@") {
      if (headers == 0) {
        error = where + "an end without an entry";
        return std::nullopt;
      }
      if (!endEntry()) return std::nullopt;
      out += "\x18\r\n";
      continue;
    }
    if (line.starts_with("@")) {
      // Several headers may stand in a row and share the text that follows; only a header after
      // text is refused.
      if (textLines > 0) {
        error = where + "a header inside an entry's text (end the entry with @@ first)";
        return std::nullopt;
      }
      std::string_view word = line.substr(1);
      bool capitals = !word.empty();
      // Only small letters and non-ASCII bytes are refused, so digits and signs pass, as in
      // "ALT-K".
      for (char c : word) capitals &= !std::islower(static_cast<unsigned char>(c)) && static_cast<unsigned char>(c) < 0x80;
      if (!capitals) {
        error = where + "a header must be capital letters (ASCII)";
        return std::nullopt;
      }
      ++headers;
      out += '\x14';
      out += word;
      out += "\r\n";
      continue;
    }
    if (headers == 0) {
      // Once a header is open, a blank line is text: it is written out and takes up a row.
      if (line.empty()) continue;  // blank lines between entries
      error = where + "text outside an entry";
      return std::nullopt;
    }
    std::optional<std::string> text = toCp437(line, error);
    if (!text) {
      error = where + error;
      return std::nullopt;
    }
    // Measured after conversion, so a box character of three UTF-8 bytes counts as one column.
    if (text->size() > static_cast<size_t>(kKeywordTextWidth)) {
      error = where + "wider than the " + std::to_string(kKeywordTextWidth) + " columns of the text window";
      return std::nullopt;
    }
    // Counted before the comparison, so the 15th line passes and the 16th is refused.
    if (++textLines > kKeywordTextRows) {
      error = where + "an entry longer than the " + std::to_string(kKeywordTextRows) + " rows of the text window";
      return std::nullopt;
    }
    out += *text;
    out += "\r\n";
  }
  if (headers > 0) {
    error = "the last entry has no end (@@)";
    return std::nullopt;
  }
  return out;
}

}  // namespace korv::scnmake
