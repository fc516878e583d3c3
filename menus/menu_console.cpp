/*
 * Draws on the screen of whichever machine the implementing console supplies.
 */
#include "menus/menu_console.h"

#include "platform/machine.h"

namespace korv {

Screen& MenuConsole::screen() { return machine().screen(); }

}  // namespace korv
