#pragma once
// The file picker box: the names that match a mask in directory order, 30 to a page in two columns,
// Page Down for the next page, then the one name or the user's typed choice.
//
// A state machine for the caller's key wait: start() draws the box and the first page; while
// morePages() the caller shows "Page Down for more", makes box() the text window again and hands
// the key it reads to key(). When the listing is over, oneMatch() is the answer when exactly one
// name was listed; otherwise the caller asks "Filename (Enter to exit):" and passes the line to
// answer(). The caller saves the screen before start() and restores it after.
//
// Names come from the host's directory and may be long or not CP437: a name that does not fit its
// column is cut and ends in a "»" so that it cannot be taken for a whole name, and characters
// CP437 cannot show are shown as "?". The answer always carries the name as stored.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keyboard.h"
#include "platform/screen.h"

namespace korv {

class DosFiles;

// The box on the screen, and where its columns of names start (box columns, from 1).
constexpr TextWindow kPickerBox{23, 5, 55, 20};
constexpr int kPickerRows = 15;
constexpr int kPickerFirstColumn = 4, kPickerSecondColumn = 18;
constexpr int kPickerPageNames = 2 * kPickerRows;
// Cells a name may take: 13, one more than the longest DOS name (8.3), so a blank stays between
// the columns.
constexpr int kPickerNameCells = 13;
constexpr uint8_t kPickerBoxAttr = 0x10;   // blue background
constexpr uint8_t kPickerNameAttr = 0x1E;  // yellow on blue
constexpr uint8_t kPickerMaskAttr = 0x1B;  // light cyan on blue
constexpr uint8_t kPickerCutMark = 175;    // »

// The directory part of a mask that the answer gets in front: up to and including the last ":",
// "\" or "/" before the mask's final character.
std::string pickerDirectoryPart(std::string_view mask);
// A name as it is shown in `cells` cells: CP437 bytes, whole or cut with the cut mark.
std::string pickerDisplayName(std::string_view name, int cells = kPickerNameCells);

class FilePicker {
 public:
  // The names that match `mask` (empty: "*.*"): normal files in directory order.
  FilePicker(const DosFiles& files, std::string_view mask);
  // For tests and callers that have the names already.
  FilePicker(std::vector<std::string> names, std::string_view mask);

  // Draws the box, the mask on its last row and the first page of names.
  void start(Screen& screen);
  // While true, the caller offers "Page Down for more" and reads a key.
  bool morePages() const { return !ended_ && shown_ < names_.size(); }
  // Page Down clears the box and lists the next page; any other key ends the listing.
  void key(Screen& screen, Key key);

  // How many names were listed.
  size_t listed() const { return shown_; }
  // The answer when exactly one name was listed (nothing is asked then); empty otherwise.
  std::string oneMatch() const;
  // The typed answer with the mask's directory part in front; empty stays empty.
  std::string answer(std::string_view typed) const;

  const std::string& mask() const { return mask_; }
  const std::vector<std::string>& names() const { return names_; }

 private:
  void drawPage(Screen& screen);

  std::string mask_;
  std::vector<std::string> names_;
  size_t shown_ = 0;
  bool ended_ = false;
};

}  // namespace korv
