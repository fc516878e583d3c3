#pragma once
// What the escape interpreter hands back to the program that feeds it: the answer to a
// cursor-position query and the ANSI music strings. The interpreter calls these as the sequence is
// carried out, so nothing waits in it to be picked up later.
//
// Every call does nothing here: a program (or a test) overrides what it takes, and a feeder that
// takes nothing (a display-only use, a benchmark) passes this base as it is.

#include <string_view>

namespace korv {

class AnsiOutput {
 public:
  virtual ~AnsiOutput() = default;

  // The answer to ESC "[6n": ESC "[" row ";" column "R", two digits each, window-relative.
  virtual void ansiReply(std::string_view /*reply*/) {}
  // An ANSI music string (what came between ESC "[M" and SO) to be played now. The interpreter has
  // already left music mode when this is called.
  virtual void playAnsiMusic(std::string_view /*music*/) {}
};

}  // namespace korv
