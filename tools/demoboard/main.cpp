// demoboard: a small telnet board on 127.0.0.1 for the demo and the end-to-end tests.
//
//   demoboard [PORT [FILESMENU]]  listens on 127.0.0.1:PORT (default 2323; 0 picks a free port);
//                                 FILESMENU is the files menu as korvfast /M left it
//   demoboard --menu FILE         writes the plain files menu to FILE, for korvfast /M
//
// It writes "demoboard listening on 127.0.0.1:PORT" on standard output once it accepts calls,
// serves any number of callers at the same time, and ends cleanly on SIGTERM or SIGINT.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "tools/demoboard/session.h"

namespace {

using demoboard::BoardSession;

volatile sig_atomic_t stopRequested = 0;
void onStopSignal(int) { stopRequested = 1; }

class SocketConnection final : public demoboard::Connection {
 public:
  explicit SocketConnection(int fd) : fd_(fd) {}
  std::optional<std::string> receive(int timeoutMs) override {
    pollfd p{fd_, POLLIN, 0};
    int ready = ::poll(&p, 1, timeoutMs);
    if (ready < 0) return errno == EINTR ? std::optional<std::string>("") : std::nullopt;
    if (ready == 0) return std::string();
    char buffer[4096];
    ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
    if (n <= 0) return std::nullopt;
    return std::string(buffer, static_cast<size_t>(n));
  }
  bool send(std::string_view bytes) override {
    while (!bytes.empty()) {
      ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
  }

 private:
  int fd_;
};

struct Caller {
  int fd = -1;
  std::atomic<bool> done{false};
  std::thread thread;
};

bool parsePort(const char* text, int& port) {
  char* end = nullptr;
  long value = std::strtol(text, &end, 10);
  if (end == text || *end != 0 || value < 0 || value > 65535) return false;
  port = static_cast<int>(value);
  return true;
}

// Joins the threads of callers who have left.
void reap(std::list<std::unique_ptr<Caller>>& callers) {
  for (auto it = callers.begin(); it != callers.end();) {
    if ((*it)->done) {
      (*it)->thread.join();
      ::close((*it)->fd);
      it = callers.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--menu") == 0) {
    const std::string menu = demoboard::filesMenuScreen();
    std::FILE* file = std::fopen(argv[2], "wb");
    const bool written = file != nullptr && std::fwrite(menu.data(), 1, menu.size(), file) == menu.size();
    if (file != nullptr && std::fclose(file) != 0) return 1;
    if (!written) std::fprintf(stderr, "demoboard: cannot write %s\n", argv[2]);
    return written ? 0 : 1;
  }
  int port = 2323;
  if (argc > 3 || (argc >= 2 && !parsePort(argv[1], port))) {
    std::fprintf(stderr,
                 "usage: demoboard [PORT [FILESMENU]]   (a port number 0 to 65535; 0 picks a free one)\n"
                 "       demoboard --menu FILE          (writes the files menu for korvfast /M)\n");
    return 2;
  }
  const std::string filesMenuFile = argc == 3 ? argv[2] : "";

  struct sigaction stop {};
  stop.sa_handler = onStopSignal;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGTERM, &stop, nullptr);
  sigaction(SIGINT, &stop, nullptr);
  signal(SIGPIPE, SIG_IGN);
  // The signals stay blocked except inside ppoll, so one that comes between the check and the
  // wait is not lost.
  sigset_t blocked, waitMask;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGTERM);
  sigaddset(&blocked, SIGINT);
  pthread_sigmask(SIG_BLOCK, &blocked, &waitMask);

  int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int yes = 1;
  setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener, 8) != 0) {
    std::fprintf(stderr, "demoboard: cannot listen on 127.0.0.1:%d: %s\n", port, std::strerror(errno));
    return 1;
  }
  socklen_t length = sizeof address;
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  std::printf("demoboard listening on 127.0.0.1:%d\n", ntohs(address.sin_port));
  std::fflush(stdout);

  std::list<std::unique_ptr<Caller>> callers;
  while (!stopRequested) {
    pollfd p{listener, POLLIN, 0};
    timespec second{1, 0};
    int ready = ::ppoll(&p, 1, &second, &waitMask);
    reap(callers);
    if (ready <= 0) continue;
    int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    auto caller = std::make_unique<Caller>();
    caller->fd = fd;
    Caller* c = caller.get();
    c->thread = std::thread([c, &filesMenuFile] {
      SocketConnection connection(c->fd);
      BoardSession(connection, filesMenuFile).run();
      ::shutdown(c->fd, SHUT_RDWR);  // hang up now; the descriptor is closed when reaped
      c->done = true;
    });
    callers.push_back(std::move(caller));
  }

  // Hang up on everyone still connected: their sessions see the line go and end.
  ::close(listener);
  for (auto& caller : callers) {
    if (!caller->done) ::shutdown(caller->fd, SHUT_RDWR);
  }
  for (auto& caller : callers) {
    caller->thread.join();
    ::close(caller->fd);
  }
  return 0;
}
