#pragma once
// DIALING.DIR's line reading under the name the dialing screen (dialscreen/) still uses: the
// platform's text lines, read binary-safe (a Ctrl-Z is an ordinary byte of a field). New code
// names DirectoryLines (directory_format.h).

#include "dialing/directory_format.h"
