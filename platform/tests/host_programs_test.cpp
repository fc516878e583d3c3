// Child programs on the host: the program map's translations, and real starts through the host
// machine (DOS errors, exit codes, the current directory first).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "platform/host/host_machine.h"
#include "platform/host/host_process.h"
#include "platform/machine_config.h"
#include "platform/sim/sim_machine.h"

namespace korv {
namespace {

// Stands in for the script text generated for a batch file, so those rows check the words around
// the script and not its wording.
constexpr const char* kAnyScript = "<script>";

// One DOS command line and the host command it should become. An empty directory means that the
// translation asks for no directory of its own.
struct MapCase {
  const char* name;
  const char* commandLine;
  std::vector<std::string> argv;  // empty: not in the map
  std::string directory = {};
};

TEST(HostPrograms, MapTranslatesTheDosCommandLines) {
  TempDir dir;
  dir.write("korvtemp.bat", "@echo off\r\nprompt x$_$p$g\r\nC:\\COMMAND.COM\r\nCD C:\\TERM\r\nC:\r\n");
  dir.write("aproto.bat", "rz \"$2\"\n");
  MachineConfig config;
  // Configured words come first and the DOS words follow, so "hs --line" with "-p1 FILE" gives
  // four words. An entry with nothing after the equals sign removes the program.
  config.parse("program.PKZIP.EXE = myzip -9\nprogram.TASY.EXE = \nprogram.HSLINK.EXE = hs --line\n");
  // The map asks this table instead of the real environment, so the results do not depend on who
  // runs the test. VISUAL holds an argument as well, to show that it is split into words.
  std::map<std::string, std::string> env = {{"COMSPEC", "C:\\COMMAND.COM"}, {"SHELL", "/bin/zsh"},
                                            {"VISUAL", "myedit -x"}};
  ProgramMap map(config, "/opt/korv/bin", [&env](const std::string& n) { return env.count(n) ? env[n] : ""; });
  ProgramMap::Paths paths;
  // DOS names become host paths: here "\" to "/" under the temporary directory for relative names.
  paths.resolve = [&dir](std::string_view name) {
    std::string out(name);
    for (char& c : out) {
      if (c == '\\') c = '/';
    }
    if (out.size() > 1 && out[1] == ':') return out.substr(2);
    std::string lower = out;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // An existing lower-case file wins, so KORVTEMP.BAT finds korvtemp.bat. Other names keep their
    // case, so NAME.QWK is expected unchanged behind the directory.
    return dir.exists(lower) ? dir.file(lower) : dir.file(out);
  };
  // Gives the same two files whatever the mask, so each row that sends *.TXT expects A.TXT and
  // B.TXT without such files having to exist.
  paths.expand = [&dir](std::string_view) { return std::vector<std::string>{dir.file("A.TXT"), dir.file("B.TXT")}; };
  map.setPaths(paths);
  std::string d = dir.path() + "/";

  // A known program with a request that cannot be carried out, such as DSZ with "help" or a Kermit
  // send without files, becomes "false", a command that starts and fails. A program outside the
  // map gives no command at all. For "rx" the one path is divided: /DL is the directory to run in
  // and FILE.TXT the argument.
  const MapCase cases[] = {
      {"KORVCFG.EXE", "", {"/opt/korv/bin/korvcfg"}},
      {"ringbook.exe", "/Q 12", {"/opt/korv/bin/ringbook", "/Q", "12"}},
      {"RINGBOOK", "/F", {"/opt/korv/bin/ringbook", "/F"}},  // without its extension
      {"PKUNZIP.EXE", "-o NAME.QWK", {"unzip", "-o", d + "NAME.QWK"}},
      {"PKUNZIP.EXE", "-d PACK.ZIP C:\\DL\\ *.TXT", {"unzip", "-C", d + "PACK.ZIP", "*.TXT", "-d", "/DL/"}},
      {"PKZIP.EXE", "NAME.REP NAME.MSG", {"myzip", "-9", "NAME.REP", "NAME.MSG"}},  // configured
      {"SCRIBER.EXE", "MESSAGE /QWK", {"myedit", "-x", d + "MESSAGE"}},
      {"SCRIBER.EXE", "", {"myedit", "-x"}},
      {"DSZ.COM", " port 1 rz C:\\DL\\", {"rz", "-R"}, "/DL/"},
      {"DSZ.COM", "port 2 rb C:\\DL\\", {"rz", "-R", "--ymodem"}, "/DL/"},
      {"DSZ.COM", "port 1 rx C:\\DL\\FILE.TXT", {"rz", "-R", "--xmodem", "FILE.TXT"}, "/DL"},
      {"DSZ.COM", "portx 2f8,3 speed 38400 sz FILE.ZIP", {"sz", d + "FILE.ZIP"}},
      {"DSZ.COM", "port 1 sz *.TXT", {"sz", d + "A.TXT", d + "B.TXT"}},
      {"DSZ.COM", "port 1 sx ONE.TXT", {"sz", "--xmodem", d + "ONE.TXT"}},
      {"DSZ.COM", "port 1 help", {"false"}},
      {"PCKERMIT.EXE", "-l COM2 -r C:\\DL\\", {"gkermit", "-X", "-i", "-r"}, "/DL/"},
      {"PCKERMIT.EXE", "-l COM1 -s FILE.ZIP", {"gkermit", "-X", "-i", "-s", d + "FILE.ZIP"}},
      {"PCKERMIT.EXE", "-l COM1 -s *.TXT", {"gkermit", "-X", "-i", "-s", d + "A.TXT", d + "B.TXT"}},
      {"PCKERMIT.EXE", "-l COM1 -s", {"false"}},
      {"MPT.EXE", "P1 R C:\\DL\\", {}},  // DOS-only protocol programs have no counterpart
      {"C:\\COMMAND.COM", "", {"/bin/zsh"}},
      {"COMMAND.COM", "/C echo hi", {"/bin/sh", "-c", "echo hi"}},
      // Batch files go through the command interpreter (batch_file.h); its script is argv[2].
      {"C:\\COMMAND.COM", "/C KORVTEMP.BAT", {"/bin/sh", "-c", kAnyScript, "KORVTEMP.BAT"}},
      {"C:\\COMMAND.COM", "/c APROTO.BAT 1 RC:\\DL\\ x", {"/bin/sh", "-c", kAnyScript, "APROTO.BAT", "1", "RC:\\DL\\", "x"}},
      {"HSLINK.EXE", "-p1 FILE", {"hs", "--line", "-p1", "FILE"}},
      {"TASY.EXE", "1 R", {}},  // taken out of the map by an empty entry
      {"NOSUCH.EXE", "", {}},
  };
  for (const MapCase& c : cases) {
    std::optional<HostCommand> got = map.translate(c.name, c.commandLine);
    // Nothing more can be compared when no command is expected, and reading argv of an empty
    // result would be an error.
    if (c.argv.empty()) {
      EXPECT_FALSE(got.has_value()) << c.name;
      continue;
    }
    ASSERT_TRUE(got.has_value()) << c.name << " " << c.commandLine;
    // Both lists need a third word before it is replaced; if the translation is too short, the
    // comparison below reports it instead of the test reading past the end.
    if (c.argv.size() > 2 && c.argv[2] == kAnyScript && got->argv.size() > 2) got->argv[2] = kAnyScript;
    std::string rz = got->argv.front();
    // The transfer programs may be found under a longer name or path, so only the last two letters
    // count: both "lrz" and "/usr/bin/rz" become "rz".
    if (c.argv.front() == "rz" || c.argv.front() == "sz") got->argv.front() = rz.substr(rz.size() - 2);
    EXPECT_EQ(got->argv, c.argv) << c.name << " " << c.commandLine;
    EXPECT_EQ(got->directory, c.directory) << c.name << " " << c.commandLine;
  }
}

TEST(HostPrograms, SplitCommandLine) {
  EXPECT_EQ(splitCommandLine("  a  b\tc "), (std::vector<std::string>{"a", "b", "c"}));
  // Quotes keep the blank inside a word, an empty pair still makes a word, and a backslash is an
  // ordinary character, as DOS paths need.
  EXPECT_EQ(splitCommandLine("\"C:\\My Files\\x\" \"\" y"), (std::vector<std::string>{"C:\\My Files\\x", "", "y"}));
  EXPECT_TRUE(splitCommandLine("   ").empty());
}

// A host machine in pipeline mode on throw-away descriptors, working in a temporary directory.
class HostRunProgram : public ::testing::Test {
 protected:
  // EXPECT is used because the ASSERT macros return from the function, which a constructor does
  // not allow.
  HostRunProgram() {
    int in[2], out[2];
    EXPECT_EQ(::pipe(in), 0);
    EXPECT_EQ(::pipe(out), 0);
    // The test keeps the far ends of both pipes. While this write end is open, the machine's input
    // is merely quiet; closed, it would read as end of file.
    inWrite_ = in[1];
    outRead_ = out[0];
    ::fcntl(outRead_, F_SETFL, O_NONBLOCK);
    char arg0[] = "korvtest";
    char* argv[] = {arg0, nullptr};
    machine_ = std::make_unique<HostMachine>(1, argv, HostIo{in[0], out[1]});
    inRead_ = in[0];
    outWrite_ = out[1];
    machine_->files().setCurrentHostDirectory(dir_.path());
  }
  ~HostRunProgram() override {
    // The machine goes first, so that its descriptors are still open while it shuts down.
    machine_.reset();
    for (int fd : {inRead_, inWrite_, outRead_, outWrite_}) ::close(fd);
  }
  // Writes a shell script under a DOS-like name. Passing mode 0644 makes a file that is present
  // but cannot be executed.
  void script(const std::string& name, const std::string& body, mode_t mode = 0755) {
    dir_.write(name, "#!/bin/sh\n" + body + "\n");
    ::chmod(dir_.file(name).c_str(), mode);
  }
  TempDir dir_;
  std::unique_ptr<HostMachine> machine_;
  int inRead_ = -1, inWrite_ = -1, outRead_ = -1, outWrite_ = -1;
};

TEST_F(HostRunProgram, RunProgramErrorsAndExitCodes) {
  script("runme.exe", "exit 7");
  script("tool.exe", "exit 0", 0644);
  // Writes down its arguments and working directory for the check at the end. Its exit code 3 also
  // shows that this script ran and not the map's unzip.
  script("pkunzip.exe", "echo \"$@\" > unzip-args.txt; pwd >> unzip-args.txt; exit 3");
  // A DOS program left in the directory that cannot run here: the map's counterpart runs instead.
  script("COMMAND.COM", "exit 99", 0644);
  // The wanted pair is the DOS error, then the exit code. Error 2 is file not found and 5 is
  // access denied. A child killed by a signal counts as started, with 128 plus the signal number
  // as its exit code: 128 + 9 = 137.
  struct Case {
    const char* name;
    const char* commandLine;
    ProgramResult want;
  } cases[] = {
      {"NOSUCH.EXE", "", {2, 0}},
      {"TOOL.EXE", "", {5, 0}},                  // in the current directory, not executable
      {"RUNME.EXE", "", {0, 7}},                 // found whatever the case, exit code passed through
      {"PKUNZIP.EXE", "-o PACKET.QWK", {0, 3}},  // the current directory wins over the map
      {"COMMAND.COM", "/C exit 4", {0, 4}},      // the map's shell, not the file that cannot run
      {"COMMAND.COM", "/C kill -9 $$", {0, 137}},
  };
  for (const Case& c : cases) {
    ProgramResult got = machine_->runProgram(c.name, c.commandLine);
    EXPECT_EQ(got.dosError, c.want.dosError) << c.name;
    EXPECT_EQ(got.exitCode, c.want.exitCode) << c.name;
  }
  // The child ran in the machine's current directory with the DOS command line as its words.
  EXPECT_EQ(dir_.read("unzip-args.txt"), "-o PACKET.QWK\n" + dir_.path() + "\n");
}

TEST_F(HostRunProgram, EditorGetsTheFileWithoutTheSwitchesAndTheEnvironmentIsSet) {
  // Each argument goes on a line of its own, so a leftover /QWK would show up as an extra line.
  // The last line holds the two variables as the child sees them.
  script("edit.sh", "for a in \"$@\"; do echo \"$a\"; done > editor-args.txt; echo \"$COMSPEC|$PROMPT\" >> editor-args.txt");
  ::setenv("VISUAL", dir_.file("edit.sh").c_str(), 1);
  // The lower-case name is on disk while the command says MESSAGE, so the editor must be given the
  // path as it really is.
  dir_.write("message", "x");
  ProgramResult got = machine_->runProgram("SCRIBER.EXE", "MESSAGE /QWK");
  ::unsetenv("VISUAL");
  EXPECT_EQ(got.dosError, 0);
  // The wanted values come from the machine itself, so the test does not fix their wording. The
  // checks that they are not empty keep two missing values from passing as equal.
  std::string comspec = machine_->environment("COMSPEC"), prompt = machine_->environment("PROMPT");
  EXPECT_FALSE(comspec.empty());
  EXPECT_FALSE(prompt.empty());
  EXPECT_EQ(dir_.read("editor-args.txt"), dir_.file("message") + "\n" + comspec + "|" + prompt + "\n");
}

// A serial line for a transfer program: what the remote sent, and what the child wrote back.
class RecordingLine : public ChildLine {
 public:
  explicit RecordingLine(std::string received) : received_(std::move(received)) {}
  void fromChild(const uint8_t* data, size_t size) override { sent.append(reinterpret_cast<const char*>(data), size); }
  // Hands out at most capacity bytes and removes them, so a long text is delivered over several
  // calls, in order and without repeats. Once all is taken it returns 0.
  size_t toChild(uint8_t* data, size_t capacity) override {
    size_t n = std::min(capacity, received_.size());
    std::copy(received_.begin(), received_.begin() + static_cast<long>(n), data);
    received_.erase(0, n);
    return n;
  }
  std::string sent;

