#include "qwk/message_reader.h"

#include <algorithm>
#include <string>
#include <vector>

#include "qwk/fatal_error.h"

namespace korv::qwk {

namespace {

constexpr int kBlue = 1, kWhite = 15, kLightRed = 12, kYellow = 14, kLightGreen = 10;
constexpr uint8_t kOwnNameAttr = 139;  // blinking light cyan on black
constexpr int kTextTop = 5, kBottomRow = 25;
constexpr uint8_t kDoubleLine = 205, kEndOfText = 26;
constexpr size_t kChunkBlocks = 256;  // text read 32 KiB at a time

void writeAt(Screen& screen, int column, int row, std::string_view text) {
  screen.gotoXY(column, row);
  // Header fields are shown as glyphs: a control byte in a stranger's header must not move the
  // cursor about the header screen. The row's last column is never written, so nothing wraps.
  for (char c : text) {
    if (screen.whereX() >= kScreenColumns) break;
    screen.writeGlyph(static_cast<uint8_t>(c));
  }
}

}  // namespace

MessageReader::MessageReader(QwkSession& session, ReplyAction reply)
    : session_(session), screen_(session.machine.screen()), reply_(std::move(reply)),
      messages_(session.machine), work_(session.machine) {}

void MessageReader::run() {
  if (!session_.machine.files().exists("MESSAGES.DAT")) qwkFatalError(session_, FatalKind::messagesMissing);
  work_.create(session_.hostPath(kWorkFile));
  messages_.openRead(session_.hostPath("MESSAGES.DAT"));
  fileSize_ = messages_.size();

  uint64_t position = kBlockSize;  // block 0 is the packet's own header
  while (fileSize_ >= kBlockSize && position <= fileSize_ - kBlockSize) {
    QwkHeader header;
    readHeader(position, header);
    uint32_t textBlocks = textBlocksAt(position, header);
    drawHeader(header, textBlocks);
    if (showText(textBlocks) == TextEnd::aborted) break;
    uint8_t key = askAfterMessage();
    if (key == 'A') break;
    if (key == 'B' && !backStack_.empty()) {
      position = backStack_.front();
      backStack_.pop_front();
      continue;
    }
    pushBack(position);
    position += (static_cast<uint64_t>(textBlocks) + 1) * kBlockSize;
    if (key == 'R') {
      work_.flush();
      reply_(header);
    }
  }
  work_.close();
  messages_.close();
}

uint32_t MessageReader::textBlocksAt(uint64_t position, const QwkHeader& header) const {
  uint64_t after = fileSize_ - position - kBlockSize;
  uint64_t held = (after + kBlockSize - 1) / kBlockSize;
  return static_cast<uint32_t>(std::min<uint64_t>(textBlocksOf(header), held));
}

void MessageReader::readHeader(uint64_t position, QwkHeader& header) {
  if (readPosition_ != position) messages_.seek(position);
  Block block;
  block.fill(' ');
  size_t got = messages_.read(block);
  readPosition_ = position + got;
  header = parseQwkHeader(block);
}

void MessageReader::drawHeader(const QwkHeader& h, uint32_t textBlocks) {
  screen_.textBackground(kBlue);
  screen_.clearWindow();
  screen_.textColor(kWhite);
  writeAt(screen_, 1, 1, "  To:                          Date:          Number:");
  writeAt(screen_, 1, 2, "From:                          Time:          ");
  writeAt(screen_, 1, 3, "Subj:                          Area:          Size: ");
  screen_.gotoXY(1, 4);
  for (int i = 0; i < kScreenColumns; ++i) screen_.writeGlyph(kDoubleLine);

  screen_.textColor(kLightRed);
  if (trimRight(h.to) == session_.userName) {
    uint8_t normal = screen_.textAttr();
    screen_.setTextAttr(kOwnNameAttr);
    writeAt(screen_, 7, 1, h.to);
    screen_.setTextAttr(normal);
  } else {
    writeAt(screen_, 7, 1, h.to);
  }
  writeAt(screen_, 38, 1, h.date);
  writeAt(screen_, 55, 1, h.number);
  writeAt(screen_, 7, 2, h.from);
  writeAt(screen_, 38, 2, h.time);
  writeAt(screen_, 7, 3, h.subject);
  writeAt(screen_, 38, 3, session_.conferenceName(h.conference));
  writeAt(screen_, 53, 3, std::to_string(static_cast<uint64_t>(textBlocks) * kBlockSize));

  screen_.textColor(kYellow);
  screen_.gotoXY(1, kTextTop);
}

MessageReader::TextEnd MessageReader::showText(uint32_t textBlocks) {
  work_.seek(0);
  std::vector<uint8_t>& chunk = chunk_;
  std::string& out = shown_;
  uint64_t left = static_cast<uint64_t>(textBlocks) * kBlockSize;
  while (left > 0) {
    chunk.resize(static_cast<size_t>(std::min<uint64_t>(left, kChunkBlocks * kBlockSize)));
    size_t got = messages_.read(chunk);
    readPosition_ += got;
    left -= chunk.size();
    if (skip_) {
      if (got < chunk.size()) break;
      continue;
    }
    out.clear();
    for (size_t i = 0; i < got && !skip_; ++i) {
      if (screen_.whereY() == kBottomRow && lastKey_ != 'N') {
        // What is on screen is in the work file before the pause, whatever the key.
        work_.write(out);
        out.clear();
        if (!pageBreak()) return TextEnd::aborted;
        if (skip_) break;
      }
      // Boards pad the last block with NUL bytes as often as with blanks: both are blanks here, on
      // screen and in the work file that replies quote.
      uint8_t b = chunk[i] == 0 ? ' ' : chunk[i];
      if (b == kLineEnd) {
        screen_.write("\r\n");
        out.push_back('\r');
      } else {
        screen_.write(b);
        out.push_back(static_cast<char>(b));
      }
    }
    work_.write(out);
    if (got < chunk.size()) break;  // the file ended inside the message
  }
  return TextEnd::shown;
}

bool MessageReader::pageBreak() {
  screen_.textColor(kLightGreen);
  screen_.write("[N]onstop, [Q]uit, [C]ontinue, [A]bort");
  // Once the input has ended the reader is left, with the page it showed still on screen.
  if (!session_.machine.keyboard().keyPressed() && session_.machine.inputEnded()) return false;
  uint8_t key = readKeyUpper();
  for (int row = kTextTop; row <= kBottomRow; ++row) {
    screen_.gotoXY(1, row);
    screen_.clearToEndOfRow();
  }
  screen_.gotoXY(1, kTextTop);
  screen_.textColor(kYellow);
  lastKey_ = key;
  if (key == 'A') return false;
  if (key == 'Q') skip_ = true;
  return true;
}

uint8_t MessageReader::askAfterMessage() {
  screen_.textColor(kLightGreen);
  screen_.write("\r\n");
  work_.writeByte(kEndOfText);
  screen_.write(backStack_.empty() ? "[A]bort, [R]eply, or any other key."
                                   : "[A]bort, [R]eply, [B]ack, or any other key.");
  skip_ = false;
  lastKey_ = readKeyUpper();
  return lastKey_;
}

uint8_t MessageReader::readKeyUpper() {
  // No more keys: the reader is left as with "A", and the run ends as it normally does.
  std::optional<Key> key = session_.machine.keyboard().readKeyUnlessEnded();
  if (!key) return 'A';
  uint8_t c = key->ch;
  return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 32) : c;
}

void MessageReader::pushBack(uint64_t position) {
  if (backStack_.size() == kBackStackDepth) backStack_.pop_back();
  backStack_.push_front(position);
}

}  // namespace korv::qwk
