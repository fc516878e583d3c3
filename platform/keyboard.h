#pragma once
// The keyboard as the PC's BIOS offered it: a buffer of keys, each a character and a scan code.
// Reading a key gives its character; an extended key (function keys, cursor keys, Alt
// combinations) gives 0 first and its scan code on the next read.

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

namespace korv {

class Machine;
class Screen;

// One key as the BIOS stores it.
struct Key {
  uint8_t ch = 0;    // 0 for an extended key
  uint8_t scan = 0;  // scan code (for extended keys the code the programs test)
  bool operator==(const Key&) const = default;
};

// Scan codes of the extended keys the programs use (BIOS numbering).
namespace scan {
constexpr uint8_t kF1 = 0x3B, kF2 = 0x3C, kF3 = 0x3D, kF4 = 0x3E, kF5 = 0x3F, kF6 = 0x40, kF7 = 0x41,
                  kF8 = 0x42, kF9 = 0x43, kF10 = 0x44;
constexpr uint8_t kAltF1 = 0x68;  // Alt-F1 to Alt-F10 are 68h to 71h
constexpr uint8_t kCtrlF1 = 0x5E;  // Ctrl-F1 to Ctrl-F10 are 5Eh to 67h (Ctrl-F9 is 66h)
constexpr uint8_t kShiftF1 = 0x54;
constexpr uint8_t kHome = 0x47, kUp = 0x48, kPgUp = 0x49, kLeft = 0x4B, kRight = 0x4D, kEnd = 0x4F,
                  kDown = 0x50, kPgDn = 0x51, kIns = 0x52, kDel = 0x53;
constexpr uint8_t kCtrlLeft = 0x73, kCtrlRight = 0x74, kCtrlEnd = 0x75, kCtrlPgDn = 0x76,
                  kCtrlHome = 0x77, kCtrlPgUp = 0x84;
constexpr uint8_t kAlt1 = 0x78;  // Alt-1 to Alt-9, Alt-0 are 78h to 81h
constexpr uint8_t kAltMinus = 0x82, kAltEquals = 0x83;
constexpr uint8_t kShiftTab = 0x0F;
// Alt-letters: the scan code of the letter's key.
uint8_t altLetter(char letter);  // 'A'..'Z' (either case) -> scan code, 0 for others
}  // namespace scan

class Keyboard {
 public:
  // Keys typed or pasted faster than the program takes them wait here, up to this many; the PC's
  // BIOS held 15 and dropped further keys with a beep, which this buffer does too once it is full.
  // The bound is a paste's worth rather than a typist's: a long message pasted into a board's
  // editor (a few hundred lines) is kept whole while a slow line takes it, yet a paste of any
  // size costs at most 32 KB here, and a hot key typed behind a full buffer waits at most as long
  // as the line needs for 16 KB (about a minute at 2400 bit/s).
  static constexpr size_t kBufferSize = 16384;

  explicit Keyboard(Machine& machine) : machine_(machine) {}

  // True when a key waits (the machine's input is polled first, cheaply).
  bool keyPressed();
  // Waits for a key and returns its character, or 0 and then the scan code on the next call.
  uint8_t readKey();
  // Waits for a key and returns it whole.
  Key readKeyWhole();
  // The same, but nothing instead of ending the program when no key will ever come (the end of
  // standard input), for a program that has something to finish first.
  std::optional<Key> readKeyUnlessEnded();
  // The platform's line input at the cursor: characters echoed through the screen in the current
  // attribute, Backspace deletes, Enter ends; at most maxLength characters.
  std::string readLine(Screen& screen, size_t maxLength = 255);
  // The same; at the end of input the line typed so far is returned and `ended` set.
  std::string readLine(Screen& screen, size_t maxLength, bool& ended);

  // Called by the machine's input sources; a key that finds the buffer full is dropped.
  void push(Key key);
  void pushChar(uint8_t c) { push(Key{c, 0}); }
  void pushExtended(uint8_t scanCode) { push(Key{0, scanCode}); }
  void clear() { buffer_.clear(); pendingScan_ = 0; hasPendingScan_ = false; }
  // Drops the waiting ordinary keys (characters) and keeps the extended ones in their order.
  void dropCharacters();
  size_t waiting() const { return buffer_.size() + (hasPendingScan_ ? 1 : 0); }

 private:
  Machine& machine_;
  std::deque<Key> buffer_;
  uint8_t pendingScan_ = 0;
  bool hasPendingScan_ = false;
};

}  // namespace korv
