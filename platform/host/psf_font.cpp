/*
 * Turns console font files into the window's 256 glyphs. readPsfFont unpacks a file into memory
 * and hands the bytes to parsePsfFont, which checks the header, copies the bitmaps and fills the
 * character map from the Unicode table. buildCp437Font collects the usable fonts, orders them with
 * the main one in front, and takes the glyph for each byte from the first font that has it.
 * Ranking and copying both look characters up through glyphForCp437, so a font's count agrees with
 * what it can really supply.
 */
#include "platform/host/psf_font.h"

#include <dirent.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "platform/cp437.h"

namespace korv {
namespace {

constexpr uint8_t kPsf1Magic[2] = {0x36, 0x04};
constexpr uint8_t kPsf2Magic[4] = {0x72, 0xB5, 0x4A, 0x86};
constexpr uint8_t kPsf1Mode512 = 0x01, kPsf1ModeHasTable = 0x02, kPsf1ModeHasSequences = 0x04;
constexpr uint32_t kPsf2HasTable = 0x01;
// Fonts are a few kilobytes; anything this large is not one (and is not read into memory whole).
constexpr size_t kMaxFontBytes = 8u << 20;
constexpr int kMaxGlyphs = 1 << 16;
constexpr int kMaxGlyphSide = 64;

// The caller must have checked that four bytes follow `at`. The cast through uint8_t keeps a char
// of 80h or more from being sign-extended into the higher bytes.
uint32_t le32(std::string_view bytes, size_t at) {
  auto b = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + i])); };
  return b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24;
}

uint16_t le16(std::string_view bytes, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8);
}

bool fail(std::string* error, const char* why) {
  if (error) *error = why;
  return false;
}

// PSF 1: 16-bit code points per glyph up to FFFFh; FFFEh starts the glyph's character sequences
// (several code points drawn as one glyph), which a single cell cannot use.
bool readPsf1Table(std::string_view table, PsfFont& font, bool hasSequences) {
  size_t at = 0;
  for (int glyph = 0; glyph < font.glyphCount; ++glyph) {
    bool inSequence = false;
    for (;;) {
      // The table must hold a closed list for each glyph; running out of bytes before the last
      // FFFFh makes the whole font count as broken.
      if (at + 2 > table.size()) return false;
      uint16_t value = le16(table, at);
      at += 2;
      if (value == 0xFFFF) break;
      if (value == 0xFFFE && hasSequences) {
        inSequence = true;
        continue;
      }
      // emplace leaves an existing entry alone, so the first glyph wins when two glyphs claim the
      // same character.
      if (!inSequence) font.characters.emplace(value, glyph);
    }
  }
  return true;
}

// PSF 2: UTF-8 characters per glyph up to an FFh byte; FEh starts the sequences.
bool readPsf2Table(std::string_view table, PsfFont& font) {
  size_t at = 0;
  for (int glyph = 0; glyph < font.glyphCount; ++glyph) {
    bool inSequence = false;
    for (;;) {
      if (at >= table.size()) return false;
      auto lead = static_cast<uint8_t>(table[at]);
      if (lead == 0xFF) {
        ++at;
        break;
      }
      if (lead == 0xFE) {
        inSequence = true;
        ++at;
        continue;
      }
      // The lead byte gives the length of the character. 80h to BFh (a continuation byte) and F8h
      // to FDh give 0, which rejects the table; FEh and FFh were handled above.
      size_t length = lead < 0x80 ? 1 : lead >= 0xC0 && lead < 0xE0 ? 2 : lead >= 0xE0 && lead < 0xF0 ? 3
                      : lead >= 0xF0 && lead < 0xF8 ? 4 : 0;
      if (length == 0 || at + length > table.size()) return false;
      // The mask keeps the payload bits of the lead byte: 1Fh, 0Fh or 07h for lengths 2, 3 and 4.
      // For E2 96 BA it leaves 2, then 2 << 6 | 16h is 96h, and 96h << 6 | 3Ah is 25BAh.
      char32_t cp = length == 1 ? lead : lead & (0x7F >> length);
      for (size_t i = 1; i < length; ++i) {
        auto next = static_cast<uint8_t>(table[at + i]);
        // Without this test a truncated character would swallow the FFh that ends the glyph's
        // list, and the later lists would be credited to the wrong glyphs.
        if ((next & 0xC0) != 0x80) return false;
        cp = cp << 6 | (next & 0x3F);
      }
      at += length;
      if (!inSequence) font.characters.emplace(cp, glyph);
    }
  }
  return true;
}

