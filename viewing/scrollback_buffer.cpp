/*
 * Obtains, blanks and dumps the ring's block; the copying of rows is inline in the class.
 */
#include "viewing/scrollback_buffer.h"

#include <new>

namespace korv {

bool ScrollbackBuffer::allocate() {
  // With nothrow a failed request gives a null pointer, and so the answer false, instead of an
  // exception.
  slots_.reset(new (std::nothrow) uint8_t[kBytes]);
  nextSlot_ = 1;
  return slots_ != nullptr;
}

void ScrollbackBuffer::clear() {
  if (slots_) std::memset(slots_.get(), 0, kBytes);
  nextSlot_ = 1;
}

std::string ScrollbackBuffer::characterDump() const {
  std::string text(static_cast<size_t>(kSlots) * kScreenColumns, '\0');
  // Without a block the dump still has its full length, all NULs.
  if (!slots_) return text;
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>(slots_[2 * i]);
  return text;
}

}  // namespace korv
