#pragma once
// A window of its own as the PC's screen, keyboard and mouse (SDL2): the host machine's second
// front end beside the user's terminal, for those who want the PC's own look, every key
// combination and no terminal settings to mind.
//
// Chosen by the machine configuration: "screen = window" (or KORV_SCREEN=window); the terminal is
// the default. Further keys: "window.scale" (a whole multiple of 640x400; by default the largest
// that fits the display, at most 2), "window.font" (a PSF console font file to draw with; by
// default the installed console fonts, see psf_font.h). Bit 7 of the attribute blinks, or gives
// bright backgrounds where the screen is in iCE colours (Screen::iceColours; the machine
// configuration's "ice" says how it starts).
//
// The window shows the 80x25 cells at 640x400 times a whole number: resizing it picks the largest
// multiple that fits, the rest is a black border, so every cell keeps the glyph's exact pixels.
// Keys arrive as the BIOS gives them (host_window_keys.h); the mouse as the DOS driver reports
// it, in pixels of the 640x200 grid (a cell is 8 by 8). Closing the window is like hanging up the
// terminal: the program ends through its shutdown path. When the program ends the window closes,
// and its last screen is written as text to standard output, so that what it showed last (a
// total, an error) stays readable where it was started.
//
// The speaker: SDL is set up for video here; the speaker sounds through SDL audio on its own
// (host_sound_device.h), which initialises its subsystem beside this one and is left running when
// the window closes.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/host_window_frame.h"
#include "platform/keyboard.h"
#include "platform/machine_config.h"
#include "platform/mouse.h"
#include "platform/host/psf_font.h"
#include "platform/screen.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace korv {

// Whether the machine configuration asks for the window.
bool windowWanted(const MachineConfig& config);

class HostWindow {
 public:
  // Opens the window titled `title`; the last screen's text goes to `outFd` at the end. On failure
  // (no display, no font) nothing is opened and `error` says why, for the user.
  static std::unique_ptr<HostWindow> open(const MachineConfig& config, const std::string& title, int outFd,
                                          std::string& error);
  ~HostWindow();  // finish() if it was not called
  HostWindow(const HostWindow&) = delete;
  HostWindow& operator=(const HostWindow&) = delete;

  // The display connection's descriptor, readable when events come, or -1 (a video driver that
  // gives none: wakeBy() then keeps the waits short).
  int inputFd() const { return displayFd_; }
  // The latest machine time at which a wait must end to see the window's events: now when some are
  // already queued (read along with a reply of the display), UINT64_MAX when the descriptor tells.
  uint64_t wakeBy(uint64_t nowMicros);
  // Takes the events that came: keys into the keyboard, buttons and position into the mouse.
  void deliver(Keyboard& keyboard, Mouse& mouse);
  // The user closed the window.
  bool closeRequested() const { return closeRequested_; }

  // Draws the screen when it, the cursor or a blink phase changed (or the window needs it).
  void present(const Screen& screen, uint64_t nowMicros);
  // The bell: the window has no sound of its own; where the speaker has no device either, a bell
  // passes silently.
  void bell() {}

  // The end: the window closes, the last screen goes to standard output as text. Only the first
  // call does anything.
  void finish(const VideoMemory& video);

  // The font the window draws with (for the tests' look at the pixels).
  const Cp437Font& font() const { return font_; }

 private:
  HostWindow() = default;
  bool create(const MachineConfig& config, const std::string& title, std::string& error);
  void handle(const SDL_Event& event, Keyboard& keyboard, Mouse& mouse);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  bool videoStarted_ = false;
  int displayFd_ = -1;
  int outFd_ = 1;
  Cp437Font font_;
  std::vector<uint32_t> pixels_;
  // What the window shows, to skip frames that would not change it.
  bool shown_ = false;
  VideoMemory shownVideo_{};
  Frame shownFrame_{};
  BlinkPhase shownPhase_{};
  // The key press whose character the text input is about to bring (its scan code), and whether
  // that text is to be dropped (a Ctrl or Alt combination, already given as its BIOS key).
  uint8_t textScan_ = 0;
  bool dropText_ = false;
  MouseState mouseState_{};
  bool closeRequested_ = false;
  bool finished_ = false;
};

}  // namespace korv
