/*
 * Selects a region of an ARGB32 picture grown from a seed pixel, then fills it or outlines it with
 * marching ants. Execute runs a fixed sequence over shared per-pixel buffers: EdgeFlags resets
 * m_flags with the picture's edges marked, Distances writes each pixel's distance from the seed
 * colour into m_mask, and Flood grows the area through m_flags by a depth-first search on m_stack.
 * BuildMask then turns the distances into a 0..255 mask in place, and Outline overwrites m_flags
 * with 255 on the area's rim. FillMasked reads the mask and the ants timer reads that outline, so
 * both depend on Execute having run after SetSeed.
 */
#include "GR32_SeedFill.h"

#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int AntsInterval = 120; // ms

inline int Red(uint32_t c) { return int((c >> 16) & 0xFF); }
inline int Green(uint32_t c) { return int((c >> 8) & 0xFF); }
inline int Blue(uint32_t c) { return int(c & 0xFF); }

// About a third of the channel sum, 0..254, without a division.
inline uint8_t RgbDistance(uint32_t a, uint32_t b)
{
    const uint32_t s = uint32_t(std::abs(Red(a) - Red(b)) + std::abs(Green(a) - Green(b)) + std::abs(Blue(a) - Blue(b)));
    // s is at most 765, so the product fits in 32 bits; 0x555555 is (2^24 - 1) / 3, so s = 765
    // gives 254 and s = 30 gives 9.
    return uint8_t((s * 0x555555u) >> 24);
}

inline uint8_t HslChannel(const TSeedFill::THsl &c, TSeedFill::TDistanceMode mode)
{
    switch (mode) {
    case TSeedFill::dmHue: return c.H;
    case TSeedFill::dmSaturation: return c.S;
    case TSeedFill::dmLightness: return c.L;
    case TSeedFill::dmRGB: break;
    }
    return 0;
}

} // namespace

// A picture in another format is converted in place, which changes the caller's image; the buffers
// are sized only here, so Usable later refuses a picture whose size or format has changed.
TSeedFill::TSeedFill(QImage *picture) : m_bitmap(picture)
{
    if (m_bitmap && !m_bitmap->isNull() && m_bitmap->format() != QImage::Format_ARGB32)
        *m_bitmap = m_bitmap->convertToFormat(QImage::Format_ARGB32);
    if (m_bitmap && !m_bitmap->isNull()) {
        m_width = m_bitmap->width();
        m_height = m_bitmap->height();
    }
    const size_t n = size_t(m_width) * size_t(m_height);
    m_lastIndex = int(n) - 1;
    m_stack.assign(n, 0);
    m_flags.assign(n, 0);
    m_mask.assign(n, 0);
    m_antsTimer = std::make_unique<QTimer>();
    m_antsTimer->setInterval(AntsInterval);
    QObject::connect(m_antsTimer.get(), &QTimer::timeout, [this] { AntsTimerTimer(); });
    // The ants phase counts down from 8 to 1 and wraps, one step per 120 ms tick.
    m_antsPhase = 8;
}

TSeedFill::~TSeedFill() = default;

bool TSeedFill::Usable() const
{
    return m_bitmap && m_width > 0 && m_bitmap->width() == m_width && m_bitmap->height() == m_height &&
           m_bitmap->format() == QImage::Format_ARGB32;
}

uint32_t *TSeedFill::Bits() const
{
    return reinterpret_cast<uint32_t *>(m_bitmap->bits());
}

void TSeedFill::SetMode(int mode)
{
    // Out-of-range modes snap to the nearest of 0..3.
    m_mode = TDistanceMode(std::clamp(mode, 0, 3));
}

void TSeedFill::SetLow(int value)
{
    // Setting low above high pulls high up with it, and SetHigh pulls low down, so low never
    // exceeds high.
    m_low = std::clamp(value, 0, 255);
    if (m_high < m_low)
        m_high = m_low;
}

void TSeedFill::SetHigh(int value)
{
    m_high = std::clamp(value, 0, 255);
    if (m_low > m_high)
        m_low = m_high;
}

bool TSeedFill::SetSeed(int x, int y)
{
    if (!Usable() || x < 0 || y < 0 || x >= m_width || y >= m_height) {
        m_seedIndex = -1;
        return false;
    }
    // The seed colour is read now, and Distances uses this stored value, so a later change to that
    // pixel does not move the distances.
    m_seedIndex = y * m_width + x;
    m_seedColor = reinterpret_cast<const uint32_t *>(m_bitmap->constBits())[m_seedIndex];
    return true;
}

