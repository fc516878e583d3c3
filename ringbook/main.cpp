// RINGBOOK: the dialing-directory editor, search and importers.
#include "platform/host_machine.h"
#include "ringbook/ringbook_app.h"

int main(int argc, char** argv) {
  return korv::hostMain(argc, argv, [](korv::Machine& machine) {
    korv::Ringbook ringbook(machine);
    return ringbook.run(machine.arguments());
  });
}
