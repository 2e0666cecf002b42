#pragma once
// The warp's speed layer: the routines of VectorMap.cpp on the processor's
// wider vector units (AVX2, and the AVX-512 extensions where the processor
// has them, chosen at run time in VectorMapWide.cpp).
//
// Each call does the whole of its routine and returns true, or does nothing
// and returns false where the processor, the switches of vectormap_detail
// (UseWideKernels, UseWidestKernels) or the sizes given do not allow it; the
// caller then takes its portable routine. Both give the same results.

#include "designers/warp/VectorMapPixels.h"

#include <QImage>
#include <QRect>

#include <cstdint>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace vectormap_wide {

using vectormap_detail::TPixels;

// DisplaceRow.
bool DisplaceRow(const TVectorMap &field, const TFixedPoint *brush, TFixedPoint *out, int xa, int xb, int x0,
                 int64_t py, int64_t mx, int64_t my);

// RemapRender of the area r (inside dst and the field) from the pixels of
// src.
bool RemapRender(QImage &dst, const TVectorMap &field, const QRect &r, const TPixels &pixels);

// The pixels xl..xr of the row y of out from the pixels of src through the
// vectors v (v[0] the vector of pixel xl); the span lies in the row.
bool RemapRow(uint32_t *out, const TFixedPoint *v, int xl, int xr, int y, const TPixels &pixels);

// How TDisplaceRemap's kernels take the brush of a step with the motion mx,
// my on a field and a picture of one size: not scaled (0, the motion being
// 65536 both ways), scaled by the motion (1), or not at all (-1).
int DisplaceRemapScale(const TVectorMap &field, const TPixels &pixels, int64_t mx, int64_t my);

// TDisplaceRemap::Row, with the scale DisplaceRemapScale gave: the row y
// rendered into the picture at dstBits (dstStride pixels a row), of the
// field's size.
bool DisplaceRemapRow(const TVectorMap &field, const TFixedPoint *brush, const TBrushBounds &bounds,
                      TFixedPoint *out, int xa, int xb, int x0, int y, int64_t mx, int64_t my, int scale,
                      uint32_t *dstBits, qsizetype dstStride, const TPixels &pixels);

// Four opaque pixels, c0 c1 above c2 c3, mixed with the weights wx, wy
// (0..255): the same sums as the weights (256 - wx)(256 - wy), wx (256 - wy),
// (256 - wx) wy and wx wy of Sample, taken a row first: (256 - wx) c0 + wx c1
// is at most 65280 in each channel, and the whole at most 255 x 65536, so
// nothing is rounded before the end. The alpha comes out 255. (SSE2 is part
// of x86-64's baseline; elsewhere a channel at a time.)
inline uint32_t MixOpaque(const uint32_t *top, const uint32_t *bottom, uint32_t wx, uint32_t wy)
{
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    __m128i t = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(top));
    __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(bottom));
    // The channels of the two pixels side by side: b0 b1 g0 g1 r0 r1 a0 a1.
    t = _mm_unpacklo_epi8(_mm_unpacklo_epi8(t, _mm_srli_si128(t, 4)), zero);
    b = _mm_unpacklo_epi8(_mm_unpacklo_epi8(b, _mm_srli_si128(b, 4)), zero);
    const __m128i wxv = _mm_set1_epi32(int((wx << 16) | (256 - wx)));
    const __m128i h0 = _mm_madd_epi16(t, wxv), h1 = _mm_madd_epi16(b, wxv);
    // Both rows in unsigned 16-bit lanes (packed with a bias, the pack being
    // signed).
    const __m128i bias = _mm_set1_epi32(32768);
    const __m128i hh = _mm_add_epi16(_mm_packs_epi32(_mm_sub_epi32(h0, bias), _mm_sub_epi32(h1, bias)),
                                     _mm_set1_epi16(short(-32768)));
    const __m128i wyv = _mm_unpacklo_epi64(_mm_set1_epi16(short(256 - wy)), _mm_set1_epi16(short(wy)));
    const __m128i lo = _mm_mullo_epi16(hh, wyv), hi = _mm_mulhi_epu16(hh, wyv);
    __m128i v = _mm_add_epi32(_mm_unpacklo_epi16(lo, hi), _mm_unpackhi_epi16(lo, hi));
    v = _mm_srli_epi32(_mm_add_epi32(v, bias), 16);
    v = _mm_packs_epi32(v, v);
    return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(v, v)));
#else
    const uint32_t c[4] = {top[0], top[1], bottom[0], bottom[1]};
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t h0 = (256 - wx) * ((c[0] >> shift) & 0xFF) + wx * ((c[1] >> shift) & 0xFF);
        const uint32_t h1 = (256 - wx) * ((c[2] >> shift) & 0xFF) + wx * ((c[3] >> shift) & 0xFF);
        out |= (((256 - wy) * h0 + wy * h1 + 32768) >> 16) << shift;
    }
    return out;
#endif
}

} // namespace vectormap_wide
