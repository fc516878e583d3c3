// The host machine end to end: the probe program (host_probe.cpp) in a real terminal (tmux) and
// in a pipeline.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "platform/host/host_terminal.h"
#include "platform/keyboard.h"
#include "platform/sim/sim_machine.h"

namespace korv {
namespace {

std::string selfPath() {
  char buffer[4096];
  ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

std::string quote(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Runs a shell command and returns its standard output.
std::string shell(const std::string& command) {
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    ::pclose(pipe);
  }
  return out;
}

// A tmux server of our own for one test, removed at the end.
class Tmux {
 public:
  // `tag` tells apart the servers of one test run (a server just killed may still hold its name).
  explicit Tmux(const std::string& tag = "") : socket_("korv-host-test-" + std::to_string(::getpid()) + tag) {}
  ~Tmux() { shell(tmux() + " kill-server 2>/dev/null"); }
  std::string tmux() const { return "tmux -L " + socket_; }
  void start(const std::string& command, int columns = 100, int rows = 30) {
    shell(tmux() + " -f /dev/null new-session -d -x " + std::to_string(columns) + " -y " + std::to_string(rows) +
          " -s probe " + quote(command));
  }
  std::string capture() const { return shell(tmux() + " capture-pane -p -t probe"); }
  std::string display(const std::string& format) const { return shell(tmux() + " display -p -t probe " + quote(format)); }
  void keys(const std::string& keys) { shell(tmux() + " send-keys -t probe " + keys); }
  // Waits until the pane shows `text`; false after ten seconds.
  bool waitFor(const std::string& text) const {
    for (int i = 0; i < 200; ++i) {
      if (capture().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

 private:
  std::string socket_;
};

TEST(HostTerminal, KeysInTmuxAndTheTerminalRestoredAfterSigterm) {
  TempDir notes;
  Tmux tmux;
  std::string run = "cd " + quote(notes.path()) + " && KORV_HOST_PROBE=" + quote(notes.path()) + " " +
                    quote(selfPath()) + "; echo probe-exit=$?; stty -a > stty.txt; sleep 60";
  tmux.start(run);
  ASSERT_TRUE(tmux.waitFor("PROBE READY")) << tmux.capture();
  EXPECT_TRUE(tmux.waitFor("☺ smile")) << tmux.capture();

  // Keys as tmux sends them arrive as BIOS keys.
  tmux.keys("F1");
  ASSERT_TRUE(tmux.waitFor("KEY 0 59")) << tmux.capture();
  tmux.keys("M-x");
  EXPECT_TRUE(tmux.waitFor("KEY 0 45")) << tmux.capture();
  tmux.keys("C-PgDn");
  EXPECT_TRUE(tmux.waitFor("KEY 0 118")) << tmux.capture();
  tmux.keys("a");
  EXPECT_TRUE(tmux.waitFor("KEY 97 0")) << tmux.capture();
  tmux.keys("Escape");
  EXPECT_TRUE(tmux.waitFor("KEY 27 0")) << tmux.capture();

  // The speaker is the terminal bell, except for a tone too high to hear.
  auto bellRung = [&tmux] { return shell(tmux.tmux() + " display -p -t probe '#{window_bell_flag}'") == "1\n"; };
  tmux.keys("t");
  ASSERT_TRUE(tmux.waitFor("TONE high")) << tmux.capture();
  EXPECT_FALSE(bellRung());
  tmux.keys("s");
  ASSERT_TRUE(tmux.waitFor("TONE low")) << tmux.capture();
  bool rung = false;
  for (int i = 0; i < 40 && !(rung = bellRung()); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(rung);

  // A child program gets the terminal in its normal modes; afterwards the screen is repainted
  // and keys are ours again.
  tmux.keys("c");
  ASSERT_TRUE(tmux.waitFor("CHILD 0 0")) << tmux.capture();
  std::string childStty = notes.read("child-stty.txt");
  EXPECT_TRUE(std::regex_search(childStty, std::regex("(^|\\s)icanon(\\s|$)"))) << childStty;
  std::string afterChild = tmux.capture();
  EXPECT_NE(afterChild.find("PROBE READY"), std::string::npos) << afterChild;
  EXPECT_EQ(afterChild.find("child-output"), std::string::npos) << "not repainted: " << afterChild;
  tmux.keys("b");
  EXPECT_TRUE(tmux.waitFor("KEY 98 0")) << tmux.capture();
  // Also after a shell that took the terminal for its own job control and died holding it.
  tmux.keys("j");
  ASSERT_TRUE(tmux.waitFor("CHILD 0 137")) << tmux.capture();
  tmux.keys("n");
  EXPECT_TRUE(tmux.waitFor("KEY 110 0")) << tmux.capture();

  int pid = 0;
  std::ifstream(notes.file("probe.pid")) >> pid;
  ASSERT_GT(pid, 0);
  ASSERT_EQ(::kill(pid, SIGTERM), 0);
  ASSERT_TRUE(tmux.waitFor("probe-exit=143")) << tmux.capture();

  // The shutdown handler ran, the terminal modes are back, and the last screen is still there
  // with the shell's output below it.
  EXPECT_EQ(notes.read("shutdown.txt"), "ran\n");
  for (int i = 0; i < 100 && notes.read("stty.txt").empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::string stty = notes.read("stty.txt");
  EXPECT_TRUE(std::regex_search(stty, std::regex("(^|\\s)icanon(\\s|$)"))) << stty;
  EXPECT_TRUE(std::regex_search(stty, std::regex("(^|\\s)echo(\\s|$)"))) << stty;
  EXPECT_TRUE(std::regex_search(stty, std::regex("(^|\\s)isig(\\s|$)"))) << stty;
  std::string screen = tmux.capture();
  size_t ready = screen.find("PROBE READY"), lastKey = screen.find("KEY 110 0"), exit = screen.find("probe-exit=143");
  EXPECT_NE(ready, std::string::npos) << screen;
  EXPECT_LT(lastKey, exit) << screen;
  // The cursor is shown again and the attributes reset: tmux reports the pane's cursor flag.
  EXPECT_EQ(shell(tmux.tmux() + " display -p -t probe '#{cursor_flag}'"), "1\n");
}

// Every key the programs use, as tmux sends it, arrives with its BIOS code.
TEST(HostTerminal, EveryKeyTheProgramsUseFromTmux) {
  struct Case {
    std::string tmuxKey;
    int ch, scan;
  };
  std::vector<Case> cases = {
      {"Up", 0, 0x48},      {"Down", 0, 0x50},    {"Left", 0, 0x4B},    {"Right", 0, 0x4D},
      {"Home", 0, 0x47},    {"End", 0, 0x4F},     {"PgUp", 0, 0x49},    {"PgDn", 0, 0x51},
      {"IC", 0, 0x52},      {"DC", 0, 0x53},      {"C-End", 0, 0x75},   {"C-PgUp", 0, 0x84},
      {"C-PgDn", 0, 0x76},  {"C-F9", 0, 0x66},    {"M-=", 0, 0x83},     {"M--", 0, 0x82},
      {"M-0", 0, 0x81},     {"Escape", 27, 0},    {"BSpace", 8, 0},     {"Enter", 13, 0},
  };
  for (int n = 1; n <= 10; ++n) {
    cases.push_back({"F" + std::to_string(n), 0, 0x3A + n});
    cases.push_back({"M-F" + std::to_string(n), 0, 0x67 + n});
  }
  for (char c = 'a'; c <= 'z'; ++c) cases.push_back({std::string("M-") + c, 0, scan::altLetter(c)});
  for (char c = '1'; c <= '9'; ++c) cases.push_back({std::string("M-") + c, 0, scan::kAlt1 + (c - '1')});

  TempDir notes;
  Tmux tmux;
  tmux.start("cd " + quote(notes.path()) + " && KORV_HOST_PROBE=" + quote(notes.path()) + " " + quote(selfPath()) +
             "; sleep 60");
  ASSERT_TRUE(tmux.waitFor("PROBE READY")) << tmux.capture();
  // Each key is followed by a marker key, "." and "," in turn: once the marker shows, the line
  // above it is the key's own.
  auto lastLines = [&tmux] {
    std::vector<std::string> lines;
    std::istringstream in(tmux.capture());
    for (std::string line; std::getline(in, line);) {
      if (!line.empty()) lines.push_back(line);
    }
    return lines;
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    bool odd = i % 2;
    if (c.ch == 27) {
      // A lone Esc is told from the start of an Alt key only by the pause after it.
      tmux.keys(c.tmuxKey);
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      tmux.keys(odd ? "," : ".");
    } else {
      tmux.keys(c.tmuxKey + (odd ? " ," : " ."));
    }
    std::string marker = odd ? "KEY 44 0" : "KEY 46 0";
    std::vector<std::string> lines;
    for (int wait = 0; wait < 200; ++wait) {
      lines = lastLines();
      if (!lines.empty() && lines.back() == marker) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_GE(lines.size(), 2u) << c.tmuxKey;
    ASSERT_EQ(lines.back(), marker) << c.tmuxKey;
    EXPECT_EQ(lines[lines.size() - 2], "KEY " + std::to_string(c.ch) + " " + std::to_string(c.scan)) << c.tmuxKey;
  }
}

// A flood of text, drawn with most frames skipped, leaves the terminal showing exactly the final
// screen once the program waits.
TEST(HostTerminal, FrameCapLeavesTheFinalScreenExact) {
  TempDir notes;
  Tmux tmux;
  tmux.start("cd " + quote(notes.path()) + " && KORV_HOST_PROBE=" + quote(notes.path()) + " " + quote(selfPath()) +
                 "; sleep 60",
             80, 25);
  ASSERT_TRUE(tmux.waitFor("PROBE READY")) << tmux.capture();
  tmux.keys("f");
  ASSERT_TRUE(tmux.waitFor("FLOOD DONE")) << tmux.capture();
  auto trimmed = [](std::string text) {
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  };
  std::string expected;
  for (int i = 0; i < 200 && expected.empty(); ++i) {
    expected = notes.read("flood.txt");
    if (expected.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_FALSE(expected.empty());
  // The probe waits for a key now; its last frame is due within a few milliseconds.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(trimmed(tmux.capture()), trimmed(expected));
}

// A last screen cleared in a colour, in a terminal of just its size: the prompt comes right below
// its text, nothing scrolled away, and the blank rows below are the terminal's own again.
TEST(HostTerminal, LastScreenInAColourLeavesThePromptBelowItsText) {
  TempDir notes;
  Tmux tmux;
  tmux.start("cd " + quote(notes.path()) + " && KORV_HOST_PROBE=" + quote(notes.path()) + " " + quote(selfPath()) +
                 "; echo probe-exit=$?; sleep 60",
             80, 25);
  ASSERT_TRUE(tmux.waitFor("PROBE READY")) << tmux.capture();
  tmux.keys("B");
  ASSERT_TRUE(tmux.waitFor("probe-exit=0")) << tmux.capture();
  std::istringstream pane(tmux.capture());
  std::string first, second;
  std::getline(pane, first);
  std::getline(pane, second);
  EXPECT_EQ(first, "BLUE END");
  EXPECT_EQ(second, "probe-exit=0");
  EXPECT_EQ(tmux.display("#{history_size}"), "0\n");
  // The colours: blue (44) only on the text's row.
  std::string coloured = shell(tmux.tmux() + " capture-pane -p -e -t probe");
  size_t secondRow = coloured.find('\n');
  EXPECT_EQ(coloured.find("44m", secondRow), std::string::npos) << coloured;
}

// The terminal modes as the shell sees them after the probe ended: line editing, echo and the
// keyboard's signals back.
void expectCookedTerminal(TempDir& notes, const std::string& name) {
  for (int i = 0; i < 100 && notes.read("stty.txt").empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::string stty = notes.read("stty.txt");
  for (const char* mode : {"icanon", "echo", "isig"}) {
    EXPECT_TRUE(std::regex_search(stty, std::regex(std::string("(^|\\s)") + mode + "(\\s|$)"))) << name << ": " << mode << "\n" << stty;
  }
}

int probePid(TempDir& notes) {
  int pid = 0;
  std::ifstream(notes.file("probe.pid")) >> pid;
  return pid;
}

TEST(HostTerminal, RestoredAfterACrashOrAResourceLimit) {
  // A crash signal sent from outside, a runaway recursion that leaves no stack for the handler
  // but the machine's own, a file grown past the shell's size limit, and CPU time past its limit;
  // the program still ends by the signal (a sanitizer build reports a crash with an exit code of
  // its own).
  struct Case {
    const char* name;
    int signal;          // sent to the probe, or 0
    const char* keys;    // typed, when no signal
    const char* exit;    // "probe-exit=" and the start of the code
    const char* limit;   // run before the probe, in its own subshell
  } cases[] = {
      {"SIGABRT", SIGABRT, nullptr, "probe-exit=134", ""},
      {"stack overflow", 0, "o", "probe-exit=", ""},
      {"SIGXFSZ", 0, "w", "probe-exit=153", "ulimit -f 16; "},
      {"SIGXCPU", SIGXCPU, nullptr, "probe-exit=152", ""},
  };
  for (const Case& c : cases) {
    TempDir notes;
    Tmux tmux(std::string("-") + std::to_string(&c - cases));
    // A sanitizer's crash report goes to a file, not over the screen that is to be checked.
    tmux.start("cd " + quote(notes.path()) + " && (" + c.limit + "KORV_HOST_PROBE=" + quote(notes.path()) + " exec " +
               quote(selfPath()) + ") 2> crash.txt; echo probe-exit=$?; stty -a > stty.txt; sleep 60");
    ASSERT_TRUE(tmux.waitFor("PROBE READY")) << tmux.capture();
    if (c.signal) {
      int pid = probePid(notes);
      ASSERT_GT(pid, 0);
      ASSERT_EQ(::kill(pid, c.signal), 0);
    } else {
      tmux.keys(c.keys);
    }
    ASSERT_TRUE(tmux.waitFor(c.exit)) << c.name << "\n" << tmux.capture();
    expectCookedTerminal(notes, c.name);
    std::string screen = tmux.capture();
    EXPECT_LT(screen.find("☺ smile"), screen.find(c.exit)) << c.name << "\n" << screen;
    EXPECT_EQ(screen.find("WROTE"), std::string::npos) << c.name << "\n" << screen;
  }
}

// The signals whose default action ends the process quietly end the program the way SIGTERM
// does: the shutdown handler runs and the terminal is restored.
TEST(HostTerminal, EverySignalThatWouldEndTheProgramEndsItInOrder) {
  const int signals[] = {SIGUSR1, SIGUSR2, SIGALRM, SIGRTMIN, SIGRTMAX};
  for (int sig : signals) {
    std::string name = std::string("signal ") + std::to_string(sig);
    TempDir notes;
    Tmux tmux("-" + std::to_string(sig));
    tmux.start("cd " + quote(notes.path()) + " && KORV_HOST_PROBE=" + quote(notes.path()) + " " + quote(selfPath()) +
               "; echo probe-exit=$?; stty -a > stty.txt; sleep 60");
    ASSERT_TRUE(tmux.waitFor("PROBE READY")) << tmux.capture();
    int pid = probePid(notes);
    ASSERT_GT(pid, 0);
    ASSERT_EQ(::kill(pid, sig), 0);
    std::string exit = "probe-exit=" + std::to_string(128 + sig);
    ASSERT_TRUE(tmux.waitFor(exit)) << name << "\n" << tmux.capture();
    EXPECT_EQ(notes.read("shutdown.txt"), "ran\n") << name;
    expectCookedTerminal(notes, name);
    std::string screen = tmux.capture();
    EXPECT_LT(screen.find("☺ smile"), screen.find(exit)) << name << "\n" << screen;
  }
}

TEST(HostTerminal, PipelineKeysFromStdinAndTheScreenOnStdout) {
  TempDir notes;
  std::string command = "printf 'ab\\nq' | KORV_HOST_PROBE=" + quote(notes.path()) + " " + quote(selfPath()) +
                        " lines; echo exit=$?";
  std::string out = shell(command);
  std::string want = "PROBE READY\n☺ smile\n";
  for (int i = 1; i <= 30; ++i) want += "line " + std::to_string(i) + "\n";
  want += "KEY 97 0\nKEY 98 0\nKEY 13 0\nexit=5\n";  // the line end is Enter; "q" ends with 5
  EXPECT_EQ(out, want);

  // At the end of the input a wait for a key ends the program normally.
  out = shell("printf 'z' | KORV_HOST_PROBE=" + quote(notes.path()) + " " + quote(selfPath()) + "; echo exit=$?");
  EXPECT_EQ(out, "PROBE READY\n☺ smile\nKEY 122 0\nexit=0\n");
  EXPECT_EQ(notes.read("shutdown.txt"), "ran\n");
}

TEST(HostTerminal, MousePresentOnlyWhereTheTerminalReportsIt) {
  struct Case {
    const char* term;
    bool consoleMouseServer;
    bool reports;
  } cases[] = {
      {"xterm-256color", false, true}, {"tmux-256color", false, true}, {"screen", false, true},
      {"linux", true, true},           {"linux", false, false},        {"dumb", false, false},
      {"", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(terminalReportsMouse(c.term, c.consoleMouseServer), c.reports) << c.term << " " << c.consoleMouseServer;
  }
}

}  // namespace
}  // namespace korv
