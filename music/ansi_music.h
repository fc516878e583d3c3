#pragma once
// ANSI music: the short tunes a remote system sends inside its text (what the escape interpreter
// collected between ESC "[M" and SO), played on the speaker at once.
//
// The reader is a small state machine that turns the music text into notes, so what a text plays
// can be checked without a speaker; playAnsiMusic sounds them. Only note letters, "O", "L", "P",
// ">" and "<" mean anything; sharps, flats, dots, tempo and the "M" modes give no tone, and digits
// count only after "O", "L" or "P". A digit counts as its value plus one ("0" is 1, "9" is 10), and
// a second digit makes the number ten times the first plus its own: L16 is 2 x 10 + 7 = 27.

#include <cstdint>
#include <string_view>
#include <vector>

namespace korv {

class Speaker;
class Timer;

struct MusicNote {
  int frequency = 0;          // hertz; 0 for a pause
  unsigned milliseconds = 0;
  bool operator==(const MusicNote&) const = default;
};

class AnsiMusicReader {
 public:
  enum class State : uint8_t {
    plain,
    afterO,       // an octave digit may follow
    afterL,       // a length's first digit may follow
    afterLDigit,  //   and its second
    afterP,       // a pause's first digit may follow
    afterPDigit,  //   and its second; the pause is taken at the next character in any case
  };

  // Each note lasts 1024 div length milliseconds, each pause 1024 div pause.
  static constexpr unsigned kTimeBase = 1024;
  // Every tune starts in octave 4 with length 4. The pause has no value until a "P" gives one; a
  // pause taken before that rests for the starting length, a quarter, rather than dividing by 0.
  static constexpr int kStartOctave = 4;
  static constexpr int kStartLength = 4;
  static constexpr int kStartPause = 4;

  // One character of the music text: first what it means to the state it finds, then what it
  // means as a letter. Appends what it plays (nothing, a pause, a tone, or a pause then a tone).
  void read(char c, std::vector<MusicNote>& notes);

  State state() const { return state_; }
  int octave() const { return octave_; }
  int length() const { return length_; }

 private:
  void stateStep(char c, std::vector<MusicNote>& notes);
  void letterStep(char c, std::vector<MusicNote>& notes);

  State state_ = State::plain;
  int octave_ = kStartOctave;
  int length_ = kStartLength;
  int pause_ = kStartPause;
};

// The notes a music text plays, from a fresh reader.
std::vector<MusicNote> ansiMusicNotes(std::string_view music);

// Plays a music text to its end before returning: each tone sounds for its length and the speaker
// is stopped after it; a pause waits with the speaker stopped. Time passes through the timer's
// delay, so the machine's ticks and input go on meanwhile.
void playAnsiMusic(std::string_view music, Speaker& speaker, Timer& timer);

}  // namespace korv
