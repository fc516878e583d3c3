/*
 * Turns pixels and keys into a selection and a decision, but sends nothing and starts no program
 * itself. The caller builds a QuoteSelection, gives moveTo each mouse reading, calls highlight
 * when that returns true, and passes the text to quoteRelease. Cells are counted from 0 and
 * shifted by one for rowText.
 */
#include "dialscreen/mouse_quote.h"

#include <algorithm>

namespace korv {

namespace {

constexpr int kCell = 8;

// Pixel 100 is column 12; positions off either side are held at the edge columns.
int cellColumn(int pixelX) { return std::clamp(pixelX / kCell, 0, kScreenColumns - 1); }

size_t attributeIndex(int column, int row) {
  return (static_cast<size_t>(row) * kScreenColumns + static_cast<size_t>(column)) * 2 + 1;
}

}  // namespace

TopRowSwitch topRowSwitch(int pixelX) {
  int column = cellColumn(pixelX);
  if (column <= 11) return TopRowSwitch::scripts;
  if (column <= 27) return TopRowSwitch::chatkill;
  return TopRowSwitch::help;
}

QuoteSelection::QuoteSelection(int pixelX, int pixelY)
    : row_(std::clamp(pixelY / kCell, 0, kScreenRows - 1)), first_(cellColumn(pixelX)), last_(first_) {}

bool QuoteSelection::moveTo(int pixelX) {
  last_ = std::max(first_, cellColumn(pixelX));
  if (last_ == drawn_) return false;
  drawn_ = last_;
  return true;
}

void QuoteSelection::highlight(VideoMemory& video, const VideoMemory& copy) const {
  size_t rowStart = attributeIndex(0, row_) - 1;
  // The row is restored first because inverting works in place: a second pass over 0x1F would go
  // to 0x60 and back to 0x1F, and a shrinking selection would leave inverted cells behind.
  std::copy_n(copy.begin() + static_cast<long>(rowStart), kScreenColumns * 2, video.begin() + static_cast<long>(rowStart));
  for (int column = first_; column <= last_; ++column) {
    uint8_t& attr = video[attributeIndex(column, row_)];
    attr = invertedAttribute(attr);
  }
}

std::string QuoteSelection::text(const Screen& screen) const {
  return screen.rowText(row_ + 1, first_ + 1, last_ + 1);
}

QuoteKey quoteKey(Key key) {
  if (key.ch == 'D' || key.ch == 'd') return QuoteKey{QuoteKey::Kind::askDirectoryEntry, 0};
  if (key.ch != 0) return QuoteKey{};
  // Relies on ten consecutive scan codes: kAlt1 gives macro 1 and kAlt1 + 9, which is Alt-0, gives
  // 10.
  if (key.scan >= scan::kAlt1 && key.scan <= scan::kAlt1 + 9)
    return QuoteKey{QuoteKey::Kind::storeMacro, key.scan - scan::kAlt1 + 1};
  return QuoteKey{QuoteKey::Kind::saveAndEnd, 0};
}

QuoteRelease quoteRelease(std::string text, bool quoteReverseOn, const std::optional<std::string>& directoryEntry) {
  if (quoteReverseOn) std::reverse(text.begin(), text.end());
  if (!directoryEntry) return QuoteRelease{QuoteRelease::Kind::send, std::move(text), {}};
  const std::string& entry = *directoryEntry;
  bool hasWord = entry.find_first_not_of(" \t") != std::string::npos;
  if (!hasWord || entry.find('"') != std::string::npos) return QuoteRelease{};
  // Answer 12 with the text 555-1234 gives the command line "12 555-1234".
  return QuoteRelease{QuoteRelease::Kind::ringbook, text, ProgramStart{"RINGBOOK.EXE", entry + " " + text, true}};
}

}  // namespace korv
