#pragma once
// The port's line handed to an outside program (a file-transfer program): what the child writes
// on its standard output is sent on the line, and what the line receives goes to the child's
// standard input, byte for byte (NUL included, unlike receiveChar).
//
// The driver stays installed while the child runs; the machine pumps this object and services its
// event sources between calls (Machine::poll), so the driver's interrupt handler keeps filling the
// ring and draining the queue. Bytes from the child wait here until the 16-byte queue has room;
// fromChild keeps all it is given, and fromChildRoom tells the pump to read no more than
// kPendingLimit ahead, so the child's pipe makes a fast sender wait.

#include <cstddef>
#include <cstdint>
#include <deque>

#include "platform/programs.h"
#include "serial/serial_driver.h"

namespace korv {

class SerialChildLine : public ChildLine {
 public:
  static constexpr size_t kPendingLimit = 64 * 1024;

  // The carrier is looked at once here: a line that had none (a cable with DCD not wired) never
  // counts as dropped.
  explicit SerialChildLine(SerialDriver& driver) : driver_(driver), hadCarrier_(driver.carrierDetected()) {}
  void fromChild(const uint8_t* data, size_t size) override;
  size_t toChild(uint8_t* data, size_t capacity) override;
  // The child's leftovers go back in front of the receive ring, for the terminal.
  void unread(const uint8_t* data, size_t size) override { driver_.putBackReceived(data, size); }
  size_t fromChildRoom() const override {
    return pending_.size() >= kPendingLimit ? 0 : kPendingLimit - pending_.size();
  }
  // Bytes from the child not yet in the transmit queue.
  size_t pendingBytes() const { return pending_.size(); }
  bool dropped() override { return hadCarrier_ && !driver_.carrierDetected(); }
  // Moves waiting child bytes into the transmit queue as far as it has room.
  void drain();

 private:
  SerialDriver& driver_;
  bool hadCarrier_;
  std::deque<uint8_t> pending_;
};

}  // namespace korv
