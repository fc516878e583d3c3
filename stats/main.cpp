#include "platform/host_machine.h"
#include "stats/korvstat.h"

int main(int argc, char** argv) {
  return korv::hostMain(argc, argv, [](korv::Machine& machine) { return korv::stats::KorvStat(machine).run(); });
}
