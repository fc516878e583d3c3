/*
 * Carries a terminal's bytes between an AT command line and a call over raw TCP, telnet or SSH.
 * Typed bytes enter through transmit(), which sends them by state to the command line, to an SSH
 * question, to the remote, or takes them as giving up the dial. Results, echo and the remote's
 * data share one queue, toTerminal_, which receive() and receiveBlock() empty. Time-driven work
 * happens in service(), which moves a dial forward, notices a lost call and runs the escape and
 * DTR timers; nextDeadline() gives the time of the next one. A call opens through connected() and
 * is torn down by hangUp(), which resets the state tied to it.
 */
#include "modem/modem.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/config_directory.h"
#include "platform/machine.h"
#include "modem/modem_utf8.h"
#include "modem/ssh.h"
#include "modem/telnet.h"
#include "platform/text_case.h"

namespace korv {
namespace {

// A threshold, not a hard cap: pumpNetwork() checks it before each piece, so with 65535 bytes
// waiting one more piece of up to 16384 still goes in. Echo and results are queued without looking
// at it.
constexpr size_t kTerminalQueueLimit = 64 * 1024;
// Bytes typed past this length are dropped without echo; Backspace and carriage return still work,
// as answerByte() tests them first.
constexpr size_t kAnswerLimit = 255;

// clear() alone would leave the characters in the buffer, and the compiler may drop a plain memset
// there; explicit_bzero is kept. It covers the bytes up to size().
void wipe(std::string& secret) {
  if (!secret.empty()) explicit_bzero(secret.data(), secret.size());
  secret.clear();
}

}  // namespace

Modem::Modem(Machine& machine) : machine_(machine) {}
// Defined here, where the session and decoder types are complete; the header only declares them,
// and unique_ptr needs the full type to delete them.
Modem::~Modem() = default;

// Fiftieths of a second to microseconds: a setting of 50 gives 50 * 20000 = 1000000, one second.
uint64_t Modem::guardMicros() const { return static_cast<uint64_t>(profile_.guardTimeFiftieths()) * 20000; }

// callUp_ stays true in online command mode, so the carrier holds while commands are typed during
// a call.
ModemLines Modem::modemLines() const {
  ModemLines lines;
  lines.cts = state_ != ModemState::kOnline || sendFlow_.clearToSend();
  lines.dsr = true;
  lines.dcd = profile_.carrierMode == 0 || callUp_;
  return lines;
}

// An SSH call starts on socket_ and moves to ssh_ once TCP is open. These helpers ask ssh_ first,
// since socket_ is closed from then on.
int Modem::waitFd() const { return ssh_ ? ssh_->fd() : socket_.fd(); }
short Modem::waitEvents() const { return ssh_ ? ssh_->events() : socket_.events(); }
size_t Modem::pendingForRemote() const { return ssh_ ? ssh_->outboundSize() : socket_.outboundSize(); }
bool Modem::callOpen() const {
  return ssh_ ? ssh_->step() == SshSession::Step::kOpen : socket_.state() == SocketStream::State::kOpen;
}
ByteQueue& Modem::inbound() { return ssh_ ? ssh_->inbound() : socket_.inbound(); }

// The earliest pending timer, or UINT64_MAX when none runs. The dial deadline is left out while a
// question waits, in step with service(), which does not test it then either.
uint64_t Modem::nextDeadline() const {
  uint64_t d = UINT64_MAX;
  if (state_ == ModemState::kDialing && question_ == Question::kNone) d = std::min(d, dialDeadline_);
  d = std::min(d, escapeAt_);
  // Left out once dtrActed_ is set; otherwise a deadline already past would be reported for as
  // long as DTR stays off.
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
    case ModemState::kDialing:
      if (question_ != Question::kNone) {
        answerByte(byte, now);
      } else {
        endCall(ModemResult::kNoCarrier);  // a key abandons the call
      }
      break;
    case ModemState::kOnline: onlineByte(byte, now); break;
  }
}

