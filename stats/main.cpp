/*
 * Hands the program's name and help text to the host platform's entry point, with a callback that
 * runs KorvStat on the machine it receives and returns its exit code.
 */
#include "platform/host/host_machine.h"
#include "stats/korvstat.h"

namespace {

constexpr korv::ProgramInfo kProgram{"korvstat",
                                     "korvstat [ENTRY LOGFILE]\n"
                                     "Totals the connect time of dialing-directory entry ENTRY from the session\n"
                                     "log LOGFILE; asks for both when they are not given.\n"};

}  // namespace

int main(int argc, char** argv) {
  return korv::hostMain(argc, argv, kProgram, [](korv::Machine& machine) { return korv::stats::KorvStat(machine).run(); });
}
