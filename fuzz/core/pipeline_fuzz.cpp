// The incoming-character pipeline under every combination of its switches: the first two bytes
// choose the switches, the rest is the received text. After every byte the cursor must be on the
// screen and inside the terminal window, the escape interpreter's parameters and the colour code
// within their bounds. The same text handed over in blocks, as the main loop does, and one
// character at a time on the short paths, must leave the same screen and state as every character
// through the whole sequence. The word matcher's responses and alert note where the cursor was
// and leave a mark, so that one run at another moment shows.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "config/settings.h"
#include "core/terminal.h"
#include "core/tests/pipeline_outcome.h"
#include "platform/sim/sim_machine.h"

namespace {

using namespace korv;
using korv::testing::PipelineOutcome;
using korv::testing::RecordingWordHost;
using korv::testing::pipelineOutcome;
using korv::testing::recordingHooks;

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
  check(terminal.pipeline.colourCodes().text().size() <= static_cast<size_t>(ColourCodes::kLongestCode));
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

enum class Path { blocks, characters, full };

PipelineOutcome receive(const uint8_t* data, size_t size, Path path) {
  SimMachine machine(directory().path());
  auto terminal = std::make_unique<Terminal>(machine);
  PipelineOutcome outcome;
  std::string seen;
  RecordingWordHost words(*terminal, seen);
  runGuarded(machine, [&] {
    terminal->startUp();
    uint8_t a = data[0], b = data[1];
    Settings& settings = terminal->settings;
    TerminalState& state = terminal->state;
    settings.ansiOn = a & 1;
    settings.fcolorOn = a & 2;
    terminal->setAvatarOn(a & 4);
    terminal->setDecodeAscii(a & 8);
    terminal->setChatkill(a & 16);
    state.quietMode = a & 32;
    state.statusBarOn = !(a & 64);
    state.chatMode = a & 128;
    state.bottomLineReserved = b & 1;
    terminal->setGlobalScanRunning(b & 2);
    if (b & 4) {
      terminal->setFastScreensOn(true);
      // The Zmodem detector watches while auto-upload is on.
      terminal->setAutoUpload(b & 32);
      terminal->pipeline.setHooks(recordingHooks(seen));
    }
    if (b & 8) {
      // Short trigger words that random text forms: two scripts at one boundary, one with a
      // wildcard; with b & 16 every boundary is processed, else one script fires a second.
      settings.scriptsOn = true;
      settings.autoUpload = b & 16;
      settings.userId = "U";
      settings.onlineScripts[0].triggerWords = {"", "", "", "", "A"};
      settings.onlineScripts[1].triggerWords = {"", "", "", "B", "A"};
      settings.onlineScripts[2].triggerWords = {"", "", "C", "", "D"};
      for (size_t i = 0; i < 3; ++i) settings.onlineScripts[i].response = "r" + std::to_string(i);
      terminal->features.settingsLoaded();
      terminal->switchesChanged();  // autoUpload is a receive step's switch too
    }
    if (terminal->pipeline.hasWordMatcher()) terminal->pipeline.setWordMatcher(&terminal->features.scripts.matcher, &words);
    terminal->pipeline.forceFullPath(path == Path::full);
    // The status line moves on every 256 bytes, so its once-a-second steps run too.
    constexpr size_t kBytesPerSecond = 256;
    for (size_t i = 2; i < size;) {
      const size_t end = std::min(size, (i / kBytesPerSecond + 1) * kBytesPerSecond);
      if (path == Path::blocks) {
        terminal->pipeline.processReceivedText(data + i, end - i);
        checkInvariants(*terminal);
      } else {
        for (; i < end; ++i) {
          if (data[i] == 0) continue;  // a received NUL never reaches the pipeline
          terminal->pipeline.processReceived(data[i]);
          checkInvariants(*terminal);
        }
      }
      i = end;
      machine.advance(1000000);
    }
    terminal->pipeline.forceFullPath(false);
    outcome = pipelineOutcome(*terminal, seen);
    return 0;
  });
  return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const PipelineOutcome full = receive(data, size, Path::full);
  check(receive(data, size, Path::characters) == full);
  check(receive(data, size, Path::blocks) == full);
  return 0;
}
