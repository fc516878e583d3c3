#include "platform/host/host_options.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#ifndef KORV_VERSION
#error "KORV_VERSION comes from the project version (platform/host/CMakeLists.txt)"
#endif

namespace korv {

std::string_view suiteVersion() { return KORV_VERSION; }

std::optional<std::string> hostOptionReply(const std::vector<std::string>& arguments, const ProgramInfo& info) {
  for (const std::string& argument : arguments) {
    if (argument == "--version") {
      return std::string(info.name) + " (Korvalin Plus for Linux) " + std::string(suiteVersion()) + "\n";
    }
    if (argument == "--help" || argument == "-h") {
      return "Usage: " + std::string(info.usage) +
             "\n"
             "  -h, --help     show this text and end\n"
             "      --version  show the version and end\n";
    }
  }
  return std::nullopt;
}

void openMissingStandardDescriptors() {
  // In order, so that each open() gets the lowest free descriptor: the one that is missing.
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    (void)opened;  // without /dev/null there is nothing better to put there
  }
}

}  // namespace korv
