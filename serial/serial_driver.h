#pragma once
// The interrupt-driven driver for one 8250 UART on COM1 to COM4.
//
// It owns the port's interrupt vector and its 8259 line while installed, fills a 16000-byte
// receive ring from its interrupt handler, sends through a 16-byte transmit queue that the handler
// drains, stops and restarts transmission on CTS, and offers carrier detection, DTR and break.
// Everything goes through the machine's ports and interrupt vectors, so the same code drives the
// emulated UART of any line backend.
//
// Positions and counts are shared with the interrupt handler; every main-program change to them
// happens inside an InterruptsDisabled guard. The driver is one object per program: construct it
// on the program's Machine and keep it for the program's life; the destructor closes the port if
// the program's shutdown handler did not.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/bus.h"

namespace korv {

class Machine;

// Result codes of openPort.
constexpr uint16_t kOpenInstalled = 0;
constexpr uint16_t kOpenBadPort = 1;       // port number not 1 to 4
constexpr uint16_t kOpenNoUart = 2;        // nothing answers at the port's address
constexpr uint16_t kOpenAlreadyOpen = 3;   // the driver is already installed

// What reopenPort takes from the program's settings (the Settings fields of the same names).
struct PortSettings {
  int activePort = 1;      // 1 to 4 (other values are reported by reopenPort)
  uint16_t baudRate = 2400;
  int parity = 0;          // 0 none/8 bits, 1 even, 2 odd, 3 space, 4 mark (7 bits)
  int stopBits = 1;        // 2 means two stop bits, anything else one
};

// The line a failed port opening shows ("Invalid port number: 5", "No hardware for port 2", ...);
// empty for kOpenInstalled.
[[nodiscard]] std::string openFailureMessage(uint16_t result, int port);

class SerialDriver : private ReceivedBlockSink {
 public:
  static constexpr size_t kReceiveRingSize = 16000;
  static constexpr size_t kTransmitQueueSize = 16;
  // How long sendChar waits for room in a full transmit queue that does not drain (CTS held off
  // for good) before it drops the byte; once it has given up, later calls drop at once until the
  // queue moves again, so a dead line cannot hang a long sendString.
  static constexpr uint64_t kSendStallMicros = 10'000'000;

  explicit SerialDriver(Machine& machine);
  ~SerialDriver() override;
  SerialDriver(const SerialDriver&) = delete;
  SerialDriver& operator=(const SerialDriver&) = delete;

  // Installs the driver on COM`port`: kOpenInstalled, kOpenBadPort, kOpenNoUart or
  // kOpenAlreadyOpen. Sets neither bit rate nor line format.
  [[nodiscard]] uint16_t openPort(uint16_t port);
  // Removes the driver and gives back what openPort saved; DTR is left on. Nothing when closed.
  void closePort();
  // Divisor 115200 / rate (rates below 2 count as 2).
  void setBaudRate(uint16_t rate);
  // Parity code 0 to 4 and 1 or 2 stop bits; the break bit is kept.
  void setLineFormat(int parity, int stopBits);
  // Queues one byte; waits while the queue is full. Returns false when the byte was not queued
  // (not installed, the queue stayed full for kSendStallMicros, or the call it waited for ended).
  bool sendChar(uint8_t byte);
  // sendChar for each character; the rest of the text is dropped when the call ends meanwhile.
  void sendString(std::string_view text);
  // The oldest received byte, or 0 when none waits (a received NUL is therefore lost).
  uint8_t receiveChar();
  // True while installed and the modem status shows DCD.
  bool carrierDetected();
  // The same as the modem-status interrupt last latched it, for a caller that asks for every
  // received character: no register read while that interrupt is sure to have run, so a change on
  // the line shows from the machine's next service step on (when the UART looks at the line).
  bool carrierLatched() {
    if (!installed_) return false;
    // A carrier change the UART sees raises the modem-status interrupt, whose handler reads the
    // register: while that handler is the installed one and no interrupt of the port waits to be
    // delivered, the value it latched is what a read found at the UART's last look at the line.
    const bool latched = carrierKnown_ && bus_.vectorSink(vector_) == this && bus_.interruptsEnabled() &&
                         ((bus_.picRequests() | bus_.picInService() | bus_.picMask()) & irqBit_) == 0;
    return latched ? carrierOn_ : readCarrier();
  }
  // How often carrier has gone since the driver was made. Whatever was still queued for sending
  // when it went is dropped then: it was meant for the call, and would otherwise reach the
  // modem's command mode. A caller that holds bytes of its own (typed keys) compares the count.
  uint32_t carrierDrops() const { return carrierDrops_; }
  void dropDtr();
  void raiseDtr();
  // Holds a break on the line for 100 ms.
  void sendBreak();
  // Empty the ring or the queue (also when not installed).
  void flushReceive();
  void flushTransmit();

