#pragma once
// Pictures of the landmarks and the arrow thumbnails of the object library.

#include "content/landmarks/LandmarkTable.h"

#include <QImage>

// The landmark's picture: 512 × 256, the front view in the left half and the
// back view (the same board seen from behind) in the right half.
QImage LandmarkPicture(const TLandmarkSource &landmark);
// The thumbnail of arrow n (1..9): blue, red, then yellow arrows, each half,
// one and one and a half squares long, pointing left as the 3D arrow does.
QImage ArrowThumbnail(int n);
