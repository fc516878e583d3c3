/*
 * Turns the user's answer about an existing file into a choice and repeats the question while the
 * answer decides nothing. The caller's policy for other answers settles whether a repeat can
 * happen at all.
 */
#include "viewing/existing_file.h"

#include "viewing/viewing_prompts.h"

namespace korv {

ExistingFileChoice existingFileChoice(std::string_view answer, OtherAnswers others) {
  // Standing in "O" for an empty answer also avoids calling front() on an empty view.
  const char first = answer.empty() ? 'O' : answer.front();
  switch (first) {
    case 'a':
    case 'A': return ExistingFileChoice::append;
    case 'x':
    case 'X': return ExistingFileChoice::exit;
    case 'o':
    case 'O': return ExistingFileChoice::overwrite;
    default:
      return others == OtherAnswers::overwrite ? ExistingFileChoice::overwrite : ExistingFileChoice::askAgain;
  }
}

ExistingFileChoice askExistingFile(ViewingPrompts& prompts, std::string_view question, OtherAnswers others) {
  for (;;) {
    const ExistingFileChoice choice = existingFileChoice(prompts.ask(question), others);
    if (choice != ExistingFileChoice::askAgain) return choice;
  }
}

}  // namespace korv
