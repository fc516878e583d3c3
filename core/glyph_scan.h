#pragma once
// Scans of received text for the pipeline's quiet runs, sixteen bytes at a time where the machine
// has SSE2: a board's text is mostly printable, and one table look-up and branch per glyph cost
// more than showing it. Both give exactly what the byte-by-byte loop after them gives.

#include <bit>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace korv::glyph_scan {

// How many bytes from the start of `text` are printable: none of them below 20h or "[" (the bytes
// a pipeline step may want whatever its switches), nor above 7Fh when `highStops`.
inline size_t printableRun(const uint8_t* text, size_t size, bool highStops) {
  size_t at = 0;
#if defined(__SSE2__)
  const __m128i lastControl = _mm_set1_epi8(0x1F);
  const __m128i bracket = _mm_set1_epi8('[');
  for (; at + 16 <= size; at += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
    const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(v, lastControl), v);  // v <= 1Fh
    unsigned stops = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(control, _mm_cmpeq_epi8(v, bracket))));
    if (highStops) stops |= static_cast<unsigned>(_mm_movemask_epi8(v));  // the top bit: above 7Fh
    if (stops != 0) return at + static_cast<size_t>(std::countr_zero(stops));
  }
#endif
  while (at < size && text[at] >= 0x20 && text[at] != '[' && !(highStops && text[at] > 0x7F)) ++at;
  return at;
}

// How many of the `size` bytes of `text` equal the byte before them (`previous` before the first).
// `readable` bytes from `text` on (size or more) may be read.
inline uint32_t repeats(const uint8_t* text, size_t size, size_t readable, uint8_t previous) {
  if (size == 0) return 0;
  uint32_t count = text[0] == previous;
  size_t at = 1;
#if defined(__SSE2__)
  // Each equal pair gives a byte of 1, and the byte sums of each half add them up (a population
  // count instruction is not in the base instruction set).
  const __m128i one = _mm_set1_epi8(1);
  __m128i sums = _mm_setzero_si128();
  for (; at + 16 <= size; at += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
    const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at - 1));
    sums = _mm_add_epi64(sums, _mm_sad_epu8(_mm_and_si128(_mm_cmpeq_epi8(v, before), one), _mm_setzero_si128()));
  }
  // The short rest of a run (most runs are short) in one compare of sixteen, the bytes past it
  // masked off: no loop whose length changes from run to run.
  if (at < size && at + 16 <= readable) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
    const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at - 1));
    const __m128i inRun = _mm_cmplt_epi8(_mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15),
                                         _mm_set1_epi8(static_cast<char>(size - at)));
    const __m128i equal = _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi8(v, before), inRun), one);
    sums = _mm_add_epi64(sums, _mm_sad_epu8(equal, _mm_setzero_si128()));
    at = size;
  }
  count += static_cast<uint32_t>(_mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_unpackhi_epi64(sums, sums)));
#endif
  for (; at < size; ++at) count += text[at] == text[at - 1];
  return count;
}

}  // namespace korv::glyph_scan
