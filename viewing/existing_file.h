#pragma once
// The question put when a dump or capture names a file that exists, and what its answer means.
//
// Only the first character counts, in either case: "A" appends, "X" abandons, "O" overwrites, and
// an empty answer overwrites as "O" does. The scrollback's whole-ring dump overwrites on any other
// answer too. For the screen dump and capture another answer ("Y", a typo) is asked again: it
// neither destroys the file nor adds to it on a guess of what was meant.

#include <string_view>

namespace korv {

enum class ExistingFileChoice { append, overwrite, exit, askAgain };
enum class OtherAnswers { overwrite, askAgain };

constexpr std::string_view kDumpExistsQuestion = "File already exists: [A]ppend, [O]verwrite, or E[X]it?";
constexpr std::string_view kCaptureExistsQuestion = "File exists: [A]ppend, [O]verwrite, or E[X]it?";

ExistingFileChoice existingFileChoice(std::string_view answer, OtherAnswers others);

class ViewingPrompts;
// Asks `question` until the answer means append, overwrite or exit.
ExistingFileChoice askExistingFile(ViewingPrompts& prompts, std::string_view question, OtherAnswers others);

}  // namespace korv
