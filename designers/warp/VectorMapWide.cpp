#include "designers/warp/VectorMapWide.h"

#include <algorithm>
#include <atomic>
#include <utility>

// The wide kernels (AVX2, chosen at run time) are built for x86-64 only.
#if defined(__x86_64__)
#define KIVO_X86_KERNELS 1
#include <immintrin.h>
#endif

using vectormap_detail::DisplaceRowPortable;
using vectormap_detail::RemapRowPortable;
using vectormap_detail::Sample;
using vectormap_detail::TPixels;

namespace vectormap_detail {
namespace {

std::atomic<bool> g_wide{true};
std::atomic<bool> g_widest{true};

} // namespace

void UseWideKernels(bool on)
{
    g_wide = on;
}

void UseWidestKernels(bool on)
{
    g_widest = on;
}

} // namespace vectormap_detail

#ifdef KIVO_X86_KERNELS

namespace {

bool HaveAvx2()
{
    static const bool have = __builtin_cpu_supports("avx2");
    return have;
}

// AVX2 with the AVX-512 extensions (their registers and instruction forms).
bool HaveAvx512()
{
    static const bool have = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("avx512f") &&
        __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512dq");
    return have;
}

bool Wide()
{
    return vectormap_detail::g_wide && HaveAvx2();
}

bool Widest()
{
    return vectormap_detail::g_widest && HaveAvx512();
}

// Positions and indices in 32 bits: fields and pictures of at most 16384 x
// 16384.
constexpr int WideLimit = 16384;

// a + (((b - a) f + 32768) >> 16) for the X (low) and Y (high) halves of four
// vectors, f in the low half of each 64-bit lane. The product and the sum
// are 64-bit; the low 32 bits of the shifted sum are the result, which fits
// 32 bits. A difference of -2^31 (which may be +2^31 wrapped) is flagged in
// wrapped.
__attribute__((target("avx2"))) inline __m256i Lerp16x4(__m256i a, __m256i b, __m256i f, __m256i &wrapped)
{
    const __m256i half = _mm256_set1_epi64x(32768);
    const __m256i d = _mm256_sub_epi32(b, a);
    wrapped = _mm256_or_si256(wrapped, _mm256_cmpeq_epi32(d, _mm256_set1_epi32(INT32_MIN)));
    const __m256i x = _mm256_srli_epi64(_mm256_add_epi64(_mm256_mul_epi32(d, f), half), 16);
    const __m256i y = _mm256_srli_epi64(_mm256_add_epi64(_mm256_mul_epi32(_mm256_srli_epi64(d, 32), f), half), 16);
    return _mm256_add_epi32(a, _mm256_blend_epi32(x, _mm256_slli_epi64(y, 32), 0xAA));
}

// Four pixels at a time, each vector an (X, Y) pair in one 64-bit lane, in
// integer arithmetic that gives what the 64-bit routine gives. Groups it
// cannot take exactly (reaching past the field, brush products of 2^46 and
// more, differences of 2^31) go through the portable routine.
__attribute__((target("avx2"))) void DisplaceRowAvx2(const TVectorMap &field, const TFixedPoint *brush,
                                                    TFixedPoint *out, int xa, int xb, int x0, int64_t py, int64_t mx,
                                                    int64_t my)
{
    const int w = field.Width(), h = field.Height();
    const long long *vectors = reinterpret_cast<const long long *>(field.Row(0));
    const __m256i mxv = _mm256_set1_epi64x(mx), myv = _mm256_set1_epi64x(my);
    const __m256i bias = _mm256_set1_epi64x(int64_t(1) << 46), zero = _mm256_setzero_si256();
    const __m256i lanes = _mm256_setr_epi32(0, 0, 65536, 0, 131072, 0, 196608, 0);
    const __m256i limits = _mm256_set1_epi64x(int64_t(uint32_t(h - 1)) << 32 | uint32_t(w - 1));
    const __m256i minus1 = _mm256_set1_epi32(-1), low16 = _mm256_set1_epi32(0xFFFF);
    const __m256i low32 = _mm256_set1_epi64x(0xFFFFFFFFll), widthV = _mm256_set1_epi64x(w);
    const __m256i lo = _mm256_set1_epi32(-TVectorMap::MaxVector), hi = _mm256_set1_epi32(TVectorMap::MaxVector);
    const bool wholeRow = (py & 0xFFFF) == 0;
    const bool overlap = xb - xa + 1 >= 4;
    int x = xa;
    for (; x <= xb; x += 4) {
        if (x + 4 > xb + 1) {
            if (!overlap)
                break;
            x = xb - 3;
        }
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(brush + x));
        if (wholeRow && _mm256_testz_si256(b, b)) {
            // No displacement (outside a round brush): the field is sampled
            // at the pixels themselves, which keep their vectors.
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + x),
                                _mm256_loadu_si256(reinterpret_cast<const __m256i *>(vectors + (py >> 16) * w + x0 + x)));
            continue;
        }
        const __m256i prodX = _mm256_mul_epi32(b, mxv), prodY = _mm256_mul_epi32(_mm256_srli_epi64(b, 32), myv);
        // Both products within -2^46..2^46, so that bx and by lie within
        // -2^30..2^30 and every sum below fits 32 bits.
        const __m256i small =
            _mm256_and_si256(_mm256_cmpeq_epi64(_mm256_srli_epi64(_mm256_add_epi64(prodX, bias), 47), zero),
                             _mm256_cmpeq_epi64(_mm256_srli_epi64(_mm256_add_epi64(prodY, bias), 47), zero));
        const __m256i bxy =
            _mm256_blend_epi32(_mm256_srli_epi64(prodX, 16), _mm256_slli_epi64(_mm256_srli_epi64(prodY, 16), 32), 0xAA);
        const __m256i base =
            _mm256_set1_epi64x(int64_t(uint32_t(py)) << 32 | uint32_t(int64_t(x0 + x) << 16));
        const __m256i f = _mm256_add_epi32(_mm256_add_epi32(base, lanes), bxy);
        const __m256i ixy = _mm256_srai_epi32(f, 16);
        const __m256i inside = _mm256_and_si256(_mm256_cmpgt_epi32(ixy, minus1), _mm256_cmpgt_epi32(limits, ixy));
        if (_mm256_movemask_epi8(_mm256_and_si256(inside, small)) != -1) {
            DisplaceRowPortable(field, brush, out, x, x + 3, x0, py, mx, my);
            continue;
        }
        const __m256i wxy = _mm256_and_si256(f, low16);
        const __m256i wy = _mm256_srli_epi64(wxy, 32);
        const __m256i idx =
            _mm256_add_epi64(_mm256_and_si256(ixy, low32), _mm256_mul_epu32(_mm256_srli_epi64(ixy, 32), widthV));
        // Each pixel's two neighbours in a row are side by side: one 16-byte
        // load a row, put in place with unpacks (cheaper than gathers).
        alignas(32) long long at[4];
        _mm256_store_si256(reinterpret_cast<__m256i *>(at), idx);
        auto pair = [&](long long i) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(vectors + i)); };
        const __m256i t02 = _mm256_set_m128i(pair(at[2]), pair(at[0]));
        const __m256i t13 = _mm256_set_m128i(pair(at[3]), pair(at[1]));
        const __m256i b02 = _mm256_set_m128i(pair(at[2] + w), pair(at[0] + w));
        const __m256i b13 = _mm256_set_m128i(pair(at[3] + w), pair(at[1] + w));
        const __m256i v00 = _mm256_unpacklo_epi64(t02, t13), v10 = _mm256_unpackhi_epi64(t02, t13);
        const __m256i v01 = _mm256_unpacklo_epi64(b02, b13), v11 = _mm256_unpackhi_epi64(b02, b13);
        __m256i wrapped = zero;
        const __m256i upper = Lerp16x4(v00, v10, wxy, wrapped), lower = Lerp16x4(v01, v11, wxy, wrapped);
        const __m256i v = Lerp16x4(upper, lower, wy, wrapped);
        if (!_mm256_testz_si256(wrapped, wrapped)) {
            DisplaceRowPortable(field, brush, out, x, x + 3, x0, py, mx, my);
            continue;
        }
        const __m256i r = _mm256_min_epi32(_mm256_max_epi32(_mm256_add_epi32(v, bxy), lo), hi);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + x), r);
    }
    if (x <= xb)
        DisplaceRowPortable(field, brush, out, x, xb, x0, py, mx, my);
}

