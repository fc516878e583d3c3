/*
 * Builds synthetic terminal output by taking every choice from one seeded random engine, so the
 * order of the draws decides the bytes. Both generators append whole runs until the requested size
 * is reached or passed, then cut off the surplus.
 */
#include "bench/emulation/bbs_stream.h"

#include <random>
#include <string_view>

namespace korv::bench {

namespace {

class Writer {
 public:
  Writer(size_t bytes, uint32_t seed) : random_(seed) { out_.reserve(bytes + 64); }

  int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

  // A printable CP437 character: mostly ASCII, some block and line art. Bytes 80-9F hex are kept
  // out: an 8-bit VT parser (the reference) takes them as C1 controls, and both must see text.
  char glyph() {
    int pick = between(0, 99);
    if (pick < 75) return static_cast<char>(between(' ', '~'));
    if (pick < 97) return static_cast<char>(between(0xB0, 0xDF));
    return static_cast<char>(0xFE);
  }

  void put(char c) { out_ += c; }
  void put(std::string_view s) { out_ += s; }
  void number(int n) { out_ += std::to_string(n); }

  std::string finish(size_t bytes) {
    // Callers loop until size() reaches `bytes`, so this only shortens; a larger size would pad
    // with NULs. The move leaves the writer spent.
    out_.resize(bytes);
    return std::move(out_);
  }
  size_t size() const { return out_.size(); }

 private:
  std::mt19937 random_;
  std::string out_;
};

void colour(Writer& w) {
  w.put("\x1b[");
  switch (w.between(0, 4)) {
    case 0: w.put("0;"); break;
    case 1: w.put("1;"); break;
    case 2: w.put("0;1;"); break;
    // No prefix: bold or a background set by an earlier sequence carries on.
    default: break;
  }
  w.number(30 + w.between(0, 7));
  if (w.between(0, 2) == 0) {
    w.put(';');
    w.number(40 + w.between(0, 7));
  }
  w.put('m');
}

void cursorSequence(Writer& w) {
  switch (w.between(0, 3)) {
    case 0:
      w.put("\x1b[");
      w.number(w.between(1, 25));
      w.put(';');
      w.number(w.between(1, 80));
      w.put('H');
      break;
    case 1:
      w.put("\x1b[");
      w.number(w.between(1, 20));
      w.put('C');
      break;
    case 2: w.put("\x1b[K"); break;
    default:
      w.put("\x1b[");
      w.number(w.between(1, 3));
      w.put("A");
      break;
  }
}

}  // namespace

std::string generateBbsStream(size_t bytes, uint32_t seed) {
  Writer w(bytes, seed);
  int column = 0;
  while (w.size() < bytes) {
    int run = w.between(2, 8);
    for (int i = 0; i < run; ++i) w.put(w.glyph());
    column += run;
    int pick = w.between(0, 99);
    // Of 100 draws, 80 give a colour and 12 a cursor sequence. A clear needs a 92 and then a 1 in
    // 21 chance, about one pass in 2100.
    if (pick < 80) {
      colour(w);
    } else if (pick < 92) {
      cursorSequence(w);
    } else if (pick == 92 && w.between(0, 20) == 0) {
      w.put("\x1b[2J");  // a new screen now and then
    }
    // Counts glyphs only, not cursor moves. The limit is redrawn on each pass, so a count of 78
    // can miss a limit of 79 and grow to 86.
    if (column >= w.between(60, 79)) {
      w.put("\r\n");
      column = 0;
    }
  }
  return w.finish(bytes);
}

std::string generatePlainStream(size_t bytes, uint32_t seed) {
  Writer w(bytes, seed);
  while (w.size() < bytes) {
    int line = w.between(40, 79);
    for (int i = 0; i < line; ++i) w.put(w.glyph());
    w.put("\r\n");
  }
  return w.finish(bytes);
}

}  // namespace korv::bench
