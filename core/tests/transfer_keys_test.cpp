// The transfers through the whole terminal on the sim machine: Page Down, Page Up and Insert with
// the menus' keys, the texts that reach the programs, a start failure's messages, the progress box,
// and the Zmodem detector in the receive pipeline.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "core/tests/terminal_fixture.h"

namespace korv::testing {
namespace {

class TransferKeysTest : public TerminalTest {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(dir.file("DL"));
    std::filesystem::create_directory(dir.file("UP"));
    dir.write("APROTO.BAT", "REM Fast batch one\r\n");
    dir.write("CPROTO.BAT", "REM Third\r\n");
    machine.setEnvironment("COMSPEC", "C:\\COMMAND.COM");
    for (const char* name : {"DSZ.COM", "PCKERMIT.EXE", "HYPERP.EXE", "C:\\COMMAND.COM"})
      machine.onProgram(name, [](const std::string&, SimMachine&) { return 0; });
  }
  void startWith(bool autoUpload = false) {
    writeSettings([autoUpload](Settings& s) {
      s.downloadDir = "DL\\";
      s.uploadDir = "UP\\";
      s.autoUpload = autoUpload;
    });
    start();
  }
  // Line i (from 1) of the progress box, without its trailing blanks.
  std::string boxLine(int i) {
    std::string text = screen().rowText(9 + i, 8, 73);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  // A hot key with the keys typed after it, acted on to completion.
  void hotkeyWith(uint8_t code, std::string_view keys) {
    machine.typeKey(extended(code));
    machine.typeKeys(keys);
    terminal->hotkeys.keyboardStep();
  }
  // The last program call as "NAME args", the receiving directory's fresh name as <R>.
  std::string lastCall(size_t callsBefore) {
    if (machine.programCalls().size() == callsBefore) return "";
    const SimProgramCall& call = machine.programCalls().back();
    static const std::regex receiving(R"(\.korv-receiving-[^\\]*\\)");
    return call.name + " " + std::regex_replace(call.commandLine, receiving, "<R>");
  }
};

TEST_F(TransferKeysTest, MenuKeysStartTheProgramsWithTheirTexts) {
  startWith();
  const uint8_t down = scan::kPgDn, up = scan::kPgUp;
  struct Case {
    uint8_t key;
    const char* keys;
    uint16_t port;
    const char* want;  // empty: nothing starts
  } cases[] = {
      {down, "1\r", 1, "DSZ.COM port 1 rz DL\\<R>"},
      {down, "11", 2, "DSZ.COM port 2 rb DL\\<R>"},
      {down, "12NEW.ZIP\r", 1, "DSZ.COM port 1 rx DL\\<R>NEW.ZIP"},
      {down, "7", 4, "PCKERMIT.EXE -l COM4 -r DL\\<R>"},
      {down, "13", 3, "HYPERP.EXE PORT:2E8(3) RECEIVE"},
      // After a "1" the menu waits for a second digit: Enter takes the 1 alone.
      {up, "1\rFILE.ZIP\r", 1, "DSZ.COM port 1 sz FILE.ZIP"},
      {up, "7FILE.ZIP\r", 1, "PCKERMIT.EXE -l COM1 -s FILE.ZIP"},
      {up, "19ax y\r", 2, "C:\\COMMAND.COM /C APROTO.BAT 2 S UP\\ x y"},
      // B has no file, so C keeps "Undefined" in the list but still starts through COMSPEC.
      {down, "19Cdata\r", 1, "C:\\COMMAND.COM /C CPROTO.BAT 1 RDL\\<R> data"},
      {down, "0", 1, ""},
      {down, "x", 1, ""},
      {up, "19X", 1, ""},
      {down, "1\b0", 1, ""},  // backspace after the 1 starts the reading again
  };
  for (const Case& c : cases) {
    terminal->activePort = c.port;
    size_t before = machine.programCalls().size();
    hotkeyWith(c.key, c.keys);
    EXPECT_EQ(lastCall(before), c.want) << c.keys;
    // The terminal's window (under the status line) and the screen are back.
    EXPECT_EQ(screen().window().top, 2) << c.keys;
  }
  // An arrow key at the list of user protocols leaves the menu.
  size_t before = machine.programCalls().size();
  machine.typeKey(extended(scan::kPgDn));
  machine.typeKeys("19");
  machine.typeKey(extended(scan::kLeft));
  terminal->hotkeys.keyboardStep();
  EXPECT_EQ(lastCall(before), "");
}

TEST_F(TransferKeysTest, MenusAreDrawnAsTheListsOfProtocols) {
  startWith();
  screen().write("terminal text");
  const uint64_t t0 = machine.nowMicros();
  std::string menu, users;
  uint8_t magenta = 0, white = 0;
  machine.at(t0 + kSecond, [&] {
    menu = screen().rowText(2, 41) + "|" + screen().rowText(5, 41) + "|" + screen().rowText(22, 41) + "|" +
           screen().rowText(23, 41);
    magenta = screen().attrAt(41, 4);
    white = screen().attrAt(44, 4);
  });
  machine.typeTextAt(t0 + 2 * kSecond, "19");
  machine.at(t0 + 3 * kSecond, [&] { users = screen().rowText(2, 41) + "|" + screen().rowText(3, 41); });
  machine.typeTextAt(t0 + 4 * kSecond, "Z");
  machine.typeKey(extended(scan::kPgDn));
  terminal->hotkeys.keyboardStep();
  auto trimmed = [](const std::string& s) { return std::regex_replace(s, std::regex(" +(\\||$)"), "$1"); };
  EXPECT_EQ(trimmed(menu),
            "Download transfer protocols.|2) ASCII|19) User-Defined Protocols|Choose one (1-19, 0 to exit):");
  EXPECT_EQ(magenta, 0x1D);
  EXPECT_EQ(white, 0x1F);
  EXPECT_EQ(trimmed(users), "A) Fast batch|B) Undefined");
  EXPECT_EQ(row(2), "terminal text");
}

TEST_F(TransferKeysTest, AMissingProgramIsReportedAndTheKeyDropped) {
  startWith();
  const uint64_t t0 = machine.nowMicros();
  std::string shown;
  machine.typeTextAt(t0 + kSecond, "\r");  // "Press enter to continue."
  machine.at(t0 + 2 * kSecond, [&] { shown = row(1) + "|" + row(2) + "|" + row(3) + "|" + row(4) + "|" + row(5); });
  uint8_t red = 0;
  machine.at(t0 + 2 * kSecond, [&] { red = screen().attrAt(1, 4); });
  machine.typeTextAt(t0 + 3 * kSecond, "k");
  hotkeyWith(scan::kPgDn, "3");
  EXPECT_EQ(shown,
            "Korvalin Plus External Program ERROR: File not found|Press enter to continue.||"
            "You must have the file MPT.EXE to use MPT/Puma|Please press any key to continue...");
  EXPECT_EQ(red, 0x0C);
  EXPECT_EQ(line->sent, "");  // the key was read and dropped
  EXPECT_EQ(screen().window().top, 2);
}

TEST_F(TransferKeysTest, TheProgramsProgressLinesAreShownWhileItRuns) {
  startWith();
  screen().write("before the transfer");
  std::vector<std::string> seen;
  machine.onProgram("DSZ.COM", [&](const std::string&, SimMachine& m) {
    m.reportProgress("rz waiting to receive.");
    m.reportProgress("Bytes received:    1024/  65536   BPS:9600");
    seen.push_back(screen().rowText(9, 6, 75) + "|" + boxLine(1) + "|" + boxLine(2) + "|" + boxLine(3));
    m.reportProgress("Bytes received:   65536/  65536   BPS:9600");
    m.reportProgress("Transfer complete\x07\x1b[2J");
    seen.push_back(boxLine(1) + "|" + boxLine(2) + "|" + boxLine(3) + "|" + boxLine(4));
    return 0;
  });
  hotkeyWith(scan::kPgDn, "1\r");
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_NE(seen[0].find(" Zmodem download "), std::string::npos) << seen[0];
  EXPECT_EQ(std::regex_replace(seen[0], std::regex("^[^|]*\\|"), ""),
            "rz waiting to receive.|Bytes received:    1024/  65536   BPS:9600|");
  // The update replaced its line; the child's control characters are shown, not obeyed.
  EXPECT_EQ(seen[1], "rz waiting to receive.|Bytes received:   65536/  65536   BPS:9600|Transfer complete??[2J|");
  EXPECT_EQ(row(2), "before the transfer");
}

TEST_F(TransferKeysTest, InsertSendsAFileAsStoredAndAMissingOneIsReported) {
  startWith();
  std::string data = "first line\r\nsecond\n\x1a\xff";
  dir.write("UP.TXT", data);
  // One match is taken without a question, a wildcard too.
  hotkeyWith(scan::kIns, "UP.*\r");
  EXPECT_EQ(line->sent, data);
  line->sent.clear();
  // The ASCII entry of the upload menu sends the typed file the same way.
  hotkeyWith(scan::kPgUp, "2UP.TXT\r");
  EXPECT_EQ(line->sent, data);
  line->sent.clear();
  // A name that matches nothing: the picker asks for one; nothing given, nothing happens, and a
  // name of no file beeps three times.
  machine.speaker().recordEvents = true;
  hotkeyWith(scan::kIns, "NONE.TXT\r\r");
  EXPECT_TRUE(machine.speaker().events.empty());
  hotkeyWith(scan::kIns, "NONE.TXT\rNONE.TXT\r");
  EXPECT_EQ(line->sent, "");
  EXPECT_EQ(machine.speaker().events.size(), 6u);  // three beeps, each a start and a stop
}

TEST_F(TransferKeysTest, TheDetectorInThePipelineStartsTheAutomaticTransfers) {
  const std::string zrqinit = "**\x18" "B00000000000000\r\n";
  struct Case {
    bool autoUpload;
    bool ansi;
    std::string received;
    const char* keys;  // typed at a question
    const char* want;
  } cases[] = {
      {true, false, zrqinit, "", "DSZ.COM  port 1 rz DL\\<R>"},
      {true, true, "\x1b[1;33mSending\x1b[0m " + zrqinit, "", "DSZ.COM  port 1 rz DL\\<R>"},
      {false, false, zrqinit, "", ""},
      {true, false, "\x18\x18" "B00", "", "DSZ.COM  port 1 rz DL\\<R>"},
      {true, false, "\x18" "B080", "", ""},
      // The receiver's readiness: the automatic upload asks for the file without a name to go by.
      {true, false, "**\x18" "B0100000023be50\r\n", "NEW.TXT\r", "DSZ.COM  port 1 sz UP\\NEW.TXT"},
      {true, false, "**\x18" "B0100000023be50\r\n", "C:\\UP\\*.ZIP\r", "DSZ.COM  port 1 sz C:\\UP\\*.ZIP"},
      {true, false, "**\x18" "B0100000023be50\r\n", "\r", ""},
  };
  for (const Case& c : cases) {
    writeSettings([&c](Settings& s) {
      s.downloadDir = "DL\\";
      s.uploadDir = "UP\\";
      s.autoUpload = c.autoUpload;
      s.ansiOn = c.ansi;
    });
    start();
    EXPECT_EQ((terminal->pipeline.activeSteps() & Pipeline::kZmodem) != 0, c.autoUpload);
    machine.typeKeys(c.keys);
    size_t before = machine.programCalls().size();
    screen().write("terminal text");
    feed(c.received);
    EXPECT_EQ(lastCall(before), c.want) << c.received;
    // The screen is back after a transfer (an empty answer leaves it as the header left it).
    if (*c.want) {
      EXPECT_EQ(row(2).substr(0, 13), "terminal text") << c.received;
    }
  }
  // What the first transfer left on the line starts no second one; a new offer after a quiet
  // second does.
  machine.advance(2 * kSecond);
  size_t before = machine.programCalls().size();
  feed(zrqinit);
  EXPECT_EQ(lastCall(before), "DSZ.COM  port 1 rz DL\\<R>");
  before = machine.programCalls().size();
  feed(zrqinit);
  EXPECT_EQ(lastCall(before), "");
  machine.advance(2 * kSecond);
  feed(zrqinit);
  EXPECT_EQ(lastCall(before), "DSZ.COM  port 1 rz DL\\<R>");
  // Alt-F4 takes the step out of the pipeline and puts it back.
  press(extended(scan::kAltF1 + 3));
  EXPECT_EQ(terminal->pipeline.activeSteps() & Pipeline::kZmodem, 0);
  press(extended(scan::kAltF1 + 3));
  EXPECT_NE(terminal->pipeline.activeSteps() & Pipeline::kZmodem, 0);
}

// The receiver's readiness after the board named the file: words 0 and 1 of the received words
// (here the file's name and extension, four words back), a file of that name in the upload
// directory, and no question.
TEST_F(TransferKeysTest, TheAutomaticUploadTakesTheFileTheBoardNamed) {
  startWith(true);
  dir.write("UP/FILE.ZIP", "zip");
  size_t before = machine.programCalls().size();
  line->queue("Upload FILE ZIP\r\n**\x18" "B0100000023be50\r\n");
  for (int i = 0; i < 200 && machine.programCalls().size() == before; ++i) {
    machine.advance(kMillis);
    terminal->mainLoopPass();
  }
  EXPECT_EQ(lastCall(before), "DSZ.COM  port 1 sz UP\\FILE.ZIP");
}

TEST_F(TransferKeysTest, AMissingDszIsReportedAfterTheScreenIsBack) {
  startWith(true);
  machine.onProgram("DSZ.COM", {});
  std::string message;
  machine.at(machine.nowMicros() + 1, [&] { message = row(1); });
  screen().write("terminal text");
  feed("**\x18" "B00000000000000\r\n");
  EXPECT_EQ(message, "You need DSZ.COM (Avalible on many BBSes) to use Zmodem");
  EXPECT_EQ(row(2).substr(0, 13), "terminal text");
}

}  // namespace
}  // namespace korv::testing
