// The built-in modem calling a real sshd on 127.0.0.1 through the UART and the serial driver on
// the sim machine: the host-key questions and refusals, log-in from the phone book or asked, the
// password kept off the terminal, an 8-bit clean channel with its pty, and the ways a call ends.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/config_directory.h"
#include "modem/modem.h"
#include "platform/host/serial_ports.h"
#include "platform/sim/sim_machine.h"
#include "serial/serial_driver.h"
#include "modem/tests/local_sshd.h"

namespace korv {
namespace {

using testing::LocalSshd;

class SshCall : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string why = LocalSshd::unavailable();
    if (why.empty()) {
      boardDir = new TempDir;
      board = new LocalSshd(boardDir->path());
    } else {
      skipReason = new std::string(why);
    }
  }
  static void TearDownTestSuite() {
    delete board;
    delete boardDir;
    delete skipReason;
    board = nullptr;
    boardDir = nullptr;
    skipReason = nullptr;
  }

  SshCall() : machine(dir.path(), config()), driver(machine) {
    machine.setEnvironment("XDG_CONFIG_HOME", dir.file("config"));
    modem = std::make_shared<Modem>(machine);
    attachLine(machine, 1, modem);
    EXPECT_EQ(driver.openPort(1), kOpenInstalled);
    driver.raiseDtr();
    driver.setBaudRate(2400);
    driver.setLineFormat(0, 1);
  }
  void SetUp() override {
    if (skipReason) GTEST_SKIP() << "SSH calls not tested: " << *skipReason;
  }
  MachineConfig config() {
    MachineConfig c;
    c.set("phonebook", dir.file("phones.txt"));
    return c;
  }

