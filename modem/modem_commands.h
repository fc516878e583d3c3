#pragma once
// The built-in modem's AT command interpreter, without sockets or time: a command line and the
// modem's settings in, the actions to take and the result to report out. The modem (modem.h)
// carries the actions out.
//
// One line holds several commands after "AT" (either case), blanks between them ignored:
//   A  answer (no calls ever come in: NO CARRIER)     D  dial the rest of the line ("DL" redials)
//   En echo    Hn hook    In identification    Ln volume    Mn speaker    O  back online
//   Qn quiet   Vn verbose   Xn result set   Z  reset to the factory profile
//   Sn=v set a register, Sn? query it (shown as three digits), Sn select it for "=" and "?"
//   &Cn carrier (0 always on, 1 follows the connection)   &Dn DTR (0 ignore, 1 command mode,
//   2 hang up, 3 reset)   &F factory profile   &Kn flow control (accepted)   &W, &Y (accepted)
// A number left out counts as 0. Anything else, a value out of range or an over-long line gives
// ERROR, and the commands before it on the line stay done (as on the real thing).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korv {

// Limits of the command buffer: a longer line is answered with ERROR.
constexpr size_t kModemLineLimit = 255;

// The settings a command line can change. The factory profile is what the default constructor
// gives: E1 Q0 V1 X4 &C1 &D2, S-registers as Hayes modems ship them.
struct ModemProfile {
  ModemProfile();
  bool echo = true;
  bool quiet = false;
  bool verbose = true;
  int resultSet = 4;     // X0 to X4
  int carrierMode = 1;   // &C
  int dtrMode = 2;       // &D
  int flowControl = 3;   // &K (accepted; the line always honours RTS)
  int volume = 1, speaker = 1;
  int selectedRegister = 0;
  std::array<uint8_t, 38> s{};  // S0 to S37

  // Registers the modem reads.
  uint8_t escapeChar() const { return s[2]; }
  uint8_t crChar() const { return s[3]; }
  uint8_t lfChar() const { return s[4]; }
  uint8_t backspaceChar() const { return s[5]; }
  int answerWaitSeconds() const { return s[7]; }
  int guardTimeFiftieths() const { return s[12]; }
  int dtrDelayHundredths() const { return s[25]; }
};

enum class ModemResult : int {
  kOk = 0,
  kConnect = 1,
  kRing = 2,
  kNoCarrier = 3,
  kError = 4,
  kNoDialtone = 6,
  kBusy = 7,
  kNoAnswer = 8,
  kNone = -1,  // nothing to report (yet): a dial or ATO reports when it ends
};

// The text of a result code: "OK", "CONNECT", ...
std::string_view resultText(ModemResult result);

struct ModemAction {
  enum class Kind { kDial, kHangUp, kOnline, kReset, kText };
  Kind kind;
  std::string text;  // kDial: the dial string (modifiers T/P taken off); kText: lines to show
};

struct ModemCommandOutcome {
  std::vector<ModemAction> actions;  // in order
  ModemResult result = ModemResult::kOk;
};

// Runs one command line (without the final carriage return). A line that holds no "AT" is not a
// command: the outcome is empty with result kNone. `lastDial` is the dial string "DL" repeats.
[[nodiscard]] ModemCommandOutcome runCommandLine(std::string_view line, ModemProfile& profile,
                                                 std::string_view lastDial);

}  // namespace korv
