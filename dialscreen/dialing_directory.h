#pragma once
// Alt-D: the dialing directory screen and its dialer, run to completion over the session.
//
// The screen shows DIALING.DIR around the current entry and hands keys and clicks to the
// DirectoryBrowser; Enter hands the entry to the Dialer, whose count-down waits through the
// session's one wait (a key, carrier coming, or the next second of the count-down). Nothing reads
// the serial port meanwhile: what the modem answers stays in the receive ring and shows in the
// terminal afterwards. The file is opened afresh by name for every redraw and every dial, so what
// the directory editor changed while the screen waited for it shows at once.
//
// A missing DIALING.DIR leaves the terminal screen as it was (three beeps and a message).

#include <functional>
#include <string>

namespace korv {

class BackgroundTune;
class Session;

// What the screen needs of the terminal beyond the session.
struct DialScreenHooks {
  // The tune of the connection's announcement, the one Alt-F8 switches; none plays without it.
  BackgroundTune* tune = nullptr;
  // runScriptFile for an entry's script (the name as the entry gives it; the interpreter adds
  // ".SCR" to a name without a dot). Without it the script's connection only shows
  // "Executing Script..." and the screen closes, as after a script.
  std::function<void(const std::string& scriptFile)> runScriptFile;
};

void runDialingDirectory(Session& session, const DialScreenHooks& hooks);

}  // namespace korv
