#pragma once
// The telnet side of a modem call, on libtelnet: negotiation (BINARY both ways, SGA both ways, the
// remote's ECHO, terminal type "ANSI", window size 80x24; everything else refused), IAC doubling
// on the way out and undoubling on the way in, and the carriage-return rule of the telnet
// standard for what the terminal sends.
//
// No I/O inside: bytes from the socket go into receive(), the decoded data comes out through
// `data`, and what must be written to the socket comes out through `toNetwork`. Option storms are
// answered by libtelnet's loop-safe negotiation; an over-long subnegotiation is dropped whole
// (libtelnet's buffers are bounded; what it cannot hold is discarded here up to the closing
// IAC SE, at most kDiscardLimit bytes) and the session goes on. A compression start (COMPRESS2),
// which we never agree to, is ignored like any unknown subnegotiation.

#include <cstddef>
#include <cstdint>
#include <functional>

struct telnet_t;
union telnet_event_t;

namespace korv {

class TelnetSession {
 public:
  static constexpr size_t kDiscardLimit = 1024 * 1024;
  using Sink = std::function<void(const uint8_t* bytes, size_t size)>;
  TelnetSession(Sink data, Sink toNetwork);
  ~TelnetSession();
  TelnetSession(const TelnetSession&) = delete;
  TelnetSession& operator=(const TelnetSession&) = delete;

  // Sends our opening offers (call once the connection is up).
  void start();
  // Bytes from the network.
  void receive(const uint8_t* bytes, size_t size);
  // Bytes from the terminal. In binary mode they go as they are (IAC doubled); otherwise a
  // carriage return goes as CR NUL.
  void send(const uint8_t* bytes, size_t size);

  bool binaryOut() const { return binaryOut_; }
  bool binaryIn() const { return binaryIn_; }
  bool remoteEcho() const { return remoteEcho_; }

  // Whether libtelnet ever started inflating the stream (it must not: we never agree to it).
  bool compressionStarted() const { return compressionStarted_; }

  // Tests only: every received byte goes through libtelnet, for comparing with the data runs
  // handed over directly.
  void forceLibtelnetPath(bool on) { forceLibtelnet_ = on; }

 private:
  // Where the incoming stream stands, as far as finding subnegotiation options needs.
  enum class Scan { kData, kIac, kOption, kSbOption, kSb, kSbIac };
  // An option number without meaning that stands in for one libtelnet must not act on.
  static constexpr uint8_t kInertOption = 0xC8;
  static Scan iacCommand(uint8_t command);
  static void onEvent(telnet_t* telnet, telnet_event_t* event, void* self);
  void event(telnet_event_t* event);
  void emitData(const uint8_t* bytes, size_t size);

  Sink data_, toNetwork_;
  telnet_t* telnet_ = nullptr;
  bool binaryOut_ = false, binaryIn_ = false, remoteEcho_ = false;
  bool lastInWasCr_ = false;  // for dropping the NUL of a received CR NUL
  size_t discarding_ = 0;     // bytes still to drop of an over-long subnegotiation
  Scan scan_ = Scan::kData;
  bool forceLibtelnet_ = false;
  bool compressionStarted_ = false;
};

}  // namespace korv
