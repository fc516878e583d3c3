#pragma once
// Reading the value lines of SCRIPTS.CFG.
//
// The reader keeps the rules of the file's original reader, which older files depend on:
// - a text value is its line up to the line end, cut at 255 characters;
// - a number skips blanks and whole empty lines, takes the characters up to the next blank or line
//   end, and skips the rest of that line. An empty line where a number is expected is therefore
//   passed over (files converted by KORVCFG hold such a line before the port line), while an empty
//   line before a text value shifts every later value by one line;
// - past the end of the file a number reads as 0 and a text as empty;
// - a Ctrl-Z ends the file, as DOS editors left it there.
// A token that is not a decimal number (or is beyond 16 bits) stops the reading with an error
// that names the line (the record is then incomplete: the caller ends the program).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "config/settings.h"
#include "platform/text_lines.h"

namespace korv {

class SettingsReader {
 public:
  // `lines` is a TextFile's lines or MemoryLines (tests, fuzzing, the converter's own data).
  explicit SettingsReader(TextLines& lines) : lines_(lines) {}

  // The steps of the start-up load, in file order; each does nothing once an error was met.
  void readScriptsAndMacros(Settings& settings);  // lines 1-70
  // Line 71; when `keepName` the line is read and dropped (a name from option /L wins).
  void readLogFileName(Settings& settings, bool keepName);
  void readPortToBlanker(Settings& settings);    // lines 72-90
  void readTranslateTable(Settings& settings);   // lines 91-345
  void readSwitchesAndTail(Settings& settings);  // lines 346-355

  // All of them in order.
  void readAll(Settings& settings, bool keepLogFileName);

  bool failed() const { return failed_; }
  // The line that held the bad number (from 1), and a description for the error report.
  int errorLine() const { return errorLine_; }
  const std::string& errorText() const { return errorText_; }

  // Primitive reads, public for the converter's tests.
  std::string readText();
  long readNumber();

 private:
  bool nextLine(std::string& line, size_t maxLength);
  // The file's numbers are 16-bit; a value is kept as the original stored it.
  uint16_t readUnsigned() { return static_cast<uint16_t>(readNumber()); }
  int16_t readSigned() { return static_cast<int16_t>(readNumber()); }
  bool readFlag() { return readNumber() > 0; }

  TextLines& lines_;
  int lineNumber_ = 0;
  bool ended_ = false;
  bool failed_ = false;
  int errorLine_ = 0;
  std::string errorText_;
};

// The run-time error number of a line that should hold a number and does not.
constexpr int kInvalidNumericFormat = 106;

}  // namespace korv
