/*
 * Runs a session's transfers and deals with the screen, the messages and the serial line around
 * them. pageDown and pageUp let the user choose a protocol through runChosen, while zmodemDetect
 * watches received bytes and can start autoDownload or dszUpload. These paths meet in
 * runWithProgress, which gives the program the port as its line and shows its progress. The
 * automatic transfers share detector_ and must tell it when they end, or leftovers of the transfer
 * could start another one. ASCII is no program: runChosen only reports that it was chosen, and the
 * caller acts on it.
 */
#include "transfer/transfers.h"

#include <utility>

#include "config/exec_error.h"
#include "serial/serial_child_line.h"
#include "session/session.h"
#include "transfer/ascii_upload.h"
#include "transfer/dsz_upload.h"
#include "transfer/protocol_menu.h"
#include "transfer/transfer_progress.h"

namespace korv {
namespace {

constexpr int kLightGrey = 7, kLightRed = 12;
constexpr int kDszUploadBackspaces = 7;
constexpr int kNotFoundBeeps = 3;
// After the program has ended, what it wrote last (a sender's "over and out") still goes out
// through the transmit queue, for as long as the line takes it.
constexpr uint64_t kFlushMicros = 2'000'000;
constexpr uint64_t kFlushStepMicros = 10'000;

std::string titleOf(std::string_view name, TransferDirection direction) {
  return std::string(name) + (direction == TransferDirection::Upload ? " upload" : " download");
}

// The ASCII upload's line: the port, and the keyboard that stops it. Received text (the board's
// echo) is shown between the bytes, so that a long file does not overflow the receive ring.
class SessionUploadLine : public AsciiUploadLine {
 public:
  explicit SessionUploadLine(Session& session) : session_(session) {}
  bool sendChar(uint8_t byte) override {
    // A refused byte ends the upload, so nothing is received after it.
    if (!session_.serial.sendChar(byte)) return false;
    bool took = false;
    (void)session_.receiveStep(ReceivedText::shown, false, took);
    return true;
  }
  bool keyWaiting() override { return session_.machine.keyboard().keyPressed(); }

