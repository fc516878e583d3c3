#pragma once
// Packing the replies into "<name>.REP" so that the packet on the disk is always whole: the old
// one with its earlier, unsent replies, or the new one. zip is never let loose on the packet
// itself: it replaces an archive by removing it and then renaming its temporary file, and where
// the archive has other links it copies over it in place, so a full disk or a kill could leave
// half a packet or none. Instead the old packet is copied into a fresh work directory beside it
// (which also takes zip's temporary file, so every end of the run removes that), zip adds the
// replies to the copy, and the finished packet, flushed to the disk, is renamed over the old one.

#include "qwk/qwk_session.h"

namespace korv::qwk {

// Adds "<name>.MSG" to "<name>.REP". Ends the program through qwkFatalError when zip cannot be
// started or fails, and with a run-time error when the copy or the replacement cannot be made;
// the old packet is left as it was in each case.
void packReplies(QwkSession& session);

}  // namespace korv::qwk
