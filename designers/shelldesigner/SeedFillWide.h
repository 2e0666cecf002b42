#pragma once
// The seed fill's speed layer: its work on several pixels at once in the
// processor's vector registers (SSE2, part of x86-64's baseline), and plain
// loops that give the same results where there are none.

#include <QRgb>

#include <cstddef>
#include <cstdint>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace seedfill_wide {

// Whether the four pixels at p all have the colour c (whose alpha byte is
// 0) in their colour bytes; their alpha never counts.
inline bool SameColour4(const uint32_t *p, uint32_t c)
{
#ifdef __SSE2__
    const __m128i cv = _mm_set1_epi32(int(c));
    const __m128i pv = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p)), _mm_set1_epi32(0x00FFFFFF));
    return _mm_movemask_epi8(_mm_cmpeq_epi32(pv, cv)) == 0xFFFF;
#else
    return ((p[0] ^ c) & 0x00FFFFFFu) == 0 && ((p[1] ^ c) & 0x00FFFFFFu) == 0 && ((p[2] ^ c) & 0x00FFFFFFu) == 0 &&
           ((p[3] ^ c) & 0x00FFFFFFu) == 0;
#endif
}

// Every pixel i below n whose mask byte is above 127 gets colour.
inline void FillMasked(uint32_t *bits, const uint8_t *mask, size_t n, QRgb colour)
{
    size_t i = 0;
#ifdef __SSE2__
    // Sixteen pixels at a time where their mask bytes are all above 127 or
    // all at most 127 (the high bit of each byte tells).
    const __m128i fill = _mm_set1_epi32(int(colour));
    for (; i + 16 <= n; i += 16) {
        const int above = _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(mask + i)));
        if (above == 0)
            continue;
        if (above == 0xFFFF) {
            __m128i *out = reinterpret_cast<__m128i *>(bits + i);
            _mm_storeu_si128(out, fill);
            _mm_storeu_si128(out + 1, fill);
            _mm_storeu_si128(out + 2, fill);
            _mm_storeu_si128(out + 3, fill);
            continue;
        }
        for (size_t j = 0; j < 16; ++j)
            if (above & (1 << j))
                bits[i + j] = colour;
    }
#endif
    for (; i < n; ++i)
        if (mask[i] > 127)
            bits[i] = colour;
}

} // namespace seedfill_wide
