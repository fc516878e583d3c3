// Bytes handed to the driver in blocks (while its handler is the installed one) against the same
// line events with one interrupt per byte: the driver's handler behind a plain forwarding vector,
// which offers no block side. Everything the program and the line can see must come out the same.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/sim/line_script.h"
#include "platform/host/serial_ports.h"
#include "platform/sim/sim_machine.h"
#include "serial/serial_driver.h"

namespace korv {
namespace {

constexpr uint16_t kCom1 = 0x3F8;

// A scripted line whose carrier goes after a given number of received bytes.
class DroppingLine : public ScriptedLine {
 public:
  size_t dropAfter = SIZE_MAX;
  size_t received = 0;
  bool receive(uint8_t& byte, bool rtsOn) override {
    if (!ScriptedLine::receive(byte, rtsOn)) return false;
    // With dropAfter 3000 the 3000th byte is still delivered and carrier is off from then on.
    if (++received == dropAfter) lines.dcd = false;
    return true;
  }
};

// One machine, line and driver whose visible behaviour collects in events, so that two rigs
// playing the same case can be compared as text.
struct Rig {
  explicit Rig(bool perByte) : machine(dir.path()), driver(machine) {
    attachLine(machine, 1, line);
    line->lines.dcd = true;
    line->onControl = [this](bool, bool rts) { events += rts ? "R" : "r"; };
    EXPECT_EQ(driver.openPort(1), kOpenInstalled);
    // The same handler set again without a sink: the driver still runs, but bytes can only reach
    // it one interrupt at a time.
    if (perByte) machine.bus().setVector(0x0C, machine.bus().getVector(0x0C));
  }
  // What the program and the line have seen so far, as one text.
  void note(const std::string& what) {
    // Noting empties the ring first, which can turn RTS back on, so where a case calls this is
    // part of the case. The bytes enter as length and hash, and the end-of-interrupt count has to
    // match as well.
    uint8_t b = 0;
    std::string got;
    while (driver.takeByte(b)) got.push_back(static_cast<char>(b));
    events += "|" + what + ":" + std::to_string(got.size()) + ":" + std::to_string(std::hash<std::string>{}(got)) +
              " mcr" + std::to_string(machine.bus().in(kCom1 + 4)) + " dcd" + std::to_string(driver.carrierDetected()) +
              " drops" + std::to_string(driver.carrierDrops()) + " left" + std::to_string(line->queued()) + " sent" +
              line->sent + " eoi" + std::to_string(machine.bus().endOfInterruptCount()) + " screen" +
              std::to_string(machine.screen().video()[0]);
  }
  void takeSome(size_t count) {
    uint8_t b = 0;
    std::string got;
    for (size_t i = 0; i < count && driver.takeByte(b); ++i) got.push_back(static_cast<char>(b));
    events += "|took" + std::to_string(got.size()) + ":" + std::to_string(std::hash<std::string>{}(got));
  }

