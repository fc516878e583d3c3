#pragma once
// A raw TCP connection as the line: every byte passes untouched both ways. The connection is made
// when DTR comes on and closed when it goes off; DCD is on while it is open, CTS and DSR always.
// Received data waits in the socket while RTS is off (see line.h).

#include <string>

#include "platform/line.h"
#include "platform/line_socket.h"

namespace korv {

class Machine;

class TcpLine : public LineBackend {
 public:
  // `address` is "host:port".
  TcpLine(Machine& machine, std::string address);

  void transmit(uint8_t byte) override { socket_.write(&byte, 1); }
  bool receive(uint8_t& byte, bool rts) override;
  ModemLines modemLines() const override;
  void setControlLines(bool dtr, bool rts) override;
  int waitFd() const override { return socket_.fd(); }
  short waitEvents() const override { return socket_.events(); }
  void service(uint64_t nowMicros, bool fdReady) override;

 private:
  std::string address_;
  SocketStream socket_;
  bool dtr_ = false;
};

}  // namespace korv