TSeedFill::THsl TSeedFill::RgbToHsl(QRgb c)
{
    const int r = Red(c), g = Green(c), b = Blue(c);
    const int mx = std::max({r, g, b}), mn = std::min({r, g, b});
    const int sum = mx + mn, d = mx - mn;
    // Lightness is (max + min) / 2, rounded half up; a grey (d = 0) keeps hue and saturation at 0.
    THsl out{0, 0, uint8_t((sum + 1) >> 1)};
    if (d == 0)
        return out;
    const int den = sum <= 255 ? sum : 510 - sum;
    out.S = uint8_t(std::min(255, (d * 255 + den / 2) / den));
    // The hue in sixths of the circle, times d.
    int h;
    if (mx == r)
        h = g - b;
    else if (mx == g)
        h = 2 * d + (b - r);
    else
        h = 4 * d + (r - g);
    if (h < 0)
        h += 6 * d;
    // The hue is scaled to 0..255 with rounding: pure red gives 0, and pure green (0, 255, 0) has
    // h = 510 and d = 255, so (130050 + 765) / 1530 = 85.
    out.H = uint8_t(std::min(255, (h * 255 + 3 * d) / (6 * d)));
    return out;
}

uint8_t TSeedFill::Distance(QRgb a, QRgb b, TDistanceMode mode)
{
    if (mode == dmRGB)
        return RgbDistance(a, b);
    return uint8_t(std::abs(int(HslChannel(RgbToHsl(a), mode)) - int(HslChannel(RgbToHsl(b), mode))));
}

void TSeedFill::Execute()
{
    if (!Usable())
        return;
    EdgeFlags();
    Distances();
    // Without a valid seed Flood is skipped, so no pixel gets into the area and the mask ends all
    // zero.
    if (m_seedIndex >= 0 && m_seedIndex <= m_lastIndex)
        Flood();
    BuildMask();
    Outline();
}

void TSeedFill::EdgeFlags()
{
    const int w = m_width, h = m_height;
    uint8_t *f = m_flags.data();
    std::memset(f, 0, m_flags.size());
    // Presetting the outward-facing side on each edge pixel keeps Flood from stepping past a row
    // end or outside the buffer.
    for (int x = 0; x < w; ++x) {
        f[x] |= sfUpDone;
        f[size_t(h - 1) * w + x] |= sfDownDone;
    }
    for (int y = 0; y < h; ++y) {
        f[size_t(y) * w] |= sfLeftDone;
        f[size_t(y) * w + w - 1] |= sfRightDone;
    }
}

void TSeedFill::Distances()
{
    const uint32_t *bits = reinterpret_cast<const uint32_t *>(m_bitmap->constBits());
    uint8_t *m = m_mask.data();
    const size_t n = m_mask.size();
    if (m_mode == dmRGB) {
        const uint32_t seed = m_seedColor;
        for (size_t i = 0; i < n; ++i)
            m[i] = RgbDistance(seed, bits[i]);
        return;
    }
    const int seed = HslChannel(RgbToHsl(m_seedColor), m_mode);
    for (size_t i = 0; i < n; ++i)
        m[i] = uint8_t(std::abs(int(HslChannel(RgbToHsl(bits[i]), m_mode)) - seed));
}

void TSeedFill::Flood()
{
    uint8_t *f = m_flags.data();
    const uint8_t *m = m_mask.data();
    const int w = m_width;
    const int high = m_high;
    const bool gradient = m_gradient;
    int32_t *const stackEnd = m_stack.data() + m_stack.size();
    int32_t *sp = stackEnd; // the top is *sp; empty when sp == stackEnd

    f[m_seedIndex] |= sfSeed | sfInArea;
    *--sp = m_seedIndex;
    // Every pixel is pushed at most once, and the seed lies at the bottom:
    // the flood ends when the seed is popped and the stack is empty.
    while (sp != stackEnd) {
        const int32_t p = *sp;
        const uint8_t fp = f[p];
        // A pixel whose sides have all been tried is popped; otherwise the next untried side is
        // tried, in the order left, right, up, down, and the pixel stays on the stack.
        if ((fp & sfSides) == sfSides) {
            ++sp;
            continue;
        }
        uint8_t side, opposite;
        int32_t q;
        if (!(fp & sfLeftDone)) {
            side = sfLeftDone, opposite = sfRightDone, q = p - 1;
        } else if (!(fp & sfRightDone)) {
            side = sfRightDone, opposite = sfLeftDone, q = p + 1;
        } else if (!(fp & sfUpDone)) {
            side = sfUpDone, opposite = sfDownDone, q = p - w;
        } else {
            side = sfDownDone, opposite = sfUpDone, q = p + w;
        }
        f[p] = uint8_t(fp | side | sfVisited);
        // Marking the neighbour's side that faces p keeps the neighbour from stepping back to p.
        f[q] |= opposite;
        if (f[q] & sfVisited)
            continue;
        // In gradient mode a step passes when the distances of the two neighbours differ by at
        // most high, so the area can follow a slow colour change; otherwise the neighbour's own
        // distance from the seed must be at most high.
        const bool passes = gradient ? std::abs(int(m[p]) - int(m[q])) <= high : int(m[q]) <= high;
        if (passes) {
            f[q] |= sfInArea;
            *--sp = q;
        } else {
            // A refused neighbour is left unvisited, so another path may still reach it, while p
            // is marked as lying on the border.
            f[p] |= sfBorder;
        }
    }
}

