#pragma once
// Building packets for the tests: MESSAGES.DAT and CONTROL.DAT from a few fields, zipped with the
// real zip, and a simulated machine whose PKUNZIP and PKZIP run the real unzip and zip.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/host_machine.h"
#include "platform/sim/sim_machine.h"
#include "qwk/qwk_program.h"

namespace korv::qwk::testing {

struct Msg {
  Msg() = default;
  explicit Msg(std::string n, std::string t = "ALL", std::string f = "SYSOP", std::string s = "HELLO",
               std::string x = "Hello\xE3", uint8_t lo = 0, uint8_t hi = 0)
      : number(std::move(n)), to(std::move(t)), from(std::move(f)), subject(std::move(s)), text(std::move(x)),
        confLow(lo), confHigh(hi) {}
  std::string number = "1";
  std::string to = "ALL";
  std::string from = "SYSOP";
  std::string subject = "HELLO";
  std::string text = "Hello\xE3";
  uint8_t confLow = 0, confHigh = 0;
  uint8_t status = ' ';
  std::string blocksField;  // empty: the right count
};

inline std::string pad(std::string s, size_t n) {
  s.resize(n, ' ');
  return s;
}

inline std::string messagesDat(const std::vector<Msg>& msgs) {
  std::string out = pad("Produced by a test", 128);
  for (const auto& m : msgs) {
    size_t textBlocks = (m.text.size() + 127) / 128;
    std::string h;
    h += static_cast<char>(m.status);
    h += pad(std::string(7 - std::min<size_t>(7, m.number.size()), ' ') + m.number, 7);
    h += "06-15-94";
    h += "12:34";
    h += pad(m.to, 25) + pad(m.from, 25) + pad(m.subject, 25);
    h += pad("", 12) + pad("", 8);
    h += pad(m.blocksField.empty() ? std::to_string(textBlocks + 1) : m.blocksField, 6);
    h += static_cast<char>(225);
    h += static_cast<char>(m.confLow);
    h += static_cast<char>(m.confHigh);
    h += std::string(2, '\0') + " ";
    out += h + pad(m.text, textBlocks * 128);
  }
  return out;
}

// CONTROL.DAT with the user's name and conferences 0 "Main Board", 1 "Chat", 2 "Programming".
inline std::string controlDat(const std::string& user = "DEMO USER") {
  return "Test BBS\r\nTown\r\n000-000-0000\r\nSysop\r\n00000,TESTBBS\r\n06-15-1994,12:00:00\r\n" + user +
         "\r\n\r\n0\r\n3\r\n2\r\n0\r\nMain Board\r\n1\r\nChat\r\n2\r\nProgramming\r\n";
}

inline int shell(const std::string& command) {
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

// Zips `files` (name to contents) into `dir`/`packet` with the real zip.
inline void makePacket(const TempDir& dir, const std::string& packet, const std::map<std::string, std::string>& files) {
  std::string stage = dir.file("stage.tmp");
  shell("mkdir -p '" + stage + "'");
  std::string names;
  for (const auto& [name, contents] : files) {
    FILE* f = std::fopen((stage + "/" + name).c_str(), "wb");
    std::fwrite(contents.data(), 1, contents.size(), f);
    std::fclose(f);
    names += " '" + name + "'";
  }
  shell("cd '" + stage + "' && zip -q -X '" + dir.file(packet) + "'" + names);
  shell("rm -rf '" + stage + "'");
}

inline std::map<std::string, std::string> standardFiles(const std::vector<Msg>& msgs) {
  return {{"CONTROL.DAT", controlDat()}, {"MESSAGES.DAT", messagesDat(msgs)}, {"DOOR.ID", "DOOR = TEST\r\n"}};
}

// A simulated machine in a fresh directory; PKUNZIP and PKZIP are the real unzip and zip started
// through the program map, SCRIBER appends `editorLine` to the editor file.
struct QwkRig {
  explicit QwkRig(MachineConfig config = {}, bool archivers = true)
      : m(std::make_unique<SimMachine>(dir.path(), withoutHostEditor(std::move(config)))) {
    m->allowHostPrograms(archivers);
    m->onProgram("SCRIBER.EXE", [this](const std::string&, SimMachine&) {
      std::string text = dir.read("MESSAGE");
      dir.write("MESSAGE", text + "\r\n" + editorLine + "\r\n");
      return 0;
    });
    // The editor's presence is a file of that name here, as on DOS.
    dir.write("SCRIBER.EXE", "");
  }

  // The user's real editor must never start in a test: the map's editor entry is taken out.
  static MachineConfig withoutHostEditor(MachineConfig config) {
    if (!config.has("program.SCRIBER.EXE")) config.set("program.SCRIBER.EXE", "");
    return config;
  }

  int run(const std::vector<std::string>& args, std::string_view keys) {
    m->setArguments(args);
    m->typeKeys(keys);
    return runGuarded(*m, [this] { return runKorvqwkWith(*m, limits); });
  }
  std::string row(int r) const { return m->screen().rowText(r); }
  int calls(std::string_view name) const {
    int n = 0;
    for (const auto& c : m->programCalls()) n += c.name == name;
    return n;
  }

  TempDir dir;
  std::unique_ptr<SimMachine> m;
  std::string editorLine = "My answer.";
  QwkLimits limits;
};

// Runs korvqwk in `dir` on a host machine whose keys are `keys`, then the end of input; its exit
// code (-1 when the pipes could not be set up).
inline int runOnHost(const TempDir& dir, const std::vector<std::string>& args, const std::string& keys) {
  int in[2], out[2];
  if (::pipe(in) != 0 || ::pipe(out) != 0) return -1;
  ::fcntl(out[1], F_SETFL, O_NONBLOCK);
  if (::write(in[1], keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) return -1;
  ::close(in[1]);
  int code;
  {
    char arg0[] = "korvqwk";
    char* argv[] = {arg0, nullptr};
    HostMachine machine(1, argv, HostIo{in[0], out[1]});
    machine.files().setCurrentHostDirectory(dir.path());
    machine.setArguments(args);
    code = runGuarded(machine, [&] { return runKorvqwk(machine); });
  }
  for (int fd : {in[0], out[0], out[1]}) ::close(fd);
  return code;
}

}  // namespace korv::qwk::testing
