#pragma once
// The ASCII/ANSI file viewer's pages, on a screen state of its own: a private copy of the screen
// with its own cursor and colours, and an escape interpreter of its own. A file is shown as a
// board would show it, through the same interpreter, yet viewing never changes the terminal's
// colours, cursor or interpreter (a sequence the file leaves open does not swallow the next
// received text; a cursor-position query in the file is not answered).
//
// A state machine for the caller's key wait: feed() each byte of the file; when it answers pause,
// the "[N]onstop, [Q]uit, [C]ontinue" prompt is on the page and the caller waits for a key, which
// goes to answer(). At the end of the file, or at the end-of-file mark Ctrl-Z (so that the SAUCE
// record behind it is not shown as text), feed() answers end; finish() then writes the closing
// line. The caller shows screen() in place of the terminal's while the view runs.

#include <cstdint>
#include <cstdio>
#include <string>

#include "emulation/ansi_interpreter.h"
#include "emulation/ansi_output.h"
#include "emulation/ansi_text_screen.h"
#include "platform/keyboard.h"
#include "platform/screen.h"

namespace korv {

class TextFileView {
 public:
  static constexpr int kPageLines = 23;
  static constexpr int kLineBytes = 80;
  static constexpr uint8_t kEndOfFileMark = 26;  // Ctrl-Z
  static constexpr int kPromptColor = 10;        // light green

  enum class Fed : uint8_t { next, pause, end };

  // Starts from the terminal's screen as it is (`terminal`: its memory, window, attribute and
  // display mode; file_ice_colours.h switches iCE colours for art that asks for them),
  // clears the window and takes the viewer colour (a foreground colour, 0 to 15).
  TextFileView(const Screen& terminal, int viewerColor);
  TextFileView(const TextFileView&) = delete;
  TextFileView& operator=(const TextFileView&) = delete;

  // One byte of the file.
  Fed feed(uint8_t c);
  // The key read at a pause: "N" shows the rest without pausing, "Q" ends the viewing (false),
  // anything else goes on.
  bool answer(Key key);
  // The end: light green, and at the end of the file (not after "Q") the line that asks for Enter.
  void finish(bool atEndOfFile);

  Screen& screen() { return screen_; }
  const Screen& screen() const { return screen_; }
  // Copies the view into the screen the user sees, with its cursor and display mode (the mode the
  // user's screen had comes back through FileIceColours when the view ends).
  void showOn(Screen& target) const;

  bool paging() const { return paging_; }

 private:
  Screen screen_;
  AnsiTextScreen ansiScreen_;
  // A file's cursor-position queries and music are nobody's business: the base output drops them.
  AnsiOutput quietOutput_;
  AnsiInterpreter ansi_;
  int viewerColor_;
  int lines_ = 0, columns_ = 0;
  bool paging_ = true;
};

// The viewed file, read byte by byte through a buffer.
class ViewedFile {
 public:
  ViewedFile() = default;
  ~ViewedFile() { close(); }
  ViewedFile(const ViewedFile&) = delete;
  ViewedFile& operator=(const ViewedFile&) = delete;

  [[nodiscard]] bool open(const std::string& hostPath);
  // False at the end of the file or when reading failed (failed() tells which).
  bool next(uint8_t& c) {
    const int value = std::getc(file_);
    if (value == EOF) return false;
    c = static_cast<uint8_t>(value);
    return true;
  }
  bool failed() const { return file_ && std::ferror(file_); }
  void close();

 private:
  std::FILE* file_ = nullptr;
};

}  // namespace korv
