#include "modem/ssh.h"

#include <libssh/libssh.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace korv {
namespace {

void wipe(std::string& secret) {
  if (!secret.empty()) explicit_bzero(secret.data(), secret.size());
  secret.clear();
}

}  // namespace

SshSession::SshSession(int fd, const std::string& host, uint16_t port, const std::string& knownHosts,
                       std::string user, std::string password)
    : fd_(fd), user_(std::move(user)), password_(std::move(password)) {
  struct stat st {};
  if (::fstat(fd_, &st) == 0) socketInode_ = st.st_ino;
  session_ = ssh_new();
  if (!session_) {
    fail(Failure::kHandshake);
    return;
  }
  // The user's own SSH configuration and the system's known hosts play no part: a board is
  // trusted by the suite's own file alone, and a call goes where the phone book says.
  bool no = false;
  ssh_options_set(session_, SSH_OPTIONS_PROCESS_CONFIG, &no);
  ssh_options_set(session_, SSH_OPTIONS_HOST, host.c_str());
  unsigned int p = port;
  ssh_options_set(session_, SSH_OPTIONS_PORT, &p);
  ssh_options_set(session_, SSH_OPTIONS_KNOWNHOSTS, knownHosts.c_str());
  ssh_options_set(session_, SSH_OPTIONS_GLOBAL_KNOWNHOSTS, "/dev/null");
  if (!user_.empty()) ssh_options_set(session_, SSH_OPTIONS_USER, user_.c_str());
  socket_t s = fd_;
  ssh_options_set(session_, SSH_OPTIONS_FD, &s);
  ssh_set_blocking(session_, 0);
}

SshSession::~SshSession() {
  wipe(password_);
  if (channel_) ssh_channel_free(channel_);
  if (session_) {
    ssh_disconnect(session_);
    ssh_free(session_);
  }
  // libssh leaves a socket it was given open, at least on the normal ways out. Should it have
  // closed it on some other way, the number may belong to another file by now: only our own
  // socket is closed.
  struct stat st {};
  if (fd_ >= 0 && ::fstat(fd_, &st) == 0 && S_ISSOCK(st.st_mode) && st.st_ino == socketInode_) ::close(fd_);
}

void SshSession::fail(Failure why) {
  wipe(password_);
  failure_ = why;
  step_ = Step::kFailed;
}

int SshSession::fd() const {
  if (step_ == Step::kFailed || step_ == Step::kClosed || !session_) return -1;
  return fd_;
}

short SshSession::events() const {
  if (fd() < 0) return 0;
  // Waiting for the user: nothing to read until the answer comes (the board may send keep-alives,
  // which the next step reads).
  if (step_ == Step::kHostKeyUnknown || step_ == Step::kNeedUser || step_ == Step::kNeedPassword) return 0;
  short ev = 0;
  if (in_.size() < kInboundLimit) ev |= POLLIN;
  if (ssh_get_poll_flags(session_) & SSH_WRITE_PENDING) ev |= POLLOUT;
  return ev;
}

void SshSession::service() {
  // Each step may finish at once and let the next one start in the same call.
  for (Step before = Step::kFailed; before != step_;) {
    before = step_;
    switch (step_) {
      case Step::kHandshake: handshake(); break;
      case Step::kLoggingIn: logIn(); break;
      case Step::kOpening: open(); break;
      case Step::kOpen: transfer(); break;
      default: break;
    }
  }
}

void SshSession::handshake() {
  int rc = ssh_connect(session_);
  if (rc == SSH_AGAIN) return;
  if (rc != SSH_OK) {
    fail(Failure::kHandshake);
    return;
  }
  checkHostKey();
}

void SshSession::checkHostKey() {
  ssh_key key = nullptr;
  if (ssh_get_server_publickey(session_, &key) != SSH_OK) {
    fail(Failure::kHandshake);
    return;
  }
  unsigned char* hash = nullptr;
  size_t length = 0;
  if (ssh_get_publickey_hash(key, SSH_PUBLICKEY_HASH_SHA256, &hash, &length) == 0) {
    char* text = ssh_get_fingerprint_hash(SSH_PUBLICKEY_HASH_SHA256, hash, length);
    if (text) fingerprint_ = text;
    ssh_string_free_char(text);
    ssh_clean_pubkey_hash(&hash);
  }
  const char* type = ssh_key_type_to_char(ssh_key_type(key));
  keyType_ = type ? type : "";
  ssh_key_free(key);
  switch (ssh_session_is_known_server(session_)) {
    case SSH_KNOWN_HOSTS_OK: step_ = user_.empty() ? Step::kNeedUser : Step::kLoggingIn; break;
    case SSH_KNOWN_HOSTS_CHANGED:
    case SSH_KNOWN_HOSTS_OTHER: fail(Failure::kHostKeyChanged); break;
    case SSH_KNOWN_HOSTS_NOT_FOUND:
    case SSH_KNOWN_HOSTS_UNKNOWN: step_ = Step::kHostKeyUnknown; break;
    default: fail(Failure::kKnownHosts); break;
  }
}

