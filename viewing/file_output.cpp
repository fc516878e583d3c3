/*
 * Writes a whole block of bytes to a file in one call and words the message for a failed write.
 * Errors come back as errno values, and the descriptor is closed on every path after a successful
 * open.
 */
#include "viewing/file_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace korv {

WriteOutcome writeWholeFile(const std::string& hostPath, std::string_view bytes, bool append) {
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC);
  const int fd = ::open(hostPath.c_str(), flags, 0644);
  if (fd < 0) return {false, errno};
  WriteOutcome outcome;
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      outcome = {false, n < 0 ? errno : ENOSPC};
      break;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  // An error from close counts only if the writes succeeded, so the first cause is the one
  // reported.
  if (::close(fd) != 0 && outcome.ok) outcome = {false, errno};
  return outcome;
}

std::string writeFailureMessage(std::string_view name, int error) {
  std::string text = "Cannot write ";
  text += name;
  text += ": ";
  text += std::strerror(error);
  return text;
}

}  // namespace korv
