/*
 * Turns the terminal's bytes into modem commands or call data, and socket data back into terminal
 * bytes. One state variable decides which: command bytes gather into a line that is run at the
 * carriage return, online bytes go to the socket, through a telnet session if the call has one.
 * Everything meant for the terminal, echo and results included, passes through one queue, so it
 * arrives in order. Dialling only starts a connection; regular calls to service complete it,
 * notice its loss and run the escape and DTR timers.
 */
#include "platform/modem.h"

#include <cctype>
#include <fstream>

#include "platform/machine.h"
#include "platform/telnet.h"

namespace korv {
namespace {

// Tested before a chunk is moved, not after, so the queue can pass it by up to one chunk: on a raw
// call 65535 waiting bytes may still gain 16384.
constexpr size_t kTerminalQueueLimit = 64 * 1024;

// Brings the dialled string and the phone book entry to one form: "555-1234" and "(555) 1234" both
// give "5551234".
std::string digitsOf(std::string_view text) {
  std::string digits;
  for (char c : text)
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '*' || c == '#') digits.push_back(c);
  return digits;
}

bool looksLikeNumber(std::string_view text) {
  bool anyDigit = false;
  for (char c : text) {
    if (std::isdigit(static_cast<unsigned char>(c))) {
      anyDigit = true;
    } else if (std::string_view(" -()+*#,Ww!@").find(c) == std::string_view::npos) {
      return false;
    }
  }
  return anyDigit;
}

std::string trim(std::string_view text) {
  size_t a = text.find_first_not_of(" \t\r");
  if (a == std::string_view::npos) return {};
  size_t b = text.find_last_not_of(" \t\r");
  return std::string(text.substr(a, b - a + 1));
}

}  // namespace

Modem::Modem(Machine& machine) : machine_(machine) {}
// Defined here, where TelnetSession is a complete type, as the unique_ptr needs to delete it.
Modem::~Modem() = default;

// A fiftieth of a second is 20000 microseconds, so a setting of 50 gives 1000000, one second.
uint64_t Modem::guardMicros() const { return static_cast<uint64_t>(profile_.guardTimeFiftieths()) * 20000; }

ModemLines Modem::modemLines() const {
  ModemLines lines;
  lines.cts = state_ != ModemState::kOnline || sendFlow_.clearToSend();
  lines.dsr = true;
  lines.dcd = profile_.carrierMode == 0 || callUp_;
  return lines;
}

short Modem::waitEvents() const { return socket_.events(); }

// UINT64_MAX stands for "no deadline". The DTR drop is left out once acted on, or its past
// deadline would be returned again and again; the test for an unset start keeps the sum from
// wrapping round.
uint64_t Modem::nextDeadline() const {
  uint64_t d = UINT64_MAX;
  if (state_ == ModemState::kDialing) d = std::min(d, dialDeadline_);
  d = std::min(d, escapeAt_);
  if (!dtr_ && !dtrActed_ && dtrLowSince_ != UINT64_MAX)
    d = std::min(d, dtrLowSince_ + static_cast<uint64_t>(profile_.dtrDelayHundredths()) * 10000);
  return d;
}

// --- From the terminal --------------------------------------------------------------------------

void Modem::transmit(uint8_t byte) {
  uint64_t now = machine_.nowMicros();
  switch (state_) {
    case ModemState::kCommand:
    case ModemState::kOnlineCommand: commandByte(byte, now); break;
    case ModemState::kDialing: endCall(ModemResult::kNoCarrier); break;  // a key abandons the call
    case ModemState::kOnline: onlineByte(byte, now); break;
  }
}

void Modem::commandByte(uint8_t byte, uint64_t now) {
  if (profile_.echo) toTerminal_.push(byte);
  if (byte == profile_.crChar()) {
    executeLine(now);
    return;
  }
  if (byte == profile_.backspaceChar()) {
    if (!line_.empty()) line_.pop_back();
    return;
  }
  // A terminal that ends lines with CR LF would otherwise leave the LF at the start of the next
  // command.
  if (byte == profile_.lfChar() && line_.empty()) return;
  if (line_.size() >= kModemLineLimit) {
    lineOverflow_ = true;  // the rest of an over-long line is not kept; the line gets ERROR
    return;
  }
  line_.push_back(static_cast<char>(byte));
}

void Modem::executeLine(uint64_t now) {
  std::string line = std::move(line_);
  line_.clear();
  bool overflow = lineOverflow_;
  lineOverflow_ = false;
  if (overflow) {
    result(ModemResult::kError);
    return;
  }
  // The actions run in the order given and may queue results of their own; the outcome's result
  // follows them.
  ModemCommandOutcome outcome = runCommandLine(line, profile_, lastDial_);
  for (const ModemAction& action : outcome.actions) {
    switch (action.kind) {
      case ModemAction::Kind::kDial: startDial(action.text, now); break;
      case ModemAction::Kind::kHangUp: hangUp(); break;
      case ModemAction::Kind::kReset: hangUp(); break;
      case ModemAction::Kind::kText: textLine(action.text); break;
      case ModemAction::Kind::kOnline:
        if (callUp_) {
          state_ = ModemState::kOnline;
          // The guard time counts afresh from the return to the call, so a plus sign typed at once
          // does not begin an escape.
          lastSentAt_ = now;
          plusCount_ = 0;
          result(ModemResult::kConnect);
        } else {
          result(ModemResult::kNoCarrier);
        }
        break;
    }
  }
  result(outcome.result);
}

