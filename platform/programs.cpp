// The program map: which host program stands in for each DOS program the suite starts.
//
// The suite's own programs are the binaries beside the running one. The outside programs get
// their Linux counterparts, with the command line translated where the two differ:
//   PKUNZIP.EXE [-o] archive [dir\] [files]  ->  unzip [-o] archive [files] [-d dir]
//   PKZIP.EXE archive files                  ->  zip -j archive files (PKZIP stores no paths)
//   SCRIBER.EXE file /QWK                    ->  the user's editor on the file's host path; words
//                                                starting with "/" are the DOS editor's switches and
//                                                are left out (also for a configured editor and an
//                                                editor program file in the current directory)
//   DSZ.COM port 1 rz C:\DL\                 ->  rz -R, run in C:\DL\ (lrzsz receives into the
//                                                current directory); "rb" and "rx" are rz's Ymodem
//                                                and Xmodem modes, "sz", "sb", "sx" the same for sz;
//                                                DSZ's settings ("port", "portx", "speed", "ha"...)
//                                                are dropped, since the machine carries the line.
//                                                The names come from the remote, so rz runs in its
//                                                strictest mode: no paths, no new directories, no
//                                                hidden files, no existing file touched
//   PCKERMIT.EXE -l COM1 -r C:\DL\            ->  gkermit -X -i -r, run in C:\DL\; "-s FILES" sends
//                                                them. -X is its mode as another program's protocol
//                                                (no terminal settings, no banner), -i binary files
//                                                as on the PC. It stores a received name as it
//                                                comes, paths included: the transfer layer guards
//                                                the names on their way in
//   COMSPEC, COMMAND.COM                     ->  the user's $SHELL (or /bin/sh); "/C command" runs
//                                                the command with /bin/sh -c, and "/C NAME.BAT"
//                                                runs the batch file through the command
//                                                interpreter of batch_file.h (the DOS shell's
//                                                korvtemp.bat starts the user's interactive shell)
// The machine configuration's "program.NAME = host command" replaces or adds an entry (the DOS
// command line appended as words); an empty value takes the name out of the map.
#include "platform/programs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>

#include "platform/batch_file.h"
#include "platform/dos_files.h"
#include "platform/machine_config.h"
#include "platform/text_case.h"

namespace korv {
namespace {

// The file-name part of a DOS or host path, upper-cased: "C:\DOS\COMMAND.COM" -> COMMAND.COM.
std::string baseName(std::string_view name) {
  size_t cut = name.find_last_of("\\/:");
  return upper(cut == std::string_view::npos ? name : name.substr(cut + 1));
}

bool hasExtension(const std::string& name) { return name.find('.') != std::string::npos; }

bool isSwitch(const std::string& word) { return !word.empty() && (word[0] == '-' || word[0] == '/'); }

bool hasWildcard(std::string_view word) { return word.find_first_of("*?") != std::string_view::npos; }

// The suite's programs, by DOS name.
constexpr const char* kSuitePrograms[] = {"KORVCFG.EXE", "RINGBOOK.EXE", "KORVQWK.EXE",
                                          "KORVFAST.EXE", "KORVSTAT.EXE", "KORVALIN.EXE"};

std::vector<std::string> appendWords(std::vector<std::string> argv, std::string_view commandLine) {
  for (std::string& word : splitCommandLine(commandLine)) argv.push_back(std::move(word));
  return argv;
}

std::string firstFound(std::initializer_list<const char*> names) {
  for (const char* name : names) {
    if (!findExecutable(name).empty()) return name;
  }
  return *names.begin();
}

}  // namespace

void ProgressLines::feed(std::string_view bytes, const std::function<void(std::string_view)>& emit) {
  for (char c : bytes) {
    if (c == '\r' || c == '\n') {
      if (!line_.empty() && emit) emit(line_);
      line_.clear();
      continue;
    }
    line_.push_back(c);
    if (line_.size() >= kMaxLine) {
      if (emit) emit(line_);
      line_.clear();
    }
  }
}

void ProgressLines::finish(const std::function<void(std::string_view)>& emit) {
  if (!line_.empty() && emit) emit(line_);
  line_.clear();
}

std::vector<std::string> splitCommandLine(std::string_view commandLine) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false, quoted = false;
  for (char c : commandLine) {
    if (c == '"') {
      quoted = !quoted;
      inWord = true;  // "" is an empty word
    } else if (!quoted && (c == ' ' || c == '\t')) {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word.push_back(c);
      inWord = true;
    }
  }
  if (inWord) words.push_back(word);
  return words;
}

std::string findExecutable(std::string_view name) {
  if (name.empty()) return {};
  auto runnable = [](const std::string& path) {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
  };
  if (name.find('/') != std::string_view::npos) return runnable(std::string(name)) ? std::string(name) : std::string();
  const char* path = std::getenv("PATH");
  std::string_view dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  while (true) {
    size_t colon = dirs.find(':');
    std::string_view dir = dirs.substr(0, colon);
    std::string candidate = (dir.empty() ? std::string(".") : std::string(dir)) + "/" + std::string(name);
    if (runnable(candidate)) return candidate;
    if (colon == std::string_view::npos) break;
    dirs.remove_prefix(colon + 1);
  }
  return {};
}

