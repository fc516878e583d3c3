/*
 * Carries one dial attempt from port set-up to carrier, time-out or a key, without doing any input
 * or output itself. Each step checks the state, changes it and returns actions that the caller
 * must carry out in order. The caller also passes in the time, so the count-down rests on the
 * start moment and time-out kept here. A time-out and an aborting key share one ending, which
 * either asks for the entry again or finishes. Apart from start(), which begins afresh from any
 * state, a call that does not suit the state returns an empty list.
 */
#include "dialscreen/dialer.h"

#include "config/session_log.h"
#include "dialing/dial_settings.h"

namespace korv {

namespace {

constexpr int64_t kMicrosPerSecond = 1'000'000;

DialAction act(DialAction::Kind kind, int value = 0, std::string text = {}) {
  DialAction a;
  a.kind = kind;
  a.value = value;
  a.text = std::move(text);
  return a;
}

DialAction write(ScreenWrite w) {
  DialAction a = act(DialAction::Kind::write);
  a.write = std::move(w);
  return a;
}

// Whole seconds, rounded down also before the start (X moves the start into the future).
int64_t floorSeconds(int64_t micros) {
  // Division truncates toward zero, which is one too high for a negative time with a remainder:
  // -4,500,000 gives -4 and is corrected to -5, while -5,000,000 stays -5.
  int64_t s = micros / kMicrosPerSecond;
  return (micros % kMicrosPerSecond < 0) ? s - 1 : s;
}

}  // namespace

std::string describe(const DialAction& a) {
  using K = DialAction::Kind;
  switch (a.kind) {
    case K::selectPort: return "port " + std::to_string(a.value);
    case K::setBaudRate: return "baud " + std::to_string(a.value);
    case K::waitTicks: return "wait " + std::to_string(a.value);
    case K::send: return "send " + escaped(a.text);
    case K::write: return describe(a.write);
    case K::refreshClock: return "clock";
    case K::statusMessage: return "message " + a.text;
    case K::runScript: return "script " + a.text;
    case K::log: return "log " + a.text;
    case K::startTune: return "tune on";
    case K::stopTune: return "tune off";
    case K::redial: return "redial " + std::to_string(a.value);
    case K::finished: return a.value ? "connected" : "finished";
  }
  return "?";
}

uint16_t entryBaudRate(std::string_view baud) {
  uint32_t rate = dialBaud(baud);
  // A plain cast would wrap: 115200 would come out as 49664.
  return rate > UINT16_MAX ? 0 : static_cast<uint16_t>(rate);
}

uint64_t Dialer::nextDeadline() const {
  if (state_ != DialState::countingDown) return UINT64_MAX;
  // The number shown holds until timeoutSeconds - shown_ + 1 whole seconds have passed. With a
  // time-out of 30 and 30 shown, that is 1 second after the start; with 0 shown it is 31, when the
  // attempt ends.
  int64_t deadline = startMicros_ + (settings_.timeoutSeconds - shown_ + 1) * kMicrosPerSecond;
  // Cast to unsigned, a negative moment would land in the far future and the wait would not end on
  // time.
  return deadline < 0 ? 0 : static_cast<uint64_t>(deadline);
}

std::vector<DialAction> Dialer::start(int n, const DialEntry& entry, const DialSettings& settings) {
  state_ = DialState::settling;
  entry_ = n;
  number_ = entry.number;
  script_ = entry.script;
  settings_ = settings;
  std::vector<DialAction> actions;
  // The port goes before the rate, so that the rate is set on the port this entry dials on. A
  // result of 0 adds no action and the port in use stays.
  if (int port = dialComPort(entry.comPort)) actions.push_back(act(DialAction::Kind::selectPort, port));
  // The UART is programmed on every dial, also with the rate already in use.
  if (uint16_t rate = entryBaudRate(entry.baud)) settings_.baudRate = rate;
  actions.push_back(act(DialAction::Kind::setBaudRate, settings_.baudRate));
  actions.push_back(act(DialAction::Kind::waitTicks, kSettleTicks));
  return actions;
}

std::vector<DialAction> Dialer::settled(uint64_t nowMicros) {
  if (state_ != DialState::settling) return {};
  state_ = DialState::countingDown;
  startMicros_ = static_cast<int64_t>(nowMicros);
  // The first prompt line already shows the full time-out, so clock() has nothing to draw until a
  // second has passed.
  shown_ = settings_.timeoutSeconds;
  // The prompt chosen here stays for the whole attempt, even when R changes the repeat dial.
  std::string lines = std::to_string(settings_.timeoutSeconds) + std::string(kSecondsLeft) + "\r\n" +
                      std::string(repeatDial_ ? kPromptRepeatOn : kPromptRepeatOff);
  return {act(DialAction::Kind::send, 0, settings_.dialPrefix + number_ + "\r"),
          write(ScreenWrite{1, kCountdownRow, -1, std::move(lines)})};
}

long Dialer::secondsLeft(uint64_t nowMicros) const {
  return static_cast<long>(settings_.timeoutSeconds -
                           floorSeconds(static_cast<int64_t>(nowMicros) - startMicros_));
}

std::vector<DialAction> Dialer::clock(uint64_t nowMicros) {
  if (state_ != DialState::countingDown) return {};
  std::vector<DialAction> actions;
  long left = secondsLeft(nowMicros);
  // X can raise the number and a late call can skip some, so any difference is drawn, not only a
  // step down by one.
  if (left != shown_) {
    shown_ = left;
    actions.push_back(act(DialAction::Kind::refreshClock));
    // Two columns over the first line's number: below 100 the old third digit stays behind it.
    actions.push_back(write(ScreenWrite{1, kCountdownRow, kCountdownColor, rightAligned(left, 2)}));
  }
  // 0 stays on the screen for its whole second; the attempt ends only when that second is over.
  if (left < 0) {
    for (DialAction& a : endAttempt()) actions.push_back(std::move(a));
  }
  return actions;
}

std::vector<DialAction> Dialer::key(Key key, uint64_t nowMicros) {
  if (state_ == DialState::announced) {
    state_ = DialState::idle;
    std::vector<DialAction> actions;
    if (tuneStarted_) actions.push_back(act(DialAction::Kind::stopTune));
    tuneStarted_ = false;
    actions.push_back(act(DialAction::Kind::finished, 1));
    return actions;
  }
  if (state_ != DialState::countingDown) return {};
  switch (key.ch) {
    case 'R':
    case 'r': repeatDial_ = !repeatDial_; return {};
    case 'X':
    case 'x':
      // With a time-out of 30, X at 5.5 seconds moves the start to 10: the elapsed time is -4.5,
      // floored to -5, and 35 seconds are left instead of 25. clock() then shows this at once.
      startMicros_ += kExtendSeconds * kMicrosPerSecond;
      return clock(nowMicros);
    default: return endAttempt();
  }
}

std::vector<DialAction> Dialer::carrier(bool tunePlaying) {
  if (state_ != DialState::countingDown) return {};
  // Repeat dial outlives a failed attempt, so it is cleared here or the next entry dialled would
  // start with it on.
  repeatDial_ = false;
  if (!script_.empty()) {
    // A script's connection is not logged: the script is the announcement.
    state_ = DialState::idle;
    return {act(DialAction::Kind::statusMessage, 0, std::string(kExecutingScript)),
            act(DialAction::Kind::runScript, 0, script_), act(DialAction::Kind::finished, 1)};
  }
  state_ = DialState::announced;
  std::vector<DialAction> actions{act(DialAction::Kind::statusMessage, 0, std::string(kConnectedAnnouncement)),
                                  act(DialAction::Kind::log, 0, connectedMessage(entry_, number_))};
  // A tune already playing (Alt-F8) is the user's: it is neither hooked again nor stopped here.
  tuneStarted_ = !tunePlaying;
  if (tuneStarted_) actions.push_back(act(DialAction::Kind::startTune));
  return actions;
}

std::vector<DialAction> Dialer::endAttempt() {
  state_ = DialState::idle;
  std::vector<DialAction> actions{act(DialAction::Kind::send, 0, "\r")};
  // With repeat dial on, a key only cuts this attempt short; R has to turn it off first for a key
  // to end the dialing.
  actions.push_back(repeatDial_ ? act(DialAction::Kind::redial, entry_) : act(DialAction::Kind::finished, 0));
  return actions;
}

}  // namespace korv
