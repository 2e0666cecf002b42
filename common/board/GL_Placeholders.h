#pragma once
// A scene object that draws nothing but has a size, for picking and boxes.

#include "platform/scene/kivo_scene.h"

class TGLPlaceholder : public kscene::Node {
public:
    using kscene::Node::Node;
    float Width = 1.0f;
    float Height = 1.0f;
    float Depth = 1.0f;
    bool HasGeometry() const override { return false; }
    // (Width / 2, Height / 2, Depth / 2).
    QVector3D AxisAlignedDimensions() const override;
};
