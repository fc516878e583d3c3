#pragma once
// The incoming-character pipeline: the fixed order of steps through which every received character
// passes, from the escape interpreter to the status refresh. Each step sees the character as the
// steps before it left it; a step that consumes it sets it to 0 (nothing to show).
//
// The steps are the functions of processAfterAnsi, called in their order. Each optional step has a
// bit in one mask, on while the step is active: its switch (kept by Session's setters and by
// switchesChanged after a load), its feature's hook being filled, or the pipeline's own state (a
// colour code open, an Avatar command waiting for its parameters). Every step tests its bit, and
// every byte has a table entry of the steps that must see it: a character whose steps are all idle
// takes a short path that does exactly what the whole sequence would do for it (the repeat count,
// the screen, the status refresh). A step added with its bit and its table entry is thus seen by
// the short paths too; there is no other list to keep.
//
// The main loop hands over what waits in the receive ring as a block, and runs of such characters
// in it are taken together (processQuietRun), with the same effect.
//
// The word matcher is the one step that the short paths feed themselves: it ignores a consumed
// character, needs every glyph, and costs one table step for one, so it has no table entry and a
// run of glyphs goes to it in one call. Where it must act (a response, the user-ID alert) the run
// ends after that character, which is shown first, as on the whole sequence.

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>

#include "config/settings.h"
#include "core/colour_codes.h"
#include "core/glyph_scan.h"
#include "core/status_line.h"
#include "emulation/ansi_interpreter.h"
#include "emulation/ansi_output.h"
#include "emulation/avatar_interpreter.h"
#include "platform/screen.h"
#include "platform/timer.h"
#include "script/word_matcher.h"
#include "serial/serial_driver.h"
#include "session/terminal_state.h"

namespace korv {

class Terminal;

// The escape interpreter's output in the terminal. The answer to a cursor-position query goes out
// on the line as the query is carried out, while ANSI is on: with ANSI off (only Doorway mode
// feeds the interpreter then) an answer would tell the board to send what the user switched off.
// Music strings have no player in this program yet, so they end here.
class AnsiLineOutput final : public AnsiOutput {
 public:
  AnsiLineOutput(SerialDriver& serial, const Settings& settings) : serial_(serial), settings_(settings) {}
  void ansiReply(std::string_view reply) override {
    if (settings_.ansiOn) serial_.sendString(reply);
  }

 private:
  SerialDriver& serial_;
  const Settings& settings_;
};

// The steps of features that are not part of the terminal itself; features.cpp fills them. An
// empty one is a step that is never active.
struct PipelineHooks {
  std::function<void(uint8_t c)> matchFastScreens;  // while fastScreensOn
  // May run a whole transfer. Sees CAN while auto-upload is on, and every character while it
  // answers true (inside a start header, resting after a transfer).
  std::function<bool(uint8_t c)> zmodemDetect;
};

class Pipeline {
 public:
  // The optional steps' bits in the mask, and two that are always set: bytes with a meaning on the
  // screen beyond their glyph, and bytes that always take the whole sequence.
  enum StepBit : uint16_t {
    kControl = 1u << 0,          // backspace, line feed, carriage return: the screen's own meaning
    kSpecial = 1u << 1,          // NUL, bell, form feed, ESC, "[": the whole sequence
    kDecodeAscii = 1u << 2,      // decodeAsciiOn: characters above 127
    kFastScreens = 1u << 3,      // fastScreensOn with the matcher's hook
    kGlobalScan = 1u << 4,       // a global scan runs: every character counts
    kColourCode = 1u << 5,       // a colour code is being collected
    kCapture = 1u << 6,          // captureOn
    kChatkillRelease = 1u << 7,  // an "X" was seen with CHATKILL on
    kAvatar = 1u << 8,           // avatarOn: Ctrl-V, Ctrl-Y, form feed and tab
    kAvatarInsert = 1u << 9,     // avatarOn with insert mode on: every character
    kAvatarParameter = 1u << 10, // an Avatar command waits: received bytes are its own
    kZmodem = 1u << 11,          // the Zmodem detector's hook while autoUpload is on: CAN
    kZmodemHeader = 1u << 15,    // ... and while the detector wants it: every character
    kWordMatcher = 1u << 12,     // the word matcher is set: no table entry, the short paths feed it
    kChatkill = 1u << 13,        // chatkillOn: the flood test after every character
    kFullPath = 1u << 14,        // tests: every character through the whole sequence
  };

  explicit Pipeline(Terminal& terminal, AnsiScreen& ansiScreen);

