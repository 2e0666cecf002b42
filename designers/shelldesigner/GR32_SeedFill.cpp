#include "designers/shelldesigner/GR32_SeedFill.h"

#include "designers/shelldesigner/SeedFillWide.h"

#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <type_traits>

namespace {

constexpr int AntsInterval = 120; // ms

inline int Red(uint32_t c) { return int((c >> 16) & 0xFF); }
inline int Green(uint32_t c) { return int((c >> 8) & 0xFF); }
inline int Blue(uint32_t c) { return int(c & 0xFF); }

// About a third of the channel sum, 0..254, without a division.
inline uint8_t RgbDistance(uint32_t a, uint32_t b)
{
    const uint32_t s = uint32_t(std::abs(Red(a) - Red(b)) + std::abs(Green(a) - Green(b)) + std::abs(Blue(a) - Blue(b)));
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
    m_mode = TDistanceMode(std::clamp(mode, 0, 3));
}

void TSeedFill::SetLow(int value)
{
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
    m_seedIndex = y * m_width + x;
    m_seedColor = reinterpret_cast<const uint32_t *>(m_bitmap->constBits())[m_seedIndex];
    return true;
}

TSeedFill::THsl TSeedFill::RgbToHsl(QRgb c)
{
    const int r = Red(c), g = Green(c), b = Blue(c);
    const int mx = std::max({r, g, b}), mn = std::min({r, g, b});
    const int sum = mx + mn, d = mx - mn;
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
    out.H = uint8_t(std::min(255, (h * 255 + 3 * d) / (6 * d)));
    return out;
}

uint8_t TSeedFill::Distance(QRgb a, QRgb b, TDistanceMode mode)
{
    if (mode == dmRGB)
        return RgbDistance(a, b);
    return uint8_t(std::abs(int(HslChannel(RgbToHsl(a), mode)) - int(HslChannel(RgbToHsl(b), mode))));
}

// The distance of a pixel to the seed colour, remembered for the last colour
// met: most pictures come in runs of one colour. Alpha never counts.
struct TSeedFill::TRgbMeasure {
    uint32_t Seed;
    uint32_t Last = 0x01000000u; // no colour: alpha is masked off below
    uint8_t LastDistance = 0;
    uint8_t operator()(uint32_t c)
    {
        c &= 0x00FFFFFFu;
        if (c != Last) {
            Last = c;
            LastDistance = RgbDistance(Seed, c);
        }
        return LastDistance;
    }
};

struct TSeedFill::THslMeasure {
    int Seed;
    TDistanceMode Mode;
    uint32_t Last = 0x01000000u;
    uint8_t LastDistance = 0;
    uint8_t operator()(uint32_t c)
    {
        c &= 0x00FFFFFFu;
        if (c != Last) {
            Last = c;
            LastDistance = uint8_t(std::abs(int(HslChannel(RgbToHsl(c), Mode)) - Seed));
        }
        return LastDistance;
    }
};

template <class TMeasure>
void TSeedFill::Flood(TMeasure distance)
{
    if (m_gradient)
        FloodSpans(distance, std::true_type{});
    else
        FloodSpans(distance, std::false_type{});
}

namespace {

enum : uint8_t { InArea = 1, Failed = 2, HaveDistance = 4 };

// A scanline flood. The area is the 4-connected set of pixels reached from
// the seed through pixels that pass the test (the seed itself is never
// tested), whatever order they are met in: a pixel that passes is taken with
// the whole run of passing pixels left and right of it in its row, and each
// run is pushed once to look at the rows above and below it.
//
// Plain rule: a pixel passes when its distance is at most High, so a pixel
// that failed once fails from any side; the flags keep InArea or Failed, and
// the mask gets the graded value of each pixel in the area as it is taken.
// Gradient rule: a pixel passes from a neighbour when their distances differ
// by at most High; the mask holds the distances met (HaveDistance) until the
// end, when it becomes 255 in the area and 0 elsewhere.
template <class TMeasure, bool gradient>
class TSpanFlood {
public:
    TSpanFlood(TMeasure &distance, const uint32_t *bits, uint8_t *flags, uint8_t *mask, int32_t *stack, int w,
               int h, int low, int high)
        : m_distance(distance), m_bits(bits), m_flags(flags), m_mask(mask), m_stack(stack), m_w(w), m_h(h), m_high(high)
    {
        if constexpr (!gradient)
            FillGrades(low);
    }

