#pragma once
// What the pipeline tests and its fuzz target compare when the same received text takes the
// block path, the single-character short paths and the whole sequence: the screen and every
// state the pipeline keeps between characters, with hooks and a word host that leave a trace of
// when they ran.

#include <cstdint>
#include <string>

#include "core/terminal.h"

namespace korv::testing {

// Stands in for the scripts where the word matcher acts: notes the moment (the cursor, which
// tells how much was shown before) and leaves a mark on the screen, so that a response run before
// its boundary is shown, or after later characters, changes the outcome.
class RecordingWordHost final : public WordMatcherHost {
 public:
  RecordingWordHost(Terminal& terminal, std::string& seen) : t_(terminal), seen_(seen) {}
  void runResponse(const std::string& macro) override { note(macro); }
  void userIdAlert() override { note("alert"); }
  bool globalScanRunning() const override { return t_.state.scan.running; }

 private:
  void note(const std::string& what) {
    seen_ += what + "@" + std::to_string(t_.screen.cursorColumn()) + "," + std::to_string(t_.screen.cursorRow()) + ";";
    t_.screen.write('!');
  }
  Terminal& t_;
  std::string& seen_;
};

// The FastScreens step and the Zmodem detector write what they were given into `seen`; the
// detector watches from a CAN to the next "!".
inline PipelineHooks recordingHooks(std::string& seen) {
  PipelineHooks hooks{[&seen](uint8_t c) { seen += {'f', static_cast<char>(c)}; }, {}};
  hooks.zmodemDetect = [&seen](uint8_t c) {
    seen += {'z', static_cast<char>(c)};
    return c != '!';
  };
  return hooks;
}

struct PipelineOutcome {
  VideoMemory video{};
  int column = 0, row = 0;
  uint8_t attribute = 0, lastReceived = 0;
  uint32_t repeatCount = 0, scanCount = 0;
  bool chatkillOn = false, release = false, consumed = false, carrierSeen = false;
  uint16_t activeSteps = 0;
  AnsiInterpreter::State ansiState{};
  ColourCodes::State codeState{};
  AvatarInterpreter::State avatarState{};
  std::string scrollback;  // the whole ring, colours too
  int nextSlot = 0;
  std::string seenByHooks;
  std::string words;  // the matcher's current word and recent words
  bool scriptFired = false;
  std::string sent, captured;  // filled by a caller with a line or a capture file
  bool operator==(const PipelineOutcome&) const = default;
};

inline PipelineOutcome pipelineOutcome(Terminal& terminal, const std::string& seen) {
  const Screen& screen = terminal.screen;
  const TerminalState& state = terminal.state;
  PipelineOutcome o;
  o.video = screen.video();
  o.column = screen.cursorColumn();
  o.row = screen.cursorRow();
  o.attribute = screen.textAttr();
  o.lastReceived = state.chatkill.lastReceived;
  o.repeatCount = state.chatkill.repeatCount;
  o.scanCount = state.scan.quietCount;
  o.chatkillOn = state.chatkillOn;
  o.release = state.chatkill.release;
  o.consumed = terminal.ansi.ansiConsumed();
  o.carrierSeen = state.carrierSeen;
  o.activeSteps = terminal.pipeline.activeSteps();
  o.ansiState = terminal.ansi.state();
  o.codeState = terminal.pipeline.colourCodes().state();
  o.avatarState = terminal.pipeline.avatar().state();
  // The raw block: one copy, where building the character dump cost most of a fuzz run.
  if (terminal.scrollback.allocated())
    o.scrollback.assign(reinterpret_cast<const char*>(terminal.scrollback.slot(1)), ScrollbackBuffer::kBytes);
  o.nextSlot = terminal.scrollback.nextSlot();
  o.seenByHooks = seen;
  const WordMatcher& matcher = terminal.features.scripts.matcher;
  o.words = matcher.currentWord();
  for (int i = 0; i < RecentWords::kCount; ++i) o.words += "|" + matcher.recentWords()[i];
  o.scriptFired = state.scriptFired;
  return o;
}

}  // namespace korv::testing
