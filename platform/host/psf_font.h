#pragma once
// Console fonts in the PC Screen Font format (PSF 1 and PSF 2, gzip-compressed or not), as the
// Linux console's font packages ship them, and the 256 glyphs of the PC's character set that the
// window draws, taken from those fonts through their Unicode tables.
//
// We ship no font of our own: the distribution's console fonts are drawn after the PC's character
// generator already, and each says through its Unicode table which character every glyph is. No
// one installed font has all 256 characters of code page 437 (the Latin fonts lack the control
// range's symbols, the Greek ones four accented letters), so the font is put together: each
// character from the best font that has it, preferring fonts of the same style as the main one.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korv {

// One PSF font as read from its file.
struct PsfFont {
  int width = 0, height = 0;
  int glyphCount = 0;
  int bytesPerGlyph = 0;              // height rows of (width + 7) / 8 bytes, the left pixel in bit 7
  std::vector<uint8_t> bitmaps;       // glyphCount * bytesPerGlyph
  std::map<char32_t, int> characters; // the first glyph the Unicode table gives each character

  const uint8_t* glyph(int index) const { return bitmaps.data() + static_cast<size_t>(index) * bytesPerGlyph; }
  // The glyph of a character, or -1 when the font has none for it.
  int glyphFor(char32_t character) const;
};

// Parses the bytes of an uncompressed PSF file. Fonts without a Unicode table are read too (their
// `characters` stay empty). Returns nothing, with the reason in `error`, for anything that is not a
// complete PSF font.
std::optional<PsfFont> parsePsfFont(std::string_view bytes, std::string* error = nullptr);
// Reads a font file, gzip-compressed or not.
std::optional<PsfFont> readPsfFont(const std::string& path, std::string* error = nullptr);

constexpr int kGlyphWidth = 8;
constexpr int kGlyphHeight = 16;
using Glyph = std::array<uint8_t, kGlyphHeight>;  // 16 rows, the left pixel in bit 7

// The 256 glyphs of the PC's text screen, 8x16.
struct Cp437Font {
  std::array<Glyph, 256> glyphs{};
  std::vector<std::string> sources;  // the files glyphs were taken from, the main font first
  std::vector<uint8_t> missing;      // characters no font had (drawn blank)
};

// Where the distributions keep their console fonts.
std::vector<std::string> consoleFontDirectories();

// Builds the PC font from the 8x16 fonts with a Unicode table: `preferred` (a font file, when not
// empty) is the main font; otherwise the installed font that has the most of the 256 characters.
// Characters it lacks come from the other fonts in `directories`. Returns nothing, with a message
// for the user in `error`, when no usable font is there (or `preferred` is not one).
std::optional<Cp437Font> buildCp437Font(const std::string& preferred, const std::vector<std::string>& directories,
                                        std::string& error);

}  // namespace korv
