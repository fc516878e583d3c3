/*
 * Queues the keys the machine delivers and hands them to the program, whole or in two steps: a 0
 * first, then the scan code on the next read. That pending scan code goes ahead of the queue in
 * both ways of reading. The blocking reads all end in readKeyUnlessEnded, which polls and idles
 * until a key comes or the input ends.
 */
#include "platform/keyboard.h"

#include <cctype>
#include <deque>

#include "platform/machine.h"

namespace korv {

namespace scan {
uint8_t altLetter(char letter) {
  // Scan codes of the letter keys in the order of the PC keyboard's rows.
  static constexpr uint8_t kCodes[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                         0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                         0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
  int upper = std::toupper(static_cast<unsigned char>(letter));
  if (upper < 'A' || upper > 'Z') return 0;
  return kCodes[upper - 'A'];
}
}  // namespace scan

// When the buffer is full the new key is lost and the bell sounds; the keys already waiting stay.
void Keyboard::push(Key key) {
  if (buffer_.size() >= kBufferSize) {
    Screen& screen = machine_.screen();
    if (screen.onBell) screen.onBell();
    return;
  }
  buffer_.push_back(key);
}

void Keyboard::dropCharacters() {
  std::erase_if(buffer_, [](const Key& key) { return key.ch != 0; });
}

bool Keyboard::keyPressed() {
  if (hasPendingScan_ || !buffer_.empty()) return true;
  machine_.poll();
  return !buffer_.empty();
}

uint8_t Keyboard::readKey() {
  if (hasPendingScan_) {
    hasPendingScan_ = false;
    return pendingScan_;
  }
  Key key = readKeyWhole();
  // For a key with ch 0 and scan 1Eh, this call returns 0 and the next returns 1Eh.
  if (key.ch == 0) {
    pendingScan_ = key.scan;
    hasPendingScan_ = true;
  }
  return key.ch;
}

Key Keyboard::readKeyWhole() {
  std::optional<Key> key = readKeyUnlessEnded();
  // Nothing more will ever be typed: end the program the normal way rather than hang.
  if (!key) machine_.halt(0);
  // Relies on halt not returning, as there is no key to dereference after it.
  return *key;
}

std::optional<Key> Keyboard::readKeyUnlessEnded() {
  if (hasPendingScan_) {
    hasPendingScan_ = false;
    return Key{0, pendingScan_};
  }
  while (buffer_.empty()) {
    machine_.poll();
    // Checked before inputEnded, so keys that arrive together with the end of input are still
    // delivered.
    if (!buffer_.empty()) break;
    if (machine_.inputEnded()) return std::nullopt;
    machine_.idle();
  }
  Key key = buffer_.front();
  buffer_.pop_front();
  return key;
}

std::string Keyboard::readLine(Screen& screen, size_t maxLength) {
  bool ended = false;
  std::string line = readLine(screen, maxLength, ended);
  if (ended) machine_.halt(0);
  return line;
}

std::string Keyboard::readLine(Screen& screen, size_t maxLength, bool& ended) {
  std::string line;
  ended = false;
  for (;;) {
    std::optional<Key> next = readKeyUnlessEnded();
    if (!next) {
      ended = true;
      return line;
    }
    Key key = *next;
    if (key.ch == 13) break;
    if (key.ch == 8) {
      if (!line.empty()) {
        line.pop_back();
        screen.write(8);
        screen.write(' ');
        screen.write(8);
      }
      continue;
    }
    if (key.ch == 0 || key.ch == 10 || key.ch == 27) continue;
    // At the limit further characters are dropped without an echo, while Enter and backspace still
    // work.
    if (line.size() >= maxLength) continue;
    line.push_back(static_cast<char>(key.ch));
    screen.write(key.ch);
  }
  screen.write(13);
  screen.write(10);
  return line;
}

}  // namespace korv
