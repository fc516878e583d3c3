// korvqwk: reads a QWK mail packet and writes the replies into a REP packet.
#include "platform/host_machine.h"
#include "qwk/qwk_program.h"

int main(int argc, char** argv) { return korv::hostMain(argc, argv, korv::qwk::runKorvqwk); }
