#pragma once
// Small value types shared by the model, the stored formats and the windows.

#include <cstdint>

// Four single floats: a position or direction (x, y, z, w) or a colour
// (red, green, blue, alpha, each 0..1).
struct TVector {
    float X = 0, Y = 0, Z = 0, W = 0;
    constexpr TVector() = default;
    constexpr TVector(float x, float y, float z, float w) : X(x), Y(y), Z(z), W(w) {}
    float &operator[](int i) { return i == 0 ? X : i == 1 ? Y : i == 2 ? Z : W; }
    float operator[](int i) const { return i == 0 ? X : i == 1 ? Y : i == 2 ? Z : W; }
    friend constexpr bool operator==(const TVector &, const TVector &) = default;
};

// Left, Top, Right, Bottom; Right and Bottom are exclusive.
struct TRectI {
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
    constexpr int32_t Width() const { return Right - Left; }
    constexpr int32_t Height() const { return Bottom - Top; }
    constexpr bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    friend constexpr bool operator==(const TRectI &, const TRectI &) = default;
};

// A Windows colour value: red in the low byte, then green, then blue.
using TColor = uint32_t;
constexpr TColor RGBColor(uint8_t r, uint8_t g, uint8_t b) { return r | (g << 8) | (uint32_t(b) << 16); }
constexpr uint8_t ColorRed(TColor c) { return c & 0xFF; }
constexpr uint8_t ColorGreen(TColor c) { return (c >> 8) & 0xFF; }
constexpr uint8_t ColorBlue(TColor c) { return (c >> 16) & 0xFF; }
