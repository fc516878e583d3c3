/*
 * Sends a file over a line byte by byte, unchanged, until the file ends, a key is waiting or the
 * line fails, and reports which of these happened.
 */
#include "transfer/ascii_upload.h"

#include <cstdio>
#include <memory>

namespace korv {

AsciiUploadResult sendFileAsStored(const std::string& hostPath, AsciiUploadLine& line,
                                   const std::function<void()>& opened) {
  AsciiUploadResult result;
  // The deleter closes the file on every return path.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(hostPath.c_str(), "rb"), &std::fclose);
  if (!file) return result;
  result.opened = true;
  if (opened) opened();
  unsigned char buffer[4096];
  while (size_t n = std::fread(buffer, 1, sizeof buffer, file.get())) {
    for (size_t i = 0; i < n; ++i) {
      // A key stops the upload before the next byte.
      if (line.keyWaiting()) {
        result.stoppedByKey = true;
        return result;
      }
      if (!line.sendChar(buffer[i])) {
        result.lineFailed = true;
        return result;
      }
      // Reached only after a successful sendChar, so the byte that failed is not counted.
      ++result.sent;
    }
  }
  return result;
}

}  // namespace korv
