/*
 * Draws the protocol menu, reads the choice and turns it into a protocol number, asking for a file
 * or data text where the choice needs one. Picking the list entry leads to a second menu, whose
 * letter becomes a user protocol number. text is written only when a question was asked, so the
 * caller's old content otherwise stays. Whatever was chosen, the full window is restored before
 * the return.
 */
#include "transfer/protocol_menu.h"

#include <optional>

#include "session/session.h"
#include "setup/menu_choice.h"
#include "transfer/user_protocols.h"

namespace korv {
namespace {

constexpr int kBlue = 1, kLightGrey = 7, kLightMagenta = 13, kYellow = 14, kWhite = 15;
constexpr uint8_t kDoubleLine = 205;
constexpr int kRuleLength = 38;

// The next key once one waits; nothing when no key can come any more (the end of input), which
// every question here takes as "nothing chosen".
std::optional<Key> nextKey(Session& session) {
  (void)session.wait(WaitRequest().untilKey());
  // The wait's result can be dropped, since the read itself tells a key from the end of input.
  return session.machine.keyboard().readKeyUnlessEnded();
}

std::string readAnswer(Session& session) {
  bool ended = false;
  return session.machine.keyboard().readLine(session.screen, kChatLineLimit, ended);
}

void writeEntry(Screen& screen, std::string_view label, const std::string& name) {
  screen.textColor(kLightMagenta);
  screen.write(label);
  screen.textColor(kWhite);
  screen.writeLine(name);
}

int chooseUserProtocol(Session& session, const UserProtocols& users, std::string& text) {
  Screen& screen = session.screen;
  screen.clearWindow();
  for (int n = protocol::kFirstUser; n <= protocol::kLastUser; ++n) {
    char letter = userProtocolLetter(n);
    writeEntry(screen, std::string(1, letter) + ") ", users.name(letter));
  }
  screen.textColor(kYellow);
  screen.write("External Protocol (A to S, X to exit): ");
  std::optional<Key> key = nextKey(session);
  // An extended key counts as X.
  if (!key || key->ch == 0) return protocol::kNone;
  // Clearing bit 0x20 turns a to z into capitals, so "c" (0x63) is taken as "C" (0x43).
  char letter = static_cast<char>(key->ch & ~0x20);
  if (letter < 'A' || letter > 'S') return protocol::kNone;
  screen.writeLine();
  screen.write("File Data to pass: ");
  text = readAnswer(session);
  // With kFirstUser at 21, C gives 2 + 21 = 23.
  return letter - 'A' + protocol::kFirstUser;
}

}  // namespace

int chooseProtocol(Session& session, const UserProtocols& users, TransferDirection direction, std::string& text) {
  Screen& screen = session.screen;
  screen.setWindow(41, 2, kScreenColumns, kScreenRows);
  screen.textBackground(kBlue);
  screen.clearWindow();
  screen.textColor(kYellow);
  screen.write(direction == TransferDirection::Upload ? "Upload " : "Download ");
  screen.writeLine("transfer protocols.");
  screen.writeLine(std::string(kRuleLength, static_cast<char>(kDoubleLine)));
  for (int n = 1; n <= protocol::kUserList; ++n) writeEntry(screen, std::to_string(n) + ") ", protocolName(n, users));
  screen.textColor(kYellow);
  screen.write("Choose one (1-19, 0 to exit): ");

  (void)session.wait(WaitRequest().untilKey());
  int choice = readMenuChoice(session, true, [&session] { (void)session.wait(WaitRequest().untilKey()); });
  screen.clearWindow();

  int result = protocol::kNone;
  // A choice that is neither built in nor the list entry leaves the result at kNone.
  if (isBuiltInProtocol(choice)) {
    result = choice;
    if (protocolAsksFileSpec(choice, direction)) {
      screen.write("FileSpec(s)?: ");
      text = readAnswer(session);
    }
  } else if (choice == protocol::kUserList) {
    result = chooseUserProtocol(session, users, text);
  }

  // The window must be widened and the background set before clearing, or only the menu's part
  // would be cleared, and in blue.
  screen.setWindow(1, 1, kScreenColumns, kScreenRows);
  screen.textBackground(0);
  screen.textColor(kLightGrey);
  screen.clearWindow();
  return result;
}

}  // namespace korv
