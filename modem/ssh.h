#pragma once
// The SSH side of a modem call, on libssh in its non-blocking mode: key exchange, the host-key
// check against the suite's known-hosts file, log-in, and a shell channel with a pty of 80x24
// and terminal type "ANSI", carrying the call's bytes untouched both ways.
//
// Why non-blocking libssh and no helper thread: the program has one thread that waits in the
// machine's poll on every event source, and the modem is one of them. libssh's non-blocking calls
// return SSH_AGAIN instead of waiting, so each step is retried from service() when the socket is
// ready, exactly as the telnet side's socket is served; the questions the call asks the user (an
// unknown host key, the user name, the password) are states here that wait for answer*() without
// anything running meanwhile. A thread would need a second way for those questions to cross.
//
// The TCP connection is made by the modem (line_socket.h, so refusals and time-outs give the same
// results as on a telnet call) and handed over connected; the session owns it from then on and
// closes it when it ends. Received data waits in inbound() and reading stops while kInboundLimit
// bytes wait there, so the board is held back by the channel's window: nothing is lost. What the
// terminal sends waits in the outbound queue until the channel's window takes it.
//
// The password is never kept longer than the log-in needs it (wiped afterwards) and never appears
// in any text this class gives out.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/line_socket.h"

struct ssh_session_struct;
struct ssh_channel_struct;

namespace korv {

class SshSession {
 public:
  enum class Step {
    kHandshake,       // key exchange running
    kHostKeyUnknown,  // waiting for answerHostKey(): fingerprint() tells what to show
    kNeedUser,        // waiting for answerUser()
    kNeedPassword,    // waiting for answerPassword()
    kLoggingIn,
    kOpening,         // channel, pty and shell being set up
    kOpen,
    kClosed,          // the board ended the session (what it sent is still in inbound())
    kFailed,          // see failure()
  };
  enum class Failure { kNone, kHandshake, kHostKeyChanged, kHostKeyRefused, kKnownHosts, kAccessDenied, kNoLogIn, kChannel };

  static constexpr size_t kInboundLimit = SocketStream::kInboundLimit;

  // Takes over `fd`, a connected socket. `knownHosts` is the known-hosts file to check and add to.
  SshSession(int fd, const std::string& host, uint16_t port, const std::string& knownHosts, std::string user,
             std::string password);
  ~SshSession();
  SshSession(const SshSession&) = delete;
  SshSession& operator=(const SshSession&) = delete;

  // Moves the session on as far as it goes without waiting; reads and writes while open.
  void service();

  Step step() const { return step_; }
  Failure failure() const { return failure_; }
  // The server's host key as "SHA256:..." and its type ("ssh-ed25519"), once the handshake is done.
  const std::string& fingerprint() const { return fingerprint_; }
  const std::string& keyType() const { return keyType_; }
  // Whether the board turned down a password (or keyboard answer) it was given.
  bool passwordRefused() const { return passwordRefused_; }

  void answerHostKey(bool accept);
  void answerUser(const std::string& user);
  void answerPassword(std::string& password);  // wiped on return

  int fd() const;
  short events() const;
  ByteQueue& inbound() { return in_; }
  void write(const uint8_t* bytes, size_t n);
  size_t outboundSize() const { return out_.size(); }

 private:
  void handshake();
  void checkHostKey();
  void logIn();
  void tryPassword();
  void open();
  void transfer();
  void fail(Failure why);

  ssh_session_struct* session_ = nullptr;
  ssh_channel_struct* channel_ = nullptr;
  int fd_ = -1;
  uint64_t socketInode_ = 0;
  Step step_ = Step::kHandshake;
  Failure failure_ = Failure::kNone;
  std::string user_, password_;
  std::string fingerprint_, keyType_;
  bool triedNone_ = false;
  bool passwordRefused_ = false;
  int openStage_ = 0;  // 0 channel, 1 pty, 2 shell
  ByteQueue in_, out_;
};

}  // namespace korv
