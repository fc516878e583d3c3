// Which line sits behind each port, from the machine configuration.
#include <gtest/gtest.h>

#include <string>

#include "platform/sim/line_script.h"
#include "platform/host/serial_ports.h"
#include "platform/sim/sim_machine.h"

namespace korv {
namespace {

// A UART answers when its interrupt enable register reads back what was written.
bool uartAt(Machine& m, uint16_t base) {
  m.bus().out(static_cast<uint16_t>(base + 1), 0);
  return m.bus().in(static_cast<uint16_t>(base + 1)) == 0;
}

TEST(LinePorts, DefaultIsTheModemOnComOneOnly) {
  TempDir dir;
  SimMachine machine(dir.path());
  installSerialPorts(machine);
  EXPECT_TRUE(uartAt(machine, 0x3F8));
  EXPECT_FALSE(uartAt(machine, 0x2F8));
  EXPECT_FALSE(uartAt(machine, 0x3E8));
  EXPECT_FALSE(uartAt(machine, 0x2E8));
  // The modem answers AT at power-on, DTR still off, once RTS lets it talk.
  Bus& bus = machine.bus();
  bus.out(0x3FC, 0x02);
  for (char c : std::string("\rAT\r")) bus.out(0x3F8, static_cast<uint8_t>(c));
  std::string got;
  for (int i = 0; i < 50; ++i) {
    machine.poll();
    while (bus.in(0x3FD) & 1) got.push_back(static_cast<char>(bus.in(0x3F8)));
  }
  EXPECT_NE(got.find("OK"), std::string::npos) << got;
}

TEST(LinePorts, ConfiguredLinesAndBadValues) {
  TempDir dir;
  MachineConfig config;
  config.set("com1", "none");
  config.set("com2", "exec:cat");
  config.set("com3", "tcp:127.0.0.1:1");
  config.set("com4", "serial:/dev/ttyNOSUCHDEVICE");
  SimMachine machine(dir.path(), config);
  installSerialPorts(machine);
  EXPECT_FALSE(uartAt(machine, 0x3F8));
  EXPECT_TRUE(uartAt(machine, 0x2F8));
  EXPECT_TRUE(uartAt(machine, 0x3E8));
  EXPECT_FALSE(uartAt(machine, 0x2E8));  // a device that cannot be opened: no UART

  std::string error;
  EXPECT_EQ(makeLineBackend(machine, "carrier-pigeon", error), nullptr);
  EXPECT_NE(error.find("unknown line"), std::string::npos);
  error.clear();
  EXPECT_EQ(makeLineBackend(machine, "/dev/ttyNOSUCHDEVICE", error), nullptr);
  EXPECT_NE(error.find("ttyNOSUCHDEVICE"), std::string::npos);
}

}  // namespace
}  // namespace korv

namespace korv {
namespace {

TEST(LinePorts, ANewLineReplacesThePortsUart) {
  TempDir dir;
  SimMachine machine(dir.path());
  auto first = std::make_shared<ScriptedLine>();
  auto second = std::make_shared<ScriptedLine>();
  attachLine(machine, 2, first);
  attachLine(machine, 2, second);
  machine.bus().out(0x2FB, 0x03);  // line control: 8N1, divisor latch closed
  machine.bus().out(0x2F8, 'x');
  machine.poll();
  EXPECT_EQ(first->sent, "");
  EXPECT_EQ(second->sent, "x");
}

}  // namespace
}  // namespace korv
