// Bounding boxes, rotation of vectors about an axis and the camera frustum.

#include "platform/scene/kivo_scene.h"

#include <QtMath>

#include <algorithm>
#include <cmath>

namespace kscene {

void AABB::Add(const QVector3D &p)
{
    // The first point sets both corners, so the zero default never widens the box. For example,
    // adding (3, 4, 5) alone gives Min = Max = (3, 4, 5).
    if (Empty) {
        Min = Max = p;
        Empty = false;
        return;
    }
    Min = QVector3D(std::min(Min.x(), p.x()), std::min(Min.y(), p.y()), std::min(Min.z(), p.z()));
    Max = QVector3D(std::max(Max.x(), p.x()), std::max(Max.y(), p.y()), std::max(Max.z(), p.z()));
}

QVector3D AABB::HalfExtentsAroundOrigin() const
{
    if (Empty)
        return QVector3D();
    return QVector3D(std::max(std::fabs(Min.x()), std::fabs(Max.x())), std::max(std::fabs(Min.y()), std::fabs(Max.y())),
                     std::max(std::fabs(Min.z()), std::fabs(Max.z())));
}

void AABB::Add(const AABB &b)
{
    // The two corners are enough, since every point of b lies between them.
    if (b.Empty)
        return;
    Add(b.Min);
    Add(b.Max);
}

QVector3D AABB::Corner(int i) const
{
    // For example, i = 5 (bits 0 and 2 set) gives (Max.x, Min.y, Max.z).
    return QVector3D((i & 1) ? Max.x() : Min.x(), (i & 2) ? Max.y() : Min.y(), (i & 4) ? Max.z() : Min.z());
}

AABB AABB::Transformed(const QMatrix4x4 &m) const
{
    AABB r;
    if (Empty)
        return r;
    // All eight corners are mapped because a rotation can carry any of them outward. The result
    // covers the moved box but may be larger than it.
    for (int i = 0; i < 8; ++i)
        r.Add(m.map(Corner(i)));
    return r;
}

AABB AABB::FromHalfExtents(const QVector3D &center, const QVector3D &half)
{
    AABB r;
    r.Add(center - half);
    r.Add(center + half);
    return r;
}

QVector3D RotateVector(const QVector3D &v, const QVector3D &axis, float angle)
{
    // Rodrigues' rotation formula. A zero axis normalizes to a null vector, so v comes back
    // unchanged.
    const QVector3D k = axis.normalized();
    if (k.isNull())
        return v;
    const float c = std::cos(angle), s = std::sin(angle);
    return v * c + QVector3D::crossProduct(k, v) * s + k * (QVector3D::dotProduct(k, v) * (1.0f - c));
}

QMatrix4x4 Frustum::Matrix() const
{
    QMatrix4x4 m;
    m.frustum(Left, Right, Bottom, Top, Near, Far);
    return m;
}

Frustum CameraFrustum(float focalLength, float depthOfView, int width, int height)
{
    // Sizes below 1 are taken as 1, so m is never zero. For example, 800 x 600 gives m = 800,
    // Right = 0.5 and Top = 0.375.
    const int w = std::max(width, 1), h = std::max(height, 1);
    const float m = float(std::max(w, h));
    Frustum f;
    f.Right = float(w) / (2.0f * m);
    f.Left = -f.Right;
    f.Top = float(h) / (2.0f * m);
    f.Bottom = -f.Top;
    // With focal length 50 and m = 800: 9600 / 20320 is about 0.472.
    f.Near = 2.0f * focalLength * 96.0f / (25.4f * m);
    if (f.Near <= 0.0f)
        f.Near = 0.01f;
    // GL needs far beyond near, so a depth of view of zero or less still leaves a gap of 0.01.
    f.Far = f.Near + std::max(depthOfView, 0.01f);
    return f;
}

float FieldOfViewFor(float focalLength, int maxSide)
{
    const float nearD = 2.0f * focalLength * 96.0f / (25.4f * float(std::max(maxSide, 1)));
    // Half the larger side is 0.5 at the near plane, so the angle is 2 atan(0.5 / near). For
    // example, near 0.472 gives about 93 degrees.
    return qRadiansToDegrees(2.0f * std::atan(0.5f / nearD));
}

float FocalLengthFor(float fov, int maxSide)
{
    // The inverse of FieldOfViewFor. The angle is clamped to 0.1..179 so the tangent stays finite
    // and not zero.
    const float t = std::tan(qDegreesToRadians(std::clamp(fov, 0.1f, 179.0f)) * 0.5f);
    return 0.5f / t * 25.4f * float(std::max(maxSide, 1)) / (2.0f * 96.0f);
}

} // namespace kscene
