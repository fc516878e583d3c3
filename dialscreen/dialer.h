#pragma once
// The dialer: one entry dialled, the time-out counted down, the connection recognised by carrier,
// as a state machine that takes the moments of its loop and gives back what to do.
//
// One attempt:
//   start(entry)         -> the entry's port and bit rate, then a wait of 10 ticks
//   settled(now)         -> the dial text (prefix, number, CR) and the two lines of the count-down
//   then, on every pass of the wait loop while counting down, in this order:
//     clock(now)           the seconds left, and the time-out when they go below 0
//     key(key, now)        when a key waits: R repeat dial on/off, X 10 seconds more, else abort
//     carrier(tunePlaying) when carrier is there: the connection
//   announced: key()       the key that ends the announcement
// An attempt that ends without a connection sends a CR (which stops a dial in progress) and, with
// repeat dial on, asks for the entry again (`redial`); the list is not drawn in between.
//
// Time is the machine's monotonic clock in microseconds, not the time of day, so an attempt that
// runs across midnight counts on as any other. The seconds left change once a whole second after
// the start; nextDeadline() says when, for the wait.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dialing/dial_entry.h"
#include "dialscreen/screen_write.h"
#include "platform/keyboard.h"

namespace korv {

enum class DialState {
  idle,         // no attempt yet, or the last one has ended
  settling,     // the 10-tick wait before the dial text
  countingDown, // the dial text is sent; waiting for carrier, a key or the time-out
  announced,    // connected without a script: waiting for the key that ends the announcement
};

struct DialAction {
  enum class Kind {
    selectPort,     // `value` becomes activePort; reopenPort on it
    setBaudRate,    // `value` becomes baudRate; setBaudRate(value)
    waitTicks,      // tickCount to 0, then wait until it reaches `value`; then settled()
    send,           // sendString(`text`)
    write,          // the text of `write`
    refreshClock,   // the menu clock
    statusMessage,  // statusPrompt without input of `text`
    runScript,      // runScriptFile(`text`); the screen closes afterwards
    log,            // logEvent(`text`)
    startTune,      // the background tune on
    stopTune,       // and off
    redial,         // read entry `value` again and start() on it: repeat dial
    finished,       // the dialing is over: `value` 1 when connected (the screen closes), else 0
  };
  Kind kind = Kind::send;
  int value = 0;
  std::string text;
  ScreenWrite write;
  bool operator==(const DialAction&) const = default;
};

std::string describe(const DialAction& action);

// What the dialer takes from the settings at each attempt.
struct DialSettings {
  std::string dialPrefix;
  int timeoutSeconds = 0;  // dialTimeoutSeconds
  uint16_t baudRate = 0;   // the bit rate in use
};

inline constexpr std::string_view kSecondsLeft = " seconds left.";
inline constexpr std::string_view kPromptRepeatOff = "Press any key to abort, X to extend timer, R to repeat dial.";
inline constexpr std::string_view kPromptRepeatOn = "Press any key to retry, X to extend timer, R to abort.";
inline constexpr std::string_view kExecutingScript = "Executing Script...";
inline constexpr std::string_view kConnectedAnnouncement = "C O N N E C T E D ! Press any key.";
constexpr int kSettleTicks = 10;
constexpr int kCountdownRow = 23;
constexpr int kCountdownColor = 15;  // bright white
constexpr int kExtendSeconds = 10;

// The bit rate an entry's `baud` field selects: 0 keeps the rate in use. The rate is 16 bits wide
// everywhere it is kept (the settings, the setup screen, the driver), so a value above 65535 keeps
// the rate in use too, as text that is no number does, rather than becoming some other rate.
[[nodiscard]] uint16_t entryBaudRate(std::string_view baud);

class Dialer {
 public:
  DialState state() const { return state_; }
  bool repeatDial() const { return repeatDial_; }
  // When the seconds left change next (machine microseconds), while counting down.
  uint64_t nextDeadline() const;

  // An attempt on entry n, with its fields as just read from the directory.
  std::vector<DialAction> start(int n, const DialEntry& entry, const DialSettings& settings);
  std::vector<DialAction> settled(uint64_t nowMicros);
  std::vector<DialAction> clock(uint64_t nowMicros);
  std::vector<DialAction> key(Key key, uint64_t nowMicros);
  // Carrier came while counting down. `tunePlaying`: the background tune is on already (Alt-F8),
  // in which case the announcement neither starts it again nor stops it after the key.
  std::vector<DialAction> carrier(bool tunePlaying);

 private:
  long secondsLeft(uint64_t nowMicros) const;
  std::vector<DialAction> endAttempt();

  DialState state_ = DialState::idle;
  bool repeatDial_ = false;
  int entry_ = 0;
  std::string number_;
  std::string script_;
  DialSettings settings_;
  int64_t startMicros_ = 0;  // moved later by X
  long shown_ = 0;           // the seconds left written last
  bool tuneStarted_ = false; // the announcement started the tune, so it stops it
};

}  // namespace korv
