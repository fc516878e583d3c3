// KORVCFG: finds the modem, writes or converts SCRIPTS.CFG, starts RINGBOOK for the directory.
#include "autoconfig/auto_config.h"
#include "platform/host/host_machine.h"

namespace {

constexpr korv::ProgramInfo kProgram{"korvcfg",
                                     "korvcfg\n"
                                     "Finds the modem on COM1 to COM4 and writes the first SCRIPTS.CFG into the\n"
                                     "current directory (or converts an older one), then starts ringbook when\n"
                                     "there is no DIALING.DIR. Any key aborts.\n"};

}  // namespace

int main(int argc, char** argv) {
  return korv::hostMain(argc, argv, kProgram, [](korv::Machine& machine) {
    korv::AutoConfig program(machine);
    return program.run();
  });
}
