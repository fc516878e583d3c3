#include "core/terminal.h"

#include <cstring>
#include <new>

namespace korv {

Terminal::Terminal(Machine& m)
    : Session(m),
      ansiScreen(m.screen()),
      ansiOutput(serial, settings),
      ansi(ansiScreen, ansiOutput),
      status(*this, state, m.timer(), serial),
      blanker(*this),
      pipeline(*this, ansiScreen),
      hotkeys(*this),
      features(*this),
      startAttribute_(m.screen().textAttr()) {
  setHost(this);
}

int Terminal::run() {
  startUp();
  mainLoop();
  exitProgram(0);
  // The handler runs here, while this object still exists; the machine runs it only once.
  machine.runShutdownHandler();
  return 0;
}

void Terminal::mainLoop() {
  while (!state.exitRequested) {
    if (mainLoopPass()) {
      pollNowAndThen();
    } else if (machine.inputEnded()) {
      afterInputEnded();
    } else {
      machine.idle();
    }
  }
}

// Nothing more can ever be typed (standard input ended). Without a call that is the end, as Alt-X
// would be. During a call the board's text is still shown until it hangs up or goes quiet, so that
// a transcript of the session is not cut off a moment after the last key.
void Terminal::afterInputEnded() {
  const uint64_t now = machine.nowMicros();
  noteArrival(now);
  if (!inputEndNoticed_) {
    inputEndNoticed_ = true;
    followingCall_ = serial.carrierDetected();
    lastArrivalMicros_ = now;
  }
  if (!followingCall_) {
    state.exitRequested = true;
    return;
  }
  const bool carrier = serial.carrierDetected();
  if (!carrier && !followedCallGone_) {
    // The settling time counts from the hang-up: the modem's NO CARRIER comes after it.
    followedCallGone_ = true;
    lastArrivalMicros_ = now;
  }
  const uint64_t end = lastArrivalMicros_ + (carrier ? kInputEndedQuietMicros : kInputEndedSettleMicros);
  if (now >= end) {
    state.exitRequested = true;
    return;
  }
  machine.idleUntil(end);
}

void Terminal::dropKeysOfEndedCall() {
  const uint32_t drops = serial.carrierDrops();
  if (drops == carrierDropsSeen_) return;
  carrierDropsSeen_ = drops;
  // A paste still pouring in when the call ended would otherwise go to the modem's command mode,
  // one ERROR line after another. Hot keys stay: they are the user's, not the call's.
  machine.keyboard().dropCharacters();
}

bool Terminal::mainLoopPass() {
  bool worked = false;
  // A pass that may do more than receive (a key, the blanker, a click) may wait, and the arrival
  // it follows is timed before it.
  if (arrivedSinceQuiet_ && !runsAllowed()) noteArrival(machine.nowMicros());
  dropKeysOfEndedCall();
  if (machine.keyboard().waiting() > 0) {
    hotkeys.keyboardStep();
    worked = true;
  }
  blanker.blankerCheck();
  // The mouse comes before the character is taken rather than after: nothing between the two
  // looks at the ring, and so the receive step is the one a wait runs alone.
  if (mouseButtonDown()) features.mouseButton();
  // A received NUL is taken and dropped; the pass still did work, so the loop does not wait for
  // the next event while more bytes are in the ring.
  bool received = false;
  (void)receiveStep(ReceivedText::shown, true, received);
  // The passes that would follow while the ring holds more, no key waits, the blanker is not due,
  // no button is down and no call has ended since the last look would each do only what this one
  // did: take the next character and let the status line look. They are made here, without the
  // checks in between (a colour code or an escape sequence ends the receive step's runs, and on
  // plain text the checks cost as much as the characters), and count as passes for the main
  // loop's poll: what the characters send (a board's queries answered) still leaves at the pace
  // it did.
  while (received && serial.carrierDrops() == carrierDropsSeen_ && runsAllowed() && !serial.receivedBlock().empty()) {
    (void)receiveStep(ReceivedText::shown, true, received);
    pollNowAndThen();
  }
  if (received) {
    worked = true;
    arrivedSinceQuiet_ = inputEndNoticed_;
  }
  return worked;
}

void Terminal::interpretReceived(uint8_t c) {
  if (settings.translateOn) c = translateReceived(settings, c);
  if (!ansi.ansiFeed(c)) screen.write(c);
}

// While no key waits, the blanker is not due and no mouse button is down, the passes that follow
// would each only take the next character from the ring and, as nothing moves the clock or the
// line meanwhile, hand it to the pipeline's short path. Such characters then go to the pipeline
// straight from the ring, as many at a time as it takes, with the same effect as those passes.
bool Terminal::runsAllowed() {
  return !state.exitRequested && machine.keyboard().waiting() == 0 && !blanker.due() && !mouseButtonDown();
}

void Terminal::exitProgram(int code) {
  screen.setTextAttr(startAttribute_);
  sessionOpen_ = false;
  endCallForExit();
  logEvent(kLogExited);
  screen.textBackground(0);
  screen.setWindow(1, 1, kScreenColumns, kScreenRows);
  log.close();
  if (code > 0) machine.halt(code);
}

void Terminal::endCallForExit() {
  if (serial.carrierDetected()) serial.dropDtr();
  // A call the status line never noticed was never logged as coming, so its end is not either.
  if (state.carrierSeen) status.logCarrierLoss();
}

void Terminal::shutdown() {
  // An end that bypassed exitProgram (SIGTERM, SIGHUP, a run-time error) still closes the session
  // in the log as exitProgram would: the call's end, then the exit line.
  if (sessionOpen_) {
    sessionOpen_ = false;
    endCallForExit();
    logEvent(kLogExited);
  }
  features.shutdown();
  tick.remove();
  serial.closePort();
  // Whatever was captured reaches the file at every end; a failure there has no one left to tell.
  (void)capture.close();
  // Lines already reached the operating system as they were logged; closing here covers the ends
  // that never pass through exitProgram (a signal, a run-time error).
  log.close();
}

}  // namespace korv
