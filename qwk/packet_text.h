#pragma once
// The small text files of a packet and of the user: CONTROL.DAT (user name, conference names),
// DOOR.ID (return-receipt support) and TAGLINES.TXT. Each reader takes its lines from a source so
// it can be fed from a file or, in tests and fuzzing, from memory; the source cuts every line to
// 255 characters, as the program's texts hold no more.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/text_lines.h"

namespace korv::qwk {

// Gives the next line; false at the end of the text.
using NextLine = std::function<bool(std::string& line)>;

constexpr size_t kMaxLine = 255;
constexpr size_t kUserNameLength = 25;
constexpr size_t kTaglineLength = 80;
constexpr int kTaglineCount = 9;

using Taglines = std::array<std::string, kTaglineCount>;

// Line 7 of CONTROL.DAT cut to 25 characters; empty when the file is shorter.
[[nodiscard]] std::string userNameFrom(const NextLine& next);

// The name of conference `number` from CONTROL.DAT: from line 12 on, a line equal to the number in
// decimal is followed by the name; the first non-empty name found wins. Only 0 to 99 are looked
// up; empty when not found.
[[nodiscard]] std::string conferenceNameFrom(const NextLine& next, uint32_t number);

// True when a line of DOOR.ID reads exactly "RECEIPT".
[[nodiscard]] bool receiptOfferedFrom(const NextLine& next);

// The first nine lines of TAGLINES.TXT, each cut to 80 characters; the rest stay empty.
[[nodiscard]] Taglines taglinesFrom(const NextLine& next);

// The lines of a text (a TextFile's, or MemoryLines in tests and fuzzing), each cut to 255
// characters.
[[nodiscard]] NextLine linesOf(TextLines& lines);

// Text in memory has no end mark: a Ctrl-Z in it is an ordinary character.
inline constexpr CtrlZ kText = CtrlZ::isText;

}  // namespace korv::qwk
