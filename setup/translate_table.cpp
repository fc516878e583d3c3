// The translate-table editor: two pages of entries, each changed by its number.
#include <string>

#include "setup/setup.h"
#include "setup/setup_input.h"

namespace korv {

namespace {

// An entry takes nine columns (three for the number, a colon, three for the value, two blanks).
// Eight of them and six blanks make 78, the window's width, so rows wrap without line ends.
constexpr int kEntriesPerRow = 8;
// Enough for 255, but it also admits up to 999, so the callers must limit the result.
constexpr int kDigitsRead = 3;

struct Page {
  int first, last;
};
// Both ends are inclusive and 128 is on both pages, giving each 128 entries, or 16 full rows.
// Entry 0 is not listed, because typing 0 exits.
constexpr Page kPages[] = {{1, 128}, {128, 255}};

std::string rightAligned(int value, size_t width) {
  std::string text = std::to_string(value);
  // The size test keeps the unsigned subtraction from wrapping when the text is already wider than
  // the field.
  return std::string(text.size() < width ? width - text.size() : 0, ' ') + text;
}

void draw(Session& session, int page) {
  Screen& screen = session.screen;
  const Settings& s = session.settings;
  screen.clearWindow();
  screen.gotoXY(21, 2);
  screen.write("Korvalin Translate Table Configuration");
  screen.gotoXY(1, 5);
  for (int k = kPages[page].first; k <= kPages[page].last; ++k) {
    // On page 2 the first entry is 128, so the blanks come after it, and the row is still 9 + 6 +
    // 63 = 78 columns.
    if (k % kEntriesPerRow == 1) screen.write("      ");
    screen.textColor(s.color(ColorItem::setupOptionColor));
    screen.write(rightAligned(k, 3) + ":");
    screen.textColor(s.color(ColorItem::setupValueColor));
    screen.write(rightAligned(s.translateTable[static_cast<size_t>(k)], 3) + "  ");
  }
  screen.writeLine();
  screen.write(page == 0 ? "Page Down for more." : "Page Up for more.");
  screen.write("Number to change (0 to exit): ");
}

// Up to three keys, each echoed: digits make the number, any other key ends it. Nothing when the
// first key is not a digit.
bool readNumber(Session& session, const Key& first, int& number) {
  Screen& screen = session.screen;
  number = 0;
  Key key = first;
  for (int i = 0; i < kDigitsRead; ++i) {
    // The caller has already read the first key, to tell paging keys from digits.
    if (i > 0) key = session.helpers.readKey();
    if (key.ch != 0) screen.write(key.ch);
    if (key.ch < '0' || key.ch > '9') return i > 0;
    number = number * 10 + (key.ch - '0');
  }
  return true;
}

}  // namespace

void editTranslateTable(Session& session, SetupRun& run) {
  Screen& screen = session.screen;
  Settings& s = session.settings;
  int page = 0;
  for (;;) {
    draw(session, page);
    // Every pass redraws the page, which also clears the echo of the previous entry.
    const MenuInput input = idleWait(session);
    if (input.click) {
      waitForRelease(session);
      continue;
    }
    const Key key = session.helpers.readKey();
    if (key.ch == 0) {
      if (key.scan == scan::kPgDn) page = 1;
      if (key.scan == scan::kPgUp) page = 0;
      continue;
    }
    int entry = 0;
    if (!readNumber(session, key, entry)) continue;
    if (entry == 0) return;
    // Three digits can reach 999, and the table is indexed with this number.
    if (entry > 255) continue;

    screen.write("New value for ");
    screen.textColor(s.color(ColorItem::setupOptionColor));
    screen.write(std::to_string(entry));
    screen.textColor(s.color(ColorItem::setupValueColor));
    screen.write("? ");
    screen.clearToEndOfRow();
    // Set before the value is read, so retyping the old value counts as a change too.
    run.settingsChanged = true;

    int value = 0;
    uint8_t& slot = s.translateTable[static_cast<size_t>(entry)];
    if (!readNumber(session, session.helpers.readKey(), value)) {
      slot = static_cast<uint8_t>(entry);  // no digit: back to itself
      continue;
    }
    // The table holds bytes: a typed 300 stores 44.
    slot = static_cast<uint8_t>(value & 0xFF);
    // Tests the stored byte, not the typed number, so 256 leaves as well.
    if (slot == 0) return;
  }
}

}  // namespace korv
