// /B: a board list into the dialing directory and the built-in modem's phone book.
#include <fcntl.h>
#include <unistd.h>

#include "dialing/directory_file.h"
#include "platform/output_file.h"
#include "platform/text_lines.h"
#include "platform/config_directory.h"
#include "modem/modem_phone_book.h"
#include "ringbook/board_import.h"
#include "ringbook/board_list.h"
#include "ringbook/ringbook_app.h"

namespace korv {
namespace {

constexpr const char* kBoardListFile = "BOARDS.LST";
// The largest list read: the monthly lists are well under a megabyte.
constexpr size_t kBoardListLimit = 16 * 1024 * 1024;

}  // namespace

int Ringbook::importBoardList(const std::string& fileName) {
  std::string name =
      findForeignFile(fileName.empty() ? kBoardListFile : fileName, " not found. Please enter the filename of the board list:", false);
  if (name.empty()) return 0;
  FileSource file;
  if (!file.open(machine_.files().resolve(name))) machine_.runtimeError(2, name);
  std::string text;
  std::vector<char> block(1 << 16);
  for (size_t n; text.size() < kBoardListLimit && (n = file.read(block.data(), block.size())) > 0;) text.append(block.data(), n);
  if (file.failed()) machine_.runtimeError(100, "reading " + name);

  std::string bookPath = phoneBookPath(machine_);
  if (bookPath.empty()) {
    console_.writeLine("No place for the phone book: set phonebook in the machine configuration, or HOME.");
    return 1;
  }
  if (!machine_.config().has("phonebook") && !makeUserConfigDirectory(userConfigDirectory(machine_))) {
    console_.writeLine("Cannot make the directory of " + bookPath);
    return 1;
  }
  PhoneBookFile book = readPhoneBook(bookPath);
  if (!book.found) {
    // A new phone book may come to hold passwords: it is the user's alone from the start.
    int fd = ::open(bookPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
  }

  (void)readDirectory(machine_, directory_);  // a directory that does not exist yet starts empty
  BoardList list = parseBoardList(text);
  BoardImport import = importBoards(list.boards, directory_, book.text);
  if (FileResult r = replaceFile(bookPath, import.phoneBook); !r) {
    console_.writeLine("Cannot write " + bookPath + ": " + r.message);
    return 1;
  }
  saveDirectory();

  console_.clearScreen();
  auto line = [&](const std::string& label, const std::string& value) {
    console_.textColor(color::kLightCyan);
    console_.write(label);
    console_.textColor(color::kYellow);
    console_.writeLine(value);
  };
  line("Boards found: ", std::to_string(list.boards.size()));
  line("Added: ", std::to_string(import.added));
  line("Already there, brought up to date: ", std::to_string(import.updated));
  if (import.leftOut > 0) line("Left out, the directory is full: ", std::to_string(import.leftOut));
  if (list.skipped > 0) line("Sections that are no usable board, skipped: ", std::to_string(list.skipped));
  line("Phone book: ", bookPath);
  console_.textColor(color::kWhite);
  return 0;
}

}  // namespace korv
