// The SCRIPTS.CFG layout: writing it, reading it back, and the values of a new file.
#include <charconv>

#include "config/settings.h"
#include "config/settings_reader.h"

namespace korv {

namespace {

// The file codes in the order of the in-memory parity values None, Even, Odd, Space, Mark.
constexpr int kParityFileCodes[] = {0, 2, 1, 4, 3};

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The cut at kMaxTextLength matches the limit readText passes to nextLine, so a long text already
// has its final length when it is written.
void appendLine(std::string& out, std::string_view text) {
  out.append(text.substr(0, kMaxTextLength));
  out.append("\r\n");
}
void appendNumber(std::string& out, long value) { appendLine(out, std::to_string(value)); }

}  // namespace

// The enum value is the index into kParityFileCodes, so Even (1) gives file code 2. The table and
// the enum must stay in the same order.
int parityToFileCode(Parity parity) { return kParityFileCodes[static_cast<int>(parity)]; }

// Searches the same table backwards: code 3 is found at index 4, which is Mark. When nothing
// matches, `parity` is left untouched.
bool parityFromFileCode(long code, Parity& parity) {
  for (int memory = 0; memory < 5; ++memory) {
    if (kParityFileCodes[memory] == code) {
      parity = static_cast<Parity>(memory);
      return true;
    }
  }
  return false;
}

Settings newConfigSettings(uint16_t comPort) {
  Settings s;
  for (auto& script : s.onlineScripts) {
    script.triggerWords.fill("!");
    script.response.clear();
  }
  s.comPort = comPort;
  s.baudRate = 2400;
  s.parity = Parity::None;
  s.stopBits = StopBits::One;
  s.modemInit = "ATZ&C1&D2";
  s.colors = {1, 7, 11, 7, 5, 14, 7, 15, 10, 11};
  s.dialTimeoutSeconds = 35;
  s.blankerSeconds = 0;
  // An identity table, each code mapped to itself; entry 0 keeps the zero from the member
  // initialiser.
  for (int k = 1; k <= 255; ++k) s.translateTable[k] = static_cast<uint8_t>(k);
  s.scriptsOn = false;
  s.translateOn = false;
  s.ansiOn = true;
  s.fcolorOn = true;
  s.avatarOn = true;
  s.beepToneHz = 1200;
  s.dialPrefix = "ATDT";
  s.userId.clear();
  s.fastScreensOn = false;
  s.autoUpload = true;
  return s;
}

// The file has no keys, so a value is known only by its line. The order here must match that of
// the SettingsReader steps, and a value added or moved on one side alone shifts everything after
// it.
std::string formatSettings(const Settings& s) {
  std::string out;
  out.reserve(4096);
  for (const auto& script : s.onlineScripts) {
    for (const auto& word : script.triggerWords) appendLine(out, word);
    appendLine(out, script.response);
  }
  for (const auto& macro : s.macros) appendLine(out, macro);
  appendLine(out, s.logFileName);
  appendNumber(out, s.comPort);
  appendNumber(out, s.baudRate);
  appendNumber(out, parityToFileCode(s.parity));
  appendNumber(out, s.stopBits == StopBits::Two ? 2 : 1);
  appendLine(out, s.modemInit);
  appendLine(out, s.downloadDir);
  appendLine(out, s.uploadDir);
  for (int16_t color : s.colors) appendNumber(out, color);
  appendNumber(out, s.dialTimeoutSeconds);
  appendNumber(out, s.blankerSeconds);
  for (int k = 1; k <= 255; ++k) appendNumber(out, s.translateTable[k]);
  appendNumber(out, s.scriptsOn ? 1 : 0);
  appendNumber(out, s.translateOn ? 1 : 0);
  appendNumber(out, s.ansiOn ? 1 : 0);
  appendNumber(out, s.fcolorOn ? 1 : 0);
  appendNumber(out, s.avatarOn ? 1 : 0);
  appendNumber(out, s.beepToneHz);
  appendLine(out, s.dialPrefix);
  appendLine(out, s.userId);
  appendNumber(out, s.fastScreensOn ? 1 : 0);
  appendNumber(out, s.autoUpload ? 1 : 0);
  return out;
}

// Clears `line` before anything else, so a caller that ignores the result, as readText does, gets
// an empty text once the input has ended or a number was bad.
bool SettingsReader::nextLine(std::string& line, size_t maxLength) {
  line.clear();
  if (ended_ || failed_) return false;
  if (!lines_.readLine(line, maxLength)) {
    ended_ = true;
    return false;
  }
  ++lineNumber_;
  // What stands before the Ctrl-Z still counts as a line; only the next call returns false. A last
  // line of "12" and Ctrl-Z therefore reads as 12.
  if (auto eof = line.find('\x1A'); eof != std::string::npos) {
    line.resize(eof);
    ended_ = true;
  }
  return true;
}

std::string SettingsReader::readText() {
  std::string line;
  nextLine(line, kMaxTextLength);
  return line;
}

long SettingsReader::readNumber() {
  // Leading blanks may run long in a damaged file; a number line is never near this.
  constexpr size_t kNumberLineLimit = 4096;
  std::string line;
  while (nextLine(line, kNumberLineLimit)) {
    size_t first = 0;
    while (first < line.size() && isBlank(line[first])) ++first;
    if (first == line.size()) continue;  // an empty line: the number is on a later one
    // The whole line is already consumed, so text after the token is dropped: "2400 baud" gives
    // 2400.
    size_t last = first;
    while (last < line.size() && !isBlank(line[last])) ++last;
    std::string_view token(line.data() + first, last - first);
    bool negative = false;
    // The sign is taken off by hand because std::from_chars accepts no plus sign, and no minus for
    // an unsigned type.
    if (token.front() == '+' || token.front() == '-') {
      negative = token.front() == '-';
      token.remove_prefix(1);
    }
    unsigned long magnitude = 0;
    auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), magnitude);
    // A lone sign leaves an empty token, and "12x" stops the conversion before the x; both are
    // refused, as is 65536.
    if (token.empty() || error != std::errc() || end != token.data() + token.size() ||
        magnitude > 65535) {
      failed_ = true;
      errorLine_ = lineNumber_;
      errorText_ = "not a number: \"" + line.substr(first, std::min<size_t>(last - first, 40)) + "\"";
      return 0;
    }
    // The range is -65535 to 65535, and the callers narrow it to 16 bits: 65535 becomes -1 in
    // readSigned, and -1 becomes 65535 in readUnsigned.
    return negative ? -static_cast<long>(magnitude) : static_cast<long>(magnitude);
  }
  return 0;
}

