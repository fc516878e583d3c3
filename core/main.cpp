#include "core/terminal.h"
#include "platform/host_machine.h"
#include "platform/serial_ports.h"

int main(int argc, char** argv) {
  return korv::hostMain(argc, argv, [](korv::Machine& machine) { return korv::Terminal(machine).run(); });
}
