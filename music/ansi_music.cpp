#include "music/ansi_music.h"

#include <algorithm>
#include <cmath>

#include "platform/speaker.h"
#include "platform/timer.h"

namespace korv {

namespace {

// The octave number multiplies these; it does not double them per step (octave 3 is three times
// the base). From C to B.
constexpr double kBaseHz[7] = {130.81, 146.83, 164.81, 174.61, 196.0, 220.0, 246.94};
constexpr int kNoteOrder[7] = {5, 6, 0, 1, 2, 3, 4};  // A..G as indexes into kBaseHz

constexpr int kLowestOctave = 1;
constexpr int kHighestStepOctave = 7;  // ">" stops here; "O" reaches 8

bool isDigit(char c) { return c >= '0' && c <= '9'; }
int digitValue(char c) { return c - '0' + 1; }
// The largest number two digits make ("99": 10 x 10 + 10). A letter between "L" and a digit keeps
// the earlier number and multiplies it again ("Lx9Lx9..."), so a music text could otherwise grow
// it past int and down to a division by zero.
constexpr int kLargestNumber = 110;
int secondDigit(int first, char c) { return std::min(first * 10 + digitValue(c), kLargestNumber); }

}  // namespace

void AnsiMusicReader::read(char c, std::vector<MusicNote>& notes) {
  stateStep(c, notes);
  letterStep(c, notes);
}

void AnsiMusicReader::stateStep(char c, std::vector<MusicNote>& notes) {
  switch (state_) {
    case State::plain: break;
    case State::afterO:
      if (c >= '0' && c <= '7') octave_ = digitValue(c);
      state_ = State::plain;
      break;
    case State::afterL:
      if (isDigit(c)) length_ = digitValue(c);
      state_ = State::afterLDigit;
      break;
    case State::afterLDigit:
      if (isDigit(c)) length_ = secondDigit(length_, c);
      state_ = State::plain;
      break;
    case State::afterP:
      if (isDigit(c)) pause_ = digitValue(c);
      state_ = State::afterPDigit;
      break;
    case State::afterPDigit:
      if (isDigit(c)) pause_ = secondDigit(pause_, c);
      notes.push_back(MusicNote{0, kTimeBase / static_cast<unsigned>(pause_)});
      state_ = State::plain;
      break;
  }
}

void AnsiMusicReader::letterStep(char c, std::vector<MusicNote>& notes) {
  if (c >= 'A' && c <= 'G') {
    const double hz = octave_ * kBaseHz[kNoteOrder[c - 'A']];
    notes.push_back(MusicNote{static_cast<int>(std::lround(hz)), kTimeBase / static_cast<unsigned>(length_)});
    return;
  }
  switch (c) {
    case 'O': state_ = State::afterO; break;
    case 'L': state_ = State::afterL; break;
    case 'P': state_ = State::afterP; break;
    case '>':
      if (octave_ < kHighestStepOctave) ++octave_;
      break;
    case '<':
      if (octave_ > kLowestOctave) --octave_;
      break;
    default: break;
  }
}

std::vector<MusicNote> ansiMusicNotes(std::string_view music) {
  AnsiMusicReader reader;
  std::vector<MusicNote> notes;
  for (char c : music) reader.read(c, notes);
  return notes;
}

void playAnsiMusic(std::string_view music, Speaker& speaker, Timer& timer) {
  for (const MusicNote& note : ansiMusicNotes(music)) {
    if (note.frequency == 0) {
      speaker.noSound();
      timer.delay(note.milliseconds);
      continue;
    }
    speaker.sound(note.frequency);
    timer.delay(note.milliseconds);
    speaker.noSound();
  }
}

}  // namespace korv
