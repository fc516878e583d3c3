/*
 * Turns a protocol choice or an automatic start into one program run and reports how it went.
 * Uploads, and protocols whose text names no download directory, run directly. Other downloads go
 * through receive, which opens a receiving area, builds the argument text for it, runs the program
 * and then settles what arrived.
 */
#include "transfer/transfer_run.h"

#include <sys/stat.h>

#include <optional>

#include "platform/machine.h"
#include "transfer/dsz_upload.h"
#include "transfer/kermit_name_guard.h"

namespace korv {
namespace {

RunOptions optionsFor(const TransferLink& link, ChildLine* line) {
  RunOptions options;
  options.line = line;
  options.progress = link.progress;
  return options;
}

// Compares device and inode, so two spellings of one directory match. A path that cannot be read
// counts as different.
bool sameDirectory(const std::string& a, const std::string& b) {
  struct stat sa{}, sb{};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Runs a receiving program: `arguments` builds its text for the directory it is to receive into.
TransferOutcome receive(std::string_view program, std::string_view downloadDir,
                        const std::function<std::string(std::string_view directory)>& arguments, bool kermit,
                        const TransferLink& link) {
  Machine& machine = link.machine;
  const std::string& current = machine.files().currentHostDirectory();
  std::string target = downloadDir.empty() ? current : machine.files().resolve(downloadDir);
  ReceiveArea area;
  if (!area.open(target)) return TransferOutcome{ProgramResult{3, 0}, {}};  // DOS: path not found
  // The text can only be built now, because the area's name is known once it is open.
  std::string text = arguments(receivingDosDirectory(downloadDir, area.name()));

  // Declared out here because the program's line may point into it, so it must live until
  // runProgram returns.
  std::optional<KermitNameGuard> guard;
  ChildLine* line = link.line;
  if (line && kermit) line = &guard.emplace(*line);
  TransferOutcome outcome;
  outcome.result = machine.runProgram(program, text, optionsFor(link, line));
  DownloadRules rules = suiteDownloadRules(machine.config(), machine.environment("COMSPEC"));
  bool protect = sameDirectory(target, current);
  // A program that never started is not a failed transfer here; it takes a start without error and
  // a nonzero exit code.
  bool failed = outcome.result.dosError == 0 && outcome.result.exitCode != 0;
  outcome.arrivals = area.settle(protect ? &rules : nullptr, failed);
  return outcome;
}

}  // namespace

StartFailure startFailure(int dosError) {
  if (dosError == 2) return StartFailure::ErrorReportAndMissingFile;
  if (dosError >= 1 && dosError <= 18) return StartFailure::ErrorReport;
  return StartFailure::None;
}

TransferOutcome runProtocol(int n, TransferDirection direction, const TransferValues& values, const TransferLink& link) {
  std::string comspec = link.machine.environment("COMSPEC");
  std::optional<ProtocolStart> start = protocolStart(n, direction, values, comspec);
  if (!start) return {};
  // This first start serves only for the decision and the program's name when the run is a
  // download into a named directory; its arguments are then built again.
  if (direction == TransferDirection::Upload || !protocolNamesDownloadDir(n)) {
    return TransferOutcome{link.machine.runProgram(start->program, start->arguments, optionsFor(link, link.line)), {}};
  }
  return receive(start->program, values.downloadDir,
                 [&](std::string_view directory) {
                   // Works on a copy, so that the receiving directory replaces the download
                   // directory in the text while receive still gets the user's own directory as
                   // the target.
                   TransferValues receiving = values;
                   receiving.downloadDir = std::string(directory);
                   return protocolStart(n, direction, receiving, comspec)->arguments;
                 },
                 n == protocol::kKermit, link);
}

TransferOutcome runAutoDownload(int port, std::string_view downloadDir, const TransferLink& link) {
  return receive("DSZ.COM", downloadDir,
                 [port](std::string_view directory) { return autoDownloadArguments(port, directory); }, false, link);
}

TransferOutcome runDszUpload(int port, std::string_view path, const TransferLink& link) {
  return TransferOutcome{link.machine.runProgram("DSZ.COM", dszUploadArguments(port, path), optionsFor(link, link.line)),
                         {}};
}

}  // namespace korv
