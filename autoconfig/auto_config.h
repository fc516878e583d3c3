#pragma once
// KORVCFG: the first-run configuration. It looks for a Hayes-compatible modem on COM1 to COM4,
// writes a new SCRIPTS.CFG for the port where one answered (or converts an older, shorter one),
// and starts RINGBOOK to import or create the dialing directory when there is none.
//
// Exit codes: 0 done; 1 aborted by a key or no modem found (SCRIPTS.CFG then unchanged).
// Any key pressed while it searches, writes or converts aborts. Whatever way it ends, the serial
// driver is removed and the timer-tick vector given back (the shutdown handler does it too, so a
// run-time error leaves the machine as it found it).

#include <cstdint>
#include <string>

#include "platform/bus.h"
#include "platform/machine.h"
#include "platform/screen.h"
#include "serial/serial_driver.h"

namespace korv {

class Machine;

class AutoConfig {
 public:
  // KORVCFG's own tick count stops here, as a 16-bit counter that must not wrap would.
  static constexpr uint16_t kTickCountLimit = 32767;
  // An answer must be complete this many ticks after the AT command (about 3.3 seconds).
  static constexpr uint16_t kAnswerTicks = 60;
  // How long the "no modem" message stays without a key (about 5 seconds).
  static constexpr uint16_t kNoModemTicks = 91;

  explicit AutoConfig(Machine& machine);
  ~AutoConfig();
  AutoConfig(const AutoConfig&) = delete;
  AutoConfig& operator=(const AutoConfig&) = delete;

  // The whole run; returns 0, or ends the program through Machine::halt(1) on an abort.
  int run();

  // The steps, public for the tests.
  void findModem();
  void writeNewConfig();
  void convertConfig();
  void startRingbook();
  [[noreturn]] void abortConfiguration();

  bool modemFound() const { return modemFound_; }
  int foundPort() const { return foundPort_; }
  uint16_t tickCount() const { return tickCount_; }

 private:
  struct SavedScreen {
    VideoMemory video{};
    TextWindow window;
    int cursorColumn = 1, cursorRow = 1;
    uint8_t attr = 0x07;
  };

  void saveScreen();
  void restoreScreen();
  void drawScreen();
  void installTickHandler();
  void removeTickHandler();
  void onTick();
  // Aborts when a key waits.
  void abortOnKey();
  // Writes `text` at column, row (screen coordinates) in `attr`, without moving other text.
  void writeAt(int column, int row, uint8_t attr, std::string_view text);
  bool tryPort(int port);
  [[noreturn]] void fileError(const std::string& what, const std::string& error);

  Machine& machine_;
  SerialDriver driver_;
  SavedScreen saved_;
  bool screenSaved_ = false;
  InterruptHandler savedTickVector_;
  bool tickHooked_ = false;
  uint16_t tickCount_ = 0;
  bool modemFound_ = false;
  int foundPort_ = 0;
  // Last, so that the handler goes before the driver and the tick vector it gives back.
  ShutdownRegistration shutdown_;
};

}  // namespace korv