// The wide kernels, for AVX2 and for AVX2 with the AVX-512 extensions.
#define KIVO_WIDE __attribute__((target("avx2")))
#define KIVO_WIDE_INLINE __attribute__((target("avx2"), always_inline))
namespace avx2 {
#include "designers/warp/VectorMapWide.inc"
} // namespace avx2
#undef KIVO_WIDE
#undef KIVO_WIDE_INLINE
#define KIVO_WIDE __attribute__((target("avx2,avx512f,avx512vl,avx512bw,avx512dq")))
#define KIVO_WIDE_INLINE __attribute__((target("avx2,avx512f,avx512vl,avx512bw,avx512dq"), always_inline))
// GCC's 512-bit shift intrinsics start from an undefined register, which it
// then warns may be used uninitialized.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
namespace avx512 {
#include "designers/warp/VectorMapWide.inc"
#include "designers/warp/VectorMapWide512.inc"
} // namespace avx512
#pragma GCC diagnostic pop
#undef KIVO_WIDE
#undef KIVO_WIDE_INLINE

// Whether the eight-pixel kernel may take rows of src up to the pixel
// (right, bottom).
bool WideRender(const TPixels &pixels, int right, int bottom)
{
    return Wide() && pixels.W >= 2 && pixels.H >= 2 && pixels.W <= WideLimit && pixels.H <= WideLimit &&
           pixels.Stride <= WideLimit && right < WideLimit && bottom < WideLimit;
}

