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

// Once standard input has ended (keys from a file), a call that is up is still shown until the
// board hangs up or sends nothing for this long: long enough for a board that is busy (a mail
// scan, a door loading) to go on, short enough that a board waiting at a prompt for keys that
// will never come lets `korvalin < keys > transcript` end by itself.
constexpr uint64_t kInputEndedQuietMicros = 30'000'000;
// After that call's carrier has gone, what was still on its way (the board's last words, the
// modem's NO CARRIER) is shown before the program ends.
constexpr uint64_t kInputEndedSettleMicros = 500'000;

class Terminal final : public Session, private SessionHost {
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
  StatusLine status;
  Blanker blanker;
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
  void receiveSwitchesChanged() override {
    pipeline.refreshSwitches();
    features.switchesChanged();
  }

  void shutdown();
  // The call this program times cannot outlive it here (the built-in modem and the network and
  // child lines end with the process, and a serial device hangs up as its port is closed): it is
  // ended and its end logged before the exit line, so that the log's last call has its online
  // time and the connect-time statistics do not give it a later call's end.
  void endCallForExit();
  // After a pass that did work: input and the serial line are serviced by the receive path itself
  // while data flows; a poll every 64 passes keeps keys, the line and the screen moving.
  void pollNowAndThen() {
    if ((++busyPasses_ & 63) == 0) machine.poll();
  }
  // The main loop found nothing to do and no key can ever come again.
  void afterInputEnded();
  // The time of the bytes marked as arrived, if any (see arrivedSinceQuiet_).
  void noteArrival(uint64_t now) {
    if (!arrivedSinceQuiet_) return;
    arrivedSinceQuiet_ = false;
    lastArrivalMicros_ = now;
  }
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
  // Passes that take bytes only mark it, so that a stream does not read the clock at every pass:
  // nothing waits between the last of them and the pass that looks at the time (one that found
  // nothing, or one that may wait), so its time is theirs.
  bool arrivedSinceQuiet_ = false;
};

}  // namespace korv
