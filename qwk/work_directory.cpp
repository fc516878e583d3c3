#include "qwk/work_directory.h"

#include <stdlib.h>
#include <sys/stat.h>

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

}  // namespace

bool WorkDirectory::make(const std::string& parent) {
  remove();
  std::string pattern = parent + "/" + kPrefix + "XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!::mkdtemp(buffer.data())) return false;
  path_ = buffer.data();
  name_ = path_.substr(parent.size() + 1);
  return true;
}

void WorkDirectory::remove() {
  if (path_.empty()) return;
  removeTree(path_);
  path_.clear();
  name_.clear();
}

}  // namespace korv::qwk
