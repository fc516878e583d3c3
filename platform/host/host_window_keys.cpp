/*
 * Translates an SDL key press with its modifiers into the BIOS's character and scan code, or into
 * a notice that the character will come as text input. windowKey() first settles the keypad's
 * double role, then finds the key's row and picks the column for the modifiers. A Text result
 * carries only the scan code, which the window joins to the character SDL delivers next. A key
 * without a row, or a combination the BIOS gives nothing for, comes back as a default WindowKey.
 * The tables are constant, so no call depends on an earlier one.
 */
#include "platform/host/host_window_keys.h"

#include <array>

namespace korv {
namespace {

// One key of the PC keyboard: what the BIOS gives for it plain, with Shift, with Ctrl and with Alt
// (character and scan code; {0, 0} where the BIOS gives nothing). `text`: plain and shifted it
// types a character, which comes through the layout's text input instead.
struct KeyRow {
  SDL_Scancode scancode;
  Key plain, shift, ctrl, alt;
  // When this is set, windowKey() uses only the scan code of `plain`; the characters in `plain`
  // and `shift` do not reach the program.
  bool text;
};

constexpr Key none{0, 0};
// Character 0 marks an extended key, which a program tells apart by its scan code: F1 is {0, 3Bh}.
constexpr Key ext(uint8_t scan) { return Key{0, scan}; }

// A letter key: Ctrl gives the control character, Alt the extended key of its scan code.
constexpr KeyRow letter(SDL_Scancode code, char lower, uint8_t scan) {
  // For 'c' with scan code 2Eh: Shift gives 'C' (99 - 32 = 67), Ctrl gives 3 and Alt gives {0,
  // 2Eh}. `lower` must be a lower-case ASCII letter for this arithmetic to hold.
  return {code, Key{static_cast<uint8_t>(lower), scan}, Key{static_cast<uint8_t>(lower - 32), scan},
          Key{static_cast<uint8_t>(lower - 'a' + 1), scan}, ext(scan), true};
}
// Ctrl and Alt are spelled out by the caller, since for these keys they follow no rule from the
// character: Ctrl-6 gives 1Eh, but Ctrl-7 nothing.
constexpr KeyRow symbol(SDL_Scancode code, char plain, char shifted, uint8_t scan, Key ctrl, Key alt) {
  return {code, Key{static_cast<uint8_t>(plain), scan}, Key{static_cast<uint8_t>(shifted), scan}, ctrl, alt, true};
}
// These rows bypass text input, so their plain and shifted codes are returned as they stand here.
constexpr KeyRow special(SDL_Scancode code, Key plain, Key shift, Key ctrl, Key alt) {
  return {code, plain, shift, ctrl, alt, false};
}
// A cursor or editing key: Shift gives the plain code, as the BIOS does.
constexpr KeyRow cursor(SDL_Scancode code, uint8_t plain, uint8_t ctrl, uint8_t alt) {
  return special(code, ext(plain), ext(plain), ext(ctrl), ext(alt));
}
// F1 gives 3Bh plain, 54h with Shift, 5Eh with Ctrl and 68h with Alt.
constexpr KeyRow function(SDL_Scancode code, uint8_t plain, uint8_t shift, uint8_t ctrl, uint8_t alt) {
  return special(code, ext(plain), ext(shift), ext(ctrl), ext(alt));
}

// SDL scancodes name a key's position, not its label. Ctrl and Alt codes therefore follow the US
// positions in any layout, while typed characters come from the user's own layout. The order of
// rows does not matter as long as each scancode appears once, because the first match wins.
constexpr KeyRow kRows[] = {
    letter(SDL_SCANCODE_A, 'a', 0x1E), letter(SDL_SCANCODE_B, 'b', 0x30), letter(SDL_SCANCODE_C, 'c', 0x2E),
    letter(SDL_SCANCODE_D, 'd', 0x20), letter(SDL_SCANCODE_E, 'e', 0x12), letter(SDL_SCANCODE_F, 'f', 0x21),
    letter(SDL_SCANCODE_G, 'g', 0x22), letter(SDL_SCANCODE_H, 'h', 0x23), letter(SDL_SCANCODE_I, 'i', 0x17),
    letter(SDL_SCANCODE_J, 'j', 0x24), letter(SDL_SCANCODE_K, 'k', 0x25), letter(SDL_SCANCODE_L, 'l', 0x26),
    letter(SDL_SCANCODE_M, 'm', 0x32), letter(SDL_SCANCODE_N, 'n', 0x31), letter(SDL_SCANCODE_O, 'o', 0x18),
    letter(SDL_SCANCODE_P, 'p', 0x19), letter(SDL_SCANCODE_Q, 'q', 0x10), letter(SDL_SCANCODE_R, 'r', 0x13),
    letter(SDL_SCANCODE_S, 's', 0x1F), letter(SDL_SCANCODE_T, 't', 0x14), letter(SDL_SCANCODE_U, 'u', 0x16),
    letter(SDL_SCANCODE_V, 'v', 0x2F), letter(SDL_SCANCODE_W, 'w', 0x11), letter(SDL_SCANCODE_X, 'x', 0x2D),
    letter(SDL_SCANCODE_Y, 'y', 0x15), letter(SDL_SCANCODE_Z, 'z', 0x2C),
    // The digit row: Alt-1 to Alt-0 are 78h to 81h; Ctrl-2 is NUL (an extended key) and Ctrl-6 RS.
    symbol(SDL_SCANCODE_1, '1', '!', 0x02, none, ext(0x78)),
    symbol(SDL_SCANCODE_2, '2', '@', 0x03, ext(0x03), ext(0x79)),
    symbol(SDL_SCANCODE_3, '3', '#', 0x04, none, ext(0x7A)),
    symbol(SDL_SCANCODE_4, '4', '$', 0x05, none, ext(0x7B)),
    symbol(SDL_SCANCODE_5, '5', '%', 0x06, none, ext(0x7C)),
    symbol(SDL_SCANCODE_6, '6', '^', 0x07, Key{0x1E, 0x07}, ext(0x7D)),
    symbol(SDL_SCANCODE_7, '7', '&', 0x08, none, ext(0x7E)),
    symbol(SDL_SCANCODE_8, '8', '*', 0x09, none, ext(0x7F)),
    symbol(SDL_SCANCODE_9, '9', '(', 0x0A, none, ext(0x80)),
    symbol(SDL_SCANCODE_0, '0', ')', 0x0B, none, ext(0x81)),
    symbol(SDL_SCANCODE_MINUS, '-', '_', 0x0C, Key{0x1F, 0x0C}, ext(0x82)),
    symbol(SDL_SCANCODE_EQUALS, '=', '+', 0x0D, none, ext(0x83)),
    symbol(SDL_SCANCODE_LEFTBRACKET, '[', '{', 0x1A, Key{0x1B, 0x1A}, ext(0x1A)),
    symbol(SDL_SCANCODE_RIGHTBRACKET, ']', '}', 0x1B, Key{0x1D, 0x1B}, ext(0x1B)),
    symbol(SDL_SCANCODE_SEMICOLON, ';', ':', 0x27, none, ext(0x27)),
    symbol(SDL_SCANCODE_APOSTROPHE, '\'', '"', 0x28, none, ext(0x28)),
    symbol(SDL_SCANCODE_GRAVE, '`', '~', 0x29, none, ext(0x29)),
    symbol(SDL_SCANCODE_BACKSLASH, '\\', '|', 0x2B, Key{0x1C, 0x2B}, ext(0x2B)),
    symbol(SDL_SCANCODE_NONUSBACKSLASH, '\\', '|', 0x56, Key{0x1C, 0x56}, ext(0x56)),
    symbol(SDL_SCANCODE_COMMA, ',', '<', 0x33, none, ext(0x33)),
    symbol(SDL_SCANCODE_PERIOD, '.', '>', 0x34, none, ext(0x34)),
    symbol(SDL_SCANCODE_SLASH, '/', '?', 0x35, none, ext(0x35)),
    symbol(SDL_SCANCODE_SPACE, ' ', ' ', 0x39, Key{' ', 0x39}, Key{' ', 0x39}),
    special(SDL_SCANCODE_ESCAPE, Key{27, 0x01}, Key{27, 0x01}, Key{27, 0x01}, ext(0x01)),
    special(SDL_SCANCODE_BACKSPACE, Key{8, 0x0E}, Key{8, 0x0E}, Key{0x7F, 0x0E}, ext(0x0E)),
    special(SDL_SCANCODE_TAB, Key{9, 0x0F}, ext(0x0F), ext(0x94), ext(0xA5)),
    special(SDL_SCANCODE_RETURN, Key{13, 0x1C}, Key{13, 0x1C}, Key{10, 0x1C}, ext(0x1C)),
    special(SDL_SCANCODE_KP_ENTER, Key{13, 0x1C}, Key{13, 0x1C}, Key{10, 0x1C}, ext(0xA6)),
    function(SDL_SCANCODE_F1, 0x3B, 0x54, 0x5E, 0x68), function(SDL_SCANCODE_F2, 0x3C, 0x55, 0x5F, 0x69),
    function(SDL_SCANCODE_F3, 0x3D, 0x56, 0x60, 0x6A), function(SDL_SCANCODE_F4, 0x3E, 0x57, 0x61, 0x6B),
    function(SDL_SCANCODE_F5, 0x3F, 0x58, 0x62, 0x6C), function(SDL_SCANCODE_F6, 0x40, 0x59, 0x63, 0x6D),
    function(SDL_SCANCODE_F7, 0x41, 0x5A, 0x64, 0x6E), function(SDL_SCANCODE_F8, 0x42, 0x5B, 0x65, 0x6F),
    function(SDL_SCANCODE_F9, 0x43, 0x5C, 0x66, 0x70), function(SDL_SCANCODE_F10, 0x44, 0x5D, 0x67, 0x71),
    function(SDL_SCANCODE_F11, 0x85, 0x87, 0x89, 0x8B), function(SDL_SCANCODE_F12, 0x86, 0x88, 0x8A, 0x8C),
    cursor(SDL_SCANCODE_HOME, 0x47, 0x77, 0x97), cursor(SDL_SCANCODE_UP, 0x48, 0x8D, 0x98),
    cursor(SDL_SCANCODE_PAGEUP, 0x49, 0x84, 0x99), cursor(SDL_SCANCODE_LEFT, 0x4B, 0x73, 0x9B),
    cursor(SDL_SCANCODE_RIGHT, 0x4D, 0x74, 0x9D), cursor(SDL_SCANCODE_END, 0x4F, 0x75, 0x9F),
    cursor(SDL_SCANCODE_DOWN, 0x50, 0x91, 0xA0), cursor(SDL_SCANCODE_PAGEDOWN, 0x51, 0x76, 0xA1),
    cursor(SDL_SCANCODE_INSERT, 0x52, 0x92, 0xA2), cursor(SDL_SCANCODE_DELETE, 0x53, 0x93, 0xA3),
    // The keypad's grey keys type their character; Ctrl and Alt give the enhanced keyboard's codes.
    symbol(SDL_SCANCODE_KP_DIVIDE, '/', '/', 0x35, ext(0x95), ext(0xA4)),
    symbol(SDL_SCANCODE_KP_MULTIPLY, '*', '*', 0x37, ext(0x96), ext(0x37)),
    symbol(SDL_SCANCODE_KP_MINUS, '-', '-', 0x4A, ext(0x8E), ext(0x4A)),
    symbol(SDL_SCANCODE_KP_PLUS, '+', '+', 0x4E, ext(0x90), ext(0x4E)),
};

// The keypad's digit keys: with Num Lock they type digits, without it they are the cursor keys.
struct KeypadRow {
  SDL_Scancode scancode;
  char digit;
  // A key named here needs its own row in kRows, or the keypad key gives nothing without Num Lock.
  SDL_Scancode cursorKey;  // SDL_SCANCODE_UNKNOWN: none (the 5)
  // Goes with the digit typed under Num Lock; otherwise the code comes from the cursor key's row.
  uint8_t scan;
};
constexpr KeypadRow kKeypad[] = {
    {SDL_SCANCODE_KP_7, '7', SDL_SCANCODE_HOME, 0x47},     {SDL_SCANCODE_KP_8, '8', SDL_SCANCODE_UP, 0x48},
    {SDL_SCANCODE_KP_9, '9', SDL_SCANCODE_PAGEUP, 0x49},   {SDL_SCANCODE_KP_4, '4', SDL_SCANCODE_LEFT, 0x4B},
    {SDL_SCANCODE_KP_5, '5', SDL_SCANCODE_UNKNOWN, 0x4C},  {SDL_SCANCODE_KP_6, '6', SDL_SCANCODE_RIGHT, 0x4D},
    {SDL_SCANCODE_KP_1, '1', SDL_SCANCODE_END, 0x4F},      {SDL_SCANCODE_KP_2, '2', SDL_SCANCODE_DOWN, 0x50},
    {SDL_SCANCODE_KP_3, '3', SDL_SCANCODE_PAGEDOWN, 0x51}, {SDL_SCANCODE_KP_0, '0', SDL_SCANCODE_INSERT, 0x52},
    {SDL_SCANCODE_KP_PERIOD, '.', SDL_SCANCODE_DELETE, 0x53},
};

// Returns null for keys not in the table, such as Shift or Ctrl pressed alone.
const KeyRow* rowFor(SDL_Scancode scancode) {
  for (const KeyRow& row : kRows) {
    if (row.scancode == scancode) return &row;
  }
  return nullptr;
}

WindowKey keyOf(Key key) {
  // Ctrl-1 ends here: its column is `none`, so no key is pushed into the keyboard.
  if (key == none) return {};
  return {WindowKey::Kind::Key, key};
}

}  // namespace

WindowKey windowKey(SDL_Scancode scancode, uint16_t modifiers) {
  // Each mask covers both the left and the right key.
  bool ctrl = modifiers & KMOD_CTRL, alt = modifiers & KMOD_ALT, shift = modifiers & KMOD_SHIFT;
  for (const KeypadRow& pad : kKeypad) {
    if (pad.scancode != scancode) continue;
    // Keypad 7 with Num Lock gives Text with scan code 47h, and the digit itself arrives as text
    // input. Ctrl or Alt skips this, so those combinations work as cursor keys even with Num Lock
    // on.
    if ((modifiers & KMOD_NUM) && !ctrl && !alt) return {WindowKey::Kind::Text, Key{0, pad.scan}};
    if (pad.cursorKey == SDL_SCANCODE_UNKNOWN) return {};
    // From here the key is treated as the cursor key: Ctrl with keypad 7 finds the Home row and
    // gives {0, 77h}.
    scancode = pad.cursorKey;
    break;
  }
  const KeyRow* row = rowFor(scancode);
  if (!row) return {};
  // Ctrl before Alt, as the BIOS reads its shift flags.
  if (ctrl) return keyOf(row->ctrl);
  // With Ctrl and Alt both held this is not reached, even when the Ctrl column gives nothing.
  if (alt) return keyOf(row->alt);
  // This must follow the Ctrl and Alt tests, as those combinations are given whole and not as
  // text. Shift needs no test here: Shift-1 returns {0, 02h}, and the text input then brings the
  // '!' that goes with it.
  if (row->text) return {WindowKey::Kind::Text, Key{0, row->plain.scan}};
  // Only rows that type no text get here; Shift-Tab, for one, gives {0, 0Fh} where Tab gives {9,
  // 0Fh}.
  return keyOf(shift ? row->shift : row->plain);
}

}  // namespace korv
