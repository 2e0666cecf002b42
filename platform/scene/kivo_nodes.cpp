// The node tree and its transforms, proxies, lights, cameras and the scene.

#include "platform/scene/kivo_scene.h"
#include "platform/scene/kivo_viewer.h"

#include <QtMath>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace kscene {

// ================================================================ nodes

Node::Node() = default;

// Children are freed first, each running this same destructor, so a subtree releases its display
// lists from the leaves up; then the node's own list goes and, while it still belongs to a scene,
// the scene is told to redraw.
Node::~Node()
{
    m_children.clear();
    ReleaseList();
    if (m_scene)
        m_scene->NotifyChange();
}

Node *Node::Child(int index) const
{
    // An index outside 0..Count()-1 gives nullptr; Child(Count()) is null, not the last child.
    return index >= 0 && index < Count() ? m_children[size_t(index)].get() : nullptr;
}

Node *Node::AddChild(std::unique_ptr<Node> child)
{
    if (!child)
        return nullptr;
    Node *raw = child.get();
    // The caller's pointer and the old parent's vector both own the node at this point. TakeChild
    // moves the old parent's pointer out and release drops it without freeing, so the pointer
    // passed in is left as the only owner.
    if (raw->m_parent) {
        auto own = raw->m_parent->TakeChild(raw);
        own.release();
    }
    raw->m_parent = this;
    m_children.push_back(std::move(child));
    // The whole subtree takes this node's scene, so later changes in a moved subtree reach the
    // viewers of the scene it now belongs to.
    raw->SetScene(m_scene);
    NotifyChange();
    return raw;
}

std::unique_ptr<Node> Node::TakeChild(Node *child)
{
    // The search is linear. A pointer that is not a child gives nullptr and changes nothing, so
    // DeleteChild of a stranger resets a null pointer and does nothing.
    for (auto it = m_children.begin(); it != m_children.end(); ++it)
        if (it->get() == child) {
            std::unique_ptr<Node> own = std::move(*it);
            m_children.erase(it);
            own->m_parent = nullptr;
            // The detached subtree loses its scene, so its changes reach no viewer until it is
            // added again.
            own->SetScene(nullptr);
            NotifyChange();
            return own;
        }
    return nullptr;
}

void Node::DeleteChild(Node *child)
{
    TakeChild(child).reset();
}

void Node::DeleteChildren()
{
    if (m_children.empty())
        return;
    // m_children is emptied before any child is destroyed, so nothing that walks this node during
    // those destructors sees a half-cleared vector. The children keep their scene pointer, so each
    // destructor still notifies, and one more notice follows here.
    std::vector<std::unique_ptr<Node>> old;
    old.swap(m_children);
    for (auto &c : old)
        c->m_parent = nullptr;
    old.clear();
    NotifyChange();
}

void Node::SetScene(Scene *scene)
{
    m_scene = scene;
    for (auto &c : m_children)
        c->SetScene(scene);
}

void Node::SetPosition(const QVector3D &p)
{
    // An unchanged position asks for no frame; the same holds for the visibility, direction and up
    // setters.
    if (p == m_position)
        return;
    m_position = p;
    NotifyChange();
}

void Node::AnglesFromVectors()
{
    // The angles are derived again only when up lies within about 0.8 degrees of the Y axis,
    // either way up. Turn is then the heading of direction in XZ, from +Z towards +X: direction
    // (1, 0, 0) gives atan2(1, 0) = 90 degrees. Pitch and roll drop to 0. Otherwise the stored
    // angles stay as they were.
    if (std::fabs(m_up.y()) > 0.9999f) {
        m_turn = qRadiansToDegrees(std::atan2(m_direction.x(), m_direction.z()));
        m_pitch = 0;
        m_roll = 0;
    }
}

void Node::SetDirection(const QVector3D &d)
{
    // A null vector is ignored. The test is on the normalized vector, so (0, 0, 2) is the same as
    // a current (0, 0, 1) and asks for no frame.
    if (d.isNull() || d.normalized() == m_direction)
        return;
    m_direction = d.normalized();
    AnglesFromVectors();
    NotifyChange();
}

