#include "platform/dos_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "platform/machine_config.h"
#include "platform/text_case.h"

namespace korv {

namespace {

bool pathExists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// Matches one part (name or extension) of a DOS name: "*" takes the rest, "?" any one character or
// nothing once the name part has ended.
bool matchPart(std::string_view mask, std::string_view part) {
  size_t i = 0;
  for (; i < mask.size(); ++i) {
    char m = mask[i];
    if (m == '*') return true;
    if (i >= part.size()) {
      if (m != '?') return false;
      continue;
    }
    if (m == '?') continue;
    if (std::toupper(static_cast<unsigned char>(m)) != std::toupper(static_cast<unsigned char>(part[i]))) return false;
  }
  return i >= part.size();
}

void splitName(std::string_view name, std::string_view& base, std::string_view& ext, bool& hasDot) {
  size_t dot = name.rfind('.');
  // A leading dot (a host "hidden" name) belongs to the name, not to an extension.
  if (dot == std::string_view::npos || dot == 0) {
    base = name;
    ext = {};
    hasDot = false;
  } else {
    base = name.substr(0, dot);
    ext = name.substr(dot + 1);
    hasDot = true;
  }
}

}  // namespace

bool dosMatch(std::string_view mask, std::string_view name) {
  if (mask == "*.*" || mask == "*") return true;
  std::string_view maskBase, maskExt, nameBase, nameExt;
  bool maskDot, nameDot;
  splitName(mask, maskBase, maskExt, maskDot);
  splitName(name, nameBase, nameExt, nameDot);
  if (!matchPart(maskBase, nameBase)) return false;
  // A mask without a dot asks for names without an extension, as DOS's search does.
  if (!maskDot) return !nameDot;
  return matchPart(maskExt, nameExt);
}

DosFiles::DosFiles(const MachineConfig& config, std::string currentDirectory)
    : config_(config), cwd_(std::move(currentDirectory)) {}

std::string DosFiles::driveRoot(char drive) const {
  char key[] = "drive.x";
  key[6] = static_cast<char>(std::tolower(static_cast<unsigned char>(drive)));
  std::string root = config_.get(key, drive == 'C' || drive == 'c' ? "/" : "");
  if (root.empty()) root = "/";
  if (root.size() > 1 && root.back() == '/') root.pop_back();
  return root;
}

char DosFiles::currentDrive() const {
  char best = 'C';
  size_t bestLength = 0;
  for (char drive = 'A'; drive <= 'Z'; ++drive) {
    char key[] = "drive.x";
    key[6] = static_cast<char>(std::tolower(drive));
    if (drive != 'C' && !config_.has(key)) continue;
    std::string root = driveRoot(drive);
    bool under = root == "/" || cwd_ == root || cwd_.compare(0, root.size() + 1, root + "/") == 0;
    if (under && root.size() >= bestLength && (root.size() > bestLength || drive == 'C')) {
      best = drive;
      bestLength = root.size();
    }
  }
  return best;
}

std::string DosFiles::currentDosDirectory() const {
  char drive = currentDrive();
  std::string root = driveRoot(drive);
  std::string rest = root == "/" ? cwd_ : cwd_.substr(std::min(root.size(), cwd_.size()));
  std::string dos = std::string(1, drive) + ":";
  if (rest.empty() || rest == "/") return dos + "\\";
  for (char c : rest) dos.push_back(c == '/' ? '\\' : c);
  return dos;
}

std::string DosFiles::findCaseInsensitive(const std::string& directory, const std::string& component) const {
  if (component == "." || component == ".." || pathExists(directory + "/" + component)) return component;
  DIR* dir = ::opendir(directory.empty() ? "/" : directory.c_str());
  if (!dir) return component;
  std::string found = component;
  while (dirent* entry = ::readdir(dir)) {
    if (equalsNoCase(entry->d_name, component)) {
      found = entry->d_name;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

std::string DosFiles::resolve(std::string_view name) const {
  std::string text(name);
  std::replace(text.begin(), text.end(), '\\', '/');
  std::string base;
  if (text.size() >= 2 && text[1] == ':' && std::isalpha(static_cast<unsigned char>(text[0]))) {
    char drive = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    text.erase(0, 2);
    if (!text.empty() && text[0] == '/') {
      base = driveRoot(drive);
    } else {
      base = drive == currentDrive() ? cwd_ : driveRoot(drive);
    }
  } else if (!text.empty() && text[0] == '/') {
    base = driveRoot(currentDrive());
    // A host path given as such (/home/user/x) already names its place; on the default drive the
    // two readings are the same.
    if (base != "/" && !pathExists(base + text)) base = "/";
  } else {
    base = cwd_;
  }
  std::string path = base == "/" ? "" : base;
  size_t pos = 0;
  bool exists = true;
  while (pos <= text.size()) {
    size_t slash = text.find('/', pos);
    std::string component = text.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
    pos = slash == std::string::npos ? text.size() + 1 : slash + 1;
    if (component.empty()) continue;
    // Once a component is missing, the rest is new and kept as given.
    if (exists) component = findCaseInsensitive(path.empty() ? "/" : path, component);
    path += "/" + component;
    if (exists && !pathExists(path)) exists = false;
  }
  return path.empty() ? "/" : path;
}

bool DosFiles::exists(std::string_view name) const {
  std::string path = resolve(name);
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

std::vector<DirEntry> DosFiles::find(std::string_view mask) const {
  std::string text(mask);
  std::replace(text.begin(), text.end(), '\\', '/');
  std::string directoryPart, filePart = text;
  size_t slash = text.rfind('/');
  if (slash != std::string::npos) {
    directoryPart = text.substr(0, slash + 1);
    filePart = text.substr(slash + 1);
  } else if (text.size() >= 2 && text[1] == ':') {
    directoryPart = text.substr(0, 2);
    filePart = text.substr(2);
  }
  if (filePart.empty()) filePart = "*.*";
  std::string directory = directoryPart.empty() ? cwd_ : resolve(directoryPart);
  std::vector<DirEntry> found;
  DIR* dir = ::opendir(directory.c_str());
  if (!dir) return found;
  while (dirent* entry = ::readdir(dir)) {
    std::string entryName = entry->d_name;
    if (entryName == "." || entryName == "..") continue;
    if (!dosMatch(filePart, entryName)) continue;
    struct stat st;
    if (::stat((directory + "/" + entryName).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    found.push_back(DirEntry{entryName, static_cast<uint64_t>(st.st_size), false});
  }
  ::closedir(dir);
  return found;
}

bool DosFiles::remove(std::string_view name) const { return ::unlink(resolve(name).c_str()) == 0; }

bool DosFiles::rename(std::string_view from, std::string_view to) const {
  std::string target = resolve(to);
  if (pathExists(target)) return false;  // DOS refuses to rename onto an existing name
  return ::rename(resolve(from).c_str(), target.c_str()) == 0;
}

TextReader::~TextReader() { close(); }

bool TextReader::open(const std::string& hostPath) {
  close();
  file_ = std::fopen(hostPath.c_str(), "rb");
  pos_ = end_ = 0;
  pendingCr_ = false;
  if (!file_) return false;
  struct stat st;
  if (::fstat(::fileno(file_), &st) != 0 || S_ISDIR(st.st_mode)) {
    close();  // a directory opens on Linux, but it is no text file
    return false;
  }
  return true;
}

void TextReader::close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

bool TextReader::fill() {
  if (!file_) return false;
  end_ = std::fread(buffer_.get(), 1, kBufferSize, file_);
  pos_ = 0;
  return end_ > 0;
}

bool TextReader::eof() {
  if (pos_ >= end_ && !fill()) return true;
  if (pendingCr_ && buffer_[pos_] == '\n') {
    ++pos_;
    pendingCr_ = false;
    return eof();
  }
  return buffer_[pos_] == 0x1A;  // Ctrl-Z ends a DOS text file
}

bool TextReader::readLine(std::string& line, size_t maxLength) {
  line.clear();
  if (eof()) return false;
  pendingCr_ = false;
  for (;;) {
    if (pos_ >= end_ && !fill()) return true;  // a last line without an end
    const char* start = buffer_.get() + pos_;
    size_t available = end_ - pos_;
    size_t n = 0;
    while (n < available && start[n] != '\n' && start[n] != '\r' && start[n] != 0x1A) ++n;
    if (line.size() < maxLength) line.append(start, std::min(n, maxLength - line.size()));
    pos_ += n;
    if (n < available) {
      char end = start[n];
      if (end == 0x1A) return true;
      ++pos_;
      if (end == '\r') {
        if (pos_ < end_) {
          if (buffer_[pos_] == '\n') ++pos_;
        } else {
          pendingCr_ = true;  // the LF of this CR LF may start the next buffer
        }
      }
      return true;
    }
  }
}

std::optional<std::string> readFileBytes(const std::string& hostPath) {
  std::FILE* file = std::fopen(hostPath.c_str(), "rb");
  if (!file) return std::nullopt;
  std::string bytes;
  char chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.append(chunk, n);
  bool failed = std::ferror(file);
  std::fclose(file);
  if (failed) return std::nullopt;
  return bytes;
}

namespace {

// Writes all of `contents` to `fd`; false with errno set when a write fails.
bool writeAll(int fd, std::string_view contents) {
  const char* data = contents.data();
  size_t left = contents.size();
  while (left > 0) {
    ssize_t n = ::write(fd, data, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

// A program killed between naming its new file and renaming it (two calls apart) leaves
// "NAME.new-PID" behind; the next save of NAME removes those whose process is gone.
void removeAbandonedNewFiles(const std::string& directory, const std::string& name) {
  DIR* dir = ::opendir(directory.c_str());
  if (!dir) return;
  std::string prefix = name + ".new-";
  while (dirent* e = ::readdir(dir)) {
    std::string_view entry = e->d_name;
    if (entry.size() <= prefix.size() || entry.substr(0, prefix.size()) != prefix) continue;
    std::string_view digits = entry.substr(prefix.size());
    if (digits.size() > 9 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      continue;
    }
    pid_t pid = static_cast<pid_t>(std::stol(std::string(digits)));
    if (pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH) {
      ::unlinkat(::dirfd(dir), e->d_name, 0);
    }
  }
  ::closedir(dir);
}

bool replaceFile(const std::string& hostPath, std::string_view contents, std::string* error, bool unnamedFirst) {
  auto fail = [&](const char* what, int err) {
    if (error) *error = std::string(what) + ": " + std::strerror(err);
    return false;
  };
  size_t slash = hostPath.rfind('/');
  std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : hostPath.substr(0, slash);
  struct stat old;
  mode_t mode = ::stat(hostPath.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
  // The new contents are written into a file without a name (O_TMPFILE) in the same directory, so
  // that a program killed during the write (kill -9, a crash, the file-size limit) leaves nothing
  // behind; it gets a name only once it is whole and flushed, and that name is renamed over the
  // old one by the very next call. Where the file system has no unnamed files, or /proc cannot
  // name one, a named temporary file takes its place from the start.
  std::string temp;
  int fd = unnamedFirst ? ::open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600) : -1;
  bool unnamed = fd >= 0;
  if (!unnamed) {
    temp = hostPath + ".XXXXXX";
    fd = ::mkstemp(temp.data());
    if (fd < 0) return fail("cannot create a new file", errno);
  }
  auto discard = [&] {
    ::close(fd);
    if (!unnamed) ::unlink(temp.c_str());
  };
  ::fchmod(fd, mode);
  if (!writeAll(fd, contents)) {
    int err = errno;
    discard();
    return fail("cannot write the new file", err);
  }
  if (::fsync(fd) != 0) {
    int err = errno;
    discard();
    return fail("cannot flush the new file", err);
  }
  if (unnamed) {
    // Named after this process: no other process takes the same name meanwhile, and one left by an
    // earlier process of the same number is not in use any more.
    temp = hostPath + ".new-" + std::to_string(::getpid());
    ::unlink(temp.c_str());
    std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) != 0) {
      ::close(fd);
      // Without /proc the unnamed file cannot be named: write a named one instead.
      return replaceFile(hostPath, contents, error, false);
    }
  }
  ::close(fd);
  if (::rename(temp.c_str(), hostPath.c_str()) != 0) {
    int err = errno;
    ::unlink(temp.c_str());
    return fail("cannot replace the file", err);
  }
  if (unnamed) removeAbandonedNewFiles(directory, hostPath.substr(slash == std::string::npos ? 0 : slash + 1));
  int dirFd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return true;
}

}  // namespace

bool replaceFileSafely(const std::string& hostPath, std::string_view contents, std::string* error) {
  return replaceFile(hostPath, contents, error, true);
}

}  // namespace korv