// Other code points that name the same drawing where a font lacks the one the PC's table uses.
struct Alias {
  char32_t character;
  // Tried in this order; 0 marks an unused slot and is skipped in the lookup.
  char32_t alternatives[2];
};
constexpr Alias kAliases[] = {
    {0x25BA, {0x25B6, 0x25B8}},  // black right-pointing pointer / triangle
    {0x25C4, {0x25C0, 0x25C2}},  // black left-pointing pointer / triangle
    {0x00DF, {0x03B2, 0}},       // the PC's sharp s doubles as beta
    {0x00B5, {0x03BC, 0}},       // micro sign, Greek mu
    {0x03A3, {0x2211, 0}},       // sigma, n-ary summation
    {0x03A9, {0x2126, 0}},       // omega, ohm sign
    {0x03B5, {0x2208, 0}},       // epsilon, element of
    {0x03C6, {0x03D5, 0x2205}},  // phi
    {0x2219, {0x00B7, 0x2022}},  // bullet operator, middle dot
    {0x00A0, {0x0020, 0}},       // no-break space
};

// The font's own entry for the character comes first and the aliases only after it, so a
// substitute drawing is never taken from a font that has the real one.
int glyphForCp437(const PsfFont& font, uint8_t byte) {
  char32_t character = cp437ToUnicode(byte);
  int glyph = font.glyphFor(character);
  if (glyph >= 0) return glyph;
  for (const Alias& alias : kAliases) {
    if (alias.character != character) continue;
    for (char32_t other : alias.alternatives) {
      if (other && (glyph = font.glyphFor(other)) >= 0) return glyph;
    }
  }
  return -1;
}

// NUL has no drawing on the PC: it is always a blank cell.
constexpr bool alwaysBlank(int byte) { return byte == 0; }

// Byte 0 is left out because its cell stays blank whatever the font holds, so a full font scores
// 255.
int coverage(const PsfFont& font) {
  int count = 0;
  for (int byte = 1; byte < 256; ++byte) count += glyphForCp437(font, static_cast<uint8_t>(byte)) >= 0;
  return count;
}

// buildCp437Font copies kGlyphHeight bytes per glyph without looking at the font's size again. It
// relies on this test: a glyph 8 wide and 16 high takes exactly 16 bytes in both PSF versions.
bool usable(const PsfFont& font) {
  return font.width == kGlyphWidth && font.height == kGlyphHeight && !font.characters.empty();
}

std::string fileName(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The style part of the console fonts' names ("Lat15-VGA16.psf.gz" is "VGA16"): fonts of one style
// are drawn alike, so glyphs taken from them do not look patched in.
std::string styleOf(const std::string& path) {
  std::string name = fileName(path);
  // A name without a dash keeps everything before its first dot: "default8x16.psfu.gz" gives
  // "default8x16".
  size_t dash = name.find('-');
  if (dash != std::string::npos) name.erase(0, dash + 1);
  size_t dot = name.find('.');
  if (dot != std::string::npos) name.erase(dot);
  return name;
}

// The count is kept beside the font because the sorts compare it repeatedly and working it out
// takes 255 lookups.
struct Candidate {
  std::string path;
  PsfFont font;
  int covered = 0;
};

std::vector<Candidate> installedFonts(const std::vector<std::string>& directories) {
  std::vector<Candidate> found;
  for (const std::string& directory : directories) {
    DIR* dir = ::opendir(directory.c_str());
    // A directory that cannot be opened is simply passed over, as the list names places from
    // several distributions.
    if (!dir) continue;
    std::vector<std::string> names;
    while (dirent* entry = ::readdir(dir)) {
      std::string name = entry->d_name;
      // The match may be anywhere in the name, so that ".psf.gz" and ".psfu.gz" files are found
      // too.
      if (name.find(".psf") != std::string::npos) names.push_back(name);
    }
    ::closedir(dir);
    // readdir gives names in no fixed order. Sorting them lets the stable sorts in buildCp437Font
    // settle ties the same way on each run.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
      std::string path = directory + "/" + name;
      std::optional<PsfFont> font = readPsfFont(path);
      if (!font || !usable(*font)) continue;
      // Counted before the font is moved into the candidate; afterwards its character map could be
      // empty.
      int covered = coverage(*font);
      found.push_back(Candidate{path, std::move(*font), covered});
    }
  }
  return found;
}

