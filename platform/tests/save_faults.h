#pragma once
// Faults for the tests of the files the suite saves: a save run on a full disk, and a save killed
// outright (kill -9) while it runs. Each runs in a child process, so the file-size limit and the
// kill touch only the save, never the test.
#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace korv::test {

// Runs `save` in a child whose files may not grow past `limitBytes`: a write past the limit fails
// with EFBIG, as it would with ENOSPC on a full disk (SIGXFSZ is ignored so that the write reports
// it). Returns the child's exit code: 0 when `save` returned true, 1 when false, 2 when it threw.
inline int saveOnFullDisk(rlim_t limitBytes, const std::function<bool()>& save) {
  pid_t pid = ::fork();
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit{limitBytes, limitBytes};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    int code = 2;
    try {
      code = save() ? 0 : 1;
    } catch (...) {
    }
    ::_exit(code);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Starts a child that saves over and over (`save(n)` for n = 0, 1, 2...) and kills it with
// SIGKILL after `delayMicros`, wherever it is.
inline void killDuringSaves(useconds_t delayMicros, const std::function<void(unsigned)>& save) {
  pid_t pid = ::fork();
  if (pid == 0) {
    try {
      for (unsigned n = 0;; ++n) save(n);
    } catch (...) {
    }
    ::_exit(3);
  }
  ::usleep(delayMicros);
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
}

// The names in a directory, sorted, without "." and "..".
inline std::vector<std::string> directoryNames(const std::string& path) {
  std::vector<std::string> names;
  if (DIR* dir = ::opendir(path.c_str())) {
    while (dirent* e = ::readdir(dir)) {
      std::string name = e->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// What lies beside the file `name` in the directory besides new files of a save killed in the
// moment between naming its new file and renaming it ("NAME.new-PID", removed by the next save).
inline std::vector<std::string> strayFiles(const std::string& path, const std::string& name) {
  std::vector<std::string> stray;
  for (const std::string& n : directoryNames(path))
    if (n != name && n.rfind(name + ".new-", 0) != 0) stray.push_back(n);
  return stray;
}

}  // namespace korv::test
