/*
 * Execute turns one seed pixel and a threshold into a soft selection mask and its outline. It
 * first takes every pixel's distance to the seed colour, either RGB from RgbDistance or one HSL
 * byte from HslChannel. It then floods out from the seed, keeping one flag byte per pixel to
 * record which of its four sides have been tried. Last, it grades the flooded pixels into mask
 * bytes and marks the pixels at the mask's rim.
 */
#pragma once
// The seed fill as first written, kept as the reference the fast fill must
// match pixel for pixel: the flood walks every pixel depth first, side by
// side (left, right, up, down), on per-pixel flag bytes, after the distance
// of every pixel has been taken. Only the results are kept: the mask and the
// selection outline after Execute.

#include <QImage>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace seedfill_reference {

// Both vectors hold one byte per pixel in row order, at index y * width + x; Mask runs from 0 to
// 255, and Outline holds only 0 or 255.
struct TResult {
    std::vector<uint8_t> Mask, Outline;
};

// These read the channel bytes of a 32-bit pixel with red in bits 16 to 23, the layout of a QRgb.
inline int Red(uint32_t c) { return int((c >> 16) & 0xFF); }
inline int Green(uint32_t c) { return int((c >> 8) & 0xFF); }
inline int Blue(uint32_t c) { return int(c & 0xFF); }

// The three channel differences add up to 0 to 765, and multiplying by 0x555555 and shifting right
// 24 scales that by just under a third: the largest sum, 765, gives 254, and the product stays
// below 2^32.
inline uint8_t RgbDistance(uint32_t a, uint32_t b)
{
    const uint32_t s = uint32_t(std::abs(Red(a) - Red(b)) + std::abs(Green(a) - Green(b)) + std::abs(Blue(a) - Blue(b)));
    return uint8_t((s * 0x555555u) >> 24);
}

// The hue (mode 1), saturation (2) or lightness (3) byte of a colour.
inline uint8_t HslChannel(uint32_t c, int mode)
{
    const int r = Red(c), g = Green(c), b = Blue(c);
    const int mx = std::max({r, g, b}), mn = std::min({r, g, b});
    const int sum = mx + mn, d = mx - mn;
    // Lightness is (max + min + 1) / 2, so pure red, with max 255 and min 0, gives 128.
    if (mode == 3)
        return uint8_t((sum + 1) >> 1);
    // A grey pixel (d == 0) has neither hue nor saturation.
    if (d == 0)
        return 0;
    if (mode == 2) {
        // The divisor is the smaller of sum and 510 - sum, so pure red gives (255 * 255 + 127) /
        // 255 = 255.
        const int den = sum <= 255 ? sum : 510 - sum;
        return uint8_t(std::min(255, (d * 255 + den / 2) / den));
    }
    // Hue is h in [0, 6d), scaled to a byte with rounding; pure green has h = 2d, which gives
    // (510d + 3d) / 6d = 85.
    int h;
    if (mx == r)
        h = g - b;
    else if (mx == g)
        h = 2 * d + (b - r);
    else
        h = 4 * d + (r - g);
    if (h < 0)
        h += 6 * d;
    return uint8_t(std::min(255, (h * 255 + 3 * d) / (6 * d)));
}

