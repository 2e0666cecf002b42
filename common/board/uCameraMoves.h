#pragma once
// The mouse camera moves that every 3D view of the system shares: the zoom
// of a wheel turn or a zoom button, and the shift of the view when the user
// drags with the right button.

#include <QVector3D>

// Zoom factors of the zoom buttons: 1.05 to the power -3 (in) and 3 (out).
float ButtonZoomFactor(bool zoomIn);
// The distance factor of a wheel turn: 1.05 to the power delta / 120.
float WheelZoomFactor(int delta);
// The view shift of a pointer move (dx to the right, dy upwards, pixels) for
// a camera at c whose distance to its target is distance: with
// k = distance * 0.12 / focalLength, r = unit((0, 1, 0) x c) and
// u = unit(c x r), the shift is r * dx * k + u * dy * k. Zero for a focal
// length of 0.
QVector3D CameraPanOffset(const QVector3D &c, float distance, float focalLength, float dx, float dy);
