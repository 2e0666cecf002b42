/*
 * Draws label planes as a single textured quad lying flat, and writes centred text into label
 * pictures. CreateLabelPlane makes a square plane with a library material.
 */
#include "common/board/GLKivoText.h"

#include <QPainter>

#include <GL/gl.h>

QVector3D TKVPlane::AxisAlignedDimensions() const
{
    // A flat plane has no y extent: a plane of size 2 gives (1, 0, 1).
    return QVector3D(Width() * 0.5f, 0.0f, Height() * 0.5f);
}

void TKVPlane::BuildList(kscene::RenderContext &)
{
    const float hw = Width() * 0.5f, hh = Height() * 0.5f;
    glBegin(GL_QUADS);
    glNormal3f(0, 1, 0);
    // The texture's v = 1 sits at -z, so the top of the picture lies at the far edge.
    glTexCoord2f(0, 1); glVertex3f(-hw, 0, -hh);
    glTexCoord2f(0, 0); glVertex3f(-hw, 0, hh);
    glTexCoord2f(1, 0); glVertex3f(hw, 0, hh);
    glTexCoord2f(1, 1); glVertex3f(hw, 0, -hh);
    glEnd();
}

std::unique_ptr<TKVPlane> CreateLabelPlane(kscene::MaterialLibrary *library, const QString &materialName,
                                           float size)
{
    auto plane = std::make_unique<TKVPlane>();
    plane->SetWidth(size);
    plane->SetHeight(size);
    plane->SetLibMaterial(library, materialName);
    return plane;
}

void RenderLabelText(QImage &bitmap, const QString &text, const QFont &font, const QColor &color)
{
    // A null picture is left untouched.
    if (bitmap.isNull())
        return;
    bitmap.fill(QColor(0, 0, 0, 255));
    QPainter p(&bitmap);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font);
    p.setPen(color);
    p.drawText(QRect(0, 0, bitmap.width(), bitmap.height()), Qt::AlignCenter, text);
}
