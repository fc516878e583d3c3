#pragma once
// The incoming-character pipeline: the fixed order of steps through which every received character
// passes, from the escape interpreter to the status refresh. Each step sees the character as the
// steps before it left it; a step that consumes it sets it to 0 (nothing to show).
//
// Steps that belong to other features (FastScreens, capture, scrollback, Avatar commands, Zmodem
// detection, the received-word matcher) are hooks that those features fill in through setHooks; an
// empty hook is a step that does nothing.
//
// Bulk text is the common case, so an ordinary character with every optional step idle takes a
// short path that does exactly what the full sequence would do for it: the repeat count, the
// screen, the status refresh. The main loop hands over what waits in the receive ring as a block,
// and runs of such characters in it are taken together (processQuietRun), with the same effect.

#include <array>
#include <cstdint>
#include <functional>

#include "config/settings.h"
#include "core/colour_codes.h"
#include "core/status_line.h"
#include "session/terminal_state.h"
#include "emulation/ansi_interpreter.h"
#include "emulation/ansi_output.h"
#include "platform/screen.h"
#include "serial/serial_driver.h"

namespace korv {

class Terminal;

// The escape interpreter's output in the terminal. The answer to a cursor-position query goes out
// on the line as the query is carried out, while ANSI is on: with ANSI off (only Doorway mode
// feeds the interpreter then) an answer would tell the board to send what the user switched off.
// Music strings have no player in this program yet, so they end here.
class AnsiLineOutput final : public AnsiOutput {
 public:
  AnsiLineOutput(SerialDriver& serial, const Settings& settings) : serial_(serial), settings_(settings) {}
  void ansiReply(std::string_view reply) override {
    if (settings_.ansiOn) serial_.sendString(reply);
  }

 private:
  SerialDriver& serial_;
  const Settings& settings_;
};

struct PipelineHooks {
  std::function<void(uint8_t c)> matchFastScreens;  // while fastScreensOn
  std::function<void()> storeScrollbackLine;        // at a line feed or a full row
  std::function<void()> avatarRepeat;               // Ctrl-Y with avatarOn
  std::function<void()> avatarCommand;              // Ctrl-V with avatarOn
  // Avatar insert mode: shows c and returns true while insert mode is on.
  std::function<bool(uint8_t c)> avatarInsert;
  std::function<void(uint8_t c)> zmodemDetect;  // may run a whole transfer
  std::function<void(uint8_t c)> feedWordMatcher;
};

class Pipeline {
 public:
  Pipeline(Terminal& terminal, Settings& settings, TerminalState& state, AnsiInterpreter& ansi, Screen& screen,
           ColourCodes& codes, StatusLine& status)
      : t_(terminal), settings_(settings), state_(state), ansi_(ansi), screen_(screen), codes_(codes),
        status_(status) {}


  // One received character (never 0: a received NUL does not reach the pipeline). Defined in
  // terminal.h, where the short path reaches everything through the one program object.
  [[gnu::always_inline]] inline void processReceived(uint8_t c);
  // processReceived for each character of `text` but NULs, in order.
  void processReceivedText(const uint8_t* text, size_t size);
  // The characters from the start of `text` that processReceived would take on its short paths
  // (glyphs that stay on the row, the common characters of escape sequences) while the status line
  // has nothing to draw, taken together with the same effect: returns how many (0 when the first
  // one needs more). Text arrives in blocks, and this is the whole of most of them.
  [[gnu::always_inline]] inline size_t processQuietRun(const uint8_t* text, size_t size);

  // The features set their hooks once, at start-up; setting them here keeps the short paths' note
  // of which per-character hooks are set up to date.
  void setHooks(PipelineHooks hooks);
  const PipelineHooks& hooks() const { return hooks_; }

 private:
  // Characters that no step treats specially while the optional steps are idle.
  static constexpr std::array<bool, 256> kOrdinary = [] {
    std::array<bool, 256> table{};
    table.fill(true);
    for (int c : {0, 7, 10, 12, 27, int{'['}}) table[static_cast<size_t>(c)] = false;
    return table;
  }();

  // Glyphs: no step and no control-character meaning of the screen singles them out. With the
  // interpreter between sequences and every optional step idle, such a character only counts as a
  // repeat, goes to the screen and lets the status line look at the clock.
  static constexpr std::array<bool, 256> kGlyph = [] {
    std::array<bool, 256> table = kOrdinary;
    for (int c : {8, 13}) table[static_cast<size_t>(c)] = false;
    return table;
  }();
  static_assert(!kGlyph[AnsiInterpreter::kEsc] && !kGlyph[AnsiInterpreter::kFormFeed]);

  inline bool optionalStepsIdle() const;
  // The same for a character the interpreter consumed: it goes on as 0, which ASCII decoding,
  // capture, the scrollback line and the Avatar steps all leave alone, so their switches do not
  // matter.
  inline bool consumedStepsIdle() const;
  // The status refresh of the short paths.
  inline void statusRefresh();

  // Everything but a glyph or a consumed character on their short paths, after the interpreter
  // (when ANSI is on) has seen c: out of line, so that the short paths stay small.
  [[gnu::noinline]] void processFed(uint8_t c, bool ansiConsumed);
  void processAfterAnsi(uint8_t c, bool ansiConsumed);
  // Carries out what the colour-code collector asked for; returns the character it leaves.
  uint8_t colourCodeStep(const ColourCodes::Step& step);
  void captureCharacter(uint8_t c, bool ansiConsumed);
  void releaseChatkill(uint8_t c);
  void avatarFormFeed();
  uint8_t avatarStep(uint8_t c, bool& shown);
  void chatkillFlood();

  PipelineHooks hooks_;
  // Whether a hook that sees ordinary characters (scrollback line, Zmodem detection, word matcher)
  // is set, and whether one that sees consumed characters is: as bytes, so that the short paths
  // or them in with the switches instead of testing three hooks each.
  uint8_t glyphHooksSet_ = 0;
  uint8_t consumedHooksSet_ = 0;

  Terminal& t_;
  Settings& settings_;
  TerminalState& state_;
  AnsiInterpreter& ansi_;
  Screen& screen_;
  ColourCodes& codes_;
  StatusLine& status_;
};

}  // namespace korv
