// The AT command interpreter as a table: line in, profile changes, actions and result out; and the
// modem's command mode (echo, editing, result formats, bad input) through its line side.
#include "modem/modem_commands.h"

#include <gtest/gtest.h>

#include <string>

#include "modem/modem.h"
#include "platform/sim/sim_machine.h"

namespace korv {
namespace {

using Kind = ModemAction::Kind;

std::string describe(const ModemCommandOutcome& o) {
  std::string s;
  for (const ModemAction& a : o.actions) {
    switch (a.kind) {
      case Kind::kDial: s += "dial(" + a.text + ") "; break;
      case Kind::kHangUp: s += "hangup "; break;
      case Kind::kOnline: s += "online "; break;
      case Kind::kReset: s += "reset "; break;
      case Kind::kText: s += "text(" + a.text + ") "; break;
    }
  }
  return s + (o.result == ModemResult::kNone ? std::string("-") : std::string(resultText(o.result)));
}

TEST(ModemCommands, Table) {
  struct Case {
    const char* line;
    const char* expected;
  } cases[] = {
      {"AT", "OK"},
      {"at", "OK"},
      {"xyzAT", "OK"},  // noise before AT is skipped
      {"hello", "-"},   // no AT: not a command
      {"", "-"},
      {"ATE0Q0V1X4", "OK"},
      {"AT E1 Q0", "OK"},
      {"ATX5", "ERROR"},
      {"ATE2", "ERROR"},
      {"ATJ", "ERROR"},
      {"AT\\N3", "ERROR"},
      {"ATS7=30S7?", "text(030) OK"},
      {"ATS0?", "text(000) OK"},
      {"ATS12?", "text(050) OK"},
      {"ATS2?", "text(043) OK"},
      {"ATS99=1", "ERROR"},
      {"ATS7=256", "ERROR"},
      {"ATS7=99999", "ERROR"},
      {"ATS7", "OK"},
      {"ATS12 ?", "text(050) OK"},  // "?" and "=" alone act on the register S last named
      {"ATS7 =30 ?", "text(030) OK"},
      {"ATS7?=20?", "text(050) text(020) OK"},
      {"AT?", "text(000) OK"},
      {"ATS7 =256", "ERROR"},
      {"ATH", "hangup OK"},
      {"ATH0", "hangup OK"},
      {"ATH1", "OK"},
      {"ATH2", "ERROR"},
      {"ATZ", "reset OK"},
      {"ATZ&C1&D2", "reset OK"},
      {"AT&F", "OK"},
      {"AT&C0&C1&D0&D1&D2&D3", "OK"},
      {"AT&D4", "ERROR"},
      {"AT&K3&W&Y0", "OK"},
      {"AT&", "ERROR"},
      {"AT&Q", "ERROR"},
      {"ATI0", "text(28800) OK"},
      {"ATI3", "text(Korv built-in modem) OK"},
      {"ATI10", "ERROR"},
      {"ATL2M0", "OK"},
      {"ATL4", "ERROR"},
      {"ATO", "online -"},
      {"ATDT bbs.example.org:2323", "dial(bbs.example.org:2323) -"},
      {"atdp 555-1234", "dial(555-1234) -"},
      {"ATD127.0.0.1", "dial(127.0.0.1) -"},
      {"ATDL", "dial(last.example:23) -"},
      {"ATD", "NO CARRIER"},
      {"ATDT", "NO CARRIER"},
      {"ATA", "NO CARRIER"},
      {"ATE1X9", "ERROR"},
      {"ATS7=10H0Z", "hangup reset OK"},
  };
  for (const Case& c : cases) {
    ModemProfile profile;
    EXPECT_EQ(describe(runCommandLine(c.line, profile, "last.example:23")), c.expected) << c.line;
  }
}

TEST(ModemCommands, SettingsChangeAndResetRestoresTheFactoryProfile) {
  ModemProfile p;
  EXPECT_EQ(runCommandLine("ATE0Q1V0X2&C0&D3S7=20S12=10", p, "").result, ModemResult::kOk);
  EXPECT_FALSE(p.echo);
  EXPECT_TRUE(p.quiet);
  EXPECT_FALSE(p.verbose);
  EXPECT_EQ(p.resultSet, 2);
  EXPECT_EQ(p.carrierMode, 0);
  EXPECT_EQ(p.dtrMode, 3);
  EXPECT_EQ(p.answerWaitSeconds(), 20);
  EXPECT_EQ(p.guardTimeFiftieths(), 10);
  EXPECT_EQ(runCommandLine("ATZ", p, "").result, ModemResult::kOk);
  ModemProfile factory;
  EXPECT_TRUE(p.echo && !p.quiet && p.verbose && p.carrierMode == 1 && p.dtrMode == 2);
  EXPECT_EQ(p.s, factory.s);
  EXPECT_EQ(runCommandLine("ATDL", p, "").result, ModemResult::kError);  // nothing to redial
  // Commands before an error on the line stay done.
  EXPECT_EQ(runCommandLine("ATE0J", p, "").result, ModemResult::kError);
  EXPECT_FALSE(p.echo);
  EXPECT_EQ(runCommandLine("AT" + std::string(300, 'E'), p, "").result, ModemResult::kError);
}

// Command mode through the modem's line side (no call made).
class ModemCommandMode : public ::testing::Test {
 protected:
  ModemCommandMode() : machine(dir.path()), modem(machine) {}
  std::string type(std::string_view bytes) {
    for (char c : bytes) modem.transmit(static_cast<uint8_t>(c));
    modem.service(machine.nowMicros(), false);
    std::string got;
    uint8_t b = 0;
    while (modem.receive(b, true)) got.push_back(static_cast<char>(b));
    return got;
  }
  TempDir dir;
  SimMachine machine;
  Modem modem;
};

TEST_F(ModemCommandMode, EchoEditingAndResultFormats) {
  struct Case {
    const char* typed;
    const char* answer;
  } cases[] = {
      {"AT\r", "AT\r\r\nOK\r\n"},
      {"ATX\bE1\r", "ATX\bE1\r\r\nOK\r\n"},  // Backspace took the X back
      {"ATQ\r", "ATQ\r\r\nOK\r\n"},
      {"ATJ\r", "ATJ\r\r\nERROR\r\n"},
      {"ATS7?\r", "ATS7?\r\r\n050\r\n\r\nOK\r\n"},
      {"\r", "\r"},                           // an empty line is no command
      {"ATV0\r", "ATV0\r0\r"},
      {"ATS7?\r", "ATS7?\r050\r\n0\r"},
      {"ATJ\r", "ATJ\r4\r"},
      {"ATDT\r", "ATDT\r3\r"},
      {"ATE0V1\r", "ATE0V1\r\r\nOK\r\n"},
      {"AT\r", "\r\nOK\r\n"},
      {"ATQ1\r", ""},
      {"ATJ\r", ""},
      {"ATQ0\r", "\r\nOK\r\n"},
      {"ATO\r", "\r\nNO CARRIER\r\n"},  // no call to go back to
  };
  for (const Case& c : cases) EXPECT_EQ(type(c.typed), c.answer) << c.typed;
  EXPECT_FALSE(modem.modemLines().dcd);  // &C1: no call, no carrier
  EXPECT_EQ(type("AT&C0\r"), "\r\nOK\r\n");
  EXPECT_TRUE(modem.modemLines().dcd);
}

TEST_F(ModemCommandMode, GarbageAndEndlessLinesStayBounded) {
  std::string noise;
  for (int i = 0; i < 100000; ++i) noise.push_back(static_cast<char>((i * 131 + 7) & 0xFF) == '\r' ? 'x' : static_cast<char>((i * 131 + 7) & 0xFF));
  (void)type("ATE0\r");
  std::string answer = type(noise);
  EXPECT_EQ(answer, "");                   // no carriage return in it: still one line
  EXPECT_EQ(type("\r"), "\r\nERROR\r\n");  // far over the line limit
  EXPECT_EQ(type("AT" + std::string(100000, 'A') + "\r"), "\r\nERROR\r\n");
  EXPECT_EQ(type("AT\r"), "\r\nOK\r\n");
}

}  // namespace
}  // namespace korv
