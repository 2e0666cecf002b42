/*
 * Evaluates cubic Bezier curves at evenly spaced parameters using the Bernstein weights. The
 * samples are either scaled into float points with z 0, or mapped into a rectangle as 16.16
 * fixed-point pairs.
 */
#include "common/model/GL_BezierUtils.h"

#include <cmath>

// Each segment starts where the previous one ends, and the last ends at the first one's start, so
// the tick is a closed outline.
const TTickSegment TickOutline[4] = {
    {5, {{-0.407f, 0.067f, -0.323f, 0.19f, -0.265f, 0.26f, -0.192f, 0.465f}}},
    {10, {{-0.192f, 0.465f, 0.047f, 0.053f, 0.128f, -0.042f, 0.465f, -0.38f}}},
    {10, {{0.465f, -0.38f, 0.143f, -0.122f, 0.047f, -0.028f, -0.18f, 0.283f}}},
    {5, {{-0.18f, 0.283f, -0.255f, 0.197f, -0.285f, 0.133f, -0.407f, 0.067f}}},
};

namespace {

// The point at i / steps, in single precision like the stored outlines.
void Sample(const TBezierPoints &b, int i, int steps, float &x, float &y)
{
    const float t = float(i) * (1.0f / float(steps));
    const float u = 1.0f - t;
    // At t 0.5 the weights are 1/8, 3/8, 3/8 and 1/8.
    const float w0 = u * u * u, w1 = 3 * t * u * u, w2 = 3 * t * t * u, w3 = t * t * t;
    x = w0 * b.P[0] + w1 * b.P[2] + w2 * b.P[4] + w3 * b.P[6];
    y = w0 * b.P[1] + w1 * b.P[3] + w2 * b.P[5] + w3 * b.P[7];
}

} // namespace

void BezierCurve(const TBezierPoints &points, int steps, TAffineVectorArray &out, float scale)
{
    out.clear();
    if (steps < 1)
        return;
    out.resize(size_t(steps) + 1);
    for (int i = 0; i <= steps; ++i) {
        float x, y;
        Sample(points, i, steps, x, y);
        out[i] = {x * scale, y * scale, 0.0f};
    }
}

void BezierCurveFixed(const TBezierPoints &points, const TRectI &rect, int steps, TArrayOfFixedPoint &out)
{
    out.clear();
    if (steps < 1)
        return;
    out.resize(size_t(steps) + 1);
    const double w = rect.Right - rect.Left;
    const double cx = (rect.Left + rect.Right) / 2.0, cy = (rect.Top + rect.Bottom) / 2.0;
    for (int i = 0; i <= steps; ++i) {
        float x, y;
        Sample(points, i, steps, x, y);
        // Both axes use the width: in a rectangle 0..100 wide, x 0.465 maps to 96.5, stored as
        // 6324224.
        out[i] = {int32_t(std::nearbyint((w * x + cx) * 65536.0)), int32_t(std::nearbyint((w * y + cy) * 65536.0))};
    }
}
