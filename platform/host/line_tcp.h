#pragma once
// A raw TCP connection as the line: every byte passes untouched both ways. The connection is made
// when DTR comes on and closed when it goes off; DCD is on while it is open, DSR always. CTS goes
// off while the remote is slow to take what the program sends (see SendFlow). Received data waits
// in the socket while RTS is off (see line.h).

#include <string>

#include "platform/line.h"
#include "platform/line_socket.h"

namespace korv {

class Machine;

class TcpLine : public LineBackend {
 public:
  // `address` is "host:port".
  TcpLine(Machine& machine, std::string address);

  void transmit(uint8_t byte) override;
  bool receive(uint8_t& byte, bool rts) override;
  size_t receiveBlock(uint8_t* out, size_t max, bool rts) override;
  ModemLines modemLines() const override;
  void setControlLines(bool dtr, bool rts) override;
  int waitFd() const override { return socket_.fd(); }
  short waitEvents() const override { return socket_.events(); }
  void service(uint64_t nowMicros, bool fdReady) override;

  // Bytes the program sent that the socket has not taken yet.
  size_t backlog() const { return socket_.outboundSize(); }

 private:
  std::string address_;
  SocketStream socket_;
  SendFlow sendFlow_;
  bool dtr_ = false;
};

}  // namespace korv
