#pragma once
// Small foreign directory files built the way their programs lay them out.

#include <string>
#include <string_view>

namespace korv::testing {

// `text` placed at `offset` of `record` (growing it when needed), followed by a zero byte when
// `terminate`.
inline void put(std::string& record, size_t offset, std::string_view text, bool terminate = true) {
  std::string bytes(text);
  if (terminate) bytes.push_back('\0');
  if (record.size() < offset + bytes.size()) record.resize(offset + bytes.size(), '\0');
  record.replace(offset, bytes.size(), bytes);
}

inline std::string procommRecord(std::string_view name, std::string_view number) {
  std::string r(60, '\0');
  put(r, 0, name);
  put(r, 25, number);
  put(r, 41, "2400", false);  // the bit rate and other settings that the import skips
  return r;
}

inline std::string procommHeader() { return std::string(150, 'H'); }

// Name and number padded with blanks to their 64 and 24 bytes, as the program stores them.
inline std::string telemateRecord(std::string_view name, std::string_view number) {
  std::string r(name);
  r.resize(64, ' ');
  std::string n(number);
  n.resize(24, ' ');
  return r + n + std::string(43, '\x01');
}

inline std::string qmodemHeader() { return std::string(315, 'Q'); }

inline std::string qmodemRecord(std::string_view name, std::string_view number) {
  std::string r(314, '\0');
  put(r, 0, name);
  put(r, 28, number);
  put(r, 100, "SCRIPT", false);
  return r;
}

inline const std::string kBlock = "\xDB";  // the full-block character

}  // namespace korv::testing
