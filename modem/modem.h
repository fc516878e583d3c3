#pragma once
// The built-in Hayes-compatible modem: a line backend that takes AT commands from the terminal and
// "dials" telnet or raw TCP hosts.
//
// Command mode: characters are echoed (E1), Backspace (S5) edits, a carriage return (S3) ends the
// line, which modem_commands.h interprets. Results verbose ("\r\nOK\r\n") or numeric ("0\r"),
// filtered by X and silenced by Q1. "CONNECT <rate>" gives the bit rate the driver programmed
// (numeric: always 1).
//
// Dialling: "ATDT host", "host:port" (telnet, port 23 by default), "ssh://user@host:port" and the
// other forms of modem_phone_book.h, or a number looked up in the phone book (the machine
// configuration's "phonebook", by default "phonebook" in the user's configuration directory). A
// refused connection gives BUSY, an unknown number or host NO CARRIER, no network NO DIALTONE, no
// answer within S7 seconds NO ANSWER; a byte typed while dialling abandons the call (NO CARRIER).
//
// SSH calls (ssh.h) ask the user on the line, in the text the modem's results are shown in: an
// unknown host key is shown with its SHA-256 fingerprint and accepted only by the answer "yes"
// (it is then added to "known_hosts" in the configuration directory); a key that differs from the
// known one refuses the call with a warning and NO CARRIER. The user name and the password are
// asked when the phone book gives none; the password is read without echo and goes nowhere but
// to the board, so it never reaches the terminal, its capture or its log. While a question waits,
// the S7 time-out stands still.
//
// A call to a board marked "utf8" translates both ways between UTF-8 and CP437 (modem_utf8.h).
//
// Online: bytes go to the remote; "+++" (S2) preceded and followed by the S12 guard time returns
// to command mode with the call kept (the plus signs are sent too); ATO goes back online, ATH
// hangs up. DCD follows the call with &C1 and is always on with &C0. DTR going off for S25
// hundredths acts as &D says: 0 nothing, 1 command mode, 2 hang up, 3 hang up and reset. The
// remote closing gives NO CARRIER.
//
// Received data waits here while the UART's RTS is off or the program is slow, and reads from the
// socket stop while 64 KiB wait, so TCP makes the remote wait: nothing is lost. The other way,
// CTS goes off online while the remote is slow to take what the program sends (see SendFlow);
// in command mode CTS stays on, so the modem always hears its commands.

#include <memory>
#include <string>

#include "platform/line.h"
#include "platform/line_socket.h"
#include "modem/modem_commands.h"
#include "modem/modem_phone_book.h"

namespace korv {

class Machine;
class TelnetSession;
class SshSession;
class Utf8ToCp437;

enum class ModemState { kCommand, kDialing, kOnline, kOnlineCommand };

class Modem : public LineBackend {
 public:
  explicit Modem(Machine& machine);
  ~Modem() override;

  void transmit(uint8_t byte) override;
  bool receive(uint8_t& byte, bool rts) override;
  size_t receiveBlock(uint8_t* out, size_t max, bool rts) override;
  ModemLines modemLines() const override;
  void setControlLines(bool dtr, bool rts) override;
  void setLineFormat(const LineFormat& format) override { format_ = format; }

  int waitFd() const override;
  short waitEvents() const override;
  uint64_t nextDeadline() const override;
  void service(uint64_t nowMicros, bool fdReady) override;

  ModemState state() const { return state_; }
  const ModemProfile& profile() const { return profile_; }
  // Data waiting for the terminal (results, echo, the remote's bytes).
  size_t pendingForTerminal() const { return toTerminal_.size(); }
  // Bytes for the remote that the socket has not taken yet (telnet-encoded on a telnet call).
  size_t pendingForRemote() const;
  // The question an SSH call is waiting to have answered, if any.
  enum class Question { kNone, kHostKey, kUser, kPassword };
  Question question() const { return question_; }

 private:
  void commandByte(uint8_t byte, uint64_t now);
  void onlineByte(uint8_t byte, uint64_t now);
  void executeLine(uint64_t now);
  void startDial(const std::string& dialString, uint64_t now);
  bool lookUp(const std::string& dialString, CallTarget& target);
  void startSsh(uint64_t now);
  void serviceSsh();
  void ask(Question question, const std::string& text);
  void answerByte(uint8_t byte, uint64_t now);
  void answered(uint64_t now);
  void sshFailed();
  bool callOpen() const;
  ByteQueue& inbound();
  void toTerminalData(const uint8_t* bytes, size_t n);
  void connected();
  void endCall(ModemResult result);
  void hangUp();
  void result(ModemResult result);
  void textLine(const std::string& text);
  void pumpNetwork();
  void toNetwork(const uint8_t* bytes, size_t n);
  void checkEscape(uint64_t now);
  void checkDtr(uint64_t now);
  uint64_t guardMicros() const;

  Machine& machine_;
  ModemProfile profile_;
  ModemState state_ = ModemState::kCommand;
  LineFormat format_{};
  std::string line_;
  bool lineOverflow_ = false;
  std::string lastDial_;
  ByteQueue toTerminal_;
  SocketStream socket_;
  SendFlow sendFlow_;
  std::unique_ptr<TelnetSession> telnet_;
  CallTarget target_;
  std::unique_ptr<SshSession> ssh_;
  std::string knownHosts_;
  Question question_ = Question::kNone;
  std::string answer_;  // what the user typed so far (the password too: wiped when used)
  std::unique_ptr<Utf8ToCp437> utf8In_;
  bool callUp_ = false;
  uint64_t dialDeadline_ = UINT64_MAX;
  // Escape detection.
  uint64_t lastSentAt_ = 0;
  int plusCount_ = 0;
  uint64_t escapeAt_ = UINT64_MAX;
  // DTR.
  bool dtr_ = false;
  uint64_t dtrLowSince_ = UINT64_MAX;
  bool dtrActed_ = false;
};

}  // namespace korv