  // Around the DOS shell: a handler in front of the port's vector (0Ch for an odd `comPort`, 0Bh
  // for an even one) that takes one byte from the ring per interrupt and writes it to the screen
  // when it is a bell, then passes the interrupt on.
  void startBellWatch(int comPort);
  void stopBellWatch();

  // Closes, opens settings.activePort and programs it; on failure leaves the driver closed.
  // Returns the openPort result (kOpenBadPort for a port number outside 1 to 4); the caller shows
  // openFailureMessage of it, as the driver writes nothing on the screen itself.
  uint16_t reopenPort(const PortSettings& settings);

  // For binary paths (file-transfer programs) and tests: state, a NUL-preserving take, and a
  // queueing send that never waits.
  bool installed() const { return installed_; }
  int port() const { return port_; }
  size_t receiveCount() const { return rxCount_; }
  size_t transmitCount() const { return txCount_; }
  bool takeByte(uint8_t& byte);
  bool trySendChar(uint8_t byte);
  // The received bytes from the oldest on, as far as they lie in one piece of the ring (NULs
  // included), for a reader that takes text in blocks; empty when none waits or not installed.
  std::span<const uint8_t> receivedBlock() const;
  // Takes the first `count` bytes of receivedBlock(), as that many takeByte calls would.
  void takeReceived(size_t count);
  // Puts taken bytes back in front of the ring, oldest first, as if they had never been taken (what
  // a transfer program was given but did not read). When the ring cannot hold them all, the oldest
  // of them are dropped.
  void putBackReceived(const uint8_t* data, size_t size);
  // Up to the last `count` bytes taken from the ring, oldest first: the ring keeps them until new
  // bytes land there, so a reader that wants to know what arrived lately (the recent received
  // words, worked out only when asked) needs no copy of every byte. Slots never written read as
  // NULs.
  std::string recentlyTaken(size_t count) const;

 private:
  // The handler's block side (bus.h): bytes that only go into the ring.
  size_t receivedRoom() const override;
  void storeReceived(const uint8_t* bytes, size_t count) override;
  void handleInterrupt();
  void onReceivedData();
  void onTransmitEmpty();
  void onModemStatus();
  void bellWatchInterrupt();
  void updateFlowControl();
  // Carrier from the modem-status register, which the latched value follows from then on.
  bool readCarrier();
  // Every read of the modem status goes through here, as reading it clears the change bits the
  // interrupt would have seen: whichever read finds carrier gone acts on it.
  uint8_t readModemStatus();
  void noteCarrier(bool on);
  void emptyTransmitQueue();
  uint8_t in(uint16_t offset);
  void out(uint16_t offset, uint8_t value);

  Machine& machine_;
  Bus& bus_;
  bool installed_ = false;
  int port_ = 0;
  uint16_t base_ = 0;
  uint8_t vector_ = 0;
  uint8_t irqBit_ = 0;
  uint8_t savedIer_ = 0, savedMcr_ = 0, savedPicMask_ = 0;
  InterruptHandler savedVector_;
  bool bellWatchOn_ = false;
  uint8_t bellVector_ = 0;
  InterruptHandler bellSavedVector_;
  ReceivedBlockSink* bellSavedSink_ = nullptr;

  // Positions count from 1 as the ring's classic layout does; slot i lives at index i - 1.
  std::array<uint8_t, kReceiveRingSize> rx_{};
  uint16_t rxWrite_ = 1, rxRead_ = 1, rxCount_ = 0;
  std::array<uint8_t, kTransmitQueueSize> tx_{};
  uint16_t txWrite_ = 1, txRead_ = 1, txCount_ = 0;
  bool sendStalled_ = false;
  bool receiveHeld_ = false;
  bool carrierOn_ = false;
  bool carrierKnown_ = false;  // carrierOn_ has been read since the port was opened
  uint32_t carrierDrops_ = 0;
};

}  // namespace korv
