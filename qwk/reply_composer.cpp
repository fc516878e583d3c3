/*
 * Turns one message into a reply through a screen dialogue whose state is the caller's header,
 * rewritten field by field from the message's values into the reply's. The message text goes out
 * quoted to the editor file, and the user's editor works on that file. The questions then follow
 * from the top row down. Only after the last answer is the editor file read back, encoded and
 * appended to the reply file, so leaving at the privacy question adds no reply.
 */
#include "qwk/reply_composer.h"

#include <optional>
#include <string>
#include <vector>

#include "qwk/binary_file.h"
#include "qwk/message_reader.h"
#include "qwk/packet_name.h"
#include "qwk/reply_format.h"

namespace korv::qwk {

namespace {

constexpr int kBlack = 0, kBlue = 1, kRed = 4, kLightGrey = 7, kLightCyan = 11, kWhite = 15;
constexpr uint8_t kEnter = 13, kEsc = 27, kEndOfText = 26;
constexpr uint8_t kPageUp = 73, kPageDown = 81;
constexpr int kListRows = 21, kListColumn = 40, kHighestListed = 256;
constexpr int kTaglineListTop = 16;
// With "RRR" in front, 22 characters still fit the 25 of the subject field.
constexpr size_t kSubjectKept = 22;
constexpr int kExitNoEditor = 6;

class ReplyDialogue {
 public:
  ReplyDialogue(QwkSession& session, QwkHeader& header)
      : s_(session), m_(session.machine), screen_(session.machine.screen()), h_(header) {}
  void run();

 private:
  void requireEditor();
  void writeQuote();
  std::string editField(int row, std::string_view label, const std::string& current);
  bool askReceipt();
  bool askPrivacy();  // false when the user abandons the reply with Esc
  void askConference();
  void showConferenceList();
  std::string askTagline();
  void showTaglines();
  void writeReply(const std::string& tagline, bool isPrivate);
  // A key; Enter once the input has ended, so each question left keeps its default.
  Key readKey();
  Key readPrintableKey();
  // The rest of a line; what was typed so far once the input has ended.
  std::string readRest(size_t maxLength);
  void line() { screen_.write("\r\n"); }

