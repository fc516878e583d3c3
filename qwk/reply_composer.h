#pragma once
// Answering a message: quote it into the editor file "message", let the user's editor (SCRIBER)
// take the reply, settle addressee, receipt, subject, privacy, conference and tagline, and append
// the reply to "<name>.MSG".

#include "qwk/qwk_header.h"
#include "qwk/qwk_session.h"

namespace korv::qwk {

constexpr const char* kQuoteFile = "message";

// Runs the whole dialogue for the message whose header is given; the header fields are changed
// in memory into the reply's. Ends the program (exit code 6) when there is no editor.
void composeReply(QwkSession& session, QwkHeader& header);

}  // namespace korv::qwk
