#pragma once
// Bracketed colour codes in the received text: "[fr]" sets a light red foreground, "[bb]" a blue
// background, "[+]" and "[-]" brighten and dim, and anything that turns out not to be a code is
// shown as the text it was. A code is at most three characters after its "[", so the collector
// never holds more than a few bytes; it gives up at the fourth.
//
// The collector works on the character as the pipeline hands it over and returns it as the later
// steps should see it (0: consumed).

#include <array>
#include <cstdint>
#include <string_view>

namespace korv {

class Terminal;

struct ColourCodeState {
  bool inColourCode = false;
  uint16_t codeLength = 0;  // characters since the "["
  // The characters collected after the "[" (ESC and Ctrl-V are not collected).
  static constexpr int kCodeTextLimit = 10;
  std::array<uint8_t, kCodeTextLimit> codeText{};
  int codeTextLength = 0;
  bool foregroundCode = false;
  bool backgroundCode = false;
  bool codeRecognised = false;
  // The colours that codes (and the Avatar form feed) set.
  int foreground = 7;
  int background = 0;

  std::string_view text() const {
    return {reinterpret_cast<const char*>(codeText.data()), static_cast<size_t>(codeTextLength)};
  }
};

class ColourCodes {
 public:
  explicit ColourCodes(Terminal& terminal) : t_(terminal) {}

  bool collecting() const { return state_.inColourCode; }
  // While a code is collected: the collection step; returns the character for the later steps.
  [[nodiscard]] uint8_t collect(uint8_t c);
  // A "[" with colour codes on, not taken by the escape interpreter: starts a code, or abandons
  // the one being collected (the new "[" is then shown as an ordinary character).
  void start();
  // A "]" while a code is collected: ends it; an unrecognised code is shown as its text.
  void finish();

  // The Avatar form feed: light cyan on black.
  void setColours(int foreground, int background);

  ColourCodeState& state() { return state_; }
  const ColourCodeState& state() const { return state_; }

 private:
  void append(uint8_t c);
  void end();
  // Ends the code and shows "[" and what was collected; to the capture file too when asked.
  void abandon(bool toCapture);
  uint8_t colourLetter(uint8_t c, bool foreground);
  uint8_t passOn(uint8_t c, bool withText);

  Terminal& t_;
  ColourCodeState state_;
};

}  // namespace korv
