#pragma once
// A displacement field and the remap through it: every destination pixel p
// takes the source picture at p plus the field's vector at p, sampled
// bilinearly. Vectors are 16.16 fixed-point pairs (n stands for n / 65536
// pixels). Outside the source picture all is transparent black, so the
// picture fades out past its edge pixels.

#include "platform/base/kivo_bitmap.h"

#include <QImage>
#include <QRect>

#include <cstdint>
#include <vector>

class TVectorMap {
public:
    // Vectors are kept within +-MaxVector (16384 pixels): far past any
    // picture, and far from overflowing while strokes add up.
    static constexpr int32_t MaxVector = 1 << 30;

    // A width x height field, all zero (empty when either is below 1).
    void SetSize(int width, int height);
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    bool Empty() const { return m_vectors.empty(); }
    QRect BoundsRect() const { return QRect(0, 0, m_width, m_height); }
    void Clear();

    // The vector at a pixel; (0, 0) outside the field.
    TFixedPoint At(int x, int y) const;
    void Set(int x, int y, TFixedPoint v);
    TFixedPoint *Row(int y) { return m_vectors.data() + size_t(y) * m_width; }
    const TFixedPoint *Row(int y) const { return m_vectors.data() + size_t(y) * m_width; }

    // The field sampled bilinearly at a 16.16 position; pixels outside the
    // field count as (0, 0).
    TFixedPoint FixedVectorBilinear(int64_t fx, int64_t fy) const;

private:
    // FixedVectorBilinear where the four pixels are not all in the field.
    TFixedPoint EdgeVectorBilinear(int64_t fx, int64_t fy) const;

    int m_width = 0;
    int m_height = 0;
    std::vector<TFixedPoint> m_vectors;
};

namespace vectormap_detail {

// a + (b - a) * f / 65536, f in 0..65535, rounded to nearest.
inline int64_t Lerp16(int64_t a, int64_t b, int64_t f)
{
    return a + (((b - a) * f + 32768) >> 16);
}

} // namespace vectormap_detail

inline TFixedPoint TVectorMap::FixedVectorBilinear(int64_t fx, int64_t fy) const
{
    using vectormap_detail::Lerp16;
    const int64_t ix = fx >> 16, iy = fy >> 16; // floor
    if (ix < 0 || iy < 0 || ix + 1 >= m_width || iy + 1 >= m_height)
        return EdgeVectorBilinear(fx, fy);
    const int64_t wx = fx & 0xFFFF, wy = fy & 0xFFFF;
    const TFixedPoint *p = m_vectors.data() + size_t(iy) * size_t(m_width) + size_t(ix);
    const TFixedPoint *q = p + m_width;
    // With both weights 0 this is p[0] exactly.
    return TFixedPoint{int32_t(Lerp16(Lerp16(p[0].X, p[1].X, wx), Lerp16(q[0].X, q[1].X, wx), wy)),
                       int32_t(Lerp16(Lerp16(p[0].Y, p[1].Y, wx), Lerp16(q[0].Y, q[1].Y, wx), wy))};
}

// One row of a brush step: for x in xa..xb, out[x] becomes the field sampled
// at ((x0 + x) << 16) + bx, py + by, plus (bx, by), each component clamped to
// +-MaxVector, where bx = (brush[x].X * mx) >> 16 and by = (brush[x].Y * my)
// >> 16. out must not be a row of field.
void DisplaceRow(const TVectorMap &field, const TFixedPoint *brush, TFixedPoint *out, int xa, int xb, int x0,
                 int64_t py, int64_t mx, int64_t my);

// The least and greatest components of a run of brush vectors.
struct TBrushBounds {
    int32_t MinX = 0, MaxX = 0, MinY = 0, MaxY = 0;
};

// A brush step drawn as it is made: each row's new vectors (as DisplaceRow
// makes them) rendered at once into dst from src (as RemapSpan renders
// them), while they are at hand. dst must show the field already: pixels
// whose brush vectors are (0, 0) keep their vectors and may be left as they
// are. dst, src and the field are of one size, dst and src ARGB32; dst must
// not share its pixels with src and is detached once, here.
class TDisplaceRemap {
public:
    TDisplaceRemap(const TVectorMap &field, QImage &dst, const QImage &src, int64_t mx, int64_t my);

    // DisplaceRow(field, brush, out, xa, xb, x0, y << 16, mx, my), then the
    // pixels x0 + xa .. x0 + xb of the row y rendered through out[xa..xb].
    // bounds covers the components of brush[xa..xb].
    void Row(const TFixedPoint *brush, const TBrushBounds &bounds, TFixedPoint *out, int xa, int xb, int x0, int y);

private:
    const TVectorMap &m_field;
    QImage &m_dst;
    const QImage &m_src;
    uint32_t *m_dstBits = nullptr;
    qsizetype m_dstStride = 0; // in pixels
    int64_t m_mx, m_my;
    // How the wide kernels scale the brush: not at all (0, the motion being
    // 65536 both ways), by the motion (1), or they cannot take the step (-1).
    int m_scale = -1;
};

namespace vectormap_detail {
// Whether the routines above may use the processor's wider vector units
// where it has them (the default); off, they take the portable path. Both
// give the same results; tests compare them.
void UseWideKernels(bool on);
// Whether those wide kernels may use the AVX-512 extensions' registers and
// instruction forms where the processor has them (the default); off, they
// keep to AVX2. The same results again.
void UseWidestKernels(bool on);
} // namespace vectormap_detail

// The source picture sampled bilinearly at a 16.16 position (pixel (i, j) at
// the position (i, j)), colours weighted by their alpha; pixels outside the
// picture count as transparent black. An ARGB32 picture.
QRgb SampleBilinear(const QImage &src, int64_t fx, int64_t fy);

// Renders the area of dst (clipped to dst and the field) from src through the
// field: each pixel p becomes src sampled at p + field(p). dst and src are
// ARGB32; their pixels correspond one to one.
void RemapRender(QImage &dst, const QImage &src, const TVectorMap &field, const QRect &area);

// Renders the pixels xl..xr of the row y of dst from src through the vectors
// given: vectors[i] is the vector of the pixel xl + i. The same pixels as
// RemapRender gives with a field holding those vectors; nothing happens
// unless the span lies in dst.
void RemapSpan(QImage &dst, const QImage &src, const TFixedPoint *vectors, int y, int xl, int xr);
