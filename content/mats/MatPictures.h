#pragma once
// Draws the picture of a shipped mat from its source table entry: Cols ×
// SquarePixels wide and Rows × SquarePixels high, the top row of the table at
// the top of the picture.

#include "content/mats/MatTable.h"

#include <QImage>

QImage DrawMatPicture(const TMatSource &mat);
