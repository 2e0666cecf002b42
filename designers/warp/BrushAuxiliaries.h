#pragma once
// Brush helpers of the warp tool: the falloff functions, the brush weight and
// the geometry of the dashed brush outline. (The outline layer on the image
// view is in BrushAuxiliaries_Layer.h.)

#include <QImage>
#include <QLineF>
#include <QPoint>
#include <QRgb>

#include <vector>

// A super-ellipse falloff from 1 at x = 0 to 0 at |x| = 1; 0 outside
// -1 < x < 1. pinch 0 is the linear ramp 1 - |x|, pinch 1 keeps 1 up to the
// rim, pinch -1 is 1 only at the centre.
float SuperEllipseFalloff(float x, float pinch);
// The soft rim: 1 when feather <= 0, else (1 - x) / feather clamped to 0..1.
float FeatherFalloff(float x, float feather);

// The weight of a round brush at a point of its normalised square
// (-1..1 on both axes, centre 0).
class TGenericBrush {
public:
    float Pressure() const { return m_pressure; }
    float Pinch() const { return m_pinch; }
    float Feather() const { return m_feather; }
    // Each clamps its value into its range.
    void SetPressure(float value); // 0..1
    void SetPinch(float value);    // -1..1
    void SetFeather(float value);  // 0..1, a fraction of the radius

    // Pressure x super-ellipse falloff x feather falloff of the distance
    // from the centre, clamped to 0..1.
    float Weight(float x, float y) const;

private:
    float m_pressure = 1.0f;
    float m_pinch = 0.0f;
    float m_feather = 0.0f;
};

// The dashed brush outline: n straight segments around the circle, n being
// radius + 4 rounded up to an even number, the first starting at
// (centre.x + radius, centre.y). Points are rounded to 1/65536 pixel.
std::vector<QLineF> BrushOutlineSegments(QPoint center, int radius);
// The pen colour of segment i: black and white by turns, at alpha $A0.
constexpr QRgb BrushOutlineColor(int i)
{
    return (i % 2 == 0) ? 0xA0000000u : 0xA0FFFFFFu;
}
// Draws the outline antialiased onto a picture whose pixel (x, y) is the
// view pixel (x, y).
void PaintBrushOutline(QImage &buffer, QPoint center, int radius);
