#pragma once
// The mouse driver (software interrupt 33h), functions 0 to 3. Positions are in pixels of the
// 640x200 text-mode grid: a cell is 8 by 8, so column = x / 8 and row = y / 8, both from 0.
// When no mouse answered the first reset, every later call does nothing and `read` leaves its
// outputs unchanged, as the DOS programs expect.

#include <cstdint>

namespace korv {

struct MouseState {
  int buttons = 0;  // bit 0 left, bit 1 right
  int x = 0, y = 0;
};

class Mouse {
 public:
  // Function 0: true when a mouse is present. The first call decides presence for good.
  bool reset();
  void show();  // function 1
  void hide();  // function 2
  // Function 3: buttons and position; unchanged outputs when no mouse is present.
  void read(int& buttons, int& x, int& y) const;

  bool present() const { return present_; }
  bool cursorShown() const { return showCount_ > 0; }

  // Called by the machine's input sources.
  void setAvailable(bool available) { available_ = available; }
  void update(const MouseState& state) { state_ = state; }
  const MouseState& state() const { return state_; }

 private:
  bool available_ = false;  // the terminal (or the test) can report a mouse
  bool decided_ = false;
  bool present_ = false;
  int showCount_ = 0;  // the driver's show counter: shown while above 0
  MouseState state_{};
};

}  // namespace korv