 private:
  std::string received_;
};

TEST_F(HostRunProgram, ChildOnTheLineTalksThroughItsStandardInputAndOutput) {
  // The newline is needed because the shell's read ends at it; the child then answers with the
  // same word, which proves both directions.
  RecordingLine line("ZRQINIT\n");
  RunOptions options;
  options.line = &line;
  ProgramResult got = machine_->runProgram("COMMAND.COM", "/C read x; echo \"got $x\"; exit 6", options);
  EXPECT_EQ(got.dosError, 0);
  EXPECT_EQ(got.exitCode, 6);
  EXPECT_EQ(line.sent, "got ZRQINIT\n");
}

TEST(HostProcess, RunHostCommandReportsTheStart) {
  TempDir dir;
  // The start is reported in DOS error codes: 2 for a program that is not found, 3 for a working
  // directory that does not exist.
  EXPECT_EQ(runHostCommand(HostCommand{{"no-such-program-anywhere"}, {}}, dir.path()).dosError, 2);
  EXPECT_EQ(runHostCommand(HostCommand{{"/bin/sh", "-c", "exit 9"}, {}}, dir.path()).exitCode, 9);
  EXPECT_EQ(runHostCommand(HostCommand{{"/bin/sh", "-c", "exit 0"}, {}}, dir.file("missing")).dosError, 3);
  // The literal is split because E is a hex digit and would be taken into the escape. The file
  // begins like an ELF program but is not one, and it is made executable so that the start fails
  // on its format, error 11, and not on permission.
  dir.write("data.bin", "\x7f" "ELF garbage");
  ::chmod(dir.file("data.bin").c_str(), 0755);
  EXPECT_EQ(runHostCommand(HostCommand{{dir.file("data.bin")}, {}}, dir.path()).dosError, 11);
  // The child compares the variable itself, so its exit code tells whether the extra environment
  // reached it.
  ProgramResult env = runHostCommand(HostCommand{{"/bin/sh", "-c", "test \"$KORV_X\" = yes"}, {}}, dir.path(), {{"KORV_X", "yes"}});
  EXPECT_EQ(env.exitCode, 0);
}

}  // namespace
}  // namespace korv
