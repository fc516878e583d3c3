#include "fastscreens/fast_screens.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>

#include "emulation/ansi_interpreter.h"
#include "emulation/ansi_output.h"
#include "emulation/ansi_text_screen.h"

namespace korv {

namespace {
// DOS error numbers of the run-time error path.
constexpr int kFileNotFound = 2, kPathNotFound = 3, kAccessDenied = 5, kDiskReadError = 100;
// Keys reach the keyboard buffer when the machine is polled; a look every so many bytes lets a
// key typed during a long screen stop it without a poll per byte.
constexpr int kBytesPerKeyLook = 64;

int openError(int error) {
  switch (error) {
    case ENOENT: return kFileNotFound;
    case ENOTDIR: return kPathNotFound;
    default: return kAccessDenied;
  }
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
}  // namespace

void FastScreens::loadFastScreens() {
  table_ = fastpack::loadFastScreenList(session_.machine.files().resolve(fastpack::kFastScreenListFile));
}

void FastScreens::matchFastScreens(uint8_t c) {
  const FastScreenMatcher::Completed completed = matcher_.matchFastScreens(c);
  for (int i = 0; i < completed.count; ++i) showFastScreen(completed.entries[static_cast<size_t>(i)]);
}

void FastScreens::showFastScreen(int number) {
  if (number < 1 || number > table_.count) return;
  Screen& screen = session_.screen;
  const uint8_t attribute = screen.textAttr();
  drawScreenFile(table_.entries[static_cast<size_t>(number - 1)]);
  // The key that ends the display is the user's menu choice: the main loop sends it.
  (void)session_.wait(WaitRequest().untilKey());
  session_.serial.flushReceive();
  screen.setTextAttr(attribute);
}

void FastScreens::drawScreenFile(const fastpack::FastScreen& entry) {
  Machine& machine = session_.machine;
  const std::string path = machine.files().resolve(entry.screenFile);
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) machine.runtimeError(openError(errno), entry.screenFile);
  // An interpreter of its own: a sequence that the stored screen leaves open (a file cut short, a
  // key that stopped the drawing) must not swallow the text that the board sends next, and a
  // cursor-position query in the file is not the board's, so nobody answers it (the base output
  // drops the reply and any music).
  AnsiTextScreen ansiScreen(session_.screen);
  AnsiOutput quietOutput;
  AnsiInterpreter ansi(ansiScreen, quietOutput);
  Keyboard& keyboard = machine.keyboard();
  for (int count = 0;; ++count) {
    if (count % kBytesPerKeyLook == 0 ? keyboard.keyPressed() : keyboard.waiting() > 0) break;
    const int value = std::getc(file.get());
    if (value == EOF) break;
    const uint8_t c = static_cast<uint8_t>(value);
    if (!ansi.ansiFeed(c)) session_.screen.write(c);
  }
  if (std::ferror(file.get())) machine.runtimeError(kDiskReadError, entry.screenFile);
}

}  // namespace korv