  TempDir dir;
  SimMachine machine;
  std::shared_ptr<DroppingLine> line = std::make_shared<DroppingLine>();
  SerialDriver driver;
  std::string events;
  // events is declared after driver and so destroyed before it, while closing the port still
  // changes RTS; without this the callback would append to a dead string.
  ~Rig() { line->onControl = nullptr; }
};

// The same seed gives the same text, so both rigs receive equal bytes; the low 16 bits of the
// generator are skipped because they repeat soonest.
std::string bytes(size_t count, uint32_t seed) {
  std::string text(count, '\0');
  for (char& c : text) {
    seed = seed * 1103515245u + 12345u;
    c = static_cast<char>(seed >> 16);
  }
  return text;
}

struct Case {
  const char* name;
  std::function<void(Rig&)> play;
};

TEST(BlockReceive, SameAsOneInterruptPerByte) {
  const std::vector<Case> cases = {
      {"a few blocks", [](Rig& r) {
         r.line->queue(bytes(20000, 1));
         for (int i = 0; i < 4; ++i) {
           r.machine.poll();
           r.note("poll");
         }
       }},
      {"ring nearly full, RTS off and on again", [](Rig& r) {
         r.line->holdWhileRtsOff = true;
         r.line->queue(bytes(50000, 2));
         for (int i = 0; i < 3; ++i) r.machine.poll();
         // From a ring stopped at 15744 bytes this leaves 14744, still above the low mark of 8000;
         // the 7000 taken next leave 7744, so RTS comes on only then.
         r.takeSome(1000);
         r.machine.poll();
         r.takeSome(7000);
         r.machine.poll();
         r.takeSome(3);
         for (int i = 0; i < 12; ++i) {
           r.machine.poll();
           r.note("poll");
         }
       }},
      {"ring full on a line that cannot hold", [](Rig& r) {
         // Far more than the ring's 16000 bytes, with nothing taken until the first note, so both
         // rigs must drop the same ones.
         r.line->queue(bytes(40000, 3));
         for (int i = 0; i < 6; ++i) r.machine.poll();
         r.note("full");
         r.machine.poll();
         r.note("after");
       }},
      {"sending and CTS changes while bytes come", [](Rig& r) {
         // With CTS off the five characters stay in the 16-byte queue, so sendString returns
         // without waiting and they can go out once CTS is on.
         r.line->lines.cts = false;
         r.line->queue(bytes(9000, 4));
         r.driver.sendString("hello");
         r.machine.poll();
         r.line->lines.cts = true;
         r.machine.poll();
         r.line->queue(bytes(9000, 5));
         r.driver.sendString("more");
         r.machine.poll();
         r.note("sent");
       }},
      {"carrier lost in the middle of a block", [](Rig& r) {
         r.line->dropAfter = 3000;
         r.line->queue(bytes(10000, 6));
         r.machine.poll();
         r.note("first");
         // Once the loss has been noted, noteCarrier sees no further change, so a byte queued now
         // is not dropped with the call.
         r.driver.trySendChar('x');
         r.machine.poll();
         r.note("second");
       }},
      {"a line-status cause pending (overrun in loopback)", [](Rig& r) {
         r.machine.bus().out(kCom1 + 1, 0x0D);  // line-status interrupts as well
         r.machine.bus().out(kCom1 + 4, 0x1B);  // loopback: two bytes written, one overruns
         r.machine.bus().out(kCom1, 'a');
         r.machine.bus().out(kCom1, 'b');
         r.machine.bus().out(kCom1 + 4, 0x0B);
         r.line->queue(bytes(5000, 7));
         r.machine.poll();
         r.note("errors");
       }},
      {"bytes while the bell watch replaces the handler", [](Rig& r) {
         r.driver.startBellWatch(1);
         r.line->queue(std::string(100, '\a') + bytes(3000, 8));
         r.machine.poll();
         r.note("watched");
         // While watched, both rigs get one interrupt per byte; this puts back the sink each had
         // before, so only the first rig returns to blocks.
         r.driver.stopBellWatch();
         r.line->queue(bytes(3000, 9));
         r.machine.poll();
         r.note("restored");
       }},
      {"interrupts disabled while the line is serviced", [](Rig& r) {
         r.line->queue(bytes(3000, 10));
         {
           // note runs inside the guard too, so the text shows what reached the ring while no
           // interrupt could be delivered.
           InterruptsDisabled guard(r.machine.bus());
           r.machine.poll();
           r.note("disabled");
         }
         r.machine.poll();
         r.note("enabled");
       }},
  };
  for (const Case& c : cases) {
    Rig blocks(false), perByte(true);
    c.play(blocks);
    c.play(perByte);
    EXPECT_EQ(blocks.events, perByte.events) << c.name;
  }
}

// The block side goes with the driver's own handler: away while another is in front, back after.
TEST(BlockReceive, DriverOffersItsBlockSideOnlyWhileInstalled) {
  TempDir dir;
  SimMachine machine(dir.path());
  auto line = std::make_shared<ScriptedLine>();
  attachLine(machine, 1, line);
  SerialDriver driver(machine);
  EXPECT_EQ(machine.bus().vectorSink(0x0C), nullptr);
  ASSERT_EQ(driver.openPort(1), kOpenInstalled);
  EXPECT_NE(machine.bus().vectorSink(0x0C), nullptr);
  driver.startBellWatch(1);
  // The driver is still installed, but the watch sets its handler without a sink.
  EXPECT_EQ(machine.bus().vectorSink(0x0C), nullptr);
  driver.stopBellWatch();
  EXPECT_NE(machine.bus().vectorSink(0x0C), nullptr);
  driver.closePort();
  EXPECT_EQ(machine.bus().vectorSink(0x0C), nullptr);
}

}  // namespace
}  // namespace korv
