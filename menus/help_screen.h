#pragma once
// The help screen (Home, and the menu's help item) and its keyword search.
//
// showHelpScreen shows KORVHELP.SCN with the thank-you line running along the bottom row in
// changing colours until a key or a mouse button; the extended Home key goes on to the keyword
// search, which looks a typed word up in KEYWORDS.DAT and shows its text over KEYWORDS.SCN. Both
// save the terminal screen and put it back when they end. Their files are found by findHelpFile
// and read afresh each time.
//
// A screen file shorter than 4000 bytes is a read error: the program ends through the machine's
// run-time error path, as every unchecked read does.

#include <string_view>

#include "menus/help_files.h"
#include "menus/menu_console.h"

namespace korv {

class Screen;

// The thank-you line: one character a pass, columns 22 to 55 of the bottom row, on cyan, the
// colour stepping 1, 2, ... 15, 0, 1 (the first character is in colour 1).
class HelpAnimation {
 public:
  static constexpr std::string_view kThankYou = "Thank you for using Korvalin Plus!";
  static constexpr int kFirstColumn = 22;

  void step(Screen& screen);

 private:
  int next_ = 0;    // index of the next character in kThankYou
  int colour_ = 0;  // colour of the last character written
};

void showHelpScreen(MenuConsole& console, const HelpPlaces& places);
void runKeywordSearch(MenuConsole& console, const HelpPlaces& places);

// The messages, exactly as the user sees them.
constexpr std::string_view kHelpMissing[] = {
    "KORVHELP.SCN is the Korvalin Plus help screen. It was not found",
    "in the current directory. There is no help screen to view without",
    "it. Please press any key to continue."};
constexpr std::string_view kKeywordsMissing[] = {
    "File KEYWORDS.DAT is missing. A keyword search is not possible",
    "without the file. It is included in the Korvalin Plus package",
    "and must be in the current directory."};
constexpr std::string_view kKeywordNotFound = "Keyword not found.";
constexpr std::string_view kAnotherKeyword = "Hit A for another, or any other key to exit.";

}  // namespace korv
