#include "platform/host/host_window.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/cp437.h"
#include "platform/host/host_window_keys.h"
#include "platform/text_case.h"

namespace korv {
namespace {

// A video driver without a descriptor to wait on is looked at this often.
constexpr uint64_t kEventLookMicros = 10000;
// The default scale stops here: larger windows are the user's choice (window.scale, or resizing).
constexpr int kLargestDefaultScale = 2;
constexpr int kLargestScale = 16;

void writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

int defaultScale() {
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
  int fits = std::min(usable.w / kFrameWidth, usable.h / kFrameHeight);
  return std::clamp(fits, 1, kLargestDefaultScale);
}

// The descriptor of the X display connection, where the driver is X11.
int displayDescriptor(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11 && info.info.x11.display) {
    return ConnectionNumber(info.info.x11.display);
  }
#else
  (void)window;
#endif
  return -1;
}

// The characters of SDL's text input (UTF-8) in the PC's character set; what it lacks is left out.
std::vector<uint8_t> textAsCp437(const char* text) {
  std::vector<uint8_t> out;
  auto bytes = reinterpret_cast<const unsigned char*>(text);
  for (size_t i = 0; bytes[i];) {
    unsigned char lead = bytes[i];
    size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t cp = length == 1 ? lead : lead & (0x7F >> length);
    size_t j = 1;
    for (; j < length && (bytes[i + j] & 0xC0) == 0x80; ++j) cp = cp << 6 | (bytes[i + j] & 0x3F);
    i += j;
    if (j != length) continue;
    if (std::optional<uint8_t> byte = unicodeToCp437(cp)) out.push_back(*byte);
  }
  return out;
}

}  // namespace

bool windowWanted(const MachineConfig& config) { return lower(config.get("screen", "terminal")) == "window"; }

std::unique_ptr<HostWindow> HostWindow::open(const MachineConfig& config, const std::string& title, int outFd,
                                             std::string& error) {
  std::unique_ptr<HostWindow> window(new HostWindow);
  window->outFd_ = outFd;
  if (!window->create(config, title, error)) return nullptr;
  return window;
}

bool HostWindow::create(const MachineConfig& config, const std::string& title, std::string& error) {
  std::optional<Cp437Font> font = buildCp437Font(config.get("window.font"), consoleFontDirectories(), error);
  if (!font) return false;
  font_ = std::move(*font);

  // The machine's own handlers see SIGINT and SIGTERM (host_signals.h); SDL must not take them.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Whole pixels: a cell scaled up stays its glyph, never a blur.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("The window cannot be opened: ") + SDL_GetError() + ".";
    return false;
  }
  videoStarted_ = true;
  int scale = static_cast<int>(std::clamp(config.number("window.scale", 0), 0L, static_cast<long>(kLargestScale)));
  if (scale == 0) scale = defaultScale();
  window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kFrameWidth * scale,
                             kFrameHeight * scale, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_) {
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kFrameWidth,
                                 kFrameHeight);
  }
  if (!texture_) {
    error = std::string("The window cannot be opened: ") + SDL_GetError() + ".";
    return false;
  }
  SDL_SetWindowMinimumSize(window_, kFrameWidth, kFrameHeight);
  SDL_RenderSetLogicalSize(renderer_, kFrameWidth, kFrameHeight);
  SDL_RenderSetIntegerScale(renderer_, SDL_TRUE);
  SDL_StartTextInput();
  displayFd_ = displayDescriptor(window_);
  pixels_.assign(static_cast<size_t>(kFrameWidth) * kFrameHeight, 0xFF000000);
  return true;
}

HostWindow::~HostWindow() {
  Screen blank;
  finish(blank.video());
}

void HostWindow::finish(const VideoMemory& video) {
  if (finished_) return;
  finished_ = true;
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  if (videoStarted_) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (SDL_WasInit(0) == 0) SDL_Quit();  // unless the speaker's audio still runs
    writeAll(outFd_, screenAsText(video));
  }
  videoStarted_ = false;
}

uint64_t HostWindow::wakeBy(uint64_t nowMicros) {
  if (finished_) return UINT64_MAX;
  SDL_PumpEvents();
  if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return nowMicros;
  return displayFd_ >= 0 ? UINT64_MAX : nowMicros + kEventLookMicros;
}

