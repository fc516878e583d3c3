#pragma once
// The sending side of asciiUpload: a file's bytes exactly as stored, one by one through the port,
// with no pacing but the transmit queue's own back-pressure (sendChar waits while the queue is
// full), until the end of the file or until a key is pressed. The key is left for the terminal.

#include <cstdint>
#include <functional>
#include <string>

namespace korv {

// What the sending needs from the terminal.
class AsciiUploadLine {
 public:
  virtual ~AsciiUploadLine() = default;
  // Queues one byte, waiting while the queue is full; false when it could not be sent (the call
  // ended, the line stayed blocked), which ends the upload.
  virtual bool sendChar(uint8_t byte) = 0;
  // Whether a key waits (it is not read).
  virtual bool keyWaiting() = 0;
};

struct AsciiUploadResult {
  bool opened = false;      // false: the file could not be opened, nothing was sent
  uint64_t sent = 0;        // bytes sent
  bool stoppedByKey = false;
  bool lineFailed = false;  // a byte could not be sent
};

// `opened` runs once the file is open, before the first byte (where the upload is logged).
AsciiUploadResult sendFileAsStored(const std::string& hostPath, AsciiUploadLine& line,
                                   const std::function<void()>& opened = {});

}  // namespace korv
