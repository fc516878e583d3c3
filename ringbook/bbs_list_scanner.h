#pragma once
// Finding telephone numbers in any text, such as a BBS list: a number is eight bytes in a row
// that are digits or "-", the first of them a digit; the name is the text in front of it on its
// own line, at most 60 bytes.
//
// The scanner is fed the file in blocks of any size and keeps only the last 68 bytes between
// them, so a list of any length is scanned in one pass with constant memory.

#include <cstddef>
#include <string>
#include <string_view>

namespace korv {

class BbsListScanner {
 public:
  static constexpr size_t kNumberLength = 8;
  static constexpr size_t kNameReach = 60;  // bytes before the number that the name is taken from

  // Called for each number found with the name in front of it; returns false to stop the scan.
  class Sink {
   public:
    virtual ~Sink() = default;
    virtual bool found(std::string_view number, std::string_view name) = 0;
  };

  explicit BbsListScanner(Sink& sink) : sink_(sink) {}

  // Scans the next block of the file; false once the sink has stopped the scan.
  bool feed(const char* data, size_t size);
  bool stopped() const { return stopped_; }

 private:
  static constexpr size_t kKeep = kNumberLength + kNameReach;  // 68

  // The byte `back` places before data[i] (0 is data[i] itself), from the kept tail when needed.
  char byteBefore(const char* data, size_t i, size_t back) const;
  void report(const char* data, size_t end);
  void keepTail(const char* data, size_t size);

  Sink& sink_;
  size_t run_ = 0;       // accepted bytes (digits and "-") in a row since the window was emptied
  char tail_[kKeep]{};   // the last bytes of the data before the current block
  size_t tailSize_ = 0;  // how many of them there are (fewer only near the file's start)
  bool stopped_ = false;
};

}  // namespace korv
