// The interpreter's sequences on the machine's text screen: final characters, defaults, limits,
// colours, the sequences it takes and drops, the cursor-position reply and music strings.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "emulation/tests/ansi_terminal.h"

namespace korv::test {
namespace {

// What a sequence did to the screen that was filled with '#' before it.
enum class Effect { none, windowCleared, rowCleared };

struct SequenceCase {
  const char* name;
  std::string input;
  std::string shown;  // characters left to the caller
  int column, row;    // the cursor afterwards, window-relative
  uint8_t attribute;  // the text attribute afterwards
  Effect effect = Effect::none;
  uint8_t startAttribute = 0x07;
  bool statusLine = false;  // window rows 2-25 instead of the whole screen
};

std::string esc(std::string_view rest) { return "\x1b" + std::string(rest); }

// Every case starts with the cursor at column 10, row 5 of the window.
const SequenceCase kSequences[] = {
    // Cursor position: row first, then column; missing ones are 1; a 0 is outside the window.
    {"H_row_column", esc("[10;20H"), "", 20, 10, 0x07},
    {"H_no_parameters_homes", esc("[H"), "", 1, 1, 0x07},
    {"H_row_only", esc("[7H"), "", 1, 7, 0x07},
    {"H_empty_row_is_0_ignored", esc("[;7H"), "", 10, 5, 0x07},
    {"H_zero_ignored", esc("[0;0H"), "", 10, 5, 0x07},
    {"H_below_window_ignored", esc("[26;1H"), "", 10, 5, 0x07},
    {"H_right_of_window_ignored", esc("[2;81H"), "", 10, 5, 0x07},
    {"f_like_H", esc("[3;4f"), "", 4, 3, 0x07},
    {"H_in_window_below_status_line", esc("[24;80H"), "", 80, 24, 0x07, Effect::none, 0x07, true},
    {"H_row_25_outside_24_row_window", esc("[25;1H"), "", 10, 5, 0x07, Effect::none, 0x07, true},
    {"r_column_first", esc("[3;7r"), "", 3, 7, 0x07},
    {"r_no_parameters_homes", esc("[r"), "", 1, 1, 0x07},
    {"r_one_parameter_is_the_column", esc("[5r"), "", 5, 1, 0x07},
    // Relative moves: default 1, explicit 0 moves by 0, clamps at row 1 / column 1 / 25 / 80.
    {"A_default", esc("[A"), "", 10, 4, 0x07},
    {"A_three", esc("[3A"), "", 10, 2, 0x07},
    {"A_to_row_1_exactly", esc("[4A"), "", 10, 1, 0x07},
    {"A_past_top_clamps", esc("[9A"), "", 10, 1, 0x07},
    {"A_zero", esc("[0A"), "", 10, 5, 0x07},
    {"B_default", esc("[B"), "", 10, 6, 0x07},
    {"B_past_bottom_clamps_to_25", esc("[30B"), "", 10, 25, 0x07},
    {"B_zero", esc("[0B"), "", 10, 5, 0x07},
    {"B_past_bottom_clamps_to_window_below_status_line", esc("[255B"), "", 10, 24, 0x07, Effect::none, 0x07, true},
    {"B_to_last_row_of_status_window", esc("[19B"), "", 10, 24, 0x07, Effect::none, 0x07, true},
    {"C_default", esc("[C"), "", 11, 5, 0x07},
    {"C_clamps_to_80", esc("[255C"), "", 80, 5, 0x07},
    {"C_clamps_to_80_below_status_line", esc("[255C"), "", 80, 5, 0x07, Effect::none, 0x07, true},
    {"C_300_wraps_to_44", esc("[300C"), "", 54, 5, 0x07},
    {"C_zero", esc("[0C"), "", 10, 5, 0x07},
    {"D_default", esc("[D"), "", 9, 5, 0x07},
    {"D_past_left_clamps", esc("[20D"), "", 1, 5, 0x07},
    {"D_zero", esc("[0D"), "", 10, 5, 0x07},
    // Save and restore: only without parameters.
    {"s_u_restores", esc("[s") + esc("[1;1H") + esc("[u"), "", 10, 5, 0x07},
    {"u_before_any_save_homes", esc("[u"), "", 1, 1, 0x07},
    {"s_with_parameter_saves_nothing", esc("[3;3H") + esc("[s") + esc("[1s") + esc("[9;9H") + esc("[u"),
     "", 3, 3, 0x07},
    {"u_with_parameter_moves_nothing", esc("[s") + esc("[1;1H") + esc("[1u"), "", 1, 1, 0x07},
    // Erasing.
    {"J_2_clears_window", esc("[2J"), "", 1, 1, 0x07, Effect::windowCleared},
    {"J_alone_taken_does_nothing", esc("[J"), "", 10, 5, 0x07},
    {"J_0_taken_does_nothing", esc("[0J"), "", 10, 5, 0x07},
    {"J_1_taken_does_nothing", esc("[1J"), "", 10, 5, 0x07},
    {"J_2_with_second_parameter_nothing", esc("[2;2J"), "", 10, 5, 0x07},
    {"form_feed_clears_window", "\f", "", 1, 1, 0x07, Effect::windowCleared},
    {"K_alone_erases_to_end", esc("[K"), "", 10, 5, 0x07, Effect::rowCleared},
    {"K_0", esc("[0K"), "", 10, 5, 0x07, Effect::rowCleared},
    {"K_1_also_to_end", esc("[1K"), "", 10, 5, 0x07, Effect::rowCleared},
    {"K_2_also_to_end", esc("[2K"), "", 10, 5, 0x07, Effect::rowCleared},
    {"K_two_parameters_nothing", esc("[1;2K"), "", 10, 5, 0x07},
    // Colours.
    {"m_bright_red", esc("[1;31m"), "", 10, 5, 0x0C},
    {"m_bright_red_keeps_background", esc("[1;31m"), "", 10, 5, 0x1C, Effect::none, 0x17},
    {"m_reset_bright_white_on_blue", esc("[0;1;44m"), "", 10, 5, 0x1F, Effect::none, 0x4E},
    {"m_no_parameter_resets", esc("[m"), "", 10, 5, 0x07, Effect::none, 0x9E},
    {"m_empty_parameter_is_reset", esc("[;1m"), "", 10, 5, 0x0F, Effect::none, 0x1E},
    {"m_in_order_reset_last", esc("[1;0m"), "", 10, 5, 0x07, Effect::none, 0x1E},
    {"m_blink_5", esc("[5m"), "", 10, 5, 0x87},
    {"m_blink_6", esc("[6m"), "", 10, 5, 0x87},
    {"m_reverse_drops_bright", esc("[7m"), "", 10, 5, 0x61, Effect::none, 0x1E},
    {"m_reverse_keeps_blink", esc("[7m"), "", 10, 5, 0xE1, Effect::none, 0x9E},
    {"m_concealed_is_0", esc("[8m"), "", 10, 5, 0x00, Effect::none, 0x1E},
    {"m_foreground_keeps_bright_and_background", esc("[32m"), "", 10, 5, 0x9A, Effect::none, 0x9E},
    {"m_colour_map_yellow_cyan", esc("[33;46m"), "", 10, 5, 0x36},
    {"m_colour_map_blue_red", esc("[34;41m"), "", 10, 5, 0x41},
    {"m_colour_map_magenta_white", esc("[35;47m"), "", 10, 5, 0x75},
    {"m_background_keeps_blink", esc("[40m"), "", 10, 5, 0x8E, Effect::none, 0x9E},
    {"m_unknown_values_ignored", esc("[2;4;9;38;48;99m"), "", 10, 5, 0x1E, Effect::none, 0x1E},
    {"m_300_is_44_blue_background", esc("[1;300m"), "", 10, 5, 0x1F},
    {"m_quoted_characters_are_parameters", esc("[\"\x01\x05\"m"), "", 10, 5, 0x8F},
    {"m_single_quotes", esc("['\x07'm"), "", 10, 5, 0x70},
    // Grammar.
    {"plain_text_shown", "abc", "abc", 13, 5, 0x07},
    {"esc_then_other_shows_other", esc("x"), "x", 11, 5, 0x07},
    {"esc_restarts_sequence", esc("[12") + esc("[1;1H"), "", 1, 1, 0x07},
    {"esc_esc_bracket", esc("\x1b[H"), "", 1, 1, 0x07},
    {"esc_inside_unclosed_quote_restarts", esc("[\"ab") + esc("[2;3H"), "", 3, 2, 0x07},
    {"control_inside_number_shown_sequence_goes_on", esc("[5\x01m"), "\x01", 11, 5, 0x87},
    {"form_feed_inside_sequence_is_a_glyph", esc("[5\fm"), "\f", 11, 5, 0x87},
    {"high_byte_inside_sequence_shown", esc("[1\xdbm"), "\xdb", 11, 5, 0x0F},
    // Sequences not carried out are taken whole, up to their final byte, and dropped: none of
    // their bytes is shown or read as parameters of what follows.
    {"wrap_mode_then_text", "x" + esc("[?7h") + "Hello 123", "xHello 123", 20, 5, 0x07},
    {"wrap_off_taken", esc("[?7l") + "m", "m", 11, 5, 0x07},
    {"cursor_hidden", esc("[?25l") + "a", "a", 11, 5, 0x07},
    {"equals_private_mode", esc("[=7h") + "m", "m", 11, 5, 0x1E, Effect::none, 0x1E},
    {"secondary_attributes_query", esc("[>c") + esc("[>0;95c"), "", 10, 5, 0x07},
    {"private_marker_after_parameter", esc("[1?m") + "m", "m", 11, 5, 0x07},
    {"sub_parameters", esc("[38:5:200m"), "", 10, 5, 0x1E, Effect::none, 0x1E},
    {"intermediate", esc("[0 q") + esc("[2 J"), "", 10, 5, 0x07},
    {"control_inside_private_sequence_shown", esc("[?7\rh"), "\r", 1, 5, 0x07},
    {"esc_inside_private_sequence_restarts", esc("[?7") + esc("[1m"), "", 10, 5, 0x0F},
    {"unknown_final_ends_the_sequence", esc("[1z2;3H"), "2;3H", 14, 5, 0x07},
    {"unknown_finals_taken", esc("[c") + esc("[5t") + esc("[1;2y") + esc("[@") + esc("[~"), "", 10, 5, 0x07},
};

void PrintTo(const SequenceCase& c, std::ostream* os) { *os << c.name; }

class SequenceTest : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(SequenceTest, LeavesScreenCursorAndAttribute) {
  const SequenceCase& c = GetParam();
  AnsiTerminal t;
  if (c.statusLine) t.showStatusLine();
  const TextWindow w = t.screen.window();
  for (int row = w.top; row <= w.bottom; ++row)
    for (int column = w.left; column <= w.right; ++column)
      t.screen.video()[((row - 1) * kScreenColumns + column - 1) * 2] = '#';
  t.screen.gotoXY(10, 5);
  t.screen.setTextAttr(c.startAttribute);

