#pragma once
// A non-blocking TCP connection for the line backends: the connect runs in the background and is
// finished in service(); reads stop while the inbound buffer is full, so a program that does not
// take its data makes the sender wait (TCP's own flow control) instead of losing bytes.
//
// The host name lookup (getaddrinfo) blocks; for a numeric address it returns at once, and for a
// name it takes as long as the resolver does (normally a few milliseconds, the resolver's time-out
// at worst).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korv {

// A byte queue: append at the end, take from the front, without moving bytes on every take.
class ByteQueue {
 public:
  size_t size() const { return data_.size() - head_; }
  bool empty() const { return size() == 0; }
  const uint8_t* front() const { return data_.data() + head_; }
  void append(const uint8_t* bytes, size_t n) { data_.insert(data_.end(), bytes, bytes + n); }
  void push(uint8_t b) { data_.push_back(b); }
  void append(std::string_view s) { append(reinterpret_cast<const uint8_t*>(s.data()), s.size()); }
  uint8_t pop() {
    uint8_t b = data_[head_++];
    compact();
    return b;
  }
  void drop(size_t n) {
    head_ += n;
    compact();
  }
  void clear() {
    data_.clear();
    head_ = 0;
  }

 private:
  void compact() {
    if (head_ == data_.size()) {
      data_.clear();
      head_ = 0;
    } else if (head_ > 65536 && head_ * 2 > data_.size()) {
      data_.erase(data_.begin(), data_.begin() + static_cast<std::ptrdiff_t>(head_));
      head_ = 0;
    }
  }
  std::vector<uint8_t> data_;
  size_t head_ = 0;
};

// CTS for a backend that queues what the program sends until the remote takes it: off while more
// than kHighMark bytes wait, on again once fewer than kLowMark do. The UART's modem-status
// interrupt then stops the driver's transmission, so a remote that does not read makes the
// program wait (and, past the driver's own time-out, drop) instead of the queue growing without
// bound. The gap between the marks keeps CTS from flapping on every byte.
class SendFlow {
 public:
  static constexpr size_t kHighMark = 256 * 1024;
  static constexpr size_t kLowMark = 64 * 1024;
  // Call whenever the backlog may have changed (after queueing, after writing).
  void update(size_t backlog) {
    if (backlog > kHighMark) {
      held_ = true;
    } else if (backlog < kLowMark) {
      held_ = false;
    }
  }
  bool clearToSend() const { return !held_; }

 private:
  bool held_ = false;
};

class SocketStream {
 public:
  enum class State { kIdle, kConnecting, kOpen, kClosed, kFailed };
  enum class Failure { kNone, kRefused, kUnreachable, kLookup, kNoNetwork };
  // Data waiting in the inbound buffer beyond this stops reading the socket.
  static constexpr size_t kInboundLimit = 64 * 1024;
  // Data waiting to be written beyond this stops reading too (replies to a peer that does not
  // read). Well above SendFlow's high mark, so the program's own upload, held there by CTS, never
  // stops reading by itself: a remote that echoes what it gets would otherwise block on writing
  // to us, stop reading, and neither side would move again.
  static constexpr size_t kOutboundLimit = 2 * SendFlow::kHighMark;

  SocketStream() = default;
  ~SocketStream();
  SocketStream(const SocketStream&) = delete;
  SocketStream& operator=(const SocketStream&) = delete;

  // Starts connecting; false (state kFailed, failure() says why) when it cannot even start.
  bool connect(const std::string& host, uint16_t port);
  // Closes the connection; what waited to be written goes with it (there is no one to take it),
  // what was received stays for the program to take.
  void close();
  // Finishes the connect, reads what has arrived, writes what is waiting.
  void service();

  State state() const { return state_; }
  Failure failure() const { return failure_; }
  int fd() const { return fd_; }
  short events() const;

  ByteQueue& inbound() { return in_; }
  const ByteQueue& inbound() const { return in_; }
  void write(const uint8_t* bytes, size_t n);
  size_t outboundSize() const { return out_.size(); }

 private:
  void finishConnect();
  void readSome();
  void writeSome();
  void fail(Failure why);

  int fd_ = -1;
  State state_ = State::kIdle;
  Failure failure_ = Failure::kNone;
  ByteQueue in_, out_;
};

// Splits "host:port" (port optional, `defaultPort` then); false when the port is not a number
// from 1 to 65535.
bool splitHostPort(const std::string& text, uint16_t defaultPort, std::string& host, uint16_t& port);

}  // namespace korv
