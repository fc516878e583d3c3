#pragma once
// The running terminal as the features see it: the port, the screen services, the settings and
// the run-time state, the session log, the machine, and the one wait.
//
// The features (setup screens, viewers, scripts, the dialing screen, transfers, menus) link this
// library and below, never core: they take a Session& and reach nothing else of the terminal.
// Terminal (core/) is a Session and installs itself as its SessionHost, which gives the wait the
// two things only core has: the receive pipeline and the status line.
//
// Testing a feature: either build a whole Terminal on a SimMachine (a test that links core gets
// the real pipeline and status line), or, in a test that links only session, a StandInSession
// (session/stand_in_session.h), whose received text goes to the screen as plain characters and
// which has no status line.

#include <cstdint>
#include <string_view>

#include "config/session_log.h"
#include "config/settings.h"
#include "platform/machine.h"
#include "serial/serial_driver.h"
#include "session/screen_helpers.h"
#include "session/session_prompts.h"
#include "session/terminal_state.h"
#include "session/tick_handler.h"
#include "session/wait.h"
#include "viewing/capture.h"
#include "viewing/scrollback_buffer.h"

namespace korv {

class Session {
 public:
  explicit Session(Machine& machine);
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Waits as the request says and tells why it ended. Needs a host (Terminal or StandInSession)
  // for received text that is shown or interpreted and for the status line.
  WaitEnd wait(const WaitRequest& request);

  // The receive side of one pass of a loop: one character taken from the ring (a NUL is taken
  // and dropped) and treated as `received` says, the status refresh first when `statusLine`, and
  // while the host allows it the text that follows taken in runs. Returns the character taken (0
  // for none or a NUL); `took` tells whether a byte was taken at all.
  uint8_t receiveStep(ReceivedText received, bool statusLine, bool& took);

  // The status refresh (status line, carrier watch); nothing without a host.
  void statusRefresh() {
    if (host_ != nullptr) host_->refreshStatusLine();
  }
  void logEvent(std::string_view message) { log.logEvent(message); }
  // Only while a mouse is present: whether a button is down.
  bool mouseButtonDown();

  // The switches of the receive pipeline's optional steps. The pipeline keeps which of its steps
  // are active in one mask that its short paths test, so every change goes through these (or,
  // after Settings changed as a whole, such as a load or a setup screen, through switchesChanged).
  void setDecodeAscii(bool on) { switchTo(state.decodeAsciiOn, on); }
  void setChatkill(bool on) { switchTo(state.chatkillOn, on); }
  void setGlobalScanRunning(bool on) { switchTo(state.scan.running, on); }
  void setAvatarOn(bool on) { switchTo(settings.avatarOn, on); }
  void setFastScreensOn(bool on) { switchTo(settings.fastScreensOn, on); }
  // autoUpload: the Zmodem detector's step runs only while it is on.
  void setAutoUpload(bool on) { switchTo(settings.autoUpload, on); }
  // captureOn; the file itself is opened and closed by toggleCapture.
  void setCaptureOn(bool on) { switchTo(state.captureOn, on); }
  void switchesChanged() {
    if (host_ != nullptr) host_->receiveSwitchesChanged();
  }

  // Alt-F10, the Toggles box and the ASCII receive: capture off when it is on, else asked for
  // (an empty name: the question, then the picker) and started.
  void toggleCapture(std::string_view name);
  // The pipeline's capture step found the file unwritable: capture is off, and the user is told.
  void captureFailed();

  // Closes and opens the port with `activePort` and the settings' rate and format. A failure's
  // message ("Invalid port number: 5") is shown at the cursor.
  void reopenPort();

  Machine& machine;
  Screen& screen;
  Settings settings;
  TerminalState state;
  uint16_t activePort = 1;  // the port in use
  SerialDriver serial;      // the port: sendChar, sendString, receiveChar, carrierDetected, ...
  SessionLog log;
  // The capture file while captureOn; closed by the shutdown handler at every end.
  Capture capture;
  // The last 400 rows the pipeline finished; allocated and cleared by start-up.
  ScrollbackBuffer scrollback;
  // saveScreen/restoreScreen, statusPrompt/statusMessage, readKey, beep, menuClock, grabText, the
  // mouse and the tick count.
  ScreenHelpers helpers;
  // Counts tickCount and onlineTicks; installed by start-up, removed by the shutdown handler.
  TickHandler tick;
  // The viewing tools' questions, messages, log and file picker.
  SessionPrompts prompts;

 protected:
  void setHost(SessionHost* host) { host_ = host; }

 private:
  void show(uint8_t c, ReceivedText received);
  void switchTo(bool& field, bool on) {
    field = on;
    switchesChanged();
  }

  SessionHost* host_ = nullptr;
};

}  // namespace korv
