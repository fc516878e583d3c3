#pragma once
// Terminal input bytes to BIOS keys (and mouse reports): the keyboard side of the host terminal,
// kept free of I/O so that tests can drive it as a table.
//
// What the terminals send (xterm and its kin, the Linux console, tmux) is looked up in one table
// of key sequences built from the keys the programs know: each key lists its plain sequences and
// its BIOS scan codes plain, with Shift, with Ctrl and with Alt; the xterm modifier forms
// ("CSI 1;5D", "CSI 5;3~") are derived from that. Alt comes as an ESC prefix or as the meta bit.
// A lone Esc cannot be told from the start of a sequence until a short time has passed without a
// further byte: the owner calls expire() when deadline() has passed.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keyboard.h"

namespace korv {

// One xterm mouse report: SGR mode (1006) or the old three-byte form.
struct MouseReport {
  int code = 0;              // button code as sent: low two bits the button, +32 motion, +64 wheel
  int column = 0, row = 0;   // cell, from 0
  bool release = false;      // SGR 'm': the button named in `code` went up
};

struct InputEvent {
  enum class Kind { Key, Mouse };
  Kind kind = Kind::Key;
  Key key{};
  MouseReport mouse{};
  bool operator==(const InputEvent& other) const {
    return kind == other.kind && (kind == Kind::Key ? key == other.key
                                                    : mouse.code == other.mouse.code &&
                                                          mouse.column == other.mouse.column &&
                                                          mouse.row == other.mouse.row &&
                                                          mouse.release == other.mouse.release);
  }
};

class KeyDecoder {
 public:
  // How long a lone Esc (or a cut-off sequence) waits for its next byte.
  static constexpr uint64_t kEscapeDelayMicros = 50000;

  // Bytes read from the terminal at machine time `nowMicros`.
  void feed(std::string_view bytes, uint64_t nowMicros);
  // When the bytes held back must be decided, or UINT64_MAX when none are held.
  uint64_t deadline() const;
  // Decides held-back bytes when their deadline has passed: a lone ESC is the Esc key.
  void expire(uint64_t nowMicros);
  // The events decoded so far, oldest first; the decoder forgets them.
  std::vector<InputEvent> take();

 private:
  void decode(bool timedOut);
  std::string pending_;
  uint64_t pendingSince_ = 0;
  std::vector<InputEvent> out_;
};

}  // namespace korv
