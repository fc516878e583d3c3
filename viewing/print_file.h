#pragma once
// Printing a text file (Alt-P) on the machine's printer: each line, cut to 255 characters, with a
// CR LF after it; a last line without an end is printed with one, and an empty file prints one
// empty line. The job ends (the spooler gets it) when the file is done.

#include <string>

namespace korv {

class DosFiles;
class Printer;
class ViewingPrompts;

enum class PrintOutcome { printed, nothing, notFound, printerFailed, readFailed };

// The file side: prints the host file. printerFailed when the printer refused a write (no
// spooler, the printer off line): what was printed before stays printed.
[[nodiscard]] PrintOutcome printTextFile(const std::string& hostPath, Printer& printer);

// printFile: asks "Which file to print?", prints, and tells the user about a file that is not
// there (three beeps) or a printer that cannot print; an empty name prints nothing.
PrintOutcome printFile(ViewingPrompts& prompts, const DosFiles& files, Printer& printer);

}  // namespace korv
