/*
 * Lists matching file names page by page in a box and turns the result into an answer. Names are
 * converted to CP437 for display only, while the stored names stay untouched for the answer. One
 * running count of listed names drives the paging, tells when more pages remain and shows whether
 * there was a single match.
 */
#include "viewing/file_picker.h"

#include "platform/cp437.h"
#include "platform/dos_files.h"

namespace korv {

namespace {

// The next character of UTF-8 text as a CP437 byte; '?' for what CP437 has no glyph for and for
// bytes that are not UTF-8 (a name written by some other system), one '?' per bad byte.
uint8_t nextCp437(std::string_view text, size_t& at) {
  const auto lead = static_cast<uint8_t>(text[at]);
  if (lead < 0x80) {
    ++at;
    return lead < 0x20 || lead == 0x7F ? '?' : lead;
  }
  const int length = lead >= 0xF0 && lead < 0xF8 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 && lead < 0xE0 ? 2 : 0;
  // A sequence cut off by the end of the text costs one '?' for its lead byte; the bytes after it
  // are then looked at on their own.
  if (length == 0 || at + static_cast<size_t>(length) > text.size()) {
    ++at;
    return '?';
  }
  // The mask keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for
  // four. For 0xC3 0xA9 that leaves 3, and the loop makes it 0xE9.
  char32_t code = lead & (0x3F >> (length - 1));
  for (int i = 1; i < length; ++i) {
    const auto next = static_cast<uint8_t>(text[at + static_cast<size_t>(i)]);
    if ((next & 0xC0) != 0x80) {
      ++at;
      return '?';
    }
    code = (code << 6) | (next & 0x3F);
  }
  at += static_cast<size_t>(length);
  const std::optional<uint8_t> glyph = unicodeToCp437(code);
  return glyph && *glyph >= 0x20 ? *glyph : '?';
}

void putCells(Screen& screen, int column, int row, std::string_view text, uint8_t attr) {
  for (size_t i = 0; i < text.size() && column + static_cast<int>(i) <= kScreenColumns; ++i) {
    // Columns and rows count from 1, and each cell is two bytes, the character and then its
    // attribute.
    const size_t cell = static_cast<size_t>(((row - 1) * kScreenColumns + column - 1 + static_cast<int>(i)) * 2);
    screen.video()[cell] = static_cast<uint8_t>(text[i]);
    screen.video()[cell + 1] = attr;
  }
  screen.touch();
}

}  // namespace

std::string pickerDirectoryPart(std::string_view mask) {
  if (mask.size() < 2) return {};
  // The final character is left out of the search: "C:\DL\*.ZIP" gives "C:\DL\", but "DL\" gives
  // nothing.
  const size_t last = mask.substr(0, mask.size() - 1).find_last_of(":\\/");
  return last == std::string_view::npos ? std::string() : std::string(mask.substr(0, last + 1));
}

std::string pickerDisplayName(std::string_view name, int cells) {
  std::string shown;
  size_t at = 0;
  while (at < name.size()) shown.push_back(static_cast<char>(nextCp437(name, at)));
  // Measured after conversion, when one byte is one cell. At 13 cells, a longer name keeps 12
  // characters and the mark.
  if (static_cast<int>(shown.size()) > cells) {
    shown.resize(static_cast<size_t>(cells - 1));
    shown.push_back(static_cast<char>(kPickerCutMark));
  }
  return shown;
}

FilePicker::FilePicker(const DosFiles& files, std::string_view mask) : mask_(mask.empty() ? "*.*" : mask) {
  for (const DirEntry& entry : files.find(mask_)) names_.push_back(entry.name);
}

FilePicker::FilePicker(std::vector<std::string> names, std::string_view mask)
    : mask_(mask.empty() ? "*.*" : mask), names_(std::move(names)) {}

void FilePicker::start(Screen& screen) {
  screen.setWindow(kPickerBox.left, kPickerBox.top, kPickerBox.right, kPickerBox.bottom);
  screen.textBackground(1);
  screen.clearWindow();
  // The mask may be up to 255 characters; the box shows its end, where the wildcards are.
  const int width = kPickerBox.right - kPickerBox.left + 1;
  // The limit of 1000 keeps a mask of the stated length from being cut at its end here, because
  // the box cuts the front instead. It is 33 cells wide, so a longer mask shows the mark and its
  // last 32 characters.
  std::string shown = pickerDisplayName(mask_, 1000);
  if (static_cast<int>(shown.size()) > width) {
    shown = shown.substr(shown.size() - static_cast<size_t>(width - 1));
    shown.insert(shown.begin(), static_cast<char>(174));  // «
  }
  putCells(screen, kPickerBox.left, kPickerBox.bottom, shown, kPickerMaskAttr);
  drawPage(screen);
}

void FilePicker::key(Screen& screen, Key key) {
  // A key that carries a character ends the listing even if its scan code equals Page Down's.
  if (key.ch != 0 || key.scan != scan::kPgDn) {
    ended_ = true;
    return;
  }
  screen.setWindow(kPickerBox.left, kPickerBox.top, kPickerBox.right, kPickerBox.bottom);
  screen.textBackground(1);
  // Page Down does not draw the mask again.
  screen.clearWindow();
  drawPage(screen);
}

void FilePicker::drawPage(Screen& screen) {
  for (int i = 0; i < kPickerPageNames && shown_ < names_.size(); ++i, ++shown_) {
    // The left column fills first: name 16 of a page (i = 15) goes to column 40, row 5. Names
    // reach row 19 at most, which leaves row 20 to the mask.
    const int column = kPickerBox.left - 1 + (i < kPickerRows ? kPickerFirstColumn : kPickerSecondColumn);
    const int row = kPickerBox.top + i % kPickerRows;
    putCells(screen, column, row, pickerDisplayName(names_[shown_]), kPickerNameAttr);
  }
}

// A count of 1 means the list holds exactly one name, since a page stops short only when the names
// run out. Before start() the count is 0 and the answer is empty.
std::string FilePicker::oneMatch() const { return shown_ == 1 ? answer(names_.front()) : std::string(); }

std::string FilePicker::answer(std::string_view typed) const {
  if (typed.empty()) return {};
  return pickerDirectoryPart(mask_) + std::string(typed);
}

}  // namespace korv
