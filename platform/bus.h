#pragma once
// The PC's interrupt and I/O machinery: the interrupt vector table, the interrupt flag (as a scoped
// guard), port I/O with devices mapped at port ranges, and the 8259 interrupt controller at
// 20h/21h.
//
// Everything runs on the program's one thread. A device raises its IRQ line; the request is
// delivered (the vector's handler called) at the next point where interrupts are enabled: after an
// OUT, when the last InterruptsDisabled guard ends, and in the machine's poll and idle steps. While
// a handler runs, interrupts are disabled, and an IRQ stays "in service" until the handler writes
// the end-of-interrupt command (20h to port 20h), as on the PC, so a handler that forgets it
// blocks its line and every lower-priority one.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace korv {

using InterruptHandler = std::function<void()>;

// What a serial port's interrupt handler may offer besides itself: taking received bytes in
// blocks with the same effect as one interrupt per byte. A handler offers it only for bytes that
// do nothing but go into its buffer (no flow-control mark crossed, none dropped): for those, an
// interrupt would read the identification register, the byte, the identification register again
// (nothing more pending) and acknowledge. The UART hands over bytes this way only when such an
// interrupt would be delivered at once and find no other cause (receivedBlockSink below).
class ReceivedBlockSink {
 public:
  virtual ~ReceivedBlockSink() = default;
  // How many bytes could come now that would each only be stored.
  virtual size_t receivedRoom() const = 0;
  // Stores `count` bytes (at most receivedRoom()), as that many interrupts would.
  virtual void storeReceived(const uint8_t* bytes, size_t count) = 0;
};

// A device on the I/O bus (for example an 8250 UART at 3F8h-3FFh).
class IoDevice {
 public:
  virtual ~IoDevice() = default;
  virtual uint8_t readPort(uint16_t offset) = 0;
  virtual void writePort(uint16_t offset, uint8_t value) = 0;
};

class Bus {
 public:
  Bus();

  // Port I/O. A port no device answers reads FFh (the open bus) and ignores writes.
  uint8_t in(uint16_t port);
  void out(uint16_t port, uint8_t value);
  // Maps a device at [base, base + size). The bus does not own it.
  void mapDevice(uint16_t base, uint16_t size, IoDevice* device);
  void unmapDevice(IoDevice* device);
  // The device that answers at a port, or nullptr.
  IoDevice* deviceAt(uint16_t port) const;

  // Interrupt vector table: 256 handlers, empty by default. Hooking code saves the old handler,
  // installs its own in front and calls the saved one to pass the interrupt on.
  InterruptHandler getVector(uint8_t number) const { return vectors_[number]; }
  // Installing a handler removes the block sink of the one it replaces: bytes then come one
  // interrupt each, to whatever is installed. `sink` belongs to `handler` and is passed along with
  // it by hooking code that saves and restores a vector.
  void setVector(uint8_t number, InterruptHandler handler, ReceivedBlockSink* sink = nullptr) {
    vectors_[number] = std::move(handler);
    sinks_[number] = sink;
  }
  ReceivedBlockSink* vectorSink(uint8_t number) const { return sinks_[number]; }
  // Software interrupt: calls the vector's handler at once (interrupts as they are).
  void callInterrupt(uint8_t number);

  // The interrupt flag. Nested guards count; delivery resumes when the last one ends.
  bool interruptsEnabled() const { return disabledDepth_ == 0 && !inHandler_; }
  void disableInterrupts() { ++disabledDepth_; }
  void enableInterrupts();

  // IRQ lines 0-7 of the 8259 (vectors 08h-0Fh). A rising edge latches a request.
  void setIrqLine(int irq, bool level);
  // Delivers latched, unmasked requests whose line is not in service, highest priority first.
  void deliverPending();
  // The sink of IRQ `irq`'s handler when a request raised on that line now would be delivered at
  // once and alone (interrupts enabled, the line unmasked, no request latched, no line of its
  // priority or higher in service); nullptr otherwise.
  ReceivedBlockSink* receivedBlockSink(int irq) const;
  // `count` bytes went to that sink: as many interrupts were delivered and acknowledged.
  void countBlockInterrupts(size_t count) { eoiCount_ += static_cast<int>(count); }

  // The 8259's state, for tests.
  uint8_t picMask() const { return picMask_; }
  uint8_t picInService() const { return inService_; }
  uint8_t picRequests() const { return requests_; }
  int endOfInterruptCount() const { return eoiCount_; }

 private:
  struct Mapping {
    uint16_t base, size;
    IoDevice* device;
  };
  std::array<InterruptHandler, 256> vectors_;
  std::array<ReceivedBlockSink*, 256> sinks_{};
  std::vector<Mapping> mappings_;
  int disabledDepth_ = 0;
  bool inHandler_ = false;
  uint8_t picMask_ = 0xB8;  // the BIOS leaves timer, keyboard, cascade and COM lines as DOS had them
  uint8_t requests_ = 0;
  uint8_t inService_ = 0;
  uint8_t lineLevels_ = 0;
  int eoiCount_ = 0;
};

// "Interrupts disabled" for a scope (CLI ... STI).
class InterruptsDisabled {
 public:
  explicit InterruptsDisabled(Bus& bus) : bus_(bus) { bus_.disableInterrupts(); }
  ~InterruptsDisabled() { bus_.enableInterrupts(); }
  InterruptsDisabled(const InterruptsDisabled&) = delete;
  InterruptsDisabled& operator=(const InterruptsDisabled&) = delete;

 private:
  Bus& bus_;
};

}  // namespace korv
