#pragma once
// 32-bit pictures: QImage in Format_ARGB32 (alpha in the high byte, straight
// alpha), with the few drawing operations the programs need on them.

#include <QImage>
#include <QPointF>
#include <QRgb>

#include <cstdint>
#include <vector>

// A point in 16.16 fixed point (value × 65536).
struct TFixedPoint {
    int32_t X = 0, Y = 0;
    friend constexpr bool operator==(const TFixedPoint &, const TFixedPoint &) = default;
};
using TArrayOfFixedPoint = std::vector<TFixedPoint>;
using TArrayOfArrayOfFixedPoint = std::vector<TArrayOfFixedPoint>;

constexpr int32_t FixedOne = 65536;
constexpr double FixedToFloat(int32_t v) { return v / 65536.0; }

// A new ARGB32 picture of the size, filled with colour (transparent black by
// default). Null when the size is empty.
QImage NewBitmap32(int width, int height, QRgb fill = 0);
// The picture as ARGB32 (a shallow copy when it already is).
QImage ToBitmap32(const QImage &img);
// A Windows colour value as the red-green-blue value it stands for: a system
// colour (high byte 0x80, its index in the low byte) becomes the colour a
// standard Windows desktop gives that element (black for an unknown index);
// any other value is returned as it is.
uint32_t ColorToRGB(uint32_t c);

// A Windows colour value (red in the low byte) as an opaque ARGB colour.
constexpr QRgb WinColorToArgb(uint32_t c)
{
    return 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

// Fills the polygon made of the closed contours with colour, by the even-odd
// rule: a point is inside when a ray from it crosses the contours an odd number
// of times, so a contour inside another cuts a hole. Drawn over the picture by
// the colour's alpha. Without antialiasing, a pixel is filled when its centre
// is inside; with it, by how much of the pixel is covered.
void PolyPolygonFill(QImage &bitmap, const std::vector<std::vector<QPointF>> &contours, QRgb colour,
                     bool antialiased);
void PolyPolygonFillFixed(QImage &bitmap, const TArrayOfArrayOfFixedPoint &contours, QRgb colour,
                          bool antialiased);

// A one-pixel frame just inside the rectangle (left, top)–(right, bottom),
// right and bottom exclusive, drawn
// opaque in colour.
void FrameRect(QImage &bitmap, int left, int top, int right, int bottom, QRgb colour);

// The picture turned by quarterTurns quarter turns clockwise (any integer).
QImage RotateQuarters(const QImage &img, int quarterTurns);
