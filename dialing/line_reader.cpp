/*
 * Splits a byte source into lines through a buffer that is refilled when used up. The unread bytes
 * lie between begin_ and end_, and skipLf_ carries a CR that ended one line into the next call.
 */
#include "dialing/line_reader.h"

#include <algorithm>
#include <cstring>

namespace korv {

size_t MemorySource::read(char* buffer, size_t size) {
  size_t n = std::min(size, bytes_.size() - position_);
  if (n > 0) std::memcpy(buffer, bytes_.data() + position_, n);
  position_ += n;
  return n;
}

bool LineReader::fill() {
  if (ended_) return false;
  begin_ = 0;
  end_ = source_.read(buffer_, sizeof buffer_);
  if (end_ == 0) ended_ = true;
  return end_ > 0;
}

bool LineReader::readLine(std::string& line, size_t maxKeep) {
  line.clear();
  if (begin_ == end_ && !fill()) return false;
  if (skipLf_) {
    skipLf_ = false;
    if (buffer_[begin_] == '\n') {
      ++begin_;
      // Data ending in CR LF stops here, so its last LF does not count as one more empty line.
      if (begin_ == end_ && !fill()) return false;
    }
  }
  for (;;) {
    const char* p = buffer_ + begin_;
    const char* stop = buffer_ + end_;
    const char* eol = std::find_if(p, stop, [](char c) { return c == '\n' || c == '\r'; });
    size_t room = maxKeep - line.size();
    line.append(p, std::min(room, static_cast<size_t>(eol - p)));  // the rest of a long line is skipped
    if (eol != stop) {
      // The LF of a CR LF may lie in the next block, so the next call drops it.
      skipLf_ = (*eol == '\r');
      begin_ = static_cast<size_t>(eol - buffer_) + 1;
      return true;
    }
    begin_ = end_;
    if (!fill()) return true;  // last line without an ending
  }
}

bool LineReader::skipLine() {
  std::string ignored;
  return readLine(ignored, 0);
}

}  // namespace korv
