// The built-in modem calling a telnet server on 127.0.0.1 that the test runs, through the UART and
// the serial driver on the sim machine: negotiation, every byte value both ways, escape and
// hang-up, carrier, refused calls and a raw phone-book entry.
#include <arpa/inet.h>
#include <fcntl.h>
#include <libtelnet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "modem/modem.h"
#include "platform/host/serial_ports.h"
#include "platform/sim/sim_machine.h"
#include "serial/serial_driver.h"
#include "serial/tests/loopback.h"
#include "serial/tests/stalled_upload.h"

namespace korv {
namespace {

// A one-connection-at-a-time telnet (or raw) server, serviced from the test's own loop.
class TestServer {
 public:
  // `receiveBuffer` (bytes, 0 for the system's) sizes the accepted connections' receive window.
  explicit TestServer(bool telnet = true, int receiveBuffer = 0) : telnetMode_(telnet) {
    testing::LoopbackSocket s = testing::bindLoopback(4, SOCK_NONBLOCK, receiveBuffer);
    listenFd_ = s.fd;
    port_ = s.port;
  }
  ~TestServer() {
    dropClient();
    close(listenFd_);
  }
  uint16_t port() const { return port_; }
  bool connected() const { return fd_ >= 0; }
  bool sawClose() const { return sawClose_; }
  bool flushed() const { return pending_.empty(); }

  void service() {
    flush();
    if (fd_ < 0) {
      int fd = accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK);
      if (fd >= 0) startClient(fd);
      return;
    }
    char buf[4096];
    while (true) {
      ssize_t n = recv(fd_, buf, sizeof buf, 0);
      if (n > 0) {
        raw += std::string(buf, static_cast<size_t>(n));
        if (telnet_) {
          telnet_recv(telnet_, buf, static_cast<size_t>(n));
        } else {
          data.append(buf, static_cast<size_t>(n));
        }
        continue;
      }
      if (n == 0) {
        sawClose_ = true;
        dropClient();
      }
      break;
    }
  }
  void send(const std::string& bytes) {
    if (telnet_) {
      telnet_send(telnet_, bytes.data(), bytes.size());
    } else {
      write(bytes);
    }
  }
  // Closes only the sending side, so what is still on its way arrives before the end of the
  // stream (a close with unread replies waiting would reset the connection and lose it).
  void hangUpAfterSending() {
    if (fd_ >= 0) shutdown(fd_, SHUT_WR);
  }
  void dropClient() {
    if (telnet_) telnet_free(telnet_);
    telnet_ = nullptr;
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    pending_.clear();
  }

  std::string data;  // what the client sent, telnet decoded
  std::string raw;   // what came on the wire
  std::string terminalType;
  std::string windowSize;
  bool clientWillBinary = false, clientDoBinary = false, clientDoEcho = false;

 private:
  // Never blocks: what the socket does not take now waits for the next service().
  void write(const std::string& bytes) {
    pending_ += bytes;
    flush();
  }
  void flush() {
    while (fd_ >= 0 && !pending_.empty()) {
      ssize_t n = ::send(fd_, pending_.data(), pending_.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n <= 0) return;
      pending_.erase(0, static_cast<size_t>(n));
    }
  }
  void startClient(int fd) {
    fd_ = fd;
    sawClose_ = false;
    data.clear();
    raw.clear();
    if (!telnetMode_) return;
    static const telnet_telopt_t kOpts[] = {{TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO},
                                            {TELNET_TELOPT_ECHO, TELNET_WILL, TELNET_DONT},
                                            {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
                                            {TELNET_TELOPT_TTYPE, TELNET_WONT, TELNET_DO},
                                            {TELNET_TELOPT_NAWS, TELNET_WONT, TELNET_DO},
                                            {-1, 0, 0}};
    telnet_ = telnet_init(kOpts, &TestServer::onEvent, 0, this);
    telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_ECHO);
    telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_BINARY);
    telnet_negotiate(telnet_, TELNET_DO, TELNET_TELOPT_BINARY);
    telnet_negotiate(telnet_, TELNET_DO, TELNET_TELOPT_TTYPE);
    telnet_negotiate(telnet_, TELNET_DO, TELNET_TELOPT_NAWS);
  }
  static void onEvent(telnet_t* t, telnet_event_t* ev, void* self) {
    auto* s = static_cast<TestServer*>(self);
    switch (ev->type) {
      case TELNET_EV_DATA: s->data.append(ev->data.buffer, ev->data.size); break;
      case TELNET_EV_SEND: s->write(std::string(ev->data.buffer, ev->data.size)); break;
      case TELNET_EV_WILL:
        if (ev->neg.telopt == TELNET_TELOPT_TTYPE) telnet_ttype_send(t);
        if (ev->neg.telopt == TELNET_TELOPT_BINARY) s->clientWillBinary = true;
        break;
      case TELNET_EV_DO:
        if (ev->neg.telopt == TELNET_TELOPT_BINARY) s->clientDoBinary = true;
        if (ev->neg.telopt == TELNET_TELOPT_ECHO) s->clientDoEcho = true;
        break;
      case TELNET_EV_TTYPE:
        if (ev->ttype.cmd == TELNET_TTYPE_IS) s->terminalType = ev->ttype.name;
        break;
      case TELNET_EV_SUBNEGOTIATION:
        if (ev->sub.telopt == TELNET_TELOPT_NAWS) s->windowSize.assign(ev->sub.buffer, ev->sub.size);
        break;
      default: break;
    }
  }

