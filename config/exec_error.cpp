// The report of a failed program start.
#include "config/exec_error.h"

#include "platform/machine.h"

namespace korv {

std::string_view dosErrorText(int dosError) {
  switch (dosError) {
    case 2: return "File not found";
    case 3: return "Path not found";
    case 5: return "Access denied";
    case 6: return "Invalid handle";
    case 8: return "Not enough memory";
    case 10: return "Invalid environment";
    case 11: return "Invalid format";
    // The closing parenthesis was never there; the text is kept as users have seen it.
    case 18: return "No more files (increase \"FILES= \" number if CONFIG.SYS";
    default: return {};
  }
}

void reportExecError(Machine& machine, const ProgramResult& result) {
  if (result.dosError <= 0) return;
  Screen& screen = machine.screen();
  screen.clearWindow();
  screen.write("Korvalin Plus External Program ERROR: ");
  // An error without a text leaves the line open, so the next text follows on the same row.
  if (std::string_view text = dosErrorText(result.dosError); !text.empty()) {
    screen.write(text);
    screen.write("\r\n");
  }
  screen.write("Press enter to continue.\r\n");
  (void)machine.keyboard().readLine(screen);
}

}  // namespace korv
