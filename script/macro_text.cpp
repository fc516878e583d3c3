/*
 * Splits a macro text into an action and its operand, and separately expands escapes piece by
 * piece into a sink. The operand is a view into the caller's text, which must outlive it.
 */
#include "script/macro_text.h"

namespace korv {

MacroParts classifyMacro(std::string_view text) {
  if (text.empty()) return {};
  switch (text[0]) {
    case '*': return {MacroAction::runProgram, text.substr(1)};
    case '@': return {MacroAction::viewFile, text.substr(1)};
    case '&': return {MacroAction::runScript, text.substr(1)};
    case '%': return {MacroAction::toScreen, text.substr(1)};
    default: return {MacroAction::send, text};
  }
}

void expandMacroText(std::string_view text, const RecentWords& words, MacroSink& sink) {
  for (size_t i = 0; i < text.size(); ++i) {
    uint8_t c = static_cast<uint8_t>(text[i]);
    // Guards the two ++i reads below: "AB^" sends "AB" and stops.
    if ((c == '^' || c == '~') && i + 1 == text.size()) break;
    if (c == '^') {
      uint8_t x = static_cast<uint8_t>(text[++i]);
      if (x >= 'a' && x <= 'z') x = static_cast<uint8_t>(x - 'a' + 'A');
      // For example, "^m" becomes 'M', 77, and sends 13.
      sink.character(static_cast<uint8_t>(x - 64));
    } else if (c == '~') {
      char d = text[++i];
      if (d >= '0' && d <= '5') sink.word(words[d - '0']);
    } else {
      sink.character(c);
    }
  }
}

}  // namespace korv