  bool telnetMode_;
  int listenFd_ = -1;
  int fd_ = -1;
  uint16_t port_ = 0;
  telnet_t* telnet_ = nullptr;
  bool sawClose_ = false;
  std::string pending_;
};

// A closed port on 127.0.0.1: bind, note the port, close.
uint16_t closedPort() {
  testing::LoopbackSocket s = testing::bindLoopback(-1);
  close(s.fd);
  return s.port;
}

class ModemCall : public ::testing::Test {
 protected:
  ModemCall() : machine(dir.path(), config()), driver(machine) {
    modem = std::make_shared<Modem>(machine);
    attachLine(machine, 1, modem);
    EXPECT_EQ(driver.openPort(1), kOpenInstalled);
    driver.raiseDtr();
    driver.setBaudRate(2400);
    driver.setLineFormat(0, 1);
  }
  MachineConfig config() {
    MachineConfig c;
    c.set("phonebook", dir.file("phones.txt"));
    return c;
  }

  // Runs machine and server until `done` holds or about five real seconds have passed; virtual
  // time moves a millisecond a round.
  bool runUntil(const std::function<bool()>& done) {
    for (int round = 0; round < 5000; ++round) {
      server.service();
      machine.advance(1000);
      collect();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return false;
  }
  void runFor(uint64_t micros) {
    uint64_t end = machine.nowMicros() + micros;
    while (machine.nowMicros() < end) {
      server.service();
      machine.advance(std::min<uint64_t>(10000, end - machine.nowMicros()));
      collect();
    }
  }
  void collect() {
    uint8_t b = 0;
    while (driver.takeByte(b)) received.push_back(static_cast<char>(b));
  }
  bool receivedText(const std::string& text) { return received.find(text) != std::string::npos; }
  void dial(const std::string& where) {
    received.clear();
    driver.sendString("ATDT" + where + "\r");
  }
  void dialServer() {
    dial("127.0.0.1:" + std::to_string(server.port()));
    ASSERT_TRUE(runUntil([&] { return receivedText("CONNECT 2400\r\n"); })) << received;
    ASSERT_TRUE(driver.carrierDetected());
    ASSERT_TRUE(runUntil([&] { return server.connected(); }));
    received.clear();
  }

  TempDir dir;
  SimMachine machine;
  SerialDriver driver;
  std::shared_ptr<Modem> modem;
  TestServer server;
  std::string received;
};

TEST_F(ModemCall, NegotiatesAndCarriesEveryByteValueBothWays) {
  EXPECT_FALSE(driver.carrierDetected());  // &C1: no carrier before the call
  dialServer();
  ASSERT_TRUE(runUntil([&] { return !server.terminalType.empty() && server.windowSize.size() == 4; }));
  EXPECT_EQ(server.terminalType, "ANSI");
  EXPECT_EQ(server.windowSize, std::string("\0\x50\0\x18", 4));
  EXPECT_TRUE(server.clientWillBinary);
  EXPECT_TRUE(server.clientDoBinary);
  EXPECT_TRUE(server.clientDoEcho);

  std::string all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
  server.send(all + all);
  ASSERT_TRUE(runUntil([&] { return received.size() >= 512; }));
  EXPECT_EQ(received, all + all);

  for (char c : all) ASSERT_TRUE(driver.sendChar(static_cast<uint8_t>(c)));
  ASSERT_TRUE(runUntil([&] { return server.data.size() >= 256; }));
  EXPECT_EQ(server.data, all);  // binary both ways: no CR NUL, IAC undoubled by the server
  EXPECT_NE(server.raw.find("\xFF\xFF"), std::string::npos);  // and doubled on the wire
}

TEST_F(ModemCall, EscapeNeedsGuardTimeAndThenHangsUp) {
  dialServer();
  runFor(1'200'000);
  driver.sendString("a+++");
  runFor(2'000'000);
  EXPECT_EQ(modem->state(), ModemState::kOnline);
  EXPECT_FALSE(receivedText("OK"));
  driver.sendString("+");  // a lone plus after a pause: the next one, after another pause, starts anew
  runFor(1'200'000);
  EXPECT_EQ(modem->state(), ModemState::kOnline);
  driver.sendString("+++");
  runFor(500'000);
  EXPECT_EQ(modem->state(), ModemState::kOnline);  // the guard after the plus signs is not over
  runFor(700'000);
  EXPECT_EQ(modem->state(), ModemState::kOnlineCommand);
  EXPECT_TRUE(receivedText("\r\nOK\r\n"));
  EXPECT_TRUE(driver.carrierDetected());  // the call is kept
  ASSERT_TRUE(runUntil([&] { return server.data.find("a+++++++") != std::string::npos; })) << server.data;

  driver.sendString("ATO\r");
  ASSERT_TRUE(runUntil([&] { return receivedText("CONNECT 2400"); }));
  EXPECT_EQ(modem->state(), ModemState::kOnline);
  runFor(1'200'000);
  driver.sendString("+++");
  runFor(1'200'000);
  received.clear();
  driver.sendString("ATH\r");
  ASSERT_TRUE(runUntil([&] { return receivedText("OK"); }));
  EXPECT_FALSE(driver.carrierDetected());
  EXPECT_TRUE(runUntil([&] { return server.sawClose(); }));
}

TEST_F(ModemCall, DtrDropHangsUpAndRemoteCloseDropsCarrier) {
  dialServer();
  driver.dropDtr();
  runFor(30'000);
  EXPECT_TRUE(driver.carrierDetected());  // DTR must stay low for S25 (50 ms) first
  runFor(40'000);
  EXPECT_FALSE(driver.carrierDetected());
  EXPECT_TRUE(receivedText("NO CARRIER"));
  EXPECT_TRUE(runUntil([&] { return server.sawClose(); }));
  driver.raiseDtr();

  dialServer();
  server.send("bye");
  server.service();
  server.dropClient();
  ASSERT_TRUE(runUntil([&] { return receivedText("NO CARRIER"); }));
  EXPECT_EQ(received.substr(0, 3), "bye");
  EXPECT_FALSE(driver.carrierDetected());
  EXPECT_EQ(modem->state(), ModemState::kCommand);

  // A board that sends a long last screen and hangs up while the program is busy elsewhere: all
  // of it still arrives, then NO CARRIER.
  dialServer();
  std::string last;
  for (int i = 0; i < 200000; ++i) last.push_back(static_cast<char>('a' + i % 26));
  server.send(last);
  for (int round = 0; round < 5000 && !server.flushed(); ++round) {
    server.service();
    machine.advance(1000);
  }
  ASSERT_TRUE(server.flushed());
  server.hangUpAfterSending();
  for (int round = 0; round < 100; ++round) machine.advance(10'000);  // nobody reads meanwhile
  ASSERT_TRUE(runUntil([&] { return receivedText("NO CARRIER"); }));
  EXPECT_TRUE(received.substr(0, last.size()) == last) << "got " << received.size() << " bytes";
  EXPECT_FALSE(driver.carrierDetected());
}

TEST_F(ModemCall, NothingIsLostWhileTheProgramDoesNotRead) {
  dialServer();
  std::string board;
  for (int i = 0; i < 300000; ++i) board.push_back(static_cast<char>(1 + (i * 7) % 255));
  server.send(board);
  // A menu stays open for a virtual minute: the machine runs, nobody takes from the ring.
  for (int round = 0; round < 600; ++round) {
    server.service();
    machine.advance(100'000);
  }
  EXPECT_GT(driver.receiveCount(), SerialDriver::kReceiveRingSize - 300);
  EXPECT_EQ(machine.bus().in(0x3FC) & 0x02, 0);  // the driver holds the modem back with RTS
  EXPECT_TRUE(driver.carrierDetected());
  ASSERT_TRUE(runUntil([&] { return received.size() >= board.size(); }));
  EXPECT_EQ(machine.bus().in(0x3FC) & 0x02, 0x02);
  EXPECT_TRUE(received == board) << "got " << received.size() << " bytes";
}

// An upload to a board that stops reading: CTS holds the program back online, while the modem's
// command mode (reached by a DTR drop with &D1) still hears and answers with CTS on.
TEST_F(ModemCall, UploadToAStalledBoardIsHeldByCtsAndCommandModeStillAnswers) {
  for (bool telnet : {true, false}) {
    SCOPED_TRACE(telnet ? "telnet" : "raw");
    TestServer board(telnet, 4096);
    dir.write("phones.txt", "555-0100 = 127.0.0.1:" + std::to_string(board.port()) + (telnet ? " telnet\n" : " raw\n"));
    received.clear();
    driver.sendString("AT&D1\r");
    dial("555-0100");
    auto runBoard = [&](const std::function<bool()>& done) {
      for (int round = 0; round < 5000; ++round) {
        board.service();
        machine.advance(1000);
        collect();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
      return false;
    };
    ASSERT_TRUE(runBoard([&] { return receivedText("CONNECT 2400\r\n") && board.connected(); })) << received;
    if (telnet) {
      ASSERT_TRUE(runBoard([&] { return !board.terminalType.empty(); }));  // negotiation done
    }
    shrinkSendBuffer(modem->waitFd());

    StalledUpload upload(machine, driver,
                         {[&] { return modem->modemLines().cts; }, [&] { return modem->pendingForRemote(); },
                          [&] { board.service(); }, [&] { return board.data.size(); }, [&] { return board.data; }});
    upload.fillUntilCtsOff();

    received.clear();
    driver.dropDtr();
    machine.advance(100'000);
    driver.raiseDtr();
    EXPECT_EQ(modem->state(), ModemState::kOnlineCommand);
    EXPECT_TRUE(modem->modemLines().cts);
    driver.sendString("AT\r");
    machine.advance(10'000);
    collect();
    EXPECT_EQ(received, "\r\nOK\r\nAT\r\r\nOK\r\n");
    driver.sendString("ATO\r");
    machine.advance(10'000);
    EXPECT_EQ(modem->state(), ModemState::kOnline);
    EXPECT_FALSE(modem->modemLines().cts);  // the board still has not read

    upload.holdFor(2'000'000);
    upload.drain();
    driver.dropDtr();
    machine.advance(100'000);  // &D1: back to command mode, the call kept
    driver.raiseDtr();
    driver.sendString("ATH&D2\r");
    machine.advance(10'000);
    EXPECT_FALSE(driver.carrierDetected());
  }
}

TEST_F(ModemCall, DtrDropActsAsAmpersandDSays) {
  struct Case {
    const char* setting;
    ModemState after;
    bool carrier;
    const char* text;
  } cases[] = {
      {"AT&D0\r", ModemState::kOnline, true, ""},
      {"AT&D1\r", ModemState::kOnlineCommand, true, "\r\nOK\r\n"},
      {"AT&D2\r", ModemState::kCommand, false, "\r\nNO CARRIER\r\n"},
      {"AT&D3E0\r", ModemState::kCommand, false, "\r\nNO CARRIER\r\n"},
  };
  for (const Case& c : cases) {
    received.clear();
    driver.sendString(c.setting);
    ASSERT_TRUE(runUntil([&] { return receivedText("OK"); }));
    dialServer();
    driver.dropDtr();
    runFor(200'000);
    EXPECT_EQ(modem->state(), c.after) << c.setting;
    EXPECT_EQ(driver.carrierDetected(), c.carrier) << c.setting;
    EXPECT_EQ(received, c.text) << c.setting;
    driver.raiseDtr();
    if (c.carrier) {
      if (modem->state() == ModemState::kOnline) {
        runFor(1'100'000);
        driver.sendString("+++");
        runFor(1'100'000);
      }
      driver.sendString("ATH\r");
      ASSERT_TRUE(runUntil([&] { return !driver.carrierDetected(); }));
    }
    ASSERT_TRUE(runUntil([&] { return server.sawClose(); }));
  }
  EXPECT_TRUE(modem->profile().echo);  // &D3 reset the profile: E0 is gone
}

TEST_F(ModemCall, RefusedAndUnknownCallsAndRawPhoneBookEntries) {
  uint16_t closed = closedPort();
  struct Case {
    std::string setup, where, result;
  } cases[] = {
      {"ATX4", "127.0.0.1:" + std::to_string(closed), "BUSY"},
      {"ATX0", "127.0.0.1:" + std::to_string(closed), "NO CARRIER"},
      {"ATX4", "555-0000", "NO CARRIER"},  // not in the phone book
      {"ATX4", "127.0.0.1:99999", "NO CARRIER"},
  };
  for (const Case& c : cases) {
    received.clear();
    driver.sendString(c.setup + "\r");
    ASSERT_TRUE(runUntil([&] { return receivedText("OK"); }));
    dial(c.where);
    EXPECT_TRUE(runUntil([&] { return receivedText("\r\n" + c.result + "\r\n"); })) << c.where << ": " << received;
    EXPECT_FALSE(driver.carrierDetected());
  }

  TestServer rawServer(false);
  dir.write("phones.txt", "# the test's boards\n555-1234 = 127.0.0.1:" + std::to_string(rawServer.port()) +
                              " raw\n(555) 9999 = 127.0.0.1:1 telnet\n");
  dial("555 1234");
  bool ok = false;
  for (int round = 0; round < 5000 && !ok; ++round) {
    rawServer.service();
    machine.advance(1000);
    collect();
    ok = receivedText("CONNECT 2400");
  }
  ASSERT_TRUE(ok) << received;
  for (int round = 0; round < 5000 && !rawServer.connected(); ++round) rawServer.service();
  std::string all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
  for (char c : all) (void)driver.sendChar(static_cast<uint8_t>(c));
  for (int round = 0; round < 5000 && rawServer.data.size() < 256; ++round) {
    rawServer.service();
    machine.advance(1000);
  }
  EXPECT_EQ(rawServer.data, all);  // raw: untouched, 0xFF single
}

// A board marked utf8 in the phone book: its UTF-8 reaches the terminal as CP437, and typed CP437
// goes to it as UTF-8, on a telnet call and a raw one alike.
TEST_F(ModemCall, Utf8BoardsAreTranslatedBothWays) {
  for (bool telnet : {false, true}) {
    SCOPED_TRACE(telnet ? "telnet" : "raw");
    TestServer board(telnet);
    dir.write("phones.txt", "555-0200 = 127.0.0.1:" + std::to_string(board.port()) + (telnet ? " telnet" : " raw") +
                                " utf8\n");
    dial("555-0200");
    // The board's small writes may wait for acknowledgements (Nagle), so real time passes too.
    auto runBoard = [&](const std::function<bool()>& done) {
      for (int round = 0; round < 5000; ++round) {
        board.service();
        machine.advance(1000);
        collect();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
      return false;
    };
    ASSERT_TRUE(runBoard([&] { return receivedText("CONNECT 2400\r\n") && board.connected(); })) << received;
    received.clear();
    board.send("\xE2\x95\x94\xE2\x95\x90 caf\xC3\xA9 \xE2\x82\xAC\xC3");
    board.send("\xBC\r\n");  // a character cut between two writes
    EXPECT_TRUE(runBoard([&] { return received.size() >= 12; }));
    EXPECT_EQ(received, "\xC9\xCD caf\x82 ?\x81\r\n");
    for (uint8_t b : {uint8_t{0x81}, uint8_t{'a'}, uint8_t{0xDB}}) ASSERT_TRUE(driver.sendChar(b));
    EXPECT_TRUE(runBoard([&] { return board.data.size() >= 6; }));
    EXPECT_EQ(board.data, "\xC3\xBC" "a\xE2\x96\x88");
    driver.dropDtr();
    machine.advance(100'000);
    driver.raiseDtr();
    EXPECT_FALSE(driver.carrierDetected());
  }
}

TEST_F(ModemCall, NoAnswerWithinS7) {
  // A listener whose accept queue is full drops further connection attempts, so the call rings
  // unanswered.
  testing::LoopbackSocket server = testing::bindLoopback(0);
  int full = server.fd;
  sockaddr_in a = server.address;
  int fillers[4];
  for (int& f : fillers) {
    f = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    (void)connect(f, reinterpret_cast<sockaddr*>(&a), sizeof a);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  driver.sendString("ATS7=2\r");
  ASSERT_TRUE(runUntil([&] { return receivedText("OK"); }));
  dial("127.0.0.1:" + std::to_string(ntohs(a.sin_port)));
  runFor(1'500'000);
  EXPECT_EQ(modem->state(), ModemState::kDialing) << received;
  runFor(600'000);
  EXPECT_TRUE(receivedText("\r\nNO ANSWER\r\n")) << received;
  for (int f : fillers) close(f);
  close(full);
}

}  // namespace
}  // namespace korv
