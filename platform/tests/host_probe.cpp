// A small program for the terminal tests: when this test binary is started with KORV_HOST_PROBE
// set (to a directory for its notes), it runs this instead of the tests. It writes a coloured
// line and waits for keys, showing each one, the way the suite's programs use the machine.
//
//   KORV_HOST_PROBE=DIR platform_tests [lines]
//     writes DIR/probe.pid at start and DIR/shutdown.txt from its shutdown handler; with "lines",
//     writes 30 numbered lines first (so rows scroll off); "q" ends it with exit code 5; "c" runs a
//     child program (stty into DIR/child-stty.txt) and "j" an interactive shell that dies holding
//     the terminal, each showing its DOS error and exit code; "t" starts an inaudible tone and "s"
//     an audible one (each shows "TONE"); "o" overflows the stack; "w" writes 4 MB into big.txt in
//     the working directory (shows "WROTE" when it could), for a file size limit to stop; "B" clears
//     the screen in blue, writes "BLUE END" on its first row and ends with exit code 0; "f" floods
//     the screen with 20000 lines in changing colours and columns, ending with "FLOOD DONE", and
//     writes the screen's text then to DIR/flood.txt before it waits for the next key.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/host/host_machine.h"
#include "platform/host/host_renderer.h"

namespace korv {
namespace {

// Recurses until the stack is gone long before `limit` (the volatile frame keeps the compiler from
// turning it into a loop).
int runaway(int depth, int limit) {
  if (depth >= limit) return 0;
  volatile char frame[256];
  frame[depth % 256] = static_cast<char>(depth);
  return runaway(depth + 1, limit) + frame[0];
}

int probe(Machine& machine, const std::string& notes) {
  Screen& screen = machine.screen();
  std::ofstream(notes + "/probe.pid") << ::getpid() << "\n";
  machine.setShutdownHandler([notes] { std::ofstream(notes + "/shutdown.txt") << "ran\n"; });
  bool lines = !machine.arguments().empty() && machine.arguments().front() == "lines";
  screen.textColor(14);
  screen.textBackground(1);
  screen.write("PROBE READY");
  screen.setTextAttr(0x07);
  screen.write("\r\n\x01 smile\r\n");
  for (int i = 1; lines && i <= 30; ++i) screen.write("line " + std::to_string(i) + "\r\n");
  for (;;) {
    Key key = machine.keyboard().readKeyWhole();
    if (key.ch == 'q') return 5;
    char text[40];
    if (key.ch == 'c' || key.ch == 'j') {  // a child program with the terminal handed over
      // "j": an interactive shell takes the terminal for its own process group and dies without
      // giving it back.
      ProgramResult result = machine.runProgram(
          "COMMAND.COM", key.ch == 'c' ? "/C stty -a > child-stty.txt; echo child-output" : "/C bash -ic 'kill -9 $$'");
      std::snprintf(text, sizeof text, "CHILD %d %d\r\n", result.dosError, result.exitCode);
      screen.write(text);
      continue;
    }
    if (key.ch == 'o') return runaway(0, INT_MAX);
    if (key.ch == 'B') {
      screen.textBackground(1);
      screen.clearWindow();
      screen.write("BLUE END");
      return 0;
    }
    if (key.ch == 'f') {
      // Far more text than frames: the frame cap skips most of it, and the last frame must still
      // be the final screen.
      for (int i = 1; i <= 20000; ++i) {
        screen.setTextAttr(static_cast<uint8_t>(1 + i % 15));
        screen.write(std::string(static_cast<size_t>(i % 37), ' ') + "flood " + std::to_string(i * 7919 % 100000) +
                     "\r\n");
      }
      screen.setTextAttr(0x07);
      screen.write("FLOOD DONE");
      std::ofstream(notes + "/flood.txt") << screenAsText(screen.video());
      continue;
    }
    if (key.ch == 'w') {
      std::string block(4096, 'x');
      std::ofstream big("big.txt", std::ios::binary);
      for (int i = 0; i < 1024 && big; ++i) big.write(block.data(), static_cast<std::streamsize>(block.size()));
      big.flush();
      screen.write(big ? "WROTE\r\n" : "NOT WRITTEN\r\n");
      continue;
    }
    if (key.ch == 't' || key.ch == 's') {
      machine.speaker().sound(key.ch == 't' ? 29000 : 800);
      machine.speaker().noSound();
      screen.write(key.ch == 't' ? "TONE high\r\n" : "TONE low\r\n");
      continue;
    }
    std::snprintf(text, sizeof text, "KEY %d %d\r\n", key.ch, key.scan);
    screen.write(text);
  }
}

// Runs before the tests' main() when the variable is set, and never returns then.
const bool kRanAsProbe = [] {
  const char* notes = std::getenv("KORV_HOST_PROBE");
  if (!notes) return false;
  char self[] = "probe";
  std::vector<char*> argv{self};
  std::ifstream cmdline("/proc/self/cmdline");
  std::vector<std::string> words;
  for (std::string word; std::getline(cmdline, word, '\0');) words.push_back(word);
  for (size_t i = 1; i < words.size(); ++i) argv.push_back(words[i].data());
  argv.push_back(nullptr);
  std::string dir = notes;
  constexpr ProgramInfo kProbe{"probe", "probe [lines]\n"};
  std::exit(hostMain(static_cast<int>(argv.size()) - 1, argv.data(), kProbe,
                     [&dir](Machine& m) { return probe(m, dir); }));
}();

}  // namespace
}  // namespace korv
