#pragma once
// DOS file names on a Linux file system.
//
// One resolver turns every DOS name the programs use (fixed names such as SCRIPTS.CFG, names the
// user types, names read from files) into a host path: "\" and "/" both separate; a drive letter
// maps to a host directory (machine configuration "drive.c" and so on; by default C: is "/", so the
// current directory reads back as a DOS path and round-trips); a relative name is taken from the
// machine's current directory; an existing file or directory is found whatever the case of its
// name; a name that does not exist yet is kept as given (so a new file is created with that name).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_lines.h"

namespace korv {

class MachineConfig;

struct DirEntry {
  std::string name;  // as stored on the host
  uint64_t size = 0;
  bool directory = false;
};

// DOS wildcard matching of a file name (no path) against a mask: "*" matches the rest of the name
// part or the extension part, "?" one character or none at the end of a part, "*.*" everything
// (names without a dot too), "*." names without an extension. Case does not matter.
bool dosMatch(std::string_view mask, std::string_view name);

class DosFiles {
 public:
  DosFiles(const MachineConfig& config, std::string currentDirectory);

  // Host path for a DOS (or host) name.
  std::string resolve(std::string_view name) const;
  // True when the file can be opened for reading.
  bool exists(std::string_view name) const;
  // Directory search by a mask that may have a path (C:\DL\*.ZIP): matching regular files in
  // directory order.
  std::vector<DirEntry> find(std::string_view mask) const;
  // Delete and rename; true on success.
  bool remove(std::string_view name) const;
  bool rename(std::string_view from, std::string_view to) const;

  // The current directory: the host path, and the same as a DOS path ("C:\HOME\USER").
  const std::string& currentHostDirectory() const { return cwd_; }
  std::string currentDosDirectory() const;
  void setCurrentHostDirectory(std::string path) { cwd_ = std::move(path); }
  // The current drive letter ('C').
  char currentDrive() const;

 private:
  std::string driveRoot(char drive) const;
  std::string findCaseInsensitive(const std::string& directory, const std::string& component) const;

  const MachineConfig& config_;
  std::string cwd_;
};

// Whole-file helpers.
std::optional<std::string> readFileBytes(const std::string& hostPath);

}  // namespace korv
