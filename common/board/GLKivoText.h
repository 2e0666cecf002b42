#pragma once
// Label planes lying flat on the board and the pictures drawn on them.

#include "platform/scene/kivo_scene.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <memory>

// A plane drawn as one quad lying in the x-z plane, facing +y; its texture
// reads upright seen from above with -z at the top.
class TKVPlane : public kscene::Plane {
public:
    using kscene::Plane::Plane;
    QVector3D AxisAlignedDimensions() const override;
    void BuildList(kscene::RenderContext &ctx) override;
};

// A new size x size label plane using the library material.
std::unique_ptr<TKVPlane> CreateLabelPlane(kscene::MaterialLibrary *library, const QString &materialName,
                                           float size);

// Clears the picture to opaque black and draws the text centred in both
// directions with the font and colour.
void RenderLabelText(QImage &bitmap, const QString &text, const QFont &font, const QColor &color);
