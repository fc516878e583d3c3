#pragma once
// The local board of the end-to-end benchmarks: one call on 127.0.0.1, the stream sent as fast as
// the caller takes it, then the sending side closed. Shared by the benchmark that runs korvalin in
// a pipeline and by the one that shows the stream in a tmux pane, so that both measure against the
// same server.

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace korv::bench {

// A telnet peer sends a data byte FFh twice.
std::string telnetEscaped(const std::string& text);

// Listens on a free port of 127.0.0.1 from construction and serves one connection on a thread of
// its own; the destructor waits for that connection's end. Whatever the caller sends back is read
// and dropped (an unread byte at close would reset the connection and lose the caller's last
// data). `bytes` must outlive the server. Aborts when it cannot listen. With `hold`, the server
// waits that long after the connection before it sends: the caller is idle then, with the call up.
class StreamServer {
 public:
  using Clock = std::chrono::steady_clock;

  explicit StreamServer(const std::string& bytes, std::chrono::milliseconds hold = std::chrono::milliseconds(0));
  ~StreamServer();
  StreamServer(const StreamServer&) = delete;
  StreamServer& operator=(const StreamServer&) = delete;

  int port() const { return port_; }
  bool accepted() const { return accepted_.load(); }
  // Valid once accepted() is true.
  Clock::time_point acceptedAt() const { return acceptedAt_; }
  // When the first byte went out (the end of the hold); valid once the caller has seen a byte.
  Clock::time_point sendingAt() const { return Clock::time_point(Clock::duration(sendingAt_.load())); }

 private:
  void serve();

  const std::string& bytes_;
  std::chrono::milliseconds hold_;
  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::atomic<bool> accepted_{false};
  Clock::time_point acceptedAt_{};
  std::atomic<Clock::rep> sendingAt_{0};
};

}  // namespace korv::bench