// The echo comes before the byte is acted on, so the carriage return is queued ahead of the
// result, and a line that turns echo off is itself still echoed.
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
  // Drops the line feed of a CR LF pair, which would otherwise become the first character of the
  // next command.
  if (byte == profile_.lfChar() && line_.empty()) return;
  if (line_.size() >= kModemLineLimit) {
    lineOverflow_ = true;  // the rest of an over-long line is not kept; the line gets ERROR
    return;
  }
  line_.push_back(static_cast<char>(byte));
}

void Modem::executeLine(uint64_t now) {
  std::string line = std::move(line_);
  // A moved-from string has no promised content, so it is cleared explicitly before the next line
  // is collected.
  line_.clear();
  bool overflow = lineOverflow_;
  lineOverflow_ = false;
  if (overflow) {
    result(ModemResult::kError);
    return;
  }
  // The whole line is interpreted before any action runs, so settings changed anywhere in it
  // already apply to the results those actions print.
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
          // The guard time counts from the return to the call, so an escape sequence needs a fresh
          // pause first.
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

// With a guard time of one second: a pause of a second, then three plus signs less than a second
// apart, count 1, 2, 3 and set escapeAt_ one second ahead. Any further byte clears it again; if
// none comes, checkEscape() leaves the call for command mode. A fourth quick plus sign finds the
// count at 3 and resets it to 0.
void Modem::onlineByte(uint8_t byte, uint64_t now) {
  uint64_t guard = guardMicros();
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
  // Translation comes before toNetwork(), so telnet encoding is applied to the UTF-8 bytes. One
  // CP437 character can become several bytes.
  if (target_.utf8) {
    std::string encoded;
    appendCp437AsUtf8(byte, encoded);
    toNetwork(reinterpret_cast<const uint8_t*>(encoded.data()), encoded.size());
  } else {
    toNetwork(&byte, 1);
  }
  // Updated on each byte, not just in service(), so that CTS can react within a burst of output.
  sendFlow_.update(pendingForRemote());
}

void Modem::toNetwork(const uint8_t* bytes, size_t n) {
  if (ssh_) {
    ssh_->write(bytes, n);
  } else if (telnet_) {
    telnet_->send(bytes, n);
  } else {
    socket_.write(bytes, n);
  }
}

// --- To the terminal ----------------------------------------------------------------------------

bool Modem::receive(uint8_t& byte, bool rts) {
  if (!rts) return false;
  if (toTerminal_.empty()) pumpNetwork();
  if (toTerminal_.empty()) return false;
  byte = toTerminal_.pop();
  return true;
}

size_t Modem::receiveBlock(uint8_t* out, size_t max, bool rts) {
  if (!rts) return 0;
  size_t n = 0;
  // As receive() byte by byte: the network is pumped each time the queue runs dry.
  while (n < max) {
    if (toTerminal_.empty()) pumpNetwork();
    if (toTerminal_.empty()) break;
    const size_t take = std::min(max - n, toTerminal_.size());
    std::copy_n(toTerminal_.front(), take, out + n);
    toTerminal_.drop(take);
    n += take;
  }
  return n;
}

// Runs only online: in online command mode the remote's data stays in inbound(), so it does not
// mix with commands and results.
void Modem::pumpNetwork() {
  if (state_ != ModemState::kOnline) return;
  ByteQueue& in = inbound();
  while (!in.empty() && toTerminal_.size() < kTerminalQueueLimit) {
    size_t n = std::min<size_t>(in.size(), 16384);
    if (telnet_) {
      telnet_->receive(in.front(), n);
    } else {
      toTerminalData(in.front(), n);
    }
    // Dropped only after use, because front() points into the queue itself.
    in.drop(n);
  }
}

// Raw, SSH and decoded telnet data all pass here. The decoder lives as long as the call, since a
// UTF-8 sequence may be split between two reads.
void Modem::toTerminalData(const uint8_t* bytes, size_t n) {
  if (!utf8In_) {
    toTerminal_.append(bytes, n);
    return;
  }
  std::string decoded;
  utf8In_->decode(bytes, n, decoded);
  toTerminal_.append(decoded);
}

void Modem::result(ModemResult r) {
  if (r == ModemResult::kNone || profile_.quiet) return;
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
    // The numeric code is the enumerator's own value, so renumbering ModemResult changes what
    // programs read.
    text = std::to_string(static_cast<int>(r)) + static_cast<char>(profile_.crChar());
  }
  toTerminal_.append(text);
}

