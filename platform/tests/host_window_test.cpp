// The window front end end to end: a probe program (below) in a real window on a virtual X
// display (Xvfb), read back from screenshots of the display's frame buffer, typed at and clicked
// through the X test extension (xdotool), and closed as a window manager closes a window.
//
//   KORV_WINDOW_PROBE=DIR platform_tests
//     draws the test screen, appends each key to DIR/keys.txt ("ch scan") and each change of the
//     mouse to DIR/mouse.txt ("buttons x y"), writes DIR/shutdown.txt from its shutdown handler.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/host/host_machine.h"
#include "platform/host/host_window_frame.h"
#include "platform/host/psf_font.h"
#include "platform/sim/sim_machine.h"

namespace korv {

// host_window_test_x11.cpp
bool askWindowToClose(const std::string& display, unsigned long window);

namespace {

// Passed to the probe as KORV_WINDOW_SCALE and used by the fixture to turn cell pixels into screen
// pixels. At 2, each glyph pixel is a 2 by 2 square.
constexpr int kScale = 2;
// The probe draws this character and the test looks up its glyph, so the two sides share one
// constant.
constexpr uint8_t kBlinkingCell = 'B';

// The stream is opened, written and closed within the call, so the line has left this process
// before the probe goes on, and the test can read it from another process.
void appendLine(const std::string& path, const std::string& line) { std::ofstream(path, std::ios::app) << line << "\n"; }

// Runs in the child process and never returns: the key loop has no exit, so the process ends only
// from outside, by the window's closing or a signal. The rows drawn here are the ones the tests
// look up by number, so a change of layout must be made in both places.
int windowProbe(Machine& machine, const std::string& notes) {
  Screen& screen = machine.screen();
  // The handler takes its own copy of the path, because it runs later, while the program is
  // shutting down.
  machine.setShutdownHandler([notes] { std::ofstream(notes + "/shutdown.txt") << "ran\n"; });
  machine.mouse().reset();
  machine.mouse().show();
  screen.setTextAttr(0x1E);  // yellow on blue
  screen.write("PROBE READY");
  screen.setTextAttr(0x07);
  // Row 2: the four symbols take columns 1 to 4 and " smile" starts in column 5, which is why the
  // test cuts four characters off the row's text.
  screen.write("\r\n\x01\x02\xB3\xDB smile\r\n");
  for (int colour = 0; colour < 16; ++colour) {  // row 3: a full block in each colour
    screen.setTextAttr(static_cast<uint8_t>(colour));
    screen.write(0xDB);
  }
  // 0x8F is bit 7 (blink), background 0 and foreground 15, so the test looks for palette colour 15
  // on colour 0.
  screen.setTextAttr(0x8F);  // row 4: blinking bright white
  screen.write("\r\n");
  screen.write(kBlinkingCell);
  screen.setTextAttr(0x07);
  // From here on output stays in rows 6 to 25, so the key lines can scroll without moving the
  // pattern in the rows above.
  screen.setWindow(1, 6, 80, 25);
  // Starts at values that differ from a mouse at rest, so that the first reading is written even
  // when it is "0 0 0".
  MouseState last{-1, -1, -1};
  for (;;) {
    // The mouse is polled only while no key waits. It is a state and not a queue of events: a
    // press and release between two polls would leave no line.
    while (!machine.keyboard().keyPressed()) {
      machine.idle();
      MouseState now;
      machine.mouse().read(now.buttons, now.x, now.y);
      if (now.buttons != last.buttons || now.x != last.x || now.y != last.y) {
        appendLine(notes + "/mouse.txt",
                   std::to_string(now.buttons) + " " + std::to_string(now.x) + " " + std::to_string(now.y));
        last = now;
      }
    }
    // Character and scan code are taken together, so each key gives one line. An 'h' gives "104
    // 35"; a key without a character has 0 first.
    Key key = machine.keyboard().readKeyWhole();
    std::string text = std::to_string(key.ch) + " " + std::to_string(key.scan);
    appendLine(notes + "/keys.txt", text);
    screen.write("KEY " + text + "\r\n");
  }
}

// Its initialiser runs before main, and so before the test framework starts. With
// KORV_WINDOW_PROBE set the process becomes the probe and leaves through std::exit; otherwise the
// value is false and the tests run as usual. The order of initialisation across source files is
// not fixed, so the probe must not need dynamically initialised globals of other files.
const bool kRanAsWindowProbe = [] {
  const char* notes = std::getenv("KORV_WINDOW_PROBE");
  if (!notes) return false;
  char self[] = "windowprobe";
  char* argv[] = {self, nullptr};
  std::string dir = notes;
  constexpr ProgramInfo kWindowProbe{"windowprobe", "windowprobe\n"};
  std::exit(hostMain(1, argv, kWindowProbe, [&dir](Machine& m) { return windowProbe(m, dir); }));
}();

// The path of the running test binary, which the child executes again as the probe. readlink adds
// no terminating zero, so the length it returns sets the string's end; a failure gives an empty
// string.
std::string selfPath() {
  char buffer[4096];
  ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

// Gives what the command wrote to standard output. The exit status is dropped and a failed popen
// gives an empty string, so callers judge by the text alone.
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

// `command -v` prints something only for a command it finds, so empty output means the program is
// missing.
bool haveProgram(const char* name) { return !shell(std::string("command -v ") + name + " 2>/dev/null").empty(); }

// A file that does not exist reads as empty, which lets the tests poll for notes the probe has yet
// to write.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Checks at once, then after each 20 ms sleep, and once more after the last. Only the sleeps count
// towards the limit: the default is 500 of them, and a slow condition, such as one taking a
// screenshot, makes the real wait longer. The condition may store what it saw for the caller to
// use.
template <typename Condition>
bool waitUntil(Condition condition, int milliseconds = 10000) {
  for (int waited = 0; waited < milliseconds; waited += 20) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return condition();
}

// A virtual X display of our own, its frame buffer in a file (XWD format).
class VirtualDisplay {
 public:
  // Starts Xvfb and waits for the display number it chooses itself, so that parallel runs do not
  // fight over one. On failure name() stays empty; the caller must check it before using the
  // display.
  explicit VirtualDisplay(const std::string& dir) : dir_(dir) {
    int fds[2];
    if (::pipe(fds) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(fds[0]);
      // Sends the server's own messages away from the test's output.
      int devNull = ::open("/dev/null", O_WRONLY);
      ::dup2(devNull, 1);
      ::dup2(devNull, 2);
      // The write end of the pipe stays open across exec, so its number can be handed to Xvfb as
      // text.
      std::string fd = std::to_string(fds[1]);
      ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1400x900x24", "-fbdir", dir.c_str(),
               "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    // Xvfb writes the display number it took once it is ready.
    pollfd ready{fds[0], POLLIN, 0};
    // Gathers digits up to the newline. The parent has closed its copy of the write end, so a
    // server that dies gives end of file and ends the loop; one that stays silent is given up
    // after 10 seconds.
    std::string number;
    while (::poll(&ready, 1, 10000) > 0) {
      char c;
      if (::read(fds[0], &c, 1) != 1 || c == '\n') break;
      number.push_back(c);
    }
    ::close(fds[0]);
    // "99" read from the pipe becomes the display name ":99".
    if (!number.empty()) name_ = ":" + number;
  }
  // Waits for the server to end after the signal, so no zombie is left and nothing writes to the
  // frame buffer directory any more.
  ~VirtualDisplay() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& name() const { return name_; }

  // The colour (0xRRGGBB) of each pixel of the screen as it is now.
  struct Shot {
    // A size of 0 with no pixels means that no usable picture could be read.
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    // Has no range check: the shot must be filled and the position inside the screen.
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  };
  // Reads the whole frame buffer file and unpacks it. The server may be drawing meanwhile, so a
  // single shot can be too early; tests that wait for a picture take shots repeatedly.
  Shot shot() const {
    std::string xwd = readFile(dir_ + "/Xvfb_screen0");
    Shot shot;
    // The header's fields are big-endian whatever the host. The bytes 00 00 05 78 give 1400. Each
    // goes through uint8_t first, as a signed char of 0x80 or more would fill the upper bits with
    // ones.
    auto be32 = [&xwd](size_t at) {
      return static_cast<uint32_t>(static_cast<uint8_t>(xwd[at]) << 24 | static_cast<uint8_t>(xwd[at + 1]) << 16 |
                                   static_cast<uint8_t>(xwd[at + 2]) << 8 | static_cast<uint8_t>(xwd[at + 3]));
    };
    // The last header field read below starts at byte 76, so 100 bytes cover them all.
    if (xwd.size() < 100) return shot;
    uint32_t headerSize = be32(0), bitsPerPixel = be32(44), bytesPerLine = be32(48), colours = be32(76);
    shot.width = static_cast<int>(be32(16));
    shot.height = static_cast<int>(be32(20));
    // The pixels come after the header and its colour map, whose entries take 12 bytes each.
    size_t data = headerSize + colours * 12;
    // Returns a new Shot because width and height are already set in the other one. At 1400 by 900
    // and 5600 bytes a line, 5,040,000 bytes must follow the colour map.
    if (bitsPerPixel != 32 || xwd.size() < data + static_cast<size_t>(bytesPerLine) * shot.height) return Shot{};
    shot.pixels.resize(static_cast<size_t>(shot.width) * shot.height);
    for (int y = 0; y < shot.height; ++y) {
      for (int x = 0; x < shot.width; ++x) {
        uint32_t pixel;
        // Rows are stepped by bytesPerLine, which may exceed width * 4. memcpy avoids an unaligned
        // read, and the mask drops the unused top byte of the 32.
        std::memcpy(&pixel, xwd.data() + data + static_cast<size_t>(y) * bytesPerLine + static_cast<size_t>(x) * 4, 4);
        shot.pixels[static_cast<size_t>(y) * shot.width + x] = pixel & 0xFFFFFF;
      }
    }
    return shot;
  }

 private:
  std::string dir_;
  std::string name_;
  pid_t pid_ = -1;
};

// Gives each test its own directory, display and probe. A test calls startProbe() first, since the
// window's position and number are known only after it.
class HostWindowTest : public ::testing::Test {
 protected:
  // What the machine lacks (programs, a console font) skips the test; a display that does not
  // start although Xvfb is there fails it.
  void SetUp() override {
    for (const char* program : {"Xvfb", "xdotool"}) {
      if (!haveProgram(program)) GTEST_SKIP() << program << " is not installed (Debian: xvfb, xdotool): the window is not tested";
    }
    std::string error;
    // The reference for every glyph comparison. The probe is started without KORV_WINDOW_FONT, so
    // that it too takes its font from the defaults.
    std::optional<Cp437Font> font = buildCp437Font("", consoleFontDirectories(), error);
    if (!font) GTEST_SKIP() << error;
    font_ = std::move(*font);
    ASSERT_EQ(::mkdir((dir_.path() + "/fb").c_str(), 0755), 0);
    display_ = std::make_unique<VirtualDisplay>(dir_.path() + "/fb");
    ASSERT_FALSE(display_->name().empty()) << "Xvfb did not start";
  }
  // Also runs when an assertion ended the test early. waitForProbe() sets probe_ to -1 once the
  // process is collected, so a number that may by then belong to another process is never
  // signalled.
  void TearDown() override {
    if (probe_ > 0) {
      ::kill(probe_, SIGKILL);
      ::waitpid(probe_, nullptr, 0);
    }
  }

  // Forks and executes this same binary with the probe's variable set. The font and iCE variables
  // are removed so that the tester's own settings cannot change the picture. The parent goes on
  // once the window exists and has the focus.
  void startProbe() {
    probe_ = ::fork();
    if (probe_ == 0) {
      ::setenv("DISPLAY", display_->name().c_str(), 1);
      ::setenv("KORV_SCREEN", "window", 1);
      ::setenv("KORV_WINDOW_SCALE", std::to_string(kScale).c_str(), 1);
      ::setenv("KORV_WINDOW_PROBE", dir_.path().c_str(), 1);
      ::unsetenv("KORV_WINDOW_FONT");
      ::unsetenv("KORV_WINDOW_ICE");
      ::unsetenv("KORV_ICE");
      // Catches the text left on standard output when the window closes, which the closing test
      // reads.
      int out = ::open((dir_.path() + "/stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(out, 1);
      ::chdir(dir_.path().c_str());
      // The link gives an absolute path, so the change of directory just before does not matter.
      std::string self = selfPath();
      ::execl(self.c_str(), self.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // --sync waits until a window of this title exists; the timeout in xdotool() bounds that wait.
    // The pattern is anchored so that no longer title matches.
    std::string found = xdotool("search --sync --name '^windowprobe$'");
    window_ = found.substr(0, found.find('\n'));
    ASSERT_FALSE(window_.empty());
    // The position is needed because shots show the whole display. It is read once, so the window
    // must stay where it is.
    std::istringstream geometry(xdotool("getwindowgeometry --shell " + window_));
    for (std::string line; std::getline(geometry, line);) {
      if (line.rfind("X=", 0) == 0) left_ = std::stoi(line.substr(2));
      if (line.rfind("Y=", 0) == 0) top_ = std::stoi(line.substr(2));
      if (line.rfind("WIDTH=", 0) == 0) width_ = std::stoi(line.substr(6));
    }
    // No window manager runs on this display to give the window the focus, and typed keys go to
    // the window that has it.
    xdotool("windowfocus --sync " + window_);
  }

  // The arguments pass through a shell, so callers quote special characters themselves. Error text
  // is joined to the output, so an empty result means that nothing was found and nothing was
  // reported.
  std::string xdotool(const std::string& arguments) {
    return shell("DISPLAY=" + display_->name() + " timeout 20 xdotool " + arguments + " 2>&1");
  }

  // The screen pixel of pixel (x, y) of cell (column, row), both from 1 and 0.
  uint32_t cellPixel(const VirtualDisplay::Shot& shot, int column, int row, int x, int y, int dx = 0, int dy = 0) const {
    // dx and dy choose a pixel inside the scaled square, each from 0 to kScale - 1. Column 11 with
    // x = 3 is at left_ + (10 * 8 + 3) * 2 = left_ + 166.
    return shot.at(left_ + ((column - 1) * kGlyphWidth + x) * kScale + dx,
                   top_ + ((row - 1) * kGlyphHeight + y) * kScale + dy);
  }
  // The cell's glyph as drawn: its bits where the pixels are `fg`; false when a scaled pixel is not
  // one colour throughout, or a pixel is neither colour.
  bool cellBits(const VirtualDisplay::Shot& shot, int column, int row, uint32_t fg, uint32_t bg, Glyph& bits) const {
    for (int y = 0; y < kGlyphHeight; ++y) {
      bits[static_cast<size_t>(y)] = 0;
      for (int x = 0; x < kGlyphWidth; ++x) {
        uint32_t pixel = cellPixel(shot, column, row, x, y);
        // Visits the rest of the square: at scale 2, d = 1, 2, 3 gives the offsets (1,0), (0,1)
        // and (1,1).
        for (int d = 1; d < kScale * kScale; ++d) {
          if (cellPixel(shot, column, row, x, y, d % kScale, d / kScale) != pixel) return false;
        }
        if (pixel != fg && pixel != bg) return false;
        // The leftmost pixel is the highest bit, as in the font, so the result compares directly
        // with a Glyph. After a return of false the bits are only partly filled.
        if (pixel == fg) bits[static_cast<size_t>(y)] |= static_cast<uint8_t>(0x80 >> x);
      }
    }
    return true;
  }
  // A row of light grey on black cells read back through the font (printable ASCII first).
  std::string rowText(const VirtualDisplay::Shot& shot, int row) const {
    // Gets exactly one character for each column, so an index into the text is the column less
    // one. Cells in other colours and glyphs outside printable ASCII become '?'.
    std::string text;
    for (int column = 1; column <= kScreenColumns; ++column) {
      Glyph bits;
      if (!cellBits(shot, column, row, kCgaPalette[7], kCgaPalette[0], bits)) {
        text.push_back('?');
        continue;
      }
      char found = '?';
      // The search starts at the space and the first match wins, so an empty cell reads as a space
      // even if another character has an empty glyph.
      for (int c = ' '; c < 0x7F; ++c) {
        if (font_.glyphs[static_cast<size_t>(c)] == bits) {
          found = static_cast<char>(c);
          break;
        }
      }
      text.push_back(found);
    }
    // For a blank row find_last_not_of gives npos, and npos + 1 is 0, so the text is empty.
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  bool screenShows(int row, const std::string& text) const {
    return rowText(display_->shot(), row).find(text) != std::string::npos;
  }

  // Polls without blocking, so a probe that hangs gives -1 after the limit and stays in probe_ for
  // TearDown() to kill.
  int waitForProbe() {
    int status = 0;
    bool ended = waitUntil([&] { return ::waitpid(probe_, &status, WNOHANG) == probe_; });
    if (!ended) return -1;
    probe_ = -1;
    // Follows the shell's convention: an exit code as it is, death by a signal as 128 plus its
    // number.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  // Members are destroyed in reverse order, so the display's server is stopped before the
  // directory that holds its frame buffer goes.
  TempDir dir_;
  Cp437Font font_;
  std::unique_ptr<VirtualDisplay> display_;
  pid_t probe_ = -1;
  std::string window_;
  int left_ = 0, top_ = 0, width_ = 0;
};

TEST_F(HostWindowTest, CellsAreTheFontsGlyphsInTheCgaColoursAndBlinkingBlinks) {
  startProbe();
  EXPECT_EQ(width_, kFrameWidth * kScale);
  VirtualDisplay::Shot shot;
  // Stores each picture in the outer `shot`, so the checks after the wait use the very picture
  // that passed.
  auto readyShown = [&] {
    shot = display_->shot();
    Glyph bits;
    return !shot.pixels.empty() && cellBits(shot, 1, 1, kCgaPalette[14], kCgaPalette[1], bits) &&
           bits == font_.glyphs['P'];
  };
  ASSERT_TRUE(waitUntil(readyShown)) << "the first cell is not the font's P in yellow on blue";
  // Each cell is its glyph, pixel for pixel, each pixel a square of the scale: the text, the PC's
  // own symbols of the control range and the line and block characters.
  const std::string ready = "PROBE READY";
  for (size_t i = 0; i < ready.size(); ++i) {
    Glyph bits;
    ASSERT_TRUE(cellBits(shot, static_cast<int>(i) + 1, 1, kCgaPalette[14], kCgaPalette[1], bits)) << i;
    EXPECT_EQ(bits, font_.glyphs[static_cast<uint8_t>(ready[i])]) << i;
  }
  for (uint8_t c : {uint8_t{0x01}, uint8_t{0x02}, uint8_t{0xB3}, uint8_t{0xDB}}) {
    int column = c == 0x01 ? 1 : c == 0x02 ? 2 : c == 0xB3 ? 3 : 4;
    Glyph bits;
    ASSERT_TRUE(cellBits(shot, column, 2, kCgaPalette[7], kCgaPalette[0], bits)) << int(c);
    EXPECT_EQ(bits, font_.glyphs[c]) << int(c);
  }
  // The four symbols before it are checked by their bits above.
  EXPECT_EQ(rowText(shot, 2).substr(4), " smile");
  // The sixteen colours, each in a full block.
  for (int colour = 0; colour < 16; ++colour) {
    // One pixel near the middle is enough, as a full block fills its cell. Colour 0 is black on
    // black.
    EXPECT_EQ(cellPixel(shot, colour + 1, 3, 4, 8), kCgaPalette[static_cast<size_t>(colour)]) << colour;
  }
  // The blinking cell is seen with its glyph and without it within a few blinks.
  bool seenShown = false, seenHidden = false;
  // Each try takes a new picture. The result is not used: the two flags tell afterwards which
  // state was missed. The hidden cell is all background, so its bits equal an empty Glyph.
  waitUntil([&] {
    Glyph bits;
    if (cellBits(display_->shot(), 1, 4, kCgaPalette[15], kCgaPalette[0], bits)) {
      if (bits == font_.glyphs[kBlinkingCell]) seenShown = true;
      if (bits == Glyph{}) seenHidden = true;
    }
    return seenShown && seenHidden;
  }, 3000);
  EXPECT_TRUE(seenShown);
  EXPECT_TRUE(seenHidden);
}

TEST_F(HostWindowTest, KeysArriveAsTheirBiosCodesAndTheMouseInTheDriversPixels) {
  startProbe();
  ASSERT_TRUE(waitUntil([&] { return !display_->shot().pixels.empty(); }));
  struct Case {
    const char* keys;  // as xdotool names them
    Key key;
  };
  // Each key with its character and scan code. Ctrl changes the character and not the scan code of
  // a letter: a is 97 and ctrl+a is 1, both with 0x1E.
  std::vector<Case> cases = {
      {"a", {'a', 0x1E}}, {"shift+a", {'A', 0x1E}}, {"ctrl+a", {1, 0x1E}}, {"Return", {13, 0x1C}},
      {"Escape", {27, 0x01}}, {"BackSpace", {8, 0x0E}}, {"Tab", {9, 0x0F}}, {"shift+Tab", {0, 0x0F}},
      {"Home", {0, scan::kHome}}, {"End", {0, scan::kEnd}}, {"Prior", {0, scan::kPgUp}}, {"Next", {0, scan::kPgDn}},
      {"Insert", {0, scan::kIns}}, {"Delete", {0, scan::kDel}}, {"Up", {0, scan::kUp}}, {"Down", {0, scan::kDown}},
      {"Left", {0, scan::kLeft}}, {"Right", {0, scan::kRight}}, {"ctrl+End", {0, scan::kCtrlEnd}},
      {"ctrl+Prior", {0, scan::kCtrlPgUp}}, {"ctrl+Next", {0, scan::kCtrlPgDn}}, {"ctrl+F9", {0, 0x66}},
      {"alt+minus", {0, scan::kAltMinus}}, {"alt+equal", {0, scan::kAltEquals}},
      // What terminals cannot send.
      {"ctrl+Tab", {0, 0x94}}, {"alt+Return", {0, 0x1C}}, {"alt+BackSpace", {0, 0x0E}}, {"ctrl+Up", {0, 0x8D}},
      {"alt+Up", {0, 0x98}}, {"ctrl+Insert", {0, 0x92}}, {"alt+F11", {0, 0x8B}}, {"ctrl+2", {0, 0x03}},
      {"ctrl+alt+x", {0x18, 0x2D}},
  };
  for (int i = 0; i < 10; ++i) {
    static const char* const kNames[] = {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10"};
    static const char* const kAltNames[] = {"alt+F1", "alt+F2", "alt+F3", "alt+F4", "alt+F5",
                                            "alt+F6", "alt+F7", "alt+F8", "alt+F9", "alt+F10"};
    static const char* const kDigits[] = {"alt+1", "alt+2", "alt+3", "alt+4", "alt+5",
                                          "alt+6", "alt+7", "alt+8", "alt+9", "alt+0"};
    // Counts up from the first key's code, which relies on the ten codes of each group being
    // consecutive.
    cases.push_back({kNames[i], {0, static_cast<uint8_t>(scan::kF1 + i)}});
    cases.push_back({kAltNames[i], {0, static_cast<uint8_t>(scan::kAltF1 + i)}});
    cases.push_back({kDigits[i], {0, static_cast<uint8_t>(scan::kAlt1 + i)}});
  }
  static const std::string kLetters[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",
                                         "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z"};
  // The cases keep pointers into these strings, so the vector must be complete before the first
  // c_str() is taken: growing it later would move the strings.
  std::vector<std::string> altLetters;
  for (const std::string& letter : kLetters) altLetters.push_back("alt+" + letter);
  for (size_t i = 0; i < altLetters.size(); ++i) {
    cases.push_back({altLetters[i].c_str(), {0, scan::altLetter(static_cast<char>('a' + i))}});
  }

  // Each expected line carries the key's name, as in "97 30  (a)", so a failure shows which key
  // went wrong.
  std::string keys, expected;
  for (const Case& c : cases) {
    keys += std::string(" ") + c.keys;
    expected += std::to_string(c.key.ch) + " " + std::to_string(c.key.scan) + "  (" + c.keys + ")\n";
  }
  // One call sends all the keys, which keeps their order; the delay spaces them out.
  xdotool("key --delay 15" + keys);
  // Names the received lines by position. After a lost or extra key the following names no longer
  // fit their codes, so the first difference is the one to look at.
  auto got = [&] {
    std::istringstream lines(readFile(dir_.path() + "/keys.txt"));
    std::string out;
    size_t i = 0;
    for (std::string line; std::getline(lines, line); ++i) {
      out += line + "  (" + (i < cases.size() ? cases[i].keys : "?") + ")\n";
    }
    return out;
  };
  // Waits only for enough text; the comparison after it decides and prints both lists on failure.
  waitUntil([&] { return got().size() >= expected.size(); });
  EXPECT_EQ(got(), expected);
  // The last key is on the screen too, as the program wrote it.
  std::string last = "KEY " + std::to_string(cases.back().key.ch) + " " + std::to_string(cases.back().key.scan);
  // There are more keys than the 20 rows hold, so the line's row depends on scrolling and all of
  // them are searched.
  EXPECT_TRUE(waitUntil([&] {
    for (int row = 6; row <= 25; ++row) {
      if (screenShows(row, last)) return true;
    }
    return false;
  })) << last;

  // The mouse: the left button held down on cell (11, 6) is at pixel (80, 40) of the driver's grid.
  int x = left_ + (10 * kGlyphWidth + 3) * kScale, y = top_ + (5 * kGlyphHeight + 9) * kScale;
  // Aims inside the cell and not at its corner, to show that the driver reports the cell: 10 * 8 =
  // 80 and 5 * 8 = 40, although a cell is drawn 16 pixels high.
  xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y));
  // The button is held until the probe has written the press, because the probe sees only the
  // state at each poll.
  xdotool("mousedown 1");
  EXPECT_TRUE(waitUntil([&] { return readFile(dir_.path() + "/mouse.txt").find("1 80 40\n") != std::string::npos; }))
      << readFile(dir_.path() + "/mouse.txt");
  xdotool("mouseup 1");
  EXPECT_TRUE(waitUntil([&] { return readFile(dir_.path() + "/mouse.txt").find("0 80 40\n") != std::string::npos; }))
      << readFile(dir_.path() + "/mouse.txt");
}

TEST_F(HostWindowTest, ClosingTheWindowEndsTheProgramThroughItsShutdownWithTheLastScreenLeftAsText) {
  startProbe();
  ASSERT_TRUE(waitUntil([&] { return !display_->shot().pixels.empty(); }));
  xdotool("type --delay 20 hi");
  // Both keys must be noted before the close request, or the program could end without them.
  ASSERT_TRUE(waitUntil([&] { return readFile(dir_.path() + "/keys.txt") == "104 35\n105 23\n"; }));
  ASSERT_TRUE(askWindowToClose(display_->name(), std::stoul(window_)));
  // 129, as SIGHUP is signal 1.
  EXPECT_EQ(waitForProbe(), 128 + SIGHUP);
  EXPECT_EQ(readFile(dir_.path() + "/shutdown.txt"), "ran\n");
  std::string text = readFile(dir_.path() + "/stdout.txt");
  // Searching backwards from position 0 can match only at the start, so the text must begin with
  // row 1, its trailing blanks removed.
  EXPECT_EQ(text.rfind("PROBE READY\n", 0), 0u) << text;
  EXPECT_NE(text.find("KEY 104 35\nKEY 105 23\n"), std::string::npos) << text;
  // Without --sync the search answers at once, and its output is empty when the window is gone.
  EXPECT_TRUE(xdotool("search --name '^windowprobe$'").empty());
}

}  // namespace
}  // namespace korv
