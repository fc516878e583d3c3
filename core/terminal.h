#pragma once
// The terminal program: one object on a Machine&. It is the Session the features see (the port,
// the screen services, the settings and run-time state, the log, the wait) and that session's
// host: the escape interpreter, the receive pipeline, the status line, the hot keys and the main
// loop are here, out of the features' reach.
//
// run() is the whole program: start-up (the fixed order in which the subsystems come up), the main
// loop until Alt-X, and the way out through exitProgram and the shutdown handler. Every test starts
// from a fresh one on the simulated machine.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string_view>

#include <optional>

#include "core/blanker.h"
#include "core/colour_codes.h"
#include "core/features.h"
#include "core/hotkeys.h"
#include "core/pipeline.h"
#include "core/status_line.h"
#include "emulation/ansi_interpreter.h"
#include "emulation/ansi_text_screen.h"
#include "platform/machine.h"
#include "session/session.h"
#include "setup/translate_table.h"

namespace korv {

// 400 rows of 80 character/attribute pairs.
constexpr size_t kScrollbackBytes = 64000;
// The run-time error of a heap that cannot hold the scrollback.
constexpr int kOutOfMemoryExitCode = 203;
// Once standard input has ended (keys from a file), a call that is up is still shown until the
// board hangs up or sends nothing for this long: long enough for a board that is busy (a mail
// scan, a door loading) to go on, short enough that a board waiting at a prompt for keys that
// will never come lets `korvalin < keys > transcript` end by itself.
constexpr uint64_t kInputEndedQuietMicros = 30'000'000;
// After that call's carrier has gone, what was still on its way (the board's last words, the
// modem's NO CARRIER) is shown before the program ends.
constexpr uint64_t kInputEndedSettleMicros = 500'000;

class Terminal : public Session, private SessionHost {
 public:
  explicit Terminal(Machine& machine);
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // The whole program; returns the exit code (codes other than 0 leave through Machine::halt).
  int run();

  // Start-up up to the first pass of the main loop. Options /M and /? end the program here.
  void startUp();
  void mainLoop();
  // One pass of the main loop: the keyboard step when a key waits, the blanker, the mouse, then
  // the receive step (Session::receiveStep, which a wait runs alone). False when it found nothing
  // to do.
  bool mainLoopPass();
  // Code 0 returns after its work; 1 to 9 end the program with that code.
  void exitProgram(int code);

  AnsiTextScreen ansiScreen;
  AnsiLineOutput ansiOutput;
  AnsiInterpreter ansi;
  std::unique_ptr<uint8_t[]> scrollback;
  StatusLine status;
  Blanker blanker;
  ColourCodes colourCodes;
  Pipeline pipeline;
  Hotkeys hotkeys;
  Features features;

 private:
  // The session's host.
  // The translate table applies before everything else that sees a received character; while it
  // is on, no run is taken past it.
  void showReceived(uint8_t c) override {
    pipeline.processReceived(settings.translateOn ? translateReceived(settings, c) : c);
  }
  size_t showReceivedRun(const uint8_t* text, size_t size) override {
    return settings.translateOn ? 0 : pipeline.processQuietRun(text, size);
  }
  void interpretReceived(uint8_t c) override;
  void refreshStatusLine() override { status.statusRefresh(); }
  bool runsAllowed() override;

  void shutdown();
  // The call this program times cannot outlive it here (the built-in modem and the network and
  // child lines end with the process, and a serial device hangs up as its port is closed): it is
  // ended and its end logged before the exit line, so that the log's last call has its online
  // time and the connect-time statistics do not give it a later call's end.
  void endCallForExit();
  // The main loop found nothing to do and no key can ever come again.
  void afterInputEnded();
  // Typed keys that waited for a call that has since ended are dropped.
  void dropKeysOfEndedCall();
  void scanCommandLine();
  void showHelp();

