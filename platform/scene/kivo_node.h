#pragma once
// A node of the scene tree: placement, children, material, geometry built
// once per context, and how it draws (kivo_nodes.cpp).

#include "platform/scene/kivo_maths.h"
#include "platform/scene/kivo_materials.h"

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

class Scene;
class Node;
class MaterialLibrary;
struct RenderContext;

class Node {
public:
    // Nodes are made standalone and put into a tree with AddChild or AddNew,
    // which take ownership.
    Node();
    virtual ~Node();
    Node(const Node &) = delete;
    Node &operator=(const Node &) = delete;

    QString Name;
    int Tag = 0;
    float TagFloat = 0.0f;
    void *TagObject = nullptr;

    // ---- tree
    Node *Parent() const { return m_parent; }
    int Count() const { return int(m_children.size()); }
    Node *Child(int index) const;
    // Takes ownership; the child leaves its previous parent.
    Node *AddChild(std::unique_ptr<Node> child);
    template <class T, class... A> T *AddNew(A &&...args) {
        auto p = std::make_unique<T>(std::forward<A>(args)...);
        T *raw = p.get();
        AddChild(std::move(p));
        return raw;
    }
    // Removes the child from this node and hands it to the caller.
    std::unique_ptr<Node> TakeChild(Node *child);
    // Removes and frees the child.
    void DeleteChild(Node *child);
    void DeleteChildren();

    // ---- placement (in the parent's coordinates)
    QVector3D Position() const { return m_position; }
    void SetPosition(const QVector3D &p);
    void SetPosition(float x, float y, float z) { SetPosition(QVector3D(x, y, z)); }
    QVector3D Direction() const { return m_direction; }
    QVector3D Up() const { return m_up; }
    void SetDirection(const QVector3D &d);
    void SetUp(const QVector3D &u);
    QVector3D Scale() const { return m_scale; }
    void SetScale(const QVector3D &s);
    float TurnAngle() const { return m_turn; }
    float PitchAngle() const { return m_pitch; }
    float RollAngle() const { return m_roll; }
    void SetTurnAngle(float degrees);
    void SetPitchAngle(float degrees);
    void SetRollAngle(float degrees);
    // Direction (0, 0, 1), up (0, 1, 0), angles 0.
    void ResetRotations();

    QMatrix4x4 LocalMatrix() const;
    QMatrix4x4 AbsoluteMatrix() const;
    QMatrix4x4 InvAbsoluteMatrix() const;
    QVector3D AbsolutePosition() const;

    bool Visible() const { return m_visible; }
    void SetVisible(bool v);
    // Objects that are not pickable are skipped by picking (their children too).
    bool Pickable = true;
    // An opaque node that most of the scene stands in front of (a ground
    // under the board): the viewer draws it after the other nodes, so that
    // the depth test keeps it from shading what they cover. Nothing that
    // blends with what is under it may be seen over it. Picking takes it in
    // tree order.
    bool Backdrop = false;
    // A node that moves over a still scene (the robot during a run). While
    // nothing but it and what lies under it changes, a multisampled viewer
    // keeps the picture of what is drawn before it and draws again only it
    // and what comes after it: the same picture for less work. The viewer
    // draws every frame whole while a light that shines lies under it, or
    // the viewer's camera does, or a node over it draws anything itself.
    bool MovesAlone = false;

    // ---- material: the library material when one is named and found, else the own one
    Material &OwnMaterial() { return m_material; }
    const Material &OwnMaterial() const { return m_material; }
    MaterialLibrary *Library() const { return m_library; }
    QString LibMaterialName() const { return m_libMaterialName; }
    void SetLibMaterial(MaterialLibrary *library, const QString &name);
    void SetMaterialLibrary(MaterialLibrary *library);
    void SetLibMaterialName(const QString &name);
    const Material &EffectiveMaterial() const;

    // ---- extents
    // Half extents of the node's own geometry around its origin (0 when it has none).
    virtual QVector3D AxisAlignedDimensions() const;
    // The node's box in its own coordinates: its own geometry (an empty box
    // when AxisAlignedDimensions is 0), and with includeChildren the boxes of
    // the visible children moved into these coordinates.
    virtual AABB BoundingBox(bool includeChildren = true) const;

    // ---- changes
    void BeginUpdate();
    void EndUpdate();
    // Something about the node changed: redraw.
    void NotifyChange();
    // The node's geometry changed: rebuild its display list, then redraw.
    virtual void StructureChanged();

    // ---- drawing (used by the renderer and by proxies)
    virtual void Render(RenderContext &ctx);
    // Draws the node's own geometry and its children in its own frame.
    void RenderContents(RenderContext &ctx);
    // Draws the node's geometry (material already applied); compiled into a
    // display list unless IsDynamic().
    virtual void BuildList(RenderContext &ctx);
    virtual bool IsDynamic() const { return false; }
    // Whether the node draws anything of its own (dummies and placeholders do not).
    virtual bool HasGeometry() const { return true; }
    // Called before the list is built and called (materials, blending).
    virtual void ApplyMaterial(RenderContext &ctx);

protected:
    // The start of every node's Render: false when the node is hidden, or
    // not pickable in a pick pass; else its matrix is pushed and applied and,
    // in a pick pass, its name loaded. The caller pops the matrix.
    bool BeginRender(RenderContext &ctx);
    void DrawOwn(RenderContext &ctx);
    void ReleaseList();
    unsigned m_list = 0;
    quint64 m_listContext = 0;
    bool m_listValid = false;

private:
    friend class Scene;
    void SetScene(Scene *scene);
    void AnglesFromVectors();
    // Sets one of the three angles, turning the frame about axis by the
    // difference (times sign); the direction and the up vector follow as
    // asked.
    void RotateToAngle(float &angle, float degrees, QVector3D axis, float sign, bool moveDirection, bool moveUp);
    Node *m_parent = nullptr;
    Scene *m_scene = nullptr;
    std::vector<std::unique_ptr<Node>> m_children;
    QVector3D m_position{0, 0, 0};
    QVector3D m_direction{0, 0, 1};
    QVector3D m_up{0, 1, 0};
    QVector3D m_scale{1, 1, 1};
    float m_turn = 0, m_pitch = 0, m_roll = 0;
    bool m_visible = true;
    int m_pendingUpdates = 0;
    Material m_material;
    MaterialLibrary *m_library = nullptr;
    QString m_libMaterialName;
};

} // namespace kscene
