/*
 * Pulls names and numbers out of three fixed-layout directory formats held in memory. Each reader
 * steps through the data by header and record size, stops at the first record that would begin
 * past the end, and uses one of two helpers to cut out the texts: zeroEndedText for Procomm and
 * Qmodem Pro, fixedText for Telemate. The helpers check bounds themselves, so the readers pass
 * offsets unchecked.
 */
#include "ringbook/foreign_directories.h"

#include <algorithm>

#include "dialing/dial_entry.h"

namespace korv {

namespace {

constexpr char kFullBlock = static_cast<char>(219);

// The zero-ended text at `offset`, at most `keep` characters, without full blocks when asked;
// looked for in at most `scan` bytes and never past the end of the data.
std::string zeroEndedText(std::string_view bytes, size_t offset, size_t keep, size_t scan = SIZE_MAX,
                          bool dropFullBlocks = false) {
  std::string text;
  if (offset >= bytes.size()) return text;
  std::string_view rest = bytes.substr(offset, std::min(scan, bytes.size() - offset));
  for (char c : rest) {
    if (c == '\0' || text.size() == keep) break;
    // A dropped block uses up one byte of `scan` but none of `keep`, so text behind it can still
    // fill the field.
    if (dropFullBlocks && c == kFullBlock) continue;
    text.push_back(c);
  }
  return text;
}

std::string fixedText(std::string_view bytes, size_t offset, size_t keep) {
  // substr throws when the offset lies past the end. A last record cut off before its number thus
  // gives an empty number.
  if (offset >= bytes.size()) return {};
  return std::string(bytes.substr(offset, keep));
}

constexpr size_t kNameMax = fieldMaximum(DialField::name);
constexpr size_t kNumberMax = fieldMaximum(DialField::number);

}  // namespace

std::vector<ForeignRecord> readProcommRecords(std::string_view bytes) {
  std::vector<ForeignRecord> records;
  for (size_t k = 0; k < kProcommRecords; ++k) {
    size_t start = kProcommHeader + kProcommRecord * k;
    if (start >= bytes.size()) break;
    records.push_back({zeroEndedText(bytes, start, kNameMax), zeroEndedText(bytes, start + 25, kNumberMax)});
  }
  return records;
}

std::vector<ForeignRecord> readTelemateRecords(std::string_view bytes) {
  std::vector<ForeignRecord> records;
  for (size_t k = 0; k < kMostImported; ++k) {
    size_t start = kTelemateRecord * k;
    if (start >= bytes.size()) break;
    records.push_back({fixedText(bytes, start, kNameMax), fixedText(bytes, start + 64, kNumberMax)});
  }
  return records;
}

std::vector<ForeignRecord> readQmodemProRecords(std::string_view bytes) {
  std::vector<ForeignRecord> records;
  for (size_t k = 0; k < kMostImported; ++k) {
    // The second record (k = 1) starts at 315 + 314 = 629, and its number at 657.
    size_t start = kQmodemHeader + kQmodemRecord * k;
    if (start >= bytes.size()) break;
    records.push_back({zeroEndedText(bytes, start, kNameMax, kQmodemTextScan, true),
                       zeroEndedText(bytes, start + kQmodemNumberAt, kNumberMax, kQmodemTextScan, true)});
  }
  return records;
}

}  // namespace korv
