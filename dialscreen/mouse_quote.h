#pragma once
// The pure part of a mouse press on the terminal screen: the status-line switches of the top
// row, and the quote, a selection along the row of the press that is sent to the remote system
// on release, or stored as a macro (Alt-1 to Alt-0), or put into a directory entry as its number
// through the directory editor (D).
//
// Positions are the mouse driver's pixels (a cell is 8 by 8), cells counted from 0.

#include <optional>
#include <string>
#include <string_view>

#include "dialscreen/program_start.h"
#include "platform/keyboard.h"
#include "platform/screen.h"

namespace korv {

enum class TopRowSwitch {
  scripts,   // columns 0 to 11: switch scriptsOn, redraw the status line
  chatkill,  // columns 12 to 27: switch chatkillOn, redraw the status line
  help,      // columns 28 to 79: the help screen, once the buttons are released
};

// A press on cell row 0 works a switch; a press anywhere else starts a selection.
[[nodiscard]] inline bool pressOnTopRow(int pixelY) { return pixelY / 8 == 0; }
[[nodiscard]] TopRowSwitch topRowSwitch(int pixelX);

// The cells of the press's row from the press's column to the pointer's, never left of the start
// and never off the row: at least the cell under the pointer.
class QuoteSelection {
 public:
  // The press position, as read again after the screen was copied.
  QuoteSelection(int pixelX, int pixelY);

  int row() const { return row_; }
  int firstColumn() const { return first_; }
  int lastColumn() const { return last_; }

  // The pointer's column now: true when the highlight has to be drawn again. The highlight starts
  // as drawn up to column 0, as the selection loop has always begun.
  [[nodiscard]] bool moveTo(int pixelX);
  // The row as the copy holds it, with the selected cells inverted (blink off).
  void highlight(VideoMemory& video, const VideoMemory& copy) const;
  // The selected characters as the screen shows them.
  [[nodiscard]] std::string text(const Screen& screen) const;

 private:
  int row_, first_, last_;
  int drawn_ = 0;  // the last column the highlight reached
};

// (NOT attribute) AND 7Fh: the inverted colours of a selected cell, never blinking.
[[nodiscard]] constexpr uint8_t invertedAttribute(uint8_t attr) { return static_cast<uint8_t>(~attr & 0x7F); }

// A key pressed while selecting.
struct QuoteKey {
  enum class Kind {
    ignore,             // an ordinary key other than D
    askDirectoryEntry,  // D: ask kDirectoryEntryQuestion, then end the selection as released
    storeMacro,         // Alt-1 to Alt-0: the selected text becomes macro `macro` (1 to 10)
    // then, for every extended key: saveSettings, the screen back from the copy, the cursor back,
    // and nothing is sent
    saveAndEnd,
  };
  Kind kind = Kind::ignore;
  int macro = 0;
  bool operator==(const QuoteKey&) const = default;
};
[[nodiscard]] QuoteKey quoteKey(Key key);

inline constexpr std::string_view kDirectoryEntryQuestion = "Enter this number into which dialing entry?";

// What the release does with the selected text.
struct QuoteRelease {
  enum class Kind {
    send,      // sendString(`text`)
    ringbook,  // saveScreen, `program` and its error report, restoreScreen
    nothing,
  };
  Kind kind = Kind::nothing;
  std::string text;
  ProgramStart program;
  bool operator==(const QuoteRelease&) const = default;
};

// The selected text, reversed with QuoteReverse on, sent, or, after D, handed to the directory
// editor as the typed entry, a blank and the text. The text comes from the remote system's screen,
// so it must never become the editor's first argument, where it could be an option (/F creates a
// new directory, /B imports a file it names): an answer with no word of its own (empty or blanks)
// or with a double quote (which would group the text into it) starts nothing.
[[nodiscard]] QuoteRelease quoteRelease(std::string text, bool quoteReverseOn,
                                        const std::optional<std::string>& directoryEntry);

}  // namespace korv
