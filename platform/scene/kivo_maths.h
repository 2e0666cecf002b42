#pragma once
// The scene's maths: bounds, rotation, triangle-box tests, the camera frustum
// (kivo_maths.cpp).


#include <QImage>
#include <QElapsedTimer>
#include <QMatrix4x4>
#include <QString>
#include <QVector2D>
#include <QVector3D>
#include <QVector4D>
#include <cstdint>
#include <memory>
#include <vector>

class QOpenGLContext;

namespace kscene {

class Scene;
class Node;
class MaterialLibrary;
struct RenderContext;

// An axis-aligned box; empty until a point is added.
struct AABB {
    QVector3D Min{0, 0, 0}, Max{0, 0, 0};
    bool Empty = true;
    void Add(const QVector3D &p);
    void Add(const AABB &b);
    QVector3D Center() const { return (Min + Max) * 0.5f; }
    QVector3D HalfExtents() const { return (Max - Min) * 0.5f; }
    // Half extents of the smallest box centred on the origin that covers
    // this one (zero for an empty box).
    QVector3D HalfExtentsAroundOrigin() const;
    // The eight corners; bit 0 of the index picks max x, bit 1 max y, bit 2 max z.
    QVector3D Corner(int i) const;
    // The box of this box's corners moved by m.
    AABB Transformed(const QMatrix4x4 &m) const;
    static AABB FromHalfExtents(const QVector3D &center, const QVector3D &half);
};

// v rotated about axis (need not be unit) by angle radians, right-hand rule.
QVector3D RotateVector(const QVector3D &v, const QVector3D &axis, float angleRadians);

// Exact test of a triangle against an axis-aligned box (separating axes).
bool TriangleIntersectsBox(const QVector3D &a, const QVector3D &b, const QVector3D &c,
                           const QVector3D &boxCenter, const QVector3D &boxHalf);

// The frustum of a camera of focal length f in a W x H viewer: half-width at
// the near plane W / (2 max(W, H)), half-height H / (2 max(W, H)), near
// distance 2 f 96 / (25.4 max(W, H)), far distance near + depthOfView.
struct Frustum {
    float Left, Right, Bottom, Top, Near, Far;
    QMatrix4x4 Matrix() const;
};
Frustum CameraFrustum(float focalLength, float depthOfView, int width, int height);
// The horizontal view angle (degrees) along the larger side, and the focal
// length that gives a view angle in a viewer whose larger side is maxSide.
float FieldOfViewFor(float focalLength, int maxSide);
float FocalLengthFor(float fieldOfViewDegrees, int maxSide);

} // namespace kscene
