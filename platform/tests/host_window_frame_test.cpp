// The window's pixels from video memory: glyphs in their cells, the 16 colours, blinking, iCE
// colours and the cursor.
#include <gtest/gtest.h>

#include <vector>

#include "platform/host/host_window_frame.h"

namespace korv {
namespace {

// A font in which 'A' is a frame with a dot and every other glyph is empty.
Cp437Font testFont() {
  Cp437Font font;
  font.glyphs['A'] = {0xFF, 0x81, 0x81, 0x99, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0xFF};
  return font;
}

struct Drawn {
  std::vector<uint32_t> pixels = std::vector<uint32_t>(static_cast<size_t>(kFrameWidth) * kFrameHeight);
  uint32_t at(int column, int row, int x, int y) const {  // cell from 1, pixel in it from 0
    return pixels[static_cast<size_t>((row - 1) * kGlyphHeight + y) * kFrameWidth + (column - 1) * kGlyphWidth + x] &
           0xFFFFFF;
  }
};

// The frame as the window takes it from the screen, its mode (blinking or iCE colours) included.
Drawn draw(const Screen& screen, BlinkPhase phase) {
  Drawn drawn;
  Frame frame{&screen.video(), screen.cursorColumn(), screen.cursorRow(), screen.cursorVisible(),
              screen.iceColours()};
  drawFrame(frame, testFont(), phase, drawn.pixels.data());
  return drawn;
}

void put(Screen& screen, int column, int row, uint8_t c, uint8_t attr) {
  int index = ((row - 1) * kScreenColumns + column - 1) * 2;
  screen.video()[static_cast<size_t>(index)] = c;
  screen.video()[static_cast<size_t>(index) + 1] = attr;
}

// The cell's pixels as the glyph's bits: '#' in `fg`, '.' in `bg`, '?' in anything else.
std::string cellPattern(const Drawn& drawn, int column, int row, uint32_t fg, uint32_t bg) {
  std::string out;
  for (int y = 0; y < kGlyphHeight; ++y) {
    for (int x = 0; x < kGlyphWidth; ++x) {
      uint32_t p = drawn.at(column, row, x, y);
      out.push_back(p == fg ? '#' : p == bg ? '.' : '?');
    }
    out.push_back('\n');
  }
  return out;
}

std::string glyphPattern(const Glyph& glyph) {
  std::string out;
  for (uint8_t bits : glyph) {
    for (int x = 0; x < kGlyphWidth; ++x) out.push_back(bits & (0x80 >> x) ? '#' : '.');
    out.push_back('\n');
  }
  return out;
}

TEST(WindowFrame, GlyphsInTheirCellsInTheSixteenColours) {
  Screen screen;
  screen.setCursorVisible(false);
  put(screen, 7, 3, 'A', 0x1E);   // yellow on blue
  put(screen, 80, 25, 'A', 0x6C); // light red on brown, the last cell
  Drawn drawn = draw(screen, {});
  EXPECT_EQ(cellPattern(drawn, 7, 3, 0xFFFF55, 0x0000AA), glyphPattern(testFont().glyphs['A']));
  EXPECT_EQ(cellPattern(drawn, 80, 25, 0xFF5555, 0xAA5500), glyphPattern(testFont().glyphs['A']));
  EXPECT_EQ(drawn.at(6, 3, 7, 0), 0x000000u);  // the neighbours keep their own colours
  EXPECT_EQ(drawn.at(8, 3, 0, 0), 0x000000u);

  // Every foreground and background colour, by the CGA's numbers.
  for (int colour = 0; colour < 16; ++colour) put(screen, colour + 1, 10, 'A', static_cast<uint8_t>(colour));
  for (int colour = 0; colour < 8; ++colour) put(screen, colour + 1, 11, ' ', static_cast<uint8_t>(colour << 4));
  drawn = draw(screen, {});
  const uint32_t expected[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                                 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  for (int colour = 0; colour < 16; ++colour) {
    EXPECT_EQ(drawn.at(colour + 1, 10, 0, 0), expected[colour]) << colour;
    if (colour < 8) {
      EXPECT_EQ(drawn.at(colour + 1, 11, 3, 5), expected[colour]) << colour;
    }
  }
}

TEST(WindowFrame, BlinkingOrIceColours) {
  Screen screen;
  screen.setCursorVisible(false);
  put(screen, 1, 1, 'A', 0xCF);  // bit 7 with background 4 (red) and bright white
  const std::string glyph = glyphPattern(testFont().glyphs['A']);
  auto blankCell = [](const Drawn& drawn, uint32_t bg) {
    for (int y = 0; y < kGlyphHeight; ++y)
      for (int x = 0; x < kGlyphWidth; ++x)
        if (drawn.at(1, 1, x, y) != bg) return false;
    return true;
  };
  struct Case {
    bool ice;
    bool textPhase;
    uint32_t bg;
    bool shown;
  } cases[] = {
      {false, true, 0xAA0000, true},   // blinking: shown, on red (bit 7 is not the background's)
      {false, false, 0xAA0000, false}, // and hidden
      {true, true, 0xFF5555, true},    // iCE: bright red behind, and it never blinks
      {true, false, 0xFF5555, true},
      {false, false, 0xAA0000, false}, // switched back: it blinks again
  };
  for (const Case& c : cases) {
    screen.setIceColours(c.ice);
    Drawn drawn = draw(screen, BlinkPhase{c.textPhase, true});
    if (c.shown) {
      EXPECT_EQ(cellPattern(drawn, 1, 1, 0xFFFFFF, c.bg), glyph) << c.ice << c.textPhase;
    } else {
      EXPECT_TRUE(blankCell(drawn, c.bg)) << c.ice << c.textPhase;
    }
  }
}

TEST(WindowFrame, TheCursorIsAnUnderlineInTheCellsColourWhileItBlinksOn) {
  Screen screen;
  put(screen, 5, 2, ' ', 0x1A);  // light green on blue
  screen.gotoXY(5, 2);
  auto underline = [](const Drawn& drawn) {
    std::string rows;
    for (int y = 0; y < kGlyphHeight; ++y) rows.push_back(drawn.at(5, 2, 3, y) == 0x55FF55 ? '#' : '.');
    return rows;
  };
  EXPECT_EQ(underline(draw(screen, {true, true})), ".............##.");
  EXPECT_EQ(underline(draw(screen, {true, false})), "................");
  screen.setCursorVisible(false);
  EXPECT_EQ(underline(draw(screen, {true, true})), "................");
}

}  // namespace
}  // namespace korv
