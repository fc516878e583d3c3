/*
 * Appends bytes to one host file through C stdio and turns a failed write into a run-time error of
 * the machine.
 */
#include "session/capture_file.h"

#include "platform/machine.h"

namespace korv {

namespace {
constexpr int kDiskWriteError = 101;  // DOS's "disk write error"
}

bool CaptureFile::open(const std::string& hostPath) {
  close();
  file_ = std::fopen(hostPath.c_str(), "ab");
  return file_ != nullptr;
}

void CaptureFile::write(uint8_t c) {
  if (!file_) return;
  if (std::fputc(c, file_) == EOF) machine_.runtimeError(kDiskWriteError, "writing the capture file");
}

void CaptureFile::write(std::string_view text) {
  for (char c : text) write(static_cast<uint8_t>(c));
}

void CaptureFile::close() {
  if (!file_) return;
  // The member is cleared before fclose, so isOpen is already false while the file closes.
  std::FILE* file = file_;
  file_ = nullptr;
  std::fclose(file);
}

}  // namespace korv
