#include "ringbook/ringbook_app.h"

#include "dialing/directory_file.h"
#include "platform/text_lines.h"
#include "ringbook/directory_search.h"

namespace korv {

Ringbook::Ringbook(Machine& machine)
    : machine_(machine), console_(machine), shutdown_(machine, [this] {
        // Input that ends while the editor waits ends the program here; the edits made so far
        // are kept as a normal end would keep them.
        if (saveAtShutdown_) {
          saveAtShutdown_ = false;
          writeDirectory(machine_, directory_);
        }
      }) {}

int Ringbook::run(const std::vector<std::string>& arguments) {
  RingbookCommand command = parseCommandLine(dosArguments(arguments));
  switch (command.action) {
    case RingbookAction::create: return create();
    case RingbookAction::search: return search();
    case RingbookAction::importProcomm:
    case RingbookAction::importTelemate:
    case RingbookAction::importQmodemPro: return importForeign(command.action);
    case RingbookAction::importBbsList: return importBbsList();
    case RingbookAction::importBoardList: return importBoardList(command.number);
    case RingbookAction::help: return help();
    case RingbookAction::helpHint: return helpHint();
    case RingbookAction::editLoop:
    case RingbookAction::editEntry:
    case RingbookAction::storeNumber:
    case RingbookAction::endAtOnce: return editorPath(command);
  }
  return 0;
}

int Ringbook::editorPath(const RingbookCommand& command) {
  readDirectoryOrQuit();
  console_.textBackground(color::kBlue);
  switch (command.action) {
    case RingbookAction::storeNumber:
      directory_[static_cast<size_t>(command.entry - 1)].number = command.number;
      saveDirectory();
      return 0;
    case RingbookAction::endAtOnce:
      saveDirectory();
      return 0;
    case RingbookAction::editEntry:
      editorLoop(command.entry);
      return 0;
    default:
      editorLoop(0);
      return 0;
  }
}

void Ringbook::readDirectoryOrQuit() {
  if (readDirectory(machine_, directory_) == DirectoryRead::missing) directoryMissing();
}

void Ringbook::directoryMissing() {
  console_.writeLine("Fatal Error: DIALING.DIR not found.");
  console_.writeLine("Run RINGBOOK /F to create.");
  machine_.halt(1);
}

void Ringbook::saveDirectory() {
  saveAtShutdown_ = false;
  writeDirectory(machine_, directory_);
}

int Ringbook::help() {
  static constexpr const char* kLines[] = {
      "External Dialing Directory Editor For Korvalin Plus.",
      "",
      "Syntax: RINGBOOK [Entry] [PhoneNumber]",
      "    Or: RINGBOOK [/F/S/Q/T/P/U/B]",
      "",
      "/S to search, /F to format/create dialing directory",
      "Entry MUST be specified if phone number is.",
      "Program will prompt for information if it is not in the command line",
      "RINGBOOK /Q will convert Qmodem Pro format to Korvalin Plus",
      "RINGBOOK /T will convert Telemate format to Korvalin Plus",
      "RINGBOOK /P will convert Procomm Shareware format to Korvalin Plus",
      "RINGBOOK /U will attempt to convert an unknown format to Korvalin Plus",
      "            the /U option is useful for BBS lists",
      "RINGBOOK /B [File] will convert a telnet/SSH board list (INI style) to",
      "            Korvalin Plus and the modem's phone book",
  };
  for (const char* line : kLines) console_.writeLine(line);
  return 0;
}

int Ringbook::helpHint() {
  console_.writeLine("RINGBOOK /? for help.");
  return 0;
}

int Ringbook::create() {
  if (machine_.files().exists(kDirectoryFileName)) {
    console_.writeLine("DIALING.DIR already exists, it WILL BE ERASED!");
    console_.writeLine("You should only continue if it is corrupt.");
    console_.writeLine();
    console_.write("Continue (Y/[N])? ");
    // Input that ends before a key is typed is no "Y": the old file stays and the exit says so.
    if (upperCase(console_.readCharOr(0)) != 'Y') machine_.halt(1);
    console_.writeLine();
  }
  // The new file replaces the old one in a single rename, so there is no moment without a
  // directory even if the write is cut short.
  Directory fresh;
  writeDirectory(machine_, fresh);
  return 0;
}

int Ringbook::search() {
  FileSource file;
  if (!file.open(machine_.files().resolve(kDirectoryFileName))) directoryMissing();
  console_.clearScreen();
  console_.writeLine("Program will search all fields, case insensitive.");
  console_.write("Text to search for: ____________________________");
  console_.gotoXY(21, 2);
  std::string text = console_.readLine(255);
  if (text.empty()) return 0;
  // The hits follow the typed text's own line end: a text long enough to wrap is not overwritten.
  searchDirectory(file, text, [this](const SearchHit& hit) { console_.writeLine(searchReportLine(hit)); });
  if (file.failed()) machine_.runtimeError(100, "reading DIALING.DIR");
  console_.writeLine("End of search! Press any key to continue...");
  (void)console_.readChar();
  return 0;
}

}  // namespace korv
