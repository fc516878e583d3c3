#pragma once
// A real sshd on 127.0.0.1 for the SSH call tests: a host key made for the test, and one user,
// "korvtest" with the password kPassword, whose log-in runs a small echo board.
//
// sshd checks passwords against the system's password files. So that no account is added to the
// machine, the user exists only inside a private mount namespace of sshd's own, where copies of
// /etc/passwd and /etc/shadow with the extra line are mounted over the real ones. That needs root
// (the tests' usual place: CI runs as root); elsewhere unavailable() says why and the tests skip.
//
// The board puts its pty into raw mode, writes "TERM=<type> SIZE=<rows> <columns>" and a line end,
// then sends back every byte it gets; after the four bytes "BYE!" it writes "bye" and hangs up.

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "serial/tests/loopback.h"

namespace korv::testing {

class LocalSshd {
 public:
  static constexpr const char* kUser = "korvtest";
  static constexpr const char* kPassword = "s3cret-Pass";

  // Empty when sshd can run here; otherwise the reason the tests are skipped.
  static std::string unavailable() {
    if (::access("/usr/sbin/sshd", X_OK) != 0) return "sshd is not installed (Debian package openssh-server)";
    if (::geteuid() != 0) return "the test sshd needs root for its private password files";
    if (std::system("unshare -m true >/dev/null 2>&1") != 0) return "cannot make a mount namespace (unshare -m)";
    if (std::system("command -v ssh-keygen >/dev/null 2>&1") != 0) return "ssh-keygen is not installed";
    return {};
  }

  explicit LocalSshd(std::string dir) : dir_(std::move(dir)) {
    ::chmod(dir_.c_str(), 0755);
    newHostKey();
    writeFiles();
    start();
  }
  ~LocalSshd() { stop(); }

  uint16_t port() const { return port_; }
  // "SHA256:..." of the current host key, as ssh-keygen shows it.
  std::string fingerprint() const {
    std::string line = run("ssh-keygen -l -E sha256 -f '" + dir_ + "/hostkey.pub'");
    size_t a = line.find("SHA256:");
    return a == std::string::npos ? std::string() : line.substr(a, line.find(' ', a) - a);
  }
  // The public key line of a key that is not the server's, for a known-hosts file that lies.
  std::string otherPublicKey() const {
    run("rm -f '" + dir_ + "/other' '" + dir_ + "/other.pub'; ssh-keygen -q -t ed25519 -N '' -f '" + dir_ + "/other'");
    return run("cut -d' ' -f1,2 '" + dir_ + "/other.pub'");
  }

 private:
  static std::string run(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
      char buf[512];
      size_t n;
      while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
      ::pclose(p);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
  }
  void newHostKey() {
    run("rm -f '" + dir_ + "/hostkey' '" + dir_ + "/hostkey.pub'; ssh-keygen -q -t ed25519 -N '' -f '" + dir_ +
        "/hostkey'");
  }
  void writeFile(const std::string& name, const std::string& text, mode_t mode) {
    std::ofstream(dir_ + "/" + name, std::ios::binary) << text;
    ::chmod((dir_ + "/" + name).c_str(), mode);
  }
  void writeFiles() {
    std::string hash = run(std::string("perl -e 'print crypt(\"") + kPassword + "\", \"\\$6\\$korvsalt\\$\")'");
    std::ifstream passwd("/etc/passwd"), shadow("/etc/shadow");
    std::stringstream p, s;
    p << passwd.rdbuf() << kUser << ":x:0:0::" << dir_ << ":/bin/sh\n";
    s << shadow.rdbuf() << kUser << ":" << hash << ":19000:0:99999:7:::\n";
    writeFile("passwd", p.str(), 0644);
    writeFile("shadow", s.str(), 0600);
    writeFile("board.pl",
              "#!/usr/bin/perl\n"
              "system('stty raw -echo -iexten cs8 -parenb -istrip');\n"
              "binmode STDIN; binmode STDOUT; $| = 1;\n"
              "my $size = `stty size`; chomp $size;\n"
              "syswrite(STDOUT, \"TERM=$ENV{TERM} SIZE=$size\\r\\n\");\n"
              "my $tail = '';\n"
              "while (sysread(STDIN, my $b, 4096)) {\n"
              "  syswrite(STDOUT, $b);\n"
              "  $tail = substr($tail . $b, -4);\n"
              "  if ($tail eq 'BYE!') { syswrite(STDOUT, \"\\r\\nbye\\r\\n\"); exit 0; }\n"
              "}\n",
              0755);
  }
  void start() {
    LoopbackSocket probe = bindLoopback(-1);
    port_ = probe.port;
    ::close(probe.fd);
    writeFile("sshd_config",
              "Port " + std::to_string(port_) + "\nListenAddress 127.0.0.1\nHostKey " + dir_ +
                  "/hostkey\nPidFile none\nUsePAM no\nPasswordAuthentication yes\n"
                  "KbdInteractiveAuthentication no\nPubkeyAuthentication no\nPermitRootLogin yes\n"
                  "StrictModes no\nPrintMotd no\nPrintLastLog no\nAuthorizedKeysFile none\nForceCommand " +
                  dir_ + "/board.pl\nLogLevel ERROR\n",
              0644);
    ::mkdir("/run/sshd", 0755);  // sshd's own empty directory, made by its service at boot
    std::string script = "mount --bind '" + dir_ + "/passwd' /etc/passwd && mount --bind '" + dir_ +
                         "/shadow' /etc/shadow && exec /usr/sbin/sshd -D -e -f '" + dir_ + "/sshd_config'";
    pid_ = ::fork();
    if (pid_ == 0) {
      int log = ::open((dir_ + "/sshd.log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
      ::dup2(log, 1);
      ::dup2(log, 2);
      ::execlp("unshare", "unshare", "-m", "sh", "-c", script.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // Ready once it accepts connections.
    for (int i = 0; i < 200; ++i) {
      int fd = ::socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in a = probe.address;
      bool up = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
      ::close(fd);
      if (up) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
  }
  void stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

  std::string dir_;
  uint16_t port_ = 0;
  pid_t pid_ = -1;
};

}  // namespace korv::testing
