// Xlib for the window tests, in a file of its own: its macros (None, Bool, Status ...) must not meet
// the test framework's names.
#include <X11/Xlib.h>

#include <string>

namespace korv {

// Asks a window to close as a window manager does: the WM_DELETE_WINDOW message of WM_PROTOCOLS.
bool askWindowToClose(const std::string& display, unsigned long window) {
  Display* x = XOpenDisplay(display.c_str());
  if (!x) return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  Status sent = XSendEvent(x, window, False, NoEventMask, &event);
  XCloseDisplay(x);
  return sent != 0;
}

}  // namespace korv
