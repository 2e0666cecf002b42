#pragma once
// Builds the catalogue of placeable 3D objects: the landmarks of the
// landmark list, then the nine arrows.

#include "common/library/KV_Library.h"

#include <memory>
#include <vector>

class QIODevice;
class TLandMark;

class TObjectLibrary {
public:
    // The caller's owning list that receives the entries.
    std::vector<std::unique_ptr<TKVLibObject>> *Items = nullptr;
    // Receives the landmark picture materials; must hold "blue", "red" and
    // "yellow" for the arrows.
    kscene::MaterialLibrary *MaterialLibrary = nullptr;
    QString TextureFolder;    // landmark pictures, ending with "/"
    QString ThumbnailFolder;  // arrow thumbnails, ending with "/"
    QString LandmarkFile;     // full path of the landmark list

    // LoadLandmarks, then AddArrows. Never throws: a landmark list that
    // cannot be read to its end keeps the landmarks read before the fault.
    void Build();
    // Returns the number of landmark records read.
    int LoadLandmarks();
    // The same from an open device (the landmark list's bytes).
    int LoadLandmarksFrom(QIODevice &device);
    void AddLandmark(const TLandMark &landmark);
    void AddArrows();
    void AddArrow(const QString &thumbnail, const QString &material, int32_t id, float factor);
    kscene::LibMaterial *AddTextureMaterial(const QString &name, const QString &fileName);
};
