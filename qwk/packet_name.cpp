#include "qwk/packet_name.h"

namespace korv::qwk {

namespace {

constexpr size_t kMaxName = 255;

// Where the file name starts: after the last "\", "/" or drive colon.
size_t fileNameStart(std::string_view name) {
  size_t sep = name.find_last_of("\\/:");
  return sep == std::string_view::npos ? 0 : sep + 1;
}

}  // namespace

std::string packetBaseName(std::string_view packetName) {
  packetName = packetName.substr(0, kMaxName);
  size_t start = fileNameStart(packetName);
  size_t dot = packetName.find('.', start);
  return std::string(packetName.substr(0, dot));
}

std::string boardIdOf(std::string_view baseName) { return std::string(baseName.substr(fileNameStart(baseName))); }

}  // namespace korv::qwk
