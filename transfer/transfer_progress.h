#pragma once
// What the user sees while a transfer program runs: a box in the middle of the screen with the
// transfer's title and the program's latest progress lines (what it writes on its standard error),
// so the screen is never frozen while the line is the program's. Programs rewrite their progress
// line many times a second; a line that differs from the one before it only in its numbers
// ("Bytes received: 1024/65536", then "... 2048/65536") replaces it, any other line scrolls the
// box up by one.
//
// The box is written into video memory directly: a progress line is the child's text, and none of
// its control characters may move the cursor, ring the bell or clear the screen.

#include <string>
#include <string_view>
#include <vector>

#include "platform/screen.h"

namespace korv {

constexpr TextWindow kProgressBox{6, 9, 75, 16};
constexpr uint8_t kProgressFrameAttr = 0x1E;  // yellow on blue
constexpr uint8_t kProgressTextAttr = 0x1F;   // white on blue

class TransferProgress {
 public:
  static constexpr int kLines = kProgressBox.bottom - kProgressBox.top - 1;
  static constexpr int kWidth = kProgressBox.right - kProgressBox.left - 3;  // a blank each side

  // Draws the empty box with its title.
  TransferProgress(Screen& screen, std::string_view title);
  // One progress line from the program.
  void line(std::string_view text);
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  void draw();

  Screen& screen_;
  std::vector<std::string> lines_;  // oldest first, at most kLines
};

// Whether `next` only updates `previous`: both have a digit, and the two are the same before their
// first digits but for the blanks just before them.
bool progressUpdates(std::string_view previous, std::string_view next);

}  // namespace korv
