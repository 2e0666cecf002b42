#pragma once
// One entry of the catalogue of placeable 3D objects, and the two routines
// that draw an entry as a list item.

#include <QColor>
#include "common/model/uKVCommands.h"
#include "common/model/uKVTypes.h"
#include "platform/scene/kivo_scene.h"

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
    // Empty until loaded; a picture set with SetThumbnailFile is decoded when
    // it is first asked for (ThumbnailImage), at the size asked for.
    mutable QImage Thumbnail;
    int32_t Flat = 0;       // 1: the robot drives over it
    bool Stretch = false;   // thumbnail holds front and back side by side

    // The picture file of the thumbnail, decoded when first shown.
    void SetThumbnailFile(const QString &fileName);
    // The thumbnail: the picture file decoded at its own size, or with a
    // valid size scaled to that size (in device pixels, as shown) when it
    // is larger.
    const QImage &ThumbnailImage(QSize shownSize = QSize()) const;
    bool HasThumbnail() const { return !ThumbnailImage().isNull(); }

private:
    QString m_thumbnailFile;
    mutable QSize m_decodedFor;  // the size asked for at the last decode
    mutable bool m_decoded = false;
};

// The face and writing of a list item: white and black unless the list's
// skin gives others.
struct TLibItemLook {
    QColor Face = Qt::white;
    QColor Text = Qt::black;
};

// Draw one list item into rectangle r (the caller has filled it with the
// look's face), with the painter's current font.
void DrawLibItemStretched(const TKVLibObject &item, QPainter &canvas, const TRectI &r, const TLibItemLook &look = {});
void DrawLibItemNatural(const TKVLibObject &item, QPainter &canvas, const TRectI &r, const TLibItemLook &look = {});

// ---- Placed objects in the scene

// Model vectors and scene vectors.
inline QVector3D ToScene(const TVector &v) { return QVector3D(v.X, v.Y, v.Z); }
inline TVector FromScene(const QVector3D &v, float w) { return TVector(v.x(), v.y(), v.z(), w); }

// A proxy of the entry's template as a placed object shows it: tag = the
// entry's Id, tag float = its Flat flag, the template's scale; at position p.
std::unique_ptr<kscene::Proxy> MakeLibraryProxy(const TKVLibObject &entry, const TVector &position);
// The same of a template with the identity and flat flag of its entry.
std::unique_ptr<kscene::Proxy> MakeLibraryProxy(kscene::Node *templ, int32_t id, int32_t flat,
                                                const TVector &position);

// What the model reads back from a placed object's scene node (a proxy whose
// TagObject is its TKVSceneObject): position (w 1), up and direction (w 0).
class TNodeSceneObjectRef : public TSceneObjectRef {
public:
    explicit TNodeSceneObjectRef(const kscene::Node &node) : m_node(node) {}
    TKVSceneObject *ObjectTag() const override { return static_cast<TKVSceneObject *>(m_node.TagObject); }
    TVector Position() const override { return FromScene(m_node.Position(), 1.0f); }
    TVector Up() const override { return FromScene(m_node.Up(), 0.0f); }
    TVector Direction() const override { return FromScene(m_node.Direction(), 0.0f); }

private:
    const kscene::Node &m_node;
};
