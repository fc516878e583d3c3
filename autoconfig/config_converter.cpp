/*
 * Turns an older settings file, read line by line, into the text of the current layout, wholly in
 * memory. The caller counts the lines, picks the layout from that count, and converts from a
 * reader opened afresh, because counting uses the first one up. Writer carries old lines over and
 * adds the fixed ones. Each line put asks the stop function first, and a stop throws away the text
 * made so far.
 */
#include "autoconfig/config_converter.h"

#include "config/settings.h"

namespace korv {

namespace {

class Writer {
 public:
  Writer(TextLines& old, const std::function<bool()>& stop) : old_(old), stop_(stop) {}
  // Copies `count` lines of the old file (past its end they are empty).
  bool copy(int count) {
    std::string line;
    for (int i = 0; i < count; ++i) {
      if (!old_.readLine(line, kMaxTextLength)) line.clear();
      if (!put(line)) return false;
    }
    return true;
  }
  bool put(std::string_view line) {
    if (stop_()) return false;
    out_.append(line);
    out_.append("\r\n");
    return true;
  }
  bool put(long number) { return put(std::to_string(number)); }
  std::string take() { return std::move(out_); }

 private:
  TextLines& old_;
  const std::function<bool()>& stop_;
  std::string out_;
};

// Adds 282 lines: 5, then 10 colours, 2, 255 table entries that each map to themselves, 5 flags
// and 5 closing lines. After a refused put, `ok` short-circuits the rest, so `stop` is not asked
// again.
bool writeFixedTail(Writer& w) {
  bool ok = w.put(0L) && w.put(1L) && w.put("ATZ&C1&D2") && w.put("") && w.put("");
  for (long color : {1, 7, 11, 7, 5, 14, 7, 15, 10, 11}) ok = ok && w.put(color);
  ok = ok && w.put(0L) && w.put(35L);  // dialing time-out 0, blanker 35
  for (long k = 1; k <= 255 && ok; ++k) ok = w.put(k);
  for (long flag : {0, 0, 1, 1, 1}) ok = ok && w.put(flag);
  return ok && w.put(1200L) && w.put("ATDT ") && w.put("") && w.put("0") && w.put("1");
}

}  // namespace

ConfigLayout layoutForLineCount(size_t lineCount) {
  if (lineCount < 70) return ConfigLayout::ThreeTriggerWords;
  if (lineCount < 110) return ConfigLayout::FiveTriggerWords;
  return ConfigLayout::Current;
}

std::optional<size_t> countLines(TextLines& lines, const std::function<bool()>& stop) {
  size_t count = 0;
  std::string line;
  while (lines.readLine(line, 0)) {
    if (stop()) return std::nullopt;
    ++count;
  }
  return count;
}

std::optional<std::string> convertConfig(TextLines& old, ConfigLayout layout,
                                         const std::function<bool()>& stop) {
  Writer w(old, stop);
  bool ok = true;
  if (layout == ConfigLayout::ThreeTriggerWords) {
    for (int script = 0; script < kOnlineScriptCount && ok; ++script) {
      // Three old words, two empty (wildcard) words, the response.
      ok = w.copy(3) && w.put("") && w.put("") && w.copy(1);
    }
  } else {
    // Ten scripts of five words and a response are 10 * 6 = 60 lines, already in the current
    // order.
    ok = w.copy(60);
  }
  // Macros and log name, the empty line before the port, port and bit rate.
  ok = ok && w.copy(11) && w.put("") && w.copy(2) && writeFixedTail(w);
  if (!ok) return std::nullopt;
  return w.take();
}

}  // namespace korv
