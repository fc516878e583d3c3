#pragma once
// The fatal-error screen: what went wrong with the packet or an outside program, then the end of
// the program with an exit code that says which (the kind plus the DOS error of the last start).

#include <string_view>

#include "qwk/qwk_session.h"

namespace korv::qwk {

enum class FatalKind {
  packetMissing = 1,
  messagesMissing = 2,
  controlMissing = 3,
  archiverFailed = 5,
  archiverNotStarted = 6,
};

// Shows the screen, waits 2 seconds and ends the program; does not return. `programName` is the
// program for archiverNotStarted; `detail`, when given, replaces the kind's message.
[[noreturn]] void qwkFatalError(QwkSession& session, FatalKind kind, std::string_view programName = {},
                                std::string_view detail = {});

// The text shown for a DOS error of a program start; empty for codes without one.
[[nodiscard]] std::string_view dosErrorText(int dosError);

}  // namespace korv::qwk
