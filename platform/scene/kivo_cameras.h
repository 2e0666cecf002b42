#pragma once
// Lights and cameras (kivo_nodes.cpp).

#include "platform/scene/kivo_node.h"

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

// Lights. Omni and spot lights shine from their absolute position, parallel
// lights along their absolute SpotDirection.
class Light : public Node {
public:
    enum Style { Omni, Spot, Parallel };
    using Node::Node;
    Style LightStyle = Omni;
    bool Shining = true;
    QVector4D Ambient{0, 0, 0, 1};
    QVector4D Diffuse{1, 1, 1, 1};
    QVector4D Specular{1, 1, 1, 1};
    QVector3D SpotDirection{0, 0, -1};
    float SpotCutOff = 180.0f;
    bool HasGeometry() const override { return false; }
    void SetShining(bool on);
};

// A camera looks at its target object when it has one, else along its
// absolute direction; its up is its absolute up.
class Camera : public Node {
public:
    using Node::Node;
    float FocalLength = 50.0f;
    float DepthOfView = 100.0f;
    Node *TargetObject = nullptr;
    bool HasGeometry() const override { return false; }

    QMatrix4x4 ViewMatrix() const;
    QVector3D EyePosition() const { return AbsolutePosition(); }
    QVector3D TargetPosition() const;
    float DistanceToTarget() const;
    // Multiplies the distance to the target by factor (the camera moves along the line).
    void AdjustDistanceToTarget(float factor);
    // Orbits the target: pitch about the camera's right axis, then turn about
    // the world's y axis, both in degrees (right-hand rule). The elevation
    // stays within 89.9 degrees of the horizon.
    void MoveAroundTarget(float pitchDegrees, float turnDegrees);
};

} // namespace kscene
