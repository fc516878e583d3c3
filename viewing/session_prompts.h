#pragma once
// The viewing tools' prompts on the running terminal: questions and messages on row 1 through the
// session's statusPrompt, its log and beep, and the file picker box (pickFile).

#include "viewing/viewing_prompts.h"

namespace korv {

class Session;

class SessionPrompts : public ViewingPrompts {
 public:
  explicit SessionPrompts(Session& session) : session_(session) {}

  std::string ask(std::string_view question) override;
  void message(std::string_view text) override;
  void logEvent(std::string_view text) override;
  void beep() override;
  std::string pickFile(std::string_view mask) override;

 private:
  Session& session_;
};

}  // namespace korv