// A "\n" in the text starts another line.
void Modem::textLine(const std::string& text) {
  // Unlike result(), this does not look at the quiet setting, so SSH prompts and warnings appear
  // under Q1 too.
  std::string crlf{static_cast<char>(profile_.crChar()), static_cast<char>(profile_.lfChar())};
  std::string lines;
  for (char c : text) {
    if (c == '\n') {
      lines += crlf;
    } else {
      lines.push_back(c);
    }
  }
  toTerminal_.append(profile_.verbose ? crlf + lines + crlf : lines + crlf);
}

// --- Calls --------------------------------------------------------------------------------------

bool Modem::lookUp(const std::string& dialString, CallTarget& target) {
  // On failure target is left as it was. The phone book is read anew for each number, so an edit
  // counts from the next dial.
  if (!looksLikeNumber(dialString)) {
    std::optional<CallTarget> found = parseDialAddress(dialString);
    if (found) target = *found;
    return found.has_value();
  }
  PhoneBookFile book = readPhoneBook(phoneBookPath(machine_));
  std::optional<CallTarget> found = lookUpNumber(book.text, dialString);
  if (!found) return false;
  target = *found;
  if (!target.password.empty() && !book.privateToOwner) {
    // A password in a file others can read is as good as published: it is not sent, and the
    // user is asked instead, with a word on why.
    wipe(target.password);
    textLine("The phone book can be read by others, so its password is not used.");
  }
  return true;
}

void Modem::startDial(const std::string& dialString, uint64_t now) {
  hangUp();
  // Kept before the lookup, so a dial that fails is remembered too.
  lastDial_ = dialString;
  CallTarget target;
  if (!lookUp(dialString, target)) {
    result(ModemResult::kNoCarrier);
    return;
  }
  target_ = target;
  // target_ holds its own copy, which lasts until startSsh() hands it on or hangUp() wipes it.
  wipe(target.password);
  if (!socket_.connect(target_.host, target_.port)) {
    result(socket_.failure() == SocketStream::Failure::kRefused     ? ModemResult::kBusy
           : socket_.failure() == SocketStream::Failure::kNoNetwork ? ModemResult::kNoDialtone
                                                                    : ModemResult::kNoCarrier);
    return;
  }
  if (target_.utf8) utf8In_ = std::make_unique<Utf8ToCp437>();
  // Only created here; connected() starts it once the connection is open.
  if (target_.protocol == CallProtocol::kTelnet) {
    telnet_ = std::make_unique<TelnetSession>(
        [this](const uint8_t* b, size_t n) { toTerminalData(b, n); },
        [this](const uint8_t* b, size_t n) { socket_.write(b, n); });
  }
  // No result yet: service() reports how the dial ends.
  state_ = ModemState::kDialing;
  dialDeadline_ = now + static_cast<uint64_t>(profile_.answerWaitSeconds()) * 1000000;
}

// --- SSH calls ----------------------------------------------------------------------------------

void Modem::startSsh(uint64_t now) {
  std::string directory = userConfigDirectory(machine_);
  if (!makeUserConfigDirectory(directory)) {
    // Without the suite's own known-hosts file no key could be checked; libssh would fall back on
    // the user's SSH files, which are not ours to change.
    textLine("No configuration directory for the known host keys (is HOME set?).");
    endCall(ModemResult::kNoCarrier);
    return;
  }
  knownHosts_ = directory + "/known_hosts";
  // The duplicate keeps the TCP connection open when socket_ gives up its own descriptor; the
  // session then works on the duplicate.
  int fd = ::dup(socket_.fd());
  socket_.close();
  if (fd < 0) {
    endCall(ModemResult::kNoCarrier);
    return;
  }
  ssh_ = std::make_unique<SshSession>(fd, target_.host, target_.port, knownHosts_, target_.user,
                                      std::move(target_.password));
  wipe(target_.password);
  // The log-in gets a full wait of its own: with 50 seconds set, TCP may take up to 50 and the SSH
  // exchange another 50.
  dialDeadline_ = now + static_cast<uint64_t>(profile_.answerWaitSeconds()) * 1000000;
  serviceSsh();
}