void Modem::onlineByte(uint8_t byte, uint64_t now) {
  uint64_t guard = guardMicros();
  // With a guard of one second: a plus after 1.2 s of silence counts 1, two more at 0.2 s
  // intervals make 3, and the escape falls due one second after the third. Any byte before then,
  // even a fourth plus, cancels it.
  uint64_t quiet = now - lastSentAt_;
  escapeAt_ = UINT64_MAX;
  if (byte != profile_.escapeChar()) {
    plusCount_ = 0;
  } else if (quiet >= guard) {
    plusCount_ = 1;  // a plus sign after the guard time starts a sequence, also after another one
  } else if (plusCount_ > 0 && plusCount_ < 3) {
    if (++plusCount_ == 3) escapeAt_ = now + guard;
  } else {
    plusCount_ = 0;
  }
  lastSentAt_ = now;
  toNetwork(&byte, 1);
  sendFlow_.update(socket_.outboundSize());
}

void Modem::toNetwork(const uint8_t* bytes, size_t n) {
  if (telnet_) {
    telnet_->send(bytes, n);
  } else {
    socket_.write(bytes, n);
  }
}

// --- To the terminal ----------------------------------------------------------------------------

bool Modem::receive(uint8_t& byte, bool rts) {
  // With RTS off the bytes stay queued for a later call.
  if (!rts) return false;
  if (toTerminal_.empty()) pumpNetwork();
  if (toTerminal_.empty()) return false;
  byte = toTerminal_.pop();
  return true;
}

void Modem::pumpNetwork() {
  // In command mode during a call the remote's bytes stay in the socket's queue, so they do not
  // mix with command results.
  if (state_ != ModemState::kOnline) return;
  ByteQueue& in = socket_.inbound();
  while (!in.empty() && toTerminal_.size() < kTerminalQueueLimit) {
    size_t n = std::min<size_t>(in.size(), 16384);
    if (telnet_) {
      telnet_->receive(in.front(), n);
    } else {
      toTerminal_.append(in.front(), n);
    }
    // Dropped only after use, since the call above reads straight from the queue's memory.
    in.drop(n);
  }
}

void Modem::result(ModemResult r) {
  if (r == ModemResult::kNone || profile_.quiet) return;
  // At setting 2 NO DIALTONE is still told apart but BUSY is not; at 3 it is the other way round;
  // from 4 up all are reported.
  int x = profile_.resultSet;
  // The smaller result sets fold the newer codes into NO CARRIER.
  if ((r == ModemResult::kNoDialtone && (x < 2 || x == 3)) ||
      ((r == ModemResult::kBusy || r == ModemResult::kNoAnswer) && x < 3))
    r = ModemResult::kNoCarrier;
  std::string text;
  if (profile_.verbose) {
    std::string crlf{static_cast<char>(profile_.crChar()), static_cast<char>(profile_.lfChar())};
    text = crlf + std::string(resultText(r));
    if (r == ModemResult::kConnect && x >= 1) text += " " + std::to_string(format_.bitRate());
    text += crlf;
  } else {
    text = std::to_string(static_cast<int>(r)) + static_cast<char>(profile_.crChar());
  }
  toTerminal_.append(text);
}

// Unlike result, this ignores the quiet setting.
void Modem::textLine(const std::string& text) {
  std::string crlf{static_cast<char>(profile_.crChar()), static_cast<char>(profile_.lfChar())};
  toTerminal_.append(profile_.verbose ? crlf + text + crlf : text + crlf);
}

// --- Calls --------------------------------------------------------------------------------------

bool Modem::lookUp(const std::string& dialString, Target& target) const {
  if (!looksLikeNumber(dialString)) {
    return splitHostPort(dialString, 23, target.host, target.port);
  }
  std::string wanted = digitsOf(dialString);
  std::string path = machine_.config().get("phonebook");
  if (path.empty()) return false;
  std::ifstream file(path);
  std::string line;
  // The first entry with the wanted number decides: an unknown word after its address fails the
  // lookup, and later entries are not tried. A file that cannot be opened yields no lines and so
  // no match.
  while (std::getline(file, line)) {
    size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    size_t eq = line.find('=');
    if (eq == std::string::npos || digitsOf(line.substr(0, eq)) != wanted) continue;
    std::string rest = trim(line.substr(eq + 1));
    std::string address = rest, protocol;
    size_t blank = rest.find_first_of(" \t");
    if (blank != std::string::npos) {
      address = rest.substr(0, blank);
      protocol = trim(rest.substr(blank));
    }
    for (char& c : protocol) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!protocol.empty() && protocol != "telnet" && protocol != "raw") return false;
    target.telnet = protocol != "raw";
    return splitHostPort(address, 23, target.host, target.port);
  }
  return false;
}

