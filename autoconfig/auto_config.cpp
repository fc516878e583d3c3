#include "autoconfig/auto_config.h"

#include "autoconfig/config_converter.h"
#include "config/settings.h"
#include "config/settings_reader.h"
#include "platform/machine.h"
#include "platform/output_file.h"
#include "platform/timer.h"

namespace korv {

namespace {

// Colours: the background shade, the box and its texts, and the bars written over row 11.
constexpr uint8_t kShadeAttr = 0x01;         // blue on black
constexpr uint8_t kTitleAttr = 0x0B;         // light cyan
constexpr uint8_t kBoxAttr = 0x07;           // light grey
constexpr uint8_t kBorderAttr = 0x0F;        // white
constexpr uint8_t kMarkAttr = 0x0A;          // light green
constexpr uint8_t kYellowAttr = 0x0E;
constexpr uint8_t kButtonAttr = 0x1F;        // white on blue
constexpr uint8_t kErrorAttr = 0x74;         // red on light grey
constexpr uint8_t kSavingAttr = 0x71;        // blue on light grey
constexpr uint8_t kConvertingAttr = 0x75;    // magenta on light grey

constexpr uint8_t kLightShade = 176, kSquare = 254;
constexpr uint8_t kTopLeft = 218, kTopRight = 191, kBottomLeft = 192, kBottomRight = 217,
                  kHorizontal = 196, kVertical = 179;

constexpr int kBoxLeft = 18, kBoxTop = 9, kBoxRight = 62, kBoxBottom = 14;
constexpr int kMessageColumn = 20, kMessageRow = 11;

constexpr const char* kWorkFile = "korvcfg.$$$";
constexpr const char* kDirectoryFile = "DIALING.DIR";
constexpr int kDiskWriteError = 101;

struct DirectoryImport {
  const char* file;
  const char* message;
  const char* option;
};
// Checked in this order; the last entry applies when none of the files is there.
constexpr DirectoryImport kImports[] = {
    {"QmPrO.FoN", "Converting Qmodem Pro Dialing Directory... ", "/Q"},
    {"TM.FON", "Converting Telemate Dialing Directory...  ", "/T"},
    {"PROCOMM.DIR", "Converting Procomm Dialing Directory...   ", "/P"},
    {nullptr, "     Initializing Dialing Directory...    ", "/F"},
};

std::string repeated(uint8_t c, int count) { return std::string(static_cast<size_t>(count), static_cast<char>(c)); }

}  // namespace

// Every end of the program, a run-time error included, leaves the port closed and the tick vector
// given back.
AutoConfig::AutoConfig(Machine& machine)
    : machine_(machine), driver_(machine), shutdown_(machine, [this] {
        driver_.closePort();
        removeTickHandler();
      }) {}

AutoConfig::~AutoConfig() {
  driver_.closePort();
  removeTickHandler();
}

void AutoConfig::writeAt(int column, int row, uint8_t attr, std::string_view text) {
  VideoMemory& video = machine_.screen().video();
  for (char c : text) {
    if (column > kScreenColumns) break;
    size_t i = static_cast<size_t>(((row - 1) * kScreenColumns + (column - 1)) * 2);
    video[i] = static_cast<uint8_t>(c);
    video[i + 1] = attr;
    ++column;
  }
  machine_.screen().touch();
}

void AutoConfig::saveScreen() {
  Screen& screen = machine_.screen();
  saved_.video = screen.video();
  saved_.window = screen.window();
  saved_.cursorColumn = screen.cursorColumn();
  saved_.cursorRow = screen.cursorRow();
  saved_.attr = screen.textAttr();
  screenSaved_ = true;
}

void AutoConfig::restoreScreen() {
  if (!screenSaved_) return;
  Screen& screen = machine_.screen();
  screen.video() = saved_.video;
  screen.setWindow(saved_.window.left, saved_.window.top, saved_.window.right, saved_.window.bottom);
  screen.gotoXY(saved_.cursorColumn - saved_.window.left + 1, saved_.cursorRow - saved_.window.top + 1);
  screen.setTextAttr(saved_.attr);
  screen.touch();
}

void AutoConfig::drawScreen() {
  for (int row = 1; row <= kScreenRows; ++row) writeAt(1, row, kShadeAttr, repeated(kLightShade, kScreenColumns));
  writeAt(20, 1, kTitleAttr, " Korvalin Plus System Auto-Configure ");

  const int inner = kBoxRight - kBoxLeft - 1;  // 43 columns between the borders
  writeAt(kBoxLeft, kBoxTop, kBorderAttr, std::string{static_cast<char>(kTopLeft), static_cast<char>(kHorizontal), '['});
  writeAt(kBoxLeft + 3, kBoxTop, kMarkAttr, repeated(kSquare, 1));
  writeAt(kBoxLeft + 4, kBoxTop, kBorderAttr, "]" + repeated(kHorizontal, 39) + repeated(kTopRight, 1));
  for (int row = kBoxTop + 1; row < kBoxBottom; ++row) {
    writeAt(kBoxLeft, row, kBorderAttr, repeated(kVertical, 1));
    writeAt(kBoxLeft + 1, row, kBoxAttr, std::string(static_cast<size_t>(inner), ' '));
    writeAt(kBoxRight, row, kBorderAttr, repeated(kVertical, 1));
  }
  writeAt(kBoxLeft, kBoxBottom, kBorderAttr,
          repeated(kBottomLeft, 1) + repeated(kHorizontal, inner) + repeated(kBottomRight, 1));
  writeAt(kBoxLeft + 1, 11, kYellowAttr, " Please Wait while your system is searched ");
  writeAt(37, 13, kButtonAttr, " A");
  writeAt(39, 13, kBoxAttr, "bort ");
}

void AutoConfig::installTickHandler() {
  Bus& bus = machine_.bus();
  savedTickVector_ = bus.getVector(kTickVector);
  bus.setVector(kTickVector, [this] { onTick(); });
  tickHooked_ = true;
}

void AutoConfig::removeTickHandler() {
  if (!tickHooked_) return;
  machine_.bus().setVector(kTickVector, savedTickVector_);
  tickHooked_ = false;
}

void AutoConfig::onTick() {
  if (tickCount_ < kTickCountLimit) ++tickCount_;
  if (savedTickVector_) savedTickVector_();
}

void AutoConfig::abortOnKey() {
  if (machine_.keyboard().keyPressed()) abortConfiguration();
}

void AutoConfig::abortConfiguration() {
  // A key during the AT exchange leaves the port open: close it first, so the driver is removed
  // and the port's vector and interrupt line are given back.
  driver_.closePort();
  removeTickHandler();
  restoreScreen();
  Keyboard& keyboard = machine_.keyboard();
  for (int i = 0; i < 2 && keyboard.keyPressed(); ++i) (void)keyboard.readKey();
  writeAt(1, 25, 0x07, "Procedure Aborted. Configuration file incomplete.");
  machine_.halt(1);
}

void AutoConfig::fileError(const std::string& what, const std::string& error) {
  machine_.runtimeError(kDiskWriteError, what + ": " + error);
}

bool AutoConfig::tryPort(int port) {
  if (driver_.openPort(static_cast<uint16_t>(port)) != kOpenInstalled) return false;
  driver_.setBaudRate(2400);
  tickCount_ = 0;
  driver_.sendString("\rAT\r");
  uint8_t previous = 0;
  bool answered = false;
  while (tickCount_ <= kAnswerTicks) {
    abortOnKey();
    uint8_t c = driver_.receiveChar();
    if (c == 0) {  // nothing received yet (a NUL is lost, as for every caller)
      machine_.idle();
      continue;
    }
    if (c == 'K' && previous == 'O') {
      answered = true;
      break;
    }
    previous = c;
  }
  driver_.closePort();
  return answered;
}

void AutoConfig::findModem() {
  machine_.screen().setWindow(1, 1, kScreenColumns, kScreenRows);
  machine_.screen().gotoXY(1, 20);
  for (int port = 1; port <= 4 && !modemFound_; ++port) {
    abortOnKey();
    if (tryPort(port)) {
      modemFound_ = true;
      foundPort_ = port;
    }
  }
  if (modemFound_) return;
  writeAt(kMessageColumn, kMessageRow, kErrorAttr, "    No Hayes-Compatible modem found!     ");
  machine_.screen().write(uint8_t{7});
  tickCount_ = 0;
  while (!machine_.keyboard().keyPressed() && tickCount_ < kNoModemTicks) machine_.idle();
  abortConfiguration();
}

void AutoConfig::writeNewConfig() {
  writeAt(kMessageColumn, kMessageRow, kSavingAttr, "Saving configuration... ");
  writeAt(kMessageColumn, 12, kMarkAttr, repeated(kLightShade, 40));
  // The whole file is made first and then put in place at once, so an abort or a failure never
  // leaves part of a configuration behind.
  std::string contents = formatSettings(newConfigSettings(static_cast<uint16_t>(foundPort_)));
  abortOnKey();
  if (FileResult r = replaceFile(machine_.files().resolve(kSettingsFileName), contents); !r) {
    fileError(kSettingsFileName, r.message);
  }
}

void AutoConfig::convertConfig() {
  const std::string configPath = machine_.files().resolve(kSettingsFileName);
  const std::string workPath = machine_.files().resolve(kWorkFile);
  if (FileResult r = replaceFile(workPath, ""); !r) fileError(kWorkFile, r.message);
  auto stop = [this] { return machine_.keyboard().keyPressed(); };

  TextFile counting;
  if (!counting.open(configPath)) fileError(kSettingsFileName, "cannot be read");
  auto count = countLines(counting.lines(), stop);
  counting.close();
  if (!count) abortConfiguration();

  ConfigLayout layout = layoutForLineCount(*count);
  if (layout == ConfigLayout::Current) {
    // Left as it is; the empty work file stays behind, as it always has.
    writeAt(kMessageColumn, kMessageRow, kErrorAttr, "  Configuration File exists.  Any key... ");
    machine_.screen().write(uint8_t{7});
    Keyboard& keyboard = machine_.keyboard();
    if (keyboard.readKey() == 0) (void)keyboard.readKey();  // the second byte of an extended key
    return;
  }

  writeAt(kMessageColumn, kMessageRow, kConvertingAttr, " Converting Korvalin Configuration File. ");
  TextFile old;
  if (!old.open(configPath)) fileError(kSettingsFileName, "cannot be read");
  auto converted = korv::convertConfig(old.lines(), layout, stop);
  old.close();
  if (!converted) abortConfiguration();
  if (FileResult r = replaceFile(workPath, *converted); !r) fileError(kWorkFile, r.message);
  // The old layout's readers stopped at the end of their lines; one more empty line ends the file.
  if (FileResult r = replaceFile(configPath, *converted + "\r\n"); !r) fileError(kSettingsFileName, r.message);
  (void)machine_.files().remove(kWorkFile);
}

void AutoConfig::startRingbook() {
  DosFiles& files = machine_.files();
  if (files.exists(kDirectoryFile)) return;
  for (const DirectoryImport& import : kImports) {
    if (import.file != nullptr && !files.exists(import.file)) continue;
    writeAt(kMessageColumn, kMessageRow, kYellowAttr, import.message);
    (void)machine_.runProgram("RINGBOOK.EXE", import.option);  // its result is not examined
    return;
  }
}

int AutoConfig::run() {
  saveScreen();
  drawScreen();
  installTickHandler();
  findModem();
  if (machine_.files().exists(kSettingsFileName)) {
    convertConfig();
  } else if (modemFound_) {
    writeNewConfig();
  }
  startRingbook();
  removeTickHandler();
  Screen& screen = machine_.screen();
  screen.setTextAttr(0x07);
  screen.setWindow(1, 1, kScreenColumns, kScreenRows);
  screen.clearWindow();
  restoreScreen();
  writeAt(1, 25, 0x07, "Korvalin Plus V2.01 Configuration Complete.");
  return 0;
}

}  // namespace korv
