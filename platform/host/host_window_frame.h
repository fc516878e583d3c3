#pragma once
// Video memory to the window's pixels: the 80x25 cells of 8x16 glyphs in the CGA's 16 colours,
// blinking and the cursor as the VGA shows them. No I/O: the window uploads the pixels.
//
// Blinking: with the attribute's bit 7 the cell's glyph is shown and hidden in turns (the
// background then has only bits 4-6, eight colours). With iCE colours (the frame's, from the
// screen's mode) bit 7 is the background's bright bit instead, sixteen backgrounds and nothing
// blinks. The cursor is the VGA's underline in
// the two rows above the cell's last, in the cell's foreground colour, blinking twice as fast.

#include <array>
#include <cstdint>

#include "platform/host/host_renderer.h"
#include "platform/host/psf_font.h"

namespace korv {

constexpr int kFrameWidth = 80 * kGlyphWidth;    // 640
constexpr int kFrameHeight = 25 * kGlyphHeight;  // 400

// The CGA's colours as 0xRRGGBB, in the PC's numbering (1 blue, 4 red, 6 brown).
extern const std::array<uint32_t, 16> kCgaPalette;

struct BlinkPhase {
  bool text = true;    // blinking glyphs shown
  bool cursor = true;  // the cursor shown
  bool operator==(const BlinkPhase&) const = default;
};
// The phases at a machine time: the VGA's rates of one change every 16 frames for text and every 8
// for the cursor, at its 70 frames a second.
BlinkPhase blinkPhaseAt(uint64_t micros);

// Draws the frame into `pixels`, kFrameWidth * kFrameHeight of 0xAARRGGBB (alpha FFh), row by row.
void drawFrame(const Frame& frame, const Cp437Font& font, BlinkPhase phase, uint32_t* pixels);

}  // namespace korv
