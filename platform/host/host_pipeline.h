#pragma once
// The machine in a pipeline (standard input or output not a terminal): keys are the bytes of
// standard input, a byte a key (a line end is Enter: LF, CR and CR LF each give one CR), offered
// one at a time as the program takes them, so that a program clearing its type-ahead does not
// throw the script away; each row scrolling off the top of the screen is written to standard
// output as a text line, and the final screen when the program ends. Lines are collected and
// written in blocks: when enough have gathered, when the program waits (flush) and at the end.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/keyboard.h"
#include "platform/screen.h"

namespace korv {

class HostPipeline {
 public:
  HostPipeline(int inFd, int outFd) : inFd_(inFd), outFd_(outFd) {}

  // The descriptor to wait on while the program wants a key, or -1.
  int inputFd() const { return eof_ || pos_ < buffer_.size() ? -1 : inFd_; }
  void readInput();
  std::optional<Key> nextKey();
  bool ended() const { return eof_ && pos_ >= buffer_.size(); }

  void rowScrolledOff(const uint8_t* cells);
  // Writes the lines collected so far.
  void flush();
  // The final screen (trailing blanks and blank rows at the end left out). Only the first call
  // writes.
  void finish(const VideoMemory& video);

 private:
  void writeAll(const char* data, size_t size);
  int inFd_, outFd_;
  std::string buffer_;
  std::vector<char> output_;  // the lines not written yet, the first outputUsed_ bytes
  size_t outputUsed_ = 0;
  size_t pos_ = 0;
  bool eof_ = false;
  bool lastWasCr_ = false;
  bool finished_ = false;
};

}  // namespace korv
