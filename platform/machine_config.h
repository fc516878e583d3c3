#pragma once
// The machine configuration: what sits behind the serial ports, where drive letters point, the
// program map's overrides, the mouse, the printer, the speaker ("speaker", host_sound.h). It is
// not the programs' own configuration (SCRIPTS.CFG and the other suite files); it describes the
// PC the programs run on.
//
// Read from the file "korvmach.cfg" in the working directory (lines "key = value", "#" starts a
// comment), then from environment variables, which win: key "com1" is KORV_COM1, "drive.d" is
// KORV_DRIVE_D, "program.SCRIBER.EXE" is KORV_PROGRAM_SCRIBER_EXE. Keys are not case-sensitive.

#include <map>
#include <string>
#include <string_view>

namespace korv {

constexpr const char* kMachineConfigFile = "korvmach.cfg";

class MachineConfig {
 public:
  MachineConfig() = default;
  // Reads the file in `directory` (a missing file is no error) and the environment.
  static MachineConfig load(const std::string& directory);
  // Parses "key = value" lines; returns the number of lines it could not read.
  int parse(std::string_view text);

  std::string get(std::string_view key, std::string_view fallback = "") const;
  bool has(std::string_view key) const;
  bool flag(std::string_view key, bool fallback) const;  // on/off, yes/no, true/false, 1/0
  long number(std::string_view key, long fallback) const;
  void set(std::string_view key, std::string_view value);
  const std::map<std::string, std::string>& entries() const { return entries_; }

 private:
  std::map<std::string, std::string> entries_;  // keys lower-cased
};

}  // namespace korv