  QwkSession& s_;
  Machine& m_;
  Screen& screen_;
  QwkHeader& h_;
};

void ReplyDialogue::run() {
  screen_.textBackground(kBlack);
  requireEditor();
  // Must come before the header is rewritten: the quote prefix is made from `from`, which still
  // names the sender here.
  writeQuote();
  (void)m_.runProgram("SCRIBER.EXE", std::string(kQuoteFile) + " /QWK");

  screen_.textColor(kLightGrey);
  screen_.textBackground(kBlack);
  // The number is 7 characters as parsed, so one blank makes up the 8 of the reference field.
  h_.reference = h_.number + " ";
  screen_.clearWindow();

  std::string sender = h_.from;
  h_.to = fitField(editField(1, "To: ", sender), 25);
  h_.from = fitField(s_.userName, 25);
  bool receipt = s_.receiptOffered && askReceipt();
  std::string subject = editField(3, "Subject: ", h_.subject);
  std::string kept = subject.substr(0, std::min(subject.size(), kSubjectKept));
  h_.subject = fitField(receipt ? "RRR" + kept : kept, 25);
  if (!askPrivacy()) return;
  askConference();
  std::string tagline = askTagline();
  screen_.write("Processing, Please Wait...");
  line();
  writeReply(tagline, h_.status == '+');
}

void ReplyDialogue::requireEditor() {
  if (programPresent(m_, "SCRIBER.EXE")) return;
  screen_.write("SCRIBER.EXE not found...\r\n\r\n");
  screen_.write("SCRIBER.EXE is a program that comes with the Korvalin Plus\r\n");
  screen_.write("package which this is a part of. You may rename your favorite\r\n");
  screen_.write("text editor to SCRIBER.EXE\r\n");
  m_.halt(kExitNoEditor);
}

// Copies the work file up to its Ctrl-Z or its end, putting the prefix at the start and after each
// CR. With the prefix "JS> ", the bytes A, CR, B come out as "JS> A", CR LF, "JS> B".
void ReplyDialogue::writeQuote() {
  const std::string prefix = quotePrefix(h_.from);
  std::string quote = prefix;
  BinaryFile work(m_);
  work.openRead(s_.hostPath(MessageReader::kWorkFile));
  std::vector<uint8_t> buffer(32768);
  bool ended = false;
  while (!ended) {
    size_t got = work.read(buffer);
    for (size_t i = 0; i < got; ++i) {
      uint8_t b = buffer[i];
      if (b == kEndOfText) {
        ended = true;
        break;
      }
      if (b == '\r') {
        quote += "\r\n" + prefix;
      } else {
        quote.push_back(static_cast<char>(b));
      }
    }
    if (got < buffer.size()) break;
  }
  work.close();
  BinaryFile out(m_);
  out.create(s_.hostPath(kQuoteFile));
  out.write(quote);
  out.close();
}

// Enter is the answer that ends the receipt, privacy and conference loops, so none of them can
// spin once the input is gone.
Key ReplyDialogue::readKey() { return m_.keyboard().readKeyUnlessEnded().value_or(Key{kEnter, 0}); }

// Extended keys carry no character for a name or subject, so they are passed over here.
Key ReplyDialogue::readPrintableKey() {
  for (;;) {
    Key key = readKey();
    if (key.ch != 0) return key;
  }
}

std::string ReplyDialogue::readRest(size_t maxLength) {
  bool ended = false;
  return m_.keyboard().readLine(screen_, maxLength, ended);
}

// The first key decides: Enter keeps `current` whole, while another character wipes the row from
// the cursor on and becomes the first letter of a new text. The cursor is therefore set back to
// just after the label, column 5 for "To: ".
std::string ReplyDialogue::editField(int row, std::string_view label, const std::string& current) {
  screen_.gotoXY(1, row);
  screen_.write(label);
  screen_.write(current);
  screen_.gotoXY(static_cast<int>(label.size()) + 1, row);
  Key key = readPrintableKey();
  if (key.ch == kEnter) return current;
  screen_.clearToEndOfRow();
  screen_.write(key.ch);
  // One character is already taken, so the rest is limited to 254 and the whole stays within 255.
  return std::string(1, static_cast<char>(key.ch)) + readRest(kMaxLine - 1);
}

bool ReplyDialogue::askReceipt() {
  bool yes = false;
  for (;;) {
    screen_.gotoXY(1, 2);
    screen_.write("Return Reciept: ");
    screen_.write(yes ? "Yes" : "No ");
    if (readKey().ch == kEnter) return yes;
    yes = !yes;
  }
}

// Works directly on the status byte, from which run() later takes `isPrivate`; the message's own
// privacy is thus the default.
bool ReplyDialogue::askPrivacy() {
  screen_.gotoXY(1, 4);
  screen_.write("Esc will abort your message.");
  line();
  for (;;) {
    screen_.gotoXY(1, 5);
    if (h_.status == '+') {
      screen_.textBackground(kRed);
      screen_.write("Private");
      screen_.textBackground(kBlack);
      screen_.write(" or Public?");
    } else {
      screen_.write("Private or ");
      screen_.textBackground(kRed);
      screen_.write("Public");
      screen_.textBackground(kBlack);
      screen_.write("?");
    }
    screen_.clearToEndOfRow();
    uint8_t c = readKey().ch;
    line();
    if (c == kEsc) return false;
    if (c == kEnter) return true;
    h_.status = h_.status == ' ' ? '+' : ' ';
  }
}

// A conference number typed by the user: blanks, then digits only; nothing when it is not one.
std::optional<uint32_t> typedNumber(std::string_view text) {
  size_t i = text.find_first_not_of(' ');
  if (i == std::string_view::npos) return std::nullopt;
  uint32_t value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + static_cast<uint32_t>(text[i] - '0');
    // Checked after each digit, so `value` is at most 65535 before the next multiplication and
    // cannot overflow 32 bits.
    if (value > 0xFFFF) return std::nullopt;  // no conference number is that large
  }
  return value;
}

// Loops so that the name of a newly chosen area is shown before it is accepted. The user counts
// from 1 and the header from 0: typing 5 stores 4, and the next round shows the name of conference
// 4. An empty answer, 0 or text that is no number keeps the conference and ends the question.
void ReplyDialogue::askConference() {
  for (;;) {
    screen_.gotoXY(1, 6);
    screen_.clearToEndOfRow();
    screen_.write("Area: ");
    screen_.textColor(kLightCyan);
    screen_.write(s_.conferenceName(h_.conference));
    screen_.textColor(kLightGrey);
    screen_.write("  (Number, ? for help, Enter to acknowledge)? ");
    Key key = readPrintableKey();
    screen_.clearToEndOfRow();
    std::string answer;
    if (key.ch != kEnter) {
      screen_.write(key.ch);
      answer = std::string(1, static_cast<char>(key.ch)) + readRest(kMaxLine - 1);
    }
    if (answer == "?") {
      showConferenceList();
      continue;
    }
    auto number = typedNumber(answer);
    if (!number || *number == 0) return;
    if (*number % 256 == 0) continue;
    h_.conference = static_cast<uint16_t>(*number - 1);
  }
}

// Entry n shows the name of conference n - 1, matching what askConference stores for a typed n.
// Each name is looked up in CONTROL.DAT again, so one page can mean 21 readings of the file.
void ReplyDialogue::showConferenceList() {
  int pageStart = 1;
  for (;;) {
    screen_.textBackground(kBlue);
    screen_.textColor(kWhite);
    for (int row = 1; row <= kListRows; ++row) {
      int n = pageStart + row - 1;
      screen_.gotoXY(kListColumn, row);
      if (n <= kHighestListed) {
        std::string entry = " " + std::to_string(n) + "> " + s_.conferenceName(static_cast<uint32_t>(n - 1));
        entry.resize(std::min<size_t>(entry.size(), kScreenColumns - kListColumn));  // stays in its row
        screen_.write(entry);
      }
      screen_.clearToEndOfRow();
    }
    // The list goes by the value read, the second one of an extended key: "I" and "Q" have the
    // values of Page Up and Page Down and page the list as well.
    // Once the input has ended the list stays on screen as it was.
    std::optional<Key> next = m_.keyboard().readKeyUnlessEnded();
    if (!next) {
      screen_.textBackground(kBlack);
      screen_.textColor(kLightGrey);
      return;
    }
    Key key = *next;
    uint8_t code = key.ch == 0 ? key.scan : key.ch;
    // Pages hold 21 entries but move by 20, so the last entry of one page heads the next: 1 to 21,
    // then 21 to 41. The last page starts at 241 and leaves the rows after entry 256 empty.
    if (code == kPageUp) {
      if (pageStart > 20) pageStart -= 20;
    } else if (code == kPageDown) {
      if (pageStart < 240) pageStart += 20;
    } else {
      break;
    }
  }
  screen_.textBackground(kBlack);
  for (int row = 1; row <= kListRows; ++row) {
    screen_.gotoXY(kListColumn, row);
    screen_.clearToEndOfRow();
  }
  screen_.textColor(kLightGrey);
}

std::string ReplyDialogue::askTagline() {
  for (;;) {
    screen_.gotoXY(1, 7);
    screen_.write("Tagline (blank for none, ? for list, message, or number): ");
    line();
    screen_.clearToEndOfRow();
    std::string answer = readRest(kMaxLine);
    if (answer.empty()) return {};
    char first = answer[0];
    // An answer that starts with 1 to 9 is taken as a number whatever follows it. A number whose
    // line TAGLINES.TXT lacks gives an empty tagline.
    if (first >= '1' && first <= '9') return s_.taglines[static_cast<size_t>(first - '1')];
    if (first != '?') return answer;
    showTaglines();
  }
}

void ReplyDialogue::showTaglines() {
  screen_.textBackground(kBlue);
  for (int n = 1; n <= kTaglineCount; ++n) {
    screen_.gotoXY(1, kTaglineListTop + n - 1);
    std::string entry = " " + std::to_string(n) + "> " + s_.taglines[static_cast<size_t>(n - 1)];
    entry.resize(std::min<size_t>(entry.size(), kScreenColumns - 1));
    screen_.write(entry);
    screen_.clearToEndOfRow();
  }
  screen_.textBackground(kBlack);
}

void ReplyDialogue::writeReply(const std::string& tagline, bool isPrivate) {
  const std::string quotePath = s_.hostPath(kQuoteFile);
  BinaryFile quote(m_);
  // The tagline is added to the editor file first and read back with the rest, so both go through
  // the same encoding.
  quote.openAppend(quotePath);
  quote.write("\r\n---\r\n* Korvalin Plus QWK * " + tagline + "\r\n");
  quote.close();
  auto editorFile = readFileBytes(quotePath);
  if (!editorFile) m_.runtimeError(2, quotePath);
  std::string text = encodeReplyText(*editorFile);

  const std::string replyName = s_.packetBaseName + ".MSG";
  const std::string replyPath = s_.hostPath(replyName);
  BinaryFile reply(m_);
  // Both must hold: with a count above 0 but the file gone, a new one is created, so that it again
  // starts with the identification block.
  if (m_.files().exists(replyName) && s_.replyCount > 0) {
    reply.openAppend(replyPath);
  } else {
    // An old reply file is replaced by the first reply of this run.
    reply.create(replyPath);
    reply.write(identificationBlock(boardIdOf(s_.packetBaseName)));
  }

  DosDate date;
  DosTime time;
  m_.readWallClock(date, time);
  ReplyHeaderFields f;
  f.isPrivate = isPrivate;
  f.conference = h_.conference;
  f.stamp = ReplyStamp{date.year, date.month, date.day, time.hour, time.minute};
  f.to = h_.to;
  f.from = h_.from;
  f.subject = h_.subject;
  f.reference = h_.reference;
  // Taken from the encoded text, as paddedReplyText takes it, so that the header's count matches
  // the blocks written after it.
  f.blocks = replyBlockCount(text.size());
  f.repliesBefore = s_.replyCount;
  reply.write(replyHeaderBlock(f));
  reply.write(paddedReplyText(text));
  reply.close();
  ++s_.replyCount;
  (void)m_.files().remove(kQuoteFile);
}

}  // namespace

void composeReply(QwkSession& session, QwkHeader& header) { ReplyDialogue(session, header).run(); }

}  // namespace korv::qwk
