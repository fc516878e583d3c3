#pragma once
// The incoming-character pipeline: the fixed order of steps through which every received character
// passes, from the escape interpreter to the status refresh. Each step sees the character as the
// steps before it left it; a step that consumes it sets it to 0 (nothing to show).
//
// Steps that belong to other features (FastScreens, capture, scrollback, Avatar commands, Zmodem
// detection, the received-word matcher) are hooks that those features fill in; an empty hook is a
// step that does nothing.

#include <cstdint>
#include <functional>

namespace korv {

class Terminal;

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
  explicit Pipeline(Terminal& terminal) : t_(terminal) {}

  // One received character (never 0: a received NUL does not reach the pipeline).
  void processReceived(uint8_t c);

  PipelineHooks hooks;

 private:
  void captureCharacter(uint8_t c, bool ansiConsumed);
  void releaseChatkill(uint8_t c);
  void avatarFormFeed();
  uint8_t avatarStep(uint8_t c, bool& shown);
  void show(uint8_t c);
  void chatkillFlood();

  Terminal& t_;
};

}  // namespace korv
