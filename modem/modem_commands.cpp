/*
 * Turns one typed line into changes to a ModemProfile, a list of actions and one result.
 * runCommandLine finds the "AT", refuses lines that are too long and gives the rest to a
 * CommandReader, whose run loop takes a letter, dispatches on it and stops at the first result
 * other than kOk. The handlers share one read position, so a handler must consume just its own
 * argument and leave the position at the next command. Settings change in the caller's profile at
 * once, while dialling, hanging up and the like are only queued for the caller to perform.
 */
#include "modem/modem_commands.h"

#include <cctype>

namespace korv {
namespace {

char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads the commands of one line, one short function per command letter.
class CommandReader {
 public:
  // Keeps views and references, not copies, so the line, the profile, the last dial string and the
  // outcome must outlive the reader.
  CommandReader(std::string_view text, ModemProfile& profile, std::string_view lastDial,
                ModemCommandOutcome& out)
      : text_(text), profile_(profile), lastDial_(lastDial), out_(out) {}

  // A bare "AT" finds nothing to read and gives kOk. kNone stops the loop just as an error does,
  // so in "ATO0E0" the echo command is not read.
  ModemResult run() {
    while (true) {
      skipBlanks();
      if (pos_ >= text_.size()) return ModemResult::kOk;
      char c = upper(text_[pos_++]);
      ModemResult r = command(c);
      if (r != ModemResult::kOk) return r;
    }
  }

 private:
  void skipBlanks() {
    while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
  }
  // A decimal number, 0 when none is written; -1 when it has too many digits to be a value.
  int number() {
    // From the fourth digit on the value sticks at 1000, so a long run of digits can't overflow
    // the int, yet the whole run is consumed. Leading zeros count as digits: "007" gives 7, "0007"
    // gives -1.
    int value = 0, digits = 0;
    while (pos_ < text_.size() && isDigit(text_[pos_])) {
      if (++digits > 3) value = 1000;
      if (value < 1000) value = value * 10 + (text_[pos_] - '0');
      ++pos_;
    }
    return value >= 1000 ? -1 : value;
  }
  // A command with a numeric value from 0 to `max`, stored through `set`.
  template <typename Set>
  ModemResult ranged(int max, Set set) {
    // The check comes before the store, so a refused value leaves the old setting in place. "E"
    // alone reads as 0 and turns echo off; "E2" is an error.
    int n = number();
    if (n < 0 || n > max) return ModemResult::kError;
    set(n);
    return ModemResult::kOk;
  }
  void act(ModemAction::Kind kind, std::string text = {}) { out_.actions.push_back({kind, std::move(text)}); }

  ModemResult command(char c) {
    switch (c) {
      case 'A': return answer();
      case 'D': return dial();
      case 'E': return ranged(1, [&](int n) { profile_.echo = n; });
      case 'H': return hook();
      case 'I': return info();
      case 'L': return ranged(3, [&](int n) { profile_.volume = n; });
      case 'M': return ranged(3, [&](int n) { profile_.speaker = n; });
      case 'O': return online();
      case 'Q': return ranged(1, [&](int n) { profile_.quiet = n; });
      case 'V': return ranged(1, [&](int n) { profile_.verbose = n; });
      case 'X': return ranged(4, [&](int n) { profile_.resultSet = n; });
      case 'Z': return reset();
      case 'S': return sRegister();
      case '=': return setRegister();
      case '?': return queryRegister();
      case '&': return ampersand();
      case 'P':
      case 'T': return ModemResult::kOk;  // pulse/tone default: nothing to choose on a network
      default: return ModemResult::kError;
    }
  }

  // Nobody ever calls in, so there is nothing to answer.
  ModemResult answer() { return ModemResult::kNoCarrier; }

