// The driver against the emulated UART, at register level, with a scripted line on COM1.
#include "serial/serial_driver.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/sim/line_script.h"
#include "platform/host/serial_ports.h"
#include "platform/sim/sim_machine.h"
#include "platform/uart.h"

namespace korv {
namespace {

constexpr uint16_t kCom1 = 0x3F8;

class SerialDriverTest : public ::testing::Test {
 protected:
  SerialDriverTest() : machine(dir.path()), driver(machine) {
    attachLine(machine, 1, line);
  }
  uint8_t reg(uint16_t offset) { return machine.bus().in(static_cast<uint16_t>(kCom1 + offset)); }
  void open() { ASSERT_EQ(driver.openPort(1), kOpenInstalled); }
  std::string drain() {
    std::string got;
    uint8_t b = 0;
    while (driver.takeByte(b)) got.push_back(static_cast<char>(b));
    return got;
  }

  TempDir dir;
  SimMachine machine;
  std::shared_ptr<ScriptedLine> line = std::make_shared<ScriptedLine>();
  SerialDriver driver;
};

TEST_F(SerialDriverTest, OpenRejectsBadPortsWithoutTouchingHardwareAndNoUartPorts) {
  uint8_t mask = machine.bus().picMask();
  EXPECT_EQ(driver.openPort(0), kOpenBadPort);
  EXPECT_EQ(driver.openPort(5), kOpenBadPort);
  EXPECT_EQ(machine.bus().picMask(), mask);
  EXPECT_EQ(reg(1), 0);  // interrupt enable untouched at power-on value
  EXPECT_EQ(driver.openPort(2), kOpenNoUart);  // nothing answers at 2F8h
  EXPECT_FALSE(driver.installed());
  open();
  EXPECT_EQ(driver.openPort(1), kOpenAlreadyOpen);
  EXPECT_EQ(driver.openPort(3), kOpenAlreadyOpen);
}

TEST_F(SerialDriverTest, OpenProgramsTheUartAndCloseGivesBackWhatItSaved) {
  machine.bus().out(kCom1 + 1, 0x00);
  machine.bus().out(kCom1 + 4, 0x00);  // DTR off before the program starts
  uint8_t maskBefore = machine.bus().picMask();
  open();
  EXPECT_EQ(reg(3), 0x03);
  EXPECT_EQ(reg(4), 0x0A);  // DTR as it was (off), RTS and OUT2 on
  EXPECT_EQ(reg(1), 0x09);
  EXPECT_EQ(machine.bus().picMask() & 0x10, 0);
  EXPECT_TRUE(machine.bus().getVector(0x0C));
  EXPECT_FALSE(line->dtr);
  EXPECT_TRUE(line->rts);

  driver.closePort();
  EXPECT_FALSE(driver.installed());
  EXPECT_EQ(reg(4), 0x01);  // DTR forced on so a call survives, RTS off, OUT2 back off
  EXPECT_TRUE(line->dtr);
  EXPECT_FALSE(line->rts);
  EXPECT_EQ(reg(1), 0x00);
  EXPECT_EQ(machine.bus().picMask() & 0x10, maskBefore & 0x10);
  EXPECT_FALSE(machine.bus().getVector(0x0C));
  driver.closePort();  // a second close does nothing
  EXPECT_EQ(driver.openPort(1), kOpenInstalled);
}

TEST_F(SerialDriverTest, BaudRateProgramsTheDivisorAndClosesTheLatch) {
  open();
  machine.bus().out(kCom1 + 3, 0x43);  // break on: must survive
  struct Case {
    uint16_t rate, divisor;
  } cases[] = {{0, 57600}, {1, 57600}, {2, 57600}, {300, 384}, {2400, 48}, {38400, 3}, {57600, 2}, {65535, 1}};
  for (const Case& c : cases) {
    driver.setBaudRate(c.rate);
    EXPECT_EQ(line->format.divisor, c.divisor) << c.rate;
    EXPECT_EQ(reg(3), 0x43) << c.rate;
  }
}

TEST_F(SerialDriverTest, LineFormatByParityAndStopBitsKeepsBreak) {
  open();
  struct Case {
    int parity, stop;
    uint8_t lcr;
    char parityName;
    int dataBits;
  } cases[] = {{0, 1, 0x03, 'N', 8}, {1, 1, 0x1A, 'E', 7}, {2, 1, 0x0A, 'O', 7}, {3, 1, 0x3A, 'S', 7},
               {4, 1, 0x2A, 'M', 7}, {0, 2, 0x07, 'N', 8}, {1, 2, 0x1E, 'E', 7}};
  for (const Case& c : cases) {
    driver.setLineFormat(c.parity, c.stop);
    EXPECT_EQ(reg(3), c.lcr) << c.parity << "/" << c.stop;
    EXPECT_EQ(line->format.parity, c.parityName);
    EXPECT_EQ(line->format.dataBits, c.dataBits);
    EXPECT_EQ(line->format.stopBits, c.stop);
  }
  machine.bus().out(kCom1 + 3, 0x80 | 0x40 | 0x03);  // latch open, break on
  driver.setLineFormat(2, 1);
  EXPECT_EQ(reg(3), 0x4A);
}

TEST_F(SerialDriverTest, BytesGoOutAndComeInInOrderAndNulIsLostToReceiveChar) {
  EXPECT_EQ(driver.receiveChar(), 0);
  driver.sendString("");
  EXPECT_FALSE(driver.sendChar('x'));  // not installed
  open();
  driver.sendString("ATDT555\r");
  machine.poll();
  EXPECT_EQ(line->sent, "ATDT555\r");
  line->queue(std::string("A\0B", 3));
  machine.poll();
  EXPECT_EQ(driver.receiveCount(), 3u);
  EXPECT_EQ(driver.receiveChar(), 'A');
  EXPECT_EQ(driver.receiveChar(), 0);  // the NUL
  EXPECT_EQ(driver.receiveChar(), 'B');
  EXPECT_EQ(driver.receiveChar(), 0);  // empty
}

TEST_F(SerialDriverTest, SeventeenthByteWaitsForCtsAndOneByteSent) {
  open();
  line->lines.cts = false;
  machine.poll();
  for (int i = 0; i < 16; ++i) EXPECT_TRUE(driver.sendChar(static_cast<uint8_t>('a' + i)));
  EXPECT_EQ(line->sent, "");
  EXPECT_EQ(driver.transmitCount(), 16u);
  machine.at(2'000'000, [&] { line->lines.cts = true; });
  EXPECT_TRUE(driver.sendChar('q'));
  EXPECT_GE(machine.nowMicros(), 2'000'000u);
  machine.poll();
  EXPECT_EQ(line->sent, "abcdefghijklmnopq");
}

TEST_F(SerialDriverTest, SendGivesUpWhenCtsStaysOffAndDoesNotWaitAgain) {
  open();
  line->lines.cts = false;
  machine.poll();
  for (int i = 0; i < 16; ++i) (void)driver.sendChar('x');
  EXPECT_FALSE(driver.sendChar('y'));
  uint64_t gaveUpAt = machine.nowMicros();
  EXPECT_GE(gaveUpAt, SerialDriver::kSendStallMicros);
  EXPECT_FALSE(driver.sendChar('z'));
  EXPECT_EQ(machine.nowMicros(), gaveUpAt);
  driver.flushTransmit();
  EXPECT_TRUE(driver.sendChar('w'));  // an emptied queue takes bytes again
}

// Bytes queued for a call that has ended would reach the modem's command mode: they go with it,
// and so does a byte that was waiting for room; the next call's bytes go out as usual.
TEST_F(SerialDriverTest, CarrierLossDropsWhatWasQueuedForTheCall) {
  line->lines.dcd = true;
  open();
  EXPECT_TRUE(driver.carrierDetected());
  line->lines.cts = false;  // the board does not read
  machine.poll();
  for (int i = 0; i < 16; ++i) EXPECT_TRUE(driver.sendChar('p'));
  machine.at(3'000'000, [&] {
    line->lines.dcd = false;
    line->lines.cts = true;  // a modem back in command mode takes bytes again
  });
  EXPECT_FALSE(driver.sendChar('q'));
  EXPECT_LT(machine.nowMicros(), SerialDriver::kSendStallMicros);
  EXPECT_EQ(driver.transmitCount(), 0u);
  EXPECT_EQ(driver.carrierDrops(), 1u);
  machine.poll();
  EXPECT_EQ(line->sent, "");

  // A text being sent stops where the call ended.
  line->lines.dcd = true;
  line->lines.cts = false;
  EXPECT_TRUE(driver.carrierDetected());
  machine.at(machine.nowMicros() + 1'000'000, [&] {
    line->lines.dcd = false;
    line->lines.cts = true;
  });
  driver.sendString(std::string(40, 't'));
  EXPECT_EQ(driver.carrierDrops(), 2u);
  machine.poll();
  EXPECT_EQ(line->sent, "");

  // Without a call, bytes go to the modem as commands.
  driver.sendString("AT\r");
  machine.poll();
  EXPECT_EQ(line->sent, "AT\r");
  EXPECT_EQ(driver.carrierDrops(), 2u);
}

TEST_F(SerialDriverTest, FullRingDropsFurtherBytesAndKeepsOrder) {
  open();
  std::string data;
  for (size_t i = 0; i < SerialDriver::kReceiveRingSize + 1; ++i) data.push_back(static_cast<char>('A' + i % 26));
  line->queue(data);
  for (int i = 0; i < 10 && line->queued() > 0; ++i) machine.poll();
  EXPECT_EQ(line->queued(), 0u);
  EXPECT_EQ(driver.receiveCount(), SerialDriver::kReceiveRingSize);
  EXPECT_EQ(drain(), data.substr(0, SerialDriver::kReceiveRingSize));
  line->queue("Z");  // the ring works on after wrapping
  machine.poll();
  EXPECT_EQ(driver.receiveChar(), 'Z');
}

TEST_F(SerialDriverTest, LineThatHoldsDataLosesNothingWhileTheRingIsFull) {
  line->holdWhileRtsOff = true;
  open();
  std::string data;
  for (int i = 0; i < 40000; ++i) data.push_back(static_cast<char>(1 + i % 250));
  line->queue(data);
  std::string got;
  for (int round = 0; round < 100 && got.size() < data.size(); ++round) {
    machine.poll();
    EXPECT_LE(driver.receiveCount(), SerialDriver::kReceiveRingSize);
    got += drain();
  }
  EXPECT_EQ(got, data);
}

TEST_F(SerialDriverTest, RtsGoesOffNearlyFullAndOnAgainAtHalf) {
  line->holdWhileRtsOff = true;
  open();
  line->queue(std::string(30000, 'x'));
  for (int i = 0; i < 4; ++i) machine.poll();
  EXPECT_EQ(driver.receiveCount(), 15744u);
  EXPECT_FALSE(line->rts);
  while (driver.receiveCount() > 8001) (void)driver.receiveChar();
  machine.poll();
  EXPECT_FALSE(line->rts);
  EXPECT_EQ(driver.receiveCount(), 8001u);
  (void)driver.receiveChar();
  EXPECT_TRUE(line->rts);
  for (int i = 0; i < 4; ++i) machine.poll();
  EXPECT_EQ(driver.receiveCount(), 15744u);
  driver.flushReceive();  // an emptied ring lets the line send again at once
  EXPECT_TRUE(line->rts);
}

// What the line still holds when a service step stops (at its byte bound, or with RTS off) is
// taken by the next wait at once, not a tick later; once the line is empty a wait waits again.
TEST_F(SerialDriverTest, WhatTheLineHeldBackIsTakenWithoutWaitingForATick) {
  line->holdWhileRtsOff = true;
  open();
  line->queue(std::string(40000, 'x'));
  size_t got = 0;
  auto idleTakes = [&] {
    const uint64_t before = machine.nowMicros();
    const size_t queued = line->queued();
    machine.idle();
    EXPECT_EQ(machine.nowMicros(), before);
    EXPECT_LT(line->queued(), queued);
    got += drain().size();
  };
  machine.poll();
  EXPECT_EQ(driver.receiveCount(), static_cast<size_t>(Uart::kBytesPerService));  // the byte bound
  idleTakes();
  for (int i = 0; i < 4; ++i) machine.poll();
  EXPECT_FALSE(line->rts);  // the ring filled up: RTS off, the line holds the rest
  got += drain().size();
  EXPECT_TRUE(line->rts);
  while (line->queued() > 0) idleTakes();
  EXPECT_EQ(got + drain().size(), 40000u);
  const uint64_t before = machine.nowMicros();
  machine.idle();
  EXPECT_GT(machine.nowMicros(), before);
}

TEST_F(SerialDriverTest, CarrierDtrAndBreak) {
  EXPECT_FALSE(driver.carrierDetected());
  line->lines.dcd = true;
  EXPECT_FALSE(driver.carrierDetected());  // not installed
  open();
  EXPECT_TRUE(driver.carrierDetected());
  line->lines.dcd = false;
  EXPECT_FALSE(driver.carrierDetected());
  driver.raiseDtr();
  EXPECT_TRUE(line->dtr);
  EXPECT_EQ(reg(4), 0x0B);
  driver.dropDtr();
  EXPECT_FALSE(line->dtr);
  EXPECT_EQ(reg(4), 0x0A);
  uint64_t before = machine.nowMicros();
  driver.sendBreak();
  EXPECT_EQ(line->breaks, 1);
  EXPECT_FALSE(line->breakOn);
  EXPECT_GE(machine.nowMicros() - before, 100'000u);
  EXPECT_EQ(reg(3), 0x03);
}

TEST_F(SerialDriverTest, FlushesWorkAlsoWhenClosed) {
  open();
  line->queue("abc");
  machine.poll();
  driver.closePort();
  EXPECT_EQ(driver.receiveCount(), 3u);
  driver.flushReceive();
  driver.flushTransmit();
  EXPECT_EQ(driver.receiveCount(), 0u);
  open();
  EXPECT_EQ(driver.receiveChar(), 0);
}

TEST_F(SerialDriverTest, ReopenPortReportsFailuresAndProgramsOnSuccess) {
  struct Case {
    int port;
    uint16_t result;
    const char* text;
  } cases[] = {{5, kOpenBadPort, "Invalid port number: 5"},
               {0, kOpenBadPort, "Invalid port number: 0"},
               {2, kOpenNoUart, "No hardware for port 2"}};
  for (const Case& c : cases) {
    const uint16_t result = driver.reopenPort(PortSettings{c.port, 2400, 0, 1});
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(openFailureMessage(result, c.port), c.text);
    EXPECT_FALSE(driver.installed());
  }
  // The driver itself writes nothing on the screen.
  EXPECT_EQ(machine.screen().rowText(1), std::string(kScreenColumns, ' '));
  EXPECT_EQ(driver.reopenPort(PortSettings{1, 9600, 1, 2}), kOpenInstalled);
  EXPECT_TRUE(line->dtr);
  EXPECT_EQ(line->format.divisor, 12);
  EXPECT_EQ(reg(3), 0x1E);
  EXPECT_EQ(driver.reopenPort(PortSettings{1, 2400, 0, 1}), kOpenInstalled);  // closes first
  EXPECT_EQ(line->format.divisor, 48);
}

TEST_F(SerialDriverTest, BellWatchTakesOneByteAnInterruptAndSoundsBells) {
  int bells = 0;
  machine.screen().onBell = [&] { ++bells; };
  open();
  driver.startBellWatch(1);
  // The watch runs before the driver's handler stores the new byte, so it takes the byte of the
  // interrupt before: the ring stays one byte behind.
  line->queue("a\007b\007c");
  for (int i = 0; i < 4; ++i) machine.poll();
  EXPECT_EQ(bells, 2);
  EXPECT_EQ(driver.receiveCount(), 1u);
  driver.stopBellWatch();
  line->queue("\007y");
  machine.poll();
  EXPECT_EQ(driver.receiveCount(), 3u);
  EXPECT_EQ(bells, 2);
  EXPECT_EQ(driver.receiveChar(), 'c');
}

}  // namespace
}  // namespace korv
