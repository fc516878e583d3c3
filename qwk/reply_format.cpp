/*
 * Builds the bytes of a reply file: blank-filled 128-byte blocks for identification and header,
 * and the text with its line ends encoded and padded to whole blocks. Field positions agree with
 * those parseQwkHeader reads. The text must be encoded first, since its length gives both the
 * header's block count and the padding.
 */
#include "qwk/reply_format.h"

#include <algorithm>
#include <cstring>

namespace korv::qwk {

namespace {

constexpr uint8_t kActive = 225;
constexpr size_t kMaxInitials = 4;

// No bound is checked, so the caller must pass text that fits from `offset` on; fitField gives the
// exact width.
void put(Block& block, size_t offset, std::string_view text) {
  std::memcpy(block.data() + offset, text.data(), text.size());
}

// Two characters, a blank in front below 10 (the reply's date and time are written this way).
std::string twoBlank(int value) {
  value = std::clamp(value, 0, 99);
  std::string s = std::to_string(value);
  return s.size() < 2 ? " " + s : s;
}

}  // namespace

std::string fitField(std::string_view text, size_t size) {
  std::string s(text.substr(0, size));
  s.resize(size, ' ');
  return s;
}

Block identificationBlock(std::string_view boardId) {
  Block block;
  block.fill(' ');
  put(block, 0, boardId.substr(0, kBlockSize));
  return block;
}

// 7 March 2005 gives " 3- 7-05", 8 characters.
std::string replyDate(const ReplyStamp& stamp) {
  int yy = ((stamp.year % 100) + 100) % 100;
  std::string year = std::to_string(yy);
  if (year.size() < 2) year = "0" + year;
  return twoBlank(stamp.month) + "-" + twoBlank(stamp.day) + "-" + year;
}

std::string replyTime(const ReplyStamp& stamp) { return twoBlank(stamp.hour) + ":" + twoBlank(stamp.minute); }

Block replyHeaderBlock(const ReplyHeaderFields& f) {
  Block block;
  block.fill(' ');
  block[0] = f.isPrivate ? '+' : ' ';
  put(block, 1, fitField(std::to_string(f.conference), 7));
  put(block, 8, fitField(replyDate(f.stamp), 8));
  put(block, 16, fitField(replyTime(f.stamp), 5));
  put(block, 21, fitField(f.to, 25));
  put(block, 46, fitField(f.from, 25));
  put(block, 71, fitField(f.subject, 25));
  // 96..107: the password, blank.
  put(block, 108, fitField(f.reference, 8));
  put(block, 116, fitField(std::to_string(f.blocks), 6));
  block[122] = kActive;
  // Low byte first, as conferenceOf reads it: 300 is stored as 44 and 1.
  block[123] = static_cast<uint8_t>(f.conference & 0xFF);
  block[124] = static_cast<uint8_t>(f.conference >> 8);
  block[125] = 0;
  block[126] = static_cast<uint8_t>(f.repliesBefore & 0xFF);
  block[127] = ' ';
  return block;
}

// A CR, a LF or the pair CR LF gives one line end, and a Ctrl-Z ends the text. CR LF LF gives two,
// as only a LF right after a CR is dropped.
std::string encodeReplyText(std::string_view file) {
  std::string text;
  text.reserve(file.size());
  bool afterCr = false;
  for (char c : file) {
    auto b = static_cast<uint8_t>(c);
    if (b == 26) break;
    if (b == '\r') {
      text.push_back(static_cast<char>(kLineEnd));
    } else if (b == '\n') {
      if (!afterCr) text.push_back(static_cast<char>(kLineEnd));
    } else {
      text.push_back(c);
    }
    afterCr = b == '\r';
  }
  return text;
}

// The header counts as one block. A text of 100 bytes gives 3, so paddedReplyText fills 2 blocks,
// 256 bytes; 128 bytes give 4 and 384.
uint32_t replyBlockCount(size_t textLength) { return static_cast<uint32_t>(textLength / kBlockSize + 3); }

std::string paddedReplyText(std::string_view text) {
  std::string padded(text);
  padded.resize(static_cast<size_t>(replyBlockCount(text.size()) - 1) * kBlockSize, ' ');
  return padded;
}

// "John Smith" gives "JS> ", and a sender of blanks just "> ".
std::string quotePrefix(std::string_view sender) {
  std::string prefix;
  for (size_t i = 0; i < sender.size() && prefix.size() < kMaxInitials; ++i) {
    auto c = static_cast<uint8_t>(sender[i]);
    bool startsWord = i == 0 || sender[i - 1] == ' ';
    if (c > 32 && startsWord) prefix.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : static_cast<char>(c));
  }
  return prefix + "> ";
}

}  // namespace korv::qwk
