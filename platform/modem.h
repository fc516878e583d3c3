#pragma once
// The built-in Hayes-compatible modem: a line backend that takes AT commands from the terminal and
// "dials" telnet or raw TCP hosts.
//
// Command mode: characters are echoed (E1), Backspace (S5) edits, a carriage return (S3) ends the
// line, which modem_commands.h interprets. Results verbose ("\r\nOK\r\n") or numeric ("0\r"),
// filtered by X and silenced by Q1. "CONNECT <rate>" gives the bit rate the driver programmed
// (numeric: always 1).
//
// Dialling: "ATDT host", "host:port" (telnet, port 23 by default), or a number looked up in the
// phone book that the machine configuration names ("phonebook = file"). Phone book lines:
//     NUMBER = HOST[:PORT] [telnet|raw]      # comment
// The number matches whatever its dashes, blanks and brackets; only its digits count. A refused
// connection gives BUSY, an unknown number or host NO CARRIER, no network NO DIALTONE, no answer
// within S7 seconds NO ANSWER; a byte typed while dialling abandons the call (NO CARRIER).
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
#include "platform/modem_commands.h"

namespace korv {

class Machine;
class TelnetSession;

enum class ModemState { kCommand, kDialing, kOnline, kOnlineCommand };

class Modem : public LineBackend {
 public:
  explicit Modem(Machine& machine);
  ~Modem() override;

  void transmit(uint8_t byte) override;
  bool receive(uint8_t& byte, bool rts) override;
  ModemLines modemLines() const override;
  void setControlLines(bool dtr, bool rts) override;
  void setLineFormat(const LineFormat& format) override { format_ = format; }

  int waitFd() const override { return socket_.fd(); }
  short waitEvents() const override;
  uint64_t nextDeadline() const override;
  void service(uint64_t nowMicros, bool fdReady) override;

  ModemState state() const { return state_; }
  const ModemProfile& profile() const { return profile_; }
  // Data waiting for the terminal (results, echo, the remote's bytes).
  size_t pendingForTerminal() const { return toTerminal_.size(); }
  // Bytes for the remote that the socket has not taken yet (telnet-encoded on a telnet call).
  size_t pendingForRemote() const { return socket_.outboundSize(); }

 private:
  struct Target {
    std::string host;
    uint16_t port = 23;
    bool telnet = true;
  };
  void commandByte(uint8_t byte, uint64_t now);
  void onlineByte(uint8_t byte, uint64_t now);
  void executeLine(uint64_t now);
  void startDial(const std::string& dialString, uint64_t now);
  bool lookUp(const std::string& dialString, Target& target) const;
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
