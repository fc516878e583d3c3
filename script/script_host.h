#pragma once
// What the script interpreter needs from the running terminal, and nothing more: the port, plain
// characters at the cursor, the one wait, the one-line prompts, and the actions of a macro text.
// The terminal's implementation is an adapter over the session layer; tests use a recording fake.
//
// Waits return one event at a time: the interpreter decides what each event means (WAIT's text
// matcher, PROMPT's answer, Esc as the way out), so all of the language's rules live here in
// script/ and can be tested without a terminal.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korv {

// What may end one wait, as a mask.
enum WaitFor : uint8_t {
  kWaitKey = 1,          // a key was pressed (the event carries its byte)
  kWaitReceived = 2,     // a byte arrived from the port; it is taken out of the receive ring
  kWaitCarrierUp = 4,    // carrier is (or becomes) present
  kWaitCarrierLost = 8,  // carrier goes away
};

struct ScriptEvent {
  enum class Kind : uint8_t {
    key,          // byte: the key as readKey gives it (an extended key is 0, then its scan code)
    received,     // byte: the received character; 0 counts as nothing received
    carrierUp,
    carrierLost,
    ended,        // the wait can never end (input ended for good, the program is stopping)
  };
  Kind kind = Kind::ended;
  uint8_t byte = 0;
};

struct ScriptCursor {
  int column = 1;  // counted from 1 in the terminal window
  int row = 1;
};

class ScriptHost {
 public:
  virtual ~ScriptHost() = default;

  // The port. Received characters meanwhile stay in the receive ring: they reach the screen only
  // where a wait hands them to the interpreter.
  virtual void sendChar(uint8_t c) = 0;
  virtual void sendString(std::string_view text) = 0;
  virtual bool carrierDetected() = 0;
  virtual void dropDtr() = 0;
  virtual void raiseDtr() = 0;

  // A plain character at the cursor: bell, backspace, line feed and carriage return act as such,
  // every other byte is a glyph. No terminal emulation.
  virtual void writeScreen(uint8_t c) = 0;
  virtual ScriptCursor cursor() = 0;
  virtual void setCursor(ScriptCursor position) = 0;

  // A key that is waiting, read; nothing when none waits. Never blocks.
  virtual std::optional<uint8_t> pollKey() = 0;
  // Blocks until one of `what` happens and returns it (kind ended when none ever can).
  virtual ScriptEvent wait(uint8_t what) = 0;
  // tickCount set to 0, then a wait until it reaches `ticks`. Keys and received text wait.
  virtual void delayTicks(int ticks) = 0;
  virtual void resetTickCount() = 0;

  // Row 1 prompts: a question with a line of input, and a message without input.
  virtual std::string askLine(std::string_view question) = 0;
  virtual void showMessage(std::string_view text) = 0;
  virtual void beep(int times) = 0;
  // The file picker for a typed mask: one file name, or nothing.
  virtual std::optional<std::string> pickFile(std::string_view mask) = 0;
  // A script file's bytes; nothing when it cannot be opened.
  virtual std::optional<std::string> readScriptFile(std::string_view name) = 0;

  // The actions of a macro text. runProgram reports nothing when the start fails.
  virtual void runProgram(std::string_view name) = 0;
  virtual void viewFile(std::string_view name) = 0;
  // The CHATKILL guard goes off whenever a macro text is sent or shown.
  virtual void chatkillOff() = 0;
};

}  // namespace korv
