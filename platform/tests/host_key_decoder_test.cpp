// Terminal bytes to BIOS keys: one table of what xterm, the Linux console and tmux send.
#include <gtest/gtest.h>

#include "platform/host/key_decoder.h"

namespace korv {
namespace {

// One row of the table: the bytes go in, and exactly these keys must come out, in this order. The
// terminal label only serves the failure message.
struct KeyCase {
  const char* terminal;
  // A std::string rather than a C string, because the Ctrl-@ row holds a zero byte, which would
  // end a C string at length 0.
  std::string bytes;
  std::vector<Key> keys;
};

// Keys without a character carry 0 there and are told apart by the scan code alone, so F1 is {0,
// 0x3B}.
Key ext(uint8_t scan) { return Key{0, scan}; }
// Typed characters are expected with scan code 0, so a decoder that filled in a real scan code
// would fail these rows.
Key chr(uint8_t c) { return Key{c, 0}; }

const std::vector<KeyCase>& keyCases() {
  // Some literals are split, as in "\x1b" "1", because a hex escape takes every hex digit after it
  // and "\x1b1" would be one oversized character. In the xterm sequences the number after the
  // semicolon is the modifier: 2 for Shift, 3 for Alt, 5 for Ctrl. The meta bit rows add 0x80 to
  // the letter: 0x78 for x becomes 0xf8. In the row for Alt-Q the byte 0xf1 could also start a
  // UTF-8 character, and the q after it settles that it does not.
  static const std::vector<KeyCase> cases = {
      // xterm
      {"xterm F1", "\x1bOP", {ext(0x3B)}},
      {"xterm F4", "\x1bOS", {ext(0x3E)}},
      {"xterm F5", "\x1b[15~", {ext(0x3F)}},
      {"xterm F9", "\x1b[20~", {ext(0x43)}},
      {"xterm F10", "\x1b[21~", {ext(0x44)}},
      {"xterm Alt-F1", "\x1b[1;3P", {ext(0x68)}},
      {"xterm Alt-F4", "\x1b[1;3S", {ext(0x6B)}},
      {"xterm Alt-F5", "\x1b[15;3~", {ext(0x6C)}},
      {"xterm Alt-F10", "\x1b[21;3~", {ext(0x71)}},
      {"xterm Ctrl-F1", "\x1b[1;5P", {ext(0x5E)}},
      {"xterm Ctrl-F9", "\x1b[20;5~", {ext(0x66)}},
      {"xterm Shift-F2", "\x1b[1;2Q", {ext(0x55)}},
      {"xterm Shift-F10", "\x1b[21;2~", {ext(0x5D)}},
      {"xterm Up", "\x1b[A", {ext(0x48)}},
      {"xterm Down (cursor keys mode)", "\x1bOB", {ext(0x50)}},
      {"xterm Right", "\x1b[C", {ext(0x4D)}},
      {"xterm Left", "\x1b[D", {ext(0x4B)}},
      {"xterm Home", "\x1b[H", {ext(0x47)}},
      {"xterm End (cursor keys mode)", "\x1bOF", {ext(0x4F)}},
      {"xterm Ins", "\x1b[2~", {ext(0x52)}},
      {"xterm Del", "\x1b[3~", {ext(0x53)}},
      {"xterm PgUp", "\x1b[5~", {ext(0x49)}},
      {"xterm PgDn", "\x1b[6~", {ext(0x51)}},
      {"xterm Ctrl-End", "\x1b[1;5F", {ext(0x75)}},
      {"xterm Ctrl-Home", "\x1b[1;5H", {ext(0x77)}},
      {"xterm Ctrl-PgUp", "\x1b[5;5~", {ext(0x84)}},
      {"xterm Ctrl-PgDn", "\x1b[6;5~", {ext(0x76)}},
      {"xterm Ctrl-Left", "\x1b[1;5D", {ext(0x73)}},
      {"xterm Ctrl-Right", "\x1b[1;5C", {ext(0x74)}},
      {"xterm Shift-Up is Up", "\x1b[1;2A", {ext(0x48)}},
      {"xterm Shift-Tab", "\x1b[Z", {ext(0x0F)}},
      {"xterm Alt-X", "\x1bx", {ext(0x2D)}},
      {"xterm Alt-Shift-X", "\x1bX", {ext(0x2D)}},
      {"xterm Alt-1", "\x1b" "1", {ext(0x78)}},
      {"xterm Alt-9", "\x1b" "9", {ext(0x80)}},
      {"xterm Alt-0", "\x1b" "0", {ext(0x81)}},
      {"xterm Alt-=", "\x1b=", {ext(0x83)}},
      {"xterm Alt-minus", "\x1b-", {ext(0x82)}},
      {"xterm Alt-X by the meta bit", "\xf8", {ext(0x2D)}},
      {"xterm Alt-Q by the meta bit, then q", "\xf1q", {ext(0x10), chr('q')}},
      {"Backspace", "\x7f", {chr(8)}},
      {"Ctrl-H", "\x08", {chr(8)}},
      {"Enter", "\r", {chr(13)}},
      {"Ctrl-C is a key", "\x03", {chr(3)}},
      {"Ctrl-@", std::string(1, '\0'), {ext(0x03)}},
      {"typed text", "ab", {chr('a'), chr('b')}},
      {"UTF-8 e acute", "\xc3\xa9", {chr(0x82)}},
      {"UTF-8 smiling face", "\xe2\x98\xba", {chr(0x01)}},
      {"UTF-8 light shade", "\xe2\x96\x91", {chr(0xB0)}},
      {"UTF-8 without a PC glyph is dropped", "\xe2\x82\xac" "a", {chr('a')}},
      {"unknown sequence is dropped", "\x1b[99~x", {chr('x')}},
      {"Esc then a key without an Alt code", "\x1b!", {chr(27), chr('!')}},
      {"two sequences in one read", "\x1b[A\x1b[B", {ext(0x48), ext(0x50)}},
      // Linux console
      {"linux F1", "\x1b[[A", {ext(0x3B)}},
      {"linux F5", "\x1b[[E", {ext(0x3F)}},
      {"linux F6", "\x1b[17~", {ext(0x40)}},
      {"linux Shift-F1", "\x1b[25~", {ext(0x54)}},
      {"linux Shift-F8", "\x1b[34~", {ext(0x5B)}},
      {"linux Home", "\x1b[1~", {ext(0x47)}},
      {"linux End", "\x1b[4~", {ext(0x4F)}},
      {"linux Alt-D", "\x1b" "d", {ext(0x20)}},
      // tmux
      {"tmux F1", "\x1bOP", {ext(0x3B)}},
      {"tmux Home", "\x1b[1~", {ext(0x47)}},
      {"tmux End", "\x1b[4~", {ext(0x4F)}},
      {"tmux Alt-F1 (xterm-keys)", "\x1b[1;3P", {ext(0x68)}},
      {"tmux Alt-F1 (Esc prefix)", "\x1b\x1bOP", {ext(0x68)}},
      {"tmux Alt-F10 (Esc prefix)", "\x1b\x1b[21~", {ext(0x71)}},
      {"tmux Alt-Up (Esc prefix)", "\x1b\x1b[A", {ext(0x98)}},
      {"tmux Ctrl-PgDn", "\x1b[6;5~", {ext(0x76)}},
      {"tmux Ctrl-F9", "\x1b[20;5~", {ext(0x66)}},
      // rxvt-likes
      {"rxvt Ctrl-PgUp", "\x1b[5^", {ext(0x84)}},
      {"rxvt Ctrl-Left", "\x1bOd", {ext(0x73)}},
  };
  return cases;
}

// Leaves out mouse events and keeps the order of the keys, so tests about keys can compare plain
// lists.
std::vector<Key> keysOf(const std::vector<InputEvent>& events) {
  std::vector<Key> keys;
  for (const InputEvent& e : events) {
    if (e.kind == InputEvent::Kind::Key) keys.push_back(e.key);
  }
  return keys;
}

TEST(HostKeyDecoder, TableOfTerminalSequences) {
  for (const KeyCase& c : keyCases()) {
    KeyDecoder whole;
    whole.feed(c.bytes, 1000);
    EXPECT_EQ(keysOf(whole.take()), c.keys) << c.terminal;
    // The same bytes one read at a time (a slow link) give the same keys, without waiting.
    KeyDecoder split;
    // Gathers keys across all the reads, since each take() hands over only what has been decoded
    // since the last one.
    std::vector<Key> got;
    for (char b : c.bytes) {
      // The clock stays at 1000 and expire() is not called, so the keys must follow from the bytes
      // alone. This is what shows that a complete sequence does not depend on the time-out.
      split.feed(std::string_view(&b, 1), 1000);
      for (Key k : keysOf(split.take())) got.push_back(k);
    }
    EXPECT_EQ(got, c.keys) << c.terminal << " (split)";
    // UINT64_MAX means that no bytes are waiting for a time-out. A decoder that gave the right
    // keys but still held part of a sequence would be caught here.
    EXPECT_EQ(split.deadline(), UINT64_MAX) << c.terminal << " leaves bytes held back";
  }
}

// One decoder serves all the steps, so each step must leave nothing behind for the next. The times
// start again from 0 after the first step, which works because the deadline counts from the time
// given to feed().
TEST(HostKeyDecoder, LoneEscAfterTheDelay) {
  KeyDecoder d;
  d.feed("\x1b", 1000);
  // An Esc may be the key itself or the start of a sequence, so nothing is reported until more
  // bytes or the delay decide it.
  EXPECT_TRUE(d.take().empty());
  EXPECT_EQ(d.deadline(), 1000 + KeyDecoder::kEscapeDelayMicros);
  // One microsecond before the deadline the Esc must still be held; at the deadline itself it must
  // be released.
  d.expire(1000 + KeyDecoder::kEscapeDelayMicros - 1);
  EXPECT_TRUE(d.take().empty());
  d.expire(1000 + KeyDecoder::kEscapeDelayMicros);
  EXPECT_EQ(keysOf(d.take()), std::vector<Key>{chr(27)});
  EXPECT_EQ(d.deadline(), UINT64_MAX);

  // Two Escs pressed quickly, and Esc followed late by a letter.
  d.feed("\x1b\x1b", 0);
  // The second Esc could still be part of an Alt sequence, as in the tmux rows with ESC ESC [ A,
  // so both wait for the time-out and then come out as two keys.
  d.expire(KeyDecoder::kEscapeDelayMicros);
  EXPECT_EQ(keysOf(d.take()), (std::vector<Key>{chr(27), chr(27)}));

  // A sequence cut off by the time-out: "ESC [" alone was Alt-[; longer pieces are dropped.
  d.feed("\x1b[", 0);
  d.expire(KeyDecoder::kEscapeDelayMicros);
  EXPECT_EQ(keysOf(d.take()), std::vector<Key>{ext(0x1A)});
  d.feed("\x1b[1;5", 0);
  d.expire(KeyDecoder::kEscapeDelayMicros);
  // Fed after the time-out, so it must arrive as a plain letter and not as the end of the dropped
  // piece.
  d.feed("a", KeyDecoder::kEscapeDelayMicros);
  EXPECT_EQ(keysOf(d.take()), std::vector<Key>{chr('a')});

  // A UTF-8 lead byte with nothing after it was the meta bit.
  d.feed("\xe1", 0);
  // 0xe1 is the letter a (0x61) plus 0x80, but also the first byte of a three-byte UTF-8
  // character, so it has to wait like an Esc.
  EXPECT_TRUE(d.take().empty());
  d.expire(KeyDecoder::kEscapeDelayMicros);
  EXPECT_EQ(keysOf(d.take()), std::vector<Key>{ext(0x1E)});  // Alt-A
}

// The terminal counts columns and rows from 1 and the report from 0, so 10;5 becomes 9, 4. A small
// m at the end sets the last field, a capital M leaves it false. The older form after ESC [ M has
// three single bytes, each raised by 32: column byte 42 less 33 is 9.
TEST(HostKeyDecoder, MouseReports) {
  struct Case {
    std::string bytes;
    MouseReport report;
  } cases[] = {
      {"\x1b[<0;10;5M", {0, 9, 4, false}},
      {"\x1b[<2;80;25M", {2, 79, 24, false}},
      {"\x1b[<0;10;5m", {0, 9, 4, true}},
      {"\x1b[<32;1;1M", {32, 0, 0, false}},
      {std::string("\x1b[M") + char(32 + 0) + char(33 + 9) + char(33 + 4), {0, 9, 4, false}},
  };
  for (const Case& c : cases) {
    KeyDecoder d;
    // The k right behind the report shows that the decoder takes exactly the bytes of the report:
    // one too many would swallow the k, one too few would type extra keys.
    d.feed(c.bytes + "k", 0);
    std::vector<InputEvent> events = d.take();
    ASSERT_EQ(events.size(), 2u) << c.bytes;
    InputEvent want;
    want.kind = InputEvent::Kind::Mouse;
    want.mouse = c.report;
    // The message leaves out the Esc at the front, so printing a failure does not send a live
    // sequence to the terminal.
    EXPECT_EQ(events[0], want) << c.bytes.substr(1);
    EXPECT_EQ(events[1].key, chr('k'));
  }
  KeyDecoder d;
  d.feed("\x1b[<0;;5Mz", 0);  // a broken report is dropped, not typed
  EXPECT_EQ(keysOf(d.take()), std::vector<Key>{chr('z')});
}

}  // namespace
}  // namespace korv
