#include "platform/machine_config.h"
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
  std::string key = lower(name.substr(5));
  std::replace(key.begin(), key.end(), '_', '.');
  return key;
}
}  // namespace

MachineConfig MachineConfig::load(const std::string& directory) {
  MachineConfig config;
  std::ifstream in(directory + "/" + kMachineConfigFile, std::ios::binary);
  if (in) {
    std::stringstream text;
    text << in.rdbuf();
    config.parse(text.str());
  }
  for (char** env = environ; env && *env; ++env) {
    std::string_view entry(*env);
    if (entry.substr(0, 5) != "KORV_") continue;
    size_t eq = entry.find('=');
    if (eq == std::string_view::npos) continue;
    config.set(keyFromEnvironment(entry.substr(0, eq)), entry.substr(eq + 1));
  }
  return config;
}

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
  return fallback;
}

long MachineConfig::number(std::string_view key, long fallback) const {
  auto it = entries_.find(lower(key));
  if (it == entries_.end()) return fallback;
  char* end = nullptr;
  long value = std::strtol(it->second.c_str(), &end, 10);
  return (end && *end == 0 && !it->second.empty()) ? value : fallback;
}

void MachineConfig::set(std::string_view key, std::string_view value) { entries_[lower(key)] = std::string(value); }

}  // namespace korv
