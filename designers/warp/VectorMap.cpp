#include "designers/warp/VectorMap.h"

#include <algorithm>
#include <atomic>

// The wide kernels (AVX2, chosen at run time) are built for x86-64 only;
// SSE2 is part of its baseline.
#if defined(__x86_64__)
#define KIVO_X86_KERNELS 1
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

void TVectorMap::SetSize(int width, int height)
{
    if (width < 1 || height < 1)
        width = height = 0;
    m_width = width;
    m_height = height;
    m_vectors.assign(size_t(width) * size_t(height), TFixedPoint{});
}

void TVectorMap::Clear()
{
    std::fill(m_vectors.begin(), m_vectors.end(), TFixedPoint{});
}

TFixedPoint TVectorMap::At(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return {};
    return m_vectors[size_t(y) * m_width + x];
}

void TVectorMap::Set(int x, int y, TFixedPoint v)
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return;
    m_vectors[size_t(y) * m_width + x] = v;
}

namespace vectormap_detail {
namespace {

std::atomic<bool> g_wide{true};

bool HaveAvx2()
{
#ifdef KIVO_X86_KERNELS
    static const bool have = __builtin_cpu_supports("avx2");
    return have;
#else
    return false;
#endif
}

std::atomic<bool> g_widest{true};

// AVX2 with the AVX-512 extensions (their registers and instruction forms).
bool HaveAvx512()
{
#ifdef KIVO_X86_KERNELS
    static const bool have = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("avx512f") &&
        __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512dq");
    return have;
#else
    return false;
#endif
}

bool Widest()
{
    return g_widest && HaveAvx512();
}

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

TFixedPoint TVectorMap::EdgeVectorBilinear(int64_t fx, int64_t fy) const
{
    using vectormap_detail::Lerp16;
    const int64_t ix = fx >> 16, iy = fy >> 16; // floor
    const int64_t wx = fx & 0xFFFF, wy = fy & 0xFFFF;
    if (ix < -1 || iy < -1 || ix >= m_width || iy >= m_height)
        return {};
    const int x = int(ix), y = int(iy);
    TFixedPoint v00, v10, v01, v11;
    if (x >= 0 && y >= 0 && x + 1 < m_width && y + 1 < m_height) {
        const TFixedPoint *p = m_vectors.data() + size_t(y) * m_width + x;
        v00 = p[0], v10 = p[1], v01 = p[m_width], v11 = p[m_width + 1];
    } else {
        v00 = At(x, y), v10 = At(x + 1, y), v01 = At(x, y + 1), v11 = At(x + 1, y + 1);
    }
    if (wx == 0 && wy == 0)
        return v00;
    auto mix = [&](int64_t a, int64_t b, int64_t c, int64_t d) {
        return Lerp16(Lerp16(a, b, wx), Lerp16(c, d, wx), wy);
    };
    return TFixedPoint{int32_t(mix(v00.X, v10.X, v01.X, v11.X)), int32_t(mix(v00.Y, v10.Y, v01.Y, v11.Y))};
}

namespace {

inline int32_t ClampVector(int64_t v)
{
    return int32_t(std::clamp<int64_t>(v, -TVectorMap::MaxVector, TVectorMap::MaxVector));
}

void DisplaceRowPortable(const TVectorMap &field, const TFixedPoint *brush, TFixedPoint *out, int xa, int xb,
                         int x0, int64_t py, int64_t mx, int64_t my)
{
    int64_t px = int64_t(x0 + xa) << 16;
    for (int x = xa; x <= xb; ++x, px += 65536) {
        const int64_t bx = (int64_t(brush[x].X) * mx) >> 16;
        const int64_t by = (int64_t(brush[x].Y) * my) >> 16;
        const TFixedPoint v = field.FixedVectorBilinear(px + bx, py + by);
        out[x] = {ClampVector(v.X + bx), ClampVector(v.Y + by)};
    }
}

#ifdef KIVO_X86_KERNELS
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
#endif

struct TPixels {
    const uint32_t *Bits;
    qsizetype Stride; // in pixels
    int W, H;
    explicit TPixels(const QImage &img)
        : Bits(reinterpret_cast<const uint32_t *>(img.constBits())), Stride(img.bytesPerLine() / 4),
          W(img.width()), H(img.height())
    {
    }
    uint32_t At(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= W || y >= H)
            return 0;
        return Bits[y * Stride + x];
    }
};

inline QRgb Sample(const TPixels &src, int64_t fx, int64_t fy)
{
    const int64_t ix = fx >> 16, iy = fy >> 16;
    if (ix < -1 || iy < -1 || ix >= src.W || iy >= src.H)
        return 0;
    const int x = int(ix), y = int(iy);
    const uint32_t wx = uint32_t(fx & 0xFFFF) >> 8, wy = uint32_t(fy & 0xFFFF) >> 8; // 0..255
    uint32_t c[4];
    if (x >= 0 && y >= 0 && x + 1 < src.W && y + 1 < src.H) {
        const uint32_t *p = src.Bits + y * src.Stride + x;
        c[0] = p[0], c[1] = p[1], c[2] = p[src.Stride], c[3] = p[src.Stride + 1];
    } else {
        c[0] = src.At(x, y), c[1] = src.At(x + 1, y), c[2] = src.At(x, y + 1), c[3] = src.At(x + 1, y + 1);
    }
    if (wx == 0 && wy == 0)
        return c[0];
    const uint32_t wt[4] = {(256 - wx) * (256 - wy), wx * (256 - wy), (256 - wx) * wy, wx * wy}; // sum 65536
    if ((c[0] & c[1] & c[2] & c[3]) >> 24 == 0xFF) {
        // All opaque: the plain weighted mean, the same as weighting by alpha.
        uint32_t r = 0, g = 0, b = 0;
        for (int i = 0; i < 4; ++i) {
            r += wt[i] * ((c[i] >> 16) & 0xFF);
            g += wt[i] * ((c[i] >> 8) & 0xFF);
            b += wt[i] * (c[i] & 0xFF);
        }
        return 0xFF000000u | (((r + 32768) >> 16) << 16) | (((g + 32768) >> 16) << 8) | ((b + 32768) >> 16);
    }
    uint64_t sa = 0, sr = 0, sg = 0, sb = 0;
    for (int i = 0; i < 4; ++i) {
        const uint64_t wa = uint64_t(wt[i]) * (c[i] >> 24);
        sa += wa;
        sr += wa * ((c[i] >> 16) & 0xFF);
        sg += wa * ((c[i] >> 8) & 0xFF);
        sb += wa * (c[i] & 0xFF);
    }
    const uint32_t a = uint32_t((sa + 32768) >> 16);
    if (a == 0)
        return 0;
    auto channel = [sa](uint64_t s) { return uint32_t(std::min<uint64_t>(255, (s + sa / 2) / sa)); };
    return (a << 24) | (channel(sr) << 16) | (channel(sg) << 8) | channel(sb);
}

// Four opaque pixels, c0 c1 above c2 c3, mixed with the weights wx, wy
// (0..255): the same sums as the weights (256 - wx)(256 - wy), wx (256 - wy),
// (256 - wx) wy and wx wy of Sample, taken a row first: (256 - wx) c0 + wx c1
// is at most 65280 in each channel, and the whole at most 255 x 65536, so
// nothing is rounded before the end. The alpha comes out 255.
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

} // namespace

void DisplaceRow(const TVectorMap &field, const TFixedPoint *brush, TFixedPoint *out, int xa, int xb, int x0,
                 int64_t py, int64_t mx, int64_t my)
{
#ifdef KIVO_X86_KERNELS
    // Positions and indices in 32 bits: fields of at most 16384 x 16384.
    constexpr int WideLimit = 16384;
    if (vectormap_detail::g_wide && vectormap_detail::HaveAvx2() && field.Width() >= 2 && field.Height() >= 2 &&
        field.Width() <= WideLimit && field.Height() <= WideLimit && mx >= INT32_MIN && mx <= INT32_MAX &&
        my >= INT32_MIN && my <= INT32_MAX && int64_t(x0) + xa >= 0 && int64_t(x0) + xb < field.Width() &&
        py >= 0 && (py >> 16) < field.Height()) {
        DisplaceRowAvx2(field, brush, out, xa, xb, x0, py, mx, my);
        return;
    }
#endif
    DisplaceRowPortable(field, brush, out, xa, xb, x0, py, mx, my);
}

QRgb SampleBilinear(const QImage &src, int64_t fx, int64_t fy)
{
    if (src.isNull())
        return 0;
    return Sample(TPixels(src), fx, fy);
}

namespace {

// One row of RemapRender, x from xl to xr; v[0] is the vector of pixel xl.
void RemapRowPortable(uint32_t *out, const TFixedPoint *v, int xl, int xr, int y, const TPixels &pixels)
{
    const int64_t w = pixels.W, h = pixels.H;
    const qsizetype stride = pixels.Stride;
    const int64_t py = int64_t(y) << 16;
    for (int x = xl; x <= xr; ++x) {
        const TFixedPoint d = v[x - xl];
        const int64_t fx = (int64_t(x) << 16) + d.X, fy = py + d.Y;
        const int64_t ix = fx >> 16, iy = fy >> 16;
        // The common case: four opaque pixels inside the picture.
        if (ix >= 0 && iy >= 0 && ix + 1 < w && iy + 1 < h) {
            const uint32_t *p = pixels.Bits + iy * stride + ix;
            if ((p[0] & p[1] & p[stride] & p[stride + 1]) >= 0xFF000000u) {
                out[x] = MixOpaque(p, p + stride, uint32_t(fx & 0xFFFF) >> 8, uint32_t(fy & 0xFFFF) >> 8);
                continue;
            }
        }
        out[x] = Sample(pixels, fx, fy);
    }
}

#ifdef KIVO_X86_KERNELS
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
#endif

// Whether the eight-pixel kernel may take rows of src up to the pixel
// (right, bottom).
bool WideRender(const TPixels &pixels, int right, int bottom)
{
#ifdef KIVO_X86_KERNELS
    constexpr int WideLimit = 16384;
    return vectormap_detail::g_wide && vectormap_detail::HaveAvx2() && pixels.W >= 2 && pixels.H >= 2 &&
           pixels.W <= WideLimit && pixels.H <= WideLimit && pixels.Stride <= WideLimit && right < WideLimit &&
           bottom < WideLimit;
#else
    (void)pixels, (void)right, (void)bottom;
    return false;
#endif
}

void RemapRow(uint32_t *out, const TFixedPoint *v, int xl, int xr, int y, const TPixels &pixels, bool wide)
{
#ifdef KIVO_X86_KERNELS
    if (wide) {
        if (vectormap_detail::Widest())
            avx512::RemapRowAvx2(out, v, xl, xr, y, pixels);
        else
            avx2::RemapRowAvx2(out, v, xl, xr, y, pixels);
        return;
    }
#else
    (void)wide;
#endif
    RemapRowPortable(out, v, xl, xr, y, pixels);
}


} // namespace

void RemapRender(QImage &dst, const QImage &src, const TVectorMap &field, const QRect &area)
{
    const QRect r = area & dst.rect() & field.BoundsRect();
    if (r.isEmpty() || src.isNull())
        return;
    const TPixels pixels(src);
    const bool wide = WideRender(pixels, r.right(), r.bottom());
    for (int y = r.top(); y <= r.bottom(); ++y)
        RemapRow(reinterpret_cast<uint32_t *>(dst.scanLine(y)), field.Row(y) + r.left(), r.left(), r.right(), y,
                 pixels, wide);
}

void RemapSpan(QImage &dst, const QImage &src, const TFixedPoint *vectors, int y, int xl, int xr)
{
    if (src.isNull() || y < 0 || y >= dst.height() || xl < 0 || xr >= dst.width() || xl > xr)
        return;
    const TPixels pixels(src);
    RemapRow(reinterpret_cast<uint32_t *>(dst.scanLine(y)), vectors, xl, xr, y, pixels, WideRender(pixels, xr, y));
}

TDisplaceRemap::TDisplaceRemap(const TVectorMap &field, QImage &dst, const QImage &src, int64_t mx, int64_t my)
    : m_field(field), m_dst(dst), m_src(src), m_mx(mx), m_my(my)
{
    if (dst.isNull() || src.isNull() || dst.size() != src.size() || dst.size() != QSize(field.Width(), field.Height()) ||
        dst.format() != QImage::Format_ARGB32 || src.format() != QImage::Format_ARGB32)
        return;
    m_dstBits = reinterpret_cast<uint32_t *>(dst.bits());
    m_dstStride = dst.bytesPerLine() / 4;
#ifdef KIVO_X86_KERNELS
    const TPixels pixels(src);
    // Positions and indices in 32 bits, index pairs in 16 (see DisplaceRow).
    constexpr int WideLimit = 16384;
    if (!WideRender(pixels, pixels.W - 1, pixels.H - 1) || field.Width() > WideLimit || field.Height() > WideLimit)
        return;
    if (mx == FixedOne && my == FixedOne)
        m_scale = 0;
    else if (mx >= -TVectorMap::MaxVector && mx <= TVectorMap::MaxVector && my >= -TVectorMap::MaxVector &&
             my <= TVectorMap::MaxVector)
        m_scale = 1;
#endif
}

void TDisplaceRemap::Row(const TFixedPoint *brush, const TBrushBounds &bounds, TFixedPoint *out, int xa, int xb,
                         int x0, int y)
{
    if (!m_dstBits) {
        DisplaceRow(m_field, brush, out, xa, xb, x0, int64_t(y) << 16, m_mx, m_my);
        RemapSpan(m_dst, m_src, out + xa, y, x0 + xa, x0 + xb);
        return;
    }
    const int w = m_field.Width(), h = m_field.Height();
    const TPixels pixels(m_src);
#ifdef KIVO_X86_KERNELS
    // The extent of the brush displacement over the row, (b m) >> 16 being
    // monotone in b.
    auto extent = [](int32_t lo, int32_t hi, int64_t m, bool scaled) {
        if (!scaled)
            return std::pair<int64_t, int64_t>(lo, hi);
        const int64_t a = (int64_t(lo) * m) >> 16, b = (int64_t(hi) * m) >> 16;
        return std::pair<int64_t, int64_t>(std::min(a, b), std::max(a, b));
    };
    const bool scaled = m_scale == 1;
    const bool fits = scaled ? bounds.MinX >= 0 && bounds.MinY >= 0 && bounds.MaxX <= FixedOne && bounds.MaxY <= FixedOne
                             : bounds.MinX >= -(1 << 29) && bounds.MinY >= -(1 << 29) && bounds.MaxX <= (1 << 29) &&
            bounds.MaxY <= (1 << 29);
    const bool inRow = xb - xa + 1 >= 8 && int64_t(x0) + xa >= 0 && int64_t(x0) + xb < w && y >= 0 && y < h;
    const auto [bxLo, bxHi] = extent(bounds.MinX, bounds.MaxX, m_mx, scaled);
    const auto [byLo, byHi] = extent(bounds.MinY, bounds.MaxY, m_my, scaled);
    // Displacements below 2^30 in size, so that a vector plus its
    // displacement fits 32 bits before it is clamped.
    constexpr int64_t Reach = (int64_t(1) << 30) - 1;
    const bool small = bxLo >= -Reach && bxHi <= Reach && byLo >= -Reach && byHi <= Reach;
    if (m_scale >= 0 && fits && inRow && small) {
        uint32_t *dstRow = m_dstBits + y * m_dstStride;
        // Every sample point of the field with its four pixels inside.
        const bool inside = x0 + xa + (bxLo >> 16) >= 0 && x0 + xb + (bxHi >> 16) <= w - 2 && y + (byLo >> 16) >= 0 &&
            y + (byHi >> 16) <= h - 2;
        auto run = [&](auto kernel) { kernel(m_field, brush, out, xa, xb, x0, y, m_mx, m_my, dstRow, pixels); };
        if (vectormap_detail::Widest() && xb - xa + 1 >= 16) {
            using namespace avx512;
            if (scaled)
                inside ? run(DisplaceRemap512<true, false>) : run(DisplaceRemap512<true, true>);
            else
                inside ? run(DisplaceRemap512<false, false>) : run(DisplaceRemap512<false, true>);
        } else if (vectormap_detail::Widest()) {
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
        return;
    }
#endif
    DisplaceRow(m_field, brush, out, xa, xb, x0, int64_t(y) << 16, m_mx, m_my);
    if (xa <= xb && int64_t(x0) + xa >= 0 && int64_t(x0) + xb < w && y >= 0 && y < h)
        RemapRow(m_dstBits + y * m_dstStride, out + xa, x0 + xa, x0 + xb, y, pixels, WideRender(pixels, x0 + xb, y));
}