    // The flood from the seed, then (gradient rule) the mask of the area
    // among the n pixels.
    void Run(size_t seed, size_t n)
    {
        TakeSeed(seed);
        TakeRun(seed - seed % m_w, int(seed % m_w));
        // Each run is pushed once (its pixels are in the area from then on),
        // so the stack never holds more than W x H entries.
        while (m_sp > 0) {
            const size_t start = size_t(m_stack[--m_sp]);
            const int y = int(start / m_w);
            const size_t row = size_t(y) * m_w;
            const int l = int(start - row);
            const int r = RunEnd(row, l);
            for (int ny : {y - 1, y + 1})
                if (ny >= 0 && ny < m_h)
                    TakeNextTo(size_t(ny) * m_w, row, l, r);
        }
        if constexpr (gradient)
            for (size_t i = 0; i < n; ++i)
                m_mask[i] = (m_flags[i] & InArea) ? 255 : 0;
    }

private:
    // The mask of each distance. The seed is in the area whatever its
    // distance (its colour may have changed since it was taken), so every
    // value is kept in range.
    void FillGrades(int low)
    {
        const int64_t scale = m_high != low ? 0xFFFFFF / (m_high - low) : 0xFFFFFF;
        for (int d = 0; d < 256; ++d) {
            const int64_t v = std::max(0, d - low);
            m_grade[d] = uint8_t(std::clamp<int64_t>(255 - ((v * scale) >> 16), 0, 255));
        }
    }

    // Gradient rule: the distance of pixel i, measured once.
    int Dist(size_t i)
    {
        if (!(m_flags[i] & HaveDistance)) {
            m_mask[i] = m_distance(m_bits[i]);
            m_flags[i] |= HaveDistance;
        }
        return m_mask[i];
    }

    void TakeSeed(size_t seed)
    {
        if constexpr (gradient) {
            Dist(seed);
            m_flags[seed] |= InArea;
        } else {
            m_flags[seed] = InArea;
            m_mask[seed] = m_grade[m_distance(m_bits[seed])];
        }
    }

    // Whether pixel i, not yet in the area, joins it coming from pixel from.
    // A pixel known to fail (plain rule) is not measured again.
    bool Take(size_t i, size_t from)
    {
        if constexpr (gradient) {
            if (m_flags[i] & InArea)
                return false;
            if (std::abs(Dist(i) - Dist(from)) > m_high)
                return false;
            m_flags[i] |= InArea;
            return true;
        } else {
            (void)from;
            if (m_flags[i])
                return false;
            const int d = m_distance(m_bits[i]);
            if (d > m_high) {
                m_flags[i] = Failed;
                return false;
            }
            m_flags[i] = InArea;
            m_mask[i] = m_grade[d];
            return true;
        }
    }

    // Plain rule: next to a pixel that joined, four pixels of its colour that
    // the flood has not met join at once. The measure remembers the colour it
    // measured last; the run starts it at the pixel that joined.
    bool Same4(size_t i) const
    {
        if (m_distance.LastDistance > m_high)
            return false;
        uint32_t flags4;
        std::memcpy(&flags4, m_flags + i, 4);
        if (flags4 != 0)
            return false;
        return seedfill_wide::SameColour4(m_bits + i, m_distance.Last);
    }
    void Join4(size_t i)
    {
        std::memset(m_flags + i, InArea, 4);
        std::memset(m_mask + i, m_grade[m_distance.LastDistance], 4);
    }

