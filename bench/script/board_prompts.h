#pragma once
// Board prompts that the online-script benchmarks trigger on, spliced into a board-like stream.
// The random text of bench/emulation/bbs_stream.h practically never forms a whole word such as
// CONTINUE, so ten triggers fed that stream alone never match: the compares after a hit and the
// responses would go unmeasured. Each prompt here matches exactly one of the ten triggers.

#include <array>
#include <cstddef>
#include <string>

#include "config/settings.h"

namespace korv::bench {

struct BoardPrompt {
  const char* text;
  const char* word4;  // trigger word 4 ("" a wildcard)
  const char* word5;  // trigger word 5, compared with the newest word
};

inline constexpr std::array<BoardPrompt, kOnlineScriptCount> kBoardPrompts = {{
    {"Press Enter to continue: ", "", "CONTINUE"},
    {"Hit any key: ", "ANY", "KEY"},
    {"Your name: ", "", "NAME"},
    {"Password: ", "", "PASSWORD"},
    {"Main menu: ", "MAIN", "MENU"},
    {"More? ", "", "MORE"},
    {"Read new mail? ", "NEW", "MAIL"},
    {"Really quit? ", "", "QUIT"},
    {"Yes/No: ", "YES", "NO"},
    {"Download any files? ", "ANY", "FILES"},
}};

// About one screen of board text (2000 cells and their colour changes) between two prompts.
inline constexpr size_t kBytesPerPrompt = 6000;

// The ten online scripts, one per prompt, each with `response`.
inline void setBoardTriggers(Settings& settings, const std::string& response) {
  for (size_t i = 0; i < kOnlineScriptCount; ++i) {
    settings.onlineScripts[i].triggerWords = {"", "", "", kBoardPrompts[i].word4, kBoardPrompts[i].word5};
    settings.onlineScripts[i].response = response;
  }
}

struct PromptedStream {
  std::string bytes;
  size_t prompts = 0;  // how many prompts are in it whole
};

// `stream` with a prompt line after the first line end that comes `every` bytes or more after the
// previous prompt, the prompts taken in turn; cut to the length of `stream`. A prompt starts with a colour change and "> ": fed
// without the escape interpreter (whose consumed characters arrive as 0), the "m" of the colour
// would otherwise join the prompt's first word.
inline PromptedStream withBoardPrompts(const std::string& stream, size_t every) {
  PromptedStream result;
  std::string& out = result.bytes;
  out.reserve(stream.size() + 64);
  size_t at = 0, turn = 0;
  while (out.size() < stream.size()) {
    size_t end = stream.find("\r\n", at + every);
    if (end == std::string::npos) {
      out.append(stream, at);
      break;
    }
    end += 2;
    out.append(stream, at, end - at);
    out += "\x1b[1;33m> ";
    out += kBoardPrompts[turn++ % kBoardPrompts.size()].text;
    out += "\x1b[0;37m\r\n";
    if (out.size() <= stream.size()) ++result.prompts;
    at = end;
  }
  out.resize(stream.size());
  return result;
}

}  // namespace korv::bench
