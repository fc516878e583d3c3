#include "fastpack/fastscn_list.h"

#include <cstdio>

#include "platform/dos_files.h"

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
  while (table.count < kMaxFastScreens && nextLine(trigger)) {
    if (!nextLine(screenFile)) break;  // a trigger without its file name is dropped
    FastScreen& entry = table.entries[static_cast<size_t>(table.count++)];
    entry.trigger = firstField(std::move(trigger));
    entry.screenFile = firstField(std::move(screenFile));
  }
  return table;
}

FastScreenTable loadFastScreenList(const std::string& hostPath) {
  TextReader reader;
  if (!reader.open(hostPath)) return {};
  return parseFastScreenList([&reader](std::string& line) { return reader.readLine(line, kFastScreenFieldLength); });
}

long countLines(const std::string& hostPath) {
  TextReader reader;
  if (!reader.open(hostPath)) return -1;
  long lines = 0;
  std::string line;
  // Only the count matters, so each line is kept short however long it is.
  while (reader.readLine(line, kFastScreenFieldLength)) ++lines;
  return lines;
}

bool lacksFinalLineEnd(const std::string& hostPath) {
  std::FILE* file = std::fopen(hostPath.c_str(), "rb");
  if (file == nullptr) return false;
  bool lacks = false;
  if (std::fseek(file, -1, SEEK_END) == 0) {
    int last = std::fgetc(file);
    lacks = last != EOF && last != '\n' && last != '\r';
  }
  std::fclose(file);
  return lacks;
}

}  // namespace korv::fastpack
