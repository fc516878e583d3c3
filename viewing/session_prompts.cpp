/*
 * Forwards each prompt to the running session; the object keeps only a reference, so the session
 * must outlive it.
 */
#include "viewing/session_prompts.h"

#include "session/session.h"
#include "viewing/viewing_screens.h"

namespace korv {

std::string SessionPrompts::ask(std::string_view question) {
  std::string answer;
  session_.helpers.statusPrompt(question, answer, true);
  return answer;
}

void SessionPrompts::message(std::string_view text) { session_.helpers.statusMessage(text); }
void SessionPrompts::logEvent(std::string_view text) { session_.logEvent(text); }
void SessionPrompts::beep() { session_.helpers.beep(); }
// The qualified name is needed: a plain pickFile would find this member instead of the free
// function.
std::string SessionPrompts::pickFile(std::string_view mask) { return korv::pickFile(session_, mask); }

}  // namespace korv
