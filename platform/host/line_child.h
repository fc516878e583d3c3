#pragma once
// A child process as the remote end: its standard input and output are the line (one socket pair,
// so bytes pass untouched both ways). The child is started with "/bin/sh -c COMMAND" when DTR comes
// on and ended (SIGHUP) when DTR goes off; DCD is on while it runs. Its output waits in the pipe
// while RTS is off; CTS goes off while the child is slow to read what the program sends (see
// SendFlow), so nothing the program sent is dropped while the child runs.

#include <string>
#include <sys/types.h>

#include "platform/line.h"
#include "platform/line_socket.h"

namespace korv {

class ChildProcessLine : public LineBackend {
 public:
  explicit ChildProcessLine(std::string command);
  ~ChildProcessLine() override;

  void transmit(uint8_t byte) override;
  bool receive(uint8_t& byte, bool rts) override;
  ModemLines modemLines() const override;
  void setControlLines(bool dtr, bool rts) override;
  int waitFd() const override { return fd_; }
  short waitEvents() const override;
  void service(uint64_t nowMicros, bool fdReady) override;

  // Bytes the program sent that the child's socket has not taken yet.
  size_t backlog() const { return out_.size(); }

 private:
  void start();
  void stop();
  void readSome();
  void writeSome();

  std::string command_;
  int fd_ = -1;
  pid_t pid_ = -1;
  bool dtr_ = false;
  ByteQueue in_, out_;
  SendFlow sendFlow_;
};

}  // namespace korv