std::string noFontMessage(const std::vector<std::string>& directories) {
  std::string where;
  for (const std::string& directory : directories) where += (where.empty() ? "" : ", ") + directory;
  return "The window needs a console font of 8 x 16 pixels with a Unicode table (PSF), and there is none in " +
         where +
         ". Install one (on Debian: apt install console-setup-linux) or name one with window.font in the "
         "machine configuration.";
}

}  // namespace

int PsfFont::glyphFor(char32_t character) const {
  auto it = characters.find(character);
  return it == characters.end() ? -1 : it->second;
}

std::optional<PsfFont> parsePsfFont(std::string_view bytes, std::string* error) {
  PsfFont font;
  size_t glyphsAt = 0;
  bool hasTable = false, hasSequences = false, psf2 = false;
  if (bytes.size() >= 4 && std::memcmp(bytes.data(), kPsf1Magic, 2) == 0) {
    auto mode = static_cast<uint8_t>(bytes[2]);
    font.width = 8;
    font.height = static_cast<uint8_t>(bytes[3]);
    font.glyphCount = mode & kPsf1Mode512 ? 512 : 256;
    // PSF 1 glyphs are always 8 pixels wide, so a row is one byte and the height is also the
    // glyph's size.
    font.bytesPerGlyph = font.height;
    hasTable = mode & (kPsf1ModeHasTable | kPsf1ModeHasSequences);
    hasSequences = mode & kPsf1ModeHasSequences;
    glyphsAt = 4;
  } else if (bytes.size() >= 32 && std::memcmp(bytes.data(), kPsf2Magic, 4) == 0) {
    psf2 = true;
    uint32_t headerSize = le32(bytes, 8), flags = le32(bytes, 12), count = le32(bytes, 16),
             charSize = le32(bytes, 20), height = le32(bytes, 24), width = le32(bytes, 28);
    // These limits also keep the arithmetic below in range: at most 65536 glyphs of 64 * 8 = 512
    // bytes, or 32 MB. The stated glyph size must match the dimensions, with rows padded to whole
    // bytes: 16 rows of 9 pixels need 16 * 2 = 32 bytes.
    if (count == 0 || count > kMaxGlyphs || width == 0 || width > kMaxGlyphSide || height == 0 ||
        height > kMaxGlyphSide || charSize != height * ((width + 7) / 8) || headerSize < 32 ||
        headerSize > bytes.size()) {
      fail(error, "not a valid PSF 2 header");
      return std::nullopt;
    }
    font.width = static_cast<int>(width);
    font.height = static_cast<int>(height);
    font.glyphCount = static_cast<int>(count);
    font.bytesPerGlyph = static_cast<int>(charSize);
    hasTable = flags & kPsf2HasTable;
    glyphsAt = headerSize;
  } else {
    fail(error, "not a PSF font");
    return std::nullopt;
  }
  // Only a PSF 1 header can get here with a height of 0; the PSF 2 branch has already refused it.
  if (font.height == 0) {
    fail(error, "a font of no height");
    return std::nullopt;
  }
  size_t glyphBytes = static_cast<size_t>(font.glyphCount) * static_cast<size_t>(font.bytesPerGlyph);
  // The subtraction cannot wrap, because both branches have made sure the header lies within the
  // file. A PSF 1 font of 256 glyphs, 16 rows each, needs 4 + 4096 bytes before its table.
  if (bytes.size() - glyphsAt < glyphBytes) {
    fail(error, "the font's glyphs are cut off");
    return std::nullopt;
  }
  font.bitmaps.assign(bytes.begin() + static_cast<std::ptrdiff_t>(glyphsAt),
                      bytes.begin() + static_cast<std::ptrdiff_t>(glyphsAt + glyphBytes));
  if (hasTable) {
    std::string_view table = bytes.substr(glyphsAt + glyphBytes);
    bool complete = psf2 ? readPsf2Table(table, font) : readPsf1Table(table, font, hasSequences);
    if (!complete) {
      fail(error, "the font's Unicode table is broken");
      return std::nullopt;
    }
  }
  return font;
}

