#pragma once
// iCE colours for the time a file is viewed. Art drawn for sixteen backgrounds says so in its
// SAUCE record; viewed with blinking it would flash where its author put bright colours. The
// viewer's screen loop builds one of these once the view exists, and the user's screen gets its
// own mode back when it goes, however the viewing ends (the last key, "Q", the program halting).
//
// Only the flag turns the mode on: a record without it leaves the screen's mode as it is, since
// art older than the flag has none and was often drawn for bright backgrounds all the same. A
// mode the file switches itself (ESC "[?33h", "l") lasts until the view ends, like the rest of it.

#include <optional>
#include <string>

#include "platform/screen.h"
#include "viewing/sauce_record.h"
#include "viewing/text_file_view.h"

namespace korv {

class FileIceColours {
 public:
  // `view` shows the file on `shown` (TextFileView::showOn); `sauce` is the file's record, if any.
  FileIceColours(TextFileView& view, Screen& shown, const std::optional<SauceRecord>& sauce);
  // The same with the record read from the file at `hostPath` (none when it cannot be read).
  FileIceColours(TextFileView& view, Screen& shown, const std::string& hostPath)
      : FileIceColours(view, shown, readSauceRecord(hostPath)) {}
  ~FileIceColours() { shown_.setIceColours(before_); }
  FileIceColours(const FileIceColours&) = delete;
  FileIceColours& operator=(const FileIceColours&) = delete;

 private:
  Screen& shown_;
  bool before_;
};

}  // namespace korv
