#pragma once
// The Avatar screen commands: Ctrl-V followed by a command byte and its parameters, Ctrl-Y followed
// by a character and a count, and the insert mode that Ctrl-V Ctrl-I switches on.
//
// A state machine fed one received byte at a time, so that nothing here waits: the caller starts
// a command when the Ctrl-V or Ctrl-Y arrives (avatarCommand, avatarRepeat) and hands over every
// following received byte with feed() for as long as waiting() says a parameter is wanted. Those
// bytes are the command's alone; the caller neither shows nor matches them. A NUL is what an
// empty receive reads as, so it never counts as a parameter.
//
// A parameter that never comes does not block anything: the caller tells the machine of time
// passing with tick() (a timer tick while waiting()), and after kParameterWaitTicks without a byte
// the command is given up; giveUp() does the same at once (carrier lost). A command given up has
// no effect at all. Everything written goes to the screen only, through the same AnsiScreen the
// escape interpreter drives, and stays inside the window: fills are clipped to it, cursor moves
// outside it are ignored, and one pattern repeat writes at most a window's worth of characters.

#include <array>
#include <cstdint>

#include "emulation/ansi_screen.h"

namespace korv {

class AvatarInterpreter {
 public:
  enum class State : uint8_t {
    idle,             // no command under way
    command,          // after Ctrl-V: the command byte
    attribute,        // Ctrl-V Ctrl-A: the attribute
    row,              // Ctrl-V Ctrl-H: the row, then
    column,           //   the column
    fillAttribute,    // Ctrl-V Ctrl-L / Ctrl-M: the attribute,
    fillCharacter,    //   (Ctrl-M only) the fill character,
    fillLines,        //   the lines value,
    fillColumns,      //   the columns value
    patternLength,    // Ctrl-V Ctrl-Y: the length, then
    pattern,          //   that many characters,
    patternCount,     //   then the count
    repeatCharacter,  // Ctrl-Y: the character, then
    repeatCount,      //   the count
  };

  static constexpr uint8_t kCtrlV = 22;  // starts a command
  static constexpr uint8_t kCtrlY = 25;  // starts a character repeat
  // About three seconds: far longer than any pause inside a sequence a board sends, even at
  // 300 bit/s, and short enough that a lost byte costs little.
  static constexpr int kParameterWaitTicks = 55;
  static constexpr int kPatternLimit = 255;  // the length is one byte

  explicit AvatarInterpreter(AnsiScreen& screen) : screen_(screen) {}
  AvatarInterpreter(const AvatarInterpreter&) = delete;
  AvatarInterpreter& operator=(const AvatarInterpreter&) = delete;

  // A Ctrl-V was received: the command byte and its parameters follow. A command still waiting
  // for its parameters is given up first.
  void avatarCommand() { start(State::command); }
  // A Ctrl-Y was received: the character and the count follow.
  void avatarRepeat() { start(State::repeatCharacter); }

  // True while a command waits for a byte; every received byte then belongs to feed().
  bool waiting() const { return state_ != State::idle; }
  State state() const { return state_; }
  // The next received byte for the command under way; nothing when none is (or c is NUL).
  void feed(uint8_t c);
  // A timer tick while waiting: the bounded wait for the next byte runs down.
  void tick();
  // Gives the command under way up without carrying it out (carrier lost, or the caller's own
  // deadline).
  void giveUp() { state_ = State::idle; }

  // While insert mode is on: shows c inserted at the cursor (the rest of the row moves one column
  // right in the current attribute, the character in the last column is lost, the cursor ends
  // just after c) and returns true. Bell, backspace, line feed and carriage return act as in ordinary text. Returns false,
  // showing nothing, while insert mode is off.
  bool avatarInsert(uint8_t c);
  bool avatarInsertMode() const { return insertMode_; }

 private:
  void start(State state);
  void await(State next) {
    state_ = next;
    waitedTicks_ = 0;
  }
  void done() { state_ = State::idle; }
  void onCommand(uint8_t c);

  // One handler per command that does something once its parameters are in.
  void blinkOn();                     // Ctrl-B
  void moveBy(int columns, int rows); // Ctrl-C, D, E, F
  void goToRowThenColumn(int column); // Ctrl-H
  void fillArea(int columns);         // Ctrl-L, Ctrl-M
  void deleteCharacter();             // Ctrl-N
  void writePattern(int count);       // Ctrl-V Ctrl-Y, Ctrl-Y
  void showUnknown(uint8_t command);  // any other command byte

  AnsiScreen& screen_;
  State state_ = State::idle;
  int waitedTicks_ = 0;
  bool insertMode_ = false;

  // The parameters read so far.
  int row_ = 0;
  uint8_t attribute_ = 0;
  bool fillWithCharacter_ = false;  // Ctrl-M (else Ctrl-L, which fills with blanks)
  uint8_t fillCharacter_ = ' ';
  int lines_ = 0;
  std::array<uint8_t, kPatternLimit> pattern_{};
  int patternLength_ = 0;
  int patternRead_ = 0;
};

}  // namespace korv
