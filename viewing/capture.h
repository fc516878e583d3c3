#pragma once
// Capture: the received text, less the escape sequences and colour codes, into a file.
//
// The file is written through a buffer of its own, so a captured character costs a store; the
// buffer reaches the disk when it fills and when capture is closed. The program's shutdown handler
// closes capture at every end (Alt-X, F1-F9, a signal, a run-time error), so every captured byte
// reaches the file. A write that fails (the disk full, the file-size limit) does not end the
// program: capture closes itself, keeps what it could write, and the caller shows failureMessage()
// on the status line and goes on with capture off.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace korv {

class DosFiles;
class ViewingPrompts;

class Capture {
 public:
  static constexpr size_t kBufferBytes = 4096;
  static constexpr uint8_t kCtrlV = 22, kEsc = 27;

  Capture() = default;
  ~Capture() { (void)close(); }
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;

  // Opens a host path, appending or creating/overwriting; false (failureMessage set) when it
  // cannot be opened. `name` is what the user gave, for messages.
  [[nodiscard]] bool open(const std::string& hostPath, std::string_view name, bool append);
  bool isOpen() const { return fd_ >= 0; }

  // The pipeline's capture step for the character as the steps before it left it (0: consumed).
  // Left out: what the escape interpreter took, a colour code being collected, ESC while ANSI is
  // on, Ctrl-V while Avatar is on. False when a write failed just now and capture has closed.
  [[nodiscard]] bool captureCharacter(uint8_t c, bool ansiConsumed, bool inColourCode, bool ansiOn,
                                      bool avatarOn) {
    if (c == 0 || ansiConsumed || inColourCode || (c == kEsc && ansiOn) || (c == kCtrlV && avatarOn)) return true;
    return put(c);
  }
  // Text the pipeline gives the file besides: a colour code abandoned for its length.
  [[nodiscard]] bool captureText(std::string_view text);

  // Writes what is buffered and closes; false (failureMessage set) when that last write failed.
  // Nothing when not open.
  [[nodiscard]] bool close();
  // Why the latest open, write or close failed, as the status line shows it.
  const std::string& failureMessage() const { return failure_; }

 private:
  bool put(uint8_t c) {
    if (fd_ < 0) return true;
    buffer_[used_++] = c;
    return used_ < kBufferBytes || flush();
  }
  bool flush();
  void fail(int error);

  int fd_ = -1;
  std::string name_;
  std::array<uint8_t, kBufferBytes> buffer_{};
  size_t used_ = 0;
  std::string failure_;
};

// toggleCapture: with capture open, closes it ("CAPTURE closed.", "Capture closed" in the log).
// Otherwise asks for a name when `name` is empty (then the picker), asks about an existing file,
// logs "Capture to " and the name (also when the answer was "X"), and opens it. Returns whether
// capture is on afterwards: the caller's captureOn.
[[nodiscard]] bool toggleCapture(ViewingPrompts& prompts, const DosFiles& files, Capture& capture,
                                 std::string_view name);

// After captureCharacter or captureText answered false: the message, and the log's end entry.
void reportCaptureFailure(ViewingPrompts& prompts, const Capture& capture);

}  // namespace korv
