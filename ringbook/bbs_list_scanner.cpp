#include "ringbook/bbs_list_scanner.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace korv {

namespace {

constexpr std::array<bool, 256> acceptedTable() {
  std::array<bool, 256> table{};
  for (int c = '0'; c <= '9'; ++c) table[static_cast<size_t>(c)] = true;
  table[static_cast<size_t>('-')] = true;
  return table;
}
constexpr std::array<bool, 256> kAccepted = acceptedTable();

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

char BbsListScanner::byteBefore(const char* data, size_t i, size_t back) const {
  if (back <= i) return data[i - back];
  return tail_[tailSize_ - (back - i)];
}

bool BbsListScanner::feed(const char* data, size_t size) {
  if (stopped_) return false;
  size_t run = run_;
  for (size_t i = 0; i < size; ++i) {
    if (!kAccepted[static_cast<unsigned char>(data[i])]) {
      run = 0;
      continue;
    }
    // The window holds the last eight accepted bytes; it is a number when its oldest is a digit.
    if (++run >= kNumberLength && isDigit(byteBefore(data, i, kNumberLength - 1))) {
      run = 0;
      report(data, i + 1);
      if (stopped_) return false;
    }
  }
  run_ = run;
  keepTail(data, size);
  return true;
}

// The number ends just before data[end]; the name comes from the 60 bytes in front of it, the
// last carriage return or line feed among them starting it afresh.
void BbsListScanner::report(const char* data, size_t end) {
  char context[kKeep];
  size_t available = std::min(kKeep, end + tailSize_);
  for (size_t k = 0; k < available; ++k) context[k] = byteBefore(data, end - 1, available - 1 - k);
  std::string_view number(context + available - kNumberLength, kNumberLength);
  std::string_view name(context, available - kNumberLength);
  size_t lineStart = name.find_last_of("\r\n");
  if (lineStart != std::string_view::npos) name.remove_prefix(lineStart + 1);
  if (!sink_.found(number, name)) stopped_ = true;
}

void BbsListScanner::keepTail(const char* data, size_t size) {
  if (size >= kKeep) {
    std::memcpy(tail_, data + size - kKeep, kKeep);
    tailSize_ = kKeep;
    return;
  }
  size_t fromOld = std::min(tailSize_, kKeep - size);
  std::memmove(tail_, tail_ + tailSize_ - fromOld, fromOld);
  std::memcpy(tail_ + fromOld, data, size);
  tailSize_ = fromOld + size;
}

}  // namespace korv
