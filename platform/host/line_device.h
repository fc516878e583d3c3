#pragma once
// A host serial device (/dev/ttyS0, /dev/ttyUSB0, ...) as the line: raw mode; bit rate, data bits,
// parity and stop bits from the UART's divisor and line control register; DTR and RTS out and
// DCD, CTS, DSR, RI in through the tty's modem-control calls; break while the break bit is set.
//
// Like the PC's serial port it cannot hold data back for a slow program: what the device delivers
// goes on to the UART (and the driver's ring drops what does not fit, as on the PC). A device
// without modem-control lines (a pseudo-terminal) reports DCD, CTS and DSR on.

#include <termios.h>

#include <string>

#include "platform/line.h"

namespace korv {

// The termios control flags (size, parity, stop bits) for a line format; the speed is set apart.
tcflag_t lineControlFlags(const LineFormat& format);
// The termios speed for a bit rate (the nearest standard rate at or below it).
speed_t lineSpeed(uint32_t bitRate);

class DeviceLine : public LineBackend {
 public:
  explicit DeviceLine(std::string path);
  ~DeviceLine() override;

  bool isOpen() const { return fd_ >= 0; }
  const std::string& error() const { return error_; }

  void transmit(uint8_t byte) override;
  bool receive(uint8_t& byte, bool rts) override;
  ModemLines modemLines() const override { return lines_; }
  void setControlLines(bool dtr, bool rts) override;
  void setBreak(bool on) override;
  void setLineFormat(const LineFormat& format) override;
  const LineFormat& format() const { return format_; }
  int waitFd() const override { return fd_; }
  void service(uint64_t nowMicros, bool fdReady) override;

 private:
  void readSome();
  void refreshLines(uint64_t now);

  std::string path_;
  std::string error_;
  int fd_ = -1;
  uint8_t buffer_[4096];
  size_t bufferHead_ = 0, bufferSize_ = 0;
  ModemLines lines_{};
  LineFormat format_{};
  uint64_t linesCheckedAt_ = 0;
  bool hasModemLines_ = true;
};

}  // namespace korv
