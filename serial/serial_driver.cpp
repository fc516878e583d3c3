/*
 * Drives a PC serial port through its UART registers, with rx_ and tx_ as the two rings between
 * the main program and the interrupt handler. openPort hooks the vector and enables the
 * interrupts; from then on handleInterrupt stores received bytes and sends queued ones, while the
 * program takes, queues and flushes inside InterruptsDisabled guards. RTS follows how full the
 * receive ring is, and CTS turns the transmit interrupt on and off. Reads of the modem status pass
 * through readModemStatus, so a loss of carrier found by either side empties the transmit queue.
 */
#include "serial/serial_driver.h"

#include <algorithm>

#include "platform/machine.h"

namespace korv {
namespace {

struct PortEntry {
  uint16_t base;
  int irq;
  uint8_t vector;
};
// COM1 and COM3 share one vector, COM2 and COM4 the other, which is why startBellWatch can choose
// by odd or even port number.
constexpr PortEntry kPorts[4] = {{0x3F8, 4, 0x0C}, {0x2F8, 3, 0x0B}, {0x3E8, 4, 0x0C}, {0x2E8, 3, 0x0B}};

// Register offsets from the base address.
constexpr uint16_t kData = 0, kIer = 1, kIir = 2, kLcr = 3, kMcr = 4, kLsr = 5, kMsr = 6;
constexpr uint16_t kPicCommand = 0x20, kPicMask = 0x21;
constexpr uint8_t kEndOfInterrupt = 0x20;

constexpr uint8_t kIerReceive = 0x01, kIerTransmit = 0x02, kIerModem = 0x08;
constexpr uint8_t kMcrDtr = 0x01, kMcrRts = 0x02, kMcrOut2 = 0x08;
constexpr uint8_t kLcrBreak = 0x40, kLcrDlab = 0x80;
constexpr uint8_t kLsrTransmitEmpty = 0x20;
constexpr uint8_t kMsrDeltaCts = 0x01, kMsrCts = 0x10, kMsrDcd = 0x80;

constexpr uint8_t kLineControlByParity[5] = {0x03, 0x1A, 0x0A, 0x3A, 0x2A};

// Receive flow control: RTS goes off when the ring is this full and on again once the program has
// taken it down to the low mark. Backends that can hold bytes (network connections, a modem
// with hardware flow control on a real line) stop sending meanwhile instead of losing data; the
// margin covers the byte in the UART and one the backend may already have in hand.
constexpr uint16_t kReceiveHighWater = SerialDriver::kReceiveRingSize - 256;
constexpr uint16_t kReceiveLowWater = SerialDriver::kReceiveRingSize / 2;

uint16_t nextPosition(uint16_t position, size_t size) {
  return position >= size ? 1 : static_cast<uint16_t>(position + 1);
}

}  // namespace

SerialDriver::SerialDriver(Machine& machine) : machine_(machine), bus_(machine.bus()) {}

SerialDriver::~SerialDriver() {
  // The watch sits on top of the driver's vector, so it comes off first; the other way round it
  // would put back a handler of the destroyed driver.
  stopBellWatch();
  closePort();
}

uint8_t SerialDriver::in(uint16_t offset) { return bus_.in(static_cast<uint16_t>(base_ + offset)); }
void SerialDriver::out(uint16_t offset, uint8_t value) {
  bus_.out(static_cast<uint16_t>(base_ + offset), value);
}

uint16_t SerialDriver::openPort(uint16_t port) {
  if (installed_) return kOpenAlreadyOpen;
  if (port < 1 || port > 4) return kOpenBadPort;
  const PortEntry& entry = kPorts[port - 1];
  base_ = entry.base;
  vector_ = entry.vector;
  irqBit_ = static_cast<uint8_t>(1u << entry.irq);

  savedIer_ = in(kIer);
  out(kIer, 0);
  if (in(kIer) != 0) return kOpenNoUart;

  {
    InterruptsDisabled guard(bus_);
    savedPicMask_ = bus_.in(kPicMask);
    bus_.out(kPicMask, savedPicMask_ | irqBit_);
  }
  flushTransmit();
  // installed_ is still false, so a hold left from an earlier opening is forgotten without a write
  // to the modem control register.
  flushReceive();
  savedVector_ = bus_.getVector(vector_);
  bus_.setVector(vector_, [this] { handleInterrupt(); }, this);
  installed_ = true;
  port_ = port;
  sendStalled_ = false;
  receiveHeld_ = false;
  // Set directly, not through noteCarrier, so that reopening during a call does not count as a
  // carrier drop.
  carrierOn_ = false;
  carrierKnown_ = false;

  // This also clears the divisor latch bit; with it set, the write to kIer below would land in the
  // divisor.
  out(kLcr, 0x03);
  {
    InterruptsDisabled guard(bus_);
    savedMcr_ = in(kMcr);
    // DTR stays as it was found, so opening the port does not hang up a call; OUT2 lets the UART's
    // interrupt reach the 8259.
    out(kMcr, static_cast<uint8_t>((savedMcr_ & kMcrDtr) | kMcrRts | kMcrOut2));
  }
  out(kIer, kIerReceive | kIerModem);
  {
    InterruptsDisabled guard(bus_);
    bus_.out(kPicMask, bus_.in(kPicMask) & static_cast<uint8_t>(~irqBit_));
  }
  return kOpenInstalled;
}

void SerialDriver::closePort() {
  if (!installed_) return;
  installed_ = false;
  out(kMcr, static_cast<uint8_t>((savedMcr_ | kMcrDtr) & ~kMcrRts));
  out(kIer, savedIer_);
  {
    InterruptsDisabled guard(bus_);
    uint8_t mask = bus_.in(kPicMask);
    // Only this port's bit comes from the saved mask: with irqBit_ 0x10, a current mask of 0x0C
    // and a saved one of 0xB8, 0x1C is written.
    mask = static_cast<uint8_t>((mask & ~irqBit_) | (savedPicMask_ & irqBit_));
    bus_.out(kPicMask, mask);
  }
  bus_.setVector(vector_, savedVector_);
  savedVector_ = nullptr;
  port_ = 0;
}

void SerialDriver::setBaudRate(uint16_t rate) {
  if (!installed_) return;
  // Rate 1 would give 115200, too large for the 16-bit divisor; rate 2 gives 57600, and 2400 gives
  // 48.
  if (rate < 2) rate = 2;
  uint16_t divisor = static_cast<uint16_t>(115200u / rate);
  // While the latch bit is set, offsets 0 and 1 are the divisor bytes, so an interrupt here would
  // read a divisor byte as received data.
  InterruptsDisabled guard(bus_);
  uint8_t lcr = in(kLcr);
  out(kLcr, lcr | kLcrDlab);
  out(kData, static_cast<uint8_t>(divisor & 0xFF));
  out(kIer, static_cast<uint8_t>(divisor >> 8));
  out(kLcr, lcr & static_cast<uint8_t>(~kLcrDlab));
}

void SerialDriver::setLineFormat(int parity, int stopBits) {
  if (!installed_) return;
  if (parity < 0 || parity > 4) parity = 0;  // callers pass 0 to 4; anything else means "none"
  uint8_t value = kLineControlByParity[parity];
  if (stopBits == 2) value |= 0x04;
  InterruptsDisabled guard(bus_);
  out(kLcr, static_cast<uint8_t>((in(kLcr) & kLcrBreak) | value));
}

bool SerialDriver::trySendChar(uint8_t byte) {
  if (!installed_) return false;
  InterruptsDisabled guard(bus_);
  if (txCount_ >= kTransmitQueueSize) return false;
  tx_[txWrite_ - 1] = byte;
  txWrite_ = nextPosition(txWrite_, kTransmitQueueSize);
  ++txCount_;
  sendStalled_ = false;
  // No byte is written from here: enabling the transmit interrupt makes the UART ask for one. With
  // CTS off the byte waits until onModemStatus sees CTS come on.
  if (readModemStatus() & kMsrCts) out(kIer, in(kIer) | kIerTransmit);
  return true;
}

bool SerialDriver::sendChar(uint8_t byte) {
  if (!installed_) return false;
  if (txCount_ >= kTransmitQueueSize) {
    if (sendStalled_) return false;
    const uint32_t drops = carrierDrops_;
    uint64_t start = machine_.nowMicros();
    while (installed_ && txCount_ >= kTransmitQueueSize) {
      if (machine_.nowMicros() - start >= kSendStallMicros) {
        sendStalled_ = true;
        return false;
      }
      machine_.idle();
    }
    // The call this byte waited for has ended, and the queue went with it.
    if (carrierDrops_ != drops) return false;
  }
  return trySendChar(byte);
}

void SerialDriver::sendString(std::string_view text) {
  const uint32_t drops = carrierDrops_;
  for (char c : text) {
    if (carrierDrops_ != drops) return;
    sendChar(static_cast<uint8_t>(c));
  }
}

bool SerialDriver::takeByte(uint8_t& byte) {
  if (!installed_ || rxCount_ == 0) return false;
  InterruptsDisabled guard(bus_);
  byte = rx_[rxRead_ - 1];
  rxRead_ = nextPosition(rxRead_, kReceiveRingSize);
  --rxCount_;
  if (receiveHeld_ && rxCount_ <= kReceiveLowWater) updateFlowControl();
  return true;
}

void SerialDriver::putBackReceived(const uint8_t* data, size_t size) {
  if (!installed_) return;
  InterruptsDisabled guard(bus_);
  // Goes backwards, so the last byte lands just before the oldest waiting one: with rxRead_ 1, two
  // bytes go to positions 16000 and 15999.
  for (size_t i = size; i > 0 && rxCount_ < kReceiveRingSize; --i) {
    rxRead_ = rxRead_ == 1 ? static_cast<uint16_t>(kReceiveRingSize) : static_cast<uint16_t>(rxRead_ - 1);
    rx_[rxRead_ - 1] = data[i - 1];
    ++rxCount_;
  }
  if (rxCount_ >= kReceiveHighWater) updateFlowControl();
}

std::span<const uint8_t> SerialDriver::receivedBlock() const {
  if (!installed_ || rxCount_ == 0) return {};
  const size_t first = rxRead_ - 1u;
  return {rx_.data() + first, std::min<size_t>(rxCount_, kReceiveRingSize - first)};
}

void SerialDriver::takeReceived(size_t count) {
  if (!installed_) return;
  InterruptsDisabled guard(bus_);
  count = std::min<size_t>(count, rxCount_);
  rxRead_ = static_cast<uint16_t>((rxRead_ - 1u + count) % kReceiveRingSize + 1u);
  rxCount_ = static_cast<uint16_t>(rxCount_ - count);
  if (receiveHeld_ && rxCount_ <= kReceiveLowWater) updateFlowControl();
}

std::string SerialDriver::recentlyTaken(size_t count) const {
  // Unread bytes fill rxCount_ slots, so only the rest can still hold taken ones. With rxRead_ 3
  // and a count of 5 the copy starts at index 15997 and wraps to end at index 1.
  count = std::min<size_t>(count, kReceiveRingSize - rxCount_);
  std::string bytes(count, '\0');
  // Slot rxRead_ - 1 (counted from 1) is the newest byte taken.
  size_t index = (rxRead_ - 1u + kReceiveRingSize - count) % kReceiveRingSize;
  for (size_t i = 0; i < count; ++i, index = index + 1 == kReceiveRingSize ? 0 : index + 1) {
    bytes[i] = static_cast<char>(rx_[index]);
  }
  return bytes;
}

uint8_t SerialDriver::receiveChar() {
  uint8_t byte = 0;
  return takeByte(byte) ? byte : 0;
}

bool SerialDriver::carrierDetected() { return installed_ && (readModemStatus() & kMsrDcd) != 0; }

bool SerialDriver::readCarrier() {
  carrierKnown_ = true;
  return (readModemStatus() & kMsrDcd) != 0;
}

uint8_t SerialDriver::readModemStatus() {
  uint8_t msr = in(kMsr);
  noteCarrier((msr & kMsrDcd) != 0);
  return msr;
}

void SerialDriver::noteCarrier(bool on) {
  if (carrierOn_ == on) return;
  carrierOn_ = on;
  if (on) return;
  ++carrierDrops_;
  InterruptsDisabled guard(bus_);
  emptyTransmitQueue();
}

void SerialDriver::dropDtr() {
  if (!installed_) return;
  // updateFlowControl changes RTS in the same register from the interrupt handler; an interrupt
  // between this read and write would have its change undone.
  InterruptsDisabled guard(bus_);
  out(kMcr, in(kMcr) & static_cast<uint8_t>(~kMcrDtr));
}

void SerialDriver::raiseDtr() {
  if (!installed_) return;
  InterruptsDisabled guard(bus_);
  out(kMcr, in(kMcr) | kMcrDtr);
}

void SerialDriver::sendBreak() {
  if (!installed_) return;
  uint8_t lcr = in(kLcr);
  out(kLcr, lcr | kLcrBreak);
  machine_.timer().delay(100);
  out(kLcr, lcr);
}

void SerialDriver::flushReceive() {
  InterruptsDisabled guard(bus_);
  rxWrite_ = rxRead_ = 1;
  rxCount_ = 0;
  if (receiveHeld_) updateFlowControl();
}

void SerialDriver::flushTransmit() {
  InterruptsDisabled guard(bus_);
  emptyTransmitQueue();
}

void SerialDriver::emptyTransmitQueue() {
  txWrite_ = txRead_ = 1;
  txCount_ = 0;
  sendStalled_ = false;
}

// Called with interrupts disabled, when the ring crosses a mark.
void SerialDriver::updateFlowControl() {
  if (!installed_) {
    receiveHeld_ = false;
    return;
  }
  // The low mark is checked by the callers: with 15000 bytes this alone would already turn RTS
  // back on.
  bool hold = rxCount_ >= kReceiveHighWater;
  if (hold == receiveHeld_) return;
  receiveHeld_ = hold;
  uint8_t mcr = in(kMcr);
  out(kMcr, hold ? static_cast<uint8_t>(mcr & ~kMcrRts) : static_cast<uint8_t>(mcr | kMcrRts));
}

void SerialDriver::handleInterrupt() {
  for (int guard = 0; guard < 64; ++guard) {  // a stuck identification register cannot hang us
    uint8_t iir = in(kIir);
    // Bit 0 set means no cause is pending. The loop goes on until then because the 8259 takes
    // edges, and a cause left pending would keep the line high with no new edge.
    if (iir & 0x01) break;
    switch ((iir >> 1) & 0x03) {
      case 2: onReceivedData(); break;
      case 1: onTransmitEmpty(); break;
      case 0: onModemStatus(); break;
      case 3: (void)in(kLsr); break;  // line errors are not reported
    }
  }
  bus_.out(kPicCommand, kEndOfInterrupt);
}

size_t SerialDriver::receivedRoom() const {
  // Below the high mark a byte only goes in, up to the one that reaches the mark and drops RTS;
  // once RTS is off, every byte that fits only goes in.
  if (receiveHeld_) return kReceiveRingSize - rxCount_;
  // An empty ring takes 15743 bytes; at 15743 the room is 0, so the next byte goes through
  // onReceivedData, which switches RTS.
  return rxCount_ + 1u < kReceiveHighWater ? kReceiveHighWater - 1u - rxCount_ : 0;
}

void SerialDriver::storeReceived(const uint8_t* bytes, size_t count) {
  count = std::min(count, receivedRoom());
  const size_t at = rxWrite_ - 1u;
  // A block that passes the ring's end is copied in two parts: five bytes at position 15999 put
  // two at the end and three at the start, leaving rxWrite_ at 4.
  const size_t first = std::min(count, kReceiveRingSize - at);
  std::copy_n(bytes, first, rx_.data() + at);
  std::copy_n(bytes + first, count - first, rx_.data());
  rxWrite_ = static_cast<uint16_t>((at + count) % kReceiveRingSize + 1u);
  rxCount_ = static_cast<uint16_t>(rxCount_ + count);
}

void SerialDriver::onReceivedData() {
  uint8_t byte = in(kData);
  if (rxCount_ >= kReceiveRingSize) return;  // ring full: the byte is dropped
  rx_[rxWrite_ - 1] = byte;
  rxWrite_ = nextPosition(rxWrite_, kReceiveRingSize);
  ++rxCount_;
  if (!receiveHeld_ && rxCount_ >= kReceiveHighWater) updateFlowControl();
}

void SerialDriver::onTransmitEmpty() {
  // Read first: carrier found gone empties the queue.
  const bool clearToSend = (readModemStatus() & kMsrCts) != 0;
  if (txCount_ != 0 && clearToSend) {
    if (in(kLsr) & kLsrTransmitEmpty) {
      out(kData, tx_[txRead_ - 1]);
      txRead_ = nextPosition(txRead_, kTransmitQueueSize);
      --txCount_;
    }
    // The transmit interrupt stays on after the last byte; the next one finds the queue empty and
    // turns it off below.
    return;
  }
  out(kIer, in(kIer) & static_cast<uint8_t>(~kIerTransmit));
}

void SerialDriver::onModemStatus() {
  uint8_t msr = readModemStatus();
  if (!(msr & kMsrDeltaCts)) return;
  uint8_t ier = in(kIer);
  out(kIer, (msr & kMsrCts) ? (ier | kIerTransmit) : static_cast<uint8_t>(ier & ~kIerTransmit));
}

void SerialDriver::startBellWatch(int comPort) {
  // A second start would save the watch's own handler as the next one, and the chain would call
  // itself without end.
  if (bellWatchOn_) return;
  bellVector_ = (comPort % 2 == 1) ? 0x0C : 0x0B;
  bellSavedVector_ = bus_.getVector(bellVector_);
  bellSavedSink_ = bus_.vectorSink(bellVector_);
  bus_.setVector(bellVector_, [this] { bellWatchInterrupt(); });
  bellWatchOn_ = true;
}

void SerialDriver::stopBellWatch() {
  if (!bellWatchOn_) return;
  bus_.setVector(bellVector_, bellSavedVector_, bellSavedSink_);
  bellSavedVector_ = nullptr;
  bellSavedSink_ = nullptr;
  bellWatchOn_ = false;
}

void SerialDriver::bellWatchInterrupt() {
  // The byte is taken before the chained handler stores the new one, so with an empty ring a bell
  // is written at the following interrupt.
  if (receiveChar() == 7) machine_.screen().write(static_cast<uint8_t>(7));
  if (bellSavedVector_) {
    InterruptHandler next = bellSavedVector_;  // the chained handler may unhook us
    next();
  }
}

uint16_t SerialDriver::reopenPort(const PortSettings& settings) {
  closePort();
  int port = settings.activePort;
  // The range is checked on the int, since 65537 would turn into port 1 in the cast.
  uint16_t result = (port < 1 || port > 4) ? kOpenBadPort : openPort(static_cast<uint16_t>(port));
  if (result == kOpenInstalled) {
    raiseDtr();
    setBaudRate(settings.baudRate);
    setLineFormat(settings.parity, settings.stopBits == 2 ? 2 : 1);
  }
  return result;
}

std::string openFailureMessage(uint16_t result, int port) {
  switch (result) {
    case kOpenInstalled: return {};
    case kOpenBadPort: return "Invalid port number: " + std::to_string(port);
    case kOpenNoUart: return "No hardware for port " + std::to_string(port);
    case kOpenAlreadyOpen: return "Driver already installed";
    default: return "Unexpected com port install error " + std::to_string(result);
  }
}

}  // namespace korv
