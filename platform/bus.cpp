/*
 * Routes port reads and writes to the mapped devices, answers the interrupt controller's two ports
 * itself, and calls interrupt handlers. A rising line latches a bit in requests_; deliverPending
 * moves it to inService_ and runs the vector's handler, and the end-of-interrupt command clears it
 * again. Writes, line changes and the end of the last guard each try delivery, since any of them
 * may release a waiting request.
 */
#include "platform/bus.h"

#include <algorithm>

namespace korv {

namespace {
constexpr uint16_t kPicCommand = 0x20;
constexpr uint16_t kPicMask = 0x21;
constexpr uint8_t kNonSpecificEoi = 0x20;
constexpr uint8_t kIrqVectorBase = 0x08;
}  // namespace

Bus::Bus() = default;

uint8_t Bus::in(uint16_t port) {
  if (port == kPicMask) return picMask_;
  if (port == kPicCommand) return requests_;  // IRR, as the 8259 answers after reset
  for (const Mapping& m : mappings_) {
    if (port >= m.base && port < m.base + m.size) return m.device->readPort(static_cast<uint16_t>(port - m.base));
  }
  return 0xFF;
}

void Bus::out(uint16_t port, uint8_t value) {
  if (port == kPicMask) {
    picMask_ = value;
  } else if (port == kPicCommand) {
    if (value == kNonSpecificEoi) {
      // Clears the highest-priority line in service.
      for (int irq = 0; irq < 8; ++irq) {
        if (inService_ & (1u << irq)) {
          inService_ = static_cast<uint8_t>(inService_ & ~(1u << irq));
          break;
        }
      }
      ++eoiCount_;
    }
  } else {
    for (const Mapping& m : mappings_) {
      if (port >= m.base && port < m.base + m.size) {
        m.device->writePort(static_cast<uint16_t>(port - m.base), value);
        break;
      }
    }
  }
  // Inside a handler this does nothing, because inHandler_ is set; the deliverPending loop that
  // called the handler picks up what the write released.
  deliverPending();
}

void Bus::mapDevice(uint16_t base, uint16_t size, IoDevice* device) {
  // A device has one range at a time, so mapping it again moves it.
  unmapDevice(device);
  mappings_.push_back(Mapping{base, size, device});
}

void Bus::unmapDevice(IoDevice* device) {
  mappings_.erase(std::remove_if(mappings_.begin(), mappings_.end(),
                                 [device](const Mapping& m) { return m.device == device; }),
                  mappings_.end());
}

IoDevice* Bus::deviceAt(uint16_t port) const {
  for (const Mapping& m : mappings_) {
    if (port >= m.base && port < m.base + m.size) return m.device;
  }
  return nullptr;
}

void Bus::callInterrupt(uint8_t number) {
  if (const InterruptHandler& handler = vectors_[number]) handler();
}

void Bus::enableInterrupts() {
  if (disabledDepth_ > 0) --disabledDepth_;
  if (disabledDepth_ == 0) deliverPending();
}

void Bus::setIrqLine(int irq, bool level) {
  if (irq < 0 || irq > 7) return;
  uint8_t bit = static_cast<uint8_t>(1u << irq);
  bool was = lineLevels_ & bit;
  if (level) {
    lineLevels_ |= bit;
    if (!was) requests_ |= bit;  // the PC's 8259 is edge-triggered
  } else {
    // Lowering the line does not withdraw a latched request; it makes the next rise count as an
    // edge.
    lineLevels_ = static_cast<uint8_t>(lineLevels_ & ~bit);
  }
  deliverPending();
}

ReceivedBlockSink* Bus::receivedBlockSink(int irq) const {
  if (irq < 0 || irq > 7 || !interruptsEnabled() || requests_ != 0) return nullptr;
  const uint8_t bit = static_cast<uint8_t>(1u << irq);
  // A line in service holds back itself and every lower one (deliverPending).
  if ((picMask_ & bit) || (inService_ & static_cast<uint8_t>((bit << 1) - 1))) return nullptr;
  const uint8_t vector = static_cast<uint8_t>(kIrqVectorBase + irq);
  return vectors_[vector] ? sinks_[vector] : nullptr;
}

void Bus::deliverPending() {
  while (interruptsEnabled() && requests_) {
    int chosen = -1;
    for (int irq = 0; irq < 8; ++irq) {
      uint8_t bit = static_cast<uint8_t>(1u << irq);
      if (inService_ & bit) break;  // a line in service holds back itself and every lower one
      if ((requests_ & bit) && !(picMask_ & bit)) {
        chosen = irq;
        break;
      }
    }
    // What remains is masked or held back and stays latched for a later call.
    if (chosen < 0) return;
    uint8_t bit = static_cast<uint8_t>(1u << chosen);
    // Cleared before the handler runs, so a new edge during it is latched and not lost.
    requests_ = static_cast<uint8_t>(requests_ & ~bit);
    inService_ |= bit;
    inHandler_ = true;
    // Called in place: a handler does not replace its own vector while it runs.
    const InterruptHandler& handler = vectors_[kIrqVectorBase + chosen];
    if (handler) {
      handler();
    } else {
      // No handler installed: the BIOS's default just acknowledges.
      inService_ = static_cast<uint8_t>(inService_ & ~bit);
    }
    inHandler_ = false;
  }
}

}  // namespace korv
