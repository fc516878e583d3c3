#pragma once
// The user's terminal as the PC's screen, keyboard and mouse: raw mode, the renderer's output,
// the key decoder on its input, xterm mouse reporting.
//
// Raw mode: no echo, no line editing, no signals from the keyboard (Ctrl-C, Ctrl-Z and Ctrl-\ are
// keys for the programs: the break key must not end the terminal program), no flow control
// (Ctrl-S and Ctrl-Q are keys too), Enter as CR. Line wrapping is switched off while we draw, so
// writing the last column never scrolls the terminal.
//
// Every way out leaves the terminal as it was, with the last screen readable: finish() does it on
// the normal paths, HostSignals from a signal handler (it is told the settings and the bytes).

#include <termios.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/host_renderer.h"
#include "platform/host/key_decoder.h"
#include "platform/screen.h"

namespace korv {

// Whether a terminal of this TERM reports mouse clicks when asked to (xterm mouse reporting): not
// a dumb terminal, and the Linux console only while its mouse server runs (it makes the reports).
bool terminalReportsMouse(std::string_view term, bool consoleMouseServer);

class HostTerminal {
 public:
  // Takes over the terminal on inFd/outFd. `brightAsBold` for the Linux console.
  HostTerminal(int inFd, int outFd, bool brightAsBold);
  ~HostTerminal();  // finishes with a blank frame if finish() was not called
  HostTerminal(const HostTerminal&) = delete;
  HostTerminal& operator=(const HostTerminal&) = delete;

  int inputFd() const { return inFd_; }
  // Reads what the terminal has (call when the descriptor is readable) and decodes it.
  void readInput(uint64_t nowMicros);
  bool inputClosed() const { return inputClosed_; }
  uint64_t decoderDeadline() const { return decoder_.deadline(); }
  void expire(uint64_t nowMicros) { decoder_.expire(nowMicros); }
  std::vector<InputEvent> takeInput() { return decoder_.take(); }

  // Draws what changed; switches mouse reporting on once the program found the mouse.
  void present(const Screen& screen, bool mouseReporting);
  void bell();
  // The terminal changed size (SIGWINCH).
  void resized();

  // Hands the terminal to a child program: settings as we found them, attributes reset, mouse
  // reporting off, the cursor shown where the program's cursor is; the screen is left as it is.
  void suspend(const Screen& screen);
  // Takes it back (also after a job-control stop): raw mode, and the next frame repaints whole.
  // After a child, the terminal's foreground goes back to us if the child took it (an
  // interactive shell does) and did not give it back; otherwise our reads would fail.
  void resume();
  // The end: the final frame drawn, the terminal restored, the cursor on the line below the last
  // row in use. Only the first call does anything.
  void finish(const Screen& screen);

 private:
  void enterRaw();
  void leaveRaw();
  void writeAll(std::string_view bytes);
  void querySize();

  int inFd_, outFd_;
  termios saved_{};
  bool haveSaved_ = false;
  bool raw_ = false;
  bool finished_ = false;
  bool inputClosed_ = false;
  bool mouseOn_ = false;
  int leaveRow_ = -1;  // the row the leave bytes were made for
  bool foregroundAtSuspend_ = false;  // we had the terminal's foreground when a child got it
  HostRenderer renderer_;
  KeyDecoder decoder_;
  std::string out_;
};

}  // namespace korv
