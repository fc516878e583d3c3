// The script interpreter over a random script file and random received bytes, keys and carrier
// changes. Every run is bounded: the recording host ends a wait when its events are used up and
// presses Esc after a number of lines, so a GOTO loop or a ring of scripts must end too.
//
// Input: the script (up to the first 0 byte), then the events, two bytes each: a kind and a byte.
#include <cstddef>
#include <cstdint>
#include <string>

#include "script/script_runner.h"
#include "script/tests/recording_host.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  size_t cut = input.find('\0');
  std::string script = input.substr(0, cut);
  std::string events = cut == std::string::npos ? std::string() : input.substr(cut + 1);

  korv::test::RecordingHost host;
  host.files["F.SCR"] = script;
  host.files["G.SCR"] = "SEND &F\r\nSEND &G\r\n" + script;  // nesting, directly and in a ring
  host.pollsBeforeEsc = 2000;
  for (size_t i = 0; i + 1 < events.size(); i += 2) {
    uint8_t b = static_cast<uint8_t>(events[i + 1]);
    switch (events[i] % 4) {
      case 0: host.play({korv::ScriptEvent::Kind::received, b}); break;
      case 1: host.play({korv::ScriptEvent::Kind::key, b}); break;
      case 2: host.play({korv::ScriptEvent::Kind::carrierUp, 0}); break;
      default: host.play({korv::ScriptEvent::Kind::carrierLost, 0}); break;
    }
  }
  korv::RecentWords words;
  korv::ScriptRunner runner(host, words);
  runner.runMacro(script.substr(0, 255));
  runner.runScriptFile(events.empty() ? "F" : "G");
  return runner.depth() == 0 ? 0 : 1;
}
