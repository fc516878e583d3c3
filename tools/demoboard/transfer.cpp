/*
 * Runs a transfer program as a child process in a temporary directory and pumps bytes between it
 * and the caller's line. One socket pair serves as the child's input and output, and a single loop
 * moves data both ways until the child's end is closed. Only then is the child reaped, the
 * directory searched for new files and everything in it deleted.
 */
#include "tools/demoboard/transfer.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace demoboard {

std::string offeredFileContents() {
  std::string s;
  for (int round = 0; round < 256; ++round) {
    for (int i = 0; i < 256; ++i) s.push_back(static_cast<char>(i));
  }
  return s;
}

std::vector<Received> runTransferProgram(const std::vector<std::string>& argv,
                                         const std::vector<std::pair<std::string, std::string>>& files,
                                         TransferLine& line, bool& ok) {
  ok = false;
  std::vector<Received> received;
  const char* tmp = std::getenv("TMPDIR");
  // mkdtemp replaces the X's in place, so the string must be writable; it holds the real path
  // afterwards.
  std::string directory = std::string(tmp && *tmp ? tmp : "/tmp") + "/demoboard-XXXXXX";
  if (!::mkdtemp(directory.data())) return received;
  for (const auto& [name, contents] : files) {
    if (FILE* f = std::fopen((directory + "/" + name).c_str(), "wb")) {
      std::fwrite(contents.data(), 1, contents.size(), f);
      std::fclose(f);
    }
  }

  int pair[2];
  // Close-on-exec drops the original descriptors in the program, while the copies dup2 puts on 0
  // and 1 stay open.
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
    std::filesystem::remove_all(directory);
    return received;
  }
  // Everything the child needs is made before fork: the board runs threads.
  std::vector<std::string> args = argv;
  // These point into the strings of args, which must stay unchanged until the exec.
  std::vector<char*> pointers;
  for (std::string& a : args) pointers.push_back(a.data());
  pointers.push_back(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) {
    int devNull = ::open("/dev/null", O_WRONLY);
    ::dup2(pair[1], 0);
    ::dup2(pair[1], 1);
    if (devNull >= 0) ::dup2(devNull, 2);
    // The directory changes in the child alone, and the program is not run if that fails, so it
    // cannot write its files elsewhere.
    if (::chdir(directory.c_str()) == 0) ::execvp(pointers[0], pointers.data());
    ::_exit(127);
  }
  ::close(pair[1]);
  int fd = pair[0];
  if (pid < 0) {
    ::close(fd);
    std::filesystem::remove_all(directory);
    return received;
  }
  ok = true;
  bool callerGone = false, childDone = false;
  std::string toChild;
  while (!childDone) {
    // From the program to the caller.
    pollfd p{fd, static_cast<short>(POLLIN | (toChild.empty() ? 0 : POLLOUT)), 0};
    ::poll(&p, 1, 1);
    char buffer[16384];
    while (true) {
      ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
      if (n > 0) {
        // After the caller has gone, output is still read and dropped, so the program cannot block
        // on a full socket.
        if (!callerGone && !line.send(std::string_view(buffer, static_cast<size_t>(n)))) callerGone = true;
        continue;
      }
      if (n == 0) childDone = true;
      break;
    }
    if (!toChild.empty()) {
      // A partial send leaves the rest queued, and MSG_NOSIGNAL turns a closed peer into an error
      // instead of SIGPIPE.
      ssize_t n = ::send(fd, toChild.data(), toChild.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
      if (n > 0) toChild.erase(0, static_cast<size_t>(n));
    }
    // From the caller to the program.
    if (!callerGone && toChild.size() < (1 << 20)) {
      std::optional<std::string> data = line.receive(toChild.empty() ? 1 : 0);
      if (!data) {
        callerGone = true;
        ::kill(pid, SIGTERM);
      } else {
        toChild += *data;
      }
    }
  }
  ::close(fd);
  ::waitpid(pid, nullptr, 0);

  if (DIR* dir = ::opendir(directory.c_str())) {
    while (dirent* entry = ::readdir(dir)) {
      std::string name = entry->d_name;
      struct stat st{};
      // lstat does not follow links, so a symbolic link is skipped, as are "." and "..".
      if (::lstat((directory + "/" + name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
      bool offered = false;
      for (const auto& file : files) offered = offered || file.first == name;
      if (!offered) received.push_back(Received{name, static_cast<size_t>(st.st_size)});
    }
    ::closedir(dir);
  }
  std::error_code ignored;
  std::filesystem::remove_all(directory, ignored);
  return received;
}

}  // namespace demoboard
