#pragma once
// Cubic Bezier sampling, for outlines drawn on pictures (in 16.16 fixed point)
// and in the 3D scene (as points of three floats).

#include "platform/base/kivo_bitmap.h"
#include "common/model/uKVTypes.h"

#include <vector>

// A point of three single floats (x, y, z).
struct TAffineVector {
    float X = 0, Y = 0, Z = 0;
    friend constexpr bool operator==(const TAffineVector &, const TAffineVector &) = default;
};
using TAffineVectorArray = std::vector<TAffineVector>;

// Four control points as eight floats: x0, y0, x1, y1, x2, y2, x3, y3.
struct TBezierPoints {
    float P[8] = {};
};

// Samples the curve at t = i / steps for i = 0 .. steps into points
// (steps + 1 of them), storing (x * scale, y * scale, 0). Steps below 1 give
// no points.
void BezierCurve(const TBezierPoints &points, int steps, TAffineVectorArray &out, float scale);

// Samples the curve the same way and maps each point into the rectangle:
// X = Round((w * x + cx) * 65536), Y = Round((w * y + cy) * 65536) with w the
// rectangle's width and (cx, cy) its centre; both axes scale by the width.
void BezierCurveFixed(const TBezierPoints &points, const TRectI &rect, int steps, TArrayOfFixedPoint &out);

// The tick outline: four segments in units of the marker's width, relative
// to its centre, y growing downwards, with the steps each is sampled at.
struct TTickSegment {
    int Steps;
    TBezierPoints Points;
};
extern const TTickSegment TickOutline[4];
