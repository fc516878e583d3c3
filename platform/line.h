#pragma once
// The line side of a serial port: what sits behind a UART (the built-in modem, a host serial
// device, a TCP connection, a child process, a test's scripted remote).
//
// The UART pulls received bytes from its backend one at a time, only when its receive register is
// free (or, while the driver's handler takes them in blocks, as many as its ring has room for), so a backend that can wait (a socket, a pipe) keeps the bytes that the program is not
// ready for and lets the sender push back. Backends that can hold data also hold it while RTS is
// off: the driver drops RTS when its receive ring is nearly full. A real serial line reads what
// the device gives it and cannot hold it, as on the PC.
//
// All calls come from the program's one thread: the UART calls the backend from its register
// accesses and from its EventSource::service step.

#include <cstddef>
#include <cstdint>

namespace korv {

// Modem-status inputs of the UART.
struct ModemLines {
  bool dcd = false, cts = false, dsr = false, ri = false;
  bool operator==(const ModemLines&) const = default;
};

// What the line control and divisor registers say, as a backend needs it.
struct LineFormat {
  uint16_t divisor = 12;  // 115200 / divisor bits per second (0 is taken as 65536)
  int dataBits = 8;       // 5 to 8
  char parity = 'N';      // N, O, E, M (mark), S (space)
  int stopBits = 1;       // 1 or 2
  uint32_t bitRate() const { return 115200u / (divisor == 0 ? 65536u : divisor); }
  // Bit times of one character on the wire: start, data, parity, stop.
  int bitsPerCharacter() const { return 1 + dataBits + (parity == 'N' ? 0 : 1) + stopBits; }
  bool operator==(const LineFormat&) const = default;
};

class LineBackend {
 public:
  virtual ~LineBackend() = default;

  // A byte the UART sent.
  virtual void transmit(uint8_t byte) = 0;
  // The next received byte, when one is ready now; false when none. `rts` is the UART's RTS
  // output: a backend that can hold data gives nothing while it is off.
  virtual bool receive(uint8_t& byte, bool rts) = 0;
  // Up to `max` received bytes into `out`, the count returned: exactly what as many calls of
  // receive() with the same `rts` would give, stopping at the first that gives nothing. A backend
  // holding its bytes in a queue hands them over in one copy.
  virtual size_t receiveBlock(uint8_t* out, size_t max, bool rts) {
    size_t n = 0;
    while (n < max && receive(out[n], rts)) ++n;
    return n;
  }
  virtual ModemLines modemLines() const = 0;

  // UART outputs; called when they change (and once when the backend is attached).
  virtual void setControlLines(bool /*dtr*/, bool /*rts*/) {}
  virtual void setBreak(bool /*on*/) {}
  virtual void setLineFormat(const LineFormat& /*format*/) {}

  // Event-source side, passed through by the UART (see machine.h EventSource).
  virtual int waitFd() const { return -1; }
  virtual short waitEvents() const { return 1; /* POLLIN */ }
  virtual uint64_t nextDeadline() const { return UINT64_MAX; }
  virtual void service(uint64_t /*nowMicros*/, bool /*fdReady*/) {}
};

}  // namespace korv
