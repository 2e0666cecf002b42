/*
 * Holds a row-major grid of per-pixel displacement vectors and uses it to warp an image. SetSize
 * allocates the grid with every vector zeroed. At and Set are bounds-checked, and
 * FixedVectorBilinear blends the four surrounding vectors at a 16.16 position. For pixels, TPixels
 * gives a 32-bit view of a QImage and Sample blends four ARGB pixels, weighting colour by alpha.
 * RemapRender visits each pixel of a clipped area, adds that pixel's vector (in 1/65536 pixel
 * units) to its position, and writes the source sample found there. Positions outside the grid or
 * image read as a zero vector or transparent black.
 */
#include "VectorMap.h"

#include <algorithm>

void TVectorMap::SetSize(int width, int height)
{
    // Any non-positive dimension sets both to 0, so a grid like 5 × 0 cannot keep width 5; the
    // vector becomes empty and every At or Set falls out of range.
    if (width < 1 || height < 1)
        width = height = 0;
    m_width = width;
    m_height = height;
    // The product is taken in size_t so large grids do not overflow int; assign discards the old
    // contents and zeroes everything.
    m_vectors.assign(size_t(width) * size_t(height), TFixedPoint{});
}

void TVectorMap::Clear()
{
    // The size is kept; only the contents return to zero vectors.
    std::fill(m_vectors.begin(), m_vectors.end(), TFixedPoint{});
}

TFixedPoint TVectorMap::At(int x, int y) const
{
    // Reads outside the grid give a zero vector, so interpolation near an edge blends towards no
    // displacement.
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

namespace {

// a + (b - a) * f / 65536, f in 0..65535, rounded to nearest.
inline int64_t Lerp16(int64_t a, int64_t b, int64_t f)
{
    // Adding 32768 before the shift rounds to nearest: a = 0, b = 3, f = 32768 gives (98304 +
    // 32768) >> 16 = 2 for the exact value 1.5.
    return a + (((b - a) * f + 32768) >> 16);
}

} // namespace

TFixedPoint TVectorMap::FixedVectorBilinear(int64_t fx, int64_t fy) const
{
    // The arithmetic shift floors negatives too: fx = -0x8000 (minus half a pixel) gives ix = -1
    // and wx = 0x8000.
    const int64_t ix = fx >> 16, iy = fy >> 16; // floor
    const int64_t wx = fx & 0xFFFF, wy = fy & 0xFFFF;
    // ix = -1 is still accepted because its right neighbour, column 0, lies in the grid; from ix =
    // m_width onward all four corners are outside.
    if (ix < -1 || iy < -1 || ix >= m_width || iy >= m_height)
        return {};
    const int x = int(ix), y = int(iy);
    TFixedPoint v00, v10, v01, v11;
    // Fast path when all four corners are inside; otherwise At supplies a zero for each missing
    // corner.
    if (x >= 0 && y >= 0 && x + 1 < m_width && y + 1 < m_height) {
        const TFixedPoint *p = m_vectors.data() + size_t(y) * m_width + x;
        v00 = p[0], v10 = p[1], v01 = p[m_width], v11 = p[m_width + 1];
    } else {
        v00 = At(x, y), v10 = At(x + 1, y), v01 = At(x, y + 1), v11 = At(x + 1, y + 1);
    }
    // An exact grid position returns the stored vector with no rounding.
    if (wx == 0 && wy == 0)
        return v00;
    auto mix = [&](int64_t a, int64_t b, int64_t c, int64_t d) {
        // Both rows are blended horizontally by wx, then the two results vertically by wy.
        return Lerp16(Lerp16(a, b, wx), Lerp16(c, d, wx), wy);
    };
    return TFixedPoint{int32_t(mix(v00.X, v10.X, v01.X, v11.X)), int32_t(mix(v00.Y, v10.Y, v01.Y, v11.Y))};
}

namespace {

// Reads a QImage's pixels as 32-bit words, so the image is expected to use a 32-bit-per-pixel
// format; Stride turns bytesPerLine into a count of pixels.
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
        // Outside the image every pixel reads as 0, which is transparent black.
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
    // Only the top 8 fraction bits are kept: a fraction of 0x8000 gives a weight of 128.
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
    // For wx = 128 and wy = 64 the weights are 24576, 24576, 8192 and 8192.
    const uint32_t wt[4] = {(256 - wx) * (256 - wy), wx * (256 - wy), (256 - wx) * wy, wx * wy}; // sum 65536
    // The AND of the four pixels has alpha 0xFF only when every one of them is fully opaque.
    if ((c[0] & c[1] & c[2] & c[3]) >> 24 == 0xFF) {
        // All opaque: the plain weighted mean, the same as weighting by alpha.
        uint32_t r = 0, g = 0, b = 0;
        for (int i = 0; i < 4; ++i) {
            // Each sum is at most 65536 × 255, which fits in 32 bits.
            r += wt[i] * ((c[i] >> 16) & 0xFF);
            g += wt[i] * ((c[i] >> 8) & 0xFF);
            b += wt[i] * (c[i] & 0xFF);
        }
        return 0xFF000000u | (((r + 32768) >> 16) << 16) | (((g + 32768) >> 16) << 8) | ((b + 32768) >> 16);
    }
    // Colour is weighted by alpha so that the RGB of transparent pixels does not bleed into the
    // result. 64 bits are needed because 65536 × 255 × 255 exceeds 32 bits.
    uint64_t sa = 0, sr = 0, sg = 0, sb = 0;
    for (int i = 0; i < 4; ++i) {
        const uint64_t wa = uint64_t(wt[i]) * (c[i] >> 24);
        sa += wa;
        sr += wa * ((c[i] >> 16) & 0xFF);
        sg += wa * ((c[i] >> 8) & 0xFF);
        sb += wa * (c[i] & 0xFF);
    }
    const uint32_t a = uint32_t((sa + 32768) >> 16);
    // If the rounded alpha is 0 (sa below 32768), the result is transparent black; this also keeps
    // sa above zero for the division in channel.
    if (a == 0)
        return 0;
    // Divides the alpha-weighted sum by sa, rounded to nearest, to undo the alpha weighting; the
    // result is clamped to 255.
    auto channel = [sa](uint64_t s) { return uint32_t(std::min<uint64_t>(255, (s + sa / 2) / sa)); };
    return (a << 24) | (channel(sr) << 16) | (channel(sg) << 8) | channel(sb);
}

} // namespace

QRgb SampleBilinear(const QImage &src, int64_t fx, int64_t fy)
{
    // A null image samples as transparent black.
    if (src.isNull())
        return 0;
    return Sample(TPixels(src), fx, fy);
}

void RemapRender(QImage &dst, const QImage &src, const TVectorMap &field, const QRect &area)
{
    // The area is clipped to the destination and to field.BoundsRect(), so each pixel visited lies
    // in all three rectangles.
    const QRect r = area & dst.rect() & field.BoundsRect();
    if (r.isEmpty() || src.isNull())
        return;
    const TPixels pixels(src);
    for (int y = r.top(); y <= r.bottom(); ++y) {
        // The destination row is written as raw 32-bit words, so dst is expected to be a 32-bit
        // format as well.
        uint32_t *out = reinterpret_cast<uint32_t *>(dst.scanLine(y));
        const TFixedPoint *v = field.Row(y);
        // Each output pixel samples the source at its own position plus its vector: a vector of
        // (0x8000, 0) mixes source pixels x and x + 1 equally.
        for (int x = r.left(); x <= r.right(); ++x)
            out[x] = Sample(pixels, (int64_t(x) << 16) + v[x].X, (int64_t(y) << 16) + v[x].Y);
    }
}
