/*
 * Computes the window's pixels from video memory, and the blink phases from machine time.
 * drawFrame() holds no state: the same frame, font and phase give the same pixels, so a caller can
 * compare these to skip a redraw. Each cell is a character byte followed by its attribute byte.
 */
#include "platform/host/host_window_frame.h"

namespace korv {
namespace {

constexpr uint64_t kVgaFrameMicros = 1000000 / 70;
// Integer division makes a frame 14285 microseconds, so text changes every 228560 and the cursor
// every 114280.
constexpr uint64_t kTextBlinkMicros = 16 * kVgaFrameMicros;
constexpr uint64_t kCursorBlinkMicros = 8 * kVgaFrameMicros;
// The cursor's rows in the cell (the BIOS's default for the 16-row font: 13 and 14).
constexpr int kCursorFirstRow = 13, kCursorLastRow = 14;
constexpr uint32_t kOpaque = 0xFF000000;

}  // namespace

const std::array<uint32_t, 16> kCgaPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

BlinkPhase blinkPhaseAt(uint64_t micros) {
  return BlinkPhase{(micros / kTextBlinkMicros) % 2 == 0, (micros / kCursorBlinkMicros) % 2 == 0};
}

void drawFrame(const Frame& frame, const Cp437Font& font, BlinkPhase phase, uint32_t* pixels) {
  const VideoMemory& video = *frame.video;
  const bool iceColours = frame.iceColours;
  for (int row = 0; row < kScreenRows; ++row) {
    for (int column = 0; column < kScreenColumns; ++column) {
      int cell = (row * kScreenColumns + column) * 2;
      uint8_t attr = video[static_cast<size_t>(cell + 1)];
      uint32_t fg = kOpaque | kCgaPalette[attr & 0x0F];
      // Attribute 9Eh is yellow on bright blue with iCE colours, otherwise blinking yellow on
      // blue.
      uint32_t bg = kOpaque | kCgaPalette[iceColours ? attr >> 4 : (attr >> 4) & 0x07];
      bool hidden = !iceColours && (attr & kBlinkBit) && !phase.text;
      // The frame counts the cursor's column and row from 1, the loops from 0.
      bool cursorHere = frame.cursorVisible && phase.cursor && frame.cursorColumn == column + 1 &&
                        frame.cursorRow == row + 1;
      const Glyph& glyph = font.glyphs[video[static_cast<size_t>(cell)]];
      // Row 1, column 2 starts at pixel 16 * 640 + 16 = 10256.
      uint32_t* out = pixels + static_cast<size_t>(row * kGlyphHeight) * kFrameWidth + column * kGlyphWidth;
      for (int y = 0; y < kGlyphHeight; ++y, out += kFrameWidth) {
        uint8_t bits = hidden ? 0 : glyph[static_cast<size_t>(y)];
        // Set after the blink test, so the cursor shows on a hidden glyph too.
        if (cursorHere && y >= kCursorFirstRow && y <= kCursorLastRow) bits = 0xFF;
        for (int x = 0; x < kGlyphWidth; ++x) out[x] = bits & (0x80 >> x) ? fg : bg;
      }
    }
  }
}

}  // namespace korv
