/*
 * Runs one caller's visit, from the telnet greeting through name and password to a menu loop that
 * ends at goodbye, on a long silence or when the line is lost. The codec strips telnet commands
 * from what arrives and puts the rest in pending_, from which readKey hands out one byte at a
 * time, so keys typed ahead wait for whichever step reads next. A failed read or write after the
 * greeting sets gone_, which is never cleared. Steps can therefore ignore the result of a send:
 * later sends fail too, and readKey reports kGone once pending_ is empty.
 */
#include "tools/demoboard/session.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <fstream>
#include <iterator>

#include "tools/demoboard/transfer.h"

namespace demoboard {

namespace {
constexpr int kCursorReportMs = 3000;
}

// Escaping happens here and nowhere else in the session, so callers pass plain bytes; text escaped
// beforehand would have its IAC bytes doubled twice.
bool BoardSession::send(std::string_view text) {
  if (gone_) return false;
  if (!connection_.send(TelnetCodec::escape(text))) gone_ = true;
  return !gone_;
}

int BoardSession::readKey(int timeoutMs) {
  // The deadline is fixed once, because receive can come back with nothing or with telnet commands
  // alone; waiting the full time again after each of those would stretch the time-out.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (pending_.empty()) {
    if (gone_) return kGone;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now())
                    .count();
    // A byte already in pending_ is returned even with a time-out of zero, since the loop is not
    // entered then.
    if (left <= 0) return kNoKey;
    auto bytes = connection_.receive(static_cast<int>(left));
    if (!bytes) {
      gone_ = true;
      return kGone;
    }
    std::string reply;
    codec_.receive(*bytes, pending_, reply);
    // The reply is made of telnet commands and goes straight to the connection; send would double
    // its IAC bytes and turn them into data.
    if (!reply.empty() && !connection_.send(reply)) gone_ = true;
  }
  // Going through uint8_t gives 0 to 255, so a high byte cannot look like the negative kNoKey or
  // kGone.
  uint8_t c = static_cast<uint8_t>(pending_.front());
  pending_.erase(0, 1);
  return c;
}

std::optional<std::string> BoardSession::readLine(bool masked, size_t maxLength) {
  std::string line;
  for (;;) {
    // The idle limit starts anew with each key, so it bounds the pause between keys and not the
    // time for the whole line.
    int c = readKey(kIdleMs);
    if (c < 0) return std::nullopt;
    if (c == '\r' || c == '\n') {
      send("\r\n");
      return line;
    }
    if (c == 8 || c == 127) {
      // On an empty line nothing is sent, or the erase would eat into the prompt.
      if (!line.empty()) {
        line.pop_back();
        send("\b \b");
      }
    } else if (c >= 32 && line.size() < maxLength) {
      // Characters beyond maxLength and other control characters are dropped without an echo, so
      // the screen shows just as many characters as the line holds.
      line += static_cast<char>(c);
      send(masked ? std::string_view("*") : std::string_view(&line.back(), 1));
    }
  }
}

bool BoardSession::chat() {
  send("\r\n\x1b[1;35mChat line: \x1b[0;37m");
  auto line = readLine(false, 70);
  if (!line) return false;
  return send("\x1b[1;36m" + name_ + " says: \x1b[1;37m" + *line + "\x1b[0;37m\r\n");
}

bool BoardSession::colourChart() {
  std::string s = "\r\n";
  for (int background = 0; background < 8; ++background) {
    for (int foreground = 0; foreground < 16; ++foreground) {
      // Colours 8 to 15 are the first eight with bold in front: foreground 12 on background 3
      // gives "0;1;34;43". The leading 0 clears the bold of the cell before.
      s += "\x1b[0;" + std::string(foreground >= 8 ? "1;" : "") +
           std::to_string(30 + foreground % 8) + ";" + std::to_string(40 + background) + "m Ab";
    }
    s += "\x1b[0;37m\r\n";
  }
  return send(s);
}

// Asks the caller's terminal where its cursor is and shows the answer, which tests the
// terminal's cursor-position report.
bool BoardSession::cursorTest() {
  send("\r\n\x1b[1;33mCursor position test:\x1b[0;37m asking your terminal...\x1b[6n");
  std::string report;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kCursorReportMs);
  while (report.empty() || report.back() != 'R') {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now())
                    .count();
    // Clamped at zero, a passed deadline still lets readKey hand out bytes that are already
    // decoded, and gives kNoKey when there are none.
    int c = readKey(static_cast<int>(std::max<long long>(left, 0)));
    if (c == kGone) return false;
    if (c == kNoKey) break;
    if (report.empty() && c != 0x1b) continue;  // typing before the report is not part of it
    report += static_cast<char>(c);
    // Without this limit, a stream of bytes that holds no R would be collected until the deadline.
    if (report.size() > 16) break;
  }
  int row = 0, column = 0;
  size_t semicolon = report.find(';');
  // The shortest report is six bytes, ESC [ 1 ; 1 R. In ESC [ 12 ; 40 R the semicolon is at index
  // 4, so the row is read from indexes 2 and 3, and the column from 5 up to the byte before the R.
  bool valid = report.size() >= 6 && report.compare(0, 2, "\x1b[") == 0 &&
               report.back() == 'R' && semicolon != std::string::npos;
  if (valid) {
    for (size_t i = 2; i < semicolon && valid; ++i) {
      valid = std::isdigit(static_cast<unsigned char>(report[i]));
      row = row * 10 + (report[i] - '0');
    }
    for (size_t i = semicolon + 1; i + 1 < report.size() && valid; ++i) {
      valid = std::isdigit(static_cast<unsigned char>(report[i]));
      column = column * 10 + (report[i] - '0');
    }
  }
  if (!valid) return send("\r\n\x1b[1;31mNo cursor position report came back.\x1b[0;37m\r\n");
  return send("\r\nYour terminal reports row " + std::to_string(row) + ", column " +
              std::to_string(column) + ".\r\n");
}

