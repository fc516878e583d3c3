#include "setup/menu_choice.h"

#include "setup/setup_input.h"

namespace korv {

namespace {
constexpr uint8_t kBackspace = 8;

bool isDigit(uint8_t c) { return c >= '0' && c <= '9'; }

// The byte the DOS reader kept: the scan code of an extended key replaces its leading 0.
uint8_t keyByte(const Key& key) { return key.ch != 0 ? key.ch : key.scan; }
}  // namespace

uint16_t readMenuChoice(Session& session, bool twoDigits, const std::function<void()>& idle) {
  Screen& screen = session.screen;
  for (bool first = true;; first = false) {
    if (!first) idle();
    const uint8_t c = keyByte(session.helpers.readKey());
    if (c == kBackspace) continue;
    if (!isDigit(c)) return kNoMenuChoice;
    screen.write(c);
    if (c != '1' || !twoDigits) return static_cast<uint16_t>(c - '0');
    idle();
    const Key second = session.helpers.readKey();
    if (second.ch == kBackspace) {
      screen.write(kBackspace);
      screen.write(' ');
      screen.write(kBackspace);
      continue;
    }
    // An extended key: its second byte is read and dropped, and the leading 0 is no digit.
    if (second.ch != 0) screen.write(second.ch);
    return isDigit(second.ch) ? static_cast<uint16_t>(10 + second.ch - '0') : 1;
  }
}

}  // namespace korv

namespace korv {

uint16_t readMenuChoice(Session& session, bool twoDigits) {
  return readMenuChoice(session, twoDigits, [&session] { idleWaitForKey(session); });
}

}  // namespace korv
