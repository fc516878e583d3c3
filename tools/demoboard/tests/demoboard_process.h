#pragma once
// The demo board program run for a test: started on a free port of 127.0.0.1 (read from the line
// it prints first), ended with SIGTERM when the test is done with it.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

extern char** environ;

namespace korv::testing {

class DemoBoardProcess {
 public:
  DemoBoardProcess() {
    int out[2];
    EXPECT_EQ(::pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string program = std::string(KORV_BIN) + "/demoboard";
    char* argv[] = {program.data(), const_cast<char*>("0"), nullptr};
    EXPECT_EQ(::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string banner;
    char c;
    while (::read(out[0], &c, 1) == 1 && c != '\n') banner += c;
    ::close(out[0]);
    const size_t colon = banner.rfind(':');
    EXPECT_EQ(banner.rfind("demoboard listening on 127.0.0.1:", 0), 0u) << banner;
    port_ = colon == std::string::npos ? 0 : std::stoi(banner.substr(colon + 1));
  }
  ~DemoBoardProcess() {
    if (pid_ > 0) (void)stop();
  }
  DemoBoardProcess(const DemoBoardProcess&) = delete;
  DemoBoardProcess& operator=(const DemoBoardProcess&) = delete;

  int port() const { return port_; }
  // Ends the board with SIGTERM and returns its exit status.
  int stop() {
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
  }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace korv::testing
