#pragma once
// What the viewing tools need from the running terminal to talk to the user: the one-line prompt
// and message on row 1, the session log, the attention beep and the file picker box. The session
// layer provides them; tests play them from a script. Everything else the tools do (files, the
// screen's memory, the printer) they do themselves.

#include <string>
#include <string_view>

namespace korv {

class ViewingPrompts {
 public:
  virtual ~ViewingPrompts() = default;
  // statusPrompt with input: shows the question and returns the line typed (may be empty).
  virtual std::string ask(std::string_view question) = 0;
  // statusPrompt without input.
  virtual void message(std::string_view text) = 0;
  virtual void logEvent(std::string_view text) = 0;
  virtual void beep() = 0;
  // The file picker with a mask (empty: "*.*"); empty when nothing was chosen.
  virtual std::string pickFile(std::string_view mask) = 0;
};

}  // namespace korv
