#include "core/hotkeys.h"

#include <array>

#include "core/character_maps.h"
#include "core/terminal.h"

namespace korv {

namespace {
constexpr uint8_t kBackspace = 8, kReturn = 13;
// Control characters up to this one get no rainbow colour code.
constexpr uint8_t kLastControl = 25;
constexpr std::array<const char*, 6> kRainbowCodes = {"[fr]", "[fy]", "[fg]", "[fc]", "[fb]", "[fm]"};
// A Backspace after a four-character colour code: the remote echoes each of the four as three
// characters (back, blank, back).
constexpr int kRainbowBackspaces = 4;
constexpr int kRainbowEchoes = 12;
// How long to wait for each echoed character before giving up on the echo (about two seconds).
constexpr int kEchoWaitTicks = 36;
constexpr int kHangUpTicks = 18;
constexpr int kRandomBytes = 50;
}  // namespace

void Hotkeys::keyboardStep() {
  t_.helpers.resetTicks();
  Key key = t_.helpers.readKey();
  if (key.ch != 0) {
    ordinaryKey(key.ch);
  } else {
    extendedKey(key.scan);
  }
}

void Hotkeys::ordinaryKey(uint8_t c) {
  TerminalState& state = t_.state;
  if (state.rainbowOn && c == kBackspace) c = rainbowBackspace();
  if (state.rainbowOn && c > kLastControl) sendRainbowCode();
  if (state.writeAsciiOn) c = writeAsciiMap(c);
  if (state.chatMode) {
    chatKey(c);
  } else {
    t_.serial.sendChar(c);
  }
}

// The remote has shown the colour code that went before the character being erased: erase the
// code too, and swallow the echo of that, so the screen shows only the erasure of the character.
uint8_t Hotkeys::rainbowBackspace() {
  SerialDriver& serial = t_.serial;
  for (int i = 0; i < kRainbowBackspaces; ++i) serial.sendChar(kBackspace);
  uint8_t last = kBackspace;
  const WaitRequest echo = WaitRequest().untilByte().forTicks(kEchoWaitTicks);
  for (int i = 0; i < kRainbowEchoes; ++i) {
    // No echo (a remote that does not echo): the typed Backspace stands, as the twelfth echo would.
    if (t_.wait(echo) != WaitEnd::received) return kBackspace;
    last = serial.receiveChar();
  }
  return last;
}

void Hotkeys::sendRainbowCode() {
  TerminalState& state = t_.state;
  t_.serial.sendString(kRainbowCodes[static_cast<size_t>(state.rainbowIndex - 1)]);
  state.rainbowIndex = state.rainbowIndex % 6 + 1;
}

void Hotkeys::chatKey(uint8_t c) {
  std::string& line = t_.state.chatLine;
  if (c == kBackspace) {
    if (!line.empty()) line.pop_back();
    return;
  }
  if (line.size() < kChatLineLimit) {
    line.push_back(static_cast<char>(c));
  } else {
    t_.helpers.beep();
  }
  if (c == kReturn) {
    t_.serial.sendString(line);
    line.clear();
  }
}

void Hotkeys::extendedKey(uint8_t code) {
  TerminalState& state = t_.state;
  Settings& settings = t_.settings;
  ScreenHelpers& helpers = t_.helpers;
  if (code >= scan::kF1 && code <= scan::kF9) {
    t_.exitProgram(code - scan::kF1 + 1);
    return;
  }
  if (t_.features.hotkey(code)) return;
  auto sendArrow = [this](char letter) {
    if (!t_.settings.ansiOn) return;
    const char sequence[] = {27, '[', letter, 0};
    t_.serial.sendString(sequence);
  };
  auto toggleWithMessage = [&helpers](bool& flag, const char* on, const char* off) {
    flag = !flag;
    helpers.statusMessage(flag ? on : off);
  };
  auto showSwitch = [&helpers](bool flag, const char* on, const char* off) { helpers.statusMessage(flag ? on : off); };
  switch (code) {
    case scan::kUp: sendArrow('A'); break;
    case scan::kDown: sendArrow('B'); break;
    case scan::kRight: sendArrow('C'); break;
    case scan::kLeft: sendArrow('D'); break;
    case scan::kCtrlEnd: t_.serial.sendBreak(); break;
    case scan::kCtrlPgDn: askDirectory("Temporary download directory: ", settings.downloadDir, false); break;
    case scan::kCtrlPgUp: askDirectory("Temporary upload directory: ", settings.uploadDir, true); break;
    case scan::kAltF1:
      t_.setFastScreensOn(!settings.fastScreensOn);
      showSwitch(settings.fastScreensOn, "FastMenu Enabled", "FastMenu Disabled");
      break;
    case scan::kAltF1 + 1: t_.setDecodeAscii(!state.decodeAsciiOn); break;
    case scan::kAltF1 + 2: state.writeAsciiOn = !state.writeAsciiOn; break;
    case scan::kAltF1 + 3: t_.setAutoUpload(!settings.autoUpload); break;
    case scan::kAltF1 + 4: state.quietMode = !state.quietMode; break;
    case scan::kAltF1 + 5: statusBarToggle(); break;
    case scan::kAltF1 + 6: state.rainbowOn = !state.rainbowOn; break;
    case scan::kAltF1 + 8: state.quoteReverseOn = !state.quoteReverseOn; break;
    case scan::kAltEquals: doorwayMode(); break;
    case scan::kAltMinus:
      t_.setChatkill(!state.chatkillOn);
      t_.status.statusRefresh();
      break;
    default:
      break;
  }
  if (code == scan::altLetter('A')) {
    toggleWithMessage(settings.translateOn, "Translate Table Enabled", "Translate Table Disabled");
  } else if (code == scan::altLetter('B')) {
    state.wordCaptureOn = !state.wordCaptureOn;
  } else if (code == scan::altLetter('C')) {
    t_.screen.clearWindow();
  } else if (code == scan::altLetter('H')) {
    hangUp();
  } else if (code == scan::altLetter('K')) {
    initializeModem();
  } else if (code == scan::altLetter('M')) {
    state.bottomLineReserved = true;
  } else if (code == scan::altLetter('N')) {
    sendRandomBytes();
  } else if (code == scan::altLetter('O')) {
    state.chatMode = !state.chatMode;
  } else if (code == scan::altLetter('T')) {
    settings.scriptsOn = !settings.scriptsOn;
    t_.status.statusRefresh();
  } else if (code == scan::altLetter('W')) {
    toggleGlobalScan();
  } else if (code == scan::altLetter('X')) {
    state.exitRequested = true;
  } else if (code == scan::altLetter('Z')) {
    t_.serial.flushReceive();
  }
  t_.features.switchesChanged();
}

void Hotkeys::statusBarToggle() {
  TerminalState& state = t_.state;
  state.statusBarOn = !state.statusBarOn;
  // Switching it on is left to the next status refresh, which draws the line and gives the
  // terminal rows 2 to 25 back.
  if (state.statusBarOn) return;
  Screen& screen = t_.screen;
  int column = screen.whereX();
  screen.setWindow(1, 1, kScreenColumns, kScreenRows);
  screen.gotoXY(1, 1);
  screen.clearToEndOfRow();
  screen.gotoXY(column, kScreenRows);
}

void Hotkeys::askDirectory(const char* question, std::string& directory, bool addBackslash) {
  t_.helpers.statusPrompt(question, directory, true);
  // A text holds at most 255 characters: a full one has no room for the backslash, which is cut.
  if (addBackslash && !directory.empty() && directory.back() != '\\' && directory.size() < kChatLineLimit)
    directory.push_back('\\');
}

void Hotkeys::hangUp() {
  t_.serial.dropDtr();
  t_.helpers.statusMessage("<<<DISCONNECTING>>>");
  t_.helpers.waitTicks(kHangUpTicks, false);
  t_.serial.raiseDtr();
  t_.helpers.resetTicks();
}

void Hotkeys::initializeModem() {
  if (t_.serial.carrierDetected()) {
    t_.helpers.statusMessage("Carrier present! Continue (Y/N)?");
    Key key = t_.helpers.readKey();
    if (key.ch == 'Y' || key.ch == 'y') sendModemInit();
    return;
  }
  t_.helpers.statusMessage("Initializing modem with " + t_.settings.modemInit);
  sendModemInit();
}

void Hotkeys::sendModemInit() {
  t_.serial.sendString(t_.settings.modemInit);
  t_.serial.sendChar(kReturn);
}

void Hotkeys::sendRandomBytes() {
  Random& random = t_.machine.random();
  random.seed(static_cast<uint32_t>(60 * t_.machine.timer().timeOfDay().hundredths));
  for (int i = 0; i < kRandomBytes; ++i) t_.serial.sendChar(static_cast<uint8_t>(random.next(256)));
}

void Hotkeys::toggleGlobalScan() {
  GlobalScanState& scan = t_.state.scan;
  if (!scan.running) {
    globalScanStep();
    return;
  }
  t_.setGlobalScanRunning(false);
  scan.tens = '0';
}

void Hotkeys::globalScanStep() {
  GlobalScanState& scan = t_.state.scan;
  // The last group (channels 00 to 09) still goes out; the scan ends after it.
  const bool last = ++scan.tens > '9';
  if (last) scan.tens = '0';
  t_.setGlobalScanRunning(!last);
  Keyboard& keyboard = t_.machine.keyboard();
  for (char units = '0'; units <= '9'; ++units) {
    if (keyboard.keyPressed()) break;
    t_.serial.sendString(std::string("=cc ") + scan.tens + units + "\r");
    t_.serial.sendString("'\r");
  }
}

}  // namespace korv
