#pragma once
// The machine configuration: what sits behind the serial ports, where drive letters point, the
// program map's overrides, the mouse, the printer, the speaker ("speaker", host_sound.h). It is
// not the programs' own configuration (SCRIPTS.CFG and the other suite files); it describes the
// PC the programs run on.
//
// Read from the file "korvmach.cfg" where the user keeps configuration (lines "key = value", "#"
// starts a comment), then from environment variables, which win: key "com1" is KORV_COM1,
// "drive.d" is KORV_DRIVE_D, "program.SCRIBER.EXE" is KORV_PROGRAM_SCRIBER_EXE. Keys are not
// case-sensitive. The file is the one KORV_MACHINE_CONFIG names, else
// $XDG_CONFIG_HOME/korvalin/korvmach.cfg, else ~/.config/korvalin/korvmach.cfg. Never the
// working directory's: what a board sends lands there, and this file names the programs we start.
// A relative phonebook in the file is taken from the file's own directory.

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace korv {

constexpr const char* kMachineConfigFile = "korvmach.cfg";
constexpr const char* kMachineConfigVariable = "KORV_MACHINE_CONFIG";

class MachineConfig {
 public:
  MachineConfig() = default;
  // Reads the file and the KORV_* variables of this process's environment (a missing file is no
  // error; a new user needs none).
  static MachineConfig load();
  // The same from the environment given as "NAME=value" entries.
  static MachineConfig load(const std::vector<std::string>& environment);
  // Where the file is looked for with that environment; empty when there is no home to look in.
  static std::string filePath(const std::vector<std::string>& environment);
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

// Whether the screen starts in iCE colours (key "ice", KORV_ICE; off by default): attribute bit 7
// as a bright background instead of blinking, for the terminal and the window alike. The window's
// older key "window.ice" still counts where "ice" is not given. Boards switch the mode while the
// program runs (ESC "[?33h" and "l"), so this is only where the screen starts.
bool iceColoursWanted(const MachineConfig& config);

}  // namespace korv