  ModemResult dial() {
    std::string rest(text_.substr(pos_));
    pos_ = text_.size();  // the dial string is the rest of the line
    size_t start = rest.find_first_not_of(' ');
    rest = start == std::string::npos ? std::string() : rest.substr(start);
    if (!rest.empty() && (upper(rest[0]) == 'T' || upper(rest[0]) == 'P')) rest.erase(0, 1);
    // The L means redial only when nothing but blanks and semicolons follow it; a host name that
    // starts with L is dialled as written. The test runs after the T or P is gone, so "DTL"
    // redials too.
    if (!rest.empty() && upper(rest[0]) == 'L' && rest.find_first_not_of(" ;", 1) == std::string::npos) {
      if (lastDial_.empty()) return ModemResult::kError;
      rest = std::string(lastDial_);
    }
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == ';')) rest.pop_back();
    // Dropping the modifier can expose new leading blanks: "T 555;" has become " 555" by now, and
    // this second trim makes it "555".
    size_t lead = rest.find_first_not_of(' ');
    rest = lead == std::string::npos ? std::string() : rest.substr(lead);
    if (rest.empty()) return ModemResult::kNoCarrier;  // off hook with nothing to call
    act(ModemAction::Kind::kDial, rest);
    return ModemResult::kNone;
  }

  ModemResult hook() {
    int n = number();
    if (n < 0 || n > 1) return ModemResult::kError;
    // H1 is accepted but queues nothing; H and H0 ask for the hang-up.
    if (n == 0) act(ModemAction::Kind::kHangUp);
    return ModemResult::kOk;
  }

  ModemResult info() {
    int n = number();
    // The upper limit must match the size of kInfo, which is indexed without a further check.
    if (n < 0 || n > 9) return ModemResult::kError;
    static constexpr std::string_view kInfo[10] = {
        "28800", "000", "OK", "Korv built-in modem", "telnet and raw TCP",
        "0", "Korv", "network", "", ""};
    act(ModemAction::Kind::kText, std::string(kInfo[n]));
    return ModemResult::kOk;
  }

  // O and O1 queue the same action; the digit is checked but not passed on.
  ModemResult online() {
    int n = number();
    if (n < 0 || n > 1) return ModemResult::kError;
    act(ModemAction::Kind::kOnline);
    return ModemResult::kNone;
  }

  ModemResult reset() {
    int n = number();
    if (n < 0 || n > 1) return ModemResult::kError;
    // The profile changes here and now, and the queued kReset tells the caller about it. Reading
    // then goes on, so "ATZE0" ends with the factory settings and echo off.
    profile_ = ModemProfile();
    act(ModemAction::Kind::kReset);
    return ModemResult::kOk;
  }

  ModemResult sRegister() {
    int reg = number();
    if (reg < 0) return ModemResult::kError;
    if (static_cast<size_t>(reg) >= profile_.s.size()) return ModemResult::kError;
    // Stored only after the range check, because setRegister and queryRegister index the array
    // with it unchecked. It lives in the profile, so the selection carries over to later command
    // lines until a reset puts it back to 0.
    profile_.selectedRegister = reg;
    if (pos_ < text_.size() && text_[pos_] == '=') {
      ++pos_;
      return setRegister();
    }
    if (pos_ < text_.size() && text_[pos_] == '?') {
      ++pos_;
      return queryRegister();
    }
    // A blank before the sign still works: in "S7 =5" this returns, and the run loop then takes
    // "=" as a command of its own.
    return ModemResult::kOk;
  }

  // "=v" and "?" on their own act on the register last named by S.
  ModemResult setRegister() {
    int value = number();
    // The limit keeps the cast to uint8_t from losing bits. "=" with no number stores 0.
    if (value < 0 || value > 255) return ModemResult::kError;
    profile_.s[profile_.selectedRegister] = static_cast<uint8_t>(value);
    return ModemResult::kOk;
  }
  ModemResult queryRegister() {
    // Three digits with leading zeros, plus the terminator that the conversion to std::string
    // needs: 50 gives 0, 5 and 0, shown as "050".
    char digits[4];
    int v = profile_.s[profile_.selectedRegister];
    digits[0] = static_cast<char>('0' + v / 100);
    digits[1] = static_cast<char>('0' + v / 10 % 10);
    digits[2] = static_cast<char>('0' + v % 10);
    digits[3] = 0;
    act(ModemAction::Kind::kText, digits);
    return ModemResult::kOk;
  }