bool BoardSession::filesMenu() {
  std::string screen;
  std::ifstream file(filesMenuFile_, std::ios::binary);
  if (!filesMenuFile_.empty() && file) screen.assign(std::istreambuf_iterator<char>(file), {});
  // An empty file ends up here too, not only a missing one.
  if (screen.empty()) screen = filesMenuScreen();
  if (!send(screen)) return false;
  // Any key leaves the menu; the demo has no files.
  const int key = readKey(kIdleMs);
  // Idle and gone are treated alike: false makes run end the visit.
  if (key < 0) return false;
  return send("\r\n\x1b[1;36mBack to the main menu.\x1b[0;37m\r\n");
}

bool BoardSession::transfer(bool upload) {
  if (upload) {
    send("U\r\n\x1b[1;33mReady to receive by Zmodem.\x1b[0;37m Start your upload now (PgUp in Korvalin, Zmodem).\r\n");
  } else {
    send("D\r\n\x1b[1;33mSending " + std::string(kOfferedFile) +
         " by Zmodem.\x1b[0;37m With auto-download on (Alt-F4) your terminal receives it by itself.\r\n");
  }
  TransferLine line;
  line.send = [this](std::string_view bytes) { return send(bytes); };
  line.receive = [this](int timeoutMs) -> std::optional<std::string> {
    if (gone_) return std::nullopt;
    std::string data;
    // Bytes decoded before the transfer began come first; left in pending_, they would miss the
    // transfer and be read as menu keys afterwards.
    data.swap(pending_);
    if (!data.empty()) return data;
    std::optional<std::string> bytes = connection_.receive(timeoutMs);
    if (!bytes) {
      gone_ = true;
      return std::nullopt;
    }
    std::string reply;
    codec_.receive(*bytes, data, reply);
    if (!reply.empty() && !connection_.send(reply)) gone_ = true;
    // Empty data with the line still up means a time-out or telnet commands alone; only nullopt
    // tells of a lost caller.
    return data;
  };
  bool ok = false;
  std::vector<Received> got =
      upload ? runTransferProgram({"rz", "-R", "-q"}, {}, line, ok)
             : runTransferProgram({"sz", "-q", kOfferedFile}, {{kOfferedFile, offeredFileContents()}}, line, ok);
  if (gone_) return false;
  // This returns the result of the send and not false, so the caller goes back to the menu.
  if (!ok) return send("\r\n\x1b[1;31mThe board has no Zmodem program today.\x1b[0;37m\r\n");
  std::string report = "\r\n\x1b[1;32mTransfer finished.\x1b[0;37m\r\n";
  if (upload && got.empty()) report += "Nothing arrived.\r\n";
  for (const Received& file : got) {
    report += "Received " + file.name + ", " + std::to_string(file.size) + " bytes. Thank you!\r\n";
  }
  return send(report);
}

void BoardSession::run() {
  // The greeting is ready-made telnet commands, so it bypasses send and its escaping.
  if (!connection_.send(codec_.greeting())) return;
  send(welcomeScreen());
  do {
    send("\x1b[1;37mName: \x1b[0;37m");
    auto name = readLine(false, 30);
    if (!name) return;
    name_ = *name;
  } while (name_.empty());
  send("\x1b[1;37mPassword: \x1b[0;37m");
  if (!readLine(true, 30)) return;
  send("\r\n\x1b[1;32mWelcome, " + name_ + "!\x1b[0;37m\r\n");
  bool showMenu = true;
  for (;;) {
    if (showMenu && !send(menuScreen(name_))) return;
    // A stray key suppresses the menu for one round only.
    showMenu = true;
    int key = readKey(kIdleMs);
    if (key < 0) return;
    bool ok = true;
    switch (std::toupper(key)) {
      case 'C': ok = chat(); break;
      case 'A': ok = colourChart(); break;
      case 'T': ok = cursorTest(); break;
      case 'F': ok = filesMenu(); break;
      case 'D': ok = transfer(false); break;
      case 'U': ok = transfer(true); break;
      case 'G':
        send("G\r\n\x1b[1;33mGoodbye, " + name_ + ". Call again!\x1b[0m\r\n");
        return;
      default:
        showMenu = false;  // stray keys and line ends leave the prompt where it is
        break;
    }
    if (!ok) return;
  }
}

}  // namespace demoboard