void HostWindow::deliver(Keyboard& keyboard, Mouse& mouse) {
  if (finished_) return;
  SDL_Event event;
  while (SDL_PollEvent(&event)) handle(event, keyboard, mouse);
}

void HostWindow::handle(const SDL_Event& event, Keyboard& keyboard, Mouse& mouse) {
  switch (event.type) {
    case SDL_QUIT:
      closeRequested_ = true;
      break;
    case SDL_WINDOWEVENT:
      // Shown again, uncovered, resized: draw it whole at the next present.
      shown_ = false;
      break;
    case SDL_KEYDOWN: {
      WindowKey key = windowKey(event.key.keysym.scancode, event.key.keysym.mod);
      // Text input follows a key press that types; a Ctrl or Alt combination is given here whole,
      // and what the layout makes of it as text (Alt-X types "x") is not a second key.
      uint16_t mod = event.key.keysym.mod;
      dropText_ = (mod & (KMOD_CTRL | KMOD_ALT)) != 0;
      textScan_ = key.kind == WindowKey::Kind::Text ? key.key.scan : 0;
      if (key.kind == WindowKey::Kind::Key) keyboard.push(key.key);
      break;
    }
    case SDL_TEXTINPUT: {
      if (dropText_) {
        dropText_ = false;
        break;
      }
      for (uint8_t c : textAsCp437(event.text.text)) {
        keyboard.push(Key{c, textScan_});
        textScan_ = 0;  // the scan code is the key's; further characters of one input have none
      }
      break;
    }
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      int x = event.type == SDL_MOUSEMOTION ? event.motion.x : event.button.x;
      int y = event.type == SDL_MOUSEMOTION ? event.motion.y : event.button.y;
      // The driver's text-mode grid: the cell under the pointer, 8 by 8 pixels a cell.
      mouseState_.x = std::clamp(x / kGlyphWidth, 0, kScreenColumns - 1) * 8;
      mouseState_.y = std::clamp(y / kGlyphHeight, 0, kScreenRows - 1) * 8;
      if (event.type != SDL_MOUSEMOTION) {
        int bit = event.button.button == SDL_BUTTON_LEFT ? 1 : event.button.button == SDL_BUTTON_RIGHT ? 2
                  : event.button.button == SDL_BUTTON_MIDDLE ? 4 : 0;
        if (event.type == SDL_MOUSEBUTTONDOWN) {
          mouseState_.buttons |= bit;
        } else {
          mouseState_.buttons &= ~bit;
        }
      }
      mouse.update(mouseState_);
      break;
    }
    default:
      break;
  }
}

void HostWindow::present(const Screen& screen, uint64_t nowMicros) {
  if (finished_) return;
  Frame frame{&screen.video(), screen.cursorColumn(), screen.cursorRow(), screen.cursorVisible(),
              screen.iceColours()};
  BlinkPhase phase = blinkPhaseAt(nowMicros);
  // A phase that shows nothing different is not worth a frame.
  if (!frame.cursorVisible) phase.cursor = true;
  bool blinking = false;
  for (int i = 1; !frame.iceColours && !blinking && i < kVideoBytes; i += 2) blinking = screen.video()[static_cast<size_t>(i)] & kBlinkBit;
  if (!blinking) phase.text = true;
  if (shown_ && phase == shownPhase_ && frame.cursorColumn == shownFrame_.cursorColumn &&
      frame.cursorRow == shownFrame_.cursorRow && frame.cursorVisible == shownFrame_.cursorVisible &&
      frame.iceColours == shownFrame_.iceColours && screen.video() == shownVideo_) {
    return;
  }
  drawFrame(frame, font_, phase, pixels_.data());
  SDL_UpdateTexture(texture_, nullptr, pixels_.data(), kFrameWidth * static_cast<int>(sizeof(uint32_t)));
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  SDL_RenderPresent(renderer_);
  shown_ = true;
  shownPhase_ = phase;
  shownFrame_ = frame;
  shownVideo_ = screen.video();
}

}  // namespace korv
