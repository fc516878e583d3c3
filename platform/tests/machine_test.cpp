#include <gtest/gtest.h>

#include "platform/sim/sim_machine.h"

namespace korv {
namespace {

TEST(Timer, TickChainRunsNewestHandlerFirstAndPassesOn) {
  TempDir dir;
  SimMachine m(dir.path());
  std::string order;
  Bus& bus = m.bus();
  InterruptHandler first = bus.getVector(kTickVector);
  bus.setVector(kTickVector, [&, first] { order += 'a'; if (first) first(); });
  InterruptHandler second = bus.getVector(kTickVector);
  bus.setVector(kTickVector, [&, second] { order += 'b'; second(); });
  m.advance(1000000);  // one second: 18 ticks
  EXPECT_EQ(order.size(), 36u);
  EXPECT_EQ(order.substr(0, 4), "baba");
}

TEST(SimMachine, WaitsTakeVirtualTimeOnly) {
  TempDir dir;
  SimMachine m(dir.path());
  m.timer().delay(35000);  // a 35-second wait
  EXPECT_GE(m.nowMicros(), 35000000u);
  EXPECT_LT(m.nowMicros(), 35100000u);
  DosTime t = m.timer().timeOfDay();
  EXPECT_EQ(t.hour, 12);
  EXPECT_EQ(t.minute, 0);
  EXPECT_NEAR(t.second, 35, 1);  // the time of day is kept from the last tick
  uint32_t ticks = m.timer().biosTicks();
  m.advance(10 * 1000000);
  EXPECT_NEAR(static_cast<double>(m.timer().biosTicks() - ticks), 182.0, 1.0);
}

TEST(SimMachine, ScriptedKeysArriveOnTimeAndEndTheProgram) {
  TempDir dir;
  SimMachine m(dir.path());
  m.typeKeys("A");
  m.typeKey(Key{0, scan::kF1});
  m.typeTextAt(5000000, "Z");
  EXPECT_EQ(m.keyboard().readKey(), 'A');
  EXPECT_EQ(m.keyboard().readKey(), 0);
  EXPECT_EQ(m.keyboard().readKey(), scan::kF1);
  EXPECT_FALSE(m.keyboard().keyPressed());
  EXPECT_EQ(m.keyboard().readKey(), 'Z');
  EXPECT_GE(m.nowMicros(), 5000000u);
  bool shutdown = false;
  m.setShutdownHandler([&] { shutdown = true; });
  int code = runGuarded(m, [&] { m.keyboard().readKey(); return 7; });
  EXPECT_EQ(code, 0);  // input ended: the wait ended the program the normal way
  EXPECT_TRUE(shutdown);
}

// A paste of any size costs a bounded buffer: keys beyond it are dropped with a bell. Dropping the
// characters (the keys a call was waiting to send) leaves the hot keys in their order.
TEST(Keyboard, BufferIsBoundedAndDropsCharactersOnRequest) {
  TempDir dir;
  SimMachine m(dir.path());
  int bells = 0;
  m.screen().onBell = [&] { ++bells; };
  Keyboard& keyboard = m.keyboard();
  keyboard.pushExtended(scan::kF1);
  for (size_t i = 0; i < Keyboard::kBufferSize + 99; ++i) keyboard.pushChar('x');
  EXPECT_EQ(keyboard.waiting(), Keyboard::kBufferSize);
  EXPECT_EQ(bells, 100);
  keyboard.pushExtended(scan::kF2);  // a full buffer takes no hot key either
  EXPECT_EQ(bells, 101);

  keyboard.dropCharacters();
  EXPECT_EQ(keyboard.waiting(), 1u);
  keyboard.pushChar('a');
  keyboard.pushExtended(scan::kF3);
  keyboard.pushChar('b');
  keyboard.dropCharacters();
  EXPECT_EQ(keyboard.readKeyWhole(), (Key{0, scan::kF1}));
  EXPECT_EQ(keyboard.readKeyWhole(), (Key{0, scan::kF3}));
  EXPECT_EQ(keyboard.waiting(), 0u);
}

TEST(SimMachine, LineInputEchoesAndEdits) {
  TempDir dir;
  SimMachine m(dir.path());
  m.typeKeys("abx\bc\r");
  EXPECT_EQ(m.keyboard().readLine(m.screen()), "abc");
  EXPECT_EQ(m.screen().rowText(1, 1, 4), "abc ");
  EXPECT_EQ(m.screen().whereY(), 2);
}

TEST(SimMachine, RunLimitStopsAProgramThatNeverWaitsForAKey) {
  TempDir dir;
  SimMachine m(dir.path());
  m.setRunLimit(2000000);
  int code = runGuarded(m, [&] { for (;;) m.idle(); return 0; });
  EXPECT_EQ(code, kSimTimeLimit);
}

TEST(SimMachine, ChildProgramsArePlayedAndRecorded) {
  TempDir dir;
  SimMachine m(dir.path());
  m.onProgram("PKUNZIP.EXE", [&](const std::string& args, SimMachine&) {
    dir.write("MESSAGES.DAT", "x");
    return args == "-o MYBBS.QWK" ? 0 : 9;
  });
  ProgramResult r = m.runProgram("pkunzip.exe", "-o MYBBS.QWK");
  EXPECT_EQ(r.dosError, 0);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_TRUE(dir.exists("MESSAGES.DAT"));
  EXPECT_EQ(m.runProgram("SCRIBER.EXE", "x").dosError, 2);
  ASSERT_EQ(m.programCalls().size(), 2u);
  EXPECT_EQ(m.programCalls()[1].name, "SCRIBER.EXE");
}

TEST(SimMachine, RuntimeErrorReportsAndExitsWithItsNumber) {
  TempDir dir;
  SimMachine m(dir.path());
  int code = runGuarded(m, [&]() -> int { m.runtimeError(101, "disk write error on KORVALIN.LOG"); });
  EXPECT_EQ(code, 101);
  EXPECT_NE(m.fatalReports().find("Runtime error 101"), std::string::npos);
}

// A device that raises its IRQ when written and counts the handler's visits.
struct PulseDevice : IoDevice {
  Bus* bus = nullptr;
  uint8_t readPort(uint16_t) override { return 0x42; }
  void writePort(uint16_t, uint8_t v) override { bus->setIrqLine(4, v != 0); }
};

TEST(Bus, InterruptsWaitForTheFlagTheMaskAndTheEndOfInterrupt) {
  Bus bus;
  PulseDevice dev;
  dev.bus = &bus;
  bus.mapDevice(0x3F8, 8, &dev);
  int visits = 0;
  bool sendEoi = false;
  bus.setVector(0x0C, [&] { ++visits; if (sendEoi) bus.out(0x20, 0x20); });
  EXPECT_EQ(bus.in(0x3F9), 0x42);
  EXPECT_EQ(bus.in(0x2F8), 0xFF);  // nothing answers there
  bus.out(0x21, bus.in(0x21) & ~0x10);
  {
    InterruptsDisabled cli(bus);
    bus.out(0x3F8, 1);
    EXPECT_EQ(visits, 0);
  }
  EXPECT_EQ(visits, 1);  // delivered when interrupts came back
  bus.out(0x3F8, 0);
  bus.out(0x3F8, 1);     // a new edge, but IRQ 4 is still in service
  EXPECT_EQ(visits, 1);
  sendEoi = true;
  bus.out(0x20, 0x20);
  EXPECT_EQ(visits, 2);
  bus.out(0x21, bus.in(0x21) | 0x10);
  bus.out(0x3F8, 0);
  bus.out(0x3F8, 1);
  EXPECT_EQ(visits, 2);  // masked
}

}  // namespace
}  // namespace korv

namespace korv {
namespace {

TEST(SimMachine, ProgramPresenceFollowsCallbacksFilesAndTheMap) {
  TempDir dir;
  SimMachine m(dir.path());
  EXPECT_FALSE(m.programAvailable("SCRIBER.EXE"));
  m.onProgram("scriber.exe", [](const std::string&, SimMachine&) { return 0; });
  EXPECT_TRUE(m.programAvailable("SCRIBER.EXE"));
  dir.write("Tool.Exe", "");
  EXPECT_TRUE(m.programAvailable("TOOL.EXE"));
  EXPECT_FALSE(m.programAvailable("PKZIP.EXE"));
  m.allowHostPrograms(true);
  EXPECT_TRUE(m.programAvailable("PKZIP.EXE"));  // zip is on every machine the suite is built on
}

}  // namespace
}  // namespace korv
