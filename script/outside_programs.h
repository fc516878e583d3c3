#pragma once
// The three outside programs the user starts from the terminal: the DOS shell (Alt-R), the editor
// SCRIBER.EXE (Alt-E) and the mail reader KORVQWK.EXE (Alt-Q). Each runs to its end and gives the
// terminal's screen back as it was; a start that fails is reported with reportExecError (the DOS
// error text and a wait for Enter) before the screen comes back.

namespace korv {

class Session;

// Writes korvtemp.bat and runs "COMSPEC /C KORVTEMP.BAT": the user's own shell with a prompt that
// says how to come back. The serial driver stays installed meanwhile, so a call is still up
// afterwards; with quiet mode off the bell watch sounds the remote's bells (and takes the bytes it
// looks at from the ring), otherwise what arrives waits in the ring.
void shellToDos(Session& session);
// Asks "File to Edit: " and runs SCRIBER.EXE (the program map's editor, or a program file of that
// name in the current directory) with the name; without an editor, says how to get one.
void runEditor(Session& session);
// Asks "QWK File:" and runs KORVQWK.EXE with the answer; without it, says it is not found.
void runMailReader(Session& session);

}  // namespace korv