  // From start-up step 7: the handler points into this object, so it must not outlive it.
  std::optional<ShutdownRegistration> shutdownRegistration_;
  uint8_t startAttribute_;
  uint32_t busyPasses_ = 0;
  // Between "Korvalin Plus started." and "Korvalin Plus exited." in the log.
  bool sessionOpen_ = false;
  uint32_t carrierDropsSeen_ = 0;
  // Since the end of input: whether a call was up then, and when a byte last arrived.
  bool inputEndNoticed_ = false;
  bool followingCall_ = false;
  bool followedCallGone_ = false;
  uint64_t lastArrivalMicros_ = 0;
};

// The pipeline's short path, here because it reads the switches of several parts: through the one
// program object they sit at fixed offsets, so a character costs few loads after the screen's
// stores.
namespace pipeline_detail {
// Whether any of the switches is on, as bytes or-ed together: each switch costs one instruction
// that reads it and no branch. The colour-code collector's state counts as one (closed is 0): a
// comparison with closed there instead made the plain-text path measurably slower.
template <typename... Switches>
inline bool anyOn(Switches... on) {
  return (static_cast<uint8_t>(on) | ...) != 0;
}
}  // namespace pipeline_detail

inline bool Pipeline::optionalStepsIdle() const {
  const Terminal& t = t_;
  const TerminalState& s = t.state;
  return !pipeline_detail::anyOn(s.decodeAsciiOn, s.scan.running, s.captureOn, s.chatkillOn, s.chatkill.release,
                                 t.settings.avatarOn, t.settings.fastScreensOn, t.colourCodes.state(),
                                 glyphHooksSet_);
}

inline bool Pipeline::consumedStepsIdle() const {
  const Terminal& t = t_;
  const TerminalState& s = t.state;
  return !pipeline_detail::anyOn(s.scan.running, s.chatkillOn, s.chatkill.release, t.settings.fastScreensOn,
                                 t.colourCodes.state(), consumedHooksSet_);
}

// StatusLine::statusRefresh through the program object: the state and the timer sit at fixed
// offsets from it, where the status line would first load its pointers to them.
inline void Pipeline::statusRefresh() {
  Terminal& t = t_;
  if (StatusLine::drawDue(t.state, t.machine.timer())) t.status.refreshNow();
}

inline void Pipeline::processReceived(uint8_t c) {
  Terminal& t = t_;
  // A glyph (never ESC or form feed) that stays on the row, every optional step idle, and the
  // interpreter between sequences: it passes the interpreter unconsumed, may repeat its
  // predecessor, is shown, and the status line looks at the clock. Everything on this path is
  // inline, so the common character costs no call.
  const bool ansiOn = t.settings.ansiOn;
  if (kGlyph[c] && (!ansiOn || t.ansi.idle()) && t.screen.glyphFits() && optionalStepsIdle()) [[likely]] {
    if (ansiOn) t.ansi.passText();
    t.screen.putGlyphInRow(c);
    ChatkillState& chatkill = t.state.chatkill;
    chatkill.repeatCount += c == chatkill.lastReceived;
    chatkill.lastReceived = c;
    statusRefresh();
    return;
  }
  // Inside a sequence most characters are consumed with every optional step idle; such a character
  // goes on as 0, which only counts as a repeat of an earlier 0 before the status refresh. The
  // interpreter's common states are inline too, so this path costs no call either.
  const bool consumed = ansiOn && t.ansi.ansiFeed(c);
  if (consumed && consumedStepsIdle()) [[likely]] {
    ChatkillState& chatkill = t.state.chatkill;
    chatkill.repeatCount += chatkill.lastReceived == 0;
    chatkill.lastReceived = 0;
    statusRefresh();
    return;
  }
  processFed(c, consumed);
}

inline size_t Pipeline::processQuietRun(const uint8_t* text, size_t size) {
  Terminal& t = t_;
  // Nothing that a glyph or a common sequence character does changes the switches, the clock, the
  // line or what the status refresh would find, so they are looked at once for the whole run: the
  // refresh after each of its characters would find nothing to do, as one finds now.
  if (!consumedStepsIdle() ||
      !StatusLine::refreshIdle(t.state, t.machine.timer(), [&t] { return t.serial.carrierDetected(); }))
    return 0;
  const bool glyphsQuiet = optionalStepsIdle();
  const bool ansiOn = t.settings.ansiOn;
  AnsiInterpreter& ansi = t.ansi;
  ChatkillState& chatkill = t.state.chatkill;
  size_t at = 0;
  for (;;) {
    const size_t start = at;
    if (glyphsQuiet && (!ansiOn || ansi.idle())) {
      // Glyphs up to the end of the row: each only counts as a repeat and is shown.
      const size_t room = static_cast<size_t>(std::max(t.screen.glyphRoom(), 0));
      const size_t end = std::min(size, at + room);
      size_t glyphs = at;
      while (glyphs < end && kGlyph[text[glyphs]]) ++glyphs;
      if (glyphs > at) {
        uint32_t repeats = text[at] == chatkill.lastReceived;
        for (size_t i = at + 1; i < glyphs; ++i) repeats += text[i] == text[i - 1];
        if (ansiOn) ansi.passText();
        t.screen.putGlyphsInRow(text + at, static_cast<int>(glyphs - at));
        chatkill.repeatCount += repeats;
        chatkill.lastReceived = text[glyphs - 1];
        at = glyphs;
      }
    }
    if (ansiOn) {
      // The common characters of sequences: each goes on as 0, a repeat of any 0 before it.
      if (const size_t taken = ansi.takeSequenceRun(text + at, size - at); taken > 0) {
        chatkill.repeatCount += static_cast<uint32_t>(taken) - (chatkill.lastReceived != 0);
        chatkill.lastReceived = 0;
        at += taken;
      }
    }
    if (at == start) return at;
  }
}

}  // namespace korv
