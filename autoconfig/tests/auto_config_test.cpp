// KORVCFG on the simulated machine: the search over the ports, the new file, the conversions,
// the start of RINGBOOK, the aborts and what they leave behind.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "autoconfig/auto_config.h"
#include "config/settings.h"
#include "config/settings_reader.h"
#include "config/tests/settings_lines.h"
#include "platform/sim/line_script.h"
#include "platform/host/serial_ports.h"
#include "platform/sim/sim_machine.h"

namespace korv {
namespace {

constexpr uint64_t kSecond = 1000000;

// The machine is built on the directory's path, so `dir` must stay declared before it. The
// handlers set here capture `this`, so a Rig must stay where it was constructed.
struct Rig {
  TempDir dir;
  SimMachine machine{dir.path()};
  int tickPassedOn = 0;
  int portInterrupts = 0;
  uint8_t maskBefore = 0;

  Rig() {
    // Stand-ins for what was on the vectors before: they must be back after every end.
    machine.bus().setVector(kTickVector, [this] { ++tickPassedOn; });
    // 0x0C and 0x0B are the PC's vectors for IRQ 4 and IRQ 3, the usual lines of COM1/COM3 and
    // COM2/COM4.
    machine.bus().setVector(0x0C, [this] { ++portInterrupts; });
    machine.bus().setVector(0x0B, [this] { ++portInterrupts; });
    maskBefore = machine.bus().picMask();
    machine.onProgram("RINGBOOK.EXE", [](const std::string&, SimMachine&) { return 0; });
  }

  // A modem behind COMn that answers "OK" to "AT", `delay` after the command (never when < 0).
  std::shared_ptr<ScriptedLine> modem(int port, int64_t delay = 0) {
    auto line = std::make_shared<ScriptedLine>();
    // The callback lives inside the line itself, so it holds a raw pointer; a shared_ptr there
    // would make the line own itself and never be freed.
    ScriptedLine* raw = line.get();
    line->onTransmit = [this, raw, delay](uint8_t) {
      // This runs for each byte sent, and only the closing CR completes the command, so one
      // attempt gets one answer.
      if (delay < 0 || !raw->sent.ends_with("\rAT\r")) return;
      // The answer begins with the echoed command, as from a modem with echo on. tryPort has to
      // read past it until an O is directly followed by a K.
      machine.at(machine.nowMicros() + static_cast<uint64_t>(delay), [raw] { raw->queue("AT\r\r\nOK\r\n"); });
    };
    attachLine(machine, port, line);
    return line;
  }

  // An abort leaves run() through Machine::halt(1), and runGuarded hands that code back, so a test
  // sees 0 or 1 either way. The program object is built inside the guarded body and is gone before
  // the checks that follow.
  int run() {
    return runGuarded(machine, [&] {
      AutoConfig program(machine);
      return program.run();
    });
  }

