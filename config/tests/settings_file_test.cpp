// SCRIPTS.CFG: the written layout, the round trip, and how odd files read.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "config/settings.h"
#include "config/settings_reader.h"
#include "config/tests/settings_lines.h"

namespace korv {
namespace {

// The last line gets its end too, as in a saved file, so splitLines gives the same lines back.
std::string joinLines(const std::vector<std::string>& lines, const char* end = "\r\n") {
  std::string text;
  for (const auto& line : lines) text += line + end;
  return text;
}

// Settings with a distinct value in every field, so a field read from the wrong line shows.
Settings everyFieldSet() {
  Settings s;
  for (int i = 0; i < kOnlineScriptCount; ++i) {
    for (int w = 0; w < kTriggerWordCount; ++w) {
      s.onlineScripts[i].triggerWords[w] = "W" + std::to_string(i) + "X" + std::to_string(w);
    }
    s.onlineScripts[i].response = "resp " + std::to_string(i) + "^M";
  }
  for (int i = 0; i < kMacroCount; ++i) s.macros[i] = "|macro" + std::to_string(i) + "~1";
  s.logFileName = "KORV.LOG";
  s.comPort = 4;
  s.baudRate = 57600;  // above the signed range: written and read unsigned
  s.parity = Parity::Space;
  s.stopBits = StopBits::Two;
  s.modemInit = "AT&F E1 S0=0";
  s.downloadDir = "C:\\DL\\";
  s.uploadDir = "C:\\UP\\";
  for (int i = 0; i < kColorCount; ++i) s.colors[i] = static_cast<int16_t>(i + 3);
  s.colors[2] = -5;
  s.dialTimeoutSeconds = 45;
  s.blankerSeconds = -1;
  // The values run from 254 for entry 1 down to 0 for entry 255, and none equals its index. Entry
  // 0 keeps its default: the file holds only entries 1 to 255, so a change there would be lost in
  // the round trip.
  for (int k = 1; k <= 255; ++k) s.translateTable[k] = static_cast<uint8_t>(255 - k);
  s.scriptsOn = false;
  s.translateOn = true;
  s.ansiOn = true;
  s.fcolorOn = false;
  s.avatarOn = true;
  s.beepToneHz = 880;
  s.dialPrefix = "ATDP";
  s.userId = "SYSOP";
  s.fastScreensOn = true;
  s.autoUpload = false;
  return s;
}

// The reader fills `start`, a copy of the caller's settings, so a field it leaves alone keeps the
// value it had there. The check is an EXPECT because an ASSERT cannot be used in a function that
// returns a value.
Settings readBack(const std::string& text, bool keepLogName = false, Settings start = {}) {
  MemoryLines lines(text);
  SettingsReader reader(lines);
  reader.readAll(start, keepLogName);
  EXPECT_FALSE(reader.failed()) << reader.errorLine() << ": " << reader.errorText();
  return start;
}

TEST(SettingsFile, SavedFileLoadsAsTheSameSettingsForEveryParity) {
  for (Parity parity : {Parity::None, Parity::Even, Parity::Odd, Parity::Space, Parity::Mark}) {
    Settings s = everyFieldSet();
    s.parity = parity;
    std::string text = formatSettings(s);
    // The count is 60 script lines, 10 macros, the log name, 4 port values, the modem init, 2
    // directories, 10 colours, 2 time-outs, 255 translate entries and 10 closing lines.
    EXPECT_EQ(splitLines(text).size(), 355u);
    EXPECT_EQ(readBack(text), s) << static_cast<int>(parity);
  }
  Settings defaults;
  EXPECT_EQ(readBack(formatSettings(defaults)), defaults);
}

TEST(SettingsFile, ParityIsWrittenInTheFileCodes) {
  struct Case {
    Parity parity;
    const char* line74;
  } cases[] = {{Parity::None, "0"}, {Parity::Odd, "1"}, {Parity::Even, "2"},
               {Parity::Mark, "3"}, {Parity::Space, "4"}};
  // The codes are compared with literals because a round trip would pass with any mapping that
  // reads back what it wrote.
  for (const auto& c : cases) {
    Settings s;
    s.parity = c.parity;
    EXPECT_EQ(splitLines(formatSettings(s))[73], c.line74);
  }
}

TEST(SettingsFile, NewConfigurationHasTheLayoutOfANewFile) {
  std::string text = formatSettings(newConfigSettings(3));
  auto lines = splitLines(text);
  ASSERT_EQ(lines.size(), 355u);
  EXPECT_EQ(text.substr(0, 3), "!\r\n");
  EXPECT_EQ(text.substr(text.size() - 3), "1\r\n");
  for (int script = 0; script < 10; ++script) {
    for (int w = 0; w < 5; ++w) EXPECT_EQ(lines[script * 6 + w], "!");
    EXPECT_EQ(lines[script * 6 + 5], "");
  }
  for (int i = 60; i < 71; ++i) EXPECT_EQ(lines[i], "");
  std::vector<std::string> middle(lines.begin() + 71, lines.begin() + 90);
  // In order: port, speed, parity, stop bits, modem init, the two directories, ten colours, the
  // dial time-out and the blanker time-out.
  EXPECT_EQ(middle, (std::vector<std::string>{"3", "2400", "0", "1", "ATZ&C1&D2", "", "", "1", "7",
                                               "11", "7", "5", "14", "7", "15", "10", "11", "35",
                                               "0"}));
  // Entry 1 is at index 90 and entry 255 at index 344; the closing lines start right after it.
  for (int k = 1; k <= 255; ++k) EXPECT_EQ(lines[89 + k], std::to_string(k));
  std::vector<std::string> tail(lines.begin() + 345, lines.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"0", "0", "1", "1", "1", "1200", "ATDT", "", "0", "1"}));
}