    // Pixel x of the row starting at index row has just joined: takes the run
    // around it, pushes its start and returns its last x.
    int TakeRun(size_t row, int x)
    {
        int l = x, r = x;
        if constexpr (gradient) {
            while (l > 0 && Take(row + l - 1, row + l))
                --l;
            while (r < m_w - 1 && Take(row + r + 1, row + r))
                ++r;
        } else {
            m_distance(m_bits[row + x]);
            while (l > 0) {
                if (l >= 4 && Same4(row + l - 4)) {
                    Join4(row + l - 4);
                    l -= 4;
                } else if (Take(row + l - 1, row + l)) {
                    --l;
                } else {
                    break;
                }
            }
            m_distance(m_bits[row + x]);
            while (r < m_w - 1) {
                if (r + 4 <= m_w - 1 && Same4(row + r + 1)) {
                    Join4(row + r + 1);
                    r += 4;
                } else if (Take(row + r + 1, row + r)) {
                    ++r;
                } else {
                    break;
                }
            }
        }
        m_stack[m_sp++] = int32_t(row + l);
        return r;
    }

    // The last x of the run that starts at x = l of the row at index row.
    int RunEnd(size_t row, int l) const
    {
        int r = l;
        if constexpr (!gradient) {
            // Plain rule: the run's flags are InArea and nothing else.
            while (r + 8 < m_w) {
                uint64_t v;
                std::memcpy(&v, m_flags + row + r + 1, 8);
                if (v != 0x0101010101010101ull)
                    break;
                r += 8;
            }
        }
        while (r < m_w - 1 && (m_flags[row + r + 1] & InArea))
            ++r;
        return r;
    }

    // Takes what joins from the run l..r of the row at index row into the
    // row at index nrow above or below it, with the runs around it.
    void TakeNextTo(size_t nrow, size_t row, int l, int r)
    {
        for (int x = l; x <= r; ++x) {
            if constexpr (!gradient) {
                // Most of a row next to a run is either in the area or
                // failed already: skip eight such pixels at a time.
                while (x + 8 <= r + 1) {
                    uint64_t v;
                    std::memcpy(&v, m_flags + nrow + x, 8);
                    if ((v - 0x0101010101010101ull) & ~v & 0x8080808080808080ull)
                        break; // a zero byte among them
                    x += 8;
                }
                if (x > r)
                    break;
            }
            if (Take(nrow + x, row + x))
                x = TakeRun(nrow, x);
        }
    }

    TMeasure &m_distance;
    const uint32_t *const m_bits;
    uint8_t *const m_flags;
    uint8_t *const m_mask;
    int32_t *const m_stack;
    size_t m_sp = 0;
    const int m_w, m_h, m_high;
    uint8_t m_grade[256];
};

} // namespace

template <class TMeasure, class TGradient>
void TSeedFill::FloodSpans(TMeasure &distance, TGradient)
{
    TSpanFlood<TMeasure, TGradient::value> flood(distance, reinterpret_cast<const uint32_t *>(m_bitmap->constBits()),
                                                 m_flags.data(), m_mask.data(), m_stack.data(), m_width, m_height,
                                                 m_low, m_high);
    flood.Run(size_t(m_seedIndex), m_mask.size());
}

void TSeedFill::Execute()
{
    if (!Usable())
        return;
    // The flags hold each pixel's state during the flood, the mask the
    // result; both start at zero, so what the flood never reaches is outside.
    std::memset(m_flags.data(), 0, m_flags.size());
    std::memset(m_mask.data(), 0, m_mask.size());
    if (m_seedIndex >= 0 && m_seedIndex <= m_lastIndex) {
        if (m_mode == dmRGB)
            Flood(TRgbMeasure{m_seedColor});
        else
            Flood(THslMeasure{HslChannel(RgbToHsl(m_seedColor), m_mode), m_mode});
    }
    Outline();
}

void TSeedFill::Outline()
{
    const int w = m_width, h = m_height;
    const uint8_t *m = m_mask.data();
    uint8_t *out = m_flags.data();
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
    seedfill_wide::FillMasked(Bits(), m_mask.data(), m_mask.size(), colour);
}

void TSeedFill::AntsTimerTimer()
{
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
    if (OnChange)
        OnChange();
}
