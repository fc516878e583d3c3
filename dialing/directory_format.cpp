/*
 * Converts between entries and the file's lines, where line index i belongs to entry index i / 5
 * and field i % 5. Reading pulls lines from a byte source; writing builds all the bytes in one
 * string.
 */
#include "dialing/directory_format.h"

namespace korv {

Directory parseDirectory(ByteSource& source) {
  Directory directory;  // lines the file lacks stay empty
  DirectoryLines lines(source);
  std::string line;
  for (int i = 0; i < kDirectoryLines; ++i) {
    DialField field = fieldOfLine(i);
    if (!lines.readLine(line, fieldMaximum(field))) break;
    // Line index 7 goes to directory[1], field 2: the script of entry 2.
    directory[static_cast<size_t>(i / kLinesPerEntry)].field(field) = line;
  }
  return directory;
}

DialEntry readEntryWhole(TextLines& lines) {
  DialEntry entry;
  for (int i = 0; i < kLinesPerEntry; ++i) {
    std::string& text = entry.field(static_cast<DialField>(i));
    if (!lines.readLine(text, kWholeLineMaximum)) break;
  }
  return entry;
}

DialEntry readEntryWhole(ByteSource& source, int n) {
  DirectoryLines lines(source);
  for (int i = 0; i < kLinesPerEntry * (n - 1); ++i) {
    if (!lines.skipLine()) return DialEntry{};
  }
  return readEntryWhole(lines);
}

std::string formatDirectory(const Directory& directory) {
  std::string out;
  // The 1500 line endings take 3000 bytes; 40 per entry is an estimate for the text, not a limit.
  out.reserve(3000 + directory.size() * 40);
  for (const DialEntry& entry : directory) {
    for (int i = 0; i < kLinesPerEntry; ++i) {
      for (char c : entry.field(static_cast<DialField>(i))) out.push_back(c == '\r' || c == '\n' ? ' ' : c);
      out += "\r\n";
    }
  }
  return out;
}

}  // namespace korv
