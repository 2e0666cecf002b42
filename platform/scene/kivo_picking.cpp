// Picking and rays: screen and world coordinates, the screen ray against a
// horizontal plane, and the object under a point by GL selection.

#include "platform/scene/kivo_viewer.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kscene {

// Projects through projection and view, divides by w and maps NDC -1..1 to pixels from the
// bottom-left corner, y growing upward, with depth in 0..1; NDC (0,0,0) in an 800x600 view gives
// (400,300,0.5). A w of zero gives the zero vector.
QVector3D SceneViewer::WorldToScreen(const QVector3D &world) const
{
    const QVector4D clip = ProjectionMatrix() * ViewMatrix() * QVector4D(world, 1.0f);
    if (clip.w() == 0.0f)
        return QVector3D();
    const QVector3D ndc = clip.toVector3DAffine();
    return QVector3D((ndc.x() + 1.0f) * 0.5f * float(width()), (ndc.y() + 1.0f) * 0.5f * float(height()),
                     (ndc.z() + 1.0f) * 0.5f);
}

// Inverse of WorldToScreen; width and height are raised to at least 1 so an unsized view does not
// divide by zero.
QVector3D SceneViewer::ScreenToWorld(const QVector3D &screen) const
{
    const QMatrix4x4 inv = (ProjectionMatrix() * ViewMatrix()).inverted();
    const QVector4D ndc(screen.x() / float(std::max(width(), 1)) * 2.0f - 1.0f,
                        screen.y() / float(std::max(height(), 1)) * 2.0f - 1.0f, screen.z() * 2.0f - 1.0f, 1.0f);
    const QVector4D w = inv * ndc;
    return w.w() != 0.0f ? w.toVector3DAffine() : QVector3D();
}

// The ray runs from the near plane (depth 0) to the far plane (depth 1) at that pixel, starting at
// the eye; rays parallel to the plane or hitting it behind the eye give false. Eye y 10, direction
// y -0.5 and planeY 0 give t = 20.
bool SceneViewer::ScreenVectorIntersectWithPlaneXZ(const QVector3D &screenPoint, float planeY,
                                                   QVector3D &hit) const
{
    if (!m_camera)
        return false;
    const QVector3D nearP = ScreenToWorld(QVector3D(screenPoint.x(), screenPoint.y(), 0.0f));
    const QVector3D farP = ScreenToWorld(QVector3D(screenPoint.x(), screenPoint.y(), 1.0f));
    const QVector3D eye = m_camera->EyePosition();
    QVector3D dir = farP - nearP;
    if (dir.isNull())
        return false;
    dir.normalize();
    if (std::fabs(dir.y()) < 1e-7f)
        return false;
    const float t = (planeY - eye.y()) / dir.y();
    if (t <= 0.0f)
        return false;
    hit = eye + dir * t;
    return true;
}

// Counts n and all of its descendants; n must not be null.
static int CountNodes(const Node *n)
{
    int c = 1;
    for (int i = 0; i < n->Count(); ++i)
        c += CountNodes(n->Child(i));
    return c;
}

Node *SceneViewer::PickedObject(int x, int y)
{
    if (!m_scene || !m_camera || !HasRenderingContext())
        return nullptr;
    if (x < 0 || y < 0 || x >= width() || y >= height())
        return nullptr;
    makeCurrent();
    std::vector<Node *> names;
    // Each hit record holds a name count, min and max depth, then the names; four words per node
    // plus 16 leave room for one name each.
    std::vector<GLuint> buffer(size_t(4 * (CountNodes(m_scene->Root()) + 16)));
    GLint hits = -1;
    // glRenderMode returns a negative count when the buffer overflowed, so the buffer grows
    // fourfold and the scene is drawn once more.
    for (int attempt = 0; attempt < 2 && hits < 0; ++attempt) {
        names.clear();
        glSelectBuffer(GLsizei(buffer.size()), buffer.data());
        glRenderMode(GL_SELECT);
        glInitNames();
        glPushName(0);
        DrawScene(width(), height(), RenderContext::Select, &names, x, y);
        hits = glRenderMode(GL_RENDER);
        if (hits < 0)
            buffer.resize(buffer.size() * 4);
    }
    Node *best = nullptr;
    GLuint bestZ = std::numeric_limits<GLuint>::max();
    size_t pos = 0;
    // Records are 3 + count words long; the deepest name of each record is a 1-based index into
    // names, and the record with the smallest minimum depth wins.
    for (GLint i = 0; i < hits && pos + 3 <= buffer.size(); ++i) {
        const GLuint count = buffer[pos];
        const GLuint zmin = buffer[pos + 1];
        if (pos + 3 + count > buffer.size())
            break;
        if (count > 0) {
            const GLuint name = buffer[pos + 3 + count - 1];
            if (name > 0 && name <= names.size() && (best == nullptr || zmin < bestZ)) {
                best = names[name - 1];
                bestZ = zmin;
            }
        }
        pos += 3 + count;
    }
    doneCurrent();
    return best;
}

} // namespace kscene