  // Runs the machine until `done` holds or about ten real seconds have passed.
  bool runUntil(const std::function<bool()>& done) {
    for (int round = 0; round < 10000; ++round) {
      machine.advance(1000);
      collect();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return false;
  }
  void collect() {
    uint8_t b = 0;
    while (driver.takeByte(b)) received.push_back(static_cast<char>(b));
  }
  bool saw(const std::string& text) const { return received.find(text) != std::string::npos; }
  bool waitFor(const std::string& text) { return runUntil([&] { return saw(text); }); }
  void type(const std::string& text) { driver.sendString(text); }
  void dial(const std::string& where) {
    received.clear();
    type("ATDT" + where + "\r");
  }
  std::string address() const { return "127.0.0.1:" + std::to_string(board->port()); }
  std::string knownHosts() const { return dir.read("config/korvalin/known_hosts"); }
  void writeKnownHosts(const std::string& text) {
    ASSERT_TRUE(makeUserConfigDirectory(dir.file("config/korvalin")));
    dir.write("config/korvalin/known_hosts", text);
  }
  void phoneBook(const std::string& lines, mode_t mode) {
    dir.write("phones.txt", lines);
    ::chmod(dir.file("phones.txt").c_str(), mode);
  }
  static size_t openDescriptors() {
    size_t n = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
  }
  // Dials the board by its address, accepts the key if asked, logs in with the password typed.
  void callAndLogIn() {
    dial("ssh://" + std::string(LocalSshd::kUser) + "@" + address());
    ASSERT_TRUE(runUntil([&] { return saw("(yes/no)? ") || saw("Password: "); })) << received;
    if (saw("(yes/no)? ")) type("yes\r");
    ASSERT_TRUE(waitFor("Password: ")) << received;
    type(std::string(LocalSshd::kPassword) + "\r");
    ASSERT_TRUE(waitFor("CONNECT 2400\r\n")) << received;
    ASSERT_TRUE(waitFor("SIZE=24 80\r\n")) << received;
    EXPECT_TRUE(driver.carrierDetected());
  }

  static TempDir* boardDir;
  static LocalSshd* board;
  static std::string* skipReason;

  TempDir dir;
  SimMachine machine;
  SerialDriver driver;
  std::shared_ptr<Modem> modem;
  std::string received;
};

TempDir* SshCall::boardDir = nullptr;
LocalSshd* SshCall::board = nullptr;
std::string* SshCall::skipReason = nullptr;

TEST_F(SshCall, UnknownKeyIsShownAndOnlyYesAcceptsIt) {
  std::string fingerprint = board->fingerprint();
  ASSERT_FALSE(fingerprint.empty());
  for (const char* answer : {"no", "y", ""}) {
    dial("ssh://korvtest@" + address());
    ASSERT_TRUE(waitFor("(yes/no)? ")) << received;
    EXPECT_TRUE(saw("The host key of " + address() + " is not known.\r\nssh-ed25519 key fingerprint " + fingerprint))
        << received;
    EXPECT_EQ(modem->state(), ModemState::kDialing);
    type(std::string(answer) + "\r");
    ASSERT_TRUE(waitFor("NO CARRIER")) << answer << ": " << received;
    EXPECT_TRUE(saw(std::string(answer) + "\r\n\r\nHost key not accepted: call refused.\r\n")) << received;
    EXPECT_FALSE(saw("Password"));
    EXPECT_EQ(knownHosts().find("127.0.0.1"), std::string::npos) << answer;
  }
  // The question waits for the user however long S7 is.
  type("ATS7=1\r");
  ASSERT_TRUE(waitFor("OK"));
  dial("ssh://korvtest@" + address());
  ASSERT_TRUE(waitFor("(yes/no)? "));
  for (int i = 0; i < 30; ++i) machine.advance(100'000);
  EXPECT_EQ(modem->state(), ModemState::kDialing);
  type("YES\r");
  ASSERT_TRUE(waitFor("Password: ")) << received;
  EXPECT_NE(knownHosts().find("[127.0.0.1]:" + std::to_string(board->port()) + " ssh-ed25519 "), std::string::npos);
  type("ATH\r");  // a key while the password is asked is part of the password, not a hang-up
  EXPECT_EQ(modem->state(), ModemState::kDialing);
  driver.dropDtr();
  ASSERT_TRUE(waitFor("NO CARRIER"));
  driver.raiseDtr();

  // Known now: the next call asks no question about the key.
  dial("ssh://korvtest@" + address());
  ASSERT_TRUE(waitFor("Password: ")) << received;
  EXPECT_FALSE(saw("not known"));
}

TEST_F(SshCall, ChangedKeyRefusesTheCall) {
  std::string lie = "[127.0.0.1]:" + std::to_string(board->port()) + " " + board->otherPublicKey() + "\n";
  writeKnownHosts(lie);
  phoneBook("555-0101 = " + address() + " ssh user=korvtest password=" + LocalSshd::kPassword + "\n", 0600);
  dial("555-0101");
  ASSERT_TRUE(waitFor("NO CARRIER")) << received << "\nknown hosts: " << knownHosts();
  EXPECT_TRUE(saw("WARNING: THE HOST KEY OF " + address() + " HAS CHANGED!\r\n")) << received;
  EXPECT_TRUE(saw("key fingerprint " + board->fingerprint() + "\r\nCall refused.")) << received;
  EXPECT_FALSE(saw("(yes/no)"));
  EXPECT_FALSE(saw("CONNECT"));
  EXPECT_FALSE(driver.carrierDetected());
  EXPECT_EQ(knownHosts(), lie) << "known hosts";  // left as it was
}

// Where the user name and password come from, and what the board says to them. The password
// never reaches the terminal, whatever happens.
TEST_F(SshCall, LogInFromThePhoneBookOrAsked) {
  const std::string pass = LocalSshd::kPassword;
  struct Case {
    const char* what;
    std::string entry;  // after "555-0102 = " + address
    mode_t mode;
    std::string typed;  // answers, each ended by CR, in order of the questions
    std::string shown;  // must be on the terminal
    bool connects;
  } cases[] = {
      {"password from a private phone book", " ssh user=korvtest password=" + pass, 0600, "", "", true},
      {"wrong password from the phone book", " ssh user=korvtest password=wrong", 0600, "",
       "Access denied by the board.\r\n", false},
      {"user and password asked", " ssh", 0600, "korvtest\r" + pass + "\r", "User name: korvtest\r\n", true},
      {"wrong password typed", " ssh user=korvtest", 0600, "nope\r", "Password: \r\n", false},
      {"password in a phone book others can read is not used", " ssh user=korvtest password=" + pass, 0644,
       pass + "\r", "its password is not used.", true},
  };
  writeKnownHosts("");
  size_t descriptors = openDescriptors();
  bool first = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    phoneBook("# boards\n555-0102 = " + address() + c.entry + "\n", c.mode);
    dial("555-0102");
    if (first) {
      ASSERT_TRUE(waitFor("(yes/no)? ")) << received;
      type("yes\r");
      first = false;
    }
    for (size_t at = 0; at < c.typed.size();) {
      size_t end = c.typed.find('\r', at) + 1;
      ASSERT_TRUE(runUntil([&] { return modem->question() != Modem::Question::kNone; })) << received;
      type(c.typed.substr(at, end - at));
      runUntil([&] { return modem->question() == Modem::Question::kNone; });
      at = end;
    }
    ASSERT_TRUE(runUntil([&] { return saw("CONNECT") || saw("NO CARRIER"); })) << received;
    EXPECT_EQ(saw("CONNECT 2400"), c.connects) << received;
    EXPECT_TRUE(c.shown.empty() || saw(c.shown)) << received;
    if (c.connects) {
      ASSERT_TRUE(waitFor("SIZE=24 80")) << received;
      type("BYE!");
      ASSERT_TRUE(waitFor("NO CARRIER")) << received;
    } else {
      EXPECT_TRUE(saw("\r\nNO CARRIER\r\n")) << received;
    }
    EXPECT_EQ(received.find(pass), std::string::npos) << "the password reached the terminal: " << received;
    EXPECT_FALSE(driver.carrierDetected());
  }
  EXPECT_EQ(openDescriptors(), descriptors);  // each call's socket went with it
}

TEST_F(SshCall, CarriesEveryByteValueWithAnAnsiPtyAndEndsAsATelnetCallDoes) {
  callAndLogIn();
  EXPECT_TRUE(saw("TERM=ANSI SIZE=24 80\r\n")) << received;
  std::string all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
  received.clear();
  for (char c : all + all) ASSERT_TRUE(driver.sendChar(static_cast<uint8_t>(c)));
  ASSERT_TRUE(runUntil([&] { return received.size() >= 512; })) << received.size();
  EXPECT_EQ(received, all + all);

  // "+++" with its guard times, then ATH.
  for (int i = 0; i < 12; ++i) machine.advance(100'000);
  type("+++");
  for (int i = 0; i < 12; ++i) machine.advance(100'000);
  ASSERT_TRUE(waitFor("\r\nOK\r\n"));
  EXPECT_EQ(modem->state(), ModemState::kOnlineCommand);
  EXPECT_TRUE(driver.carrierDetected());
  type("ATH\r");
  ASSERT_TRUE(runUntil([&] { return !driver.carrierDetected(); }));
  EXPECT_EQ(modem->state(), ModemState::kCommand);

  // DTR dropped (&D2): NO CARRIER.
  callAndLogIn();
  driver.dropDtr();
  ASSERT_TRUE(waitFor("NO CARRIER"));
  EXPECT_FALSE(driver.carrierDetected());
  driver.raiseDtr();

  // The board hangs up: what it sent last arrives, then NO CARRIER.
  callAndLogIn();
  received.clear();
  type("BYE!");
  ASSERT_TRUE(waitFor("NO CARRIER")) << received;
  EXPECT_EQ(received.substr(0, 4 + 9), "BYE!\r\nbye\r\n\r\n") << received;
  EXPECT_FALSE(driver.carrierDetected());
  EXPECT_EQ(modem->state(), ModemState::kCommand);
}

}  // namespace
}  // namespace korv