std::optional<PsfFont> readPsfFont(const std::string& path, std::string* error) {
  gzFile file = ::gzopen(path.c_str(), "rb");  // reads uncompressed files as they are
  if (!file) {
    fail(error, "cannot be opened");
    return std::nullopt;
  }
  std::string bytes;
  char buffer[16384];
  int n;
  while ((n = ::gzread(file, buffer, sizeof buffer)) > 0) {
    bytes.append(buffer, static_cast<size_t>(n));
    // The limit applies to the unpacked size, so a small compressed file that expands enormously
    // is dropped after one buffer too many at most.
    if (bytes.size() > kMaxFontBytes) break;
  }
  // gzread returns a negative count on an error and 0 at the end. Leaving the loop over the size
  // limit keeps n positive, so the two failures get their own messages.
  bool broken = n < 0;
  ::gzclose(file);
  if (broken || bytes.size() > kMaxFontBytes) {
    fail(error, broken ? "cannot be read" : "is far too large for a console font");
    return std::nullopt;
  }
  return parsePsfFont(bytes, error);
}

std::vector<std::string> consoleFontDirectories() {
  return {"/usr/share/consolefonts", "/usr/share/kbd/consolefonts", "/usr/lib/kbd/consolefonts"};
}

std::optional<Cp437Font> buildCp437Font(const std::string& preferred, const std::vector<std::string>& directories,
                                        std::string& error) {
  std::vector<Candidate> fonts = installedFonts(directories);
  if (!preferred.empty()) {
    std::string why;
    std::optional<PsfFont> font = readPsfFont(preferred, &why);
    // The file was read without trouble here, so `why` is still empty and needs a reason of its
    // own.
    if (font && !usable(*font)) why = "not a font of 8 x 16 pixels with a Unicode table";
    if (!font || !usable(*font)) {
      error = "The window's font " + preferred + ": " + why + ".";
      return std::nullopt;
    }
    int covered = coverage(*font);
    // Put in front without being ranked: the user's choice is the main font however few characters
    // it has.
    fonts.insert(fonts.begin(), Candidate{preferred, std::move(*font), covered});
  } else {
    if (fonts.empty()) {
      error = noFontMessage(directories);
      return std::nullopt;
    }
    // The main font: the one with the most of the characters; among equals, one drawn after the
    // PC's own character generator (console-setup calls those "VGA").
    auto better = [](const Candidate& a, const Candidate& b) {
      if (a.covered != b.covered) return a.covered > b.covered;
      bool aVga = styleOf(a.path).starts_with("VGA"), bVga = styleOf(b.path).starts_with("VGA");
      if (aVga != bVga) return aVga;
      // The path decides last, so equal fonts do not leave the choice open.
      return a.path < b.path;
    };
    std::stable_sort(fonts.begin(), fonts.end(), better);
  }
  // The rest fill in what the main font lacks: those of its style first, then the fullest.
  std::string style = styleOf(fonts.front().path);
  // The sort starts behind the main font, which must stay in front. The list is never empty here,
  // since both branches above either return or leave at least one font. Fonts that compare equal
  // keep their earlier order.
  std::stable_sort(fonts.begin() + 1, fonts.end(), [&style](const Candidate& a, const Candidate& b) {
    bool aSame = styleOf(a.path) == style, bSame = styleOf(b.path) == style;
    if (aSame != bSame) return aSame;
    return a.covered > b.covered;
  });

  Cp437Font result;
  for (int byte = 0; byte < 256; ++byte) {
    if (alwaysBlank(byte)) continue;
    bool found = false;
    for (const Candidate& candidate : fonts) {
      int glyph = glyphForCp437(candidate.font, static_cast<uint8_t>(byte));
      if (glyph < 0) continue;
      std::memcpy(result.glyphs[static_cast<size_t>(byte)].data(), candidate.font.glyph(glyph), kGlyphHeight);
      if (std::find(result.sources.begin(), result.sources.end(), candidate.path) == result.sources.end()) {
        result.sources.push_back(candidate.path);
      }
      found = true;
      break;
    }
    // The glyph keeps its initial zero rows, which draw as a blank cell.
    if (!found) result.missing.push_back(static_cast<uint8_t>(byte));
  }
  // The main font is named first even when another gave the first glyph taken.
  auto main = std::find(result.sources.begin(), result.sources.end(), fonts.front().path);
  // Moves the main font to the front and keeps the others in order: B, A, C with A as main becomes
  // A, B, C. If the main font gave no glyph it is not in the list, and nothing moves.
  if (main != result.sources.end()) std::rotate(result.sources.begin(), main, main + 1);
  return result;
}

}  // namespace korv
