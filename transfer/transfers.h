#pragma once
// File transfers in the running terminal: the protocol menus of Page Down and Page Up, the ASCII
// upload of Insert, and the Zmodem detector's automatic download and upload. A feature on the
// session (it links session and below, never core); the terminal's wiring calls these.
//
// While a transfer program runs, the port's line is the program's (the serial driver's child line:
// the driver stays installed) and the screen stays the terminal's, with the program's progress
// lines in a box on it (transfer_progress.h). Afterwards the screen is put back, the files that
// arrived are moved into the download directory under the download rules (download_area.h), and
// what those rules did with a file other than keep it under its own name is said on the status
// row. The call goes on.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "transfer/protocols.h"
#include "transfer/transfer_run.h"
#include "transfer/user_protocols.h"
#include "transfer/zmodem_detect.h"

namespace korv {

class Session;

class Transfers {
 public:
  explicit Transfers(Session& session) : session_(session) {}

  // Start-up, before the main loop: the user protocols' names.
  void loadUserProtocols();
  const UserProtocols& userProtocols() const { return users_; }

  // Page Down: the download menu and its transfer; ASCII hands over to `toggleCapture`.
  void pageDown(const std::function<void()>& toggleCapture);
  // Page Up: the upload menu and its transfer; ASCII sends the typed file with asciiUpload.
  void pageUp();

  // Choose and start (inside pageDown and pageUp, whose screen is saved around them). ASCII starts
  // nothing and sets `asciiChosen`; `text` has what was typed.
  TransferOutcome runDownload(int port, std::string_view downloadDir, bool& asciiChosen, std::string& text);
  TransferOutcome runUpload(int port, std::string_view uploadDir, std::string_view downloadDir, bool& asciiChosen,
                            std::string& text);

  // Insert: sends a file as it is stored; an empty name asks for one.
  void asciiUpload(std::string name);

  // The receive pipeline's Zmodem step for one received character (never called while auto-upload
  // is off: the step is left out then). May run a whole transfer before it returns. True while the
  // detector needs every character (inside a start header, resting after a transfer); while it
  // is idle only CAN matters.
  bool zmodemDetect(uint8_t c);
  // The detector's automatic paths.
  void autoDownload();
  void dszUpload();

  // Words 0 and 1 of the received-word matcher's recent words, which name the file of an automatic
  // upload; without it, the user is always asked.
  std::function<std::pair<std::string, std::string>()> recentWords;

  ZmodemDetector& detector() { return detector_; }

 private:
  // The protocol menu for `direction`, then the chosen program with `values` and the typed text.
  TransferOutcome runChosen(TransferDirection direction, TransferValues values, bool& asciiChosen, std::string& text);
  // Runs `start` with the port's line and the progress box titled `title`.
  TransferOutcome runWithProgress(std::string_view title, const std::function<TransferOutcome(const TransferLink&)>& start);
  // The menus' start failure: the error report, and for a missing program its message.
  void reportStartFailure(int n, const ProgramResult& result);
  // What the download rules did with files other than keep them.
  void reportArrivals(const TransferOutcome& outcome);

  Session& session_;
  UserProtocols users_;
  ZmodemDetector detector_;
};

}  // namespace korv
