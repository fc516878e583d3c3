#pragma once
// The user-defined protocols A to S: batch files APROTO.BAT to SPROTO.BAT in the current directory,
// run through the command interpreter. Their names for the menu come from the files' first lines.

#include <array>
#include <string>

namespace korv {

class DosFiles;

class UserProtocols {
 public:
  static constexpr size_t kCount = 19;  // A to S
  static constexpr size_t kMaxName = 10;
  UserProtocols() { names_.fill("Undefined"); }
  // The name of letter 'A' to 'S' (either case); empty for another letter.
  const std::string& name(char letter) const;
  void setName(char letter, std::string name);

 private:
  std::array<std::string, kCount> names_;
};

// Reads the names, from A on: the first line of each batch file less its first 4 characters (room
// for "REM " or the like), up to 10 characters. The first letter without a file ends the loading,
// so it and every later letter stay "Undefined" even where their files exist.
UserProtocols loadUserProtocols(const DosFiles& files);

}  // namespace korv
