// The Avatar commands on the machine's text screen: received bytes pushed one at a time as the
// incoming-character pipeline hands them over, then cells, attributes and the cursor checked.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "emulation/ansi_text_screen.h"
#include "emulation/avatar_interpreter.h"
#include "platform/screen.h"

namespace korv::test {
namespace {

using State = AvatarInterpreter::State;

// The text screen with a count of the characters written as text, to see a repeat's bound.
class CountingScreen final : public AnsiScreen {
 public:
  explicit CountingScreen(Screen& screen) : text_(screen) {}
  int cursorColumn() const override { return text_.cursorColumn(); }
  int cursorRow() const override { return text_.cursorRow(); }
  void moveCursor(int column, int row) override { text_.moveCursor(column, row); }
  uint8_t attribute() const override { return text_.attribute(); }
  void setAttribute(uint8_t attribute) override { text_.setAttribute(attribute); }
  void clearWindow() override { text_.clearWindow(); }
  void clearToEndOfLine() override { text_.clearToEndOfLine(); }
  void showText(std::string_view text) override {
    textWritten += text.size();
    text_.showText(text);
  }
  int windowColumns() const override { return text_.windowColumns(); }
  int windowRows() const override { return text_.windowRows(); }
  uint8_t characterAt(int column, int row) const override { return text_.characterAt(column, row); }
  void putCharacter(int column, int row, uint8_t c) override { text_.putCharacter(column, row, c); }
  void showGlyph(uint8_t c) override { text_.showGlyph(c); }

  size_t textWritten = 0;

 private:
  AnsiTextScreen text_;
};

// A screen whose every row reads "0123456789" eight times in attribute 07h, with the cursor at
// column 10, row 5 of the window; bytes go in as the pipeline passes them.
struct AvatarTerminal {
  Screen screen;
  CountingScreen target{screen};
  AvatarInterpreter avatar{target};

  explicit AvatarTerminal(bool statusLine = false) {
    if (statusLine) screen.setWindow(1, 2, kScreenColumns, kScreenRows);
    for (size_t cell = 0; cell < kScreenColumns * kScreenRows; ++cell) {
      screen.video()[cell * 2] = static_cast<uint8_t>('0' + cell % 10);
      screen.video()[cell * 2 + 1] = 0x07;
    }
    screen.gotoXY(10, 5);
  }

