/*
 * Carries one TCP call from connect() to close() through two byte queues. connect() only starts
 * the attempt. Each later service() first completes it and then, once the state is kOpen, sends
 * from out_ before it reads into in_. events() tells the waiting side which poll events would let
 * the next service() get further. A failed attempt ends in kFailed with a reason, while an open
 * call that breaks or ends goes to kClosed.
 */
#include "platform/line_socket.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace korv {

SocketStream::~SocketStream() { close(); }

void SocketStream::fail(Failure why) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  failure_ = why;
  state_ = State::kFailed;
}

static SocketStream::Failure failureOf(int err) {
  switch (err) {
    case ECONNREFUSED: return SocketStream::Failure::kRefused;
    case ENETUNREACH:
    case ENETDOWN: return SocketStream::Failure::kNoNetwork;
    default: return SocketStream::Failure::kUnreachable;
  }
}

bool SocketStream::connect(const std::string& host, uint16_t port) {
  close();
  // close() leaves received bytes in place for the program, so they are dropped here to keep the
  // last call's data out of the new one.
  in_.clear();
  out_.clear();
  failure_ = Failure::kNone;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  std::string service = std::to_string(port);
  if (getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || !found) {
    fail(Failure::kLookup);
    return false;
  }
  // Holds the error of the latest address that failed, so when none can be started the reported
  // reason is that of the last one tried.
  int err = 0;
  for (addrinfo* a = found; a; a = a->ai_next) {
    int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) {
      err = errno;
      continue;
    }
    // EINPROGRESS is the normal answer of a non-blocking connect. Even an immediate success goes
    // through kConnecting, and finishConnect() opens it on a later service().
    if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0 || errno == EINPROGRESS) {
      int one = 1;
      setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      fd_ = fd;
      state_ = State::kConnecting;
      break;
    }
    err = errno;
    ::close(fd);
  }
  freeaddrinfo(found);
  if (fd_ < 0) {
    fail(failureOf(err));
    return false;
  }
  return true;
}

void SocketStream::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  out_.clear();
  // kFailed is kept so that failure() still matches the state, and a stream that was never used
  // stays kIdle.
  if (state_ != State::kFailed) state_ = state_ == State::kIdle ? State::kIdle : State::kClosed;
}

short SocketStream::events() const {
  if (state_ == State::kConnecting) return POLLOUT;
  if (state_ != State::kOpen) return 0;
  short ev = 0;
  // The same limits as in readSome(): asking for POLLIN while that refuses to read would wake the
  // wait again and again for nothing.
  if (in_.size() < kInboundLimit && out_.size() < kOutboundLimit) ev |= POLLIN;
  if (!out_.empty()) ev |= POLLOUT;
  return ev;
}

void SocketStream::write(const uint8_t* bytes, size_t n) {
  // Bytes written during the connect are queued and go out once it is open; in the other states
  // they are dropped.
  if (state_ != State::kOpen && state_ != State::kConnecting) return;
  out_.append(bytes, n);
}

void SocketStream::finishConnect() {
  pollfd p{fd_, POLLOUT, 0};
  if (::poll(&p, 1, 0) <= 0) return;
  int err = 0;
  socklen_t len = sizeof err;
  // Writability only says that the attempt is over; SO_ERROR says how it ended.
  if (getsockopt(fd_, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
  if (err != 0) {
    fail(failureOf(err));
    return;
  }
  state_ = State::kOpen;
}

void SocketStream::readSome() {
  uint8_t buffer[16384];
  // The limit is tested before each read, so in_ can pass it by less than one buffer: 65535
  // waiting plus 16384 read gives at most 81919.
  while (state_ == State::kOpen && in_.size() < kInboundLimit && out_.size() < kOutboundLimit) {
    ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
    if (n > 0) {
      in_.append(buffer, static_cast<size_t>(n));
      if (static_cast<size_t>(n) < sizeof buffer) return;
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    close();  // end of stream or a reset: the call is over
    return;
  }
}

void SocketStream::writeSome() {
  while (state_ == State::kOpen && !out_.empty()) {
    // Without MSG_NOSIGNAL, sending on a connection the peer has closed would raise SIGPIPE, which
    // ends the process by default.
    ssize_t n = ::send(fd_, out_.front(), out_.size(), MSG_NOSIGNAL);
    if (n > 0) {
      out_.drop(static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    close();
    return;
  }
}

void SocketStream::service() {
  if (state_ == State::kConnecting) finishConnect();
  if (state_ != State::kOpen) return;
  writeSome();
  readSome();
}

// "host:2323" gives "host" and 2323; "::1" has more than one colon and stays whole with the
// default port. The outputs may already be changed when the result is false.
bool splitHostPort(const std::string& text, uint16_t defaultPort, std::string& host, uint16_t& port) {
  port = defaultPort;
  host = text;
  size_t colon = text.rfind(':');
  if (colon == std::string::npos || text.find(':') != colon) return !host.empty();  // IPv6 left whole
  host = text.substr(0, colon);
  std::string digits = text.substr(colon + 1);
  // Five digits at most keep stol in range; "65536" passes here and is refused by the range test
  // below.
  if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
    return false;
  long value = std::stol(digits);
  if (value < 1 || value > 65535) return false;
  port = static_cast<uint16_t>(value);
  return !host.empty();
}

}  // namespace korv
