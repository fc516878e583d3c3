// korvqwk: reads a QWK mail packet and writes the replies into a REP packet.
#include "platform/host/host_machine.h"
#include "qwk/qwk_program.h"

namespace {

constexpr korv::ProgramInfo kProgram{"korvqwk",
                                     "korvqwk [PACKET[.QWK]]\n"
                                     "Reads the mail of a QWK packet and packs the replies into PACKET.REP;\n"
                                     "asks for the packet when none is given.\n"};

}  // namespace

int main(int argc, char** argv) { return korv::hostMain(argc, argv, kProgram, korv::qwk::runKorvqwk); }
