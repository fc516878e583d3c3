// Alt-E in the terminal on the real machine, with a stand-in editor that records its arguments:
// the editor found through $VISUAL, through $EDITOR, through a program.SCRIBER.EXE entry of the
// machine configuration, and as a SCRIBER.EXE program file in the current directory.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "config/settings.h"
#include "core/terminal.h"
#include "platform/host/host_machine.h"
#include "platform/sim/sim_machine.h"

namespace korv {
namespace {

constexpr const char* kEditorVariables[] = {"KORV_MACHINE_CONFIG", "VISUAL", "EDITOR", "KORV_PROGRAM_SCRIBER_EXE",
                                            "XDG_CONFIG_HOME"};

// The machine configuration and editor variables of whoever runs the tests stay out.
struct CleanEnvironment {
  explicit CleanEnvironment(const TempDir& home) {
    for (const char* name : kEditorVariables) ::unsetenv(name);
    const char* old = ::getenv("HOME");
    if (old != nullptr) oldHome = old;
    ::setenv("HOME", home.path().c_str(), 1);
    ::setenv("KORV_MACHINE_CONFIG", home.file("none.cfg").c_str(), 1);
  }
  ~CleanEnvironment() {
    for (const char* name : kEditorVariables) ::unsetenv(name);
    ::setenv("HOME", oldHome.c_str(), 1);
  }
  std::string oldHome;
};

void writeScript(const TempDir& dir, const std::string& name, const std::string& body) {
  dir.write(name, "#!/bin/sh\n" + body + "\n");
  ::chmod(dir.file(name).c_str(), 0755);
}

// Starts the terminal in `dir` on a host machine whose standard input has ended, and gives it
// Alt-E with `typed` at its question.
void editOnHost(const TempDir& dir, const std::string& typed) {
  int in[2], out[2];
  ASSERT_EQ(::pipe(in), 0);
  ASSERT_EQ(::pipe(out), 0);
  ::fcntl(out[1], F_SETFL, O_NONBLOCK);
  ::close(in[1]);
  {
    char arg0[] = "korvalin";
    char* argv[] = {arg0, nullptr};
    HostMachine machine(1, argv, HostIo{in[0], out[1]});
    machine.files().setCurrentHostDirectory(dir.path());
    runGuarded(machine, [&] {
      Terminal terminal(machine);
      terminal.startUp();
      machine.keyboard().push(Key{0, scan::altLetter('E')});
      for (char c : typed + "\r") machine.keyboard().pushChar(static_cast<uint8_t>(c));
      terminal.hotkeys.keyboardStep();
      return 0;
    });
  }
  for (int fd : {in[0], out[0], out[1]}) ::close(fd);
}

// Whichever way the editor is found, it gets the host path of the file that is there (typed in
// capitals, stored in lower case), and nothing else: no DOS switch.
TEST(HostEditor, AltEGivesTheEditorTheFileThatExists) {
  enum class Way { visual, editor, configured, programFile };
  for (Way way : {Way::visual, Way::editor, Way::configured, Way::programFile}) {
    const int w = static_cast<int>(way);
    TempDir home, dir, tools;
    CleanEnvironment clean(home);
    const std::string editor =
        "printf '%s\\n' \"$@\" > '" + tools.file("args") + "'; printf 'edited\\r\\n' >> \"$1\"";
    writeScript(tools, "edit", editor);
    if (way == Way::visual) ::setenv("VISUAL", tools.file("edit").c_str(), 1);
    if (way == Way::editor) ::setenv("EDITOR", tools.file("edit").c_str(), 1);
    if (way == Way::configured) {
      home.write("korvmach.cfg", "program.SCRIBER.EXE = " + tools.file("edit") + "\n");
      ::setenv("KORV_MACHINE_CONFIG", home.file("korvmach.cfg").c_str(), 1);
    }
    if (way == Way::programFile) writeScript(dir, "SCRIBER.EXE", editor);
    Settings settings = newConfigSettings(1);
    settings.modemInit = "ATZ";
    dir.write(kSettingsFileName, formatSettings(settings));
    dir.write("notes.txt", "a note\r\n");

    editOnHost(dir, "NOTES.TXT");
    ASSERT_TRUE(tools.exists("args")) << "the editor did not run, way " << w;
    EXPECT_EQ(tools.read("args"), dir.file("notes.txt") + "\n") << w;
    EXPECT_EQ(dir.read("notes.txt"), "a note\r\nedited\r\n") << w;
    EXPECT_FALSE(dir.exists("NOTES.TXT")) << w;
  }
}

}  // namespace
}  // namespace korv
