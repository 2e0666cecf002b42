#include "VectorMap.h"

#include <algorithm>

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

namespace {

// a + (b - a) * f / 65536, f in 0..65535, rounded to nearest.
inline int64_t Lerp16(int64_t a, int64_t b, int64_t f)
{
    return a + (((b - a) * f + 32768) >> 16);
}

} // namespace

TFixedPoint TVectorMap::FixedVectorBilinear(int64_t fx, int64_t fy) const
{
    const int64_t ix = fx >> 16, iy = fy >> 16; // floor
    const int64_t wx = fx & 0xFFFF, wy = fy & 0xFFFF;
    if (ix < -1 || iy < -1 || ix >= m_width || iy >= m_height)
        return {};
    const int x = int(ix), y = int(iy);
    const TFixedPoint v00 = At(x, y), v10 = At(x + 1, y), v01 = At(x, y + 1), v11 = At(x + 1, y + 1);
    auto mix = [&](int64_t a, int64_t b, int64_t c, int64_t d) {
        return Lerp16(Lerp16(a, b, wx), Lerp16(c, d, wx), wy);
    };
    return TFixedPoint{int32_t(mix(v00.X, v10.X, v01.X, v11.X)), int32_t(mix(v00.Y, v10.Y, v01.Y, v11.Y))};
}

QRgb SampleBilinear(const QImage &src, int64_t fx, int64_t fy)
{
    const int w = src.width(), h = src.height();
    const int64_t ix = fx >> 16, iy = fy >> 16;
    if (ix < -1 || iy < -1 || ix >= w || iy >= h)
        return 0;
    const int x = int(ix), y = int(iy);
    const uint32_t wx = uint32_t(fx & 0xFFFF) >> 8, wy = uint32_t(fy & 0xFFFF) >> 8; // 0..255
    auto pixel = [&](int px, int py) -> uint32_t {
        if (px < 0 || py < 0 || px >= w || py >= h)
            return 0;
        return reinterpret_cast<const uint32_t *>(src.constScanLine(py))[px];
    };
    const uint32_t c[4] = {pixel(x, y), pixel(x + 1, y), pixel(x, y + 1), pixel(x + 1, y + 1)};
    if (wx == 0 && wy == 0)
        return c[0];
    const uint32_t wt[4] = {(256 - wx) * (256 - wy), wx * (256 - wy), (256 - wx) * wy, wx * wy}; // sum 65536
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

void RemapRender(QImage &dst, const QImage &src, const TVectorMap &field, const QRect &area)
{
    const QRect r = area & dst.rect() & field.BoundsRect();
    if (r.isEmpty() || src.isNull())
        return;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        uint32_t *out = reinterpret_cast<uint32_t *>(dst.scanLine(y));
        const TFixedPoint *v = field.Row(y);
        for (int x = r.left(); x <= r.right(); ++x)
            out[x] = SampleBilinear(src, (int64_t(x) << 16) + v[x].X, (int64_t(y) << 16) + v[x].Y);
    }
}
