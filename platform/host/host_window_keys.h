#pragma once
// The window's keyboard: SDL's physical keys and modifiers to the BIOS keys of the PC keyboard,
// with the scan codes the BIOS gives for every key, Alt and Ctrl combinations included (a terminal
// cannot send most of these: Ctrl-Tab, Alt-Enter, Ctrl-Up, Alt-Backspace, Alt-F11 ...).
//
// Characters are the keyboard layout's business: a key that types a character without Ctrl or
// Alt gives no key here but the scan code for the character that SDL's text input then brings, so
// that a German or French layout types its own letters. Ctrl and Alt combinations go by the key's
// place on the keyboard, as the PC's BIOS numbered them.

#include <SDL_keycode.h>
#include <SDL_scancode.h>

#include <cstdint>
#include <optional>

#include "platform/keyboard.h"

namespace korv {

struct WindowKey {
  enum class Kind {
    NoKey,  // no BIOS key (a modifier alone, a combination the BIOS has no code for)
    Key,   // `key` is the key
    Text,  // the character comes as text; `key.scan` is its scan code
  };
  Kind kind = Kind::NoKey;
  Key key{};
};

// The BIOS key for a key press with the modifiers held (SDL's KMOD_* bits).
WindowKey windowKey(SDL_Scancode scancode, uint16_t modifiers);

}  // namespace korv
