// The console-font reader on any bytes: a font it accepts holds every glyph its header promises,
// and its Unicode table names only glyphs that are there.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/host/psf_font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::optional<korv::PsfFont> font = korv::parsePsfFont(bytes);
  if (!font) return 0;
  if (font->bitmaps.size() != static_cast<size_t>(font->glyphCount) * static_cast<size_t>(font->bytesPerGlyph)) {
    std::abort();
  }
  for (const auto& [character, glyph] : font->characters) {
    if (glyph < 0 || glyph >= font->glyphCount) std::abort();
  }
  return 0;
}