  // One received character (never 0: a received NUL does not reach the pipeline).
  [[gnu::always_inline]] inline void processReceived(uint8_t c);
  // processReceived for each character of `text` but NULs, in order.
  void processReceivedText(const uint8_t* text, size_t size);
  // The characters from the start of `text` that processReceived would take on its short paths
  // (glyphs, line ends and backspaces, the common characters of escape sequences) while the status
  // line has nothing to draw, taken together with the same effect: returns how many (0 when the
  // first one needs more). Text arrives in blocks, and this is the whole of most of them.
  [[gnu::always_inline]] inline size_t processQuietRun(const uint8_t* text, size_t size);

  // Reads the switches again (Session's setters and switchesChanged come here).
  void refreshSwitches();
  // The features set their hooks once, at start-up.
  void setHooks(PipelineHooks hooks);
  const PipelineHooks& hooks() const { return hooks_; }
  // The online scripts' word matcher while it must see every character, with what it acts on;
  // null for none.
  void setWordMatcher(WordMatcher* matcher, WordMatcherHost* host);
  bool hasWordMatcher() const { return words_ != nullptr; }
  // Tests and the fuzz target: every character through the whole sequence, none on a short path,
  // to compare the short paths with.
  void forceFullPath(bool on);

  uint16_t activeSteps() const { return mask_; }
  const ColourCodes& colourCodes() const { return codes_; }
  const AvatarInterpreter& avatar() const { return avatar_; }

 private:
  static constexpr uint8_t kLineFeed = 10, kBackspace = 8, kReturn = 13, kTab = 9;
  static constexpr uint8_t kCtrlV = AvatarInterpreter::kCtrlV, kCtrlY = AvatarInterpreter::kCtrlY;
  static constexpr uint8_t kCan = 24;  // the Zmodem start header's ZDLE

  // Steps that see every character (as the interpreter left it); the word matcher is fed by the
  // short paths themselves.
  static constexpr uint16_t kEveryCharacter = kFastScreens | kGlobalScan | kColourCode | kCapture |
                                              kChatkillRelease | kAvatarInsert | kAvatarParameter | kZmodemHeader |
                                              kChatkill | kFullPath;
  // Steps that do something with a character the interpreter consumed (it goes on as 0): capture,
  // ASCII decoding, the screen, the Avatar steps and the word matcher leave a 0 alone.
  static constexpr uint16_t kSeeConsumed = kFastScreens | kGlobalScan | kColourCode | kChatkillRelease |
                                           kAvatarParameter | kZmodemHeader | kChatkill | kFullPath;
  // Steps that come before the interpreter.
  static constexpr uint16_t kBeforeInterpreter = kAvatarParameter | kFullPath;
  static constexpr uint16_t kAlways = kControl | kSpecial;

  // For each byte, the steps that must see it. With none of them active, a byte that stays on the
  // row and reaches the interpreter between sequences only counts as a repeat, goes to the screen
  // and lets the status line look at the clock.
  static constexpr std::array<uint16_t, 256> kInterest = [] {
    std::array<uint16_t, 256> table{};
    for (size_t c = 0; c < 256; ++c) {
      table[c] = kEveryCharacter;
      if (c > 127) table[c] |= kDecodeAscii;
    }
    for (int c : {int{kBackspace}, int{kLineFeed}, int{kReturn}}) table[static_cast<size_t>(c)] |= kControl;
    for (int c : {0, 7, 12, 27, int{'['}}) table[static_cast<size_t>(c)] |= kSpecial;
    for (int c : {int{kTab}, 12, int{kCtrlV}, int{kCtrlY}}) table[static_cast<size_t>(c)] |= kAvatar;
    table[kCan] |= kZmodem;
    return table;
  }();
  static_assert((kInterest[AnsiInterpreter::kEsc] & kSpecial) != 0 && (kInterest[AnsiInterpreter::kFormFeed] & kSpecial) != 0);
  // The printable bytes but "[" have one entry, those above 7Fh another: the quiet runs scan them
  // by class (glyph_scan::printableRun) before they look at single bytes.
  static_assert([] {
    for (size_t c = 0x20; c < 256; ++c)
      if (c != '[' && kInterest[c] != kInterest[c < 0x80 ? 'A' : 0x80]) return false;
    return true;
  }());

  // How many bytes from a "[" at the start of `text` the whole sequence would only show, as a run
  // of glyphs (0 when the "[" needs it). With colour codes off the "[" is a glyph. With them on,
  // a "[" followed by a character that starts no code ("+", "-", "F", "B") and is not Ctrl-V opens
  // a code that gives up at the character after: that one shows "[" and the character, where they
  // would have stood, before anything else it does, so the two are shown at once as long as that
  // character has come and is not a NUL (the open code is part of the pipeline's state), no step
  // but the screen wants them, and both fit on the row.
  inline size_t bracketText(const uint8_t* text, size_t size, uint16_t mask) const;
  bool on(uint16_t bit) const { return (mask_ & bit) != 0; }
  void setBit(uint16_t bit, bool on) { mask_ = static_cast<uint16_t>(on ? mask_ | bit : mask_ & ~bit); }
  // The status refresh of the short paths.
  inline void statusRefresh();

