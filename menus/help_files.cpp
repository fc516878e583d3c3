/*
 * Looks for a data file in the machine's current directory, then beside the program, then in the
 * shared data directory, and gives the first regular file found. The two later places are worked
 * out from the program directory alone. A screen file found this way is then read whole before it
 * replaces the caller's video memory.
 */
#include "menus/help_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "platform/machine.h"

namespace korv {
namespace {

bool isRegularFile(const std::string& path) {
  struct stat info{};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// `name` in a directory of ours: as given, or in small letters as a packager may have it.
std::optional<std::string> inDirectory(const std::string& directory, std::string_view name) {
  // Without this an empty directory would turn into a path at the root, "/" plus the name.
  if (directory.empty()) return std::nullopt;
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  for (const std::string& candidate : {std::string(name), lower}) {
    std::string path = directory + "/" + candidate;
    if (isRegularFile(path)) return path;
  }
  return std::nullopt;
}

}  // namespace

HelpPlaces helpPlacesFor(const std::string& programDirectory) {
  if (programDirectory.empty()) return {};
  // "/usr/bin" loses its last part and gives "/usr/share/korvalin".
  std::string parent = programDirectory.substr(0, programDirectory.find_last_of('/'));
  return HelpPlaces{programDirectory, parent + "/share/korvalin"};
}

HelpPlaces helpPlacesOf(const Machine& machine) {
  return helpPlacesFor(machine.programDirectory());
}

std::optional<std::string> findHelpFile(const Machine& machine, std::string_view name, const HelpPlaces& places) {
  std::string here = machine.files().resolve(name);
  if (isRegularFile(here)) return here;
  if (auto beside = inDirectory(places.programDirectory, name)) return beside;
  return inDirectory(places.dataDirectory, name);
}

std::optional<std::string> findHelpFile(const Machine& machine, std::string_view name) {
  return findHelpFile(machine, name, helpPlacesOf(machine));
}

ScreenFileRead readScreenFile(const std::string& hostPath, VideoMemory& video) {
  std::FILE* file = std::fopen(hostPath.c_str(), "rb");
  if (!file) return ScreenFileRead::Missing;
  // Read into a local copy first, so that a short file leaves the caller's screen untouched.
  VideoMemory bytes;
  size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
  if (got < bytes.size()) return ScreenFileRead::Short;
  video = bytes;
  return ScreenFileRead::Loaded;
}

}  // namespace korv
