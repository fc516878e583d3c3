// The pipeline's scrolled-off rows: the text written must be that of rowAsText for every CP437
// code, trailing blanks (space, NUL, FFh) left out and inner ones kept as spaces.

#include "platform/host/host_pipeline.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/host/host_renderer.h"

namespace korv {
namespace {

std::string drain(int fd) {
  std::string text;
  char chunk[4096];
  ssize_t n;
  while ((n = ::read(fd, chunk, sizeof chunk)) > 0) text.append(chunk, static_cast<size_t>(n));
  return text;
}

TEST(HostPipeline, ScrolledOffRowsAreTheRowsText) {
  // Rows covering all 256 codes, then rows that end in each kind of blank.
  std::vector<std::vector<uint8_t>> rows;
  for (int first = 0; first < 256; first += kScreenColumns) {
    std::vector<uint8_t> cells(kScreenColumns * 2, 0x07);
    for (int column = 0; column < kScreenColumns; ++column) cells[column * 2] = static_cast<uint8_t>((first + column) & 0xFF);
    rows.push_back(cells);
  }
  for (uint8_t blank : {uint8_t{' '}, uint8_t{0}, uint8_t{0xFF}}) {
    std::vector<uint8_t> cells(kScreenColumns * 2, 0x07);
    for (int column = 0; column < kScreenColumns; ++column) cells[column * 2] = column < 5 ? 0xDB : blank;
    cells[2 * 2] = blank;
    rows.push_back(cells);
    rows.push_back(std::vector<uint8_t>(kScreenColumns * 2, blank));
  }
  std::vector<uint8_t> full(kScreenColumns * 2, 0xB0);  // three UTF-8 bytes in every column
  rows.push_back(full);
  // A line of text: runs of printable ASCII cut by an inner NUL and a "~" next to a 7Fh, ending
  // in the middle of a group of eight.
  std::vector<uint8_t> text(kScreenColumns * 2, 0x1E);
  const std::string line = "Hello, board! Text ~\x7F and more text.";
  for (int column = 0; column < kScreenColumns; ++column)
    text[column * 2] = column < static_cast<int>(line.size()) ? static_cast<uint8_t>(line[column]) : ' ';
  text[10 * 2] = 0;
  rows.push_back(text);
  // Board-like rows: printable ASCII with line-drawing and other codes among it, blanks inside and
  // at the end, ending in every column around the sixteen-cell groups.
  uint32_t seed = 1994;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
  for (int length : {1, 15, 16, 17, 31, 32, 33, 47, 63, 64, 65, 79, 80}) {
    for (int pattern = 0; pattern < 4; ++pattern) {
      std::vector<uint8_t> cells(kScreenColumns * 2, 0x1F);
      for (int column = 0; column < kScreenColumns; ++column) {
        uint8_t c = ' ';
        if (column < length) {
          const uint32_t pick = next() % 100;
          c = pick < 70 ? static_cast<uint8_t>(' ' + next() % 95) : pick < 95 ? static_cast<uint8_t>(0x80 + next() % 128)
                                                                              : static_cast<uint8_t>(next() % 32);
        }
        if (column == length - 1 && c == ' ') c = 'x';
        cells[column * 2] = pattern == 3 && column >= length ? uint8_t{0} : c;
      }
      rows.push_back(cells);
    }
  }

  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  std::string expected;
  {
    HostPipeline pipeline(-1, fds[1]);
    for (const auto& cells : rows) {
      pipeline.rowScrolledOff(cells.data());
      expected += rowAsText(cells.data()) + "\n";
    }
    pipeline.flush();
  }
  ::close(fds[1]);
  EXPECT_EQ(drain(fds[0]), expected);
  ::close(fds[0]);
}

}  // namespace
}  // namespace korv
