/*
 * Turns the raw bytes of a script into length-capped lines, and one line into a command, without
 * touching any terminal state. The runner splits a file once and parses a line each time it is
 * reached, so a line jumped back to is parsed again. Prefixes are tested in a fixed order and the
 * first match wins; a line that matches none keeps the default kind.
 */
#include "script/script_line.h"

#include "config/settings.h"
#include "platform/text_case.h"

namespace korv {
namespace {

bool startsNoCase(std::string_view line, std::string_view word) {
  return line.size() >= word.size() && equalsNoCase(line.substr(0, word.size()), word);
}

char upperChar(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

std::vector<std::string> splitScriptLines(std::string_view bytes) {
  std::vector<std::string> lines;
  std::string line;
  bool open = false;  // a line has begun (a last line without an end still counts)
  for (size_t i = 0; i < bytes.size(); ++i) {
    char c = bytes[i];
    if (c == '\r' || c == '\n') {
      // CR LF is one ending: "a\r\nb" gives two lines, not three, which keeps GOTO's line numbers
      // right.
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
      lines.push_back(std::move(line));
      // A moved-from string has no guaranteed content, so it is emptied before the next line uses
      // it.
      line.clear();
      open = false;
      continue;
    }
    open = true;
    // Characters past the cap are dropped, but the scan goes on to the line's end, so a long line
    // stays one line.
    if (line.size() < kMaxTextLength) line.push_back(c);
  }
  if (open) lines.push_back(std::move(line));
  return lines;
}

ScriptCommand parseScriptLine(std::string_view line) {
  using K = ScriptCommandKind;
  ScriptCommand command;
  if (!line.empty() && line[0] == ';') {
    command.kind = K::comment;
  } else if (startsNoCase(line, "ENDIF")) {
    command.kind = K::endIf;
  } else if (startsNoCase(line, "IF ")) {
    command.kind = K::ifAnswer;
    // "IF y" gives 'Y', to compare with an answer that is upper-cased too.
    command.ifChar = line.size() > 3 ? upperChar(line[3]) : 0;
  } else if (startsNoCase(line, "HALF")) {
    command.kind = K::half;
  } else if (startsNoCase(line, "FULL")) {
    command.kind = K::full;
  } else if (startsNoCase(line, "WAITC")) {
    command.kind = K::waitConnect;  // WAITCONNECT, WAITCARRIER...: five letters decide
  } else if (line == "DELAY") {
    command.kind = K::delay;
  } else if (startsNoCase(line, "GOTO ")) {
    command.kind = K::gotoLine;
    // One digit is read; anything else counts as 1, and 0 restarts at line 1 like 1 does.
    char digit = line.size() > 5 ? line[5] : 0;
    command.gotoLine = digit >= '1' && digit <= '9' ? digit - '0' : 1;
  } else if (startsNoCase(line, "SEND ")) {
    command.kind = K::send;
    command.text = line.substr(5);
  } else if (startsNoCase(line, "WAIT ")) {
    command.kind = K::wait;
    command.text = line.substr(5);
  } else if (startsNoCase(line, "HANGUP")) {
    command.kind = K::hangup;
  } else if (startsNoCase(line, "PROMPT")) {
    command.kind = K::prompt;
  } else if (startsNoCase(line, "STRIN")) {
    command.kind = K::string;
  }
  return command;
}

}  // namespace korv
