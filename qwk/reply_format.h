#pragma once
// The reply file "<name>.MSG" as boards read it: 128-byte blocks, an identification block first,
// then for each reply a header block and its text blocks. Built here as bytes, with no I/O, so the
// layout can be checked byte for byte.

#include <cstdint>
#include <string>
#include <string_view>

#include "qwk/qwk_header.h"

namespace korv::qwk {

struct ReplyStamp {
  int year = 1980, month = 1, day = 1, hour = 0, minute = 0;
};

struct ReplyHeaderFields {
  bool isPrivate = false;
  uint16_t conference = 0;
  ReplyStamp stamp;
  std::string to;         // filled up or cut to 25
  std::string from;       // filled up or cut to 25
  std::string subject;    // filled up or cut to 25
  std::string reference;  // filled up or cut to 8
  uint32_t blocks = 0;    // header included
  uint16_t repliesBefore = 0;
};

// The board's packet name followed by blanks to 128 bytes (cut to 128).
[[nodiscard]] Block identificationBlock(std::string_view boardId);

[[nodiscard]] Block replyHeaderBlock(const ReplyHeaderFields& fields);

// "mm-dd-yy" with a blank in front of a one-digit month or day; "hh:mm" likewise.
[[nodiscard]] std::string replyDate(const ReplyStamp& stamp);
[[nodiscard]] std::string replyTime(const ReplyStamp& stamp);

// The editor file turned into reply text: a carriage return becomes 227 and the line feed after it
// is dropped; a line feed on its own (editors on this system end lines that way) also becomes 227,
// so no line is run into the next. A byte 26 ends the text.
[[nodiscard]] std::string encodeReplyText(std::string_view editorFile);

// Header plus text blocks of a reply whose text has `textLength` bytes: always one block of
// blanks more than the text needs, so the count is (length div 128) + 3.
[[nodiscard]] uint32_t replyBlockCount(size_t textLength);

// The reply's text blocks: the text followed by blanks up to the block count minus the header.
[[nodiscard]] std::string paddedReplyText(std::string_view text);

// The quote prefix: up to four initials of the sender's words, upper-cased, then "> ".
[[nodiscard]] std::string quotePrefix(std::string_view sender);

// `text` cut to `size` or filled up with blanks to it.
[[nodiscard]] std::string fitField(std::string_view text, size_t size);

}  // namespace korv::qwk