ProgramMap::ProgramMap(const MachineConfig& config, std::string selfDirectory,
                       std::function<std::string(const std::string&)> environment)
    : config_(config), selfDirectory_(std::move(selfDirectory)), environment_(std::move(environment)) {}

std::string ProgramMap::hostPath(std::string_view dosName) const {
  return paths_.resolve ? paths_.resolve(dosName) : std::string(dosName);
}

std::optional<HostCommand> ProgramMap::translate(std::string_view dosName, std::string_view commandLine) const {
  std::string name = baseName(dosName);
  if (name.empty()) return std::nullopt;
  std::string key = "program." + name;
  if (config_.has(key)) {
    std::vector<std::string> argv = splitCommandLine(config_.get(key));
    if (argv.empty()) return std::nullopt;
    for (std::string& word : argumentsFor(name, commandLine)) argv.push_back(std::move(word));
    return HostCommand{std::move(argv), {}};
  }
  // A name given without its extension still finds the program.
  if (!hasExtension(name)) {
    for (const char* extension : {".COM", ".EXE"}) {
      if (auto command = translate(name + extension, commandLine)) return command;
    }
  }
  std::string comspec = environment_ ? environment_("COMSPEC") : std::string();
  if (name == "COMMAND.COM" || (!comspec.empty() && upper(dosName) == upper(comspec))) {
    return builtIn("COMMAND.COM", commandLine);
  }
  return builtIn(name, commandLine);
}

bool ProgramMap::available(std::string_view dosName) const {
  std::optional<HostCommand> command = translate(dosName, "");
  return command && !findExecutable(command->argv.front()).empty();
}

std::vector<std::string> ProgramMap::argumentsFor(std::string_view dosName, std::string_view commandLine) const {
  std::vector<std::string> words = splitCommandLine(commandLine);
  if (baseName(dosName) != "SCRIBER.EXE" && baseName(dosName) != "SCRIBER") return words;
  std::vector<std::string> files;
  for (const std::string& word : words) {
    if (!word.empty() && word[0] != '/') files.push_back(hostPath(word));
  }
  return files;
}

