/*
 * Joins the UART's side to a SocketStream: DTR opens and closes the connection, bytes go through
 * the socket's queues, and the outbound queue's size is passed to SendFlow on transmit, service
 * and hang-up, since modemLines answers CTS from it.
 */
#include "platform/host/line_tcp.h"

#include <algorithm>

namespace korv {

TcpLine::TcpLine(Machine&, std::string address) : address_(std::move(address)) {}

void TcpLine::transmit(uint8_t byte) {
  socket_.write(&byte, 1);
  sendFlow_.update(socket_.outboundSize());
}

bool TcpLine::receive(uint8_t& byte, bool rts) {
  ByteQueue& in = socket_.inbound();
  if (!rts || in.empty()) return false;
  byte = in.pop();
  return true;
}

size_t TcpLine::receiveBlock(uint8_t* out, size_t max, bool rts) {
  ByteQueue& in = socket_.inbound();
  if (!rts) return 0;
  const size_t n = std::min(max, in.size());
  std::copy_n(in.front(), n, out);
  in.drop(n);
  return n;
}

ModemLines TcpLine::modemLines() const {
  ModemLines lines;
  lines.dsr = true;
  lines.cts = sendFlow_.clearToSend();
  // Carrier outlasts the connection until the received bytes are taken, so a program that stops at
  // loss of DCD still gets the tail.
  lines.dcd = socket_.state() == SocketStream::State::kOpen || !socket_.inbound().empty();
  return lines;
}

void TcpLine::setControlLines(bool dtr, bool) {
  if (dtr == dtr_) return;
  dtr_ = dtr;
  if (!dtr) {
    socket_.close();
    sendFlow_.update(socket_.outboundSize());
    return;
  }
  std::string host;
  uint16_t port = 0;
  if (splitHostPort(address_, 23, host, port)) (void)socket_.connect(host, port);
}

void TcpLine::service(uint64_t, bool) {
  if (socket_.fd() >= 0) socket_.service();
  sendFlow_.update(socket_.outboundSize());
}

}  // namespace korv
