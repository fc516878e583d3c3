// The demo board program itself: start it, call it over a socket, walk through a visit, stop it.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "tools/demoboard/tests/demoboard_process.h"


namespace {

using namespace std::string_view_literals;

using Board = korv::testing::DemoBoardProcess;

// A blocking TCP client for one visit. Bytes that arrive after a matched text stay in received_,
// so successive readUntil calls walk through the board's output in order and each starts where the
// last match ended.
class Caller {
 public:
  explicit Caller(int port) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~Caller() { close(fd_); }
  bool connected() const { return connected_; }
  // The ASSERT leaves only this function when it fails; the test that called it goes on to its
  // next step.
  void send(std::string_view bytes) { ASSERT_EQ(::send(fd_, bytes.data(), bytes.size(), 0), ssize_t(bytes.size())); }
  // Reads until `text` has arrived (everything read so far is returned) or 5 s have passed.
  std::string readUntil(std::string_view text) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (received_.find(text) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
      // A quiet 200 ms counts as success, so only a closed or failed connection ends the wait
      // before the deadline.
      if (!readSome(200)) break;
    }
    std::string all = received_;
    auto at = received_.find(text);
    // With "abName: xy" received and "Name: " wanted, the caller gets all ten characters and "xy"
    // is kept for the next call. Without a match the buffer is emptied.
    received_ = at == std::string::npos ? "" : received_.substr(at + text.size());
    return all;
  }
  // True when the board has closed the connection within 5 s.
  bool closedByBoard() {
    for (int i = 0; i < 25; ++i) {
      pollfd p{fd_, POLLIN, 0};
      // Output still in flight is read and dropped, each chunk using up one of the 25 rounds of at
      // most 200 ms. An orderly close (0) and a reset (-1) both count as closed.
      if (poll(&p, 1, 200) > 0) {
        char buffer[512];
        ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
        if (n <= 0) return true;
      }
    }
    return false;
  }

 private:
  bool readSome(int timeoutMs) {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0) return true;
    char buffer[4096];
    ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
    if (n <= 0) return false;
    received_.append(buffer, static_cast<size_t>(n));
    return true;
  }
  int fd_ = -1;
  bool connected_ = false;
  std::string received_;
};

TEST(DemoBoard, AVisitFromWelcomeToGoodbye) {
  Board board;
  ASSERT_GT(board.port(), 0);
  for (int visit = 0; visit < 2; ++visit) {  // callers one after the other
    Caller caller(board.port());
    ASSERT_TRUE(caller.connected());
    std::string welcome = caller.readUntil("Name: ");
    EXPECT_EQ(welcome.substr(0, 6), "\xFF\xFB\x01\xFF\xFB\x03") << "WILL ECHO, WILL SGA first";
    EXPECT_NE(welcome.find('\xC9'), std::string::npos) << "a CP437 box";
    EXPECT_NE(welcome.find('\xDB'), std::string::npos) << "a CP437 block";
    EXPECT_NE(welcome.find("\x1b[1;33m"), std::string::npos) << "colours";
    EXPECT_NE(welcome.find("\x1b[3;27H"), std::string::npos) << "cursor moves";
    // The sv suffix keeps the final zero byte, which is the option number; as a plain C string the
    // command would end after two bytes.
    caller.send("\xFF\xFD\x00"sv);  // DO BINARY
    caller.send("Tester\r\n");
    std::string afterName = caller.readUntil("Password: ");
    EXPECT_NE(afterName.find("\xFF\xFB\x00"sv), std::string::npos) << "WILL BINARY";
    EXPECT_NE(afterName.find("Tester"), std::string::npos) << "the name is echoed";
    // The password ends in a bare CR, where the name ended in CR LF, so the "c" sent next must not
    // be swallowed as part of a line end.
    caller.send("secret\r");
    std::string menu = caller.readUntil("Command: ");
    EXPECT_NE(menu.find("******"), std::string::npos);
    EXPECT_EQ(menu.find("secret"), std::string::npos);
    caller.send("c");
    caller.readUntil("Chat line: ");
    caller.send("hello board\r\n");
    EXPECT_NE(caller.readUntil("Command: ").find("Tester says: \x1b[1;37mhello board"), std::string::npos);
    caller.send("T");
    caller.readUntil("\x1b[6n");
    // The answer to the cursor position query ESC [6n just awaited: row first, then column.
    caller.send("\x1b[12;34R");
    EXPECT_NE(caller.readUntil("Command: ").find("row 12, column 34"), std::string::npos);
    caller.send("g");
    EXPECT_NE(caller.readUntil("Call again!").find("Goodbye, Tester."), std::string::npos);
    EXPECT_TRUE(caller.closedByBoard());
  }
  Caller lingering(board.port());  // still connected when the board is stopped
  lingering.readUntil("Name: ");
  int status = board.stop();
  // WIFEXITED holds only if the board ended by exiting itself, not if SIGTERM killed it.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_TRUE(lingering.closedByBoard());
}

}  // namespace