void SettingsReader::readScriptsAndMacros(Settings& s) {
  for (auto& script : s.onlineScripts) {
    for (auto& word : script.triggerWords) word = readText();
    script.response = readText();
  }
  for (auto& macro : s.macros) macro = readText();
}

// The line is consumed even when the name is kept; otherwise the port would be read from the log
// name's line.
void SettingsReader::readLogFileName(Settings& s, bool keepName) {
  std::string name = readText();
  if (!keepName) s.logFileName = std::move(name);
}

void SettingsReader::readPortToBlanker(Settings& s) {
  s.comPort = readUnsigned();
  s.baudRate = readUnsigned();
  Parity parity = s.parity;
  if (parityFromFileCode(readNumber(), parity)) s.parity = parity;
  // Every number but 1 means two stop bits, including the 0 that readNumber returns past the end
  // of the file.
  s.stopBits = readNumber() == 1 ? StopBits::One : StopBits::Two;
  s.modemInit = readText();
  s.downloadDir = readText();
  s.uploadDir = readText();
  for (auto& color : s.colors) color = readSigned();
  s.dialTimeoutSeconds = readSigned();
  s.blankerSeconds = readSigned();
}

void SettingsReader::readTranslateTable(Settings& s) {
  // Only the low byte is kept, so 321 is stored as 65.
  for (int k = 1; k <= 255; ++k) s.translateTable[k] = static_cast<uint8_t>(readUnsigned() & 0xFF);
}

void SettingsReader::readSwitchesAndTail(Settings& s) {
  s.scriptsOn = readFlag();
  s.translateOn = readFlag();
  s.ansiOn = readFlag();
  s.fcolorOn = readFlag();
  s.avatarOn = readFlag();
  s.beepToneHz = readSigned();
  s.dialPrefix = readText();
  s.userId = readText();
  s.fastScreensOn = readFlag();
  s.autoUpload = readFlag();
}

// The steps share one position in the input, so they must run in this order. There is no check
// between them: after a bad number the remaining fields are still assigned, with empty texts and
// zeros, so test failed() before using the record.
void SettingsReader::readAll(Settings& s, bool keepLogFileName) {
  readScriptsAndMacros(s);
  readLogFileName(s, keepLogFileName);
  readPortToBlanker(s);
  readTranslateTable(s);
  readSwitchesAndTail(s);
}

}  // namespace korv
