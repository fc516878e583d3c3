// The SSH side of a call fed what a hostile board's server sends: the input is the server's byte
// stream, written into the far end of a socket pair whose near end the session takes over. The
// session is served until it has taken all it will (the server then hangs up) and until it is
// closed or failed or nothing moves any more; a question it asks gets the answer the user would
// type (yes, a user name, a password). The hang-up waits so that the session answers what it read
// before it sees the end, as it would with a server that waits for its replies.
//
// The server's opening (version line, key exchange offer and reply) is all it can send in the
// clear: its reply is signed over both sides' random key shares, so no input gets past the key
// exchange and the log-in, the questions and the channel stay out of reach. libssh is the
// system's, not instrumented: coverage counts this side's handling of what it reports.
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "modem/ssh.h"
#include "platform/sim/sim_machine.h"

namespace {

using korv::SshSession;

// Takes what the session sent to the server, so that its writes never wait.
bool drain(int fd) {
  uint8_t buffer[4096];
  bool any = false;
  while (::read(fd, buffer, sizeof buffer) > 0) any = true;
  return any;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The socket buffers take the whole input at once; a larger one says nothing more.
  if (size > 64 * 1024) return 0;
  int pair[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) return 0;
  const int server = pair[1];
  int bufferSize = 256 * 1024;
  ::setsockopt(server, SOL_SOCKET, SO_SNDBUF, &bufferSize, sizeof bufferSize);
  ::fcntl(server, F_SETFL, O_NONBLOCK);
  size_t written = 0;
  while (written < size) {
    ssize_t n = ::write(server, data + written, size - written);
    if (n <= 0) break;
    written += static_cast<size_t>(n);
  }

  korv::TempDir dir;
  {
    SshSession session(pair[0], "board.invalid", 22, dir.file("known_hosts"), "", "");
    bool ended = false, hungUp = false;
    int still = 0;
    for (int round = 0; round < 2000 && !ended; ++round) {
      if (still == 64) {
        // Everything sent has been taken: the server hangs up, and the session must see that.
        if (hungUp) break;
        ::shutdown(server, SHUT_WR);
        hungUp = true;
        still = 0;
      }
      const SshSession::Step before = session.step();
      session.service();
      bool moved = drain(server) || session.step() != before;
      switch (session.step()) {
        case SshSession::Step::kHostKeyUnknown:
          if (session.fingerprint().empty() || session.keyType().empty()) __builtin_trap();
          session.answerHostKey(true);
          moved = true;
          break;
        case SshSession::Step::kNeedUser:
          session.answerUser("caller");
          moved = true;
          break;
        case SshSession::Step::kNeedPassword: {
          std::string password = "fuzz-pass";
          session.answerPassword(password);
          moved = true;
          break;
        }
        case SshSession::Step::kOpen: {
          static const uint8_t kKeys[] = "dir\r";
          session.write(kKeys, sizeof kKeys - 1);
          session.inbound().drop(session.inbound().size());
          break;
        }
        case SshSession::Step::kClosed:
        case SshSession::Step::kFailed: ended = true; break;
        default: break;
      }
      // libssh reads a few KiB a call: rounds without progress end the run only once the input
      // can no longer be waiting in the socket.
      still = moved ? 0 : still + 1;
    }
  }
  ::close(server);
  return 0;
}