 private:
  Session& session_;
};

}  // namespace

void Transfers::loadUserProtocols() { users_ = korv::loadUserProtocols(session_.machine.files()); }

// Runs start with a link to the port and a progress box. The line and the box are locals that the
// link refers to, so start must not keep the link after it returns.
TransferOutcome Transfers::runWithProgress(std::string_view title,
                                           const std::function<TransferOutcome(const TransferLink&)>& start) {
  Machine& machine = session_.machine;
  SerialChildLine line(session_.serial);
  TransferProgress progress(session_.screen, title);
  TransferLink link{machine, &line, [&progress](std::string_view text) { progress.line(text); }};
  TransferOutcome outcome = start(link);
  // Steps of 10 ms up to a limit of 2 s, so about 200 rounds at most. It ends sooner when nothing
  // is pending or the port is no longer installed, and a line that takes no more bytes cannot hold
  // the user up for longer.
  for (uint64_t end = machine.nowMicros() + kFlushMicros;
       line.pendingBytes() > 0 && session_.serial.installed() && machine.nowMicros() < end;) {
    line.drain();
    machine.idleUntil(machine.nowMicros() + kFlushStepMicros);
  }
  return outcome;
}

// Stays quiet when the program started. Errors 1 to 18 get the general report, and only error 2
// goes on to name the needed file and wait for the user.
void Transfers::reportStartFailure(int n, const ProgramResult& result) {
  StartFailure failure = startFailure(result.dosError);
  if (failure == StartFailure::None) return;
  reportExecError(session_.machine, result);
  if (failure != StartFailure::ErrorReportAndMissingFile) return;
  Screen& screen = session_.screen;
  screen.textColor(kLightRed);
  screen.write("You must have the file " + protocolProgram(n) + " to use ");
  screen.writeLine(protocolName(n, users_));
  screen.textColor(kLightGrey);
  screen.write("Please press any key to continue...");
  // A key or a mouse button; the key is read and dropped.
  Keyboard& keyboard = session_.machine.keyboard();
  for (;;) {
    // The wait is limited to zero ticks so that the loop comes round to look at the mouse, which
    // this request does not cover.
    if (session_.wait(WaitRequest().untilKey().forTicks(0)) == WaitEnd::key) {
      (void)keyboard.readKeyUnlessEnded();
      break;
    }
    int buttons = 0, x = 0, y = 0;
    session_.helpers.mouseRead(buttons, x, y);
    // Without the test for ended input the loop could never finish once no key can come any more.
    if (buttons != 0 || session_.machine.inputEnded()) break;
  }
}

// A file kept under its own name needs no message; the other outcomes tell the user what became of
// it.
void Transfers::reportArrivals(const TransferOutcome& outcome) {
  for (const Arrival& arrival : outcome.arrivals) {
    switch (arrival.outcome) {
      case ArrivalOutcome::Kept: break;
      case ArrivalOutcome::Renamed:
        session_.helpers.statusMessage(arrival.received + " exists; saved as " + arrival.storedAs);
        break;
      case ArrivalOutcome::Partial:
        session_.helpers.statusMessage("Transfer incomplete; kept as " + arrival.storedAs);
        break;
      case ArrivalOutcome::Refused:
        session_.helpers.statusMessage("Refused the received file " + arrival.received);
        break;
    }
  }
}

// The protocol menu fills text, which serves two purposes: it becomes values.text for a program,
// and for ASCII it goes back to the caller. An outcome without error or arrivals is returned both
// for ASCII and for no choice, so callers need asciiChosen to tell them apart.
TransferOutcome Transfers::runChosen(TransferDirection direction, TransferValues values, bool& asciiChosen,
                                     std::string& text) {
  asciiChosen = false;
  int n = chooseProtocol(session_, users_, direction, text);
  if (n == protocol::kAscii) {
    asciiChosen = true;
    return {};
  }
  if (n == protocol::kNone) return {};
  values.text = text;
  // The lambda takes values by reference, which holds because runWithProgress calls it before
  // returning.
  TransferOutcome outcome = runWithProgress(titleOf(protocolName(n, users_), direction), [&](const TransferLink& link) {
    return runProtocol(n, direction, values, link);
  });
  reportStartFailure(n, outcome.result);
  return outcome;
}

TransferOutcome Transfers::runDownload(int port, std::string_view downloadDir, bool& asciiChosen, std::string& text) {
  TransferValues values;
  values.port = port;
  values.downloadDir = std::string(downloadDir);
  // The caller passes no upload directory for a download, so the one in the settings fills the
  // field.
  values.uploadDir = session_.settings.uploadDir;
  return runChosen(TransferDirection::Download, std::move(values), asciiChosen, text);
}

TransferOutcome Transfers::runUpload(int port, std::string_view uploadDir, std::string_view downloadDir,
                                     bool& asciiChosen, std::string& text) {
  TransferValues values;
  values.port = port;
  values.downloadDir = std::string(downloadDir);
  values.uploadDir = std::string(uploadDir);
  return runChosen(TransferDirection::Upload, std::move(values), asciiChosen, text);
}

void Transfers::pageDown(const std::function<void()>& toggleCapture) {
  Screen& screen = session_.screen;
  // The menu leaves the whole screen as the window; the terminal's own (under the status line)
  // comes back with the screen.
  TextWindow window = screen.window();
  // The window is read before this and set again before restoreScreen, so the menu's full-screen
  // window does not stay behind.
  session_.helpers.saveScreen();
  bool ascii = false;
  std::string text;
  TransferOutcome outcome = runDownload(session_.activePort, session_.settings.downloadDir, ascii, text);
  // The callback may be empty, and calling an empty std::function throws.
  if (ascii && toggleCapture) toggleCapture();
  screen.setWindow(window.left, window.top, window.right, window.bottom);
  session_.helpers.restoreScreen();
  // Comes after the screen is back, so that the messages are not wiped out by restoring it.
  reportArrivals(outcome);
}

void Transfers::pageUp() {
  Screen& screen = session_.screen;
  TextWindow window = screen.window();
  session_.helpers.saveScreen();
  bool ascii = false;
  std::string text;
  (void)runUpload(session_.activePort, session_.settings.uploadDir, session_.settings.downloadDir, ascii, text);
  screen.setWindow(window.left, window.top, window.right, window.bottom);
  session_.helpers.restoreScreen();
  // The ASCII upload on the terminal's own screen, where the board's echo belongs.
  if (ascii) asciiUpload(text);
}

void Transfers::asciiUpload(std::string name) {
  Screen& screen = session_.screen;
  // The cursor is remembered because the prompt, the picker and the board's echo can move it; both
  // ways out put it back.
  int column = screen.whereX(), row = screen.whereY();
  // Asks only when the menu supplied no name.
  if (name.empty()) session_.helpers.statusPrompt("File to Send: ", name, true);
  // The picker lists what matches the typed name (a wildcard too) and gives one name or nothing.
  name = session_.prompts.pickFile(name);
  if (name.empty()) {
    screen.gotoXY(column, row);
    return;
  }
  SessionUploadLine line(session_);
  // The log entry is made through the callback, which sendFileAsStored calls once the file is
  // open, so a missing file leaves no entry.
  AsciiUploadResult result = sendFileAsStored(session_.machine.files().resolve(name), line,
                                              [&] { session_.logEvent("AsciiUpload: " + name); });
  if (!result.opened) {
    for (int i = 0; i < kNotFoundBeeps; ++i) session_.helpers.beep();
    session_.helpers.statusMessage("File " + name + " not Found!");
  }
  screen.gotoXY(column, row);
}

// Gives the byte to the detector and runs a whole transfer before returning if the byte completes
// a header. The result is true while the detector is not idle, which includes its rest after a
// transfer.
bool Transfers::zmodemDetect(uint8_t c) {
  switch (detector_.zmodemDetect(c, session_.settings.autoUpload, session_.machine.nowMicros())) {
    case ZmodemAction::None: break;
    case ZmodemAction::Download: autoDownload(); break;
    case ZmodemAction::Upload: dszUpload(); break;
  }
  return detector_.state() != ZmodemState::Idle;
}

void Transfers::autoDownload() {
  ScreenHelpers& helpers = session_.helpers;
  helpers.saveScreen();
  TransferOutcome outcome = runWithProgress("Zmodem download", [this](const TransferLink& link) {
    return runAutoDownload(session_.activePort, session_.settings.downloadDir, link);
  });
  session_.screen.clearWindow();
  helpers.restoreScreen();
  // The time is taken after the program and the final flush, so the detector's quiet period counts
  // from the real end of the transfer.
  detector_.transferEnded(session_.machine.nowMicros());
  if (outcome.result.dosError == 2) helpers.statusMessage("You need DSZ.COM (Avalible on many BBSes) to use Zmodem");
  reportArrivals(outcome);
}

void Transfers::dszUpload() {
  ScreenHelpers& helpers = session_.helpers;
  Screen& screen = session_.screen;
  // Whatever way this ends, what the remote's receiver sends meanwhile starts nothing more.
  struct Rest {
    Transfers& transfers;
    ~Rest() { transfers.detector_.transferEnded(transfers.session_.machine.nowMicros()); }
  } rest{*this};
  helpers.saveScreen();
  for (int i = 0; i < kDszUploadBackspaces; ++i) screen.write(8);
  const Settings& settings = session_.settings;
  // recentWords is optional; without it both words are empty.
  std::pair<std::string, std::string> words = recentWords ? recentWords() : std::pair<std::string, std::string>{};
  std::optional<std::string> named = dszUploadNameFromWords(
      settings.autoUpload, words.first, words.second, settings.uploadDir,
      [this](std::string_view name) { return session_.helpers.fileExists(name); });
  std::string path;
  if (named) {
    screen.writeLine(dszUploadSendingText(*named));
    // The directory and name are joined as they are, so uploadDir has to bring its own trailing
    // separator.
    path = settings.uploadDir + *named;
  } else {
    std::string answer;
    helpers.statusPrompt("File(s) to Upload:", answer, true);
    // The typed answer is combined with the upload directory here; an empty path means there is
    // nothing to send and no program starts.
    path = dszUploadPath(answer, settings.uploadDir);
    if (path.empty()) return;
  }
  TransferOutcome outcome = runWithProgress("Zmodem upload", [&](const TransferLink& link) {
    return runDszUpload(session_.activePort, path, link);
  });
  screen.clearWindow();
  helpers.restoreScreen();
  if (outcome.result.dosError == 2) helpers.statusMessage("Sorry, you need DSZ.COM");
}

}  // namespace korv
