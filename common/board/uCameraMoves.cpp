/*
 * Computes the shared camera moves: zoom factors as powers of 1.05, and a pan offset in the
 * camera's right/up plane scaled by distance over focal length.
 */
#include "common/board/uCameraMoves.h"

#include <cmath>

float ButtonZoomFactor(bool zoomIn)
{
    return float(std::pow(1.05, zoomIn ? -3.0 : 3.0));
}

float WheelZoomFactor(int delta)
{
    return float(std::pow(1.05, double(delta) / 120.0));
}

QVector3D CameraPanOffset(const QVector3D &c, float distance, float focalLength, float dx, float dy)
{
    if (focalLength == 0.0f)
        return QVector3D();
    const float k = distance * 0.12f / focalLength;
    const QVector3D right = QVector3D::crossProduct(QVector3D(0, 1, 0), c).normalized();
    const QVector3D up = QVector3D::crossProduct(c, right).normalized();
    return right * (dx * k) + up * (dy * k);
}
