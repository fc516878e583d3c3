#pragma once
// The SAUCE record that art files carry in their last 128 bytes, after the end-of-file mark Ctrl-Z
// (so a DOS viewer stops before it): who made the file and how it is meant to be shown. Only what
// the terminal uses is decoded beyond the fixed fields: whether the art wants iCE colours (bright
// backgrounds in place of blinking).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korv {

struct SauceRecord {
  static constexpr size_t kBytes = 128;
  static constexpr uint8_t kCharacterData = 1, kBinaryTextData = 5;
  static constexpr uint8_t kNonBlinkFlag = 0x01;  // "iCE colours"

  std::string title, author, group, date;  // blanks and NULs at the end taken off
  uint32_t fileSize = 0;
  uint8_t dataType = 0, fileType = 0;
  uint16_t typeInfo[4]{};
  uint8_t comments = 0, flags = 0;

  // Bright backgrounds instead of blinking: the flag counts for character and binary text art.
  bool iceColours() const {
    return (flags & kNonBlinkFlag) != 0 && (dataType == kCharacterData || dataType == kBinaryTextData);
  }
};

// The record at the end of a file's bytes (or of the file's last 128 bytes or more); nothing when
// the bytes do not end in one ("SAUCE00" at its start).
std::optional<SauceRecord> parseSauceRecord(std::string_view fileEnd);
// The same for a file on the host, reading only its end; nothing when it cannot be read.
std::optional<SauceRecord> readSauceRecord(const std::string& hostPath);

}  // namespace korv
