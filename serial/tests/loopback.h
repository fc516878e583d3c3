#pragma once
// A TCP socket on a free port of 127.0.0.1, for the tests and benchmarks that play a remote.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>

namespace korv::testing {

struct LoopbackSocket {
  int fd = -1;
  uint16_t port = 0;
  sockaddr_in address{};  // 127.0.0.1 and the port, for connect()
};

// Binds a stream socket (`flags` such as SOCK_NONBLOCK added to its type) and listens with
// `backlog`, unless backlog is negative; a positive `receiveBuffer` sizes the receive window that
// accepted connections inherit.
inline LoopbackSocket bindLoopback(int backlog, int flags = 0, int receiveBuffer = 0) {
  LoopbackSocket s;
  s.fd = socket(AF_INET, SOCK_STREAM | flags, 0);
  int one = 1;
  setsockopt(s.fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  if (receiveBuffer > 0) setsockopt(s.fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
  s.address.sin_family = AF_INET;
  s.address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s.fd, reinterpret_cast<sockaddr*>(&s.address), sizeof s.address);
  if (backlog >= 0) listen(s.fd, backlog);
  socklen_t len = sizeof s.address;
  getsockname(s.fd, reinterpret_cast<sockaddr*>(&s.address), &len);
  s.port = ntohs(s.address.sin_port);
  return s;
}

}  // namespace korv::testing
