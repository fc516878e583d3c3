#include "core/terminal.h"
#include "platform/host_machine.h"

int main(int argc, char** argv) {
  return korv::hostMain(argc, argv, [](korv::Machine& machine) { return korv::Terminal(machine).run(); });
}