void TSeedFill::BuildMask()
{
    const uint8_t *f = m_flags.data();
    uint8_t *m = m_mask.data();
    const size_t n = m_mask.size();
    if (m_gradient) {
        for (size_t i = 0; i < n; ++i)
            m[i] = (f[i] & sfInArea) ? 255 : 0;
        return;
    }
    // Distances up to low grade to 255 and those from high on grade to 0, linear between: with low
    // 10 and high 20, scale is 1677721 and distance 15 gives 255 - 127 = 128. Equal limits give a
    // hard step just past low.
    const int64_t scale = m_high != m_low ? 0xFFFFFF / (m_high - m_low) : 0xFFFFFF;
    // The mask of each distance. The seed is in the area whatever its
    // distance (its colour may have changed since it was taken), so every
    // value is kept in range.
    uint8_t grade[256];
    for (int d = 0; d < 256; ++d) {
        const int64_t v = std::max(0, d - m_low);
        grade[d] = uint8_t(std::clamp<int64_t>(255 - ((v * scale) >> 16), 0, 255));
    }
    for (size_t i = 0; i < n; ++i)
        m[i] = (f[i] & sfInArea) ? grade[m[i]] : 0;
}

void TSeedFill::Outline()
{
    const int w = m_width, h = m_height;
    const uint8_t *m = m_mask.data();
    uint8_t *out = m_flags.data();
    // in counts a mask of 128 or more as inside; an outline pixel is inside with at least one of
    // its four neighbours outside.
    auto in = [m](size_t i) { return m[i] >= 128; };
    auto load = [m](size_t i) {
        uint64_t v;
        std::memcpy(&v, m + i, 8);
        return v & 0x8080808080808080ull; // the high bit of each byte: mask >= 128
    };
    for (int y = 0; y < h; ++y) {
        const size_t row = size_t(y) * w;
        if (y == 0 || y == h - 1 || w < 3) {
            // The picture's edges: on the outline whenever inside the area.
            for (int x = 0; x < w; ++x)
                out[row + x] = in(row + x) ? 255 : 0;
            continue;
        }
        out[row] = in(row) ? 255 : 0;
        out[row + w - 1] = in(row + w - 1) ? 255 : 0;
        int x = 1;
        // Eight pixels at a time: inside, and not all four neighbours inside.
        for (; x + 8 <= w - 1; x += 8) {
            const size_t i = row + x;
            const uint64_t self = load(i);
            const uint64_t all = load(i - 1) & load(i + 1) & load(i - w) & load(i + w);
            const uint64_t edge = (self & ~all) >> 7; // 1 in each byte on the outline
            // Each byte of edge is 0 or 1, so multiplying by 0xFF makes it 0 or 255 without
            // carrying into the next byte.
            const uint64_t bytes = edge * 0xFF;
            std::memcpy(out + i, &bytes, 8);
        }
        for (; x < w - 1; ++x) {
            const size_t i = row + x;
            out[i] = in(i) && !(in(i - 1) && in(i + 1) && in(i - w) && in(i + w)) ? 255 : 0;
        }
    }
}

void TSeedFill::FillMasked(QRgb colour)
{
    if (!Usable())
        return;
    uint32_t *bits = Bits();
    const uint8_t *m = m_mask.data();
    const size_t n = m_mask.size();
    // Pixels with a mask above 127 take the colour, the same 128 threshold the outline uses.
    for (size_t i = 0; i < n; ++i)
        if (m[i] > 127)
            bits[i] = colour;
}

void TSeedFill::AntsTimerTimer()
{
    // Outline pixels get a diagonal pattern along x + y, four black then four white, and lowering
    // the phase each tick shifts the pattern.
    m_antsPhase = m_antsPhase <= 1 ? 8 : m_antsPhase - 1;
    if (!Usable())
        return;
    uint32_t *bits = Bits();
    const uint8_t *f = m_flags.data();
    for (int y = 0; y < m_height; ++y) {
        const size_t row = size_t(y) * m_width;
        for (int x = 0; x < m_width; ++x)
            if (f[row + x] == 255)
                bits[row + x] = (x + y + m_antsPhase) % 8 < 4 ? 0xFF000000u : 0xFFFFFFFFu;
    }
    // OnChange, when set, is called after each redraw of the ants.
    if (OnChange)
        OnChange();
}
