// The 8250 model at register level: identification priorities, OUT2 gating, modem-status deltas,
// the latch and scratch registers, receive pacing.
#include "platform/uart.h"

#include <gtest/gtest.h>

#include "platform/sim/line_script.h"
#include "platform/host/serial_ports.h"
#include "platform/sim/sim_machine.h"

namespace korv {
namespace {

constexpr uint16_t kBase = 0x2F8;  // COM2, IRQ 3

class UartTest : public ::testing::Test {
 protected:
  explicit UartTest(MachineConfig config = {}) : machine(dir.path(), std::move(config)) {
    attachLine(machine, 2, line);
  }
  uint8_t in(uint16_t r) { return machine.bus().in(static_cast<uint16_t>(kBase + r)); }
  void out(uint16_t r, uint8_t v) { machine.bus().out(static_cast<uint16_t>(kBase + r), v); }
  bool requested() { return machine.bus().picRequests() & 0x08; }

  TempDir dir;
  SimMachine machine;
  std::shared_ptr<ScriptedLine> line = std::make_shared<ScriptedLine>();
};

TEST_F(UartTest, PortsWithoutLineAreOpenBus) {
  EXPECT_EQ(machine.bus().in(0x3F9), 0xFF);
  EXPECT_EQ(machine.bus().in(0x2E9), 0xFF);
  EXPECT_EQ(in(1), 0x00);
}

TEST_F(UartTest, IdentificationFollowsTheEightTwoFiftyPriorities) {
  out(4, 0x10 | 0x08);  // loopback, OUT2
  out(1, 0x0F);
  out(0, 'a');
  out(0, 'b');          // a second byte before the first was read: overrun
  out(4, 0x10 | 0x08 | 0x02);  // RTS on shows as CTS: a modem-status change
  EXPECT_EQ(in(2), 0x06);      // line status first
  EXPECT_EQ(in(5) & 0x63, 0x63);  // data ready, overrun, holding and shift registers empty
  EXPECT_EQ(in(2), 0x04);      // then received data
  EXPECT_EQ(in(0), 'b');
  EXPECT_EQ(in(2), 0x02);      // then holding register empty, cleared by this read
  EXPECT_EQ(in(2), 0x00);      // then the modem status
  EXPECT_EQ(in(6) & 0x11, 0x11);  // CTS on, CTS changed
  EXPECT_EQ(in(2), 0x01);
  EXPECT_EQ(in(6) & 0x0F, 0x00);  // the deltas were cleared by the read
}

TEST_F(UartTest, InterruptReachesTheControllerOnlyWithOut2) {
  out(1, 0x01);
  line->queue("x");
  machine.poll();
  EXPECT_FALSE(requested());
  EXPECT_EQ(in(5) & 0x01, 0x01);
  out(4, 0x08);
  EXPECT_TRUE(requested());
  EXPECT_EQ(in(0), 'x');
}

TEST_F(UartTest, ModemStatusDeltasAndTrailingEdgeOfRing) {
  line->lines = ModemLines{};
  machine.poll();
  (void)in(6);
  line->lines = ModemLines{true, true, true, true};
  EXPECT_EQ(in(6), 0xFB);  // all four on; deltas for CTS, DSR, DCD but not the rising RI
  line->lines.ri = false;
  EXPECT_EQ(in(6), 0xB4);  // RI fell: its delta
  EXPECT_EQ(in(6), 0xB0);
}

TEST_F(UartTest, DivisorLatchScratchAndOutputsReachTheLine) {
  out(3, 0x83);
  out(0, 0x30);
  out(1, 0x00);
  EXPECT_EQ(in(0), 0x30);
  out(3, 0x1B);
  EXPECT_EQ(line->format.divisor, 0x30);
  EXPECT_EQ(line->format.bitRate(), 2400u);
  EXPECT_EQ(line->format.parity, 'E');
  EXPECT_EQ(line->format.dataBits, 8);
  out(1, 0xFF);
  EXPECT_EQ(in(1), 0x0F);
  out(7, 0x5A);
  EXPECT_EQ(in(7), 0x5A);
  out(4, 0x03);
  EXPECT_TRUE(line->dtr);
  EXPECT_TRUE(line->rts);
  out(3, 0x5B);
  EXPECT_TRUE(line->breakOn);
  out(0, 'Q');
  EXPECT_EQ(line->sent, "Q");
}

class PacedUartTest : public UartTest {
 protected:
  static MachineConfig paced() {
    MachineConfig c;
    c.set("com2.pace", "on");
    return c;
  }
  PacedUartTest() : UartTest(paced()) {}
};

TEST_F(PacedUartTest, ReceivedBytesComeAtTheProgrammedBitRate) {
  out(3, 0x83);
  out(0, 0x30);  // 2400 bit/s, 8N1: ten bits, 4167 us a character
  out(1, 0x00);
  out(3, 0x03);
  line->queue("0123456789");
  std::string got;
  uint64_t start = machine.nowMicros();
  while (got.size() < 10 && machine.nowMicros() - start < 1'000'000) {
    machine.advance(500);
    if (in(5) & 0x01) got.push_back(static_cast<char>(in(0)));
  }
  EXPECT_EQ(got, "0123456789");
  uint64_t took = machine.nowMicros() - start;
  EXPECT_GE(took, 9u * 4166);
  EXPECT_LE(took, 10u * 4166 + 2000);
}

}  // namespace
}  // namespace korv
