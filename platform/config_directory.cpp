/*
 * Picks an absolute configuration path from two environment values and creates it level by level,
 * with an empty path meaning there is no usable directory.
 */
#include "platform/config_directory.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/machine.h"

namespace korv {

std::string userConfigDirectory(std::string_view xdgConfigHome, std::string_view home) {
  if (!xdgConfigHome.empty() && xdgConfigHome.front() == '/') return std::string(xdgConfigHome) + "/korvalin";
  if (!home.empty() && home.front() == '/') return std::string(home) + "/.config/korvalin";
  return {};
}

std::string userConfigDirectory(const Machine& machine) {
  return userConfigDirectory(machine.environment("XDG_CONFIG_HOME"), machine.environment("HOME"));
}

bool makeUserConfigDirectory(const std::string& directory) {
  if (directory.empty()) return false;
  // Searching from 1 skips the root slash: "/home/u/.config/korvalin" gives "/home", "/home/u",
  // then "/home/u/.config".
  for (size_t slash = directory.find('/', 1); slash != std::string::npos; slash = directory.find('/', slash + 1)) {
    std::string parent = directory.substr(0, slash);
    if (::mkdir(parent.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  if (::mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST) return false;
  // EEXIST is also reported for a plain file of that name, so the type is checked; a link to a
  // directory passes.
  struct stat st {};
  return ::stat(directory.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace korv
