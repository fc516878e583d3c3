#pragma once
// The whole run of korvqwk: take the packet name, check and unpack the packet, read CONTROL.DAT,
// DOOR.ID and TAGLINES.TXT, show the messages, pack the replies, clean up.

#include "platform/machine.h"
#include "qwk/qwk_session.h"

namespace korv::qwk {

// Returns the exit code of a normal run (0 or 1); fatal errors end through the machine's halt.
int runKorvqwk(Machine& machine);
// The same with other bounds (tests use small ones).
int runKorvqwkWith(Machine& machine, const QwkLimits& limits);

}  // namespace korv::qwk
