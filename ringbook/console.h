#pragma once
// The few screen and keyboard steps the directory editor's screens are made of.

#include <string>
#include <string_view>

#include "platform/machine.h"

namespace korv {

namespace color {
constexpr int kBlue = 1, kLightGreen = 10, kLightCyan = 11, kLightMagenta = 13, kYellow = 14, kWhite = 15;
}

class Console {
 public:
  explicit Console(Machine& machine) : machine_(machine), screen_(machine.screen()) {}

  void textColor(int c) { screen_.textColor(c); }
  void textBackground(int c) { screen_.textBackground(c); }
  void write(std::string_view text) { screen_.write(text); }
  void writeLine(std::string_view text = {}) { screen_.writeLine(text); }
  void gotoXY(int x, int y) { screen_.gotoXY(x, y); }
  void clearScreen() { screen_.clearWindow(); }
  void clearToEndOfRow() { screen_.clearToEndOfRow(); }

  // Waits for a key and returns its character; an extended key gives 0 (its scan code is
  // consumed, so a function key is never mistaken for the letter that shares its code).
  uint8_t readChar() {
    Key key = machine_.keyboard().readKeyWhole();
    return key.ch;
  }
  // As readChar, but input that has ended gives `atEnd` instead of ending the program, for a
  // question whose answer decides the exit code.
  uint8_t readCharOr(uint8_t atEnd) {
    while (!machine_.keyboard().keyPressed()) {
      if (machine_.inputEnded()) return atEnd;
      machine_.idle();
    }
    return readChar();
  }
  // Waits until a key is there without taking it, so the line input that follows gets it.
  void waitForKey() {
    while (!machine_.keyboard().keyPressed()) {
      if (machine_.inputEnded()) machine_.halt(0);
      machine_.idle();
    }
  }
  std::string readLine(size_t maxLength) { return machine_.keyboard().readLine(screen_, maxLength); }

 private:
  Machine& machine_;
  Screen& screen_;
};

inline char upperCase(uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : static_cast<char>(c); }

}  // namespace korv
