#pragma once
// The lines of a written SCRIPTS.CFG as the settings reader takes them, for tests that check them.
#include <string>
#include <vector>

#include "config/settings_reader.h"

namespace korv {

inline std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  MemoryLines source(text);
  std::string line;
  while (source.readLine(line, std::string::npos)) lines.push_back(line);
  return lines;
}

}  // namespace korv
