#include "viewing/text_file_view.h"

namespace korv {

TextFileView::TextFileView(const Screen& terminal, int viewerColor)
    : ansiScreen_(screen_), ansi_(ansiScreen_, quietOutput_), viewerColor_(viewerColor) {
  screen_.video() = terminal.video();
  const TextWindow& window = terminal.window();
  screen_.setWindow(window.left, window.top, window.right, window.bottom);
  screen_.setTextAttr(terminal.textAttr());
  screen_.setIceColours(terminal.iceColours());
  screen_.clearWindow();
  screen_.textColor(viewerColor_);
}

TextFileView::Fed TextFileView::feed(uint8_t c) {
  if (c == kEndOfFileMark) return Fed::end;
  ++columns_;
  // Whatever the terminal's ANSI setting: a file is shown as a board would show it.
  if (!ansi_.ansiFeed(c)) screen_.write(c);
  if (c == '\n' || columns_ >= kLineBytes) {
    ++lines_;
    columns_ = 0;
  }
  if (!paging_ || lines_ < kPageLines) return Fed::next;
  lines_ = 0;
  screen_.textColor(kPromptColor);
  screen_.write("[N]onstop, [Q]uit, [C]ontinue");
  screen_.textColor(viewerColor_);
  return Fed::pause;
}

bool TextFileView::answer(Key key) {
  screen_.write("\r\n");
  if (key.ch == 'N' || key.ch == 'n') paging_ = false;
  return key.ch != 'Q' && key.ch != 'q';
}

void TextFileView::finish(bool atEndOfFile) {
  screen_.textColor(kPromptColor);
  if (atEndOfFile) screen_.write("Please press enter to return to terminal mode.");
}

void TextFileView::showOn(Screen& target) const {
  target.video() = screen_.video();
  target.setIceColours(screen_.iceColours());
  target.touch();
  // The view's window is the terminal's; the cursor is shown where the view's is, and the caller
  // puts the terminal's back at the end.
  const TextWindow& window = screen_.window();
  target.setWindow(window.left, window.top, window.right, window.bottom);
  target.gotoXY(screen_.whereX(), screen_.whereY());
}

bool ViewedFile::open(const std::string& hostPath) {
  close();
  file_ = std::fopen(hostPath.c_str(), "rb");
  return file_ != nullptr;
}

void ViewedFile::close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

}  // namespace korv
