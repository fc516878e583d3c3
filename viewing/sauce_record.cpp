/*
 * Decodes the fixed-size record at the end of a file. The file reader fetches just those bytes and
 * passes them to the parser, which checks length and signature before it touches a field, so the
 * two helpers index without checks of their own. Every failure gives the same empty result.
 */
#include "viewing/sauce_record.h"

#include <cstdio>
#include <memory>

namespace korv {

namespace {

// Trims only the end: blanks inside or before the text stay, and a field of nothing but padding
// becomes an empty string.
std::string field(std::string_view record, size_t at, size_t size) {
  std::string_view text = record.substr(at, size);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.remove_suffix(1);
  return std::string(text);
}

uint32_t little(std::string_view record, size_t at, size_t size) {
  uint32_t value = 0;
  // The lowest byte comes first, so the loop runs from the last byte down: bytes 34 12 (hex) give
  // 0x1234.
  for (size_t i = size; i-- > 0;) value = (value << 8) | static_cast<uint8_t>(record[at + i]);
  return value;
}

}  // namespace

std::optional<SauceRecord> parseSauceRecord(std::string_view fileEnd) {
  if (fileEnd.size() < SauceRecord::kBytes) return std::nullopt;
  const std::string_view record = fileEnd.substr(fileEnd.size() - SauceRecord::kBytes);
  if (record.substr(0, 7) != "SAUCE00") return std::nullopt;
  SauceRecord sauce;
  sauce.title = field(record, 7, 35);
  sauce.author = field(record, 42, 20);
  sauce.group = field(record, 62, 20);
  sauce.date = field(record, 82, 8);
  sauce.fileSize = little(record, 90, 4);
  sauce.dataType = static_cast<uint8_t>(record[94]);
  sauce.fileType = static_cast<uint8_t>(record[95]);
  // The four words lie at offsets 96, 98, 100 and 102, ending just before the comments byte at
  // 104.
  for (size_t i = 0; i < 4; ++i) sauce.typeInfo[i] = static_cast<uint16_t>(little(record, 96 + 2 * i, 2));
  sauce.comments = static_cast<uint8_t>(record[104]);
  sauce.flags = static_cast<uint8_t>(record[105]);
  return sauce;
}

std::optional<SauceRecord> readSauceRecord(const std::string& hostPath) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(hostPath.c_str(), "rb"), &std::fclose);
  // The null test must come first, as fseek needs an open file. A file shorter than the record
  // fails the seek, which would land before its start.
  if (!file || std::fseek(file.get(), -static_cast<long>(SauceRecord::kBytes), SEEK_END) != 0) return std::nullopt;
  char bytes[SauceRecord::kBytes];
  if (std::fread(bytes, 1, sizeof bytes, file.get()) != sizeof bytes) return std::nullopt;
  return parseSauceRecord(std::string_view(bytes, sizeof bytes));
}

}  // namespace korv
