/*
 * Sends a text file to the printer line by line and tells the user how it went. The work is split
 * in two: one function takes a host path and only answers an outcome, the other asks for the name,
 * resolves it and turns the outcome into beeps or a message.
 */
#include "viewing/print_file.h"

#include "platform/dos_files.h"
#include "platform/printer.h"
#include "viewing/viewing_prompts.h"

namespace korv {

namespace {
constexpr size_t kLineLimit = 255;
}

PrintOutcome printTextFile(const std::string& hostPath, Printer& printer) {
  TextFile reader;
  if (!reader.open(hostPath)) return PrintOutcome::notFound;
  std::string line;
  PrintOutcome outcome = PrintOutcome::printed;
  // The first line is printed before the end is looked for, so an empty file prints one empty
  // line.
  do {
    line.clear();
    (void)reader.readLine(line, kLineLimit);
    // Tested before the line is sent, so whatever a failed read left in it is not printed.
    if (reader.failed()) {
      outcome = PrintOutcome::readFailed;
      break;
    }
    line += "\r\n";
    if (!printer.write(line)) {
      outcome = PrintOutcome::printerFailed;
      break;
    }
  } while (!reader.eof());
  // Both breaks come through here as well, so the lines written before a failure are still
  // flushed; only a file that did not open returns earlier.
  printer.flush();
  return outcome;
}

PrintOutcome printFile(ViewingPrompts& prompts, const DosFiles& files, Printer& printer) {
  const std::string name = prompts.ask("Which file to print?");
  if (name.empty()) return PrintOutcome::nothing;
  const PrintOutcome outcome = printTextFile(files.resolve(name), printer);
  switch (outcome) {
    case PrintOutcome::notFound:
      for (int i = 0; i < 3; ++i) prompts.beep();
      prompts.message("File " + name + " not Found!");
      break;
    case PrintOutcome::printerFailed: prompts.message("Printer not ready: printing " + name + " stopped."); break;
    case PrintOutcome::readFailed: prompts.message("Cannot read " + name + "."); break;
    // A finished print shows no message.
    default: break;
  }
  return outcome;
}

}  // namespace korv