void Node::SetUp(const QVector3D &u)
{
    if (u.isNull() || u.normalized() == m_up)
        return;
    m_up = u.normalized();
    AnglesFromVectors();
    NotifyChange();
}

void Node::SetScale(const QVector3D &s)
{
    // The same value draws the same picture: no frame is asked for.
    if (s == m_scale)
        return;
    m_scale = s;
    NotifyChange();
}

void Node::RotateToAngle(float &angle, float degrees, QVector3D axis, float sign, bool moveDirection, bool moveUp)
{
    // Rotations are relative to the stored angle: setting turn to 30 and then to 50 turns the
    // frame by 20 degrees about the axis.
    const float delta = degrees - angle;
    if (delta == 0.0f)
        return;
    // sign reverses the rotation; pitch passes -1.
    const float a = sign * qDegreesToRadians(delta);
    if (moveDirection)
        m_direction = RotateVector(m_direction, axis, a).normalized();
    if (moveUp)
        m_up = RotateVector(m_up, axis, a).normalized();
    angle = degrees;
    NotifyChange();
}

void Node::SetTurnAngle(float degrees)
{
    // Turn rotates only the direction, about the node's current up vector.
    RotateToAngle(m_turn, degrees, m_up, 1.0f, true, false);
}

void Node::SetPitchAngle(float degrees)
{
    // Pitch turns both vectors about up × direction, which is the x axis LocalMatrix builds, so
    // they stay perpendicular.
    RotateToAngle(m_pitch, degrees, QVector3D::crossProduct(m_up, m_direction).normalized(), -1.0f, true, true);
}

void Node::SetRollAngle(float degrees)
{
    // Roll rotates only up, about the direction.
    RotateToAngle(m_roll, degrees, m_direction, 1.0f, false, true);
}

void Node::ResetRotations()
{
    // Unlike the setters, this notifies even when the node is already unrotated.
    m_direction = QVector3D(0, 0, 1);
    m_up = QVector3D(0, 1, 0);
    m_turn = m_pitch = m_roll = 0;
    NotifyChange();
}

QMatrix4x4 Node::LocalMatrix() const
{
    // The frame is z = direction, x = up × z and y = z × x, so up only fixes the roll, and y
    // differs from up when up is not perpendicular to direction. Each axis is scaled and position
    // goes in the last column (the constructor takes rows), which makes translate·rotate·scale.
    // The defaults give x = (0,1,0)×(0,0,1) = (1,0,0) and y = (0,1,0): no rotation.
    QVector3D z = m_direction.normalized();
    QVector3D x = QVector3D::crossProduct(m_up, z);
    if (x.lengthSquared() < 1e-12f) {
        // Up along the direction: any perpendicular will do.
        x = QVector3D::crossProduct(std::fabs(z.y()) < 0.9f ? QVector3D(0, 1, 0) : QVector3D(1, 0, 0), z);
    }
    x.normalize();
    const QVector3D y = QVector3D::crossProduct(z, x);
    QMatrix4x4 m(x.x() * m_scale.x(), y.x() * m_scale.y(), z.x() * m_scale.z(), m_position.x(),
                 x.y() * m_scale.x(), y.y() * m_scale.y(), z.y() * m_scale.z(), m_position.y(),
                 x.z() * m_scale.x(), y.z() * m_scale.y(), z.z() * m_scale.z(), m_position.z(),
                 0, 0, 0, 1);
    return m;
}

QMatrix4x4 Node::AbsoluteMatrix() const
{
    QMatrix4x4 m = LocalMatrix();
    // The parents' matrices multiply on the left, ending at the root, giving node-to-world. Every
    // call walks the whole chain.
    for (const Node *p = m_parent; p; p = p->m_parent)
        m = p->LocalMatrix() * m;
    return m;
}

