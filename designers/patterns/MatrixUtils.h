#pragma once
// 3 × 3 affine matrices of single floats, with the last row (0, 0, 1).
//
// A point (x, y) maps to (x·m0 + y·m1 + m2, x·m3 + y·m4 + m5). The pattern
// generator and the designer's symmetric tools turn points about a centre
// with them.

#include <array>

struct TFloatPoint {
    float X = 0;
    float Y = 0;
    friend constexpr bool operator==(const TFloatPoint &, const TFloatPoint &) = default;
};

struct TMatrix {
    // m0 … m8 in row order.
    std::array<float, 9> m{1, 0, 0, 0, 1, 0, 0, 0, 1};
};

TFloatPoint TransformPoint(const TFloatPoint &p, const TMatrix &m);

// The rotation by angle radians about the centre. With y downwards, as on
// the screen, a positive angle turns clockwise.
TMatrix RotationMatrixRad(const TFloatPoint &centre, float angle);
// The same rotation for an angle in degrees about (cx, cy).
TMatrix RotationMatrixDeg(float angle, float cx, float cy);