std::optional<HostCommand> ProgramMap::builtIn(const std::string& name, std::string_view commandLine) const {
  std::vector<std::string> words = splitCommandLine(commandLine);
  for (const char* suite : kSuitePrograms) {
    if (name == suite) {
      std::string binary = selfDirectory_ + "/" + lower(name.substr(0, name.size() - 4));
      return HostCommand{appendWords({binary}, commandLine), {}};
    }
  }

  if (name == "PKUNZIP.EXE") {
    std::vector<std::string> options, files;
    std::string archive, target;
    for (const std::string& word : words) {
      if (isSwitch(word)) {
        std::string option = lower(word.substr(1));
        // -d (keep folders) is unzip's default; -e (extract) is what unzip does anyway.
        if (option == "o" || option == "f" || option == "t") options.push_back("-" + option);
        if (option == "v") options.push_back("-l");
      } else if (archive.empty()) {
        archive = hostPath(word);
      } else if (word.back() == '\\' || word.back() == '/') {
        target = hostPath(word);
      } else {
        files.push_back(word);
      }
    }
    std::vector<std::string> argv{"unzip"};
    argv.insert(argv.end(), options.begin(), options.end());
    if (!files.empty()) argv.push_back("-C");  // DOS names match whatever the case in the archive
    if (!archive.empty()) argv.push_back(archive);
    argv.insert(argv.end(), files.begin(), files.end());
    if (!target.empty()) {
      argv.push_back("-d");
      argv.push_back(target);
    }
    return HostCommand{argv, {}};
  }

  if (name == "PKZIP.EXE") {
    std::vector<std::string> argv{"zip"};
    bool keepPaths = false;
    std::vector<std::string> rest;
    for (const std::string& word : words) {
      if (isSwitch(word)) {
        std::string option = lower(word.substr(1));
        if (option == "m" || option == "u" || option == "f" || option == "d") argv.push_back("-" + option);
        if (option == "p" || option == "r") keepPaths = true;
        if (option == "r") argv.push_back("-r");
      } else {
        rest.push_back(word);
      }
    }
    if (!keepPaths) argv.push_back("-j");
    for (size_t i = 0; i < rest.size(); ++i) {
      if (i > 0 && hasWildcard(rest[i]) && paths_.expand) {
        for (std::string& path : paths_.expand(rest[i])) argv.push_back(std::move(path));
      } else {
        argv.push_back(hostPath(rest[i]));
      }
    }
    return HostCommand{argv, {}};
  }

  if (name == "SCRIBER.EXE") {
    std::vector<std::string> argv;
    for (const char* variable : {"VISUAL", "EDITOR"}) {
      std::string value = environment_ ? environment_(variable) : std::string();
      argv = splitCommandLine(value);
      if (!argv.empty()) break;
    }
    if (argv.empty()) {
      for (const char* editor : {"sensible-editor", "editor", "nano", "vi"}) {
        if (!findExecutable(editor).empty()) {
          argv.push_back(editor);
          break;
        }
      }
    }
    if (argv.empty()) return std::nullopt;
    for (std::string& word : argumentsFor(name, commandLine)) argv.push_back(std::move(word));
    return HostCommand{argv, {}};
  }

  if (name == "DSZ.COM") {
    // Settings that take a value; any other word before the command is a setting of its own.
    static constexpr const char* kWithValue[] = {"port", "portx", "speed", "handshake", "ha", "est", "tag"};
    size_t i = 0;
    std::string command;
    for (; i < words.size(); ++i) {
      std::string word = lower(words[i]);
      bool takesValue = false;
      for (const char* setting : kWithValue) takesValue = takesValue || word == setting;
      if (takesValue) {
        ++i;
        continue;
      }
      if (word == "rz" || word == "rb" || word == "rx" || word == "sz" || word == "sb" || word == "sx") {
        command = word;
        ++i;
        break;
      }
    }
    std::vector<std::string> args(words.begin() + static_cast<long>(i), words.end());
    std::string rz = firstFound({"rz", "lrz"}), sz = firstFound({"sz", "lsz"});
    if (command == "rz" || command == "rb") {
      HostCommand run{{rz, "-R"}, args.empty() ? std::string() : hostPath(args[0])};
      if (command == "rb") run.argv.push_back("--ymodem");
      return run;
    }
    if (command == "rx") {
      // "rx C:\DL\NAME" (DSZ takes the directory and the name as one path); lrzsz needs the name.
      std::string path;
      for (const std::string& arg : args) path += arg;
      std::string host = hostPath(path);
      size_t slash = host.rfind('/');
      std::string dir = slash == std::string::npos ? std::string() : host.substr(0, slash);
      std::string file = slash == std::string::npos ? host : host.substr(slash + 1);
      return HostCommand{{rz, "-R", "--xmodem", file}, dir};
    }
    if (command == "sz" || command == "sb" || command == "sx") {
      HostCommand run{{sz}, {}};
      if (command == "sb") run.argv.push_back("--ymodem");
      if (command == "sx") run.argv.push_back("--xmodem");
      for (const std::string& arg : args) {
        if (hasWildcard(arg) && paths_.expand) {
          for (std::string& path : paths_.expand(arg)) run.argv.push_back(std::move(path));
        } else {
          run.argv.push_back(hostPath(arg));
        }
      }
      return run;
    }
    return HostCommand{{"false"}, {}};  // nothing lrzsz can do: ends at once with exit code 1
  }

  if (name == "PCKERMIT.EXE") {
    // "-l COM1" names the port, which the machine carries; then -r DIRECTORY or -s FILES.
    HostCommand run{{"gkermit", "-X", "-i"}, {}};
    bool receive = false, send = false;
    std::vector<std::string> files;
    for (size_t i = 0; i < words.size(); ++i) {
      std::string word = lower(words[i]);
      if (word == "-l") {
        ++i;
      } else if (word == "-r") {
        receive = true;
      } else if (word == "-s") {
        send = true;
      } else if (receive && run.directory.empty()) {
        run.directory = hostPath(words[i]);
      } else if (send && hasWildcard(words[i]) && paths_.expand) {
        for (std::string& path : paths_.expand(words[i])) files.push_back(std::move(path));
      } else if (send) {
        files.push_back(hostPath(words[i]));
      }
    }
    if (receive == send || (send && files.empty())) return HostCommand{{"false"}, {}};
    run.argv.push_back(receive ? "-r" : "-s");
    run.argv.insert(run.argv.end(), files.begin(), files.end());
    return run;
  }

  if (name == "COMMAND.COM") {
    std::string shell = environment_ ? environment_("SHELL") : std::string();
    if (shell.empty()) shell = "/bin/sh";
    std::string_view rest = trim(commandLine);
    if (rest.size() < 2 || rest[0] != '/' || std::toupper(static_cast<unsigned char>(rest[1])) != 'C' ||
        (rest.size() > 2 && rest[2] != ' ' && rest[2] != '\t')) {
      return HostCommand{{shell}, {}};
    }
    rest = trim(rest.substr(2));
    std::vector<std::string> command = splitCommandLine(rest);
    if (!command.empty()) {
      std::string batch = command.front();
      if (!hasExtension(baseName(batch))) batch += ".BAT";
      std::string upperBatch = upper(batch);
      if (upperBatch.size() > 4 && upperBatch.substr(upperBatch.size() - 4) == ".BAT") {
        if (std::optional<std::string> text = readFileBytes(hostPath(batch))) {
          BatchContext context{environment_ ? environment_("COMSPEC") : std::string(), shell,
                               [this](std::string_view name) { return hostPath(name); }};
          std::vector<std::string> argv{"/bin/sh", "-c", batchToShell(*text, context), batch};
          argv.insert(argv.end(), command.begin() + 1, command.end());
          return HostCommand{argv, {}};
        }
      }
    }
    return HostCommand{{"/bin/sh", "-c", std::string(rest)}, {}};
  }
  return std::nullopt;
}

}  // namespace korv
