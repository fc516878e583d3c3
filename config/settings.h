#pragma once
// The user's settings: the `Settings` record and its file SCRIPTS.CFG.
//
// SCRIPTS.CFG is plain text, one value per line, 355 lines ended by CR LF (files with bare LF read
// the same). It is read once at start-up by loadSettings and written whole by saveSettings; every
// edit in between changes memory only. KORVCFG writes a new file or converts an older one in the
// same layout (newConfigSettings below gives the values of a new file).
//
// Line layout (line numbers from 1):
//   1-60    online scripts 1..10: lines 6s-5 .. 6s-1 trigger words 1..5, line 6s the response
//   61-70   macros 1..10            71  logFileName
//   72 comPort  73 baudRate  74 parity code  75 stop bits (1 or 2)  76 modemInit
//   77 downloadDir  78 uploadDir  79-88 colors 1..10  89 dialTimeoutSeconds  90 blankerSeconds
//   91-345  translateTable entries 1..255 (line 90+k holds entry k)
//   346 scriptsOn  347 translateOn  348 ansiOn  349 fcolorOn  350 avatarOn  351 beepToneHz
//   352 dialPrefix  353 userId  354 fastScreensOn  355 autoUpload
//
// Texts are at most 255 characters (the suite's length-byte strings); longer lines are cut.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace korv {

class Machine;
class SessionLog;

constexpr const char* kSettingsFileName = "SCRIPTS.CFG";
constexpr int kSettingsLineCount = 355;
constexpr size_t kMaxTextLength = 255;  // every text of the suite is a length-byte string
constexpr int kOnlineScriptCount = 10;
constexpr int kTriggerWordCount = 5;
constexpr int kMacroCount = 10;
constexpr int kColorCount = 10;

// In memory in this order; the file uses other codes (see parityToFileCode).
enum class Parity : uint8_t { None = 0, Even = 1, Odd = 2, Space = 3, Mark = 4 };
enum class StopBits : uint8_t { One, Two };

// The character no received word can equal: an unused trigger word never matches.
constexpr const char* kUnusedTriggerWord = "`";

struct OnlineScript {
  // Stored upper-case; an empty word is a wildcard.
  std::array<std::string, kTriggerWordCount> triggerWords{
      kUnusedTriggerWord, kUnusedTriggerWord, kUnusedTriggerWord, kUnusedTriggerWord,
      kUnusedTriggerWord};
  std::string response;  // a macro string
  bool operator==(const OnlineScript&) const = default;
};

// A macro string: its first character chooses the action.
using Macro = std::string;

// The ten colours, in the order of the colour menu and of lines 79-88.
enum class ColorItem : int {
  statusBarBackground = 0,  // a background colour, 0..7
  fastTypeColor,
  clockColor,
  helpScreenColor,
  messageBackground,  // a background colour, 0..7
  messageForeground,
  viewerColor,
  setupOptionColor,
  setupValueColor,
  setupBorderColor,
};

// Every user setting. The member initialisers are the built-in start-up state, which stands until
// SCRIPTS.CFG is read (and which option /M edits).
struct Settings {
  std::array<OnlineScript, kOnlineScriptCount> onlineScripts{};
  std::array<Macro, kMacroCount> macros{};
  std::string logFileName;  // empty: no session log
  uint16_t comPort = 1;     // 1 to 4 in use
  uint16_t baudRate = 2400;
  Parity parity = Parity::None;
  StopBits stopBits = StopBits::One;
  std::string modemInit;
  std::string downloadDir;  // the setup keeps a trailing backslash on both directories
  std::string uploadDir;
  std::array<int16_t, kColorCount> colors{};
  int16_t dialTimeoutSeconds = 0;
  int16_t blankerSeconds = 0;  // 0: blanker off
  // Index 1..255 as the file numbers them; entry 0 is not part of the table and stays 0.
  std::array<uint8_t, 256> translateTable{};
  // scriptsOn, translateOn, fastScreensOn and autoUpload are also the live switches of their hot
  // keys, so a save writes their current state.
  bool scriptsOn = true;
  bool translateOn = false;
  bool ansiOn = false;
  bool fcolorOn = false;
  bool avatarOn = false;
  int16_t beepToneHz = 0;
  std::string dialPrefix = "atdt";
  std::string userId;
  bool fastScreensOn = false;
  bool autoUpload = false;

  int16_t& color(ColorItem item) { return colors[static_cast<size_t>(item)]; }
  int16_t color(ColorItem item) const { return colors[static_cast<size_t>(item)]; }
  bool operator==(const Settings&) const = default;
};

// Parity as lines 74 holds it: 0 None, 1 Odd, 2 Even, 3 Mark, 4 Space.
int parityToFileCode(Parity parity);
// False for a code outside 0..4 (the reader then keeps the parity it had).
bool parityFromFileCode(long code, Parity& parity);

// The values KORVCFG writes into a new SCRIPTS.CFG for the port on which the modem answered.
Settings newConfigSettings(uint16_t comPort);

// The 355 lines of SCRIPTS.CFG for `settings`, each ended by CR LF.
std::string formatSettings(const Settings& settings);

// What loadSettings does besides SCRIPTS.CFG, supplied by the modules that own those files.
// Start-up load (after the terminal's features have read their own files): SCRIPTS.CFG into `settings` (running KORVCFG when the file is
// missing), the session log opened when a log name is set, `activePort` set to `comPort`.
// `settings` holds the built-in state on entry; a log name already set (option /L) wins over
// line 71. Returns only with the settings filled. Ends the program (Machine::halt) when KORVCFG
// cannot be run or fails, and with a run-time error (the I/O error number) on a line that should
// hold a number and does not, or when the log cannot be opened.
void loadSettings(Machine& machine, Settings& settings, uint16_t& activePort, SessionLog& log);

struct SaveResult {
  bool ok = true;
  std::string message;  // when not ok: what went wrong, for the caller's statusPrompt
};

// Writes all 355 lines, replacing SCRIPTS.CFG safely: the new contents go to a new file that is
// flushed and then renamed over the old one, so a crash or a full disk never leaves half a
// configuration. On failure the old file is untouched and the result says why; the program goes
// on with the settings in memory.
[[nodiscard]] SaveResult saveSettings(Machine& machine, const Settings& settings);

}  // namespace korv