  std::string row(int r) {
    std::string text = machine.screen().rowText(r);
    // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is an
    // empty string.
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  std::vector<std::string> ringbookOptions() const {
    std::vector<std::string> options;
    for (const auto& call : machine.programCalls()) {
      if (call.name == "RINGBOOK.EXE") options.push_back(call.commandLine);
    }
    return options;
  }
  // The machine is as it was: tick and port vectors back, the port's interrupt line as before.
  void expectMachineGivenBack() {
    // The clock's own ticks during the run have counted too, so the checks compare with the count
    // taken just before each call and not with zero.
    int ticks = tickPassedOn;
    machine.bus().callInterrupt(kTickVector);
    EXPECT_EQ(tickPassedOn, ticks + 1);
    int interrupts = portInterrupts;
    machine.bus().callInterrupt(0x0C);
    machine.bus().callInterrupt(0x0B);
    EXPECT_EQ(portInterrupts, interrupts + 2);
    EXPECT_EQ(machine.bus().picMask(), maskBefore);
  }
};

TEST(AutoConfig, ANewUserGetsANewFileForTheBuiltInModemAndAnEmptyDirectory) {
  Rig rig;
  auto line = rig.modem(1);
  rig.machine.screen().write("the user's screen");
  std::string searchScreen;
  // Replaces the answer set up by modem(). The rows have to be taken here, while the program waits
  // for the modem, because run() puts the user's screen back before it returns.
  line->onTransmit = [&, raw = line.get()](uint8_t) {
    if (raw->sent == "\rAT\r") {
      for (int r : {1, 9, 10, 11, 13, 14}) searchScreen += rig.row(r) + "\n";
      raw->queue("OK\r\n");
    }
  };
  EXPECT_EQ(rig.run(), 0);
  EXPECT_EQ(line->sent, "\rAT\r");
  EXPECT_EQ(line->format.bitRate(), 2400u);
  EXPECT_EQ(rig.dir.read("SCRIPTS.CFG"), formatSettings(newConfigSettings(1)));
  EXPECT_EQ(rig.ringbookOptions(), std::vector<std::string>{"/F"});
  EXPECT_EQ(rig.row(1), "the user's screen");
  EXPECT_EQ(rig.row(25), "Korvalin Plus V2.01 Configuration Complete.");
  rig.expectMachineGivenBack();

  // Each row comes to 80 columns. The title row is 19 + 37 + 24, and the box rows are 17 + 45 +
  // 18, with the box from column 18 to 62. The button row has 18 + 7 + 18 = 43 columns between its
  // borders.
  const std::string shade(80, '\xB0');
  std::string expected =
      shade.substr(0, 19) + " Korvalin Plus System Auto-Configure " + shade.substr(0, 24) + "\n" +
      shade.substr(0, 17) + "\xDA\xC4[\xFE]" + std::string(39, '\xC4') + "\xBF" + shade.substr(0, 18) + "\n" +
      shade.substr(0, 17) + "\xB3" + std::string(43, ' ') + "\xB3" + shade.substr(0, 18) + "\n" +
      shade.substr(0, 17) + "\xB3 Please Wait while your system is searched \xB3" + shade.substr(0, 18) + "\n" +
      shade.substr(0, 17) + "\xB3" + std::string(18, ' ') + " Abort " + std::string(18, ' ') + "\xB3" +
      shade.substr(0, 18) + "\n" +
      shade.substr(0, 17) + "\xC0" + std::string(43, '\xC4') + "\xD9" + shade.substr(0, 18) + "\n";
  EXPECT_EQ(searchScreen, expected);
}

TEST(AutoConfig, TheBuiltInModemOfTheDefaultMachineAnswersOnComOne) {
  // The ports as a user's machine has them without a machine configuration: the built-in modem
  // behind COM1 and nothing behind COM2 to COM4.
  TempDir dir;
  SimMachine machine(dir.path(), MachineConfig{});
  machine.onProgram("RINGBOOK.EXE", [](const std::string&, SimMachine&) { return 0; });
  installSerialPorts(machine);
  int code = runGuarded(machine, [&] {
    AutoConfig program(machine);
    return program.run();
  });
  EXPECT_EQ(code, 0);
  auto lines = splitLines(dir.read("SCRIPTS.CFG"));
  ASSERT_EQ(lines.size(), 355u);
  // The port follows 60 script lines, 10 macros and the log name, so it is the 72nd line, index
  // 71.
  EXPECT_EQ(lines[71], "1");
}

TEST(AutoConfig, TheFirstPortWhereAModemAnswersGoesIntoTheFile) {
  Rig rig;
  auto silent = rig.modem(1, -1);  // a UART without a modem behind it
  auto modem = rig.modem(3);
  auto spare = rig.modem(4);
  EXPECT_EQ(rig.run(), 0);
  // The silent port gets the command once; there is no second try before the search moves on.
  EXPECT_EQ(silent->sent, "\rAT\r");  // port 1 was tried first, port 2 has no UART
  EXPECT_EQ(modem->sent, "\rAT\r");
  // The search ends at the first answer, so COM4 is never opened although a modem would answer
  // there.
  EXPECT_EQ(spare->sent, "");
  // The wait goes on while the count is at most 60 and so ends with the 61st tick; at 18.2 ticks a
  // second that is about 3.3 seconds.
  EXPECT_GE(rig.machine.nowMicros(), 60 * kSecond / 18.2);  // port 1 had its full time
  auto lines = splitLines(rig.dir.read("SCRIPTS.CFG"));
  ASSERT_EQ(lines.size(), 355u);
  EXPECT_EQ(lines[71], "3");
}

TEST(AutoConfig, AnAnswerMustBeCompleteWithinSixtyTicks) {
  struct Case {
    int64_t delay;
    // Three seconds are about 55 ticks, inside the limit of 60, and three and a half are about 64,
    // outside it. With no other port attached, a late answer ends the same way as none: code 1 and
    // no file.
    bool found;
  } cases[] = {{0, true}, {3 * kSecond, true}, {3 * kSecond + kSecond / 2, false}, {-1, false}};
  for (const auto& c : cases) {
    Rig rig;
    rig.modem(1, c.delay);
    int code = rig.run();
    EXPECT_EQ(code, c.found ? 0 : 1) << c.delay;
    EXPECT_EQ(rig.dir.exists("SCRIPTS.CFG"), c.found) << c.delay;
  }
}

TEST(AutoConfig, NoModemShowsTheMessageWritesNothingAndEndsWithOne) {
  Rig rig;
  rig.dir.write("SCRIPTS.CFG", "OLD\r\n");  // an old file is not converted either
  // Only COM2 has a line, so the search waits out one port, about 3.3 seconds. The message then
  // stands until about 8.3 seconds, which is why it is looked at after 5.
  rig.modem(2, -1);
  std::string message;
  rig.machine.at(rig.machine.nowMicros() + 5 * kSecond, [&] { message = rig.row(11); });
  int bells = 0;
  rig.machine.screen().onBell = [&] { ++bells; };
  EXPECT_EQ(rig.run(), 1);
  // Dropping the 17 shaded columns leaves the row from the box's left border on. The message
  // covers columns 20 to 60, with one blank left on each side of it.
  EXPECT_EQ(message.substr(17), "\xB3 " "    No Hayes-Compatible modem found!     " " \xB3" + std::string(18, '\xB0'));
  EXPECT_EQ(bells, 1);
  EXPECT_EQ(rig.row(25), "Procedure Aborted. Configuration file incomplete.");
  EXPECT_EQ(rig.dir.read("SCRIPTS.CFG"), "OLD\r\n");
  // The work file is made only when a conversion begins, and a failed search ends the program
  // before that.
  EXPECT_FALSE(rig.dir.exists("korvcfg.$$$"));
  EXPECT_TRUE(rig.ringbookOptions().empty());
  // Four ports at most 3.3 seconds each, then the message for about 5 seconds.
  EXPECT_LT(rig.machine.nowMicros(), 10 * kSecond);
  rig.expectMachineGivenBack();
}

TEST(AutoConfig, AKeyDuringTheSearchAbortsAndGivesThePortBack) {
  Rig rig;
  auto line = rig.modem(1, -1);
  rig.machine.screen().write("before");
  // After one second the program is still waiting on COM1, so the abort finds the port open. The
  // three keys make four bytes, because F1 is a zero followed by its scan code.
  rig.machine.typeAt(kSecond, Key{'x', 0});
  rig.machine.typeAt(kSecond, Key{0, scan::kF1});
  rig.machine.typeAt(kSecond, Key{'y', 0});
  EXPECT_EQ(rig.run(), 1);
  EXPECT_EQ(line->sent, "\rAT\r");
  EXPECT_EQ(rig.row(1), "before");
  EXPECT_EQ(rig.row(25), "Procedure Aborted. Configuration file incomplete.");
  EXPECT_FALSE(rig.dir.exists("SCRIPTS.CFG"));
  // The abort reads at most two bytes and does not look at key boundaries, so the scan code of F1
  // and the y stay in the buffer.
  EXPECT_EQ(rig.machine.keyboard().waiting(), 2u) << "two key bytes dropped: x and the F1 prefix";
  rig.expectMachineGivenBack();
}

TEST(AutoConfig, TheShutdownHandlerDoesNotOutliveTheProgram) {
  // The machine runs its shutdown handler once more after the program's body has returned, when
  // the program object may already be gone.
  Rig rig;
  rig.modem(1);
  auto program = std::make_unique<AutoConfig>(rig.machine);
  int code = runGuarded(rig.machine, [&] {
    int result = program->run();
    // The destructor has to withdraw the registered shutdown handler, which captured the program's
    // `this`. If it stayed registered, the machine's later call would use a destroyed object. The
    // result is kept in a local because the object is gone by the return.
    program.reset();
    return result;
  });
  EXPECT_EQ(code, 0);
  rig.expectMachineGivenBack();
}

// The number in each line makes a lost, doubled or shifted line show up in a comparison. Each line
// ends in CR LF, so `count` is also the file's line count.
std::string numberedLines(int count, const char* prefix = "L") {
  std::string text;
  for (int i = 1; i <= count; ++i) text += prefix + std::to_string(i) + "\r\n";
  return text;
}

TEST(AutoConfig, AThreeWordFileIsConvertedLineByLine) {
  // 10 scripts of three words and a response, 10 macros, the log name, port and bit rate.
  std::string old;
  for (int s = 1; s <= 10; ++s) {
    for (int w = 1; w <= 3; ++w) old += "S" + std::to_string(s) + "W" + std::to_string(w) + "\r\n";
    old += "response " + std::to_string(s) + "\r\n";
  }
  for (int m = 1; m <= 10; ++m) old += "macro " + std::to_string(m) + "\n";  // bare LF lines too
  old += "OLD.LOG\r\n2\r\n9600\r\n";
  // 10 * 4 script lines, 10 macros and 3 more make 53, which is below 70 and so selects the
  // three-word layout.
  ASSERT_EQ(splitLines(old).size(), 53u);
  Rig rig;
  rig.modem(1);
  rig.dir.write("SCRIPTS.CFG", old);
  EXPECT_EQ(rig.run(), 0);
  std::string converted = rig.dir.read("SCRIPTS.CFG");
  auto lines = splitLines(converted);
  // A new file has 355 lines; a converted one has two more, the empty line before the port and the
  // empty line that AutoConfig adds at the end.
  ASSERT_EQ(lines.size(), 357u);
  EXPECT_EQ(converted.substr(converted.size() - 8), "0\r\n1\r\n\r\n");
  EXPECT_FALSE(rig.dir.exists("korvcfg.$$$"));

  // Loading the result with the real reader shows that the extra empty lines do no harm and that
  // each value lands in its own field, which comparing the text alone would not show.
  MemoryLines source(converted);
  SettingsReader reader(source);
  Settings loaded;
  reader.readAll(loaded, false);
  ASSERT_FALSE(reader.failed()) << reader.errorText();
  for (int s = 0; s < 10; ++s) {
    const auto& words = loaded.onlineScripts[s].triggerWords;
    std::string tag = "S" + std::to_string(s + 1) + "W";
    // The old words keep the first three places and the added empty ones take the last two, so the
    // response still comes sixth in its script.
    EXPECT_EQ(words[0], tag + "1");
    EXPECT_EQ(words[2], tag + "3");
    EXPECT_EQ(words[3], "");  // wildcards
    EXPECT_EQ(words[4], "");
    EXPECT_EQ(loaded.onlineScripts[s].response, "response " + std::to_string(s + 1));
  }
  EXPECT_EQ(loaded.macros[9], "macro 10");
  EXPECT_EQ(loaded.logFileName, "OLD.LOG");
  EXPECT_EQ(loaded.comPort, 2);  // the old port, not the one the modem answered on
  EXPECT_EQ(loaded.baudRate, 9600);
  EXPECT_EQ(loaded.modemInit, "ATZ&C1&D2");
  EXPECT_EQ(loaded.dialTimeoutSeconds, 0);
  EXPECT_EQ(loaded.blankerSeconds, 35);
  // Entry k of the table is written as k, so characters pass unchanged.
  EXPECT_EQ(loaded.translateTable[65], 65);
  EXPECT_EQ(loaded.dialPrefix, "ATDT ");
  EXPECT_FALSE(loaded.fastScreensOn);
  EXPECT_TRUE(loaded.autoUpload);
  EXPECT_TRUE(loaded.ansiOn && loaded.fcolorOn && loaded.avatarOn);
  EXPECT_EQ(loaded.beepToneHz, 1200);
}

TEST(AutoConfig, AFiveWordFileKeepsItsSixtyScriptLines) {
  Rig rig;
  rig.modem(1);
  // 70 is the smallest count taken as the five-word layout: 60 script lines and 10 macros, with
  // nothing after them.
  rig.dir.write("SCRIPTS.CFG", numberedLines(70));
  EXPECT_EQ(rig.run(), 0);
  auto lines = splitLines(rig.dir.read("SCRIPTS.CFG"));
  ASSERT_EQ(lines.size(), 357u);
  for (int i = 0; i < 70; ++i) EXPECT_EQ(lines[i], "L" + std::to_string(i + 1));
  // Past the old file's end the copied lines are empty: log name, then the extra line, port, rate.
  std::vector<std::string> middle(lines.begin() + 70, lines.begin() + 77);
  // The eleventh line after the scripts, the log name, is already past the end, as are port and
  // rate. With the extra line that makes four empty lines, and the fixed values start right behind
  // them.
  EXPECT_EQ(middle, (std::vector<std::string>{"", "", "", "", "0", "1", "ATZ&C1&D2"}));
}

TEST(AutoConfig, ACurrentFileIsLeftAsItIs) {
  // 110 is the smallest count taken as current, and 355 is the length of a newly written file.
  for (int count : {110, 355}) {
    Rig rig;
    rig.modem(1);
    std::string file = numberedLines(count);
    rig.dir.write("SCRIPTS.CFG", file);
    std::string message;
    // The modem answers at once, so by two seconds the message is up and the program waits for a
    // key. A key typed earlier, during the search or the count, would abort instead.
    rig.machine.at(2 * kSecond, [&] { message = rig.row(11); });
    rig.machine.typeAt(3 * kSecond, Key{0, scan::kF2});  // an extended key: both bytes are read
    EXPECT_EQ(rig.run(), 0) << count;
    EXPECT_NE(message.find("  Configuration File exists.  Any key... "), std::string::npos) << message;
    EXPECT_EQ(rig.dir.read("SCRIPTS.CFG"), file);
    // The empty work file is made before the lines are counted, and the return for a current file
    // comes before its removal.
    EXPECT_TRUE(rig.dir.exists("korvcfg.$$$"));
    EXPECT_EQ(rig.dir.read("korvcfg.$$$"), "");
    EXPECT_EQ(rig.machine.keyboard().waiting(), 0u);
    // Leaving the file alone does not end the run; the dialing directory is still seen to.
    EXPECT_EQ(rig.ringbookOptions(), std::vector<std::string>{"/F"});
  }
}

TEST(AutoConfig, RingbookIsStartedForTheDirectoryFoundOrNotAtAll) {
  struct Case {
    std::vector<const char*> files;
    std::vector<std::string> options;
    const char* message;
  } cases[] = {
      {{"dialing.dir", "PROCOMM.DIR", "TM.FON"}, {}, nullptr},
      {{"qmpro.fon", "TM.FON", "PROCOMM.DIR"}, {"/Q"}, "Converting Qmodem Pro Dialing Directory... "},
      {{"tm.fon", "PROCOMM.DIR"}, {"/T"}, "Converting Telemate Dialing Directory...  "},
      {{"Procomm.Dir"}, {"/P"}, "Converting Procomm Dialing Directory...   "},
      {{}, {"/F"}, "     Initializing Dialing Directory...    "},
  };
  for (const auto& c : cases) {
    Rig rig;
    rig.modem(1);
    for (const char* name : c.files) rig.dir.write(name, "x");
    std::string shown;
    // Takes the place of the handler set by Rig. The row is read while RINGBOOK runs, since the
    // message is gone once the screen is restored. Offset 19 is column 20, where messages begin,
    // and the length keeps trailing blanks in the comparison.
    rig.machine.onProgram("RINGBOOK.EXE", [&](const std::string&, SimMachine&) {
      shown = rig.machine.screen().rowText(11).substr(19, c.message ? std::string(c.message).size() : 0);
      return 1;  // a failing RINGBOOK changes nothing
    });
    EXPECT_EQ(rig.run(), 0);
    EXPECT_EQ(rig.ringbookOptions(), c.options);
    // With a DIALING.DIR present RINGBOOK is not started, so the handler never runs and there is
    // no message to compare.
    if (c.message) {
      EXPECT_EQ(shown, c.message);
    }
  }
}

}  // namespace
}  // namespace korv