void Modem::serviceSsh() {
  if (state_ != ModemState::kDialing) {
    ssh_->service();
    return;
  }
  if (question_ != Question::kNone) return;
  ssh_->service();
  std::string where = target_.host + ":" + std::to_string(target_.port);
  // sshFailed() and endCall() destroy ssh_, so nothing after this switch may use it.
  switch (ssh_->step()) {
    case SshSession::Step::kHostKeyUnknown:
      textLine("The host key of " + where + " is not known.\n" + ssh_->keyType() + " key fingerprint " +
               ssh_->fingerprint());
      ask(Question::kHostKey, "Accept it (yes/no)? ");
      break;
    case SshSession::Step::kNeedUser: ask(Question::kUser, "User name: "); break;
    case SshSession::Step::kNeedPassword: ask(Question::kPassword, "Password: "); break;
    case SshSession::Step::kOpen: connected(); break;
    case SshSession::Step::kFailed: sshFailed(); break;
    case SshSession::Step::kClosed: endCall(ModemResult::kNoCarrier); break;
    default: break;
  }
}

// Setting question_ makes transmit() route typed bytes to answerByte() and holds the dial
// deadline.
void Modem::ask(Question question, const std::string& text) {
  question_ = question;
  wipe(answer_);
  std::string crlf{static_cast<char>(profile_.crChar()), static_cast<char>(profile_.lfChar())};
  toTerminal_.append(crlf + text);
}

// The answer is read as a command line is: Backspace edits, carriage return ends it. Only the
// password is not echoed.
void Modem::answerByte(uint8_t byte, uint64_t now) {
  bool echo = question_ != Question::kPassword;
  if (byte == profile_.crChar()) {
    answered(now);
    return;
  }
  if (byte == profile_.backspaceChar() || byte == 0x7F) {
    if (!answer_.empty()) {
      answer_.back() = '\0';
      answer_.pop_back();
      if (echo) toTerminal_.append("\b \b");
    }
    return;
  }
  // Control codes are ignored; bytes from 0x80 up are taken, as names and passwords may hold them.
  if (byte < 0x20 || answer_.size() >= kAnswerLimit) return;
  answer_.push_back(static_cast<char>(byte));
  if (echo) toTerminal_.push(byte);
}

void Modem::answered(uint64_t now) {
  Question question = question_;
  // Cleared first, because serviceSsh() below returns at once while a question is set, and it may
  // set the next one.
  question_ = Question::kNone;
  std::string crlf{static_cast<char>(profile_.crChar()), static_cast<char>(profile_.lfChar())};
  toTerminal_.append(crlf);
  switch (question) {
    case Question::kHostKey: ssh_->answerHostKey(equalsNoCase(trim(answer_), "yes")); break;
    case Question::kUser: ssh_->answerUser(std::string(trim(answer_))); break;
    // Passed untrimmed, unlike the other answers: spaces can be part of a password.
    case Question::kPassword: ssh_->answerPassword(answer_); break;
    case Question::kNone: break;
  }
  wipe(answer_);
  // The wait starts over, so the time the user took to type is not counted.
  dialDeadline_ = now + static_cast<uint64_t>(profile_.answerWaitSeconds()) * 1000000;
  serviceSsh();
}

