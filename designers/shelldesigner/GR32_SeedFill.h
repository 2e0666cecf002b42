#pragma once
// Seed fill of a 32-bit picture: the area connected to a seed pixel whose
// colour is close to the seed's becomes a mask (0 to 255), and the masked
// pixels are painted with a colour.
//
// Usage: construct on a picture, then any number of passes of SetSeed,
// Execute and FillMasked. Every Execute starts afresh from the picture's
// current pixels, so a pass sees what the passes before it painted.
//
// The flood is a scanline flood over 4-connected pixels on per-pixel flag
// bytes, with an explicit stack of runs (one pixel index each), no recursion;
// it measures the distance of the pixels it meets only. All its memory (6
// bytes a pixel: stack, flags, mask) is allocated once, when the object is
// made.
//
// The object works on the picture's size at its construction. When the
// picture has been given another size (or format) since, Execute, FillMasked
// and the outline animation leave it alone.

#include <QImage>
#include <QRgb>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QTimer;

class TSeedFill {
public:
    // Colour distance measures; alpha never counts.
    enum TDistanceMode : uint8_t {
        dmRGB = 0,        // about a third of |dR| + |dG| + |dB|
        dmHue = 1,        // |dH| of the hue bytes (no wrap-around)
        dmSaturation = 2, // |dS|
        dmLightness = 3,  // |dL|
    };

    // Works on picture, which must outlive this object. A picture that is
    // not 32-bit ARGB is converted to it in place first.
    explicit TSeedFill(QImage *picture);
    ~TSeedFill();
    TSeedFill(const TSeedFill &) = delete;
    TSeedFill &operator=(const TSeedFill &) = delete;

    // Takes the seed and its current colour. A point outside the picture
    // leaves no seed (returns false): Execute then selects nothing.
    bool SetSeed(int x, int y);
    // Flood, mask and outline.
    void Execute();
    // Every pixel whose mask is above 127 gets colour (all 32 bits).
    void FillMasked(QRgb colour);

    // The distance measure; values above 3 are taken as 3.
    TDistanceMode Mode() const { return m_mode; }
    void SetMode(int mode);
    // The tolerance band, always 0 <= Low <= High <= 255: each setter clamps
    // its value into 0..255 and moves the other end when it would cross.
    int Low() const { return m_low; }
    int High() const { return m_high; }
    void SetLow(int value);
    void SetHigh(int value);
    // The gradient rule: a neighbour passes when its distance differs from
    // the current pixel's by at most High, instead of being at most High.
    bool Gradient() const { return m_gradient; }
    void SetGradient(bool on) { m_gradient = on; }

    QRgb SeedColor() const { return m_seedColor; }
    int SeedIndex() const { return m_seedIndex; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

    // Per pixel, index y * Width + x: after Execute the mask, and the
    // selection outline (255 on the outline, else 0) in place of the flags.
    const std::vector<uint8_t> &Mask() const { return m_mask; }
    const std::vector<uint8_t> &Flags() const { return m_flags; }
    uint8_t MaskAt(int x, int y) const { return m_mask[size_t(y) * m_width + x]; }
    uint8_t FlagAt(int x, int y) const { return m_flags[size_t(y) * m_width + x]; }

    // The animated outline: a 120 ms timer, never enabled here. Each tick
    // steps AntsPhase (8, 7, ..., 1, 8, ...), paints the outline black and
    // white in diagonal bands of four and calls OnChange.
    QTimer *AntsTimer() const { return m_antsTimer.get(); }
    int AntsPhase() const { return m_antsPhase; }
    void AntsTimerTimer();
    std::function<void()> OnChange;

    // The distance byte of two colours in a measure.
    static uint8_t Distance(QRgb a, QRgb b, TDistanceMode mode);
    // Hue, saturation and lightness bytes (each 0..255) of a colour.
    struct THsl {
        uint8_t H, S, L;
    };
    static THsl RgbToHsl(QRgb c);

private:
    bool Usable() const;
    uint32_t *Bits() const;
    struct TRgbMeasure;
    struct THslMeasure;
    template <class TMeasure>
    void Flood(TMeasure distance);
    template <class TMeasure, class TGradient>
    void FloodSpans(TMeasure &distance, TGradient);
    void Outline();

    QImage *m_bitmap;
    int m_width = 0;
    int m_height = 0;
    int m_lastIndex = -1;
    std::vector<uint8_t> m_mask;
    std::vector<uint8_t> m_flags;
    std::vector<int32_t> m_stack; // the flood's runs, by their first pixel
    std::unique_ptr<QTimer> m_antsTimer;
    int m_seedIndex = -1;
    TDistanceMode m_mode = dmRGB;
    int m_low = 0;
    int m_high = 0;
    bool m_gradient = false;
    QRgb m_seedColor = 0;
    int m_antsPhase = 8;
};
