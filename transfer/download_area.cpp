/*
 * Builds the set of names a transfer may not create, and runs the private directory in which
 * received files wait until they are moved out. open makes the directory and notes the time;
 * settle lists what arrived, picks a name in the download directory for what may stay, then
 * deletes the receiving directory with the rest. The host path doubles as state: while it is
 * empty, settle returns nothing and the destructor does nothing. So the order is open, transfer,
 * settle, and a further settle needs a further open.
 */
#include "transfer/download_area.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "platform/machine_config.h"
#include "platform/text_case.h"

namespace korv {
namespace {

// The programs the suite starts by name, besides those the machine configuration maps.
constexpr const char* kStartedPrograms[] = {
    "DSZ.COM",     "MPT.EXE",     "WXMODEM.EXE", "JMODEM.EXE",  "NMODEMTP.EXE", "PCKERMIT.EXE",
    "SZMODEM.EXE", "HSLINK.EXE",  "RCMODEM.EXE", "HYPERP.EXE",  "BIMODEM.COM",  "TMODEM.EXE",
    "PUNTER.EXE",  "TASY.EXE",    "SKHST.COM",   "PKUNZIP.EXE", "PKZIP.EXE",    "SCRIBER.EXE",
    "COMMAND.COM", "KORVCFG.EXE", "RINGBOOK.EXE", "KORVQWK.EXE", "KORVFAST.EXE", "KORVSTAT.EXE",
    "KORVALIN.EXE"};

// A colon cuts too, so both C:\DOS\COMMAND.COM and C:COMMAND.COM give COMMAND.COM.
std::string lastComponent(std::string_view path) {
  size_t cut = path.find_last_of("\\/:");
  return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

// The names in a directory, as stored.
std::vector<std::string> namesIn(const std::string& directory) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(directory.c_str());
  if (!dir) return names;
  while (dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(dir);
  // readdir promises no order; sorting makes the numbering of clashing names repeatable.
  std::sort(names.begin(), names.end());
  return names;
}

bool takenIgnoringCase(const std::vector<std::string>& names, std::string_view name) {
  std::string wanted = upper(name);
  return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return upper(n) == wanted; });
}

// NAME.EXT -> NAME-n.EXT; a name without an extension gets "-n" at its end.
std::string numbered(std::string_view name, int n) {
  // Only the last dot counts: A.TAR.GZ with 1 gives A.TAR-1.GZ, and A.ZIP.partial gives
  // A.ZIP-1.partial.
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::string(name) + "-" + std::to_string(n);
  return std::string(name.substr(0, dot)) + "-" + std::to_string(n) + std::string(name.substr(dot));
}

// Moves a file from one directory to another without ever replacing one there: false with errno
// EEXIST when the target name is taken.
bool moveWithoutReplacing(int fromDir, const std::string& from, int toDir, const std::string& to) {
  if (::renameat2(fromDir, from.c_str(), toDir, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  // Only these two errors are taken as a missing flag; any other, EEXIST included, goes back with
  // errno intact for settle to read.
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the flag: a hard link fails on an existing name just the same.
  if (::linkat(fromDir, from.c_str(), toDir, to.c_str(), 0) != 0) return false;
  ::unlinkat(fromDir, from.c_str(), 0);
  return true;
}

}  // namespace

void DownloadRules::protectName(std::string_view name) { names_.insert(upper(name)); }

void DownloadRules::protectExtension(std::string_view extension) { extensions_.insert(upper(extension)); }

bool DownloadRules::isProtected(std::string_view name) const {
  std::string key = upper(name);
  if (names_.count(key)) return true;
  size_t dot = key.rfind('.');
  return dot != std::string::npos && extensions_.count(key.substr(dot + 1)) > 0;
}

DownloadRules suiteDownloadRules(const MachineConfig& config, std::string_view comspec) {
  DownloadRules rules;
  for (const char* name : {kMachineConfigFile, "SCRIPTS.CFG", "DIALING.DIR"}) rules.protectName(name);
  rules.protectExtension("BAT");
  rules.protectExtension("SCR");
  for (const char* program : kStartedPrograms) rules.protectName(program);
  if (!comspec.empty()) rules.protectName(lastComponent(comspec));
  for (const auto& [key, value] : config.entries()) {
    // The prefix has 8 characters, so program.FOO.EXE protects FOO.EXE, while a bare "program." is
    // skipped.
    if (key.rfind("program.", 0) == 0 && key.size() > 8) rules.protectName(key.substr(8));
  }
  return rules;
}

bool plainFileName(std::string_view name) {
  if (name.empty() || name == "." || name == ".." || name.front() == '.') return false;
  for (char c : name) {
    // Through unsigned char, bytes from 128 up pass; as signed values they would be below 32 and
    // be refused.
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 32 || u == 127 || c == '/' || c == '\\' || c == ':') return false;
  }
  return true;
}

std::string receivingDosDirectory(std::string_view downloadDir, std::string_view receivingName) {
  std::string path(downloadDir);
  // C:\DL becomes C:\DL\, while C: stays as it is, since a backslash would turn the drive's
  // current directory into its root.
  if (!path.empty() && path.back() != '\\' && path.back() != '/' && path.back() != ':') path += '\\';
  return path + std::string(receivingName) + "\\";
}

ReceiveArea::~ReceiveArea() {
  if (path_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);  // links are removed, never followed
}

bool ReceiveArea::open(const std::string& downloadHostDirectory) {
  std::string directory = downloadHostDirectory.empty() ? "." : downloadHostDirectory;
  while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
  std::string pattern = directory + "/.korv-receiving-XXXXXX";
  // mkdtemp writes the fresh name into pattern. The members are set only on success, so a failed
  // open leaves path_ as it was.
  if (!::mkdtemp(pattern.data())) return false;
  downloadDirectory_ = directory;
  path_ = pattern;
  name_ = lastComponent(path_);
  openedAt_ = static_cast<int64_t>(std::time(nullptr));
  return true;
}

std::vector<Arrival> ReceiveArea::settle(const DownloadRules* rules, bool transferFailed) {
  std::vector<Arrival> arrivals;
  if (path_.empty()) return arrivals;
  int from = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  int to = ::open(downloadDirectory_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

  struct Received {
    std::string name;
    struct stat st;
  };
  std::vector<Received> received;
  for (const std::string& name : namesIn(path_)) {
    // The link itself is examined, not its target, so a symbolic link fails the regular-file test
    // below.
    Received r{name, {}};
    if (from < 0 || ::fstatat(from, name.c_str(), &r.st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    received.push_back(r);
  }
  // The file a failed transfer was writing: the newest one written during it. A file that
  // arrived whole carries the sender's time, which the receiving program sets at its end.
  const Received* partial = nullptr;
  if (transferFailed) {
    for (const Received& r : received) {
      // Both sides are whole seconds, so a file written in the same second as open still counts.
      if (!S_ISREG(r.st.st_mode) || r.st.st_mtime < openedAt_) continue;
      if (!partial || r.st.st_mtim.tv_sec > partial->st.st_mtim.tv_sec ||
          (r.st.st_mtim.tv_sec == partial->st.st_mtim.tv_sec && r.st.st_mtim.tv_nsec > partial->st.st_mtim.tv_nsec)) {
        partial = &r;
      }
    }
  }

  for (const Received& r : received) {
    Arrival arrival{r.name, {}, ArrivalOutcome::Refused};
    bool isPartial = &r == partial;
    bool allowed = S_ISREG(r.st.st_mode) && plainFileName(r.name) && !(rules && rules->isProtected(r.name)) && to >= 0;
    // The mode change would follow a link, so it runs only on what was found to be a regular file;
    // mode 0755 becomes 0644.
    if (allowed) {
      // Nothing received runs as a program.
      ::fchmodat(from, r.name.c_str(), r.st.st_mode & 0666, 0);
      std::string wanted = isPartial ? r.name + ".partial" : r.name;
      for (int n = 0; n <= 999 && arrival.storedAs.empty(); ++n) {
        std::string candidate = n == 0 ? wanted : numbered(wanted, n);
        // The directory is read again for each candidate, so names stored earlier in this loop
        // count as taken. The move's own check may tell A.TXT from a.txt; this one does not.
        if (takenIgnoringCase(namesIn(downloadDirectory_), candidate)) continue;
        // Numbering can produce a protected name even when the received one was not.
        if (rules && rules->isProtected(candidate)) continue;
        // EEXIST goes on to the next number; any other error ends the search and the file stays
        // Refused.
        if (moveWithoutReplacing(from, r.name, to, candidate)) {
          arrival.storedAs = candidate;
          arrival.outcome = isPartial ? ArrivalOutcome::Partial : n == 0 ? ArrivalOutcome::Kept : ArrivalOutcome::Renamed;
        } else if (errno != EEXIST) {
          break;
        }
      }
    }
    arrivals.push_back(arrival);
  }
  if (from >= 0) ::close(from);
  if (to >= 0) ::close(to);
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
  path_.clear();
  return arrivals;
}

}  // namespace korv
