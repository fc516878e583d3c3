#include "dialing/file_source.h"

#include <sys/stat.h>

namespace korv {

FileSource::~FileSource() {
  if (file_) std::fclose(file_);
}

bool FileSource::open(const std::string& hostPath) {
  struct stat info {};
  // A directory opens with fopen on Linux but is no file to read, as it was not on DOS.
  if (::stat(hostPath.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return false;
  file_ = std::fopen(hostPath.c_str(), "rb");
  return file_ != nullptr;
}

size_t FileSource::read(char* buffer, size_t size) {
  if (!file_ || failed_) return 0;
  size_t n = std::fread(buffer, 1, size, file_);
  if (n < size && std::ferror(file_)) failed_ = true;
  return n;
}

}  // namespace korv