void Modem::startDial(const std::string& dialString, uint64_t now) {
  hangUp();
  // Kept before the lookup, so a number that failed is also remembered as the last one dialled.
  lastDial_ = dialString;
  Target target;
  if (!lookUp(dialString, target)) {
    result(ModemResult::kNoCarrier);
    return;
  }
  if (!socket_.connect(target.host, target.port)) {
    result(socket_.failure() == SocketStream::Failure::kRefused     ? ModemResult::kBusy
           : socket_.failure() == SocketStream::Failure::kNoNetwork ? ModemResult::kNoDialtone
                                                                    : ModemResult::kNoCarrier);
    return;
  }
  // Created now but started only in connected, once the socket is open.
  if (target.telnet) {
    telnet_ = std::make_unique<TelnetSession>(
        [this](const uint8_t* b, size_t n) { toTerminal_.append(b, n); },
        [this](const uint8_t* b, size_t n) { socket_.write(b, n); });
  }
  state_ = ModemState::kDialing;
  dialDeadline_ = now + static_cast<uint64_t>(profile_.answerWaitSeconds()) * 1000000;
}

void Modem::connected() {
  callUp_ = true;
  state_ = ModemState::kOnline;
  lastSentAt_ = machine_.nowMicros();
  plusCount_ = 0;
  escapeAt_ = UINT64_MAX;
  if (telnet_) telnet_->start();
  result(ModemResult::kConnect);
}

// Ends the call without a result; endCall adds one. Bytes already queued for the terminal stay
// readable, and the profile and last dialled string are kept.
void Modem::hangUp() {
  socket_.close();
  sendFlow_.update(socket_.outboundSize());
  telnet_.reset();
  callUp_ = false;
  state_ = ModemState::kCommand;
  escapeAt_ = UINT64_MAX;
  plusCount_ = 0;
  dialDeadline_ = UINT64_MAX;
}

void Modem::endCall(ModemResult r) {
  hangUp();
  result(r);
}

void Modem::setControlLines(bool dtr, bool /*rts*/) {
  // Only a change counts: repeating "off" does not restart the delay, and a line never raised
  // since the start has no drop to time.
  if (dtr == dtr_) return;
  dtr_ = dtr;
  if (!dtr) {
    dtrLowSince_ = machine_.nowMicros();
    dtrActed_ = false;
  } else {
    dtrLowSince_ = UINT64_MAX;
  }
}

void Modem::checkDtr(uint64_t now) {
  if (dtr_ || dtrActed_ || dtrLowSince_ == UINT64_MAX) return;
  if (now - dtrLowSince_ < static_cast<uint64_t>(profile_.dtrDelayHundredths()) * 10000) return;
  // Each drop acts once; the next one in setControlLines clears this.
  dtrActed_ = true;
  bool inCall = state_ != ModemState::kCommand;
  switch (profile_.dtrMode) {
    case 1:
      if (state_ == ModemState::kOnline) {
        state_ = ModemState::kOnlineCommand;
        result(ModemResult::kOk);
      }
      break;
    case 2:
      if (inCall) endCall(ModemResult::kNoCarrier);
      break;
    case 3:
      if (inCall) endCall(ModemResult::kNoCarrier);
      // Reset after endCall, so NO CARRIER is still written in the old profile's format.
      profile_ = ModemProfile();
      break;
    default:
      break;
  }
}

void Modem::checkEscape(uint64_t now) {
  if (escapeAt_ == UINT64_MAX || now < escapeAt_) return;
  escapeAt_ = UINT64_MAX;
  plusCount_ = 0;
  // The call may have ended or left online mode while the guard time ran; then no OK is due.
  if (state_ != ModemState::kOnline) return;
  state_ = ModemState::kOnlineCommand;
  result(ModemResult::kOk);
}

void Modem::service(uint64_t now, bool /*fdReady*/) {
  if (socket_.fd() >= 0) socket_.service();
  sendFlow_.update(socket_.outboundSize());
  // An open socket is tested before the deadline, so a connection completed on the last pass still
  // counts as answered.
  if (state_ == ModemState::kDialing) {
    if (socket_.state() == SocketStream::State::kOpen) {
      connected();
    } else if (socket_.state() == SocketStream::State::kFailed) {
      endCall(socket_.failure() == SocketStream::Failure::kRefused ? ModemResult::kBusy
                                                                    : ModemResult::kNoCarrier);
    } else if (now >= dialDeadline_) {
      endCall(ModemResult::kNoAnswer);
    }
  }
  if (callUp_ && socket_.state() != SocketStream::State::kOpen) {
    // What the remote sent before it hung up still reaches the terminal: the call ends once it
    // has all gone on (it waits here while the program is slow to take it).
    pumpNetwork();
    // Outside online mode nothing moves the remaining bytes on, so the call ends without waiting
    // for them.
    if (state_ != ModemState::kOnline || socket_.inbound().empty()) endCall(ModemResult::kNoCarrier);
  }
  if (state_ == ModemState::kOnline && toTerminal_.size() < kTerminalQueueLimit) pumpNetwork();
  checkEscape(now);
  checkDtr(now);
}

}  // namespace korv
