// The program map's command interpreter: batch lines as the shell runs them, and batch files
// (korvtemp.bat among them) run by a real /bin/sh through the map.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/batch_file.h"
#include "platform/host/host_machine.h"
#include "platform/sim/sim_machine.h"

namespace korv {
namespace {

// The path function stands in for a machine's drive mapping: it turns backslashes round and drops
// a drive letter, so C:\TERM becomes /TERM and sub\dir becomes sub/dir. The size check keeps a
// one-letter name from being read past its end.
BatchContext context(std::string shell = "/bin/sh") {
  return BatchContext{"C:\\COMMAND.COM", std::move(shell), [](std::string_view dos) {
                        std::string host(dos);
                        for (char& c : host) c = c == '\\' ? '/' : c;
                        return host.size() > 1 && host[1] == ':' ? host.substr(2) : host;
                      }};
}

// Compares only the generated text; no shell runs here. The expected scripts fix the quoting
// rules: %1 becomes a quoted "${1}", a parameter inside single quotes closes and reopens them
// around itself, %%done gives %done, and a lone %x stays as it is.
TEST(BatchFile, LinesAsTheShellRunsThem) {
  struct Case {
    const char* batch;
    std::string script;
    // Rows that leave this out use /bin/sh; the others show that the way the prompt is passed
    // depends on which shell is started.
    std::string shell = "/bin/sh";
  } cases[] = {
      {"@echo off\r\nREM name\r\n:: note\r\n:label\r\nC:\r\n", ""},
      {"echo off\r\necho on\r\n", "printf '%s\\n' 'echo off'\n"},  // echo is on until it goes off
      {"@echo off\r\necho It's done\r\necho.\r\necho\r\n",
       "printf '%s\\n' \"It's done\"\nprintf '%s\\n' \"\"\necho 'ECHO is off'\n"},
      {"@echo %1 costs $5>>C:\\LOG.TXT\r\n", "printf '%s\\n' \"${1} costs \\$5\" >> '/LOG.TXT'\n"},
      {"@CD C:\\TERM\r\n@cd\\\r\n@cd\r\n", "cd -- '/TERM'\ncd -- '/'\npwd\n"},
      {"@rz %1 \"%2\" '%3' %%done %PATH% %x\r\n", "rz \"${1}\" \"${2}\" ''\"${3}\"'' %done \"${PATH}\" %x\n"},
      {"@rz \"$2\"\r\n", "rz \"$2\"\n"},  // a batch written for the shell keeps working
      {"@exit\r\n@EXIT %1\r\n", "exit\nexit \"${1}\"\n"},
      {"@cd sub\\dir\r\n", "cd -- 'sub/dir'\n"},
      {"@C:\\COMMAND.COM /C echo %1\r\n", "echo \"${1}\"\n"},
      {"@C:\\COMMAND.COM\r\n", "'/bin/sh' -i\n"},  // no PROMPT line: the shell's own prompt
      {"@prompt $p$g\r\n@COMMAND\r\n", "PROMPT='$p$g'; export PROMPT\nPS1='${PWD}>' '/bin/dash' -i\n", "/bin/dash"},
      {"@prompt A`b\\$$!$t$_$p\r\n@command.com\r\n",
       "PROMPT='A`b\\$$!$t$_$p'; export PROMPT\nPS1='A\\`b\\\\\\$!\n${PWD}' '/bin/sh' -i\n"},
      {"@prompt Type EXIT$_$p$g\r\n@C:\\COMMAND.COM\r\n",
       "PROMPT='Type EXIT$_$p$g'; export PROMPT\n'/usr/bin/bash' --rcfile /dev/fd/3 -i 3<<'KORV_BASHRC'\n"
       "[ -f ~/.bashrc ] && . ~/.bashrc\nPS1='Type EXIT\\n${PWD}>'\nexec 3<&-\nKORV_BASHRC\n",
       "/usr/bin/bash"},
      // A shell that takes no PS1 from outside is shown the prompt's first lines once.
      {"@prompt Type EXIT$_$p$g\r\n@C:\\COMMAND.COM\r\n",
       "PROMPT='Type EXIT$_$p$g'; export PROMPT\nprintf '%s\\n' \"Type EXIT\"\nPS1='Type EXIT\n${PWD}>' '/bin/zsh' -i\n",
       "/bin/zsh"},
      {"@echo off\r\nrun\x1a garbage after the end\r\n", "run\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(batchToShell(c.batch, context(c.shell)), c.script) << c.batch;
  }
}

// A host machine in pipeline mode in a temporary directory.
class HostBatch : public ::testing::Test {
 protected:
  // The machine gets the read end of one pipe and the write end of the other, and the test keeps
  // the opposite ends. While in_[1] stays open the machine's input has no end of file.
  HostBatch() {
    EXPECT_EQ(::pipe(in_), 0);
    EXPECT_EQ(::pipe(out_), 0);
    ::fcntl(out_[0], F_SETFL, O_NONBLOCK);
    // An array rather than a literal, because argv needs writable char pointers.
    char arg0[] = "korvtest";
    char* argv[] = {arg0, nullptr};
    machine_ = std::make_unique<HostMachine>(1, argv, HostIo{in_[0], out_[1]});
    machine_->files().setCurrentHostDirectory(dir_.path());
  }
  ~HostBatch() override {
    // The machine goes first, while the descriptors it was given are still open.
    machine_.reset();
    for (int fd : {in_[0], in_[1], out_[0], out_[1]}) ::close(fd);
  }
  // Declared before machine_, so the directory is removed only after the machine is gone.
  TempDir dir_;
  std::unique_ptr<HostMachine> machine_;
  int in_[2], out_[2];
};

TEST_F(HostBatch, ABatchRunsItsCommandsAndEnds) {
  // Each line leaves a trace to check. second.txt can only appear in sub if CD lasts from one line
  // to the next, and never.txt must not appear because exit ends the batch.
  dir_.write("TEST.BAT",
             "@echo off\r\nREM a comment no shell could run\r\necho %1>first.txt\r\nmkdir sub\r\nCD sub\r\n"
             "echo %2 %PROMPT%>second.txt\r\nC:\r\nexit 3\r\necho never>never.txt\r\n");
  ProgramResult got = machine_->runProgram("C:\\COMMAND.COM", "/C TEST.BAT one two");
  // dosError tells whether the program could be started, exitCode what it returned: here the 3
  // from "exit 3".
  EXPECT_EQ(got.dosError, 0);
  EXPECT_EQ(got.exitCode, 3);
  EXPECT_EQ(dir_.read("first.txt"), "one\n");
  // %PROMPT% must come out as the machine's own environment has it, not as the test process does.
  EXPECT_EQ(dir_.read("sub/second.txt"), "two " + machine_->environment("PROMPT") + "\n");
  EXPECT_FALSE(dir_.exists("never.txt"));
}

TEST_F(HostBatch, KorvtempStartsTheUsersShellWithThePromptThenGoesBack) {
  ::mkdir(dir_.file("term").c_str(), 0755);
  // Plays the user's shell and notes what it was given: directory, PS1, PROMPT and arguments,
  // separated by bars. It writes to $PWD, so the file also lands where the shell was started, in
  // term.
  dir_.write("fakeshell", "#!/bin/sh\necho \"$PWD|$PS1|$PROMPT|$*\" > \"$PWD/shell.txt\"\n");
  ::chmod(dir_.file("fakeshell").c_str(), 0755);
  machine_->files().setCurrentHostDirectory(dir_.file("term"));
  // Taken after the change to term; its first two characters are the drive, which the batch's last
  // line but one switches to.
  std::string here = machine_->files().currentDosDirectory();
  // The same five lines the DOS shell writes, then a line that shows where CD went.
  dir_.write("term/korvtemp.bat", "@echo off\r\nprompt Type EXIT to return to Korvalin$_$p$g\r\n" +
                                      machine_->environment("COMSPEC") + "\r\nCD " + here + "\r\n" +
                                      here.substr(0, 2) + "\r\n@echo back>back.txt\r\n");
  // getenv gives null for an unset variable, which std::string cannot take, so that case is kept
  // as an empty string.
  std::string oldShell = std::getenv("SHELL") ? std::getenv("SHELL") : "";
  ::setenv("SHELL", dir_.file("fakeshell").c_str(), 1);
  ProgramResult got = machine_->runProgram(machine_->environment("COMSPEC"), "/C KORVTEMP.BAT");
  ::setenv("SHELL", oldShell.c_str(), 1);
  EXPECT_EQ(got.dosError, 0);
  // PS1 holds the translated prompt, with $_ turned into a line break and ${PWD} left for the
  // shell to expand, while PROMPT keeps the DOS text. The last field shows that the shell was
  // asked to be interactive.
  EXPECT_EQ(dir_.read("term/shell.txt"), dir_.file("term") + "|Type EXIT to return to Korvalin\n${PWD}>|" +
                                             "Type EXIT to return to Korvalin$_$p$g|-i\n");
  // Shows that the batch went on after the shell ended and that CD led back to term.
  EXPECT_EQ(dir_.read("term/back.txt"), "back\n");
}

// Runs the command with `input` as standard input and HOME in `home`; returns the exit status.
int runWithInput(const std::vector<std::string>& argv, const std::string& input, const std::string& home) {
  int pipeFd[2];
  if (::pipe(pipeFd) != 0) return -1;
  // The child closes its copy of the write end as well; otherwise its own standard input would
  // never reach end of file.
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(pipeFd[0], 0);
    ::close(pipeFd[0]);
    ::close(pipeFd[1]);
    // Interactive shells write their prompts to standard error, which would clutter the test's
    // output.
    int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 2);
    // The child leaves by _exit, so it does not run the test program's exit handlers. 126 means
    // the directory could not be entered, 127 that the program could not be started.
    if (::chdir(home.c_str()) != 0) ::_exit(126);
    ::setenv("HOME", home.c_str(), 1);
    // execv wants a null-terminated array and does not search PATH, so argv[0] must be a full
    // path.
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ::close(pipeFd[0]);
  (void)!::write(pipeFd[1], input.data(), input.size());
  ::close(pipeFd[1]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child ended by a signal has no exit status and gives -1, like a failed pipe.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(BatchFile, RealShellsShowThePrompt) {
  struct Case {
    const char* shell;
    const char* command;  // what the user types in the shell
    // <dir> stands for the temporary directory, whose name is known only at run time. bash's @P
    // expands the prompt as it would be shown, while dash prints the variable with ${PWD} still in
    // it.
    std::string want;
  } cases[] = {
      {"/bin/bash", "echo \"${PS1@P}\" > ps1.txt\nexit\n", "Type EXIT\n<dir>>\n"},
      {"/bin/dash", "echo \"$PS1\" > ps1.txt\nexit\n", "Type EXIT\n${PWD}>\n"},
  };
  for (const Case& c : cases) {
    // A shell that is not installed is passed over without failing the test.
    if (::access(c.shell, X_OK) != 0) continue;
    TempDir dir;
    dir.write(".bashrc", "PS1='overridden> '\n");  // the user's own start-up file runs first
    std::string script = batchToShell("@prompt Type EXIT$_$p$g\r\n@C:\\COMMAND.COM\r\n", context(c.shell));
    // The word after the script becomes $0, as the name of the batch file would be. The typed
    // commands arrive on standard input, which the started shell inherits from /bin/sh.
    EXPECT_EQ(runWithInput({"/bin/sh", "-c", script, "KORVTEMP.BAT"}, c.command, dir.path()), 0) << c.shell;
    std::string want = c.want, got = dir.read("ps1.txt");
    for (size_t cr; (cr = got.find('\r')) != std::string::npos;) got.erase(cr, 1);  // bash's line editing
    // Only the bash row contains the mark, five characters long; the dash row is compared as
    // written.
    size_t at = want.find("<dir>");
    if (at != std::string::npos) want.replace(at, 5, dir.path());
    EXPECT_EQ(got, want) << c.shell;
  }
}

}  // namespace
}  // namespace korv
