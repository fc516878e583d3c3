#pragma once
// The DIALING.DIR layout: 1500 lines, five for each of the 300 entries in entry order (name,
// number, script, comPort, baud), each line the field's text alone, ended by CR LF.
//
// Reading: lines missing at the end of a short file read as empty; lines after line 1500 are
// ignored. The editor cuts each line to its field's maximum; the terminal reads lines whole
// (up to 255 characters) and reaches an entry by skipping the lines before it.

#include <string>

#include "dialing/dial_entry.h"
#include "platform/text_lines.h"

namespace korv {

// The directory's lines: CR LF, a lone LF or a lone CR end one, and every other byte, a Ctrl-Z
// included, is text (an importer may have put anything into a field).
class DirectoryLines final : public TextLines {
 public:
  explicit DirectoryLines(ByteSource& source) : TextLines(source, CtrlZ::isText, kBufferSize) {}
  // Enough for the start of the directory that the dialing screen reads for each drawing.
  static constexpr size_t kBufferSize = 4096;
};

// The editor's reading: the whole directory, every line cut to its field's maximum.
[[nodiscard]] Directory parseDirectory(ByteSource& source);

// The terminal's reading of the next five lines as one entry, each line whole up to 255
// characters; lines past the end of the data read as empty.
[[nodiscard]] DialEntry readEntryWhole(TextLines& lines);
// Entry n (1 to 300) read from the start of the data: 5(n-1) lines skipped, then five whole lines.
[[nodiscard]] DialEntry readEntryWhole(ByteSource& source, int n);

// The file's bytes for a directory: all 300 entries, 1500 lines with CR LF.
// A field holding a carriage return or line feed (an importer's text) has it written as a
// blank: one such byte would otherwise shift every later line into the wrong field.
[[nodiscard]] std::string formatDirectory(const Directory& directory);

}  // namespace korv
