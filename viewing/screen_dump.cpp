/*
 * Writes the screen or the whole scrollback ring to a file the user names. Both dumps go the same
 * way: get a name, settle what to do with an existing file, write everything in one call, and
 * report a failure as a message. They differ in the picker, the log entry and the treatment of
 * unexpected answers.
 */
#include "viewing/screen_dump.h"

#include "platform/dos_files.h"
#include "viewing/existing_file.h"
#include "viewing/file_output.h"
#include "viewing/scrollback_buffer.h"
#include "viewing/viewing_prompts.h"

namespace korv {

std::string screenDumpText(const VideoMemory& video) {
  std::string text(static_cast<size_t>(kScreenColumns * kScreenRows), ' ');
  // Each cell is a character byte followed by its attribute, so only even offsets are read: cell
  // 80, the first of row 2, is at byte 160.
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>(video[2 * i]);
  return text;
}

void dumpScreen(ViewingPrompts& prompts, const DosFiles& files, const Screen& screen) {
  std::string name = prompts.ask("Dump screen to what file?");
  if (name.empty()) name = prompts.pickFile("");
  if (name.empty()) return;
  // Logged before the existing-file question, so the entry is there even when the user then exits
  // or the write fails.
  prompts.logEvent("Screen Dumped to " + name);
  const std::string path = files.resolve(name);
  bool append = false;
  if (files.exists(name)) {
    const ExistingFileChoice choice = askExistingFile(prompts, kDumpExistsQuestion, OtherAnswers::askAgain);
    if (choice == ExistingFileChoice::exit) return;
    append = choice == ExistingFileChoice::append;
  }
  const WriteOutcome outcome = writeWholeFile(path, screenDumpText(screen.video()), append);
  if (!outcome.ok) {
    prompts.message(writeFailureMessage(name, outcome.error));
    return;
  }
  prompts.message("Screen dumped to " + name + ".");
}

bool dumpWholeRing(ViewingPrompts& prompts, const DosFiles& files, const ScrollbackBuffer& ring) {
  const std::string name = prompts.ask("File to dump entire scrollback to? ");
  if (name.empty()) return false;
  bool append = false;
  if (files.exists(name)) {
    // Asked once, with other answers passed as overwrite, where dumpScreen passes askAgain.
    // Whatever is neither exit nor append leaves append false and replaces the file.
    switch (existingFileChoice(prompts.ask(kDumpExistsQuestion), OtherAnswers::overwrite)) {
      case ExistingFileChoice::exit: return true;
      case ExistingFileChoice::append: append = true; break;
      default: break;
    }
  }
  const WriteOutcome outcome = writeWholeFile(files.resolve(name), ring.characterDump(), append);
  if (!outcome.ok) prompts.message(writeFailureMessage(name, outcome.error));
  // Also the answer after a failed write: the user has seen the message and the viewer stays open.
  return false;
}

}  // namespace korv
