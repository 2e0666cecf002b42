#pragma once
// Writes the landmark list file: a record count, then per record the
// identity, the category byte and three strings (name, picture, extra).

#include "content/landmarks/LandmarkTable.h"

#include <QString>
#include <vector>

class QIODevice;

void WriteLandmarkList(QIODevice &device, const std::vector<TLandmarkSource> &landmarks);
// Writes the list to path atomically; throws EWriteError when it cannot.
void SaveLandmarkList(const QString &path, const std::vector<TLandmarkSource> &landmarks);
