/*
 * Provides a per-pixel warp step in 16.16 fixed point. TStroke copies a model's picture, field,
 * brush vectors, tool and stroke state. Each ApplyBrush call updates the displacement field under
 * the brush square by sampling the previous field bilinearly at brush-displaced points. It then
 * clears that square of dst and redraws it through Remap, which samples the source picture at each
 * pixel plus its field vector. LastPos and Motion carry over between calls, so the steps must come
 * in stroke order.
 */
#pragma once
// The warp step as first written, kept as the reference the fast step must
// match bit for bit: the field sampled and the picture sampled one pixel at
// a time through general routines, in 64-bit arithmetic.

#include "designers/warp/VectorMap.h"
#include "designers/warp/uWarp_Model.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace warp_reference {

// Adds (b - a) * f / 65536 to a, rounded half up by the +32768 and the flooring shift; a = 0, b =
// 100, f = 32768 gives 3309568 >> 16 = 50.
inline int64_t Lerp16(int64_t a, int64_t b, int64_t f)
{
    return a + (((b - a) * f + 32768) >> 16);
}

inline TFixedPoint FieldBilinear(const TVectorMap &field, int64_t fx, int64_t fy)
{
    // The shift floors, so negative positions split correctly: fx = -1 gives ix = -1 and wx =
    // 0xFFFF.
    const int64_t ix = fx >> 16, iy = fy >> 16;
    const int64_t wx = fx & 0xFFFF, wy = fy & 0xFFFF;
    // Cells from -1 are kept because their right or lower neighbours still lie in the field;
    // farther out the vector is zero.
    if (ix < -1 || iy < -1 || ix >= field.Width() || iy >= field.Height())
        return {};
    const int x = int(ix), y = int(iy);
    const TFixedPoint v00 = field.At(x, y), v10 = field.At(x + 1, y), v01 = field.At(x, y + 1),
                      v11 = field.At(x + 1, y + 1);
    // A position exactly on a pixel returns its vector without rounding.
    if (wx == 0 && wy == 0)
        return v00;
    auto mix = [&](int64_t a, int64_t b, int64_t c, int64_t d) {
        // Interpolates along x in the upper and lower rows, then between them along y.
        return Lerp16(Lerp16(a, b, wx), Lerp16(c, d, wx), wy);
    };
    return TFixedPoint{int32_t(mix(v00.X, v10.X, v01.X, v11.X)), int32_t(mix(v00.Y, v10.Y, v01.Y, v11.Y))};
}

inline uint32_t PixelAt(const QImage &src, int x, int y)
{
    // Pixels beyond the picture read as transparent black.
    if (x < 0 || y < 0 || x >= src.width() || y >= src.height())
        return 0;
    // Reads one 32-bit word per pixel, so src must hold 32 bits per pixel.
    return reinterpret_cast<const uint32_t *>(src.constScanLine(y))[x];
}

inline QRgb Sample(const QImage &src, int64_t fx, int64_t fy)
{
    const int64_t ix = fx >> 16, iy = fy >> 16;
    if (ix < -1 || iy < -1 || ix >= src.width() || iy >= src.height())
        return 0;
    const int x = int(ix), y = int(iy);
    // Fractions cut to 8 bits (0 to 255), so the four weights below always sum to 256 * 256 =
    // 65536.
    const uint32_t wx = uint32_t(fx & 0xFFFF) >> 8, wy = uint32_t(fy & 0xFFFF) >> 8;
    const uint32_t c[4] = {PixelAt(src, x, y), PixelAt(src, x + 1, y), PixelAt(src, x, y + 1),
                           PixelAt(src, x + 1, y + 1)};
    if (wx == 0 && wy == 0)
        return c[0];
    const uint32_t wt[4] = {(256 - wx) * (256 - wy), wx * (256 - wy), (256 - wx) * wy, wx * wy};
    // All four neighbours opaque: a plain weighted average per channel, at most 65536 * 255, which
    // fits in 32 bits.
    if ((c[0] & c[1] & c[2] & c[3]) >> 24 == 0xFF) {
        uint32_t r = 0, g = 0, b = 0;
        for (int i = 0; i < 4; ++i) {
            r += wt[i] * ((c[i] >> 16) & 0xFF);
            g += wt[i] * ((c[i] >> 8) & 0xFF);
            b += wt[i] * (c[i] & 0xFF);
        }
        return 0xFF000000u | (((r + 32768) >> 16) << 16) | (((g + 32768) >> 16) << 8) | ((b + 32768) >> 16);
    }
    // Otherwise colours are weighted by weight times alpha, so a transparent neighbour adds no
    // colour.
    uint64_t sa = 0, sr = 0, sg = 0, sb = 0;
    for (int i = 0; i < 4; ++i) {
        const uint64_t wa = uint64_t(wt[i]) * (c[i] >> 24);
        sa += wa;
        sr += wa * ((c[i] >> 16) & 0xFF);
        sg += wa * ((c[i] >> 8) & 0xFF);
        sb += wa * (c[i] & 0xFF);
    }
    const uint32_t a = uint32_t((sa + 32768) >> 16);
    // Also covers sa = 0, where channel would divide by zero.
    if (a == 0)
        return 0;
    // Rounded division by sa, capped at 255. Half weight on opaque red and half on transparent
    // gives alpha (8355840 + 32768) >> 16 = 128 with red still 255.
    auto channel = [sa](uint64_t s) { return uint32_t(std::min<uint64_t>(255, (s + sa / 2) / sa)); };
    return (a << 24) | (channel(sr) << 16) | (channel(sg) << 8) | channel(sb);
}

