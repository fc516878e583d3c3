/*
 * Runs the terminal's one wait loop and moves received bytes from the serial ring to the host.
 * Each pass of wait deals with the ring first, then tests key, carrier, mouse and deadline in that
 * order, and idles the machine only when no byte was taken. Text to be shown or interpreted goes
 * through show; with no host installed it is taken from the ring and dropped. Changes of the
 * capture switch pass through setCaptureOn, so that the host hears of them.
 */
#include "session/session.h"

#include <span>
#include <string>

namespace korv {

namespace {
// Loops that keep finding received text do not wait, so they poll now and then, which keeps keys,
// the clock and the screen moving.
constexpr uint32_t kPassesPerPoll = 64;

// Whether the bytes of `text` have been seen in order: a sliding window of the last ones.
class TextWatch {
 public:
  explicit TextWatch(std::string_view text) : text_(text) {}
  bool active() const { return !text_.empty(); }
  bool seen(uint8_t c) {
    window_.push_back(static_cast<char>(c));
    // Only as many bytes as the text has are kept, so a false start does no harm: watching for
    // "OK", the bytes O, O, K give "O", "OO", "OK".
    if (window_.size() > text_.size()) window_.erase(0, 1);
    return window_ == text_;
  }

 private:
  // A view, not a copy: the text must outlive the watch.
  std::string_view text_;
  std::string window_;
};
}  // namespace

// The helpers copy the machine reference out of this half-built session, so machine must stay
// declared before helpers.
Session::Session(Machine& m)
    : machine(m), screen(m.screen()), serial(m), log(m, settings), helpers(*this), tick(m.bus(), state), prompts(*this) {}

bool Session::mouseButtonDown() {
  if (!state.mousePresent) return false;
  int buttons = 0, x = 0, y = 0;
  helpers.mouseRead(buttons, x, y);
  return buttons != 0;
}

void Session::reopenPort() {
  PortSettings port;
  port.activePort = activePort;
  port.baudRate = settings.baudRate;
  port.parity = static_cast<int>(settings.parity);
  port.stopBits = settings.stopBits == StopBits::Two ? 2 : 1;
  const uint16_t result = serial.reopenPort(port);
  if (result != kOpenInstalled) screen.writeLine(openFailureMessage(result, port.activePort));
}

void Session::toggleCapture(std::string_view name) {
  // The korv:: is needed because this member hides the free function of the same name.
  setCaptureOn(korv::toggleCapture(prompts, machine.files(), capture, name));
}

void Session::captureFailed() {
  // Off first, so that captureOn is already false while the user is being told.
  setCaptureOn(false);
  reportCaptureFailure(prompts, capture);
}

void Session::show(uint8_t c, ReceivedText received) {
  if (host_ == nullptr) return;
  if (received == ReceivedText::shown) {
    host_->showReceived(c);
  } else if (received == ReceivedText::interpreted) {
    host_->interpretReceived(c);
  }
}

uint8_t Session::receiveStep(ReceivedText received, bool statusLine, bool& took) {
  // Asked before receiveChar, whose 0 means either an empty ring or a NUL; took tells the two
  // apart.
  took = !serial.receivedBlock().empty();
  const uint8_t c = serial.receiveChar();
  if (statusLine) statusRefresh();
  if (c != 0) show(c, received);
  if (!took || received != ReceivedText::shown || host_ == nullptr) return c;
  while (host_->runsAllowed()) {
    const std::span<const uint8_t> block = serial.receivedBlock();
    if (block.empty()) break;
    const size_t taken = host_->showReceivedRun(block.data(), block.size());
    // A host that takes nothing would keep this loop on the same block for ever; the bytes wait
    // for the next single-character step.
    if (taken == 0) break;
    serial.takeReceived(taken);
  }
  return c;
}

WaitEnd Session::wait(const WaitRequest& request) {
  Keyboard& keyboard = machine.keyboard();
  if (request.ticks >= 0) helpers.resetTicks();
  const bool carrierAtStart = request.carrierChange && serial.carrierDetected();
  const bool hasDeadline = request.ticks >= 0 || request.untilMicros != 0;
  TextWatch watch(request.text);
  uint32_t busyPasses = 0;
  for (;;) {
    bool took = false;
    if (request.received == ReceivedText::leftInRing) {
      if (request.byte) {
        // A NUL is lost to every reader of the ring; one at the front would end nothing.
        for (std::span<const uint8_t> block = serial.receivedBlock(); !block.empty() && block[0] == 0;
             block = serial.receivedBlock())
          serial.takeReceived(1);
        // The byte is only looked at and stays in the ring for the caller.
        if (!serial.receivedBlock().empty()) return WaitEnd::received;
      }
      if (request.statusLine) statusRefresh();
    } else if (watch.active() || request.byte) {
      // One character at a time, so that the wait ends right after the one it waited for.
      took = !serial.receivedBlock().empty();
      const uint8_t c = serial.receiveChar();
      if (request.statusLine) statusRefresh();
      if (c != 0) {
        show(c, request.received);
        // Must come before seen: with no text to watch for, seen is true for any byte and would
        // report the wrong end.
        if (request.byte) return WaitEnd::received;
        if (watch.seen(c)) return WaitEnd::text;
      }
    } else {
      (void)receiveStep(request.received, request.statusLine, took);
    }
    if (request.menuClock) helpers.menuClock();
    if (request.key && keyboard.keyPressed()) return WaitEnd::key;
    if (request.carrierChange && serial.carrierDetected() != carrierAtStart) return WaitEnd::carrier;
    if ((request.mouseButton || request.mouseChange) && state.mousePresent) {
      const MouseState& mouse = machine.mouse().state();
      if (request.mouseButton && mouse.buttons != 0) return WaitEnd::mouse;
      if (request.mouseChange && (mouse.buttons != request.mouseFrom.buttons || mouse.x != request.mouseFrom.x ||
                                  mouse.y != request.mouseFrom.y))
        return WaitEnd::mouse;
    }
    // tickCount stops at kTickCountLimit, so only a request below 32767 ticks can end here.
    if (request.ticks >= 0 && state.tickCount > request.ticks) return WaitEnd::deadline;
    if (request.untilMicros != 0 && machine.nowMicros() >= request.untilMicros) return WaitEnd::deadline;
    if (took) {
      // A pass that took a byte goes round again without idling, since more may be waiting.
      if (++busyPasses % kPassesPerPoll == 0) machine.poll();
      continue;
    }
    if (machine.inputEnded()) {
      // With deadlineOnly, a wait that has a deadline still runs to it after the input has ended;
      // one without would have nothing left to stop it, so it ends here.
      const bool ends = request.inputEnd == InputEnd::endsWait ||
                        (request.inputEnd == InputEnd::deadlineOnly && !hasDeadline);
      if (ends) return WaitEnd::inputEnded;
    }
    machine.idleUntil(request.untilMicros != 0 ? request.untilMicros : UINT64_MAX);
  }
}

}  // namespace korv
