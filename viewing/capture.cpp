/*
 * Buffers captured text and writes it to one file through POSIX calls, and switches capture on and
 * off for the user. The descriptor doubles as the open flag, so every path that ends a capture
 * sets it to -1. A failed write closes the file at once and leaves a message for the caller to
 * show.
 */
#include "viewing/capture.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos_files.h"
#include "viewing/existing_file.h"
#include "viewing/file_output.h"
#include "viewing/viewing_prompts.h"

namespace korv {

bool Capture::open(const std::string& hostPath, std::string_view name, bool append) {
  (void)close();
  name_ = name;
  failure_.clear();
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC);
  fd_ = ::open(hostPath.c_str(), flags, 0644);
  if (fd_ < 0) {
    failure_ = writeFailureMessage(name_, errno);
    return false;
  }
  return true;
}

bool Capture::captureText(std::string_view text) {
  for (char c : text)
    if (!put(static_cast<uint8_t>(c))) return false;
  return true;
}

bool Capture::flush() {
  size_t done = 0;
  while (done < used_) {
    const ssize_t n = ::write(fd_, buffer_.data() + done, used_ - done);
    // A signal that interrupts the write before any byte went out is no failure; the same range is
    // tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // What was written stays; the rest is lost with the file closed, as nothing more fits.
      fail(n < 0 ? errno : ENOSPC);
      return false;
    }
    // A write may take only part of the buffer; the next round continues after that part.
    done += static_cast<size_t>(n);
  }
  used_ = 0;
  return true;
}

void Capture::fail(int error) {
  failure_ = writeFailureMessage(name_, error) + ". CAPTURE closed.";
  ::close(fd_);
  // With the descriptor at -1, put drops later characters and answers true, so one failure is
  // reported once. Emptying the buffer keeps the lost bytes out of the next capture.
  fd_ = -1;
  used_ = 0;
}

bool Capture::close() {
  if (fd_ < 0) return true;
  if (!flush()) return false;
  const int fd = fd_;
  // Cleared before the system call, so capture counts as closed even when that call fails and the
  // descriptor is never closed twice.
  fd_ = -1;
  if (::close(fd) != 0) {
    failure_ = writeFailureMessage(name_, errno) + ". CAPTURE closed.";
    return false;
  }
  return true;
}

bool toggleCapture(ViewingPrompts& prompts, const DosFiles& files, Capture& capture, std::string_view name) {
  if (capture.isOpen()) {
    prompts.message(capture.close() ? "CAPTURE closed." : capture.failureMessage());
    prompts.logEvent("Capture closed");
    return false;
  }
  std::string chosen(name);
  if (chosen.empty()) chosen = prompts.ask("CAPTURE filename?:");
  if (chosen.empty()) chosen = prompts.pickFile("");
  if (chosen.empty()) return false;
  ExistingFileChoice choice = ExistingFileChoice::overwrite;
  if (files.exists(chosen)) choice = askExistingFile(prompts, kCaptureExistsQuestion, OtherAnswers::askAgain);
  prompts.logEvent("Capture to " + chosen);
  if (choice == ExistingFileChoice::exit) return false;
  if (!capture.open(files.resolve(chosen), chosen, choice == ExistingFileChoice::append)) {
    prompts.message(capture.failureMessage());
    return false;
  }
  return true;
}

void reportCaptureFailure(ViewingPrompts& prompts, const Capture& capture) {
  prompts.message(capture.failureMessage());
  prompts.logEvent("Capture closed");
}

}  // namespace korv
