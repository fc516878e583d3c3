/*
 * Hands the command line and the usage data to hostMain, with a callback that builds a KorvFast on
 * the machine it is given and passes back the result of its run().
 */
#include "fastpack/korvfast.h"
#include "platform/host/host_machine.h"

namespace {

constexpr korv::ProgramInfo kProgram{"korvfast",
                                     "korvfast /M PACKET MENU | /A PACKET\n"
                                     "  /M PACKET MENU  add the menu to the FastScreen packet (for board operators)\n"
                                     "  /A PACKET       install the screens of a downloaded packet\n"};

}  // namespace

int main(int argc, char** argv) {
  return korv::hostMain(argc, argv, kProgram,
                        [](korv::Machine& machine) { return korv::fastpack::KorvFast(machine).run(); });
}