// The text is queued before endCall(), which destroys the session that supplies the key type and
// fingerprint.
void Modem::sshFailed() {
  std::string where = target_.host + ":" + std::to_string(target_.port);
  switch (ssh_->failure()) {
    case SshSession::Failure::kHostKeyChanged:
      textLine("WARNING: THE HOST KEY OF " + where + " HAS CHANGED!\n"
               "Someone may be listening in on the call. The board now shows\n" +
               ssh_->keyType() + " key fingerprint " + ssh_->fingerprint() + "\n"
               "Call refused. If the board's operator did change the key, remove the\n"
               "board's line from " + knownHosts_);
      break;
    case SshSession::Failure::kHostKeyRefused: textLine("Host key not accepted: call refused."); break;
    case SshSession::Failure::kKnownHosts: textLine("Cannot read or add to " + knownHosts_); break;
    case SshSession::Failure::kAccessDenied: textLine("Access denied by the board."); break;
    case SshSession::Failure::kNoLogIn: textLine("The board offers no log-in this modem knows."); break;
    case SshSession::Failure::kChannel: textLine("The board refused to open a session."); break;
    case SshSession::Failure::kHandshake:
    case SshSession::Failure::kNone: textLine("The SSH connection failed."); break;
  }
  endCall(ModemResult::kNoCarrier);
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

// Prints nothing and also runs when no call exists, as startDial() does each time. Callers that
// owe the user a result use endCall().
void Modem::hangUp() {
  socket_.close();
  ssh_.reset();
  sendFlow_.update(pendingForRemote());
  telnet_.reset();
  utf8In_.reset();
  // Wiped before the assignment below, which need not overwrite the old characters.
  wipe(target_.password);
  target_ = CallTarget();
  question_ = Question::kNone;
  wipe(answer_);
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

// Only a change counts. Raising DTR clears the start time, so with a delay of 5 hundredths a drop
// of 30 ms has no effect.
void Modem::setControlLines(bool dtr, bool /*rts*/) {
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
  // dtrLowSince_ is unset until DTR has been on and gone off, so a modem whose DTR was never
  // raised does not act.
  if (dtr_ || dtrActed_ || dtrLowSince_ == UINT64_MAX) return;
  if (now - dtrLowSince_ < static_cast<uint64_t>(profile_.dtrDelayHundredths()) * 10000) return;
  // One action for each drop, whatever the mode.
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
      // Replaced after endCall(), so NO CARRIER still follows the old settings.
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
  // DTR may have moved the call to command mode while the closing guard time ran; a second OK is
  // then not sent.
  if (state_ != ModemState::kOnline) return;
  state_ = ModemState::kOnlineCommand;
  result(ModemResult::kOk);
}

// The transport is served first, so the checks below see its latest state. An opened connection is
// tested before the deadline and wins if both fall in one pass.
void Modem::service(uint64_t now, bool /*fdReady*/) {
  if (socket_.fd() >= 0) socket_.service();
  if (ssh_) serviceSsh();
  sendFlow_.update(pendingForRemote());
  if (state_ == ModemState::kDialing && !ssh_) {
    if (socket_.state() == SocketStream::State::kOpen) {
      if (target_.protocol == CallProtocol::kSsh) {
        startSsh(now);
      } else {
        connected();
      }
    } else if (socket_.state() == SocketStream::State::kFailed) {
      endCall(socket_.failure() == SocketStream::Failure::kRefused ? ModemResult::kBusy
                                                                    : ModemResult::kNoCarrier);
    } else if (now >= dialDeadline_) {
      endCall(ModemResult::kNoAnswer);
    }
  } else if (state_ == ModemState::kDialing && question_ == Question::kNone && now >= dialDeadline_) {
    endCall(ModemResult::kNoAnswer);
  }
  if (callUp_ && !callOpen()) {
    // What the remote sent before it hung up still reaches the terminal: the call ends once it
    // has all gone on (it waits here while the program is slow to take it).
    pumpNetwork();
    // Outside the online state nothing is pumped, so the call ends without waiting for inbound()
    // to empty.
    if (state_ != ModemState::kOnline || inbound().empty()) endCall(ModemResult::kNoCarrier);
  }
  if (state_ == ModemState::kOnline && toTerminal_.size() < kTerminalQueueLimit) pumpNetwork();
  checkEscape(now);
  checkDtr(now);
}

}  // namespace korv
