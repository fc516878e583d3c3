// The host renderer: only changed cells are written, colours as SGR, the cursor placed.
#include <gtest/gtest.h>

#include "platform/host/host_renderer.h"

namespace korv {
namespace {

struct Screenful {
  VideoMemory video{};
  Screenful() {
    for (int i = 0; i < kVideoBytes; i += 2) {
      video[i] = ' ';
      video[i + 1] = 0x07;
    }
  }
  void put(int column, int row, uint8_t c, uint8_t attr) {
    int i = ((row - 1) * kScreenColumns + column - 1) * 2;
    video[i] = c;
    video[i + 1] = attr;
  }
  bool ice = false;  // the screen's mode: bit 7 a bright background
  Frame frame(bool cursor = false, int column = 1, int row = 1) const { return Frame{&video, column, row, cursor, ice}; }
};

std::string renderOnce(HostRenderer& r, const Frame& f) {
  std::string out;
  r.render(f, out);
  return out;
}

TEST(HostRenderer, FirstFrameIsWholeThenOnlyChanges) {
  HostRenderer r;
  Screenful s;
  std::string first = renderOnce(r, s.frame());
  EXPECT_EQ(first.rfind("\x1b[0m\x1b[H\x1b[2J", 0), 0u);
  EXPECT_NE(first.find("\x1b[0;37;40m"), std::string::npos);  // explicit colours, not the terminal's
  EXPECT_EQ(renderOnce(r, s.frame()), "");                     // nothing changed, nothing written

  s.put(10, 5, 'A', 0x07);
  EXPECT_EQ(renderOnce(r, s.frame()), "\x1b[5;10HA");
  // The next cell along needs no cursor move; a cell a long way off does.
  s.put(11, 5, 'B', 0x07);
  s.put(70, 20, 'C', 0x07);
  EXPECT_EQ(renderOnce(r, s.frame()), "B\x1b[20;70HC");
}

TEST(HostRenderer, ColoursAndBlinkAsSgr) {
  struct Case {
    uint8_t attr;
    const char* sgr;  // from light grey on black
  } cases[] = {
      {0x1E, "\x1b[93;44m"},     // yellow on blue
      {0x04, "\x1b[31m"},        // red (PC 4 is the terminal's 1)
      {0x0C, "\x1b[91m"},        // light red
      {0x17, "\x1b[44m"},        // only the background changes
      {0x87, "\x1b[5m"},         // blink
      {0xCF, "\x1b[97;41;5m"},   // white on red, blinking
      {0x70, "\x1b[30;47m"},     // reverse
  };
  for (const Case& c : cases) {
    HostRenderer r;
    Screenful s;
    renderOnce(r, s.frame());
    s.put(1, 1, 'x', c.attr);
    EXPECT_EQ(renderOnce(r, s.frame()), std::string("\x1b[H") + c.sgr + "x") << int(c.attr);
    s.put(1, 1, 'x', 0x07);
    std::string back = renderOnce(r, s.frame());
    EXPECT_EQ(back.find("\x1b[H\x1b["), 0u);
    if (c.attr & 0x80) {
      EXPECT_NE(back.find("25"), std::string::npos) << "blink not switched off";
    }
  }
  HostRenderer console(true);  // the Linux console: bright is bold
  Screenful s;
  renderOnce(console, s.frame());
  s.put(1, 1, 'x', 0x0F);
  EXPECT_EQ(renderOnce(console, s.frame()), "\x1b[H\x1b[1mx");
  s.put(1, 1, 'x', 0x02);
  EXPECT_EQ(renderOnce(console, s.frame()), "\x1b[H\x1b[22;32mx");
}

TEST(HostRenderer, IceColoursMakeBit7ABrightBackground) {
  struct Case {
    uint8_t attr;
    bool ice;
    const char* sgr;  // from light grey on black
  } cases[] = {
      {0xCF, false, "\x1b[97;41;5m"},  // white on red, blinking
      {0xCF, true, "\x1b[97;101m"},    // white on light red, nothing blinks
      {0x87, true, "\x1b[100m"},       // dark grey behind: background 8
      {0xF0, true, "\x1b[30;107m"},    // black on bright white
      {0x47, true, "\x1b[41m"},        // without bit 7 the mode changes nothing
  };
  for (const Case& c : cases) {
    HostRenderer r;
    Screenful s;
    s.ice = c.ice;
    renderOnce(r, s.frame());
    s.put(1, 1, 'x', c.attr);
    EXPECT_EQ(renderOnce(r, s.frame()), std::string("\x1b[H") + c.sgr + "x") << int(c.attr) << c.ice;
    s.put(1, 1, 'x', 0x07);
    const std::string back = renderOnce(r, s.frame());
    if (c.ice) {
      EXPECT_EQ(back.find("25"), std::string::npos) << "blink was never on, nothing to switch off";
    }
  }

  // Switching the mode on a screen that stays the same draws again just the cells with bit 7, in
  // colours given from scratch (the same attribute byte now means others).
  HostRenderer r;
  Screenful s;
  s.put(1, 1, 'x', 0xCF);
  s.put(40, 10, 'y', 0x1E);
  renderOnce(r, s.frame());
  s.ice = true;
  EXPECT_EQ(renderOnce(r, s.frame()), "\x1b[H\x1b[0;97;101mx");
  EXPECT_EQ(renderOnce(r, s.frame()), "");
  s.ice = false;
  EXPECT_EQ(renderOnce(r, s.frame()), "\x1b[H\x1b[0;97;41;5mx");
}

TEST(HostRenderer, GlyphsCursorAndSize) {
  HostRenderer r;
  Screenful s;
  renderOnce(r, s.frame());
  s.put(1, 2, 0x01, 0x07);
  s.put(2, 2, 0xC4, 0x07);
  s.put(3, 2, 0x00, 0x07);
  EXPECT_EQ(renderOnce(r, s.frame()), "\x1b[2H☺─ ");
  // The cursor: placed and shown, then hidden.
  EXPECT_EQ(renderOnce(r, s.frame(true, 5, 3)), "\x1b[3;5H\x1b[?25h");
  EXPECT_EQ(renderOnce(r, s.frame(true, 5, 3)), "");
  EXPECT_EQ(renderOnce(r, s.frame(false)), "\x1b[?25l");

  // Too small a terminal gets a notice once, and a full repaint when it is big enough again.
  r.setTerminalSize(70, 20);
  std::string notice = renderOnce(r, s.frame());
  EXPECT_NE(notice.find("80 x 25"), std::string::npos);
  EXPECT_NE(notice.find("70 x 20"), std::string::npos);
  EXPECT_EQ(renderOnce(r, s.frame()), "");
  r.setTerminalSize(100, 40);
  std::string repaint = renderOnce(r, s.frame());
  EXPECT_EQ(repaint.rfind("\x1b[0m\x1b[H\x1b[2J", 0), 0u);
  EXPECT_NE(repaint.find("☺─"), std::string::npos);
}

// The "too small" notice fits the terminal it is shown on: no line wider than the terminal (line
// wrapping is off, so the terminal would drop the rest), no more lines than it has rows.
TEST(HostRenderer, TooSmallNoticeFitsTheTerminal) {
  const std::string clear = "\x1b[0m\x1b[H\x1b[2J";
  struct Case {
    int columns, rows;
    bool whole;  // the whole notice fits
  } cases[] = {{79, 25, true}, {60, 20, true}, {40, 10, true}, {20, 10, true}, {80, 24, true},
               {12, 3, false}, {1, 1, false}};
  for (const Case& c : cases) {
    HostRenderer r;
    r.setTerminalSize(c.columns, c.rows);
    Screenful s;
    std::string out = renderOnce(r, s.frame());
    ASSERT_EQ(out.rfind(clear, 0), 0u) << c.columns;
    std::string text = out.substr(clear.size());
    std::vector<std::string> lines;
    for (size_t start = 0;;) {
      size_t end = text.find("\r\n", start);
      lines.push_back(text.substr(start, end - start));
      if (end == std::string::npos) break;
      start = end + 2;
    }
    EXPECT_LE(lines.size(), static_cast<size_t>(c.rows)) << c.columns << "x" << c.rows;
    std::string joined;
    for (const std::string& line : lines) {
      EXPECT_LE(line.size(), static_cast<size_t>(c.columns)) << c.columns << "x" << c.rows << ": " << line;
      joined += (joined.empty() ? "" : " ") + line;
    }
    std::string size = std::to_string(c.columns) + " x " + std::to_string(c.rows) + ".";
    if (c.whole) {
      EXPECT_EQ(joined, "The screen needs a terminal of at least 80 x 25; this one is " + size +
                            " Please make it larger.");
    }
  }
}

TEST(HostRenderer, LeavingAndPlainText) {
  Screenful s;
  EXPECT_EQ(HostRenderer::lastUsedRow(s.video), 0);
  s.put(1, 3, 'T', 0x07);
  s.put(5, 3, 0xB0, 0x07);
  EXPECT_EQ(HostRenderer::lastUsedRow(s.video), 3);
  EXPECT_EQ(HostRenderer::leaveSequence(s.video), "\x1b[0m\x1b[?25h\x1b[?7h\x1b[3;1H\r\n\x1b[J");
  EXPECT_EQ(screenAsText(s.video), "\n\nT   ░\n");
  // Blank rows in a colour are blank: a screen cleared in blue with its last text on row 3 leaves
  // the prompt on row 4, the blue rows below cleared.
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) s.put(column, row, row == 25 ? 0xFF : ' ', 0x1F);
  }
  EXPECT_EQ(HostRenderer::lastUsedRow(s.video), 0);
  EXPECT_EQ(HostRenderer::leaveSequence(s.video), "\x1b[0m\x1b[?25h\x1b[?7h\x1b[1;1H\x1b[J");
  s.put(1, 3, 'T', 0x1F);
  EXPECT_EQ(HostRenderer::lastUsedRow(s.video), 3);
  EXPECT_EQ(HostRenderer::leaveSequence(s.video), "\x1b[0m\x1b[?25h\x1b[?7h\x1b[3;1H\r\n\x1b[J");
  EXPECT_EQ(screenAsText(s.video), "\n\nT\n");
  s.put(80, 25, 'Z', 0x1F);
  EXPECT_EQ(HostRenderer::lastUsedRow(s.video), 25);
}

}  // namespace
}  // namespace korv
