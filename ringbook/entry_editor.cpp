// The entry editor: ask for an entry, show its five fields, change them one at a time.
#include <optional>
#include <string_view>

#include "dialing/dial_settings.h"
#include "dialing/directory_file.h"
#include "ringbook/ringbook_app.h"

namespace korv {

namespace {

struct FieldRow {
  char key;
  DialField field;
  int row;
  const char* label;
};

// Screen order; the keys are the letters shown in the labels (D is Delete, so the number is E).
constexpr FieldRow kFieldRows[] = {
    {'A', DialField::name, 3, "Name    <A>: "},
    {'B', DialField::baud, 5, "Baud    <B>: "},
    {'C', DialField::comPort, 7, "ComPort <C>: "},
    {'E', DialField::number, 9, "Number  <E>: "},
    {'F', DialField::script, 11, "Script  <F>: "},
};
constexpr int kValueColumn = 14;
constexpr int kDeleteRow = 13;

const FieldRow* rowForKey(char key) {
  for (const FieldRow& r : kFieldRows) {
    if (r.key == key) return &r;
  }
  return nullptr;
}

// The answer to "Number to Edit" as a whole number: blanks around it, an optional sign and
// digits; nothing for anything else. Values too large for an int read as far out of range.
std::optional<long long> wholeNumber(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  long long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    if (value < 1000000) value = value * 10 + (c - '0');
  }
  return negative ? -value : value;
}

}  // namespace

void Ringbook::editorLoop(int firstEntry) {
  saveAtShutdown_ = true;
  const bool singleEntry = firstEntry != 0;
  for (;;) {
    int n = singleEntry ? firstEntry : askEntryNumber();
    if (n < 1 || n > kDirectoryEntries) break;
    editEntry(directory_[static_cast<size_t>(n - 1)]);
    if (singleEntry) break;
  }
  saveDirectory();
}

// Asks again after an answer that is not a whole number, rather than taking it as 0 and
// ending: a slip of the finger should not close the editor.
int Ringbook::askEntryNumber() {
  for (;;) {
    console_.clearScreen();
    console_.textColor(color::kWhite);
    console_.write("Number to Edit (1-300) (0 to quit): ");
    std::optional<long long> answer = wholeNumber(console_.readLine(255));
    if (answer) return static_cast<int>(*answer);
  }
}

void Ringbook::drawEntryScreen(const DialEntry& entry) {
  console_.clearScreen();
  console_.textColor(color::kWhite);
  console_.write("Enter 0 or leave blank for current (baud rate / com port)");
  for (const FieldRow& r : kFieldRows) {
    console_.gotoXY(1, r.row);
    console_.textColor(color::kYellow);
    console_.write(r.label);
    console_.textColor(color::kLightMagenta);
    const std::string& value = entry.field(r.field);
    bool optional = r.field == DialField::baud || r.field == DialField::comPort;
    console_.write(optional && showsAsCurrent(value) ? std::string_view("Current") : std::string_view(value));
  }
  console_.textColor(color::kWhite);
  console_.gotoXY(1, kDeleteRow);
  console_.write("  Press <D> to Delete this entry.");
  console_.gotoXY(1, 15);
  console_.write("  Press <X> to quit or edit another.");
  console_.gotoXY(1, 16);
  console_.write("Choose One -->");
}

void Ringbook::editField(DialEntry& entry, DialField field, int row) {
  console_.gotoXY(kValueColumn, row);
  // The old value stays on screen until the user starts typing; that key begins the new text.
  console_.waitForKey();
  console_.clearToEndOfRow();
  console_.textColor(color::kLightMagenta);
  entry.field(field) = fitField(console_.readLine(fieldMaximum(field)), field);
}

void Ringbook::editEntry(DialEntry& entry) {
  drawEntryScreen(entry);
  for (;;) {
    char key = upperCase(console_.readChar());
    if (key == 'X') return;
    if (const FieldRow* r = rowForKey(key)) {
      editField(entry, r->field, r->row);
    } else if (key == 'D') {
      console_.gotoXY(16, kDeleteRow);
      console_.textColor(color::kWhite);
      console_.write("confirm.");
      console_.clearToEndOfRow();
      char confirm = upperCase(console_.readChar());
      if (confirm == 'D') entry = emptyEntry();
      if (confirm == 'X') return;  // the key read last decides whether the entry is finished
    } else {
      continue;
    }
    drawEntryScreen(entry);
  }
}

}  // namespace korv