QMatrix4x4 Node::InvAbsoluteMatrix() const
{
    return AbsoluteMatrix().inverted();
}

QVector3D Node::AbsolutePosition() const
{
    return AbsoluteMatrix().map(QVector3D(0, 0, 0));
}

void Node::SetVisible(bool v)
{
    if (v == m_visible)
        return;
    m_visible = v;
    NotifyChange();
}

void Node::SetLibMaterial(MaterialLibrary *library, const QString &name)
{
    m_library = library;
    m_libMaterialName = name;
    NotifyChange();
}

void Node::SetMaterialLibrary(MaterialLibrary *library)
{
    m_library = library;
    NotifyChange();
}

void Node::SetLibMaterialName(const QString &name)
{
    m_libMaterialName = name;
    NotifyChange();
}

const Material &Node::EffectiveMaterial() const
{
    // The library material wins only when a library is set, the name is non-empty and Find returns
    // it. An unknown name falls back to the own material without notice.
    if (m_library && !m_libMaterialName.isEmpty())
        if (const LibMaterial *m = m_library->Find(m_libMaterialName))
            return *m;
    return m_material;
}

QVector3D Node::AxisAlignedDimensions() const
{
    return QVector3D(0, 0, 0);
}

AABB Node::BoundingBox(bool includeChildren) const
{
    AABB box;
    const QVector3D half = AxisAlignedDimensions();
    // Zero half extents leave the box empty, so a node with no geometry of its own bounds only its
    // children. Hidden children are skipped, and each child's box is moved by its LocalMatrix into
    // this node's coordinates.
    if (!half.isNull())
        box = AABB::FromHalfExtents(QVector3D(0, 0, 0), half);
    if (includeChildren)
        for (const auto &c : m_children)
            if (c->Visible())
                box.Add(c->BoundingBox(true).Transformed(c->LocalMatrix()));
    return box;
}

void Node::BeginUpdate()
{
    // Inside a scene the batch is the scene's nested counter; without one the node counts locally.
    if (m_scene)
        m_scene->BeginUpdate();
    else
        ++m_pendingUpdates;
}

void Node::EndUpdate()
{
    // A local count left from before the node joined a scene is drained first, with a redraw
    // notice; only once it is zero does EndUpdate close a scene batch.
    if (m_pendingUpdates > 0) {
        --m_pendingUpdates;
        NotifyChange();
    } else if (m_scene) {
        m_scene->EndUpdate();
    }
}

void Node::NotifyChange()
{
    // Passing this node lets the scene tell whether the change lies under a MovesAlone node.
    if (m_scene)
        m_scene->NotifyChange(this);
}

void Node::StructureChanged()
{
    // Only the flag drops; DrawOwn compiles the next draw into the same list when the context is
    // unchanged.
    m_listValid = false;
    NotifyChange();
}

void Node::ReleaseList()
{
    // The list is deleted by the context serial it was made under. The zeroed fields make DrawOwn
    // allocate afresh.
    GLResources::DeleteList(m_listContext, m_list);
    m_list = 0;
    m_listContext = 0;
    m_listValid = false;
}

// The tests run in this order. Visibility comes first, so a hidden mover never sets PastMover.
// Pickability is checked only outside proxy contents. A backdrop is skipped in a normal draw
// outside its own pass, but still drawn in a pick pass. BeforeMover draws up to the mover and
// nothing from it on. FromMover enters, before the mover, only nodes on MoverPath, so their
// matrices apply, and then draws the mover and everything after.
bool Node::BeginRender(RenderContext &ctx)
{
    if (!m_visible)
        return false;
    if (ctx.RenderMode == RenderContext::Select && ctx.ProxyDepth == 0 && !Pickable)
        return false;
    if (Backdrop && ctx.RenderMode == RenderContext::Draw && !ctx.BackdropPass)
        return false;
    if (ctx.DrawPart == RenderContext::BeforeMover) {
        if (ctx.PastMover)
            return false;
        if (this == ctx.Mover) {
            ctx.PastMover = true;
            return false;
        }
    } else if (ctx.DrawPart == RenderContext::FromMover && !ctx.PastMover) {
        if (this == ctx.Mover)
            ctx.PastMover = true;
        else if (!ctx.MoverPath ||
                 std::find(ctx.MoverPath->begin(), ctx.MoverPath->end(), this) == ctx.MoverPath->end())
            return false;
    }
    glPushMatrix();
    glMultMatrixf(LocalMatrix().constData());
    if (ctx.RenderMode == RenderContext::Select && ctx.ProxyDepth == 0 && ctx.Names) {
        ctx.Names->push_back(this);
        // Names are 1-based: the first named node gets 1, so a hit's name n maps back to Names[n -
        // 1].
        glLoadName(GLuint(ctx.Names->size()));
    }
    return true;
}

