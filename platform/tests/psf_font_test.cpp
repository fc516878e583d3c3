// Console fonts: PSF 1 and 2 files with their Unicode tables, and the PC font put together from
// the fonts in a directory.
#include <zlib.h>

#include <gtest/gtest.h>

#include <fstream>

#include "platform/cp437.h"
#include "platform/host/psf_font.h"
#include "platform/sim/sim_machine.h"

namespace korv {
namespace {

// A recognisable bitmap for glyph `index` of a font marked `seed`.
std::string bitmap(int index, int seed, int bytes) {
  std::string out;
  for (int row = 0; row < bytes; ++row) out.push_back(static_cast<char>((index * 7 + row * 31 + seed * 101) & 0xFF));
  return out;
}

void appendUtf8Of(std::string& out, char32_t cp) { appendUtf8(out, cp); }

// Characters of each glyph: a list of single characters, and sequences (drawn as one glyph).
struct GlyphChars {
  std::u32string singles;
  std::vector<std::u32string> sequences;
};

std::string psf2(int width, int height, const std::vector<GlyphChars>& glyphs, int seed, bool table = true) {
  int bytesPerGlyph = height * ((width + 7) / 8);
  std::string out("\x72\xB5\x4A\x86", 4);
  auto le32 = [&out](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
  };
  le32(0);
  le32(32);
  le32(table ? 1 : 0);
  le32(static_cast<uint32_t>(glyphs.size()));
  le32(static_cast<uint32_t>(bytesPerGlyph));
  le32(static_cast<uint32_t>(height));
  le32(static_cast<uint32_t>(width));
  for (size_t g = 0; g < glyphs.size(); ++g) out += bitmap(static_cast<int>(g), seed, bytesPerGlyph);
  if (!table) return out;
  for (const GlyphChars& glyph : glyphs) {
    for (char32_t c : glyph.singles) appendUtf8Of(out, c);
    for (const std::u32string& sequence : glyph.sequences) {
      out.push_back('\xFE');
      for (char32_t c : sequence) appendUtf8Of(out, c);
    }
    out.push_back('\xFF');
  }
  return out;
}

std::string psf1(const std::vector<GlyphChars>& glyphs, int seed, bool sequences) {
  std::string out = {0x36, 0x04, static_cast<char>(glyphs.size() > 256 ? 0x03 : 0x02 | (sequences ? 0x04 : 0)), 16};
  size_t count = glyphs.size() > 256 ? 512 : 256;
  for (size_t g = 0; g < count; ++g) out += bitmap(static_cast<int>(g), seed, 16);
  auto le16 = [&out](uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
  };
  for (size_t g = 0; g < count; ++g) {
    if (g < glyphs.size()) {
      for (char32_t c : glyphs[g].singles) le16(static_cast<uint16_t>(c));
      for (const std::u32string& sequence : glyphs[g].sequences) {
        le16(0xFFFE);
        for (char32_t c : sequence) le16(static_cast<uint16_t>(c));
      }
    }
    le16(0xFFFF);
  }
  return out;
}

void writeFile(const std::string& path, const std::string& bytes, bool compressed = false) {
  if (compressed) {
    gzFile file = gzopen(path.c_str(), "wb");
    gzwrite(file, bytes.data(), static_cast<unsigned>(bytes.size()));
    gzclose(file);
  } else {
    std::ofstream(path, std::ios::binary) << bytes;
  }
}

// The glyphs of a font holding each CP437 character (code point) of `bytes` in that order.
std::vector<GlyphChars> charactersOf(const std::vector<uint8_t>& bytes) {
  std::vector<GlyphChars> glyphs;
  for (uint8_t b : bytes) glyphs.push_back(GlyphChars{std::u32string(1, cp437ToUnicode(b)), {}});
  return glyphs;
}

std::string glyphBytes(const Glyph& glyph) { return std::string(glyph.begin(), glyph.end()); }

TEST(PsfFont, BothFormatsPlainAndCompressedWithTheirUnicodeTables) {
  TempDir dir;
  // Glyph 0: 'A' and Greek capital alpha; glyph 1: 'B' and a sequence starting with 'C', which
  // names no single character; glyph 2: 'C'.
  std::vector<GlyphChars> glyphs = {{U"A\u0391", {}}, {U"B", {U"C\u0301"}}, {U"C", {}}};
  struct Case {
    const char* name;
    std::string bytes;
    bool compressed;
    int width, glyphCount;
  } cases[] = {
      {"two.psf", psf2(8, 16, glyphs, 1), false, 8, 3},
      {"two.psf.gz", psf2(8, 16, glyphs, 1), true, 8, 3},
      {"wide.psfu.gz", psf2(12, 24, glyphs, 1), true, 12, 3},
      {"one.psf.gz", psf1(glyphs, 1, true), true, 8, 256},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = dir.path() + "/" + c.name;
    writeFile(path, c.bytes, c.compressed);
    std::string error;
    std::optional<PsfFont> font = readPsfFont(path, &error);
    ASSERT_TRUE(font) << error;
    EXPECT_EQ(font->width, c.width);
    EXPECT_EQ(font->glyphCount, c.glyphCount);
    EXPECT_EQ(font->glyphFor(U'A'), 0);
    EXPECT_EQ(font->glyphFor(U'\u0391'), 0);
    EXPECT_EQ(font->glyphFor(U'B'), 1);
    EXPECT_EQ(font->glyphFor(U'C'), 2);
    EXPECT_EQ(font->glyphFor(U'Z'), -1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(font->glyph(2)), static_cast<size_t>(font->bytesPerGlyph)),
              bitmap(2, 1, font->bytesPerGlyph));
  }
}

TEST(PsfFont, BrokenFilesAreRefused) {
  std::vector<GlyphChars> glyphs = {{U"A", {}}, {U"B", {}}};
  std::string good = psf2(8, 16, glyphs, 1);
  std::string badCharSize = good;
  badCharSize[20] = 15;
  std::string hugeCount = good;
  hugeCount[19] = 0x7F;
  std::string badUtf8 = good.substr(0, good.size() - 2) + "\xC3\xFF";
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"not a font", "hello, world, this is text and not a font at all"},
      {"glyphs cut off", good.substr(0, 32 + 20)},
      {"table cut off", good.substr(0, good.size() - 1)},
      {"glyph size not the header's", badCharSize},
      {"more glyphs than bytes", hugeCount},
      {"broken UTF-8 in the table", badUtf8},
      {"PSF 1 table cut off", psf1(glyphs, 1, false).substr(0, 4 + 256 * 16 + 100)},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(parsePsfFont(c.bytes, &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
}

TEST(Cp437Font, TakenFromTheFullestFontAndFilledInFromOnesOfItsStyle) {
  TempDir dir;
  // A VGA-style font lacking five characters, another of its style with two of them, and a fuller
  // font of another style lacking only FEh.
  std::vector<uint8_t> mainChars, sameStyle = {0x82, 0x83}, otherStyle;
  for (int b = 1; b < 256; ++b) {
    if (b != 0x82 && b != 0x83 && b != 0x84 && b != 0x10 && b != 0xFE) mainChars.push_back(static_cast<uint8_t>(b));
    otherStyle.push_back(static_cast<uint8_t>(b));
  }
  std::vector<GlyphChars> main = charactersOf(mainChars);
  main.push_back(GlyphChars{U"\u25B6", {}});  // the other name of the right-pointing pointer (10h)
  otherStyle.erase(std::find(otherStyle.begin(), otherStyle.end(), 0xFE));
  writeFile(dir.path() + "/Main-VGA16.psf.gz", psf2(8, 16, main, 1), true);
  writeFile(dir.path() + "/Extra-VGA16.psf.gz", psf2(8, 16, charactersOf(sameStyle), 2), true);
  writeFile(dir.path() + "/Lesser-Fixed16.psf", psf2(8, 16, charactersOf(otherStyle), 3));
  // Not for the window: another size, and a font without a Unicode table.
  writeFile(dir.path() + "/Big-VGA14.psf", psf2(8, 14, charactersOf(otherStyle), 4));
  writeFile(dir.path() + "/NoTable-VGA16.psf", psf2(8, 16, charactersOf(otherStyle), 5, false));

  std::string error;
  std::optional<Cp437Font> font = buildCp437Font("", {dir.path()}, error);
  ASSERT_TRUE(font) << error;
  // Main-VGA16 has 251 of the characters (with its alias), Lesser-Fixed16 254: the fullest is the
  // main font, and nothing has FEh.
  auto glyphOf = [](size_t index, int seed) { return bitmap(static_cast<int>(index), seed, 16); };
  ASSERT_FALSE(font->sources.empty());
  EXPECT_EQ(font->sources.front(), dir.path() + "/Lesser-Fixed16.psf");
  EXPECT_EQ(glyphBytes(font->glyphs['A']), glyphOf(static_cast<size_t>('A' - 1), 3));
  EXPECT_EQ(font->missing, std::vector<uint8_t>{0xFE});
  EXPECT_EQ(glyphBytes(font->glyphs[0xFE]), std::string(16, '\0'));
  EXPECT_EQ(glyphBytes(font->glyphs[0]), std::string(16, '\0'));  // NUL is a blank

  // Named by the configuration, the VGA font is the main one: its own glyphs, the alias for 10h,
  // 82h and 83h from the font of its style, 84h from the other.
  font = buildCp437Font(dir.path() + "/Main-VGA16.psf.gz", {dir.path()}, error);
  ASSERT_TRUE(font) << error;
  EXPECT_EQ(font->sources.front(), dir.path() + "/Main-VGA16.psf.gz");
  EXPECT_EQ(glyphBytes(font->glyphs['A']), glyphOf(static_cast<size_t>('A' - 2), 1));  // 10h is not in it
  EXPECT_EQ(glyphBytes(font->glyphs[0x10]), glyphOf(main.size() - 1, 1));
  EXPECT_EQ(glyphBytes(font->glyphs[0x82]), glyphOf(0, 2));
  EXPECT_EQ(glyphBytes(font->glyphs[0x83]), glyphOf(1, 2));
  EXPECT_EQ(glyphBytes(font->glyphs[0x84]), glyphOf(0x84 - 1, 3));
  EXPECT_EQ(font->missing, std::vector<uint8_t>{0xFE});
}

TEST(Cp437Font, AClearMessageWhenThereIsNoFont) {
  TempDir dir;
  writeFile(dir.path() + "/Small-VGA8.psf", psf2(8, 8, charactersOf({'A'}), 1));
  writeFile(dir.path() + "/notes.txt", "not a font");
  std::string error;
  EXPECT_FALSE(buildCp437Font("", {dir.path(), dir.path() + "/missing"}, error));
  EXPECT_NE(error.find("8 x 16"), std::string::npos) << error;
  EXPECT_NE(error.find("console-setup-linux"), std::string::npos) << error;
  EXPECT_NE(error.find("window.font"), std::string::npos) << error;
  EXPECT_NE(error.find(dir.path()), std::string::npos) << error;

  // A font named by the configuration must be one: no quiet fall-back to another.
  writeFile(dir.path() + "/Good-VGA16.psf", psf2(8, 16, charactersOf({'A'}), 1));
  for (const std::string& named : {dir.path() + "/notes.txt", dir.path() + "/Small-VGA8.psf", dir.path() + "/nowhere"}) {
    error.clear();
    EXPECT_FALSE(buildCp437Font(named, {dir.path()}, error)) << named;
    EXPECT_NE(error.find(named), std::string::npos) << error;
  }
}

// The fonts of the distribution, where they are installed: all 255 drawn characters are there
// (the main font's own where it has them).
TEST(Cp437Font, TheInstalledConsoleFontsHaveEveryCharacter) {
  std::string error;
  std::optional<Cp437Font> font = buildCp437Font("", consoleFontDirectories(), error);
  if (!font) GTEST_SKIP() << error;
  EXPECT_TRUE(font->missing.empty()) << font->missing.size() << " missing, the first " << int(font->missing[0]);
  std::optional<PsfFont> main = readPsfFont(font->sources.front());
  ASSERT_TRUE(main);
  for (uint8_t c : {uint8_t{'A'}, uint8_t{0x01}, uint8_t{0xB3}, uint8_t{0xDB}}) {
    int glyph = main->glyphFor(cp437ToUnicode(c));
    if (glyph < 0) continue;
    EXPECT_EQ(glyphBytes(font->glyphs[c]), std::string(reinterpret_cast<const char*>(main->glyph(glyph)), 16)) << int(c);
  }
}

}  // namespace
}  // namespace korv
