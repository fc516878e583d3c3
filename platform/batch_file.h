#pragma once
// The program map's command interpreter for .BAT files: a DOS batch file becomes a /bin/sh script
// that does what COMMAND.COM would have done with it, line by line:
//   @ (no echo of the line), ECHO OFF/ON, ECHO text, REM and ::, :labels  as DOS has them
//   PROMPT text      PROMPT is set for the rest of the batch, and the next interactive shell gets
//                    it as its prompt ($p the directory, $g >, $l <, $b |, $q =, $$ $, $_ a new
//                    line, $e Esc; other codes are dropped)
//   COMSPEC, COMMAND the user's own shell, interactive, in the current directory; bash with the
//                    prompt through its start-up file (after the user's ~/.bashrc), the sh family
//                    through PS1, any other shell is shown the prompt's first lines once and PS1
//   CD / CHDIR dir   the host directory of that DOS path
//   X:               nothing: the drives are folders of one file system here, and the batch's
//                    directory is already the one CD chose
//   EXIT             ends the batch
// Any other line runs as a shell command line, with %0 to %9 as the batch's arguments and %NAME%
// as an environment variable, so batch files written for this system (the user protocols'
// LPROTO.BAT) may use either form. GOTO and IF are not interpreted.

#include <functional>
#include <string>
#include <string_view>

namespace korv {

struct BatchContext {
  std::string comspec;  // the DOS COMSPEC, so the line that starts it is recognised
  std::string shell;    // the user's shell (a host path)
  std::function<std::string(std::string_view)> hostPath;  // a DOS path to a host path
};

// The shell script for a batch file's text (run as /bin/sh -c SCRIPT NAME ARGS...).
std::string batchToShell(std::string_view batchText, const BatchContext& context);

}  // namespace korv
