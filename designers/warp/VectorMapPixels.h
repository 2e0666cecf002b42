#pragma once
// What the portable routines of VectorMap.cpp and the wide kernels of
// VectorMapWide.cpp share: the source picture's pixels, the one-pixel
// sample, and the portable row routines that the kernels hand the pixels
// they cannot take to. Used inside the warp tool only.

#include "designers/warp/VectorMap.h"

#include <QImage>

#include <algorithm>
#include <cstdint>

namespace vectormap_detail {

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

inline int32_t ClampVector(int64_t v)
{
    return int32_t(std::clamp<int64_t>(v, -TVectorMap::MaxVector, TVectorMap::MaxVector));
}

// SampleBilinear on the pixels of a picture.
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

// DisplaceRow one pixel at a time, in 64-bit arithmetic.
void DisplaceRowPortable(const TVectorMap &field, const TFixedPoint *brush, TFixedPoint *out, int xa, int xb,
                         int x0, int64_t py, int64_t mx, int64_t my);

// One row of RemapRender one pixel at a time, x from xl to xr; v[0] is the
// vector of pixel xl.
void RemapRowPortable(uint32_t *out, const TFixedPoint *v, int xl, int xr, int y, const TPixels &pixels);

} // namespace vectormap_detail
