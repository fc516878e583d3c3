/*
 * Entry point: passes the command line, the program's description and a callback that runs the
 * terminal on a given machine to hostMain, whose result becomes the exit status.
 */
#include "core/terminal.h"
#include "platform/host/host_machine.h"

namespace {

// Adjacent literals join into one string, so each usage line needs its own \n.
constexpr korv::ProgramInfo kProgram{"korvalin",
                                     "korvalin [/M] [/L FILE] [/Q] [/?]\n"
                                     "The terminal: calls boards through the configured serial port, in the\n"
                                     "directory that holds SCRIPTS.CFG and DIALING.DIR.\n"
                                     "  /M             setup menus\n"
                                     "  /L FILE        log the session to FILE\n"
                                     "  /Q             quiet mode (no beep)\n"
                                     "  /?             the program's own option screen\n"
                                     "  (\"-\" may stand for \"/\")\n"};

}  // namespace

// The Terminal is a temporary, destroyed before the callback returns, so it must not outlive
// machine.
int main(int argc, char** argv) {
  return korv::hostMain(argc, argv, kProgram, [](korv::Machine& machine) { return korv::Terminal(machine).run(); });
}
