#pragma once
// Safe downloads. The names of received files come from the remote, and the download directory is
// by default the current directory, which holds the suite's configuration (korvmach.cfg,
// SCRIPTS.CFG, DIALING.DIR), its batch and script files and any program file that would run in
// place of the program map's counterpart. So a transfer program never receives into the download
// directory itself: it receives into a private receiving directory made inside it, and each file
// that arrived is moved in afterwards under these rules:
//   - a name that is not a plain file name (empty, "." or "..", with "/", "\" or ":", a control
//     character, a leading dot) is refused, and so is anything that is not a regular file;
//   - a protected name (DownloadRules) is refused: a board could otherwise plant a configuration or
//     batch file that runs a program of its choice;
//   - an existing file is never replaced: the new one is stored as NAME-1.EXT, NAME-2.EXT, ... (the
//     first free one, compared without regard to case, as DOS names are), refused after 999;
//   - after a transfer that failed, the file it was receiving is kept as NAME.partial;
//   - no stored file is executable, so none can stand in for a program.
// The move itself never replaces a file (rename without replacing), so a file that appears
// meanwhile is not lost either.

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace korv {

class MachineConfig;

enum class ArrivalOutcome {
  Kept,     // stored under its own name
  Renamed,  // stored under another name, since the name was taken
  Partial,  // the file an interrupted transfer left, stored as NAME.partial
  Refused,  // not stored
};

struct Arrival {
  std::string received;  // the name the program stored it under
  std::string storedAs;  // its name in the download directory; empty when refused
  ArrivalOutcome outcome = ArrivalOutcome::Kept;
};

// Names a download must never create in the download directory, compared without regard to case.
class DownloadRules {
 public:
  void protectName(std::string_view name);
  void protectExtension(std::string_view extension);  // without the dot: "BAT"
  bool isProtected(std::string_view name) const;

 private:
  std::set<std::string> names_, extensions_;  // upper case
};

// The suite's own files in the current directory: korvmach.cfg, SCRIPTS.CFG, DIALING.DIR, batch
// files (.BAT, the user protocols among them) and script files (.SCR, which start programs
// through macros), and every program the suite starts by name: the transfer programs, the suite's
// own, the archivers, the editor, the command interpreter (and COMSPEC's own name) and every
// program the machine configuration maps.
DownloadRules suiteDownloadRules(const MachineConfig& config, std::string_view comspec);

// True when the name is a plain file name that may be stored at all.
bool plainFileName(std::string_view name);

class ReceiveArea {
 public:
  ReceiveArea() = default;
  // Removes the receiving directory with whatever is still in it.
  ~ReceiveArea();
  ReceiveArea(const ReceiveArea&) = delete;
  ReceiveArea& operator=(const ReceiveArea&) = delete;

  // Makes the receiving directory (mode 0700, a fresh name) inside the download directory, given
  // as a host path. False when it cannot be made (the directory is missing or not writable).
  [[nodiscard]] bool open(const std::string& downloadHostDirectory);
  const std::string& hostPath() const { return path_; }
  // The receiving directory's own name, for building its DOS path beside the download directory.
  const std::string& name() const { return name_; }

  // Moves what arrived into the download directory under the rules (protected names only where
  // `rules` is given) and empties the receiving directory. `transferFailed`: the program did not
  // end with exit code 0, so the file it last wrote is taken as partial.
  std::vector<Arrival> settle(const DownloadRules* rules, bool transferFailed);

 private:
  std::string downloadDirectory_;
  std::string path_;
  std::string name_;
  int64_t openedAt_ = 0;  // seconds; a file written since then was written by this transfer
};

// The DOS path of the receiving directory: the download directory as stored, a backslash when it
// has none at its end, the receiving directory's name and a backslash.
std::string receivingDosDirectory(std::string_view downloadDir, std::string_view receivingName);

}  // namespace korv