void Node::Render(RenderContext &ctx)
{
    if (!BeginRender(ctx))
        return;
    RenderContents(ctx);
    glPopMatrix();
    // The flush comes after the pop, once per node drawn through Node::Render.
    ctx.FlushWhenDue();
}

void RenderContext::FlushWhenDue()
{
    // An invalid timer turns flushing off; otherwise glFlush runs once FlushNs nanoseconds have
    // passed since the last flush, and the clock restarts.
    if (SinceFlush.isValid() && SinceFlush.nsecsElapsed() >= FlushNs) {
        glFlush();
        SinceFlush.start();
    }
}

void Node::RenderContents(RenderContext &ctx)
{
    // Without own geometry the material is not applied either, but the children are still drawn.
    if (HasGeometry()) {
        ApplyMaterial(ctx);
        DrawOwn(ctx);
    }
    for (size_t i = 0; i < m_children.size(); ++i)
        m_children[i]->Render(ctx);
}

void Node::ApplyMaterial(RenderContext &ctx)
{
    EffectiveMaterial().Apply(ctx);
}

void Node::BuildList(RenderContext &) {}

void Node::DrawOwn(RenderContext &ctx)
{
    // A dynamic node issues its drawing every frame, with no list.
    if (IsDynamic()) {
        BuildList(ctx);
        return;
    }
    // The list is rebuilt when it is stale, made under another context serial, or missing. A new
    // list name is taken only for a new context or a missing list, so a stale list in the same
    // context is recompiled in place. Material is applied outside the list, so a material change
    // needs no recompile.
    if (!m_listValid || m_listContext != ctx.Serial || !m_list) {
        if (m_listContext != ctx.Serial || !m_list) {
            ReleaseList();
            m_list = glGenLists(1);
            m_listContext = ctx.Serial;
        }
        // When glGenLists gives 0, nothing is drawn this frame; m_list stays 0, so the next frame
        // tries again.
        if (!m_list)
            return;
        glNewList(m_list, GL_COMPILE);
        BuildList(ctx);
        glEndList();
        m_listValid = true;
    }
    glCallList(m_list);
}

// ---------------------------------------------------------------- dummy

QVector3D DummyCube::AxisAlignedDimensions() const
{
    // Zero extents: a dummy bounds only its children.
    return QVector3D(0, 0, 0);
}

// ---------------------------------------------------------------- proxy

Proxy::Proxy(Node *master) : m_master(master) {}

QVector3D Proxy::AxisAlignedDimensions() const
{
    // The proxy reports its master's extents; with no master, zero.
    return m_master ? m_master->AxisAlignedDimensions() : QVector3D();
}

AABB Proxy::BoundingBox(bool includeChildren) const
{
    // The master's box in the master's own coordinates is taken as lying in the proxy's
    // coordinates, then joined with the proxy's own children. Without includeChildren only the
    // master's own geometry counts.
    AABB box;
    if (m_master)
        box = m_master->BoundingBox(includeChildren);
    if (includeChildren)
        box.Add(Node::BoundingBox(true));
    return box;
}

