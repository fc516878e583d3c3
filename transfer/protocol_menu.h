#pragma once
// The protocol menu of Page Down and Page Up: the eighteen built-in protocols and the list of the
// user-defined ones, in a blue window on the right half of the screen. The menu leaves the whole
// screen cleared, black, in light grey: the transfer program's progress is drawn on it next.

#include <cstdint>
#include <string>

#include "transfer/protocols.h"

namespace korv {

class Session;
class UserProtocols;

// chooseProtocol: 0 (nothing), 1 to 18, or 21 to 39 for the user protocols A to S. `text` gets
// what was typed at "FileSpec(s)?: " (every upload, the downloads Xmodem and Punter) or at
// "File Data to pass: " (a user protocol).
int chooseProtocol(Session& session, const UserProtocols& users, TransferDirection direction, std::string& text);

}  // namespace korv
