#pragma once
// The scrollback ring: the last 400 screen rows that the receive pipeline finished, with their
// colours, as the text screen holds them (80 character/attribute pairs a row).
//
// The 400 slots are one 64000-byte block obtained once at start-up; the program cannot run
// without it, so allocate() reports a heap that cannot hold it and the caller ends the program with
// the out-of-memory error before anything is shown. After that nothing allocates: storing a row is
// one 160-byte copy, and the oldest row is overwritten.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "platform/screen.h"

namespace korv {

class ScrollbackBuffer {
 public:
  static constexpr int kSlots = 400;
  static constexpr size_t kRowBytes = kScreenColumns * 2;  // 160
  static constexpr size_t kBytes = kSlots * kRowBytes;     // 64000
  // The run-time error of a heap that cannot hold the block.
  static constexpr int kOutOfMemoryExitCode = 203;

  ScrollbackBuffer() = default;
  ScrollbackBuffer(const ScrollbackBuffer&) = delete;
  ScrollbackBuffer& operator=(const ScrollbackBuffer&) = delete;

  // Obtains the block (not yet cleared); false when the heap cannot supply it.
  [[nodiscard]] bool allocate();
  bool allocated() const { return slots_ != nullptr; }
  // Fills every slot with zero bytes (a blank in black on black) and starts again at slot 1.
  void clear();

  // Copies the screen row that holds the cursor (on the whole screen, whatever the window) into
  // slot nextSlot and moves nextSlot on, from 400 back to 1. Nothing before allocate().
  void storeScrollbackLine(const Screen& screen) {
    storeRow(screen.video().data() + static_cast<size_t>(screen.cursorRow() - 1) * kRowBytes);
  }
  // The same for a row of 160 bytes from elsewhere.
  void storeRow(const uint8_t* row) {
    if (!slots_) return;
    std::memcpy(slots_.get() + static_cast<size_t>(nextSlot_ - 1) * kRowBytes, row, kRowBytes);
    nextSlot_ = nextSlot_ == kSlots ? 1 : nextSlot_ + 1;
  }

  // The slot the next row goes into; once 400 rows were stored also the oldest one.
  int nextSlot() const { return nextSlot_; }
  // The 160 bytes of slot 1 to 400.
  const uint8_t* slot(int number) const { return slots_.get() + static_cast<size_t>(number - 1) * kRowBytes; }

  // The whole ring as the Alt-C dump writes it: every slot's 80 character bytes, slot 1 first and
  // slot 400 last whichever is oldest, no line ends: 32000 bytes.
  std::string characterDump() const;

 private:
  std::unique_ptr<uint8_t[]> slots_;
  int nextSlot_ = 1;
};

}  // namespace korv