  t.feed(c.input);

  EXPECT_EQ(t.shown, c.shown);
  EXPECT_EQ(t.screen.whereX(), c.column);
  EXPECT_EQ(t.screen.whereY(), c.row);
  EXPECT_EQ(t.screen.textAttr(), c.attribute);
  const int startRow = w.top + 4;  // screen row of window row 5
  const char corner = static_cast<char>(t.screen.charAt(w.right, w.bottom));
  const char rowEnd = static_cast<char>(t.screen.charAt(w.right, startRow));
  const char beforeCursor = static_cast<char>(t.screen.charAt(9, startRow));
  switch (c.effect) {
    case Effect::none:
      EXPECT_EQ(corner, '#');
      EXPECT_EQ(rowEnd, '#');
      break;
    case Effect::windowCleared:
      EXPECT_EQ(corner, ' ');
      EXPECT_EQ(t.screen.charAt(w.left, w.top), ' ');
      break;
    case Effect::rowCleared:
      EXPECT_EQ(t.screen.rowText(startRow, 10, 80), std::string(71, ' '));
      EXPECT_EQ(beforeCursor, '#');
      EXPECT_EQ(corner, '#');
      break;
  }
  if (c.statusLine) {
    EXPECT_EQ(t.screen.rowText(1), std::string(80, ' ')) << "status row touched";
  }
  EXPECT_TRUE(t.replies().empty());
}

INSTANTIATE_TEST_SUITE_P(Ansi, SequenceTest, ::testing::ValuesIn(kSequences),
                         [](const auto& info) { return std::string(info.param.name); });

struct ReplyCase {
  const char* name;
  std::string input;
  std::vector<std::string> replies;
  bool statusLine = false;
};

// The size probe boards send at logon: as far down and right as the window goes, then the query.
const std::string kSizeProbe = esc("[255B") + esc("[255C") + esc("[6n");

const ReplyCase kReplies[] = {
    {"position_at_column_12_row_5", esc("[5;12H") + esc("[6n"), {"\x1b[05;12R"}},
    {"window_relative_below_status_line", esc("[3;7H") + esc("[6n"), {"\x1b[03;07R"}, true},
    {"two_digit_values", esc("[24;80H") + esc("[6n"), {"\x1b[24;80R"}},
    {"size_probe_whole_screen", kSizeProbe, {"\x1b[25;80R"}},
    {"size_probe_below_status_line", kSizeProbe, {"\x1b[24;80R"}, true},
    {"each_query_answered_in_turn", esc("[2;3H") + esc("[6n") + "x" + esc("[6n"), {"\x1b[02;03R", "\x1b[02;04R"}},
    {"private_query_not_answered", esc("[?6n"), {}},
    {"5n_no_reply", esc("[5n"), {}},
    {"n_alone_no_reply", esc("[n"), {}},
    {"6_6n_no_reply", esc("[6;6n"), {}},
};

void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.name; }

class ReplyTest : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(ReplyTest, CursorPositionReport) {
  const ReplyCase& c = GetParam();
  AnsiTerminal t;
  if (c.statusLine) t.showStatusLine();
  t.feed(c.input);
  EXPECT_EQ(t.shown.find_first_not_of('x'), std::string::npos) << "only the plain x shown";
  EXPECT_EQ(t.replies(), c.replies);
}

INSTANTIATE_TEST_SUITE_P(Ansi, ReplyTest, ::testing::ValuesIn(kReplies),
                         [](const auto& info) { return std::string(info.param.name); });

// ESC "[?33h" and "l" switch the screen's iCE colours; every other private mode stays dropped, and
// a private sequence is never read as the ordinary one with the same final.
struct IceCase {
  const char* name;
  std::string input;
  bool iceBefore, iceAfter;
  std::string shown = "";
  uint8_t attribute = 0x07;
};

const IceCase kIceCases[] = {
    {"on", esc("[?33h"), false, true},
    {"off", esc("[?33l"), true, false},
    {"on_then_off", esc("[?33h") + esc("[?33l"), false, false},
    {"text_after_is_shown", esc("[?33h") + "art", false, true, "art"},
    {"in_a_list_of_modes", esc("[?7;33h"), false, true},
    {"off_in_a_list", esc("[?33;25l"), true, false},
    {"leading_zero", esc("[?033h"), false, true},
    {"control_inside_is_shown_and_the_sequence_goes_on", esc("[?3\r3h"), false, true, "\r"},
    {"esc_inside_restarts", esc("[?33") + esc("[1m"), false, false, "", 0x0F},
    {"other_private_modes_leave_it", esc("[?7h") + esc("[?25l") + esc("[?3h"), true, true},
    {"without_the_marker_nothing", esc("[33h") + esc("[33l"), true, true},
    {"marker_after_a_parameter_dropped", esc("[1?33h") + esc("[;?33h"), false, false},
    {"other_marker_dropped", esc("[=33h") + esc("[?=33h") + esc("[>33h"), false, false},
    {"intermediate_dropped", esc("[?33 h") + esc("[?33\"h"), false, false},
    {"private_colours_are_not_sgr", esc("[?1;31m") + esc("[?33m"), false, false},
    {"private_cursor_move_not_carried_out", esc("[?5;5H") + esc("[?2J"), false, false},
};

void PrintTo(const IceCase& c, std::ostream* os) { *os << c.name; }

class IceColoursTest : public ::testing::TestWithParam<IceCase> {};

TEST_P(IceColoursTest, PrivateModeSwitchesTheScreen) {
  const IceCase& c = GetParam();
  AnsiTerminal t;
  t.screen.write("#");
  t.screen.setIceColours(c.iceBefore);
  t.feed(c.input);
  EXPECT_EQ(t.screen.iceColours(), c.iceAfter);
  EXPECT_EQ(t.shown, c.shown);
  EXPECT_EQ(t.screen.textAttr(), c.attribute);
  EXPECT_EQ(t.screen.charAt(1, 1), '#') << "nothing cleared";
  EXPECT_EQ(t.ansi.state(), AnsiInterpreter::State::text);
  EXPECT_TRUE(t.replies().empty());
}

INSTANTIATE_TEST_SUITE_P(Ansi, IceColoursTest, ::testing::ValuesIn(kIceCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AnsiConsumed, ReportsTheLatestCharacter) {
  AnsiTerminal t;
  EXPECT_TRUE(t.ansi.ansiFeed(27));
  EXPECT_TRUE(t.ansi.ansiConsumed());
  EXPECT_FALSE(t.ansi.ansiFeed('x'));  // ESC x: x is shown
  EXPECT_FALSE(t.ansi.ansiConsumed());
  EXPECT_TRUE(t.ansi.ansiFeed('\f'));
  EXPECT_TRUE(t.ansi.ansiConsumed());
  EXPECT_FALSE(t.ansi.ansiFeed('\r'));
  EXPECT_FALSE(t.ansi.ansiFeed('\n'));
}

TEST(AnsiState, SequenceContinuesAfterAPauseInFeeding) {
  // Switching ANSI off and on again in the middle of a sequence continues it: the state is kept.
  AnsiTerminal t;
  t.feed(esc("[1"));
  EXPECT_EQ(t.ansi.state(), AnsiInterpreter::State::number);
  t.screen.write("zz");  // shown meanwhile without the interpreter
  t.feed(";31m");
  EXPECT_EQ(t.screen.textAttr(), 0x0C);
  EXPECT_EQ(t.ansi.state(), AnsiInterpreter::State::text);
}

TEST(AnsiParameterLimits, ParametersPastTheBufferAreCountedButDropped) {
  AnsiTerminal t;
  std::string many = esc("[");
  for (int i = 0; i < 120; ++i) many += "1;";
  t.feed(many + "31m");  // the 31 is parameter 120: beyond the kept ones
  EXPECT_EQ(t.screen.textAttr(), 0x0F);
  EXPECT_EQ(t.ansi.parameters().count(), 121);

  std::string quoted = esc("[\"") + std::string(300, '\x05') + "\"";
  t.feed(quoted);
  EXPECT_EQ(t.ansi.parameters().count(), 300);
  t.feed("K");  // more than one parameter: nothing erased, but consumed
  EXPECT_EQ(t.shown, "");
}

TEST(AnsiParameterLimits, CountStopsInsteadOfWrapping) {
  // 65536 empty parameters: a count that wrapped at 16 bits would look like one parameter here
  // and erase the row.
  AnsiTerminal t;
  t.screen.write("keep");
  t.screen.gotoXY(1, 1);
  t.feed(esc("[") + std::string(65536, ';') + "1K");
  EXPECT_EQ(t.ansi.parameters().count(), AnsiParameters::kMaxCount);
  EXPECT_EQ(t.screen.rowText(1, 1, 4), "keep");
  EXPECT_EQ(t.shown, "");
}

TEST(AnsiMusic, StringUpToShiftOutIsHandedOverAndNotShown) {
  AnsiTerminal t;
  t.feed(esc("[MT120 L8 CDE") + "\x0e" + "ok");
  ASSERT_EQ(t.tunes().size(), 1u);
  EXPECT_EQ(t.tunes()[0], "T120 L8 CDE");
  EXPECT_EQ(t.shown, "ok");
  EXPECT_FALSE(t.ansi.collectingMusic());

  t.feed(esc("[M") + "\x0e");  // an empty tune is handed over too
  ASSERT_EQ(t.tunes().size(), 2u);
  EXPECT_EQ(t.tunes()[1], "");
}

TEST(AnsiMusic, CharactersAlsoRunThroughTheSequences) {
  // A sequence inside a music string acts and is part of the tune.
  AnsiTerminal t;
  t.feed(esc("[MCD") + esc("[1m") + "E\x0e");
  ASSERT_EQ(t.tunes().size(), 1u);
  EXPECT_EQ(t.tunes()[0], "CD\x1b[1mE");
  EXPECT_EQ(t.screen.textAttr(), 0x0F);
  EXPECT_EQ(t.shown, "");
}

TEST(AnsiMusic, At255CharactersTheTextIsShownInsteadOfPlayed) {
  {
    AnsiTerminal t;
    t.feed(esc("[M") + std::string(254, 'A') + "\x0e");
    ASSERT_EQ(t.tunes().size(), 1u);
    EXPECT_EQ(t.tunes()[0].size(), 254u);
  }
  AnsiTerminal t;
  t.feed(esc("[M") + std::string(254, 'A') + "B" + "\x0e" + "z");
  EXPECT_TRUE(t.tunes().empty());
  EXPECT_FALSE(t.ansi.collectingMusic());
  // Shown through the text layer from the cursor, wrapping: rows 1-3 hold the 255 characters.
  EXPECT_EQ(t.screen.rowText(1), std::string(80, 'A'));
  EXPECT_EQ(t.screen.rowText(4, 1, 16), std::string(14, 'A') + "B" + "\x0e");
  EXPECT_EQ(t.shown, "\x0e" "z");  // after the text, SO is just a glyph
}

TEST(AnsiMusic, OnlyAPlainMIsMusic) {
  // A private sequence ending in M is dropped like any other; a sequence that ends with an
  // unknown final does not start music for a later M either.
  AnsiTerminal t;
  t.feed(esc("[?M") + "a" + esc("[z") + "M" + "\x0e");
  EXPECT_TRUE(t.tunes().empty());
  EXPECT_FALSE(t.ansi.collectingMusic());
  EXPECT_EQ(t.shown, "aM\x0e");
}

TEST(AnsiOutput, TheBaseTakesNothing) {
  Screen screen;
  AnsiTextScreen target(screen);
  AnsiOutput none;
  AnsiInterpreter ansi(target, none);
  for (char c : esc("[MABC") + "\x0e" + esc("[6n")) ansi.ansiFeed(static_cast<uint8_t>(c));
  EXPECT_FALSE(ansi.collectingMusic());
  EXPECT_EQ(screen.rowText(1, 1, 3), "   ");
}

}  // namespace
}  // namespace korv::test
