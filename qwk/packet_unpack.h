#pragma once
// Unpacking a packet from a stranger so that it can never run a program here. The zip directory is
// read first and a packet that carries a program the reader starts, a link, an unreadable
// directory, or members too large to unpack is refused before anything is written. Then the
// unpacker extracts only CONTROL.DAT, MESSAGES.DAT and DOOR.ID (any case) into a fresh work
// directory of the reader's own, with every file it writes bounded in size; the members are taken
// from there into the current directory as plain files that cannot be run, and the work directory
// is removed. Nothing else of the packet ever reaches the current directory, so a board can send
// no configuration, batch file or program that a later start would use.

#include <cstdint>
#include <string>

#include "qwk/qwk_session.h"

namespace korv::qwk {

// Unpacks "<packetBaseName>.QWK" (which exists). Ends the program through qwkFatalError when the
// packet is refused or the unpacker cannot be started or fails; a missing member is left for the
// caller to find missing.
void unpackPacket(QwkSession& session, const std::string& packetName);

}  // namespace korv::qwk