void Proxy::Render(RenderContext &ctx)
{
    if (!BeginRender(ctx))
        return;
    if (m_master) {
        ++ctx.ProxyDepth;
        // The master's geometry and children are drawn under the proxy's matrix. The master's own
        // placement and visibility are not applied, because its BeginRender is bypassed. The
        // raised ProxyDepth keeps the master's descendants from being pick-filtered or named, so a
        // hit reports the proxy.
        m_master->RenderContents(ctx);
        --ctx.ProxyDepth;
    }
    for (int i = 0; i < Count(); ++i)
        Child(i)->Render(ctx);
    glPopMatrix();
}

// ------------------------------------------------------- light, camera

void Light::SetShining(bool on)
{
    // The notice is sent even when the value is unchanged.
    Shining = on;
    NotifyChange();
}

QVector3D Camera::TargetPosition() const
{
    // With no target object, the target is one unit ahead along the camera's world +Z.
    if (TargetObject)
        return TargetObject->AbsolutePosition();
    const QMatrix4x4 m = AbsoluteMatrix();
    return m.map(QVector3D(0, 0, 0)) + m.mapVector(QVector3D(0, 0, 1)).normalized();
}

QMatrix4x4 Camera::ViewMatrix() const
{
    // The eye is the camera's world origin and up is its local Y. The view direction points to the
    // target, or along local +Z when there is none.
    const QMatrix4x4 abs = AbsoluteMatrix();
    const QVector3D eye = abs.map(QVector3D(0, 0, 0));
    QVector3D up = abs.mapVector(QVector3D(0, 1, 0)).normalized();
    QVector3D dir;
    if (TargetObject)
        dir = (TargetObject->AbsolutePosition() - eye);
    else
        dir = abs.mapVector(QVector3D(0, 0, 1));
    // A target at the eye falls back to looking along -Z.
    if (dir.isNull())
        dir = QVector3D(0, 0, -1);
    dir.normalize();
    // When the direction is parallel to up, lookAt would get no sideways axis. A near-vertical
    // view takes -Z as up; any other takes Y.
    if (QVector3D::crossProduct(dir, up).lengthSquared() < 1e-10f)
        up = std::fabs(dir.y()) > 0.9f ? QVector3D(0, 0, -1) : QVector3D(0, 1, 0);
    QMatrix4x4 v;
    v.lookAt(eye, eye + dir, up);
    return v;
}

float Camera::DistanceToTarget() const
{
    return (TargetPosition() - AbsolutePosition()).length();
}

// The target in the camera's parent coordinates.
static QVector3D TargetInParent(const Camera &cam)
{
    const QVector3D t = cam.TargetPosition();
    // TargetPosition is in world coordinates; it is mapped into the parent's coordinates so that
    // it can be compared with Position().
    return cam.Parent() ? cam.Parent()->InvAbsoluteMatrix().map(t) : t;
}

void Camera::AdjustDistanceToTarget(float factor)
{
    const QVector3D t = TargetInParent(*this);
    // The factor scales the distance: 0.5 halves it, 1 keeps it, and a negative factor puts the
    // camera on the far side of the target. Only the position changes.
    SetPosition(t + (Position() - t) * factor);
}

void Camera::MoveAroundTarget(float pitchDegrees, float turnDegrees)
{
    const QVector3D t = TargetInParent(*this);
    QVector3D v = Position() - t;
    const float len = v.length();
    if (len <= 0)
        return;
    const QVector3D worldUp(0, 1, 0);
    // The pitch axis is horizontal and at right angles to the line of sight. Directly above or
    // below the target that cross product vanishes, so X is used instead.
    QVector3D right = QVector3D::crossProduct(-v, worldUp);
    if (right.lengthSquared() < 1e-12f)
        right = QVector3D(1, 0, 0);
    QVector3D p = RotateVector(v, right, qDegreesToRadians(pitchDegrees));
    const float limit = qDegreesToRadians(89.9f);
    const float elev = std::asin(std::clamp(p.y() / len, -1.0f, 1.0f));
    // The elevation is clamped to ±89.9 degrees, keeping the camera off the vertical through the
    // target. With len 10 pitched to straight up, the horizontal part comes from v and p becomes
    // about 0.0175 horizontally and 9.99998 up.
    if (std::fabs(elev) > limit) {
        QVector3D flat(p.x(), 0, p.z());
        if (flat.lengthSquared() < 1e-12f)
            flat = QVector3D(v.x(), 0, v.z());
        if (flat.lengthSquared() < 1e-12f)
            flat = QVector3D(0, 0, 1);
        flat.normalize();
        const float e = elev > 0 ? limit : -limit;
        p = flat * (len * std::cos(e)) + worldUp * (len * std::sin(e));
    }
    // The turn is about the parent's Y axis through the target, so the distance is unchanged.
    p = RotateVector(p, worldUp, qDegreesToRadians(turnDegrees));
    SetPosition(t + p);
}

