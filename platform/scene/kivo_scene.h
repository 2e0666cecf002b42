#pragma once
// A small scene graph drawn with fixed-function OpenGL 2.1.
//
// Conventions (every number the windows use assumes them):
// - Right-handed, y up. A node's local frame has its z axis along
//   Direction(), its y axis along Up() and its x axis along Up × Direction.
//   Its local matrix is translate(Position) · rotate(frame) · scale(Scale).
// - A turn angle h (degrees, about the node's up axis) makes local +x face
//   (cos h, 0, -sin h); a pitch of 90 degrees maps local +y to -z (and local
//   +z to +y), so a shape drawn in its own x-y plane then lies flat, its
//   +y side towards -z.
// - Rotations of vectors (RotateVector, MoveAroundTarget) follow the right-
//   hand rule about their axis.
//
// Geometry a node draws is compiled once into a display list per context (a
// mesh into vertex and index buffers) and rebuilt only after StructureChanged(); materials are applied outside the
// lists, so changing a material needs no rebuild. Any change schedules a
// redraw of the viewers showing the scene (coalesced by the event loop);
// BeginUpdate/EndUpdate hold the redraw until the outermost EndUpdate.
//
// Building a scene (see kivo_viewer.h for the viewer and the cadencer):
//   kscene::Scene scene;
//   auto *rootDC = scene.Root()->AddNew<kscene::DummyCube>();
//   auto *cam = scene.Root()->AddNew<kscene::Camera>();
//   cam->TargetObject = rootDC; cam->FocalLength = 200; cam->DepthOfView = 1000;
//   cam->SetPosition(0, 20, 100);
//   cam->AddNew<kscene::Light>();                 // a light that moves with the camera
//   auto *tiles = rootDC->AddNew<kscene::TilePlane>();
//   tiles->SetMaterialLibrary(&matLib); tiles->SetPitchAngle(90); ...
//   auto *p = extraDC->AddNew<kscene::Proxy>(entry.Template.get());  // a placed object
//   p->Tag = id; p->TagFloat = flat; p->TagObject = sceneObject;
//   viewer->SetScene(&scene); viewer->SetCamera(cam);
// Nodes are owned by their parent; templates outside the scene by whoever
// made them (they must outlive their proxies). A camera's TargetObject and a
// proxy's master are plain pointers.
//
// Where it lives: this header (the scene, the state a frame hands down, GL
// objects per context: kivo_nodes.cpp, kivo_glresources.cpp) includes the
// rest: kivo_maths.h (bounds, rotation, the camera frustum), kivo_materials.h
// (materials, textures, the material library), kivo_node.h (the node tree
// and transforms), kivo_shapes.h (the geometry kinds, proxies and the
// tessellator), kivo_cameras.h (lights and cameras), kivo_mesh.h (3DS meshes
// and their octree); kivo_viewer.h and kivo_picking.cpp hold the viewer, its
// picking and its rays.


#include "platform/scene/kivo_cameras.h"
#include "platform/scene/kivo_materials.h"
#include "platform/scene/kivo_maths.h"
#include "platform/scene/kivo_mesh.h"
#include "platform/scene/kivo_node.h"
#include "platform/scene/kivo_shapes.h"

#include <QImage>
#include <QElapsedTimer>
#include <QMatrix4x4>
#include <QString>
#include <QVector2D>
#include <QVector3D>
#include <QVector4D>
#include <cstdint>
#include <memory>
#include <vector>

class QOpenGLContext;

namespace kscene {

// ---------------------------------------------------------------- scene

class SceneViewer;

class Scene {
public:
    Scene();
    ~Scene();
    Scene(const Scene &) = delete;
    Scene &operator=(const Scene &) = delete;

    Node *Root() const { return m_root.get(); }
    // Changes made between BeginUpdate and EndUpdate are drawn once.
    void BeginUpdate() { ++m_updateCount; }
    void EndUpdate();
    // Something changed: redraw. A change made by a node under a node that
    // moves alone (source) leaves the rest of the picture as it is; one
    // with no source may have changed anything.
    void NotifyChange(const Node *source = nullptr);
    // Counts redraw requests (for tests).
    int ChangeCount() const { return m_changeCount; }

    // Lights of the scene in tree order (the renderer uses the first eight).
    void CollectLights(std::vector<Light *> &out) const;

private:
    friend class SceneViewer;
    void AddViewer(SceneViewer *v);
    void RemoveViewer(SceneViewer *v);
    // A change counted and handed to the viewers (beyondMover: it may show
    // anywhere but under a node that moves alone).
    void Deliver(bool beyondMover);
    std::unique_ptr<Node> m_root;
    std::vector<SceneViewer *> m_viewers;
    int m_updateCount = 0;
    bool m_pending = false;
    bool m_pendingBeyondMover = false; // a pending change touched more than a mover
    int m_changeCount = 0;
};

// State handed down while drawing.
struct RenderContext {
    enum Mode { Draw, Select };
    Mode RenderMode = Draw;
    QOpenGLContext *Context = nullptr;
    quint64 Serial = 0;         // GLResources serial of Context
    bool Lighting = true;
    bool SkyPass = false;       // drawing the sky domes before the scene
    bool BackdropPass = false;  // drawing the backdrops after the scene
    // A frame drawn in two parts around a node that moves alone: what comes
    // before it in drawing order, or it and all that comes after it.
    enum Part { Whole, BeforeMover, FromMover };
    Part DrawPart = Whole;
    const Node *Mover = nullptr;
    // The nodes over the mover, from the root down (FromMover draws none of
    // their own, and skips their other children before the mover).
    const std::vector<const Node *> *MoverPath = nullptr;
    bool PastMover = false;     // the mover was met in this pass
    // Selection: the name stack entries (index = GL name).
    std::vector<Node *> *Names = nullptr;
    int ProxyDepth = 0;         // inside a proxy: no names of its own
    QMatrix4x4 View;            // the camera's view matrix
    QVector3D EyePosition;
    int Polygons = 0;           // statistics
    // A frame whose drawing takes long (the first, which compiles the
    // driver's programs and uploads the textures) is handed to the
    // rasterizer on the way, after the node that passes each FlushNs of
    // drawing, so that a software rasterizer's threads work on what is
    // drawn so far while the rest is drawn. The picture is the same.
    static constexpr qint64 FlushNs = 3'000'000;
    QElapsedTimer SinceFlush;   // not started: never handed on the way
    void StartFlushClock() { SinceFlush.start(); }
    void FlushWhenDue();
};

// GL objects of nodes and materials belong to one context each. They are
// deleted at once when their context is current, else on that context's
// next frame; a context's serial number is never reused.
namespace GLResources {
quint64 Serial(QOpenGLContext *context);
void DeleteList(quint64 serial, unsigned list);
void DeleteTexture(quint64 serial, unsigned texture);
void DeleteBuffer(quint64 serial, unsigned buffer);
void Flush(QOpenGLContext *context);
} // namespace GLResources

} // namespace kscene