void RemapRowWide(uint32_t *out, const TFixedPoint *v, int xl, int xr, int y, const TPixels &pixels)
{
    if (Widest())
        avx512::RemapRowAvx2(out, v, xl, xr, y, pixels);
    else
        avx2::RemapRowAvx2(out, v, xl, xr, y, pixels);
}

} // namespace

namespace vectormap_wide {

bool DisplaceRow(const TVectorMap &field, const TFixedPoint *brush, TFixedPoint *out, int xa, int xb, int x0,
                 int64_t py, int64_t mx, int64_t my)
{
    if (!(Wide() && field.Width() >= 2 && field.Height() >= 2 && field.Width() <= WideLimit &&
          field.Height() <= WideLimit && mx >= INT32_MIN && mx <= INT32_MAX && my >= INT32_MIN && my <= INT32_MAX &&
          int64_t(x0) + xa >= 0 && int64_t(x0) + xb < field.Width() && py >= 0 && (py >> 16) < field.Height()))
        return false;
    DisplaceRowAvx2(field, brush, out, xa, xb, x0, py, mx, my);
    return true;
}

bool RemapRender(QImage &dst, const TVectorMap &field, const QRect &r, const TPixels &pixels)
{
    if (!WideRender(pixels, r.right(), r.bottom()))
        return false;
    for (int y = r.top(); y <= r.bottom(); ++y)
        RemapRowWide(reinterpret_cast<uint32_t *>(dst.scanLine(y)), field.Row(y) + r.left(), r.left(), r.right(), y,
                     pixels);
    return true;
}

bool RemapRow(uint32_t *out, const TFixedPoint *v, int xl, int xr, int y, const TPixels &pixels)
{
    if (!WideRender(pixels, xr, y))
        return false;
    RemapRowWide(out, v, xl, xr, y, pixels);
    return true;
}

int DisplaceRemapScale(const TVectorMap &field, const TPixels &pixels, int64_t mx, int64_t my)
{
    // Positions and indices in 32 bits, index pairs in 16 (see DisplaceRow).
    if (!WideRender(pixels, pixels.W - 1, pixels.H - 1) || field.Width() > WideLimit || field.Height() > WideLimit)
        return -1;
    if (mx == FixedOne && my == FixedOne)
        return 0;
    if (mx >= -TVectorMap::MaxVector && mx <= TVectorMap::MaxVector && my >= -TVectorMap::MaxVector &&
        my <= TVectorMap::MaxVector)
        return 1;
    return -1;
}

bool DisplaceRemapRow(const TVectorMap &field, const TFixedPoint *brush, const TBrushBounds &bounds,
                      TFixedPoint *out, int xa, int xb, int x0, int y, int64_t mx, int64_t my, int scale,
                      uint32_t *dstBits, qsizetype dstStride, const TPixels &pixels)
{
    if (scale < 0)
        return false;
    const int w = field.Width(), h = field.Height();
    // The extent of the brush displacement over the row, (b m) >> 16 being
    // monotone in b.
    auto extent = [](int32_t lo, int32_t hi, int64_t m, bool scaled) {
        if (!scaled)
            return std::pair<int64_t, int64_t>(lo, hi);
        const int64_t a = (int64_t(lo) * m) >> 16, b = (int64_t(hi) * m) >> 16;
        return std::pair<int64_t, int64_t>(std::min(a, b), std::max(a, b));
    };
    const bool scaled = scale == 1;
    const bool fits = scaled ? bounds.MinX >= 0 && bounds.MinY >= 0 && bounds.MaxX <= FixedOne && bounds.MaxY <= FixedOne
                             : bounds.MinX >= -(1 << 29) && bounds.MinY >= -(1 << 29) && bounds.MaxX <= (1 << 29) &&
            bounds.MaxY <= (1 << 29);
    const bool inRow = xb - xa + 1 >= 8 && int64_t(x0) + xa >= 0 && int64_t(x0) + xb < w && y >= 0 && y < h;
    const auto [bxLo, bxHi] = extent(bounds.MinX, bounds.MaxX, mx, scaled);
    const auto [byLo, byHi] = extent(bounds.MinY, bounds.MaxY, my, scaled);
    // Displacements below 2^30 in size, so that a vector plus its
    // displacement fits 32 bits before it is clamped.
    constexpr int64_t Reach = (int64_t(1) << 30) - 1;
    const bool small = bxLo >= -Reach && bxHi <= Reach && byLo >= -Reach && byHi <= Reach;
    if (!(fits && inRow && small))
        return false;
    uint32_t *dstRow = dstBits + y * dstStride;
    // Every sample point of the field with its four pixels inside.
    const bool inside = x0 + xa + (bxLo >> 16) >= 0 && x0 + xb + (bxHi >> 16) <= w - 2 && y + (byLo >> 16) >= 0 &&
        y + (byHi >> 16) <= h - 2;
    auto run = [&](auto kernel) { kernel(field, brush, out, xa, xb, x0, y, mx, my, dstRow, pixels); };
    if (Widest() && xb - xa + 1 >= 16) {
        using namespace avx512;
        if (scaled)
            inside ? run(DisplaceRemap512<true, false>) : run(DisplaceRemap512<true, true>);
        else
            inside ? run(DisplaceRemap512<false, false>) : run(DisplaceRemap512<false, true>);
    } else if (Widest()) {
        using namespace avx512;
        if (scaled)
            inside ? run(DisplaceRemapAvx2<true, false>) : run(DisplaceRemapAvx2<true, true>);
        else
            inside ? run(DisplaceRemapAvx2<false, false>) : run(DisplaceRemapAvx2<false, true>);
    } else {
        using namespace avx2;
        if (scaled)
            inside ? run(DisplaceRemapAvx2<true, false>) : run(DisplaceRemapAvx2<true, true>);
        else
            inside ? run(DisplaceRemapAvx2<false, false>) : run(DisplaceRemapAvx2<false, true>);
    }
    return true;
}

} // namespace vectormap_wide

#else // no wide kernels on this processor family

namespace vectormap_wide {

bool DisplaceRow(const TVectorMap &, const TFixedPoint *, TFixedPoint *, int, int, int, int64_t, int64_t, int64_t)
{
    return false;
}

bool RemapRender(QImage &, const TVectorMap &, const QRect &, const TPixels &)
{
    return false;
}

bool RemapRow(uint32_t *, const TFixedPoint *, int, int, int, const TPixels &)
{
    return false;
}

int DisplaceRemapScale(const TVectorMap &, const TPixels &, int64_t, int64_t)
{
    return -1;
}

bool DisplaceRemapRow(const TVectorMap &, const TFixedPoint *, const TBrushBounds &, TFixedPoint *, int, int, int, int,
                      int64_t, int64_t, int, uint32_t *, qsizetype, const TPixels &)
{
    return false;
}

} // namespace vectormap_wide

#endif