// ================================================================ scene

Scene::Scene() : m_root(std::make_unique<DummyCube>())
{
    // The root is a DummyCube, with no geometry. It has no parent to pass it the scene, so
    // SetScene is called here.
    m_root->Name = QStringLiteral("root");
    m_root->SetScene(this);
}

Scene::~Scene()
{
    // The viewers' pointers are cleared so that none reaches the freed scene. Detaching the root
    // before freeing it keeps the nodes' destructors from notifying a scene being torn down.
    for (SceneViewer *v : m_viewers) {
        v->m_scene = nullptr;
        v->m_camera = nullptr;
    }
    m_viewers.clear();
    m_root->SetScene(nullptr);
    m_root.reset();
}

void Scene::EndUpdate()
{
    // Only the outermost EndUpdate delivers, and only when something changed during the batch; the
    // flag is reset for the next one. An EndUpdate with the count at 0 does nothing.
    if (m_updateCount > 0 && --m_updateCount == 0 && m_pending) {
        m_pending = false;
        Deliver(std::exchange(m_pendingBeyondMover, false));
    }
}

// Whether a change made by source may show anywhere but under a node that
// moves alone.
static bool ReachesBeyondMover(const Node *source)
{
    // The walk runs from the source up to the root. A MovesAlone node on it, the source included,
    // keeps the change local. A null source counts as reaching beyond.
    for (const Node *n = source; n; n = n->Parent())
        if (n->MovesAlone)
            return false;
    return true;
}

void Scene::NotifyChange(const Node *source)
{
    const bool beyondMover = ReachesBeyondMover(source);
    if (m_updateCount > 0) {
        m_pending = true;
        // One change that reaches beyond the mover makes the whole batch do so.
        m_pendingBeyondMover = m_pendingBeyondMover || beyondMover;
        return;
    }
    Deliver(beyondMover);
}

void Scene::Deliver(bool beyondMover)
{
    // The counter rises once per delivery, not per change: a batch of fifty changes counts once.
    ++m_changeCount;
    for (SceneViewer *v : m_viewers)
        v->SceneChanged(beyondMover);
}

static void CollectLightsOf(Node *n, std::vector<Light *> &out)
{
    // A hidden node prunes its subtree, so its lights are not collected. The order is depth-first
    // tree order.
    if (!n->Visible())
        return;
    if (auto *l = dynamic_cast<Light *>(n))
        out.push_back(l);
    for (int i = 0; i < n->Count(); ++i)
        CollectLightsOf(n->Child(i), out);
}

void Scene::CollectLights(std::vector<Light *> &out) const
{
    CollectLightsOf(m_root.get(), out);
}

void Scene::AddViewer(SceneViewer *v)
{
    // A viewer is added once; RemoveViewer erases it if present and does nothing otherwise.
    if (std::find(m_viewers.begin(), m_viewers.end(), v) == m_viewers.end())
        m_viewers.push_back(v);
}

void Scene::RemoveViewer(SceneViewer *v)
{
    m_viewers.erase(std::remove(m_viewers.begin(), m_viewers.end(), v), m_viewers.end());
}

} // namespace kscene
