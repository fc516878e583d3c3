#include "platform/uart.h"

#include <algorithm>

namespace korv {
namespace {

constexpr uint8_t kIerReceive = 0x01, kIerTransmit = 0x02, kIerLineStatus = 0x04, kIerModem = 0x08;
constexpr uint8_t kMcrDtr = 0x01, kMcrRts = 0x02, kMcrOut1 = 0x04, kMcrOut2 = 0x08, kMcrLoop = 0x10;
constexpr uint8_t kLcrBreak = 0x40, kLcrDlab = 0x80;
constexpr uint8_t kLsrDataReady = 0x01, kLsrOverrun = 0x02, kLsrThre = 0x20, kLsrTemt = 0x40;

}  // namespace

Uart::Uart(Machine& machine, int irq, std::shared_ptr<LineBackend> line, bool paceReceive)
    : machine_(machine), bus_(machine.bus()), irq_(irq), line_(std::move(line)), pace_(paceReceive) {
  formatChanged();
  line_->setControlLines(false, false);
  lastLines_ = inputs();
  machine_.addEventSource(this);
}

Uart::~Uart() {
  machine_.removeEventSource(this);
  bus_.unmapDevice(this);
}

ModemLines Uart::inputs() const {
  if (mcr_ & kMcrLoop) {
    return ModemLines{(mcr_ & kMcrOut2) != 0, (mcr_ & kMcrRts) != 0, (mcr_ & kMcrDtr) != 0,
                      (mcr_ & kMcrOut1) != 0};
  }
  return line_->modemLines();
}

// Latches the delta bits of a change on the modem inputs (RI only on its trailing edge).
void Uart::refreshModemStatus() {
  ModemLines now = inputs();
  if (now == lastLines_) return;
  if (now.cts != lastLines_.cts) msrDelta_ |= 0x01;
  if (now.dsr != lastLines_.dsr) msrDelta_ |= 0x02;
  if (lastLines_.ri && !now.ri) msrDelta_ |= 0x04;
  if (now.dcd != lastLines_.dcd) msrDelta_ |= 0x08;
  lastLines_ = now;
  updateInterrupt();
}

void Uart::updateInterrupt() {
  bool pending = ((ier_ & kIerLineStatus) && overrun_) || ((ier_ & kIerReceive) && dataReady_) ||
                 ((ier_ & kIerTransmit) && threPending_) || ((ier_ & kIerModem) && msrDelta_);
  bool level = pending && (mcr_ & kMcrOut2);
  if (level == irqLevel_) return;
  irqLevel_ = level;
  bus_.setIrqLine(irq_, level);
}

uint8_t Uart::readPort(uint16_t offset) {
  bool dlab = lcr_ & kLcrDlab;
  switch (offset) {
    case 0:
      if (dlab) return dll_;
      dataReady_ = false;
      updateInterrupt();
      return rbr_;
    case 1:
      return dlab ? dlm_ : ier_;
    case 2: {
      uint8_t iir = 0x01;
      if ((ier_ & kIerLineStatus) && overrun_) {
        iir = 0x06;
      } else if ((ier_ & kIerReceive) && dataReady_) {
        iir = 0x04;
      } else if ((ier_ & kIerTransmit) && threPending_) {
        iir = 0x02;
        threPending_ = false;  // reading the cause acknowledges it
        updateInterrupt();
      } else if ((ier_ & kIerModem) && msrDelta_) {
        iir = 0x00;
      }
      return iir;
    }
    case 3:
      return lcr_;
    case 4:
      return mcr_;
    case 5: {
      uint8_t lsr = static_cast<uint8_t>(kLsrThre | kLsrTemt | (dataReady_ ? kLsrDataReady : 0) |
                                         (overrun_ ? kLsrOverrun : 0));
      overrun_ = false;
      updateInterrupt();
      return lsr;
    }
    case 6: {
      refreshModemStatus();
      ModemLines l = lastLines_;
      uint8_t msr = static_cast<uint8_t>(msrDelta_ | (l.cts ? 0x10 : 0) | (l.dsr ? 0x20 : 0) |
                                         (l.ri ? 0x40 : 0) | (l.dcd ? 0x80 : 0));
      msrDelta_ = 0;
      updateInterrupt();
      return msr;
    }
    default:
      return scratch_;
  }
}

void Uart::writePort(uint16_t offset, uint8_t value) {
  bool dlab = lcr_ & kLcrDlab;
  switch (offset) {
    case 0:
      if (dlab) {
        dll_ = value;
        formatChanged();
        return;
      }
      if (mcr_ & kMcrLoop) {
        if (dataReady_) overrun_ = true;
        rbr_ = value;
        dataReady_ = true;
      } else {
        line_->transmit(value);
      }
      // The byte left the holding register at once, so "empty" is due again.
      threPending_ = true;
      updateInterrupt();
      return;
    case 1:
      if (dlab) {
        dlm_ = value;
        formatChanged();
        return;
      }
      {
        uint8_t before = ier_;
        ier_ = value & 0x0F;
        // The 8250 signals an empty holding register as soon as that interrupt is enabled.
        if ((ier_ & kIerTransmit) && !(before & kIerTransmit)) threPending_ = true;
      }
      updateInterrupt();
      return;
    case 2:
      return;  // no FIFO on the 8250
    case 3: {
      uint8_t before = lcr_;
      lcr_ = value;
      if ((before & kLcrBreak) != (value & kLcrBreak)) line_->setBreak(value & kLcrBreak);
      if ((before & 0x3F) != (value & 0x3F)) formatChanged();
      return;
    }
    case 4: {
      uint8_t before = mcr_;
      mcr_ = value & 0x1F;
      if ((before ^ mcr_) & (kMcrDtr | kMcrRts | kMcrLoop)) controlChanged();
      // RTS back on: what the line held back meanwhile may be waiting already, where a wait on its
      // descriptor would not see it.
      if (mcr_ & ~before & kMcrRts) lineHadData_ = true;
      refreshModemStatus();
      updateInterrupt();
      return;
    }
    case 5:
    case 6:
      return;  // status registers are read-only here
    default:
      scratch_ = value;
      return;
  }
}

void Uart::controlChanged() {
  bool loop = mcr_ & kMcrLoop;
  // In loopback the outputs are cut off from the line, which sees them inactive.
  line_->setControlLines(!loop && (mcr_ & kMcrDtr), !loop && (mcr_ & kMcrRts));
}

void Uart::formatChanged() {
  LineFormat f;
  f.divisor = static_cast<uint16_t>(dll_ | (dlm_ << 8));
  f.dataBits = 5 + (lcr_ & 0x03);
  f.stopBits = (lcr_ & 0x04) ? 2 : 1;
  static constexpr char kParity[4] = {'O', 'E', 'M', 'S'};
  f.parity = (lcr_ & 0x08) ? kParity[(lcr_ >> 4) & 0x03] : 'N';
  uint64_t bits = static_cast<uint64_t>(f.bitsPerCharacter());
  characterMicros_ = bits * 1000000ull / f.bitRate();
  if (f == format_ && formatAnnounced_) return;
  format_ = f;
  formatAnnounced_ = true;
  line_->setLineFormat(f);
}

int Uart::waitFd() const { return line_->waitFd(); }
short Uart::waitEvents() const { return line_->waitEvents(); }

uint64_t Uart::nextDeadline() const {
  uint64_t d = line_->nextDeadline();
  if (pace_ && lineHadData_ && nextReceiveAt_ < d) d = nextReceiveAt_;
  // A service step stopped at its byte bound with more on the line, or RTS came back on: the rest
  // is due now. The line cannot say so itself (what it has already read does not wake a wait on
  // its descriptor), and left to the next tick a stream would stall for one each time. Nothing is
  // due while the byte taken last still waits for its handler or RTS holds the line.
  if (!pace_ && lineHadData_ && !dataReady_ && (mcr_ & kMcrRts) && !(mcr_ & kMcrLoop)) d = 0;
  return d;
}

void Uart::service(uint64_t nowMicros, bool fdReady) {
  if (inService_) return;  // a handler that waits (idle inside an interrupt) must not recurse here
  inService_ = true;
  line_->service(nowMicros, fdReady);
  refreshModemStatus();
  receiveFromLine(nowMicros);
  // An edge-triggered controller misses a cause that was still pending when the handler ended;
  // a fresh edge each step makes sure a handler sees it (it finds nothing and just acknowledges
  // when there was nothing).
  if (irqLevel_) {
    bus_.setIrqLine(irq_, false);
    bus_.setIrqLine(irq_, true);
  }
  inService_ = false;
}

void Uart::receiveFromLine(uint64_t nowMicros) {
  if (mcr_ & kMcrLoop) return;
  bool rts = mcr_ & kMcrRts;
  for (int i = 0; i < kBytesPerService && !dataReady_;) {
    if (pace_ && nowMicros < nextReceiveAt_) return;
    if (!pace_) {
      // While the byte would raise the line from low (no other cause pending) and the handler it
      // reaches at once takes blocks, bytes that it would only store go to it together.
      ReceivedBlockSink* sink =
          !irqLevel_ && (mcr_ & kMcrOut2) && (ier_ & kIerReceive) ? bus_.receivedBlockSink(irq_) : nullptr;
      if (sink != nullptr) {
        const size_t room = std::min<size_t>(sink->receivedRoom(), static_cast<size_t>(kBytesPerService - i));
        uint8_t block[kBytesPerService];
        const size_t n = line_->receiveBlock(block, room, rts);
        if (n > 0) {
          lineHadData_ = true;
          rbr_ = block[n - 1];
          sink->storeReceived(block, n);
          bus_.countBlockInterrupts(n);
          i += static_cast<int>(n);
        }
        if (n < room) {
          lineHadData_ = false;
          return;
        }
        if (room > 0) continue;
      }
    }
    uint8_t byte = 0;
    lineHadData_ = line_->receive(byte, rts);
    if (!lineHadData_) return;
    ++i;
    rbr_ = byte;
    dataReady_ = true;
    if (pace_) nextReceiveAt_ = std::max(nextReceiveAt_, nowMicros) + characterMicros_;
    updateInterrupt();  // the handler runs here when interrupts are on and the line is unmasked
    bus_.deliverPending();
    rts = mcr_ & kMcrRts;
  }
}

}  // namespace korv
