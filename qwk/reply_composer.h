#pragma once
// Answering a message: quote it into the editor file MESSAGE, let the user's editor (SCRIBER)
// take the reply, settle addressee, receipt, subject, privacy, conference and tagline, and append
// the reply to "<name>.MSG".
//
// The editor file is written under the very DOS name the editor's command line gives, so both
// reach the same host file on a case-sensitive file system. When the input ends during the
// dialogue, every question left takes its answer so far (Enter for the rest), so the text the
// user wrote is filed and packed as at a normal end.

#include "qwk/qwk_header.h"
#include "qwk/qwk_session.h"

namespace korv::qwk {

constexpr const char* kQuoteFile = "MESSAGE";

// Runs the whole dialogue for the message whose header is given; the header fields are changed
// in memory into the reply's. Ends the program (exit code 6) when there is no editor.
void composeReply(QwkSession& session, QwkHeader& header);

}  // namespace korv::qwk
