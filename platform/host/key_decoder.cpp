#include "platform/host/key_decoder.h"

#include <algorithm>
#include <map>
#include <optional>

#include "platform/cp437.h"

namespace korv {
namespace {

constexpr char kEsc = 0x1B;

// One key of the table: how terminals send it unmodified, and its BIOS scan codes.
struct KeyRow {
  char letter;     // final letter of "CSI X" / "SS3 X" (and "CSI 1;m X"), 0 for none
  int tilde[2];    // numbers of "CSI n ~" (and "CSI n;m ~"), 0 for none
  const char* linuxConsole;  // the Linux console's own form, or nullptr
  uint8_t plain, shift, ctrl, alt;  // scan codes; 0 where the BIOS has no code
};

// The keys the programs use, with what xterm, tmux and the Linux console send for them. Shift on
// a cursor key gives the plain code, as the BIOS does.
constexpr KeyRow kKeys[] = {
    {'P', {11, 0}, "\x1b[[A", 0x3B, 0x54, 0x5E, 0x68},  // F1
    {'Q', {12, 0}, "\x1b[[B", 0x3C, 0x55, 0x5F, 0x69},  // F2
    {'R', {13, 0}, "\x1b[[C", 0x3D, 0x56, 0x60, 0x6A},  // F3
    {'S', {14, 0}, "\x1b[[D", 0x3E, 0x57, 0x61, 0x6B},  // F4
    {0, {15, 0}, "\x1b[[E", 0x3F, 0x58, 0x62, 0x6C},    // F5
    {0, {17, 0}, nullptr, 0x40, 0x59, 0x63, 0x6D},      // F6
    {0, {18, 0}, nullptr, 0x41, 0x5A, 0x64, 0x6E},      // F7
    {0, {19, 0}, nullptr, 0x42, 0x5B, 0x65, 0x6F},      // F8
    {0, {20, 0}, nullptr, 0x43, 0x5C, 0x66, 0x70},      // F9
    {0, {21, 0}, nullptr, 0x44, 0x5D, 0x67, 0x71},      // F10
    {0, {23, 0}, nullptr, 0x85, 0x87, 0x89, 0x8B},      // F11
    {0, {24, 0}, nullptr, 0x86, 0x88, 0x8A, 0x8C},      // F12
    {'A', {0, 0}, nullptr, 0x48, 0x48, 0x8D, 0x98},     // Up
    {'B', {0, 0}, nullptr, 0x50, 0x50, 0x91, 0xA0},     // Down
    {'C', {0, 0}, nullptr, 0x4D, 0x4D, 0x74, 0x9D},     // Right
    {'D', {0, 0}, nullptr, 0x4B, 0x4B, 0x73, 0x9B},     // Left
    {'H', {1, 7}, nullptr, 0x47, 0x47, 0x77, 0x97},     // Home ("CSI 7~" from rxvt-likes)
    {'F', {4, 8}, nullptr, 0x4F, 0x4F, 0x75, 0x9F},     // End
    {0, {2, 0}, nullptr, 0x52, 0x52, 0x92, 0xA2},       // Ins
    {0, {3, 0}, nullptr, 0x53, 0x53, 0x93, 0xA3},       // Del
    {0, {5, 0}, nullptr, 0x49, 0x49, 0x84, 0x99},       // PgUp
    {0, {6, 0}, nullptr, 0x51, 0x51, 0x76, 0xA1},       // PgDn
};

// Sequences that do not follow the xterm pattern: the Linux console's shifted function keys
// (its F13-F20), rxvt's Ctrl and Shift cursor keys, Shift-Tab and the keypad's Enter.
struct ExtraRow {
  const char* sequence;
  Key key;
};
constexpr ExtraRow kExtras[] = {
    {"\x1b[25~", {0, 0x54}}, {"\x1b[26~", {0, 0x55}}, {"\x1b[28~", {0, 0x56}}, {"\x1b[29~", {0, 0x57}},
    {"\x1b[31~", {0, 0x58}}, {"\x1b[32~", {0, 0x59}}, {"\x1b[33~", {0, 0x5A}}, {"\x1b[34~", {0, 0x5B}},
    {"\x1bOa", {0, 0x8D}},   {"\x1bOb", {0, 0x91}},   {"\x1bOc", {0, 0x74}},   {"\x1bOd", {0, 0x73}},
    {"\x1b[a", {0, 0x48}},   {"\x1b[b", {0, 0x50}},   {"\x1b[c", {0, 0x4D}},   {"\x1b[d", {0, 0x4B}},
    {"\x1b[Z", {0, 0x0F}},   {"\x1bOM", {13, 0}},
};

struct TableEntry {
  Key key;
  uint8_t altScan = 0;  // the key with Alt, for an ESC in front of the sequence
};
using SequenceTable = std::map<std::string, TableEntry, std::less<>>;

// The xterm modifier parameter is 1 + (Shift 1, Alt 2, Ctrl 4, Meta 8); Ctrl wins over Alt over
// Shift where the BIOS has no code for the combination.
uint8_t scanFor(const KeyRow& row, int modifier) {
  int bits = modifier - 1;
  if ((bits & 4) && row.ctrl) return row.ctrl;
  if ((bits & 10) && row.alt) return row.alt;
  if ((bits & 1) && row.shift) return row.shift;
  return row.plain;
}

SequenceTable buildTable() {
  SequenceTable table;
  auto add = [&table](std::string sequence, uint8_t scan, uint8_t alt) {
    table.emplace(std::move(sequence), TableEntry{Key{0, scan}, alt});
  };
  for (const KeyRow& row : kKeys) {
    if (row.letter) {
      add(std::string("\x1b[") + row.letter, row.plain, row.alt);
      add(std::string("\x1bO") + row.letter, row.plain, row.alt);
      for (int m = 2; m <= 16; ++m) {
        add("\x1b[1;" + std::to_string(m) + row.letter, scanFor(row, m), row.alt);
      }
    }
    for (int n : row.tilde) {
      if (!n) continue;
      std::string base = "\x1b[" + std::to_string(n);
      add(base + "~", row.plain, row.alt);
      for (int m = 2; m <= 16; ++m) add(base + ";" + std::to_string(m) + "~", scanFor(row, m), row.alt);
      // rxvt marks Ctrl with '^' and Shift with '$' in place of '~'.
      add(base + "^", scanFor(row, 5), row.alt);
      add(base + "$", scanFor(row, 2), row.alt);
    }
    if (row.linuxConsole) add(row.linuxConsole, row.plain, row.alt);
  }
  for (const ExtraRow& extra : kExtras) table.emplace(extra.sequence, TableEntry{extra.key, 0});
  return table;
}

const SequenceTable& sequenceTable() {
  static const SequenceTable table = buildTable();
  return table;
}

// Alt with an ordinary key (ESC prefix or meta bit): the BIOS codes of the key's position.
std::optional<Key> altChar(uint8_t c) {
  if (uint8_t letter = scan::altLetter(static_cast<char>(c))) return Key{0, letter};
  if (c >= '1' && c <= '9') return Key{0, static_cast<uint8_t>(scan::kAlt1 + (c - '1'))};
  switch (c) {
    case '0': return Key{0, 0x81};
    case '-': return Key{0, scan::kAltMinus};
    case '=': return Key{0, scan::kAltEquals};
    case '[': return Key{0, 0x1A};
    case ']': return Key{0, 0x1B};
    case ';': return Key{0, 0x27};
    case '\'': return Key{0, 0x28};
    case '`': return Key{0, 0x29};
    case '\\': return Key{0, 0x2B};
    case ',': return Key{0, 0x33};
    case '.': return Key{0, 0x34};
    case '/': return Key{0, 0x35};
    case 0x7F: case 8: return Key{0, 0x0E};  // Alt-Backspace
    case 13: return Key{0, 0x1C};            // Alt-Enter
    case 9: return Key{0, 0xA5};             // Alt-Tab
    default: return std::nullopt;
  }
}

Key plainKey(uint8_t c) {
  if (c == 0x7F) return Key{8, 0};  // terminals send DEL for Backspace
  if (c == 0) return Key{0, 0x03};  // Ctrl-@ is an extended key on the PC
  return Key{c, 0};
}

// The outcome of looking at the front of the pending bytes.
struct Step {
  enum class Kind { NeedMore, Emit, Drop } kind = Kind::NeedMore;
  size_t length = 0;  // bytes used
  std::vector<InputEvent> events;
};

Step needMore() { return Step{}; }
Step drop(size_t length) { return Step{Step::Kind::Drop, length, {}}; }
Step emitKey(size_t length, Key key) {
  InputEvent event;
  event.key = key;
  return Step{Step::Kind::Emit, length, {event}};
}
Step emitKeys(size_t length, Key first, Key second) {
  Step step = emitKey(length, first);
  step.events.push_back(emitKey(0, second).events.front());
  return step;
}
Step emitMouse(size_t length, MouseReport report) {
  InputEvent event;
  event.kind = InputEvent::Kind::Mouse;
  event.mouse = report;
  return Step{Step::Kind::Emit, length, {event}};
}

std::optional<MouseReport> parseSgrMouse(std::string_view seq) {
  // ESC [ < code ; column ; row (M | m)
  int values[3] = {0, 0, 0};
  int index = 0;
  bool any = false;
  for (size_t i = 3; i + 1 < seq.size(); ++i) {
    char c = seq[i];
    if (c >= '0' && c <= '9') {
      if (values[index] < 100000) values[index] = values[index] * 10 + (c - '0');
      any = true;
    } else if (c == ';' && index < 2) {
      ++index;
    } else {
      return std::nullopt;
    }
  }
  if (!any || index != 2 || values[1] < 1 || values[2] < 1) return std::nullopt;
  return MouseReport{values[0], values[1] - 1, values[2] - 1, seq.back() == 'm'};
}

// An escape sequence starting at buf[start] (ESC, then '[' or 'O'); its length once complete.
// Returns 0 when more bytes are needed, or npos when the bytes cannot be a sequence (the
// length of the broken part is put in `broken`).
constexpr size_t kMaxSequence = 32;

size_t sequenceLength(std::string_view buf, size_t start, size_t& broken) {
  size_t i = start + 2;
  bool csi = buf[start + 1] == '[';
  if (csi && i < buf.size() && buf[i] == '[') {  // Linux console F1-F5: ESC [ [ letter
    return i + 1 < buf.size() ? i + 2 - start : 0;
  }
  if (csi && i < buf.size() && buf[i] == 'M') {  // old mouse report: three raw bytes follow
    return i + 3 < buf.size() ? i + 4 - start : 0;
  }
  for (; i < buf.size(); ++i) {
    auto c = static_cast<uint8_t>(buf[i]);
    if (c >= 0x40 && c <= 0x7E) return i + 1 - start;
    if (c < 0x20 || c > 0x3F || (!csi && c != ';' && (c < '0' || c > '9'))) {
      broken = i - start;
      return std::string_view::npos;
    }
    if (i - start >= kMaxSequence) {
      broken = i - start;
      return std::string_view::npos;
    }
  }
  return 0;
}

// Decodes the sequence at buf[start]; with `alt`, an ESC was in front of it.
Step decodeSequence(std::string_view buf, size_t start, bool timedOut, bool alt) {
  size_t broken = 0;
  size_t length = sequenceLength(buf, start, broken);
  size_t prefix = start;  // bytes in front of the sequence (the Alt ESC)
  if (length == std::string_view::npos) return drop(prefix + broken);
  if (length == 0) {
    if (!timedOut) return needMore();
    // A cut-off sequence. ESC [ or ESC O alone was Alt with that key; anything longer is dropped.
    if (buf.size() - start == 2 && !alt) return emitKey(2, *altChar(static_cast<uint8_t>(buf[start + 1])));
    return drop(buf.size());
  }
  std::string_view seq = buf.substr(start, length);
  if (seq.size() > 3 && seq[1] == '[' && seq[2] == '<' && (seq.back() == 'M' || seq.back() == 'm')) {
    if (auto report = parseSgrMouse(seq)) return emitMouse(prefix + length, *report);
    return drop(prefix + length);
  }
  if (seq.size() == 6 && seq[1] == '[' && seq[2] == 'M') {
    auto byte = [&](size_t i) { return static_cast<int>(static_cast<uint8_t>(seq[i])); };
    MouseReport report{byte(3) - 32, std::max(0, byte(4) - 33), std::max(0, byte(5) - 33), false};
    return emitMouse(prefix + length, report);
  }
  const SequenceTable& table = sequenceTable();
  auto it = table.find(seq);
  if (it == table.end()) return drop(prefix + length);  // a key the programs have no code for
  Key key = it->second.key;
  if (alt && it->second.altScan) key = Key{0, it->second.altScan};
  return emitKey(prefix + length, key);
}

Step decodeEscape(std::string_view buf, bool timedOut) {
  if (buf.size() == 1) return timedOut ? emitKey(1, Key{27, 0}) : needMore();
  auto next = static_cast<uint8_t>(buf[1]);
  if (next == '[' || next == 'O') return decodeSequence(buf, 0, timedOut, false);
  if (next == kEsc) {
    // ESC ESC [ ... is Alt with a special key (tmux and older xterms); otherwise two Escs.
    if (buf.size() == 2) return timedOut ? emitKey(1, Key{27, 0}) : needMore();
    if (buf[2] == '[' || buf[2] == 'O') {
      Step step = decodeSequence(buf, 1, timedOut, true);
      if (step.kind != Step::Kind::Drop || step.length > 3) return step;
    }
    return emitKey(1, Key{27, 0});
  }
  if (auto key = altChar(next)) return emitKey(2, *key);
  if (next >= 0x20 && next < 0x7F) return emitKeys(2, Key{27, 0}, Key{next, 0});
  return emitKey(1, Key{27, 0});  // Esc, then the next byte on its own
}

// Bytes 80h-FFh: a UTF-8 character typed (mapped to its PC glyph), or else the meta bit.
Step decodeHigh(std::string_view buf, bool timedOut) {
  auto lead = static_cast<uint8_t>(buf[0]);
  size_t need = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3 : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
  bool valid = need != 0;
  if (valid) {
    for (size_t i = 1; i < need; ++i) {
      if (i >= buf.size()) {
        if (!timedOut) return needMore();
        valid = false;
        break;
      }
      if ((static_cast<uint8_t>(buf[i]) & 0xC0) != 0x80) {
        valid = false;
        break;
      }
    }
  }
  if (valid) {
    char32_t cp = lead & (need == 2 ? 0x1F : need == 3 ? 0x0F : 0x07);
    for (size_t i = 1; i < need; ++i) cp = (cp << 6) | (static_cast<uint8_t>(buf[i]) & 0x3F);
    bool overlong = (need == 3 && cp < 0x800) || (need == 4 && (cp < 0x10000 || cp > 0x10FFFF));
    if (!overlong) {
      if (auto byte = unicodeToCp437(cp)) return emitKey(need, plainKey(*byte));
      return drop(need);  // no glyph for it on the PC
    }
  }
  auto base = static_cast<uint8_t>(lead & 0x7F);
  if (auto key = altChar(base)) return emitKey(1, *key);
  return emitKey(1, plainKey(base));
}

Step decodeOne(std::string_view buf, bool timedOut) {
  auto c = static_cast<uint8_t>(buf[0]);
  if (c == kEsc) return decodeEscape(buf, timedOut);
  if (c >= 0x80) return decodeHigh(buf, timedOut);
  return emitKey(1, plainKey(c));
}

}  // namespace

void KeyDecoder::feed(std::string_view bytes, uint64_t nowMicros) {
  if (bytes.empty()) return;
  pending_.append(bytes);
  pendingSince_ = nowMicros;
  decode(false);
}

uint64_t KeyDecoder::deadline() const {
  return pending_.empty() ? UINT64_MAX : pendingSince_ + kEscapeDelayMicros;
}

void KeyDecoder::expire(uint64_t nowMicros) {
  if (!pending_.empty() && nowMicros >= deadline()) decode(true);
}

std::vector<InputEvent> KeyDecoder::take() {
  std::vector<InputEvent> events;
  events.swap(out_);
  return events;
}

void KeyDecoder::decode(bool timedOut) {
  size_t used = 0;
  while (used < pending_.size()) {
    Step step = decodeOne(std::string_view(pending_).substr(used), timedOut);
    if (step.kind == Step::Kind::NeedMore) break;
    used += std::max<size_t>(step.length, 1);
    for (InputEvent& event : step.events) out_.push_back(event);
  }
  pending_.erase(0, used);
}

}  // namespace korv