// Odd files: each case edits the lines of a saved file and checks what the reader makes of it.
TEST(SettingsFile, OddFilesReadAsTheOldReaderReadThem) {
  const Settings base = everyFieldSet();
  const std::vector<std::string> baseLines = splitLines(formatSettings(base));
  struct Case {
    const char* name;
    std::function<void(std::vector<std::string>&)> edit;
    std::function<void(Settings&)> expect;  // applied to the base settings
    const char* lineEnd = "\r\n";
  };
  const std::string longWord(300, 'Q');
  Case cases[] = {
      {"unchanged file with bare LF line ends", [](auto&) {}, [](Settings&) {}, "\n"},
      {"blank lines before number lines are passed over",
       [](auto& l) {
         l.insert(l.begin() + 71, "");  // before the port, as a converted file has it
         // The first insertion moved the speed from index 72 to 73, so this line of spaces lands
         // just before it.
         l.insert(l.begin() + 73, "   ");
       },
       [](Settings&) {}},
      {"a blank line before a text line shifts the later texts",
       [](auto& l) {
         // The blank line becomes the modem init, the init becomes the download directory, and an
         // empty directory line is left over in front of the colours, where blank lines are
         // skipped. A directory name left there would be read as a colour and fail.
         l[76] = l[77] = "";  // empty directories: the shift ends at the colour numbers
         l.insert(l.begin() + 75, "");
       },
       [&](Settings& s) {
         s.modemInit = "";
         s.downloadDir = base.modemInit;
         s.uploadDir = "";
       }},
      {"lines beyond the last are ignored",
       [](auto& l) { l.insert(l.end(), {"junk", "99", ""}); }, [](Settings&) {}},
      {"file cut after the log name reads zeros and empty texts",
       [](auto& l) { l.resize(71); },
       [](Settings& s) {
         // Past the end, texts read as empty, numbers as 0 and flags as off. Stop bits of 0 are
         // not 1, so they mean two. Fields not set here are expected to match a default Settings.
         Settings cut;
         cut.onlineScripts = s.onlineScripts;
         cut.macros = s.macros;
         cut.logFileName = s.logFileName;
         cut.comPort = 0;
         cut.baudRate = 0;
         cut.parity = Parity::None;
         cut.stopBits = StopBits::Two;
         cut.dialPrefix = "";
         cut.scriptsOn = false;
         s = cut;
       }},
      {"a long trigger word keeps its first 255 characters",
       [&](auto& l) { l[0] = longWord; },
       [&](Settings& s) { s.onlineScripts[0].triggerWords[0] = longWord.substr(0, 255); }},
      {"a number line with words after the number",
       [](auto& l) { l[72] = "  9600 baud"; }, [](Settings& s) { s.baudRate = 9600; }},
      {"an unknown parity code keeps the parity",
       [](auto& l) { l[73] = "7"; }, [](Settings& s) { s.parity = Parity::None; }},
      {"stop bits other than 1 mean two", [](auto& l) { l[74] = "0"; },
       [](Settings& s) { s.stopBits = StopBits::Two; }},
      {"flags: above 0 sets, 0 and below clear",
       [](auto& l) {
         l[345] = "5";   // scriptsOn
         l[346] = "-1";  // translateOn
       },
       [](Settings& s) {
         // The base settings have these two flags the other way round, so both lines must take
         // effect for the case to pass.
         s.scriptsOn = true;
         s.translateOn = false;
       }},
      {"translate entries keep the low 8 bits",
       [](auto& l) {
         l[90] = "300";
         l[91] = "-1";
       },
       [](Settings& s) {
         // 300 is 256 + 44, which leaves 44, and the low 8 bits of -1 are 255.
         s.translateTable[1] = 44;
         s.translateTable[2] = 255;
       }},
      {"a Ctrl-Z ends the file", [](auto& l) { l[351] = "\x1A" "ATDT"; },
       [](Settings& s) {
         // The Ctrl-Z starts the dial prefix's line, so this field and the three after it read as
         // if the file had ended. Its literal is split in two because a hex escape would otherwise
         // take the A of ATDT as another digit.
         s.dialPrefix = "";
         s.userId = "";
         s.fastScreensOn = false;
         s.autoUpload = false;
       }},
  };
  for (const auto& c : cases) {
    auto lines = baseLines;
    c.edit(lines);
    Settings expected = base;
    c.expect(expected);
    Settings start;  // parity None, so a kept parity shows
    Settings loaded = readBack(joinLines(lines, c.lineEnd), false, start);
    EXPECT_EQ(loaded, expected) << c.name;
  }
}

