// RINGBOOK: the dialing-directory editor, search and importers.
#include "platform/host/host_machine.h"
#include "ringbook/ringbook_app.h"

namespace {

// The adjacent literals join into one string, so each row needs its own line end. The screen for
// /? is separate text, printed by Ringbook::help.
constexpr korv::ProgramInfo kProgram{"ringbook",
                                     "ringbook [ENTRY [NUMBER] | /F | /S | /P | /T | /Q | /U | /?]\n"
                                     "Edits, creates, searches and imports the dialing directory DIALING.DIR.\n"
                                     "  ENTRY          edit entry ENTRY (1-300); with NUMBER, store that number in it\n"
                                     "  /F             create an empty directory\n"
                                     "  /S             search every field\n"
                                     "  /P, /T, /Q     import PROCOMM.DIR, TM.FON or QMPRO.FON\n"
                                     "  /U             build the directory from a BBS list\n"
                                     "  /?             the program's own help screen\n"};

}  // namespace

// The editor is built inside the callback because hostMain supplies the machine there. Its console
// keeps a reference to that machine, so the editor must not outlive the call. What run returns is
// handed back to hostMain.
int main(int argc, char** argv) {
  return korv::hostMain(argc, argv, kProgram, [](korv::Machine& machine) {
    korv::Ringbook ringbook(machine);
    return ringbook.run(machine.arguments());
  });
}
