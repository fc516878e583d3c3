#pragma once
// The run-time switches and counters of the terminal that SCRIPTS.CFG does not hold. Everything
// starts at zero, false or empty except where a member initialiser says otherwise (the built-in
// defaults of start-up).

#include <cstdint>
#include <string>

namespace korv {

// Rows of the terminal window under the status line.
constexpr int kTerminalRows = 24;
// The longest text the suite keeps (a length-byte string).
constexpr size_t kChatLineLimit = 255;
// The blanker and every timed wait count ticks; the counter stops here (about 30 minutes).
constexpr int16_t kTickCountLimit = 32767;

struct GlobalScanState {
  bool running = false;
  char tens = '0';
  // Characters received since the last once-a-second check.
  uint32_t quietCount = 0;
};

struct ChatkillState {
  bool release = false;       // an "X" was seen; a carriage return now switches the guard off
  uint8_t lastReceived = 0;   // the previous character as the pipeline left it
  uint32_t repeatCount = 0;   // characters that equalled their predecessor
};

struct TerminalState {
  // Toggles of the hot keys. decodeAsciiOn, chatkillOn, captureOn and scan.running switch steps of
  // the receive pipeline: they are written only through Session's setters, which keep the
  // pipeline's mask of active steps.
  bool chatMode = false;
  bool rainbowOn = false;
  bool quietMode = false;
  bool decodeAsciiOn = false;
  bool writeAsciiOn = false;
  bool quoteReverseOn = false;
  bool musicOn = false;
  bool chatkillOn = false;
  bool wordCaptureOn = false;
  bool bottomLineReserved = false;  // a latch: Alt-M sets it for good
  bool captureOn = false;
  bool statusBarOn = true;

  std::string chatLine;  // at most kChatLineLimit characters
  int rainbowIndex = 1;  // 1 to 6
  GlobalScanState scan;
  ChatkillState chatkill;
  bool scriptFired = false;  // an online script answered in the current second

  // Shared with the tick handler; changed by the main program only with interrupts disabled.
  int16_t tickCount = 0;
  uint32_t onlineTicks = 0;
  bool carrierSeen = false;

  int lastDrawnSecond = -1;  // the second the status line (or the menu clock) was last drawn for
  bool exitRequested = false;
  bool mousePresent = false;
};

}  // namespace korv
