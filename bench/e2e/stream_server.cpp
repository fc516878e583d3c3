/*
 * Serves one byte stream to a single loopback caller. The constructor binds, listens and starts
 * the thread that runs serve(), which accepts, waits out the hold, sends while draining replies,
 * half-closes, then reads until the caller closes too. The owner follows progress through the
 * atomics that thread sets, and the destructor joins it.
 */
#include "bench/e2e/stream_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <thread>

namespace korv::bench {

std::string telnetEscaped(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 64);
  for (char c : text) {
    out += c;
    if (static_cast<uint8_t>(c) == 0xFF) out += c;
  }
  return out;
}

StreamServer::StreamServer(const std::string& bytes, std::chrono::milliseconds hold) : bytes_(bytes), hold_(hold) {
  listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
  int on = 1;
  ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 1) != 0)
    std::abort();
  // The bind left the port at 0, so the kernel chose one; getsockname reads it back.
  socklen_t length = sizeof address;
  ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { serve(); });
}

StreamServer::~StreamServer() {
  // A caller that never came (its program failed to start) must not leave accept() waiting.
  if (!accepted_) ::shutdown(listener_, SHUT_RDWR);
  thread_.join();
  ::close(listener_);
}

void StreamServer::serve() {
  int fd = ::accept(listener_, nullptr, nullptr);
  acceptedAt_ = Clock::now();
  // Stored after acceptedAt_, a plain field, so whoever loads true also sees the finished time.
  accepted_ = true;
  if (fd < 0) return;
  if (hold_.count() > 0) std::this_thread::sleep_for(hold_);
  sendingAt_ = Clock::now().time_since_epoch().count();
  ::fcntl(fd, F_SETFL, O_NONBLOCK);
  size_t sent = 0;
  char sink[65536];
  while (sent < bytes_.size()) {
    pollfd p{fd, POLLIN | POLLOUT, 0};
    if (::poll(&p, 1, -1) <= 0) continue;
    if (p.revents & POLLIN) {
      if (::read(fd, sink, sizeof sink) == 0) break;
    }
    if (p.revents & POLLOUT) {
      ssize_t n = ::send(fd, bytes_.data() + sent, bytes_.size() - sent, MSG_NOSIGNAL);
      // A nonblocking send may take only part: after 4096 of 10000 bytes, the next round resumes
      // at offset 4096.
      if (n > 0) sent += static_cast<size_t>(n);
    }
    if (p.revents & (POLLERR | POLLHUP)) break;
  }
  ::shutdown(fd, SHUT_WR);
  ::fcntl(fd, F_SETFL, 0);
  // The descriptor is blocking again, so this waits for the caller's close instead of spinning.
  while (::read(fd, sink, sizeof sink) > 0) {
  }
  ::close(fd);
}

}  // namespace korv::bench
