// The incoming-character pipeline under every combination of the emulation switches: the first two
// bytes choose the switches, the rest is the received text. After every byte the cursor must be on
// the screen and inside the terminal window, the escape interpreter's parameters and the colour
// code within their bounds.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "config/settings.h"
#include "core/terminal.h"
#include "platform/sim_machine.h"

namespace {

using namespace korv;

void check(bool condition) {
  if (!condition) std::abort();
}

void checkInvariants(Terminal& terminal) {
  const Screen& screen = terminal.screen;
  const TextWindow& window = screen.window();
  check(screen.cursorColumn() >= window.left && screen.cursorColumn() <= window.right);
  check(screen.cursorRow() >= window.top && screen.cursorRow() <= window.bottom);
  check(window.left >= 1 && window.right <= kScreenColumns && window.top >= 1 && window.bottom <= kScreenRows);
  const AnsiParameters& parameters = terminal.ansi.parameters();
  check(parameters.kept() <= AnsiParameters::kCapacity && parameters.count() <= AnsiParameters::kMaxCount);
  const ColourCodeState& code = terminal.colourCodes.state();
  check(code.codeTextLength >= 0 && code.codeTextLength <= ColourCodeState::kCodeTextLimit);
  check(terminal.state.chatLine.size() <= kChatLineLimit);
}

const TempDir& directory() {
  static const TempDir dir;
  static const bool written = [] {
    dir.write(kSettingsFileName, formatSettings(newConfigSettings(1)));
    return true;
  }();
  (void)written;
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  SimMachine machine(directory().path());
  auto terminal = std::make_unique<Terminal>(machine);
  runGuarded(machine, [&] {
    terminal->startUp();
    uint8_t a = data[0], b = data[1];
    Settings& settings = terminal->settings;
    TerminalState& state = terminal->state;
    settings.ansiOn = a & 1;
    settings.fcolorOn = a & 2;
    settings.avatarOn = a & 4;
    state.decodeAsciiOn = a & 8;
    state.chatkillOn = a & 16;
    state.quietMode = a & 32;
    state.statusBarOn = !(a & 64);
    state.chatMode = a & 128;
    state.bottomLineReserved = b & 1;
    state.scan.running = b & 2;
    for (size_t i = 2; i < size; ++i) {
      if (data[i] == 0) continue;  // a received NUL never reaches the pipeline
      terminal->pipeline.processReceived(data[i]);
      checkInvariants(*terminal);
      // The status line moves on now and then, so its once-a-second steps run too.
      if ((i & 255) == 0) machine.advance(1000000);
    }
    return 0;
  });
  return 0;
}