  void push(std::string_view bytes) {
    for (char ch : bytes) {
      const auto c = static_cast<uint8_t>(ch);
      if (avatar.waiting()) {
        avatar.feed(c);
      } else if (c == AvatarInterpreter::kCtrlV) {
        avatar.avatarCommand();
      } else if (c == AvatarInterpreter::kCtrlY) {
        avatar.avatarRepeat();
      } else if (!avatar.avatarInsert(c)) {
        screen.write(c);
      }
    }
  }
  // Row `row` of the window (from 1), columns first..last.
  std::string row(int row, int first, int last) const {
    return screen.rowText(row + screen.window().top - 1, first, last);
  }
};

std::string digitsFrom(int column, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += static_cast<char>('0' + (column - 1 + i) % 10);
  return text;
}

// What a case expects in one stretch of a window row.
struct Cells {
  int row, first;
  std::string text;
  int attribute = -1;  // every cell of the stretch, when not -1
};

struct CommandCase {
  const char* name;
  std::string input;
  int column, row;  // the cursor afterwards, window-relative
  uint8_t attribute;
  std::vector<Cells> cells;
  int startColumn = 10, startRow = 5;
  bool statusLine = false;
};

const std::string V = "\x16";  // Ctrl-V
const std::string Y = "\x19";  // Ctrl-Y
std::string ctrl(char letter) { return std::string(1, static_cast<char>(letter - '@')); }

const CommandCase kCommands[] = {
    {"A_sets_attribute_for_following_text", V + ctrl('A') + "\x1f" + "x", 11, 5, 0x1f, {{5, 10, "x", 0x1f}}},
    {"B_blink_on", V + ctrl('B'), 10, 5, 0x87, {}},
    {"C_up", V + ctrl('C'), 10, 4, 0x07, {}},
    {"C_stays_in_row_1", V + ctrl('C'), 10, 1, 0x07, {}, 10, 1},
    {"D_down", V + ctrl('D'), 10, 6, 0x07, {}},
    {"D_stays_in_row_25", V + ctrl('D'), 10, 25, 0x07, {}, 10, 25},
    {"D_stays_in_last_row_below_status_line", V + ctrl('D'), 10, 24, 0x07, {}, 10, 24, true},
    {"E_left", V + ctrl('E'), 9, 5, 0x07, {}},
    {"E_stays_in_column_1", V + ctrl('E'), 1, 5, 0x07, {}, 1, 5},
    {"F_right", V + ctrl('F'), 11, 5, 0x07, {}},
    {"F_stays_in_column_80", V + ctrl('F'), 80, 5, 0x07, {}, 80, 5},
    {"G_clears_to_end_of_row", V + ctrl('G'), 10, 5, 0x07,
     {{5, 1, digitsFrom(1, 9)}, {5, 10, std::string(71, ' ')}, {6, 1, digitsFrom(1, 80)}}},
    {"H_row_then_column", V + ctrl('H') + "\x05\x0a", 10, 5, 0x07, {}, 1, 1},
    {"H_row_outside_window_column_taken", V + ctrl('H') + "\x1e\x0a", 10, 7, 0x07, {}, 3, 7},
    {"H_column_outside_window_row_taken", V + ctrl('H') + "\x05\x5a", 3, 5, 0x07, {}, 3, 7},
    {"H_row_25_outside_status_window", V + ctrl('H') + "\x19\x02", 2, 5, 0x07, {}, 10, 5, true},
    // Columns 11 and 12 of rows 5 and 6 blanked in 07h; the cursor just after the last cell.
    {"L_blank_area", V + ctrl('L') + "\x07\x01\x01", 12, 6, 0x07,
     {{5, 10, "9  2"}, {6, 10, "9  2"}, {7, 10, digitsFrom(10, 4)}}},
    {"L_sets_the_attribute", V + ctrl('L') + "\x1e\x01\x02", 12, 6, 0x1e,
     {{5, 11, "   ", 0x1e}, {6, 11, "   ", 0x1e}, {5, 14, "3", 0x07}}},
    {"M_fills_with_character", V + ctrl('M') + "\x4f*\x02\x03", 12, 7, 0x4f,
     {{5, 11, "****", 0x4f}, {7, 11, "****", 0x4f}, {8, 11, digitsFrom(11, 4), 0x07}}},
    // An area past the window's edges is clipped: no wrap, nothing scrolled.
    {"M_clipped_at_window_corner", V + ctrl('M') + "\x1e*\x05\x05", 80, 25, 0x1e,
     {{24, 79, "**"}, {25, 79, "**"}, {24, 78, "7"}, {1, 1, digitsFrom(1, 10)}}, 78, 24},
    {"M_from_last_column_fills_nothing", V + ctrl('M') + "\x1e*\x01\x01", 80, 5, 0x1e,
     {{5, 71, digitsFrom(71, 10)}, {6, 71, digitsFrom(71, 10)}}, 80, 5},
    // The character left of the cursor goes, the rest moves left, column 80 keeps its character.
    {"N_deletes_left_of_cursor", V + ctrl('N'), 80, 5, 0x07,
     {{5, 1, digitsFrom(1, 8) + digitsFrom(10, 71) + "9"}}},
    {"N_in_column_1_keeps_row", V + ctrl('N'), 80, 5, 0x07, {{5, 1, digitsFrom(1, 80)}}, 1, 5},
    {"VY_pattern_repeat", V + Y + "\x03" + "abc\x04", 22, 5, 0x07,
     {{5, 10, "abcabcabcabc"}, {5, 22, digitsFrom(22, 3)}}},
    {"VY_pattern_control_characters_act", V + Y + "\x02" + "a\n\x02", 12, 7, 0x07, {{5, 10, "a"}, {6, 11, "a"}}},
    {"Y_repeats_character", Y + "=\x28", 50, 5, 0x07, {{5, 10, std::string(40, '=')}, {5, 50, "9"}}},
    // NUL is what an empty receive reads as: never a parameter.
    {"Y_skips_nul_parameters", Y + std::string(1, '\0') + "=" + std::string(1, '\0') + "\x03", 13, 5, 0x07,
     {{5, 10, "===2"}}},
    {"unknown_shows_ctrl_v_and_byte", V + "c", 12, 5, 0x07, {{5, 10, "\x16" "c"}}},
    {"unknown_control_byte_is_a_glyph", V + "\n", 12, 5, 0x07, {{5, 10, "\x16\n"}}},
};

void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.name; }

class AvatarCommands : public ::testing::TestWithParam<CommandCase> {};

TEST_P(AvatarCommands, ScreenAfterBytes) {
  const CommandCase& c = GetParam();
  AvatarTerminal t(c.statusLine);
  t.screen.gotoXY(c.startColumn, c.startRow);
  t.push(c.input);
  EXPECT_FALSE(t.avatar.waiting());
  EXPECT_EQ(t.screen.whereX(), c.column);
  EXPECT_EQ(t.screen.whereY(), c.row);
  EXPECT_EQ(t.screen.textAttr(), c.attribute);
  for (const Cells& cells : c.cells) {
    const int last = cells.first + static_cast<int>(cells.text.size()) - 1;
    EXPECT_EQ(t.row(cells.row, cells.first, last), cells.text) << "row " << cells.row;
    for (int column = cells.first; cells.attribute >= 0 && column <= last; ++column)
      EXPECT_EQ(t.screen.attrAt(column, cells.row + t.screen.window().top - 1), cells.attribute)
          << "row " << cells.row << " column " << column;
  }
}

INSTANTIATE_TEST_SUITE_P(Avatar, AvatarCommands, ::testing::ValuesIn(kCommands),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AvatarBlink, AlreadyBlinkingStays) {
  AvatarTerminal t;
  t.screen.setTextAttr(0x9e);
  t.push(V + ctrl('B'));
  EXPECT_EQ(t.screen.textAttr(), 0x9e);
}

// A pattern of 255 characters 255 times would write 65025 characters: no more than the window
// holds are written, which leaves the same screen of pattern behind.
TEST(AvatarRepeat, BoundedToTheWindow) {
  AvatarTerminal t;
  t.screen.gotoXY(1, 1);
  t.push(V + Y + "\xff" + std::string(255, 'q') + "\xff");
  EXPECT_FALSE(t.avatar.waiting());
  EXPECT_EQ(t.target.textWritten, static_cast<size_t>(kScreenColumns * kScreenRows));
  for (int row = 1; row <= 24; ++row) EXPECT_EQ(t.row(row, 1, 80), std::string(80, 'q')) << row;
}

TEST(AvatarInsert, CharactersPushTheRowRight) {
  AvatarTerminal t;
  t.screen.gotoXY(3, 5);
  t.push(V + ctrl('I') + "XY");
  EXPECT_TRUE(t.avatar.avatarInsertMode());
  // Column 80 lost its "9" and then its "8": the row kept its length.
  EXPECT_EQ(t.row(5, 1, 80), "01XY" + digitsFrom(3, 76));
  EXPECT_EQ(t.screen.whereX(), 5);
  EXPECT_EQ(t.row(6, 1, 80), digitsFrom(1, 80));
  // Controls act as in plain text: carriage return goes to column 1, nothing is inserted.
  t.push("\r");
  EXPECT_EQ(t.screen.whereX(), 1);
  EXPECT_EQ(t.row(5, 1, 4), "01XY");
}

TEST(AvatarInsert, InTheLastColumnWrapsAsText) {
  AvatarTerminal t;
  t.screen.gotoXY(80, 5);
  t.push(V + ctrl('I') + "Z");
  EXPECT_EQ(t.row(5, 71, 80), digitsFrom(71, 9) + "Z");
  EXPECT_EQ(t.screen.whereX(), 1);
  EXPECT_EQ(t.screen.whereY(), 6);
}

TEST(AvatarInsert, SwitchedOffByFillsAndDelete) {
  for (const std::string& off : {V + ctrl('L') + "\x07\x01\x01", V + ctrl('M') + "\x07*\x01\x01", V + ctrl('N')}) {
    AvatarTerminal t;
    t.push(V + ctrl('I'));
    ASSERT_TRUE(t.avatar.avatarInsertMode());
    t.push(off);
    EXPECT_FALSE(t.avatar.avatarInsertMode());
    EXPECT_FALSE(t.avatar.avatarInsert('x'));
  }
}

// A wait that runs out leaves no trace of the command; the bytes after it are plain text again.
TEST(AvatarWait, ParameterThatNeverComesIsGivenUp) {
  AvatarTerminal t;
  t.push(V + ctrl('I') + V + ctrl('M') + "\x1e*\x01");
  ASSERT_EQ(t.avatar.state(), State::fillColumns);
  for (int i = 1; i < AvatarInterpreter::kParameterWaitTicks; ++i) t.avatar.tick();
  EXPECT_TRUE(t.avatar.waiting()) << "given up a tick early";
  t.avatar.tick();
  EXPECT_FALSE(t.avatar.waiting());
  EXPECT_TRUE(t.avatar.avatarInsertMode());
  EXPECT_EQ(t.screen.textAttr(), 0x07);
  t.avatar.giveUp();  // nothing under way: nothing happens
  t.push("\x02");
  EXPECT_EQ(t.row(5, 9, 12), "8\x02" "90");  // shown, inserted: the fill never happened
}

TEST(AvatarWait, EachByteRestartsTheWait) {
  AvatarTerminal t;
  t.push(V + Y + "\x02");
  for (int i = 1; i < AvatarInterpreter::kParameterWaitTicks; ++i) t.avatar.tick();
  t.push("a");
  for (int i = 1; i < AvatarInterpreter::kParameterWaitTicks; ++i) t.avatar.tick();
  t.push("b");
  for (int i = 1; i < AvatarInterpreter::kParameterWaitTicks; ++i) t.avatar.tick();
  t.push("\x02");
  EXPECT_EQ(t.row(5, 10, 13), "abab");
}

TEST(AvatarWait, CarrierLossGivesUpAtOnce) {
  AvatarTerminal t;
  t.push(Y + "=");
  t.avatar.giveUp();
  t.push("\x03");
  EXPECT_EQ(t.row(5, 10, 11), "\x03" "0");
}

// A new Ctrl-V while a command waits starts over: the old command is dropped.
TEST(AvatarWait, NewCommandReplacesAWaitingOne) {
  AvatarTerminal t;
  t.push(Y + "=");
  t.avatar.avatarCommand();
  t.push(ctrl('F'));
  EXPECT_EQ(t.screen.whereX(), 11);
  EXPECT_EQ(t.row(5, 10, 10), "9");
}

}  // namespace
}  // namespace korv::test
