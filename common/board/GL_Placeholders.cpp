/*
 * Half the placeholder's size along each axis, as its extents.
 */
#include "common/board/GL_Placeholders.h"

QVector3D TGLPlaceholder::AxisAlignedDimensions() const
{
    return QVector3D(Width * 0.5f, Height * 0.5f, Depth * 0.5f);
}
