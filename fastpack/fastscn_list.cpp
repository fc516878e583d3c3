/*
 * Formats, reads and prepares the list of FastScreens. The parser takes its lines from a callback,
 * which keeps the pairing rule apart from the file reading; loading supplies that callback from a
 * TextFile. Counting, cutting and checking the last byte serve an append, and each opens the file
 * anew by its path, so they share no state.
 */
#include "fastpack/fastscn_list.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/text_lines.h"

namespace korv::fastpack {

std::string screenFileName(int number) {
  return std::string(kScreenFilePrefix) + std::to_string(number);
}

std::string formatEntry(std::string_view screenId, int number) {
  std::string lines(screenId);
  lines += "\r\n";
  lines += screenFileName(number);
  lines += "\r\n";
  return lines;
}

namespace {
std::string firstField(std::string line) {
  if (line.size() > kFastScreenFieldLength) line.resize(kFastScreenFieldLength);
  return line;
}
}  // namespace

FastScreenTable parseFastScreenList(const LineSource& nextLine) {
  FastScreenTable table;
  std::string trigger, screenFile;
  // The count is tested first, so no line is taken from the source once the table is full.
  while (table.count < kMaxFastScreens && nextLine(trigger)) {
    if (!nextLine(screenFile)) break;  // a trigger without its file name is dropped
    FastScreen& entry = table.entries[static_cast<size_t>(table.count++)];
    entry.trigger = firstField(std::move(trigger));
    entry.screenFile = firstField(std::move(screenFile));
  }
  return table;
}

FastScreenTable loadFastScreenList(const std::string& hostPath) {
  TextFile reader;
  if (!reader.open(hostPath)) return {};
  return parseFastScreenList([&reader](std::string& line) { return reader.readLine(line, kFastScreenFieldLength); });
}

long countLines(const std::string& hostPath) {
  TextFile reader;
  if (!reader.open(hostPath)) return -1;
  long lines = 0;
  std::string line;
  // Only the count matters, so each line is kept short however long it is.
  while (reader.readLine(line, kFastScreenFieldLength)) ++lines;
  return lines;
}

bool cutAtEndOfFileMark(const std::string& hostPath) {
  FileSource file;
  if (!file.open(hostPath)) return true;
  std::vector<char> buffer(65536);
  long offset = 0, mark = -1;
  size_t got;
  while (mark < 0 && (got = file.read(buffer.data(), buffer.size())) > 0) {
    const void* hit = std::memchr(buffer.data(), 0x1A, got);
    // The offset is the file position of the buffer's first byte: after one full read of 65536
    // bytes, a hit at index 10 gives 65546.
    if (hit != nullptr) mark = offset + (static_cast<const char*>(hit) - buffer.data());
    offset += static_cast<long>(got);
  }
  file.close();
  return mark < 0 || ::truncate(hostPath.c_str(), mark) == 0;
}

bool lacksFinalLineEnd(const std::string& hostPath) {
  FileSource file;
  if (!file.open(hostPath)) return false;
  std::optional<uint64_t> size = file.size();
  char last;
  // Size 0 is ruled out before the seek, since subtracting 1 from it would wrap to a huge unsigned
  // position.
  if (!size || *size == 0 || !file.seek(*size - 1) || file.read(&last, 1) != 1) return false;
  return last != '\n' && last != '\r';
}

}  // namespace korv::fastpack
