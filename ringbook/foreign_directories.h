#pragma once
// Reading other terminal programs' dialing directories: only the names and numbers at their
// fixed places, everything else skipped.
//
// Each reader takes the file's first bytes (kProcommBytes and so on are enough for every record
// that can be imported, so a file of any size is read into bounded memory) and returns the
// records in file order. A record is read when it begins before the end of the data; a record
// cut short by the end of the file gives what it holds, and a text that reaches the end of the
// data without its zero byte ends there. Names and numbers come back cut to the field maxima.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace korv {

struct ForeignRecord {
  std::string name;
  std::string number;
  bool operator==(const ForeignRecord&) const = default;
};

// The most records an import fills: the directory's size.
constexpr size_t kMostImported = 300;

// PROCOMM.DIR: a 150-byte header, then up to 100 records of 60 bytes; name at record offset 0,
// number at 25, each ended by a zero byte.
constexpr size_t kProcommHeader = 150, kProcommRecord = 60, kProcommRecords = 100;
constexpr size_t kProcommBytes = kProcommHeader + kProcommRecord * kProcommRecords;
[[nodiscard]] std::vector<ForeignRecord> readProcommRecords(std::string_view bytes);

// TM.FON: records of 131 bytes from the start; the name is the first 60 of 64 bytes and the
// number the first 15 of the next 24, exactly as stored (padding included).
constexpr size_t kTelemateRecord = 131;
constexpr size_t kTelemateBytes = kTelemateRecord * kMostImported;
[[nodiscard]] std::vector<ForeignRecord> readTelemateRecords(std::string_view bytes);

// QMPRO.FON: a 315-byte header, then records of 314 bytes; name at record offset 0, number at
// 28, each ended by a zero byte, with the full-block characters (219) inside them left out.
// A text is looked for in at most 255 bytes from its start: no record holds a longer one.
constexpr size_t kQmodemHeader = 315, kQmodemRecord = 314, kQmodemNumberAt = 28;
constexpr size_t kQmodemTextScan = 255;
constexpr size_t kQmodemBytes = kQmodemHeader + kQmodemRecord * (kMostImported - 1) + kQmodemNumberAt + kQmodemTextScan;
[[nodiscard]] std::vector<ForeignRecord> readQmodemProRecords(std::string_view bytes);

}  // namespace korv