// seedIndex < 0: no seed. seedColor is the colour taken when the seed was set.
inline TResult Execute(const QImage &picture, int seedIndex, uint32_t seedColor, int mode, int low, int high,
                       bool gradient)
{
    // Indexing bits as y * w + x assumes 32 bits per pixel with no padding between rows.
    const int w = picture.width(), h = picture.height();
    const size_t n = size_t(w) * h;
    const uint32_t *bits = reinterpret_cast<const uint32_t *>(picture.constBits());
    std::vector<uint8_t> f(n, 0), m(n, 0);
    std::vector<int32_t> stack(n, 0);
    enum : uint8_t { L = 1, R = 2, U = 4, D = 8, Sides = 15, In = 16, Border = 32, Seed = 64, Visited = 128 };
    // Sides that lie past the image edge are flagged as already tried, so the walk never steps
    // outside the image.
    for (int x = 0; x < w; ++x) {
        f[x] |= U;
        f[size_t(h - 1) * w + x] |= D;
    }
    for (int y = 0; y < h; ++y) {
        f[size_t(y) * w] |= L;
        f[size_t(y) * w + w - 1] |= R;
    }
    // The HSL modes take the absolute difference of one channel's bytes, so a distance of 0 means
    // the same hue, saturation or lightness as the seed.
    if (mode == 0) {
        for (size_t i = 0; i < n; ++i)
            m[i] = RgbDistance(seedColor, bits[i]);
    } else {
        const int s = HslChannel(seedColor, mode);
        for (size_t i = 0; i < n; ++i)
            m[i] = uint8_t(std::abs(int(HslChannel(bits[i], mode)) - s));
    }
    if (seedIndex >= 0 && size_t(seedIndex) < n) {
        int32_t *const end = stack.data() + n;
        // The stack grows down from the end of its buffer. A pixel is popped only once all four of
        // its sides are flagged, and a passing neighbour is pushed above it and explored first,
        // which makes the walk depth first.
        int32_t *sp = end;
        f[seedIndex] |= Seed | In;
        *--sp = seedIndex;
        while (sp != end) {
            const int32_t p = *sp;
            const uint8_t fp = f[p];
            if ((fp & Sides) == Sides) {
                ++sp;
                continue;
            }
            // Sides are tried in the order left, right, up, down. The side is flagged on p and the
            // opposite side on q, so neither pixel tries that shared edge again.
            uint8_t side, opposite;
            int32_t q;
            if (!(fp & L))
                side = L, opposite = R, q = p - 1;
            else if (!(fp & R))
                side = R, opposite = L, q = p + 1;
            else if (!(fp & U))
                side = U, opposite = D, q = p - w;
            else
                side = D, opposite = U, q = p + w;
            f[p] = uint8_t(fp | side | Visited);
            f[q] |= opposite;
            // A neighbour that has already tried a side is not entered again.
            if (f[q] & Visited)
                continue;
            // In gradient mode each step compares a pixel with its neighbour, so the fill can
            // follow a slow ramp; otherwise each pixel's own distance to the seed must be at most
            // high.
            const bool passes = gradient ? std::abs(int(m[p]) - int(m[q])) <= high : int(m[q]) <= high;
            if (passes) {
                f[q] |= In;
                *--sp = q;
            } else {
                f[p] |= Border;
            }
        }
    }
    if (gradient) {
        for (size_t i = 0; i < n; ++i)
            m[i] = (f[i] & In) ? 255 : 0;
    } else {
        // The mask fades with distance: with low 0 and high 32, scale is 524287, so a distance of
        // 0 gives 255, 16 gives 128 and 32 gives 0; when high equals low, any distance above low
        // gives 0.
        const int64_t scale = high != low ? 0xFFFFFF / (high - low) : 0xFFFFFF;
        for (size_t i = 0; i < n; ++i) {
            const int64_t v = std::max(0, int(m[i]) - low);
            m[i] = (f[i] & In) ? uint8_t(std::clamp<int64_t>(255 - ((v * scale) >> 16), 0, 255)) : 0;
        }
    }
    TResult out;
    out.Mask = m;
    out.Outline.assign(n, 0);
    // A pixel is on the outline when its mask is at least 128 and it either lies on the image edge
    // or has a 4-neighbour below 128; the edge test comes first, so the neighbour reads never
    // leave the image.
    auto in = [&](int x, int y) { return m[size_t(y) * w + x] >= 128; };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool edge = x == 0 || y == 0 || x == w - 1 || y == h - 1;
            const bool on = in(x, y) && (edge || !(in(x - 1, y) && in(x + 1, y) && in(x, y - 1) && in(x, y + 1)));
            out.Outline[size_t(y) * w + x] = on ? 255 : 0;
        }
    return out;
}

} // namespace seedfill_reference
