#pragma once
// An 8250 UART on the bus: the eight registers at base+0 to base+7, its interrupt output on an
// 8259 line (reaching the controller only while OUT2 is set, as on the PC's serial cards), and a
// line backend behind it.
//
// Registers: receive buffer / transmit holding (divisor low while the latch bit is set), interrupt
// enable (divisor high), interrupt identification, line control, modem control, line status,
// modem status, scratch. Interrupt priorities as the 8250's: line status, received data, transmit
// holding register empty, modem status. Reading the identification register while it shows
// "transmit holding empty" clears that cause; reading the line status or modem status clears its
// cause; reading the receive buffer clears "data ready". In loopback (modem control bit 4) sent
// bytes come back as received bytes and the outputs DTR, RTS, OUT1, OUT2 show as DSR, CTS, RI, DCD.
//
// Sending takes no time: a byte written goes to the backend at once. Receiving happens in the
// machine's service step: the UART takes a byte from the backend whenever its receive buffer is
// empty, raises its interrupt, lets the machine deliver it and goes on while the program's handler
// keeps taking them (a few thousand per step at most). With pacing on, it takes at most one byte
// per character time of the programmed bit rate, as a real line would deliver them.

#include <memory>

#include "platform/bus.h"
#include "platform/line.h"
#include "platform/machine.h"

namespace korv {

class Uart : public IoDevice, public EventSource {
 public:
  // `irq` is the 8259 line (4 or 3). The UART adds itself to the machine's event sources.
  Uart(Machine& machine, int irq, std::shared_ptr<LineBackend> line, bool paceReceive = false);
  ~Uart() override;
  Uart(const Uart&) = delete;
  Uart& operator=(const Uart&) = delete;

  uint8_t readPort(uint16_t offset) override;
  void writePort(uint16_t offset, uint8_t value) override;

  int waitFd() const override;
  short waitEvents() const override;
  uint64_t nextDeadline() const override;
  void service(uint64_t nowMicros, bool fdReady) override;

  LineBackend& line() { return *line_; }
  const LineFormat& format() const { return format_; }
  uint8_t modemControl() const { return mcr_; }

  // Per service step, so one step cannot starve the program's main loop for long.
  static constexpr int kBytesPerService = 8192;

 private:
  void receiveFromLine(uint64_t nowMicros);
  void refreshModemStatus();
  void updateInterrupt();
  void formatChanged();
  void controlChanged();
  ModemLines inputs() const;

  Machine& machine_;
  Bus& bus_;
  int irq_;
  std::shared_ptr<LineBackend> line_;
  bool pace_;

  uint8_t rbr_ = 0, ier_ = 0, lcr_ = 0, mcr_ = 0, scratch_ = 0;
  uint8_t dll_ = 12, dlm_ = 0;
  bool dataReady_ = false, overrun_ = false;
  bool threPending_ = false;
  uint8_t msrDelta_ = 0;
  ModemLines lastLines_{};
  bool irqLevel_ = false;
  LineFormat format_{};
  uint64_t nextReceiveAt_ = 0;
  uint64_t characterMicros_ = 0;
  bool lineHadData_ = false;
  bool inService_ = false;
  bool formatAnnounced_ = false;
};

}  // namespace korv
