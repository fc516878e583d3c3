/*
 * Bytes from the child queue in pending_ and leave in order as the driver accepts them; each read
 * or write by the pump retries that queue.
 */
#include "serial/serial_child_line.h"

namespace korv {

void SerialChildLine::drain() {
  while (!pending_.empty() && driver_.trySendChar(pending_.front())) pending_.pop_front();
}

void SerialChildLine::fromChild(const uint8_t* data, size_t size) {
  pending_.insert(pending_.end(), data, data + size);
  drain();
}

size_t SerialChildLine::toChild(uint8_t* data, size_t capacity) {
  drain();
  size_t n = 0;
  while (n < capacity && driver_.takeByte(data[n])) ++n;
  return n;
}

}  // namespace korv
