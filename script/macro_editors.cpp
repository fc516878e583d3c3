/*
 * Runs two full-window editors on the same loop: draw the list, wait for a number, change that
 * entry in session.settings, and draw again so that the new value shows. Choosing 0 leaves the
 * loop and returns whether anything was stored. Changes go straight into the settings, with no
 * working copy to discard, so the result only reports them. Entries are numbered from 1 on the
 * screen and from 0 in the arrays, hence the "- 1" at each access.
 */
#include "script/macro_editors.h"

#include <string>
#include <string_view>

#include "session/session.h"

namespace korv {
namespace {

constexpr int kLightGray = 7, kLightCyan = 11, kWhite = 15;
constexpr int kNoChoice = 9999;
constexpr uint8_t kBackspace = 8;
constexpr size_t kMacroShown = 70;  // characters of a macro listed on its row

constexpr std::string_view kLegend[] = {"@ = Execute program", "& = Execute script",
                                        "% = Send message to screen not com port.", "* = View file"};

void writeAt(Screen& screen, int column, int row, int color, std::string_view text) {
  screen.gotoXY(column, row);
  screen.textColor(color);
  screen.write(text);
}

void writeLegend(Screen& screen, int firstRow) {
  for (int i = 0; i < 4; ++i) writeAt(screen, 1, firstRow + i, kLightGray, kLegend[i]);
}

// Pads to two columns so that the "> " after it lines up: 7 gives " 7" and 10 gives "10".
std::string number2(int n) { return n < 10 ? " " + std::to_string(n) : std::to_string(n); }

// A key's byte: an extended key gives its scan code, as the menus read it.
uint8_t readKeyByte(Session& session) {
  Key key = session.helpers.readKey();
  return key.ch != 0 ? key.ch : key.scan;
}

// The menus' digit reader: 0 to 9 for a digit, 10 to 19 for "1" and a digit in two-digit mode,
// kNoChoice for any other key.
int readMenuChoice(Session& session, bool twoDigits) {
  Screen& screen = session.screen;
  Keyboard& keyboard = session.machine.keyboard();
  for (;;) {
    uint8_t c = readKeyByte(session);
    if (c == kBackspace) continue;
    // kNoChoice lies outside 0 to 19, so no menu entry can match it and the callers just draw
    // their screen again.
    if (c < '0' || c > '9') return kNoChoice;
    screen.write(c);
    // Only "1" can begin a two-digit number, so any other digit is final at once: "7" returns 7
    // without Enter, while "1" waits for a second key. "1" then Enter gives 1, and "1" then "0"
    // gives 10.
    if (c != '1' || !twoDigits) return c - '0';
    uint8_t second = readKeyByte(session);
    if (second == kBackspace) {
      // Wipes the "1" from the screen and starts over, as if nothing had been typed.
      screen.write("\b \b");
      continue;
    }
    screen.write(second);
    if (second < '0' || second > '9') return 1;
    // Drops one key that is already waiting, such as an Enter typed right after "11", so that the
    // next input does not take it.
    if (keyboard.keyPressed()) (void)keyboard.readKey();
    return 10 + (second - '0');
  }
}

// The idle wait of the setup screens (the clock runs), then the clock's place blanked and the
// cursor where the choice is typed.
int waitForChoice(Session& session, int column, int row) {
  Screen& screen = session.screen;
  (void)session.wait(WaitRequest().untilKey().withMenuClock());
  writeAt(screen, 68, 2, kWhite, std::string(11, ' '));
  screen.gotoXY(column, row);
  return readMenuChoice(session, true);
}

int optionColor(const Session& session) { return session.settings.color(ColorItem::setupOptionColor); }
int valueColor(const Session& session) { return session.settings.color(ColorItem::setupValueColor); }

void drawMacros(Session& session) {
  Screen& screen = session.screen;
  screen.clearWindow();
  writeLegend(screen, 21);
  writeAt(screen, 30, 2, kWhite, "Korvalin Macro Editor");
  writeAt(screen, 1, 4, kWhite, "[0] to Exit to setup menu.");
  for (int k = 1; k <= kMacroCount; ++k) {
    const std::string& macro = session.settings.macros[static_cast<size_t>(k - 1)];
    writeAt(screen, 1, 4 + k, optionColor(session), number2(k));
    screen.write("> ");
    screen.textColor(valueColor(session));
    // The label takes columns 1 to 4, so a cut macro with its "..." ends at column 77 and stays on
    // its row.
    screen.write(std::string_view(macro).substr(0, kMacroShown));
    if (macro.size() > kMacroShown) {
      screen.textColor(kWhite);
      screen.write("...");
    }
  }
  writeAt(screen, 1, 16, kLightCyan, "Edit which one (0 to exit)?");
}

void drawOnlineScripts(Session& session) {
  Screen& screen = session.screen;
  screen.clearWindow();
  writeAt(screen, 22, 2, kWhite, "Korvalin Online Script Configuration");
  writeLegend(screen, 4);
  writeAt(screen, 1, 9, kWhite, "[0] to Exit to setup menu.");
  for (int k = 1; k <= kOnlineScriptCount; ++k) {
    writeAt(screen, 1, 9 + k, optionColor(session), number2(k) + "> ");
    screen.textColor(valueColor(session));
    // Only what fits on the row: a long response would push the rows below down.
    const std::string& response = session.settings.onlineScripts[static_cast<size_t>(k - 1)].response;
    // Four columns go to the label and one stays free at the end, so the cursor never wraps to the
    // next row.
    screen.write(std::string_view(response).substr(0, kScreenColumns - 5));
  }
  writeAt(screen, 1, 20, optionColor(session), "11: Scripts default on startup: ");
  screen.write(session.settings.scriptsOn ? "ON" : "OFF");
  writeAt(screen, 1, 22, kLightCyan, "Which one to edit (0 to exit)? ");
}

bool isWordCharacter(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// Reads one trigger word after its prompt: letters and digits (upper-cased), Backspace; any other
// key ends it.
std::string readTriggerWord(Session& session) {
  Screen& screen = session.screen;
  // The word's start is remembered because Backspace draws the whole word again from there.
  const int column = screen.whereX(), row = screen.whereY();
  std::string word;
  for (;;) {
    Key key = session.helpers.readKey();
    // Upper-casing comes before the character test, which accepts capitals and digits only; the
    // stored word then has the same case as the received words it is compared with.
    uint8_t c = key.ch >= 'a' && key.ch <= 'z' ? static_cast<uint8_t>(key.ch - 'a' + 'A') : key.ch;
    if (c == kBackspace) {
      if (!word.empty()) word.pop_back();
      screen.gotoXY(column, row);
      screen.write(word);
      screen.clearToEndOfRow();
    } else if (isWordCharacter(c)) {
      // At the length limit further letters are ignored without ending the word; Backspace still
      // works.
      if (word.size() < kMaxTextLength) {
        word.push_back(static_cast<char>(c));
        screen.write(c);
      }
    } else {
      // The key that ends the word is used up, neither stored nor shown. Extended keys have ch 0
      // and end it too.
      return word;
    }
  }
}

void editOnlineScript(Session& session, OnlineScript& script) {
  Screen& screen = session.screen;
  screen.clearWindow();
  screen.textColor(kWhite);
  screen.writeLine("Words must each be seperated by ONE non-letter/number character to respond");
  bool allEmpty = true;
  for (int j = 1; j <= kTriggerWordCount; ++j) {
    screen.write("Trigger word #" + std::to_string(j) + " (Blank for wildcard)? ");
    // A reference into the settings: each answer replaces the old word at once, and a blank answer
    // makes it a wildcard.
    std::string& word = script.triggerWords[static_cast<size_t>(j - 1)];
    word = readTriggerWord(session);
    allEmpty = allEmpty && word.empty();
    screen.writeLine();
  }
  if (allEmpty) {
    // A script of five wildcards would answer every word: it is switched off with a word that
    // can never arrive instead.
    screen.writeLine("Script disabled.");
    session.helpers.waitTicks(18, false);
    script.triggerWords[0] = "!";
  }
  writeLegend(screen, 15);
  writeAt(screen, 1, 10, kWhite, "After this is found, what should it send?");
  screen.writeLine();
  // Stored even when empty, unlike a macro line, so an empty answer clears the old response.
  script.response = session.machine.keyboard().readLine(screen);
}

}  // namespace

bool editMacros(Session& session) {
  bool changed = false;
  for (;;) {
    drawMacros(session);
    const int choice = waitForChoice(session, 29, 16);
    if (choice == 0) return changed;
    // Catches kNoChoice and two-digit numbers beyond the list before the choice is used as an
    // index.
    if (choice < 1 || choice > kMacroCount) continue;
    Screen& screen = session.screen;
    // Column 5 is just after the "NN> " label, and macro 3 sits on row 7. The old text stays
    // readable there until a key is pressed; only then is the row cleared for the new line.
    screen.gotoXY(5, 4 + choice);
    (void)session.wait(WaitRequest().untilKey());
    screen.clearToEndOfRow();
    screen.textColor(kWhite);
    std::string line = session.machine.keyboard().readLine(screen);
    // An empty line keeps the old macro and does not count as a change.
    if (line.empty()) continue;
    session.settings.macros[static_cast<size_t>(choice - 1)] = line;
    changed = true;
  }
}

bool editOnlineScripts(Session& session, const std::function<void()>& onlineScriptsChanged) {
  bool changed = false;
  for (;;) {
    drawOnlineScripts(session);
    const int choice = waitForChoice(session, 32, 22);
    if (choice == 0) return changed;
    if (choice == 11) {
      session.settings.scriptsOn = !session.settings.scriptsOn;
      changed = true;
    } else if (choice >= 1 && choice <= kOnlineScriptCount) {
      editOnlineScript(session, session.settings.onlineScripts[static_cast<size_t>(choice - 1)]);
      changed = true;
      // Called only after both the words and the response are stored, so the callback sees the
      // finished script. The test is needed because calling an empty std::function throws.
      if (onlineScriptsChanged) onlineScriptsChanged();
    }
  }
}

}  // namespace korv
