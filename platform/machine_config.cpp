/*
 * Builds the settings in two layers: the lines of a configuration file, then the KORV_ environment
 * variables, which replace file entries of the same key. Both go through set(), which lower-cases
 * the key as the lookups do, so case in keys does not matter. The typed readers give the caller's
 * fallback when an entry is absent or its text does not fit the type.
 */
#include "platform/machine_config.h"

#include "platform/config_directory.h"
#include "platform/text_case.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

extern char** environ;

namespace korv {

namespace {
// KORV_PROGRAM_SCRIBER_EXE names key "program.scriber.exe": underscores become dots.
std::string keyFromEnvironment(std::string_view name) {
  // The caller must have checked for the five characters of "KORV_". As every underscore becomes a
  // dot, a file key that contains an underscore cannot be overridden from the environment.
  std::string key = lower(name.substr(5));
  std::replace(key.begin(), key.end(), '_', '.');
  return key;
}

// The value of `name` in "NAME=value" entries; empty when it is not there.
std::string variable(const std::vector<std::string>& environment, std::string_view name) {
  for (const std::string& entry : environment) {
    // The test for '=' right after the name keeps "HOME" from matching "HOMEDIR=x"; the size test
    // before it makes that index valid.
    if (entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 && entry[name.size()] == '=') {
      return entry.substr(name.size() + 1);
    }
  }
  return {};
}

}  // namespace

std::string MachineConfig::filePath(const std::vector<std::string>& environment) {
  std::string named = variable(environment, kMachineConfigVariable);
  // A variable set to nothing counts as unset, and the user's configuration directory is used
  // instead.
  if (!named.empty()) return named;
  std::string directory = userConfigDirectory(variable(environment, "XDG_CONFIG_HOME"), variable(environment, "HOME"));
  if (directory.empty()) return {};
  return directory + "/" + kMachineConfigFile;
}

MachineConfig MachineConfig::load() {
  std::vector<std::string> environment;
  for (char** env = environ; env && *env; ++env) environment.emplace_back(*env);
  return load(environment);
}

MachineConfig MachineConfig::load(const std::vector<std::string>& environment) {
  MachineConfig config;
  std::string path = filePath(environment);
  std::ifstream in(path, std::ios::binary);
  // A file that is not there or cannot be opened is no error; the environment is still applied.
  if (!path.empty() && in) {
    std::stringstream text;
    text << in.rdbuf();
    config.parse(text.str());
    std::string book = config.get("phonebook");
    size_t slash = path.rfind('/');
    // A relative phonebook is taken from the configuration file's directory: "book.txt" named in
    // /etc/korv.conf becomes /etc/book.txt. This runs before the environment is read, so a path
    // given there stays as written.
    if (!book.empty() && book[0] != '/' && slash != std::string::npos) config.set("phonebook", path.substr(0, slash + 1) + book);
  }
  for (const std::string& entry : environment) {
    if (entry.compare(0, 5, "KORV_") != 0) continue;
    size_t eq = entry.find('=');
    if (eq == std::string::npos) continue;
    std::string_view name(entry.data(), eq);
    if (name == kMachineConfigVariable) continue;  // names the file, is no key
    // Splits at the first '=', so the value may contain more of them.
    config.set(keyFromEnvironment(name), std::string_view(entry).substr(eq + 1));
  }
  return config;
}

// Returns the number of malformed lines, which are skipped while the rest still count. A '#'
// starts a comment even inside a value: "a = b#c" stores "b". A later line with the same key wins.
int MachineConfig::parse(std::string_view text) {
  int bad = 0;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    size_t hash = line.find('#');
    if (hash != std::string_view::npos) line = line.substr(0, hash);
    line = trim(line);
    if (line.empty()) continue;
    size_t eq = line.find('=');
    // A line needs an '=' and a name before it; "x=" is accepted and stores an empty value.
    if (eq == std::string_view::npos || trim(line.substr(0, eq)).empty()) {
      ++bad;
      continue;
    }
    set(trim(line.substr(0, eq)), trim(line.substr(eq + 1)));
  }
  return bad;
}

std::string MachineConfig::get(std::string_view key, std::string_view fallback) const {
  auto it = entries_.find(lower(key));
  return it == entries_.end() ? std::string(fallback) : it->second;
}

bool MachineConfig::has(std::string_view key) const { return entries_.count(lower(key)) != 0; }

bool MachineConfig::flag(std::string_view key, bool fallback) const {
  auto it = entries_.find(lower(key));
  if (it == entries_.end()) return fallback;
  std::string v = lower(it->second);
  if (v == "on" || v == "yes" || v == "true" || v == "1") return true;
  if (v == "off" || v == "no" || v == "false" || v == "0") return false;
  // An unknown word gives the fallback, not false.
  return fallback;
}

long MachineConfig::number(std::string_view key, long fallback) const {
  auto it = entries_.find(lower(key));
  if (it == entries_.end()) return fallback;
  char* end = nullptr;
  long value = std::strtol(it->second.c_str(), &end, 10);
  // The whole text must be a number: "12" gives 12, while "12x" and an empty value give the
  // fallback.
  return (end && *end == 0 && !it->second.empty()) ? value : fallback;
}

// "ice" wins over "window.ice", which decides only when "ice" is absent or not a recognised word.
bool iceColoursWanted(const MachineConfig& config) { return config.flag("ice", config.flag("window.ice", false)); }

void MachineConfig::set(std::string_view key, std::string_view value) { entries_[lower(key)] = std::string(value); }

}  // namespace korv
