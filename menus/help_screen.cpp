/*
 * Shows the help picture and animates a thank-you line on it until a key or a mouse button ends
 * the wait; the Home key leads on to the keyword search. Pictures are read straight into screen
 * memory, so touch() has to follow each such change. The search runs in rounds, each opening the
 * keyword file afresh, until the answer is something other than A. The caller's screen is saved
 * first and restored on both ways out.
 */
#include "menus/help_screen.h"

#include "menus/keyword_file.h"
#include "platform/dos_files.h"
#include "platform/machine.h"

namespace korv {
namespace {

// Colours of the keyword search.
constexpr int kTypedColour = 15, kKeywordColour = 12, kMessageColour = 12, kNotFoundColour = 13, kTextColour = 11;
// The thank-you line's background.
constexpr int kCyan = 3;

// Reads a screen file into screen memory; a short one ends the program as a failed read does.
// False when it cannot be opened.
bool showScreenFile(MenuConsole& console, const std::string& path, std::string_view name) {
  switch (readScreenFile(path, console.screen().video())) {
    case ScreenFileRead::Loaded:
      console.screen().touch();
      return true;
    case ScreenFileRead::Missing:
      return false;
    case ScreenFileRead::Short:
      break;
  }
  // Only a short file gets here; there is no value to return, so runtimeError must not come back.
  console.machine().runtimeError(100, std::string("Disk read error reading ") + std::string(name));
}

// One round of the search: the word asked for, looked up and shown (or the missing-file text).
void searchOnce(MenuConsole& console, const HelpPlaces& places) {
  Screen& screen = console.screen();
  screen.setWindow(1, 1, kScreenColumns, kScreenRows);
  std::optional<std::string> data = findHelpFile(console.machine(), "KEYWORDS.DAT", places);
  TextFile reader;
  if (!data || !reader.open(*data)) {
    screen.clearWindow();
    screen.textColor(kMessageColour);
    for (std::string_view line : kKeywordsMissing) screen.writeLine(line);
    return;
  }
  if (std::optional<std::string> picture = findHelpFile(console.machine(), "KEYWORDS.SCN", places)) {
    // The result is ignored on purpose: without its picture the search still works on the screen
    // as it is.
    showScreenFile(console, *picture, "KEYWORDS.SCN");
  }
  screen.gotoXY(55, 2);
  screen.textColor(kTypedColour);
  screen.textBackground(0);
  std::string keyword = keywordOf(console.readLine(kKeywordLineLength));
  screen.gotoXY(55, 2);
  screen.textColor(kKeywordColour);
  screen.write(keyword);

  LineSource next = [&reader](std::string& line) { return reader.readLine(line, kKeywordLineLength); };
  std::optional<std::vector<std::string>> text = searchKeywords(next, keyword);
  // Checked before the result, since a failed read could otherwise pass for a keyword that is not
  // there.
  if (reader.failed()) console.machine().runtimeError(100, "Disk read error reading KEYWORDS.DAT");
  if (!text) {
    screen.gotoXY(31, 20);
    screen.textColor(kNotFoundColour);
    screen.write(kKeywordNotFound);
    return;
  }
  screen.setWindow(3, 4, 78, 18);
  screen.textColor(kTextColour);
  screen.textBackground(0);
  for (const std::string& line : *text) screen.writeLine(line);
}

}  // namespace

void HelpAnimation::step(Screen& screen) {
  colour_ = (colour_ + 1) % 16;
  // Two bytes a cell, character then attribute. On an 80 by 25 screen the bottom row starts at
  // cell 1920, byte 3840.
  const size_t cell = static_cast<size_t>(((kScreenRows - 1) * kScreenColumns + kFirstColumn - 1 + next_) * 2);
  screen.video()[cell] = static_cast<uint8_t>(kThankYou[static_cast<size_t>(next_)]);
  // Background in the high four bits, text colour in the low: colour 14 on cyan gives 0x3E.
  screen.video()[cell + 1] = static_cast<uint8_t>(kCyan << 4 | colour_);
  screen.touch();
  next_ = (next_ + 1) % static_cast<int>(kThankYou.size());
}

void runKeywordSearch(MenuConsole& console, const HelpPlaces& places) {
  Screen& screen = console.screen();
  for (;;) {
    searchOnce(console, places);
    // A found text leaves a smaller window set, so the full one comes back before the prompt is
    // placed.
    screen.setWindow(1, 1, kScreenColumns, kScreenRows);
    screen.gotoXY(18, 21);
    screen.textColor(kMessageColour);
    screen.writeLine(kAnotherKeyword);
    Key key = console.nextKey();
    if (key.ch != 'A' && key.ch != 'a') return;
  }
}

void showHelpScreen(MenuConsole& console, const HelpPlaces& places) {
  console.saveScreen();
  Screen& screen = console.screen();
  std::optional<std::string> path = findHelpFile(console.machine(), "KORVHELP.SCN", places);
  if (!path || !showScreenFile(console, *path, "KORVHELP.SCN")) {
    screen.clearWindow();
    for (std::string_view line : kHelpMissing) screen.writeLine(line);
    console.nextKey();
    console.restoreScreen();
    return;
  }
  HelpAnimation animation;
  if (console.waitForKeyOrButton([&] { animation.step(screen); }) == MenuWake::Button) {
    console.waitForRelease();
  } else {
    // The wait only reports that a key is there; it is fetched here.
    Key key = console.nextKey();
    // Only the extended Home key: a typed "G" has Home's code as its character.
    if (key.ch == 0 && key.scan == scan::kHome) runKeywordSearch(console, places);
  }
  console.restoreScreen();
}

}  // namespace korv
