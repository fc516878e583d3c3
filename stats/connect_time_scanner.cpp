#include "stats/connect_time_scanner.h"

#include <algorithm>
#include <cstring>

namespace korv::stats {

uint32_t fieldValue(uint8_t first, uint8_t second) {
  uint32_t value = 0;
  for (uint8_t c : {first, second}) {
    if (c >= '0' && c <= '9') value = value * 10 + static_cast<uint32_t>(c - '0');
  }
  return value;
}

ConnectTimeScanner::ConnectTimeScanner(std::string entryPattern)
    : connection_(std::move(entryPattern)), drop_(std::string(kCarrierDroppedText)) {}

void ConnectTimeScanner::feed(const uint8_t* data, size_t size) {
  size_t i = 0;
  while (i < size) {
    switch (phase_) {
      case Phase::seekingConnection:
        i += seekConnection(data + i, size - i);
        break;
      case Phase::seekingDrop:
        i += seekDrop(data + i, size - i);
        break;
      case Phase::readingTime:
        i += readTime(data + i, size - i);
        break;
    }
  }
}

size_t ConnectTimeScanner::seekConnection(const uint8_t* data, size_t size) {
  bool found = false;
  size_t used = connection_.feed(data, size, found);
  if (found) phase_ = Phase::seekingDrop;
  return used;
}

size_t ConnectTimeScanner::seekDrop(const uint8_t* data, size_t size) {
  bool found = false;
  size_t used = drop_.feed(data, size, found);
  if (found) {
    phase_ = Phase::readingTime;
    timeBytes_ = 0;
  }
  return used;
}

size_t ConnectTimeScanner::readTime(const uint8_t* data, size_t size) {
  size_t take = std::min(size, kTimeFieldBytes - timeBytes_);
  std::memcpy(time_ + timeBytes_, data, take);
  timeBytes_ += take;
  if (timeBytes_ == kTimeFieldBytes) {
    addTime();
    phase_ = Phase::seekingConnection;
  }
  return take;
}

void ConnectTimeScanner::addTime() {
  // Bytes 2 and 5 are the separators; what they hold does not matter.
  uint64_t hours = fieldValue(time_[0], time_[1]);
  uint64_t minutes = fieldValue(time_[3], time_[4]);
  uint64_t seconds = fieldValue(time_[6], time_[7]);
  totalSeconds_ += hours * 3600 + minutes * 60 + seconds;
  ++counted_;
}

ScanEnd ConnectTimeScanner::finish() const {
  // A drop line at the very end of the log has no time to read and adds nothing; one cut off
  // inside its time is a damaged log.
  if (phase_ == Phase::readingTime && timeBytes_ > 0) return ScanEnd::truncatedTime;
  return ScanEnd::complete;
}

}  // namespace korv::stats
