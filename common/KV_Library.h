#pragma once
// One entry of the catalogue of placeable 3D objects, and the two routines
// that draw an entry as a list item.

#include "uKVTypes.h"
#include "scene/kivo_scene.h"

#include <QImage>
#include <QString>
#include <cstdint>
#include <memory>

class QPainter;

class TKVLibObject {
public:
    TKVLibObject() = default;
    TKVLibObject(const TKVLibObject &) = delete;
    TKVLibObject &operator=(const TKVLibObject &) = delete;

    int32_t Id = 0;         // identity stored in placed objects (landmark id, or 600..608)
    int32_t Category = 0;   // 0..25; 25 is "Arrows"
    std::unique_ptr<kscene::Node> Template;  // copied into the scene as a proxy
    QString Caption;        // the landmark's name, '' for arrows
    QImage Thumbnail;       // empty until loaded
    int32_t Flat = 0;       // 1: the robot drives over it
    bool Stretch = false;   // thumbnail holds front and back side by side

    // Loads the picture file; the thumbnail stays as it was when it cannot be read.
    bool LoadThumbnail(const QString &fileName);
};

// Draw one list item into rectangle r (the caller has filled it white), with
// the painter's current font.
void DrawLibItemStretched(const TKVLibObject &item, QPainter &canvas, const TRectI &r);
void DrawLibItemNatural(const TKVLibObject &item, QPainter &canvas, const TRectI &r);
