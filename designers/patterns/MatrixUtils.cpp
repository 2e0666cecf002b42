/*
 * Maps points through 3 × 3 affine matrices and builds rotations about a centre, given in radians
 * or degrees.
 */
#include "designers/patterns/MatrixUtils.h"

#include <cmath>

TFloatPoint TransformPoint(const TFloatPoint &p, const TMatrix &m)
{
    const auto &a = m.m;
    return {p.X * a[0] + p.Y * a[1] + a[2], p.X * a[3] + p.Y * a[4] + a[5]};
}

TMatrix RotationMatrixRad(const TFloatPoint &centre, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    const float cx = centre.X, cy = centre.Y;
    TMatrix r;
    // For π/2 about (cx, cy): c = 0 and s = 1, so (cx + 1, cy) maps to (cx, cy + 1), a clockwise
    // quarter turn with y downwards.
    r.m = {c, -s, cx - cx * c + cy * s, s, c, cy - cx * s - cy * c, 0, 0, 1};
    return r;
}

TMatrix RotationMatrixDeg(float angle, float cx, float cy)
{
    return RotationMatrixRad({cx, cy}, angle * float(M_PI) / 180.0f);
}