  // Everything but a glyph or a consumed character on their short paths, after the interpreter
  // (when ANSI is on) has seen c: out of line, so that the short paths stay small.
  [[gnu::noinline]] void processFed(uint8_t c, bool ansiConsumed);
  // The part of processFed's short path before processAfterShown, for a character that passed the
  // interpreter and that no active step but the screen's own wants (backspace, line feed, carriage
  // return, a glyph that wraps): the repeat count, the scrollback row, the screen.
  [[gnu::noinline]] void showOrdinary(uint8_t c);
  // The whole sequence for c from its first step.
  [[gnu::noinline]] void processFull(uint8_t c);
  void processAfterAnsi(uint8_t c, bool ansiConsumed);
  // What follows the screen on the whole sequence, from the word matcher's step on, for a glyph
  // that a short path has shown.
  [[gnu::noinline]] void processAfterShown(uint8_t c);
  // The same once the word matcher has taken c on a run and left its actions due.
  [[gnu::noinline]] void finishWordBoundary(uint8_t c);

  // The steps, in their order.
  bool avatarParameterStep(uint8_t c);
  uint8_t decodeAsciiStep(uint8_t c);
  void fastScreensStep(uint8_t c);
  void globalScanStep();
  uint8_t colourCodeStep(uint8_t c, bool ansiConsumed);
  void captureStep(uint8_t c, bool ansiConsumed);
  void scrollbackStep(uint8_t c, bool ansiConsumed);
  void chatkillReleaseStep(uint8_t c);
  void repeatCountStep(uint8_t c);
  uint8_t avatarRepeatStep(uint8_t c);
  uint8_t avatarFormFeedStep(uint8_t c);
  void zmodemStep(uint8_t c);
  uint8_t avatarStep(uint8_t c, bool& shown);
  uint8_t showStep(uint8_t c, bool shown);
  void wordMatcherStep(uint8_t c);
  void chatkillArmingStep(uint8_t c);
  void chatkillFloodStep();

  // Carries out what the colour-code collector asked for; returns the character it leaves.
  uint8_t colourCodeActions(const ColourCodes::Step& step);
  void startAvatarCommand(bool repeat);
  void avatarChanged();

  Terminal& t_;
  // What the short paths reach, each one load from here.
  Settings& settings_;
  TerminalState& state_;
  AnsiInterpreter& ansi_;
  Screen& screen_;
  StatusLine& status_;
  const Timer& timer_;
  SerialDriver& serial_;

