#pragma once
// The viewing tools' prompts (viewing/viewing_prompts.h) over the running session: questions and
// messages on the status row through statusPrompt, the session log, the beep, and the file picker
// box run with the session's keyboard. Capture, the screen dump, the viewers and printing all ask
// the user through this one object.

#include <string>
#include <string_view>

#include "viewing/viewing_prompts.h"

namespace korv {

class Session;

class SessionPrompts final : public ViewingPrompts {
 public:
  explicit SessionPrompts(Session& session) : session_(session) {}

  std::string ask(std::string_view question) override;
  void message(std::string_view text) override;
  void logEvent(std::string_view text) override;
  void beep() override;
  // The picker box on the screen: Page Down lists more, one match is taken without a question,
  // otherwise "Filename (Enter to exit):"; the screen, the colours and the terminal window are
  // put back afterwards.
  std::string pickFile(std::string_view mask) override;

 private:
  Session& session_;
};

}  // namespace korv
