// The board's screens. Box and shade characters are CP437 bytes, since the callers' terminals
// show the PC character set.
#include <string>

#include "tools/demoboard/session.h"

namespace demoboard {

namespace {

constexpr char kBoxTopLeft = '\xC9', kBoxTopRight = '\xBB', kBoxBottomLeft = '\xC8',
               kBoxBottomRight = '\xBC', kBoxHorizontal = '\xCD', kBoxVertical = '\xBA';
constexpr char kLightShade = '\xB0', kMediumShade = '\xB1', kDarkShade = '\xB2',
               kFullBlock = '\xDB', kLowerHalf = '\xDC', kUpperHalf = '\xDF';

std::string at(int row, int column) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}
std::string colour(std::string_view sgr) { return "\x1b[" + std::string(sgr) + "m"; }

// The gradient bar under the title: shades rising to a full block and falling again.
std::string shadeBar(int width) {
  const char ramp[] = {kLightShade, kMediumShade, kDarkShade, kFullBlock};
  const char* colours[] = {"0;31", "1;31", "0;33", "1;33", "1;32", "0;36", "1;36", "1;34", "0;35", "1;35"};
  std::string bar;
  for (int i = 0; i < width; ++i) {
    int phase = i % 8;
    bar += colour(colours[(i / 6) % 10]);
    bar += ramp[phase < 4 ? phase : 7 - phase];
  }
  return bar;
}

}  // namespace

std::string welcomeScreen() {
  constexpr int kLeft = 11, kWidth = 60;
  std::string s = colour("0") + "\x1b[2J" + at(1, 1);
  s += at(2, kLeft) + colour("1;34") + kBoxTopLeft + std::string(kWidth - 2, kBoxHorizontal) +
       kBoxTopRight;
  for (int row = 3; row <= 7; ++row) {
    s += at(row, kLeft) + kBoxVertical + at(row, kLeft + kWidth - 1) + kBoxVertical;
  }
  s += at(8, kLeft) + kBoxBottomLeft + std::string(kWidth - 2, kBoxHorizontal) + kBoxBottomRight;
  s += at(3, kLeft + 16) + colour("1;33") + "K O R V   D E M O   B O A R D";
  s += at(4, kLeft + 2) + shadeBar(kWidth - 4);
  s += at(5, kLeft + 6) + colour("0;37") + "A small board for trying the terminal suite";
  s += at(6, kLeft + 10) + colour("1;32") + std::string(3, kLowerHalf) + colour("1;37") +
       " ANSI  " + colour("1;31") + std::string(3, kUpperHalf) + colour("1;37") + " CP437  " +
       colour("1;36") + std::string(3, kFullBlock) + colour("1;37") + " telnet";
  s += at(7, kLeft + 12) + colour("0;36") + "Node 1 " + colour("1;30") + kMediumShade +
       colour("0;36") + " 127.0.0.1 " + colour("1;30") + kMediumShade + colour("0;36") +
       " open all night";
  s += at(10, 1) + colour("0;37");
  return s;
}

std::string menuScreen(std::string_view name) {
  std::string s = "\r\n" + colour("1;36") + "Main menu for " + colour("1;33") + std::string(name) +
                  colour("0;37") + "\r\n";
  auto item = [&](char key, std::string_view text) {
    // No square brackets: with colour codes on, the terminal reads "[" as the start of one.
    s += "  " + colour("1;37") + key + colour("1;34") + ") " + colour("0;37") + std::string(text) +
         "\r\n";
  };
  item('C', "Chat line");
  item('A', "ANSI colour chart");
  item('T', "Cursor position test");
  item('D', "Download KORVDEMO.BIN by Zmodem (auto-download, Alt-F4, receives it)");
  item('U', "Upload a file by Zmodem (PgUp, Zmodem, once the board is ready)");
  item('F', "Files menu (a FastScreen)");
  item('G', "Goodbye (hang up)");
  s += colour("1;32") + "Command: " + colour("0;37");
  return s;
}

// The sysop keeps this menu as a file, made into a FastScreen with korvfast /M, which puts the
// screen ID in front of it; a caller who has installed the packet with korvfast /A sees the
// stored copy as soon as the ID arrives.
std::string filesMenuScreen() {
  std::string s = colour("0") + "\x1b[2J" + at(2, 20) + colour("1;33") + "F I L E S   M E N U" + at(3, 20) +
                  colour("1;34") + std::string(19, kBoxHorizontal);
  auto item = [&](int row, char key, std::string_view text) {
    s += at(row, 22) + colour("1;37") + key + colour("1;34") + ") " + colour("0;37") + std::string(text);
  };
  item(5, 'L', "List the files");
  item(6, 'N', "New files this week");
  item(7, 'Q', "Back to the main menu");
  s += at(9, 20) + colour("1;32") + "Files command: " + colour("0;37");
  return s;
}

}  // namespace demoboard
