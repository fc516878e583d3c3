#pragma once
// The report shown after an outside program could not be started: the DOS error text, then a wait
// for Enter. A child that started and ended with a non-zero exit code is not reported here; callers
// that care about the exit code test it themselves.

#include <string_view>

namespace korv {

class Machine;
struct ProgramResult;

// The text for a DOS error code of a program start, empty for a code without one.
std::string_view dosErrorText(int dosError);

// When `result.dosError` is above 0: clears the text window, writes
// "Korvalin Plus External Program ERROR: " and the error's text, then "Press enter to continue."
// and waits until a line is entered. Otherwise does nothing.
void reportExecError(Machine& machine, const ProgramResult& result);

}  // namespace korv
