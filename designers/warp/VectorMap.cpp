/*
 * Stores the displacement field row by row and renders through it. Each routine that has wide
 * kernels first offers the work to vectormap_wide, which returns false when it declines; the
 * per-pixel portable routine then runs instead. TDisplaceRemap chains a brush step's DisplaceRow
 * with that row's remap, so each row of new vectors is drawn while it is at hand.
 */
#include "designers/warp/VectorMap.h"

#include "designers/warp/VectorMapPixels.h"
#include "designers/warp/VectorMapWide.h"

#include <algorithm>

using vectormap_detail::ClampVector;
using vectormap_detail::DisplaceRowPortable;
using vectormap_detail::RemapRowPortable;
using vectormap_detail::Sample;
using vectormap_detail::TPixels;

void TVectorMap::SetSize(int width, int height)
{
    // Either side below 1 empties the field entirely; for example, 0 x 5 becomes 0 x 0.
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
    // EdgeVectorBilinear relies on this zero vector for neighbours that lie off the field.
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

TFixedPoint TVectorMap::EdgeVectorBilinear(int64_t fx, int64_t fy) const
{
    using vectormap_detail::Lerp16;
    // The arithmetic shift floors negative positions: -0.5 pixel (-32768) gives ix = -1 and a
    // weight of 32768.
    const int64_t ix = fx >> 16, iy = fy >> 16; // floor
    const int64_t wx = fx & 0xFFFF, wy = fy & 0xFFFF;
    // From ix = -1 up to width - 1, some neighbour may lie in the field; further out, all four are
    // zero. Example: fx = -32768 mixes the zero vector at x = -1 with the vector at x = 0, giving
    // half of the latter.
    if (ix < -1 || iy < -1 || ix >= m_width || iy >= m_height)
        return {};
    const int x = int(ix), y = int(iy);
    TFixedPoint v00, v10, v01, v11;
    // When all four neighbours are in the field, they are read directly, without At's bounds
    // checks.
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

void vectormap_detail::DisplaceRowPortable(const TVectorMap &field, const TFixedPoint *brush, TFixedPoint *out,
                                           int xa, int xb, int x0, int64_t py, int64_t mx, int64_t my)
{
    int64_t px = int64_t(x0 + xa) << 16;
    for (int x = xa; x <= xb; ++x, px += 65536) {
        // The motion scales the brush vector in 16.16: mx = 65536 leaves it as is, while brush.X =
        // 32768 with mx = 131072 gives bx = 65536, one pixel.
        const int64_t bx = (int64_t(brush[x].X) * mx) >> 16;
        const int64_t by = (int64_t(brush[x].Y) * my) >> 16;
        // The existing field is sampled where the brush moves the pixel, and the brush
        // displacement is then added, so a stroke builds on earlier ones.
        const TFixedPoint v = field.FixedVectorBilinear(px + bx, py + by);
        out[x] = {ClampVector(v.X + bx), ClampVector(v.Y + by)};
    }
}

void vectormap_detail::RemapRowPortable(uint32_t *out, const TFixedPoint *v, int xl, int xr, int y,
                                        const TPixels &pixels)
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
            // The AND of the four pixels keeps alpha 0xFF only if each pixel is opaque. The fast
            // blend then uses 8-bit weights, the top bytes of the fractions, as Sample does.
            if ((p[0] & p[1] & p[stride] & p[stride + 1]) >= 0xFF000000u) {
                out[x] = vectormap_wide::MixOpaque(p, p + stride, uint32_t(fx & 0xFFFF) >> 8,
                                                   uint32_t(fy & 0xFFFF) >> 8);
                continue;
            }
        }
        // Edges, transparency and positions outside the picture go through Sample, which weights
        // colours by alpha.
        out[x] = Sample(pixels, fx, fy);
    }
}

void DisplaceRow(const TVectorMap &field, const TFixedPoint *brush, TFixedPoint *out, int xa, int xb, int x0,
                 int64_t py, int64_t mx, int64_t my)
{
    if (vectormap_wide::DisplaceRow(field, brush, out, xa, xb, x0, py, mx, my))
        return;
    DisplaceRowPortable(field, brush, out, xa, xb, x0, py, mx, my);
}

QRgb SampleBilinear(const QImage &src, int64_t fx, int64_t fy)
{
    if (src.isNull())
        return 0;
    return Sample(TPixels(src), fx, fy);
}

namespace {

// The pixels xl..xr of the row y, which lie in the picture.
void RemapRow(uint32_t *out, const TFixedPoint *v, int xl, int xr, int y, const TPixels &pixels)
{
    if (!vectormap_wide::RemapRow(out, v, xl, xr, y, pixels))
        RemapRowPortable(out, v, xl, xr, y, pixels);
}

} // namespace

void RemapRender(QImage &dst, const QImage &src, const TVectorMap &field, const QRect &area)
{
    // The intersection keeps only pixels inside both dst and the field. Right and bottom are
    // inclusive, hence the <= loop.
    const QRect r = area & dst.rect() & field.BoundsRect();
    if (r.isEmpty() || src.isNull())
        return;
    const TPixels pixels(src);
    if (vectormap_wide::RemapRender(dst, field, r, pixels))
        return;
    for (int y = r.top(); y <= r.bottom(); ++y)
        RemapRowPortable(reinterpret_cast<uint32_t *>(dst.scanLine(y)), field.Row(y) + r.left(), r.left(), r.right(),
                         y, pixels);
}

void RemapSpan(QImage &dst, const QImage &src, const TFixedPoint *vectors, int y, int xl, int xr)
{
    if (src.isNull() || y < 0 || y >= dst.height() || xl < 0 || xr >= dst.width() || xl > xr)
        return;
    RemapRow(reinterpret_cast<uint32_t *>(dst.scanLine(y)), vectors, xl, xr, y, TPixels(src));
}

TDisplaceRemap::TDisplaceRemap(const TVectorMap &field, QImage &dst, const QImage &src, int64_t mx, int64_t my)
    : m_field(field), m_dst(dst), m_src(src), m_mx(mx), m_my(my)
{
    // On any mismatch m_dstBits stays null, and Row takes the checked route through RemapSpan.
    if (dst.isNull() || src.isNull() || dst.size() != src.size() || dst.size() != QSize(field.Width(), field.Height()) ||
        dst.format() != QImage::Format_ARGB32 || src.format() != QImage::Format_ARGB32)
        return;
    // Calling bits() on the non-const image detaches it here, once, so later rows write into its
    // own pixels.
    m_dstBits = reinterpret_cast<uint32_t *>(dst.bits());
    m_dstStride = dst.bytesPerLine() / 4;
    m_scale = vectormap_wide::DisplaceRemapScale(field, TPixels(src), mx, my);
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
    // The fused wide kernel declines unless its scale and the row's extent and brush bounds allow
    // it; the two separate steps then run on the raw pixels.
    if (vectormap_wide::DisplaceRemapRow(m_field, brush, bounds, out, xa, xb, x0, y, m_mx, m_my, m_scale, m_dstBits,
                                         m_dstStride, pixels))
        return;
    DisplaceRow(m_field, brush, out, xa, xb, x0, int64_t(y) << 16, m_mx, m_my);
    // RemapRow does not check bounds, so the span is tested here against the field, whose size
    // matches dst's.
    if (xa <= xb && int64_t(x0) + xa >= 0 && int64_t(x0) + xb < w && y >= 0 && y < h)
        RemapRow(m_dstBits + y * m_dstStride, out + xa, x0 + xa, x0 + xb, y, pixels);
}