void SshSession::answerHostKey(bool accept) {
  if (step_ != Step::kHostKeyUnknown) return;
  if (!accept) {
    fail(Failure::kHostKeyRefused);
    return;
  }
  if (ssh_session_update_known_hosts(session_) != SSH_OK) {
    fail(Failure::kKnownHosts);
    return;
  }
  step_ = user_.empty() ? Step::kNeedUser : Step::kLoggingIn;
}

void SshSession::answerUser(const std::string& user) {
  if (step_ != Step::kNeedUser) return;
  if (user.empty()) {
    fail(Failure::kAccessDenied);
    return;
  }
  user_ = user;
  ssh_options_set(session_, SSH_OPTIONS_USER, user_.c_str());
  step_ = Step::kLoggingIn;
}

void SshSession::answerPassword(std::string& password) {
  if (step_ != Step::kNeedPassword) {
    wipe(password);
    return;
  }
  password_ = password;
  wipe(password);
  step_ = Step::kLoggingIn;
}

void SshSession::logIn() {
  if (!password_.empty()) {
    tryPassword();
    return;
  }
  if (!triedNone_) {
    // Many boards let everyone in and log them in themselves.
    int rc = ssh_userauth_none(session_, nullptr);
    if (rc == SSH_AUTH_AGAIN) return;
    triedNone_ = true;
    if (rc == SSH_AUTH_SUCCESS) {
      step_ = Step::kOpening;
      return;
    }
    if (rc == SSH_AUTH_ERROR) {
      fail(Failure::kHandshake);
      return;
    }
  }
  if (ssh_userauth_list(session_, nullptr) & SSH_AUTH_METHOD_PASSWORD) {
    step_ = Step::kNeedPassword;
  } else {
    fail(Failure::kNoLogIn);
  }
}

void SshSession::tryPassword() {
  int rc = ssh_userauth_password(session_, nullptr, password_.c_str());
  if (rc == SSH_AUTH_AGAIN) return;
  wipe(password_);
  if (rc == SSH_AUTH_SUCCESS) {
    step_ = Step::kOpening;
  } else if (rc == SSH_AUTH_ERROR) {
    fail(Failure::kHandshake);
  } else {
    passwordRefused_ = true;
    fail(Failure::kAccessDenied);
  }
}

void SshSession::open() {
  if (!channel_) {
    channel_ = ssh_channel_new(session_);
    if (!channel_) {
      fail(Failure::kChannel);
      return;
    }
  }
  int rc = SSH_OK;
  switch (openStage_) {
    case 0: rc = ssh_channel_open_session(channel_); break;
    case 1: rc = ssh_channel_request_pty_size(channel_, "ANSI", 80, 24); break;
    case 2: rc = ssh_channel_request_shell(channel_); break;
  }
  if (rc == SSH_AGAIN) return;
  if (rc != SSH_OK) {
    fail(Failure::kChannel);
    return;
  }
  if (++openStage_ == 3) {
    step_ = Step::kOpen;
    return;
  }
  open();
}

void SshSession::write(const uint8_t* bytes, size_t n) {
  if (step_ == Step::kFailed || step_ == Step::kClosed) return;
  out_.append(bytes, n);
}

void SshSession::transfer() {
  // Out: only what the channel's window takes now, so the write never waits for the board.
  while (!out_.empty()) {
    uint32_t window = ssh_channel_window_size(channel_);
    if (window == 0) break;
    uint32_t chunk = static_cast<uint32_t>(std::min<size_t>({out_.size(), size_t{window}, size_t{32768}}));
    int n = ssh_channel_write(channel_, out_.front(), chunk);
    if (n == SSH_ERROR) {
      step_ = Step::kClosed;
      return;
    }
    if (n <= 0) break;
    out_.drop(static_cast<size_t>(n));
  }
  // In: the board's output and its error stream alike are the call's text.
  uint8_t buffer[16384];
  for (int stream : {0, 1}) {
    while (in_.size() < kInboundLimit) {
      uint32_t room = static_cast<uint32_t>(std::min(sizeof buffer, kInboundLimit - in_.size()));
      int n = ssh_channel_read_nonblocking(channel_, buffer, room, stream);
      if (n > 0) {
        in_.append(buffer, static_cast<size_t>(n));
        continue;
      }
      if (n < 0 && n != SSH_AGAIN) {
        step_ = Step::kClosed;
        return;
      }
      break;
    }
  }
  if (ssh_channel_is_closed(channel_) || ssh_channel_is_eof(channel_) ||
      (ssh_get_status(session_) & (SSH_CLOSED | SSH_CLOSED_ERROR))) {
    // The rest of what the board sent may still sit in the channel's buffer.
    if (ssh_channel_poll(channel_, 0) <= 0 && ssh_channel_poll(channel_, 1) <= 0) step_ = Step::kClosed;
  }
}

}  // namespace korv
