#pragma once
// One dialing-directory entry and the 300-entry directory that DIALING.DIR holds.
//
// Both the terminal and the directory editor use these records; the limits here are the field
// widths that the editor keeps (a longer line read from the file is cut to them).

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace korv {

constexpr int kDirectoryEntries = 300;          // entries are numbered 1 to 300 everywhere
constexpr int kLinesPerEntry = 5;               // name, number, script, comPort, baud
constexpr int kDirectoryLines = kDirectoryEntries * kLinesPerEntry;  // 1500
constexpr size_t kWholeLineMaximum = 255;       // a line read whole is still a length-byte text

enum class DialField { name = 0, number = 1, script = 2, comPort = 3, baud = 4 };

// The longest text each field keeps.
constexpr size_t fieldMaximum(DialField field) {
  switch (field) {
    case DialField::name: return 60;
    case DialField::number: return 15;
    case DialField::script: return 15;
    case DialField::comPort: return 2;
    case DialField::baud: return 6;
  }
  return 0;
}

// The field held on line `lineIndex` (from 0) of the file.
constexpr DialField fieldOfLine(int lineIndex) { return static_cast<DialField>(lineIndex % kLinesPerEntry); }

struct DialEntry {
  std::string name;     // empty means the entry is free
  std::string number;   // sent to the modem exactly as written
  std::string script;   // script file run on connection; empty means none
  std::string comPort;  // "1" to "4"; empty or "0" means the port in use
  std::string baud;     // decimal bit rate; empty or "0" means the rate in use

  std::string& field(DialField f);
  const std::string& field(DialField f) const;
  bool operator==(const DialEntry&) const = default;
};

using Directory = std::array<DialEntry, kDirectoryEntries>;

// The entry every importer and the editor start from: empty texts, "0" for port and bit rate.
DialEntry startEntry();
Directory startDirectory();

// An entry whose five fields are empty (what deleting an entry leaves).
inline DialEntry emptyEntry() { return DialEntry{}; }

// `text` cut to the field's maximum: how every text coming from outside enters an entry.
std::string fitField(std::string_view text, DialField field);

}  // namespace korv
