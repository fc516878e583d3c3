// The Debian package as cpack makes it from this build: its control fields, its files, the
// libraries it declares against those the programs need, and the programs run from a fresh root
// it was installed into.
#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/sim/sim_machine.h"

namespace korv {
namespace {

const char* const kPrograms[] = {"korvalin", "korvqwk", "ringbook", "korvcfg", "korvfast", "korvstat"};

struct Ran {
  int status = -1;
  std::string out;
};

// Runs a shell command; standard output and error together.
Ran run(const std::string& command) {
  Ran result;
  if (FILE* pipe = ::popen((command + " 2>&1").c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, n);
    int status = ::pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  return result;
}

std::vector<std::string> words(const std::string& text, const char* separators) {
  std::vector<std::string> out;
  size_t at = 0;
  while ((at = text.find_first_not_of(separators, at)) != std::string::npos) {
    size_t end = text.find_first_of(separators, at);
    out.push_back(text.substr(at, end - at));
    at = end;
  }
  return out;
}

class Package : public ::testing::Test {
 protected:
  void SetUp() override {
    if (run("command -v dpkg-deb").status != 0) GTEST_SKIP() << "dpkg-deb is not installed";
    Ran made = run(std::string("cd ") + dir_.path() + " && '" KORV_CPACK "' -G DEB -B " + dir_.path() +
                   " --config " KORV_BUILD_DIR "/CPackConfig.cmake");
    ASSERT_EQ(made.status, 0) << made.out;
    Ran found = run("ls " + dir_.path() + "/*.deb");
    ASSERT_EQ(found.status, 0) << found.out;
    deb_ = words(found.out, "\n").front();
  }
  std::string field(const std::string& name) {
    Ran value = run("dpkg-deb -f " + deb_ + " " + name);
    return value.out.substr(0, value.out.find_last_not_of('\n') + 1);
  }

  TempDir dir_;
  std::string deb_;
};

TEST_F(Package, ControlFieldsFilesAndDependencies) {
  EXPECT_EQ(field("Package"), "korvalin");
  EXPECT_EQ(field("Version"), KORV_VERSION);
  EXPECT_EQ(field("Architecture"), words(run("dpkg --print-architecture").out, "\n").front());
  EXPECT_EQ(field("Section"), "comm");
  EXPECT_FALSE(field("Maintainer").empty());
  EXPECT_NE(field("Description").find("bulletin-board"), std::string::npos);
  std::set<std::string> depends;
  for (const std::string& entry : words(field("Depends"), ",")) depends.insert(words(entry, " (").front());
  for (const char* wanted : {"libtelnet2", "libsdl2-2.0-0", "lrzsz", "unzip", "zip"}) {
    EXPECT_TRUE(depends.count(wanted)) << wanted << " in " << field("Depends");
  }

  std::string files = run("dpkg-deb -c " + deb_).out;
  std::vector<std::string> expected;
  for (const char* program : kPrograms) {
    expected.push_back(std::string("./usr/bin/") + program);
    expected.push_back(std::string("./usr/share/man/man1/") + program + ".1");
  }
  for (const char* other : {"./usr/share/man/man5/korvmach.cfg.5", "./usr/lib/korvalin/demoboard",
                            "./usr/share/doc/korvalin/examples/README.demoboard",
                            "./usr/share/doc/korvalin/examples/korvmach.cfg",
                            "./usr/share/doc/korvalin/examples/phonebook.txt",
                            // The help screen and the keyword search's files, where korvalin looks
                            // for them beside /usr/bin.
                            "./usr/share/korvalin/KORVHELP.SCN", "./usr/share/korvalin/KEYWORDS.SCN",
                            "./usr/share/korvalin/KEYWORDS.DAT"}) {
    expected.push_back(other);
  }
  for (const std::string& path : expected) EXPECT_NE(files.find(" " + path + "\n"), std::string::npos) << path;
  EXPECT_EQ(files.find("/tests/"), std::string::npos) << "test programs in the package";

  // Every library a program is linked against comes from a package the control file names (the
  // sanitizers' run-time libraries of a sanitizer build aside).
  ASSERT_EQ(run("dpkg-deb -x " + deb_ + " " + dir_.path() + "/root").status, 0);
  for (const char* program : kPrograms) {
    std::string binary = dir_.path() + "/root/usr/bin/" + program;
    for (const std::string& line : words(run("objdump -p " + binary + " | grep NEEDED").out, "\n")) {
      std::string library = words(line, " ").back();
      if (library.starts_with("libasan") || library.starts_with("libubsan")) continue;
      std::string owners = run("dpkg -S '*/" + library + "'").out;
      bool declared = false;
      for (const std::string& owner : words(owners, "\n")) {
        declared |= depends.count(owner.substr(0, owner.find_first_of(":"))) != 0;
      }
      EXPECT_TRUE(declared) << program << " needs " << library << " from " << owners;
    }
  }
}

// Installed by dpkg into a root of its own (or, where dpkg cannot do that here, unpacked into one),
// the programs start from there and find each other: korvalin shows its options.
TEST_F(Package, TheProgramsRunFromAFreshRoot) {
  std::string root = dir_.path() + "/fresh";
  for (const char* sub : {"", "/var", "/var/lib", "/var/lib/dpkg", "/var/lib/dpkg/info", "/var/lib/dpkg/updates",
                          "/var/lib/dpkg/triggers"}) {
    ASSERT_EQ(::mkdir((root + sub).c_str(), 0755), 0) << sub;
  }
  run("touch " + root + "/var/lib/dpkg/status " + root + "/var/lib/dpkg/available");
  // The fresh root has none of the libraries and programs the package depends on: they are the
  // host's, so dpkg is told not to insist.
  Ran installed = run("dpkg --root=" + root + " --force-depends --force-not-root --log=/dev/null -i " + deb_);
  if (installed.status != 0) {
    std::cout << "dpkg cannot install into a root here, unpacking instead:\n" << installed.out;
    ASSERT_EQ(run("dpkg-deb -x " + deb_ + " " + root).status, 0);
  } else {
    EXPECT_NE(run("dpkg --root=" + root + " -s korvalin").out.find("Status: install ok installed"), std::string::npos);
  }
  std::string work = dir_.path() + "/work";
  ASSERT_EQ(::mkdir(work.c_str(), 0755), 0);
  Ran version = run("cd " + work + " && " + root + "/usr/bin/korvalin --version </dev/null");
  EXPECT_EQ(version.status, 0) << version.out;
  EXPECT_NE(version.out.find(KORV_VERSION), std::string::npos) << version.out;
  Ran help = run("cd " + work + " && " + root + "/usr/bin/korvalin '/?' </dev/null");
  EXPECT_EQ(help.status, 0) << help.out;
  EXPECT_NE(help.out.find("Korvalin Plus Command Line Options"), std::string::npos) << help.out;
  Ran usage = run("cd " + work + " && " + root + "/usr/bin/korvstat 1 missing.log </dev/null");
  EXPECT_EQ(usage.status, 2) << usage.out;
  EXPECT_NE(usage.out.find("Usage: KORVSTAT"), std::string::npos) << usage.out;
}

}  // namespace
}  // namespace korv