inline void Remap(QImage &dst, const QImage &src, const TVectorMap &field, const QRect &area)
{
    // Only pixels inside dst and the field are written.
    const QRect r = area & dst.rect() & field.BoundsRect();
    if (r.isEmpty() || src.isNull())
        return;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const TFixedPoint v = field.At(x, y);
            reinterpret_cast<uint32_t *>(dst.scanLine(y))[x] =
                Sample(src, (int64_t(x) << 16) + v.X, (int64_t(y) << 16) + v.Y);
        }
}

// Keeps a component within plus or minus TVectorMap::MaxVector.
inline int32_t ClampVector(int64_t v)
{
    return int32_t(std::clamp<int64_t>(v, -TVectorMap::MaxVector, TVectorMap::MaxVector));
}

// The stroke state of a model, stepped as the first implementation did.
struct TStroke {
    QImage Source;
    TVectorMap Field, Brush;
    TWarpTool Tool = TWarpTool::Warp;
    QPoint LastPos;
    TFixedPoint Motion;

    // Starts from the model's picture, brush and stroke state.
    explicit TStroke(const TWarpModel &m)
        : Source(m.SourceBitmap()), Field(m.Field()), Brush(m.BrushField()), Tool(m.Tool()), LastPos(m.LastPos()),
          Motion(m.Motion())
    {
    }

    void ApplyBrush(int x0, int y0, QImage &dst)
    {
        const int s = Brush.Width();
        // Brush indices whose field pixel exists. For x0 = -5, s = 50 and width 100, xa = 5 and xb
        // = min(44, 99) + 5 = 49.
        const int xa = std::max(0, -x0), xb = std::min(x0 + s - 1, Field.Width() - 1) - x0;
        const int ya = std::max(0, -y0), yb = std::min(y0 + s - 1, Field.Height() - 1) - y0;
        int64_t mx = FixedOne, my = FixedOne;
        if (Tool == TWarpTool::Warp) {
            // Half the step in 16.16 plus half the previous motion. Moving right makes it
            // negative, so each pixel samples from behind and the content is dragged along.
            mx = int32_t(std::nearbyint(((int64_t(LastPos.x()) - x0) * 65536 + Motion.X) / 2.0));
            my = int32_t(std::nearbyint(((int64_t(LastPos.y()) - y0) * 65536 + Motion.Y) / 2.0));
            Motion = {ClampVector(mx), ClampVector(my)};
            mx = Motion.X;
            my = Motion.Y;
        }
        if (xa <= xb && ya <= yb) {
            // Every sample reads the field as it was before this step, never a vector written
            // earlier in it.
            TVectorMap before = Field;
            for (int y = ya; y <= yb; ++y)
                for (int x = xa; x <= xb; ++x) {
                    const TFixedPoint b = Brush.At(x, y);
                    const int64_t bx = (int64_t(b.X) * mx) >> 16;
                    const int64_t by = (int64_t(b.Y) * my) >> 16;
                    // The new vector is the old field at the displaced point plus the
                    // displacement, so strokes compose.
                    const TFixedPoint v =
                        FieldBilinear(before, (int64_t(x0 + x) << 16) + bx, (int64_t(y0 + y) << 16) + by);
                    Field.Set(x0 + x, y0 + y, {ClampVector(v.X + bx), ClampVector(v.Y + by)});
                }
        }
        // Converting first makes the 32-bit writes below valid.
        if (!dst.isNull() && dst.format() != QImage::Format_ARGB32)
            dst = dst.convertToFormat(QImage::Format_ARGB32);
        const QRect square = QRect(x0, y0, s, s) & dst.rect();
        if (!square.isEmpty()) {
            // Cleared first, so pixels outside the field stay transparent black.
            for (int y = square.top(); y <= square.bottom(); ++y)
                for (int x = square.left(); x <= square.right(); ++x)
                    reinterpret_cast<uint32_t *>(dst.scanLine(y))[x] = 0;
            Remap(dst, Source, Field, square);
        }
        // The next step's motion is measured from this corner.
        LastPos = QPoint(x0, y0);
    }
};

} // namespace warp_reference
