#pragma once
// Showing MESSAGES.DAT: one header screen and paged text per message, then the question what to
// do next (abort, reply, back, go on). The text on screen is kept in the work file "KORVQWK.$$$"
// for quoting.
//
// MESSAGES.DAT comes from a stranger: the reader trusts no block count. A message never reaches
// past the end of the file (a short last block shows the bytes it has), a count of 0 or without
// digits is a header without text, and bytes after the last whole header are not a message.

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "qwk/binary_file.h"
#include "qwk/qwk_header.h"
#include "qwk/qwk_session.h"

namespace korv::qwk {

// Called for "R" with the header of the message just shown; "KORVQWK.$$$" holds its text.
using ReplyAction = std::function<void(QwkHeader& header)>;

class MessageReader {
 public:
  MessageReader(QwkSession& session, ReplyAction reply);
  // Runs until the user aborts or MESSAGES.DAT ends. A missing MESSAGES.DAT is a fatal error.
  void run();

  static constexpr size_t kBackStackDepth = 255;
  static constexpr const char* kWorkFile = "KORVQWK.$$$";

 private:
  enum class TextEnd { shown, aborted };

  // How many text blocks the message at `position` has, limited to what the file holds.
  [[nodiscard]] uint32_t textBlocksAt(uint64_t position, const QwkHeader& header) const;
  void readHeader(uint64_t position, QwkHeader& header);
  void drawHeader(const QwkHeader& header, uint32_t textBlocks);
  [[nodiscard]] TextEnd showText(uint32_t textBlocks);
  [[nodiscard]] bool pageBreak();  // false when the user aborts
  [[nodiscard]] uint8_t askAfterMessage();
  [[nodiscard]] uint8_t readKeyUpper();
  void pushBack(uint64_t position);

  QwkSession& session_;
  Screen& screen_;
  ReplyAction reply_;
  BinaryFile messages_;
  BinaryFile work_;
  uint64_t fileSize_ = 0;
  uint64_t readPosition_ = 0;  // where the next read of MESSAGES.DAT takes place
  std::deque<uint64_t> backStack_;  // header positions of the messages before, newest first
  uint8_t lastKey_ = ' ';
  bool skip_ = false;
  // Buffers of the text of one message, kept from message to message.
  std::vector<uint8_t> chunk_;
  std::string shown_;
};

}  // namespace korv::qwk