TEST(SettingsFile, ANonNumberStopsTheReadingAtItsLine) {
  // The cases are letters O in place of zeros, a sign without digits, a number too large for 16
  // bits even unsigned, a word on the very last line, and a doubled sign.
  struct Case {
    int line;  // from 1
    const char* text;
  } cases[] = {{73, "24OO"}, {72, "+"}, {89, "70000"}, {355, "yes"}, {80, "--3"}};
  for (const auto& c : cases) {
    auto lines = splitLines(formatSettings(everyFieldSet()));
    lines[c.line - 1] = c.text;
    std::string text = joinLines(lines);
    MemoryLines source(text);
    SettingsReader reader(source);
    Settings s;
    reader.readAll(s, false);
    EXPECT_TRUE(reader.failed()) << c.text;
    EXPECT_EQ(reader.errorLine(), c.line) << c.text;
    EXPECT_NE(reader.errorText().find(c.text), std::string::npos) << reader.errorText();
  }
}

TEST(SettingsFile, ALogNameFromTheCommandLineWinsOverTheFile) {
  Settings start;
  start.logFileName = "MY.LOG";
  // With true the reader leaves the name in `start` alone; with false the file's KORV.LOG would
  // replace it.
  Settings loaded = readBack(formatSettings(everyFieldSet()), true, start);
  EXPECT_EQ(loaded.logFileName, "MY.LOG");
  EXPECT_EQ(loaded.comPort, 4);  // the line was still consumed
}

}  // namespace
}  // namespace korv