  uint16_t mask_ = kAlways;
  bool fullPath_ = false;
  bool zmodemWatching_ = false;  // the detector's last answer
  PipelineHooks hooks_;
  WordMatcher* words_ = nullptr;
  WordMatcherHost* wordHost_ = nullptr;
  ColourCodes codes_;
  AvatarInterpreter avatar_;
  // When the Avatar command under way last had a byte (BIOS ticks), and whether it started during
  // a call (which, once lost, takes the command with it).
  uint32_t avatarTicks_ = 0;
  bool avatarCarrier_ = false;
};

inline void Pipeline::statusRefresh() {
  status_.statusRefresh();
}

inline void Pipeline::processReceived(uint8_t c) {
  const uint16_t mask = mask_;
  // A glyph that stays on the row, no active step that wants it, and the interpreter between
  // sequences: it passes the interpreter unconsumed, may repeat its predecessor, is shown, and the
  // status line looks at the clock. Everything on this path is inline, so the common character
  // costs no call.
  const bool ansiOn = settings_.ansiOn;
  if ((mask & kInterest[c]) == 0 && (!ansiOn || ansi_.idle()) && screen_.glyphFits()) [[likely]] {
    if (ansiOn) ansi_.passText();
    screen_.putGlyphInRow(c);
    ChatkillState& chatkill = state_.chatkill;
    chatkill.repeatCount += c == chatkill.lastReceived;
    chatkill.lastReceived = c;
    if ((mask & kWordMatcher) != 0) [[unlikely]] {
      processAfterShown(c);
      return;
    }
    statusRefresh();
    return;
  }
  if ((mask & kBeforeInterpreter) != 0) [[unlikely]] {
    processFull(c);
    return;
  }
  // Inside a sequence most characters are consumed with no active step that sees them; such a
  // character goes on as 0, which only counts as a repeat of an earlier 0 before the status
  // refresh. The interpreter's common states are inline too, so this path costs no call either.
  const bool consumed = ansiOn && ansi_.ansiFeed(c);
  if (consumed && (mask & kSeeConsumed) == 0) [[likely]] {
    ChatkillState& chatkill = state_.chatkill;
    chatkill.repeatCount += chatkill.lastReceived == 0;
    chatkill.lastReceived = 0;
    statusRefresh();
    return;
  }
  processFed(c, consumed);
}

inline size_t Pipeline::bracketText(const uint8_t* text, size_t size, uint16_t mask) const {
  if (size == 0 || text[0] != '[' || (mask & ((kInterest['['] & ~kSpecial) | kWordMatcher)) != 0) return 0;
  const size_t shown = settings_.fcolorOn ? 2 : 1;
  if (screen_.glyphRoom() < static_cast<int>(shown)) return 0;
  if (shown == 1) return 1;
  if (size < 3 || text[2] == 0) return 0;  // a NUL never reaches the pipeline, and ends nothing
  const uint8_t next = text[1];
  if ((mask & kInterest[next]) != 0 || next == kCtrlV) return 0;  // "[" and ESC always have an entry
  switch (next) {
    case '+': case '-': case 'F': case 'f': case 'B': case 'b': return 0;
    default: return 2;
  }
}

inline size_t Pipeline::processQuietRun(const uint8_t* text, size_t size) {
  // Nothing that a glyph or a common sequence character does changes the switches, the clock, the
  // line or what the status refresh would find, so they are looked at once for the whole run: the
  // refresh after each of its characters would find nothing to do, as one finds now.
  const uint16_t mask = mask_;
  if ((mask & kSeeConsumed) != 0 ||
      !StatusLine::refreshIdle(state_, timer_, [this] { return serial_.carrierLatched(); }))
    return 0;
  const bool ansiOn = settings_.ansiOn;
  AnsiInterpreter& ansi = ansi_;
  ChatkillState& chatkill = state_.chatkill;
  const bool printableFree = (mask & kInterest['A']) == 0;
  const bool highStops = (mask & kInterest[0x80]) != 0;
  size_t at = 0;
  // `count` glyphs from `at` on, each only counted as a repeat and shown.
  auto showGlyphs = [&](size_t count) {
    chatkill.repeatCount += glyph_scan::repeats(text + at, count, size - at, chatkill.lastReceived);
    if (ansiOn) ansi.passText();
    screen_.putGlyphsInRow(text + at, static_cast<int>(count), size - at);
    chatkill.lastReceived = text[at + count - 1];
    at += count;
  };
  for (;;) {
    const size_t start = at;
    if (!ansiOn || ansi.idle()) {
      // Glyphs up to the end of the row that no active step wants: each only counts as a repeat
      // and is shown.
      const size_t room = static_cast<size_t>(std::max(screen_.glyphRoom(), 0));
      const size_t end = std::min(size, at + room);
      size_t glyphs = at;
      if (printableFree) glyphs += glyph_scan::printableRun(text + at, end - at, highStops);
      while (glyphs < end && (mask & kInterest[text[glyphs]]) == 0) ++glyphs;
      bool boundaryDue = false;
      if (glyphs > at && (mask & kWordMatcher) != 0) glyphs = at + words_->feedRun(text + at, glyphs - at, boundaryDue);
      if (glyphs > at) showGlyphs(glyphs - at);
      // The matcher acts after its character is shown; what it does may change anything the run
      // relies on.
      if (boundaryDue) {
        finishWordBoundary(text[at - 1]);
        return at;
      }
      // A line end, a backspace or a glyph that wraps, wanted by no active step: what the whole
      // sequence does for it is showOrdinary and then the steps after the screen, of which only
      // the word matcher (fed one character at a time here, so left to processReceived) and the
      // status refresh (idle, as for the glyphs) could act. Scrolling changes nothing the run
      // relies on, and so the lines of a text follow one another in one run.
      if (at < size && (mask & kWordMatcher) == 0 && (mask & kInterest[text[at]] & ~kControl) == 0) {
        if (ansiOn) ansi.passText();
        showOrdinary(text[at]);
        ++at;
      } else if (const size_t shown = bracketText(text + at, size - at, mask); shown > 0) {
        showGlyphs(shown);
        continue;
      }
    }
    if (ansiOn) {
      // The common characters of sequences: each goes on as 0, a repeat of any 0 before it.
      if (const size_t taken = ansi.takeSequenceRun(text + at, size - at); taken > 0) {
        chatkill.repeatCount += static_cast<uint32_t>(taken) - (chatkill.lastReceived != 0);
        chatkill.lastReceived = 0;
        at += taken;
      }
    }
    if (at == start) return at;
  }
}

}  // namespace korv
