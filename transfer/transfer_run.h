#pragma once
// Starting the transfer programs: a protocol chosen from the menus, the auto-download and the
// automatic upload. No screens here: the caller saves and restores the screen, shows the progress
// lines as they come and the start failure afterwards.
//
// Downloads receive through a ReceiveArea (download_area.h): the program's argument text names
// the receiving directory inside the download directory where the table names the download
// directory itself, and what arrived is moved in under the download rules afterwards. The rules'
// protected names apply where the download directory is the current directory. A Kermit download
// also goes through the received-name guard (kermit_name_guard.h).

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/programs.h"
#include "transfer/download_area.h"
#include "transfer/protocols.h"

namespace korv {

class Machine;

// What a run needs from the terminal: the machine, the port's line (the serial driver's child
// line) and where the program's progress lines go.
struct TransferLink {
  Machine& machine;
  ChildLine* line = nullptr;
  std::function<void(std::string_view)> progress;
};

struct TransferOutcome {
  ProgramResult result;          // dosError 0: the program ran (its exit code is not judged)
  std::vector<Arrival> arrivals;  // downloads: what arrived and where it went
};

// What to show after a menu transfer: DOS errors 1 to 18 get the external-program error report,
// and 2 (the program is missing) also "You must have the file ...".
enum class StartFailure { None, ErrorReport, ErrorReportAndMissingFile };
StartFailure startFailure(int dosError);

// runDownload / runUpload once a protocol is chosen: protocols 1 and 3 to 18 start their program
// from the table, 21 to 39 the command interpreter (COMSPEC) with the user protocol's text. ASCII,
// 19 and 0 start nothing (dosError 0, no arrivals).
TransferOutcome runProtocol(int n, TransferDirection direction, const TransferValues& values, const TransferLink& link);

// The auto-download: DSZ.COM with " port p rz D".
TransferOutcome runAutoDownload(int port, std::string_view downloadDir, const TransferLink& link);

// dszUpload's start: DSZ.COM with " port p sz PATH".
TransferOutcome runDszUpload(int port, std::string_view path, const TransferLink& link);

}  // namespace korv