  ModemResult ampersand() {
    // The second letter must follow directly, since blanks are not skipped here; "& C1" is an
    // error, as is a lone "&" at the end.
    if (pos_ >= text_.size()) return ModemResult::kError;
    char c = upper(text_[pos_++]);
    switch (c) {
      case 'C': return ranged(1, [&](int n) { profile_.carrierMode = n; });
      case 'D': return ranged(3, [&](int n) { profile_.dtrMode = n; });
      case 'K': return ranged(6, [&](int n) { profile_.flowControl = n; });
      case 'F': {
        int n = number();
        // Also catches the -1 of an overlong number. Unlike Z, this restores the settings without
        // queuing kReset.
        if (n != 0) return ModemResult::kError;
        profile_ = ModemProfile();
        return ModemResult::kOk;
      }
      case 'W':
      case 'Y': return ranged(1, [](int) {});  // there is only the factory profile to store
      default: return ModemResult::kError;
    }
  }

  std::string_view text_;
  size_t pos_ = 0;
  ModemProfile& profile_;
  std::string_view lastDial_;
  ModemCommandOutcome& out_;
};

// Where the commands start: after the first "AT", either case.
size_t commandStart(std::string_view line) {
  // Written as i + 1 < size() because size() - 1 would wrap around on an empty line. Text before
  // the "AT" is ignored: "aAT" gives 3.
  for (size_t i = 0; i + 1 < line.size(); ++i) {
    if (upper(line[i]) == 'A' && upper(line[i + 1]) == 'T') return i + 2;
  }
  return std::string_view::npos;
}

}  // namespace

// Registers not set here stay 0 through the array's own initializer. Z and &F build a fresh
// profile, so a value changed here also changes what they restore.
ModemProfile::ModemProfile() {
  s[2] = '+';
  s[3] = 13;
  s[4] = 10;
  s[5] = 8;
  s[6] = 2;
  s[7] = 50;   // seconds to wait for the answer
  s[8] = 2;
  s[9] = 6;
  s[10] = 14;
  s[11] = 95;
  s[12] = 50;  // escape guard time, fiftieths of a second
  s[25] = 5;   // DTR must stay low this many hundredths before &D acts
}

std::string_view resultText(ModemResult result) {
  switch (result) {
    case ModemResult::kOk: return "OK";
    case ModemResult::kConnect: return "CONNECT";
    case ModemResult::kRing: return "RING";
    case ModemResult::kNoCarrier: return "NO CARRIER";
    case ModemResult::kError: return "ERROR";
    case ModemResult::kNoDialtone: return "NO DIALTONE";
    case ModemResult::kBusy: return "BUSY";
    case ModemResult::kNoAnswer: return "NO ANSWER";
    case ModemResult::kNone: return "";
  }
  // Reached only by a value outside the enumeration.
  return "";
}

ModemCommandOutcome runCommandLine(std::string_view line, ModemProfile& profile, std::string_view lastDial) {
  ModemCommandOutcome out;
  size_t start = commandStart(line);
  // This test comes before the length check, so a long line without "AT" is passed over in silence
  // instead of being answered with ERROR.
  if (start == std::string_view::npos) {
    out.result = ModemResult::kNone;
    return out;
  }
  // The whole line counts, including what stands before "AT": 255 characters pass, 256 do not.
  if (line.size() > kModemLineLimit) {
    out.result = ModemResult::kError;
    return out;
  }
  CommandReader reader(line.substr(start), profile, lastDial, out);
  // An error does not withdraw what was queued before it: "ATH0E5" returns kError together with a
  // kHangUp action.
  out.result = reader.run();
  return out;
}

}  // namespace korv
