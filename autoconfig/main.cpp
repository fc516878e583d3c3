// KORVCFG: finds the modem, writes or converts SCRIPTS.CFG, starts RINGBOOK for the directory.
#include "autoconfig/auto_config.h"
#include "platform/host_machine.h"

int main(int argc, char** argv) {
  return korv::hostMain(argc, argv, [](korv::Machine& machine) {
    korv::AutoConfig program(machine);
    return program.run();
  });
}
