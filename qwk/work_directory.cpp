#include "qwk/work_directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include <filesystem>
#include <system_error>
#include <vector>

namespace korv::qwk {

namespace {

// An unpacker restores the modes a packet gives its folders, so a folder may be closed even to
// us: each is opened up before what it holds is removed.
void removeTree(const std::filesystem::path& path) {
  std::error_code error;
  if (std::filesystem::is_directory(std::filesystem::symlink_status(path, error))) {
    ::chmod(path.c_str(), S_IRWXU);
    std::filesystem::directory_iterator end;
    for (std::filesystem::directory_iterator it(path, error); !error && it != end; it.increment(error)) {
      removeTree(it->path());
    }
  }
  std::filesystem::remove(path, error);
}

// The process a work directory in `parent` belongs to, from its owner file; 0 when it is not one
// of ours (not a directory of this user's, no owner file, or not a number in it).
pid_t ownerOf(int parent, const char* name) {
  struct stat st{};
  if (::fstatat(parent, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return 0;
  const std::string ownerPath = std::string(name) + "/" + WorkDirectory::kOwnerFile;
  int fd = ::openat(parent, ownerPath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return 0;
  char text[24] = {};
  ssize_t n = ::read(fd, text, sizeof text - 1);
  ::close(fd);
  if (n <= 0) return 0;
  char* end = nullptr;
  long pid = std::strtol(text, &end, 10);
  return end != text && pid > 0 && pid <= 0x7FFFFFFF ? static_cast<pid_t>(pid) : 0;
}

// Removes the work directories in `parent` left by runs that were killed outright.
void removeStale(const std::string& parent) {
  DIR* dir = ::opendir(parent.c_str());
  if (!dir) return;
  std::vector<std::string> stale;
  const size_t prefixLength = std::strlen(WorkDirectory::kPrefix);
  while (dirent* entry = ::readdir(dir)) {
    if (std::strncmp(entry->d_name, WorkDirectory::kPrefix, prefixLength) != 0) continue;
    pid_t owner = ownerOf(::dirfd(dir), entry->d_name);
    if (owner != 0 && owner != ::getpid() && ::kill(owner, 0) != 0 && errno == ESRCH) stale.push_back(entry->d_name);
  }
  ::closedir(dir);
  for (const std::string& name : stale) removeTree(parent + "/" + name);
}

}  // namespace

bool WorkDirectory::make(const std::string& parent) {
  remove();
  removeStale(parent);
  std::string pattern = parent + "/" + kPrefix + "XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!::mkdtemp(buffer.data())) return false;
  path_ = buffer.data();
  name_ = path_.substr(parent.size() + 1);
  const std::string owner = std::to_string(::getpid()) + "\n";
  int fd = ::open((path_ + "/" + kOwnerFile).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd >= 0) {
    (void)!::write(fd, owner.data(), owner.size());
    ::close(fd);
  }
  return true;
}

void WorkDirectory::remove() {
  if (path_.empty()) return;
  removeTree(path_);
  path_.clear();
  name_.clear();
}

}  // namespace korv::qwk
