#include "qwk/reply_packet.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/output_file.h"
#include "qwk/fatal_error.h"
#include "qwk/packet_name.h"

namespace korv::qwk {

namespace {

constexpr int kDiskWriteError = 101;

// Hands a file (or a directory's entries) to the disk; the errno of a failure, 0 when it went well.
int syncToDisk(const std::string& hostPath, int flags) {
  int fd = ::open(hostPath.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return errno;
  int error = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  return error;
}

void runPacker(QwkSession& s, const std::string& commandLine) {
  RunOptions options;
  options.output = &s.lastOutput;
  ProgramResult r = s.machine.runProgram("PKZIP.EXE", commandLine, options);
  s.lastDosError = r.dosError;
  if (r.dosError != 0) qwkFatalError(s, FatalKind::archiverNotStarted, "PKZIP.EXE");
  if (r.exitCode != 0) qwkFatalError(s, FatalKind::archiverFailed);
}

}  // namespace

void packReplies(QwkSession& s) {
  const std::string repName = s.packetBaseName + ".REP";
  const std::string target = s.hostPath(repName);
  const size_t slash = target.rfind('/');
  const std::string parent = slash == 0 ? "/" : target.substr(0, slash);
  const std::string fileName = target.substr(slash + 1);
  // Beside the packet, so that the finished one is renamed on the same file system.
  if (!s.work->make(parent)) s.machine.runtimeError(5, parent);
  const std::string copy = s.work->path() + "/" + fileName;

  std::error_code error;
  if (std::filesystem::exists(std::filesystem::status(target, error))) {
    // A copy of its own, never a link: zip writes through an archive that has other links.
    std::filesystem::copy_file(target, copy, error);
    if (error) s.machine.runtimeError(dosErrorOf(error.value(), kDiskWriteError), copy);
  }

  // The copy's DOS name: the packet's drive and directory as the user gave them, then the work
  // directory. zip's form: the archive, then the files to add.
  const std::string directory = repName.substr(0, repName.size() - boardIdOf(repName).size());
  runPacker(s, directory + s.work->name() + "\\" + fileName + " " + s.packetBaseName + ".MSG");

  if (int e = syncToDisk(copy, O_RDONLY)) s.machine.runtimeError(dosErrorOf(e, kDiskWriteError), copy);
  if (::rename(copy.c_str(), target.c_str()) != 0) s.machine.runtimeError(dosErrorOf(errno, 5), target);
  // The rename itself reaches the disk only with its directory.
  (void)syncToDisk(parent, O_RDONLY | O_DIRECTORY);
  s.work->remove();
}

}  // namespace korv::qwk
