/*
 * Turns keys and mouse clicks into a new current entry and a list of actions, which the caller
 * carries out in order. The state decides what a key means: a command while browsing, a digit or
 * Enter while a number is typed, and nothing during a dial or after closing. Enter hands the
 * current entry over for dialing, and the browser then stays deaf until dialEnded() reports the
 * result, which either closes it or returns it to browsing.
 */
#include "dialscreen/directory_browser.h"

#include "dialing/dial_entry.h"
#include "dialscreen/directory_view.h"

namespace korv {

namespace {

constexpr uint8_t kEnter = 13;
constexpr uint8_t kEsc = 27;
constexpr int kPage = 15;
// The third digit ends the number without Enter, which also keeps the value at 999 or less.
constexpr size_t kMaxDigits = 3;

BrowserAction of(BrowserAction::Kind kind) {
  BrowserAction a;
  a.kind = kind;
  return a;
}

BrowserAction redraw() { return of(BrowserAction::Kind::redraw); }

BrowserAction echo(ScreenWrite write) {
  BrowserAction a;
  a.kind = BrowserAction::Kind::write;
  a.write = std::move(write);
  return a;
}

bool isDigit(Key key) { return key.ch >= '0' && key.ch <= '9'; }

}  // namespace

std::string describe(const BrowserAction& action) {
  switch (action.kind) {
    case BrowserAction::Kind::redraw: return "redraw";
    case BrowserAction::Kind::write: return describe(action.write);
    case BrowserAction::Kind::runProgram: return "run " + describe(action.program);
    case BrowserAction::Kind::dial: return "dial " + std::to_string(action.entry);
    case BrowserAction::Kind::close: return "close";
  }
  return "?";
}

std::vector<BrowserAction> DirectoryBrowser::key(Key key) {
  switch (state_) {
    case DirectoryState::browsing: return browseKey(key);
    case DirectoryState::enteringNumber: return numberKey(key);
    case DirectoryState::dialing:
    case DirectoryState::closed: return {};
  }
  return {};
}

std::vector<BrowserAction> DirectoryBrowser::browseKey(Key key) {
  // A character of 0 marks an extended key, which is told apart by its scan code.
  if (key.ch == 0) {
    switch (key.scan) {
      // Single steps wrap round at both ends of the directory, while the page keys below stop
      // there: PgUp from entry 16 or from entry 9 lands on 1.
      case scan::kUp: current_ = current_ == 1 ? kDirectoryEntries : current_ - 1; break;
      case scan::kDown: current_ = current_ == kDirectoryEntries ? 1 : current_ + 1; break;
      case scan::kPgUp: current_ = current_ < 1 + kPage ? 1 : current_ - kPage; break;
      case scan::kPgDn: current_ = current_ > kDirectoryEntries - kPage ? kDirectoryEntries : current_ + kPage; break;
      default:
        if (key.scan == scan::altLetter('E')) {
          BrowserAction edit;
          edit.kind = BrowserAction::Kind::runProgram;
          edit.program = startRingbookForEntry(current_);
          // The redraw comes after the program, so the list is read again once the editor has run.
          return {edit, redraw()};
        }
        break;
    }
    return {redraw()};
  }
  if (isDigit(key)) {
    state_ = DirectoryState::enteringNumber;
    digits_.assign(1, static_cast<char>(key.ch));
    return {echo(ScreenWrite{kNumberEchoColumn, kNumberEchoRow, kNumberEchoColor, digits_})};
  }
  switch (key.ch) {
    case ' ': moreView_ = !moreView_; break;
    case kEsc: state_ = DirectoryState::closed; return {of(BrowserAction::Kind::close)};
    case 'S':
    case 's': {
      BrowserAction search;
      search.kind = BrowserAction::Kind::runProgram;
      search.program = ringbookSearch();
      return {search, redraw()};
    }
    case kEnter: {
      // No redraw is asked for here: dialEnded() asks for it when the dial fails, and it acts only
      // in this state.
      state_ = DirectoryState::dialing;
      BrowserAction dial;
      dial.kind = BrowserAction::Kind::dial;
      dial.entry = current_;
      return {dial};
    }
    default: break;
  }
  return {redraw()};
}

// Digits and Enter only. An extended key is passed over whole: its scan code is no digit, even
// where its value is that of one (Alt-B's is the code of "0").
std::vector<BrowserAction> DirectoryBrowser::numberKey(Key key) {
  if (key.ch == kEnter) return finishNumber();
  // Esc is passed over too, so a number once begun ends only with Enter or its third digit.
  if (!isDigit(key)) return {};
  digits_.push_back(static_cast<char>(key.ch));
  std::vector<BrowserAction> actions{echo(ScreenWrite{0, 0, kNumberEchoColor, std::string(1, static_cast<char>(key.ch))})};
  if (digits_.size() == kMaxDigits) {
    for (BrowserAction& a : finishNumber()) actions.push_back(std::move(a));
  }
  return actions;
}

std::vector<BrowserAction> DirectoryBrowser::finishNumber() {
  state_ = DirectoryState::browsing;
  // browseKey() stored the first digit before entering this state, so there are one to three
  // digits and the conversion cannot fail. "7" with Enter gives 7, and "042" gives 42 without it.
  int n = std::stoi(digits_);
  digits_.clear();
  if (n >= 1 && n <= kDirectoryEntries) {
    current_ = n;
    return {redraw()};
  }
  // A number outside the directory, such as 0, leaves the current entry as it was.
  return {echo(ScreenWrite{0, 0, -1, std::string(kNumberRejected)}), redraw()};
}

// Rows 3 to 19 pick the entry at their distance from the bar: the listed entries, and the double
// lines above and below them for eight entries up or down.
std::vector<BrowserAction> DirectoryBrowser::click(int pixelY) {
  if (state_ != DirectoryState::browsing) return {};
  // Text rows are 8 pixels high and count from 1, so pixels 16 to 23 are row 3.
  int row = pixelY / 8 + 1;
  if (row >= kDirectoryFirstListRow - 1 && row <= kDirectoryLastListRow + 1) {
    int n = current_ + row - kDirectoryBarRow;
    // Near the ends of the directory a row may stand for no entry; a click there does not wrap
    // round but keeps the current one.
    if (n >= 1 && n <= kDirectoryEntries) current_ = n;
  }
  return {redraw()};
}

std::vector<BrowserAction> DirectoryBrowser::dialEnded(bool connected) {
  // A result that arrives when no dial is under way must not reopen a closed screen or break off a
  // number being typed.
  if (state_ != DirectoryState::dialing) return {};
  if (connected) {
    state_ = DirectoryState::closed;
    return {of(BrowserAction::Kind::close)};
  }
  state_ = DirectoryState::browsing;
  return {redraw()};
}

}  // namespace korv
