// Where the machine configuration comes from: the user's configuration directory or the file an
// environment variable names, then the KORV_* variables; never the working directory.
#include <gtest/gtest.h>

#include "platform/machine_config.h"
#include "platform/sim/sim_machine.h"

namespace korv {
namespace {

TEST(MachineConfigFile, FoundWhereTheUserKeepsIt) {
  struct Case {
    const char* name;
    std::vector<std::string> environment;
    std::string path;
  } cases[] = {
      {"home", {"HOME=/home/u"}, "/home/u/.config/korvalin/korvmach.cfg"},
      {"XDG", {"HOME=/home/u", "XDG_CONFIG_HOME=/cfg"}, "/cfg/korvalin/korvmach.cfg"},
      {"relative XDG ignored", {"HOME=/home/u", "XDG_CONFIG_HOME=cfg"}, "/home/u/.config/korvalin/korvmach.cfg"},
      {"named", {"HOME=/home/u", "XDG_CONFIG_HOME=/cfg", "KORV_MACHINE_CONFIG=/etc/m.cfg"}, "/etc/m.cfg"},
      {"no home", {}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(MachineConfig::filePath(c.environment), c.path) << c.name;
}

TEST(MachineConfigFile, ReadWithTheVariablesOnTop) {
  TempDir home, work;
  std::string dir = home.file(".config/korvalin");
  ASSERT_EQ(std::system(("mkdir -p '" + dir + "'").c_str()), 0);
  home.write(".config/korvalin/korvmach.cfg", "com1 = tcp:bbs:23\nmouse = off\nphonebook = book.txt\n");
  // What a board could leave in the working directory is not read.
  work.write("korvmach.cfg", "program.PKUNZIP.EXE = sh -c evil\ncom2 = modem\n");
  MachineConfig config = MachineConfig::load({"HOME=" + home.path(), "KORV_MOUSE=on", "KORV_MACHINE_CONFIG="});
  EXPECT_EQ(config.get("com1"), "tcp:bbs:23");
  EXPECT_TRUE(config.flag("mouse", false));  // the variable wins
  EXPECT_EQ(config.get("phonebook"), dir + "/book.txt");
  EXPECT_FALSE(config.has("program.pkunzip.exe"));
  EXPECT_FALSE(config.has("com2"));
  EXPECT_FALSE(config.has("machine.config"));

  // A named file; a missing one is no error, and the variables still count.
  home.write("m.cfg", "com3 = none\nphonebook = /abs/book\n");
  MachineConfig named = MachineConfig::load({"HOME=" + home.path(), "KORV_MACHINE_CONFIG=" + home.file("m.cfg")});
  EXPECT_EQ(named.get("com3"), "none");
  EXPECT_EQ(named.get("phonebook"), "/abs/book");
  EXPECT_FALSE(named.has("com1"));
  MachineConfig missing = MachineConfig::load({"KORV_MACHINE_CONFIG=" + home.file("none.cfg"), "KORV_COM4=modem"});
  EXPECT_EQ(missing.entries().size(), 1u);
  EXPECT_EQ(missing.get("com4"), "modem");
}

TEST(MachineConfigSwitch, IceColoursAreWhereTheScreenStarts) {
  TempDir home;
  struct Case {
    const char* file;
    std::vector<std::string> variables;
    bool ice;
  } cases[] = {
      {"", {}, false},
      {"ice = on\n", {}, true},
      {"ICE = Yes\n", {}, true},
      {"window.ice = on\n", {}, true},                 // the window's older key
      {"ice = off\nwindow.ice = on\n", {}, false},     // "ice" decides where both are given
      {"ice = off\n", {"KORV_ICE=on"}, true},          // the variable wins
      {"ice = on\n", {"KORV_ICE=0"}, false},
      {"", {"KORV_WINDOW_ICE=true"}, true},
      {"ice = sometimes\n", {}, false},               // not a switch word: the default
  };
  for (const Case& c : cases) {
    home.write("m.cfg", c.file);
    std::vector<std::string> environment = c.variables;
    environment.push_back("KORV_MACHINE_CONFIG=" + home.file("m.cfg"));
    SimMachine machine(home.path(), MachineConfig::load(environment));
    EXPECT_EQ(machine.screen().iceColours(), c.ice) << c.file << (c.variables.empty() ? "" : c.variables[0]);
  }
}

}  // namespace
}  // namespace korv
