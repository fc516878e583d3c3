/*
 * Builds the argument texts for DSZ.COM and works out which file to send: a name made from two
 * received words when that file exists, otherwise a path from the typed answer. The directory and
 * the name are joined with nothing between them, so uploadDir must bring its own trailing
 * separator.
 */
#include "transfer/dsz_upload.h"

namespace korv {
namespace {
// Just the last digit of the port is used: 12 gives 2.
char digit(int port) { return static_cast<char>('0' + port % 10); }
}  // namespace

std::string autoDownloadArguments(int port, std::string_view downloadDir) {
  return std::string(" port ") + digit(port) + " rz " + std::string(downloadDir);
}

std::string dszUploadArguments(int port, std::string_view path) {
  return std::string(" port ") + digit(port) + " sz " + std::string(path);
}

std::optional<std::string> dszUploadNameFromWords(bool autoUpload, std::string_view word0, std::string_view word1,
                                                  std::string_view uploadDir,
                                                  const std::function<bool(std::string_view)>& fileExists) {
  if (!autoUpload) return std::nullopt;
  std::string name = std::string(word0) + "." + std::string(word1);
  if (!fileExists || !fileExists(std::string(uploadDir) + name)) return std::nullopt;
  return name;
}

std::string dszUploadPath(std::string_view answer, std::string_view uploadDir) {
  if (answer.empty()) return {};
  if (answer.find_first_of(":\\") != std::string_view::npos) return std::string(answer);
  return std::string(uploadDir) + std::string(answer);
}

std::string dszUploadSendingText(std::string_view name) { return "Sending " + std::string(name) + "!"; }

}  // namespace korv
