// The geometry kinds: planes, cubes, tile planes, lines and grids, disks,
// sky domes, extrusions and multi-polygons (through the GLU tessellator).

#include "platform/scene/kivo_scene.h"

#include <QtMath>

#include <GL/gl.h>
#include <GL/glu.h>
#ifndef CALLBACK
#define CALLBACK
#endif

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>

namespace kscene {

// =========================================================== tessellation

namespace {
// out receives the tessellator's vertices, three per triangle; extra holds the points made where
// contours cross, in a deque because push_back on a deque keeps earlier elements in place, so the
// pointers already handed back to GLU stay valid until the polygon ends.
struct TessState {
    std::vector<QVector3D> out;
    std::deque<std::array<double, 3>> extra;
};

// Begin and End need no work, since the triangles are read from the vertex stream alone.
// Registering an edge-flag callback makes GLU emit independent triangles only, never fans or
// strips, which is what lets TessVertex read its output as plain triples.
void CALLBACK TessBegin(GLenum, void *) {}
void CALLBACK TessEnd(void *) {}
void CALLBACK TessEdge(GLboolean, void *) {}
// The vertex pointer is the one given to gluTessVertex or returned by TessCombine; only x and y
// are kept, and z is always set to 0.
void CALLBACK TessVertex(void *vertex, void *data)
{
    auto *st = static_cast<TessState *>(data);
    const double *v = static_cast<const double *>(vertex);
    st->out.emplace_back(float(v[0]), float(v[1]), 0.0f);
}
// A new vertex where edges cross is copied into extra and its address handed back; the blend
// weights are ignored because only the position is used.
void CALLBACK TessCombine(GLdouble coords[3], void *[4], GLfloat[4], void **outData, void *data)
{
    auto *st = static_cast<TessState *>(data);
    st->extra.push_back({coords[0], coords[1], coords[2]});
    *outData = st->extra.back().data();
}
// Errors are ignored, so a failed polygon returns whatever triangles came out before the failure.
void CALLBACK TessError(GLenum, void *) {}
} // namespace

// Triangulates contours lying in the x-y plane under the odd winding rule, so a contour inside
// another cuts a hole whatever its direction. Every returned triangle is counter-clockwise seen
// from +z. If no tessellator can be made, the result is empty.
std::vector<QVector3D> TessellateContours(const std::vector<std::vector<QVector3D>> &contours)
{
    TessState st;
    // Every point is copied to doubles before any reaches GLU, and pts lives until
    // gluTessEndPolygon, because GLU holds these pointers until then.
    std::vector<std::vector<std::array<double, 3>>> pts;
    for (const auto &c : contours) {
        std::vector<std::array<double, 3>> p;
        for (const QVector3D &v : c)
            p.push_back({double(v.x()), double(v.y()), 0.0});
        pts.push_back(std::move(p));
    }
    GLUtesselator *tess = gluNewTess();
    if (!tess)
        return {};
    using CB = void(CALLBACK *)();
    gluTessCallback(tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<CB>(&TessBegin));
    gluTessCallback(tess, GLU_TESS_END_DATA, reinterpret_cast<CB>(&TessEnd));
    gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<CB>(&TessEdge));
    gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<CB>(&TessVertex));
    gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<CB>(&TessCombine));
    gluTessCallback(tess, GLU_TESS_ERROR_DATA, reinterpret_cast<CB>(&TessError));
    gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_ODD);
    // Fixing the normal at +z makes GLU judge winding and orientation against the z axis, matching
    // contours flattened to z = 0.
    gluTessNormal(tess, 0, 0, 1);
    gluTessBeginPolygon(tess, &st);
    for (auto &c : pts) {
        // A contour of fewer than three points encloses nothing, so it is skipped.
        if (c.size() < 3)
            continue;
        gluTessBeginContour(tess);
        for (auto &v : c)
            gluTessVertex(tess, v.data(), v.data());
        gluTessEndContour(tess);
    }
    gluTessEndPolygon(tess);
    gluDeleteTess(tess);
    std::vector<QVector3D> &t = st.out;
    // Drops a partial triangle that a cut-short run might leave, so the loop below and the callers
    // can step in threes.
    t.resize(t.size() / 3 * 3);
    // Reverses any clockwise triangle. For example, (0,0),(0,1),(1,0) has a cross product with z =
    // -1, so its last two points swap to (0,0),(1,0),(0,1), which gives z = +1.
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
        const QVector3D n = QVector3D::crossProduct(t[i + 1] - t[i], t[i + 2] - t[i]);
        if (n.z() < 0)
            std::swap(t[i + 1], t[i + 2]);
    }
    return std::move(st.out);
}

// ---------------------------------------------------------------- plane

void Plane::SetWidth(float w)
{
    m_width = w;
    // The size is compiled into the display list, so the list must be rebuilt.
    StructureChanged();
}

void Plane::SetHeight(float h)
{
    m_height = h;
    StructureChanged();
}

QVector3D Plane::AxisAlignedDimensions() const
{
    // Half extents; the plane is flat, so the z extent is 0.
    return QVector3D(m_width * 0.5f, m_height * 0.5f, 0.0f);
}

void Plane::BuildList(RenderContext &)
{
    // A quad centred on the origin, facing +z, with the texture spanning it once. For example,
    // width 4 and height 2 give corners (-2,-1) to (2,1).
    const float hw = m_width * 0.5f, hh = m_height * 0.5f;
    glBegin(GL_QUADS);
    glNormal3f(0, 0, 1);
    glTexCoord2f(0, 0); glVertex3f(-hw, -hh, 0);
    glTexCoord2f(1, 0); glVertex3f(hw, -hh, 0);
    glTexCoord2f(1, 1); glVertex3f(hw, hh, 0);
    glTexCoord2f(0, 1); glVertex3f(-hw, hh, 0);
    glEnd();
}

// ----------------------------------------------------------------- cube

void Cube::SetCubeSize(float width, float height, float depth)
{
    m_width = width;
    m_height = height;
    m_depth = depth;
    StructureChanged();
}

void Cube::SetParts(int parts)
{
    // parts is a bit mask of the faces to draw, tested against Front, Back, Top, Bottom, Left and
    // Right.
    m_parts = parts;
    StructureChanged();
}

QVector3D Cube::AxisAlignedDimensions() const
{
    return QVector3D(m_width * 0.5f, m_height * 0.5f, m_depth * 0.5f);
}

static void CubeBottom(float x, float y, float z);

void Cube::BuildList(RenderContext &)
{
    // Each face is wound counter-clockwise seen from outside, with an outward normal and texture
    // coordinates 0 to 1 of its own.
    const float x = m_width * 0.5f, y = m_height * 0.5f, z = m_depth * 0.5f;
    glBegin(GL_QUADS);
    if (m_parts & Front) {
        glNormal3f(0, 0, 1);
        glTexCoord2f(0, 0); glVertex3f(-x, -y, z);
        glTexCoord2f(1, 0); glVertex3f(x, -y, z);
        glTexCoord2f(1, 1); glVertex3f(x, y, z);
        glTexCoord2f(0, 1); glVertex3f(-x, y, z);
    }
    if (m_parts & Back) {
        glNormal3f(0, 0, -1);
        glTexCoord2f(0, 0); glVertex3f(x, -y, -z);
        glTexCoord2f(1, 0); glVertex3f(-x, -y, -z);
        glTexCoord2f(1, 1); glVertex3f(-x, y, -z);
        glTexCoord2f(0, 1); glVertex3f(x, y, -z);
    }
    if (m_parts & Top) {
        glNormal3f(0, 1, 0);
        glTexCoord2f(0, 0); glVertex3f(-x, y, z);
        glTexCoord2f(1, 0); glVertex3f(x, y, z);
        glTexCoord2f(1, 1); glVertex3f(x, y, -z);
        glTexCoord2f(0, 1); glVertex3f(-x, y, -z);
    }
    // With the inside hidden, the bottom stays out of the list, and Render draws it only when it
    // can be seen.
    if ((m_parts & Bottom) && !m_insideHidden)
        CubeBottom(x, y, z);
    if (m_parts & Left) {
        glNormal3f(-1, 0, 0);
        glTexCoord2f(0, 0); glVertex3f(-x, -y, -z);
        glTexCoord2f(1, 0); glVertex3f(-x, -y, z);
        glTexCoord2f(1, 1); glVertex3f(-x, y, z);
        glTexCoord2f(0, 1); glVertex3f(-x, y, -z);
    }
    if (m_parts & Right) {
        glNormal3f(1, 0, 0);
        glTexCoord2f(0, 0); glVertex3f(x, -y, z);
        glTexCoord2f(1, 0); glVertex3f(x, -y, -z);
        glTexCoord2f(1, 1); glVertex3f(x, y, -z);
        glTexCoord2f(0, 1); glVertex3f(x, y, z);
    }
    glEnd();
}

void Cube::SetInsideHidden(bool hidden)
{
    m_insideHidden = hidden;
    // The bottom moves into or out of the list, so the list is rebuilt.
    StructureChanged();
}

static void CubeBottom(float x, float y, float z)
{
    glNormal3f(0, -1, 0);
    glTexCoord2f(0, 0); glVertex3f(-x, -y, -z);
    glTexCoord2f(1, 0); glVertex3f(x, -y, -z);
    glTexCoord2f(1, 1); glVertex3f(x, -y, z);
    glTexCoord2f(0, 1); glVertex3f(-x, -y, z);
}

void Cube::Render(RenderContext &ctx)
{
    // Without a hidden bottom, the node is drawn like any other.
    if (!m_insideHidden || !(m_parts & Bottom)) {
        Node::Render(ctx);
        return;
    }
    // The glPopMatrix below closes what BeginRender opened; if BeginRender fails, nothing is drawn
    // and nothing is popped.
    if (!BeginRender(ctx))
        return;
    if (ctx.RenderMode == RenderContext::Draw)
        ApplyMaterial(ctx);
    DrawOwn(ctx);
    // The bottom, left out of the list, only where it can be seen: from
    // below it. Picking takes it always.
    const float x = m_width * 0.5f, y = m_height * 0.5f, z = m_depth * 0.5f;
    // Maps the eye into the cube's local frame, where the bottom lies at local y = -y. For
    // example, with height 2 the bottom is at y = -1, so an eye at local y -1.5 draws it and an
    // eye at 0 does not.
    if (ctx.RenderMode != RenderContext::Draw || InvAbsoluteMatrix().map(ctx.EyePosition).y() < -y) {
        glBegin(GL_QUADS);
        CubeBottom(x, y, z);
        glEnd();
    }
    // Children are drawn under the cube's own matrix, before the pop.
    for (int i = 0; i < Count(); ++i)
        Child(i)->Render(ctx);
    glPopMatrix();
    // The flush check comes after the whole subtree, as RenderContext describes.
    ctx.FlushWhenDue();
}

// ----------------------------------------------------------- tile plane

void TilePlane::SetTile(int x, int y, int materialIndex)
{
    // Keeps one entry per cell: an existing cell takes the new material, and a new cell is
    // appended.
    for (auto &t : m_tiles)
        if (t.x == x && t.y == y) {
            t.material = materialIndex;
            NotifyChange();
            return;
        }
    m_tiles.push_back({x, y, materialIndex});
    NotifyChange();
}

int TilePlane::Tile(int x, int y) const
{
    for (const auto &t : m_tiles)
        if (t.x == x && t.y == y)
            return t.material;
    // A cell never set reads as material 0, which draws nothing.
    return 0;
}

void TilePlane::ClearTiles()
{
    m_tiles.clear();
    NotifyChange();
}

QVector3D TilePlane::AxisAlignedDimensions() const
{
    return BoundingBox(false).HalfExtents();
}

AABB TilePlane::BoundingBox(bool includeChildren) const
{
    // Covers each tile with a material above 0 from (x,y) to (x+1,y+1). For example, tiles at
    // (2,3) and (-1,0) give a box from (-1,0) to (3,4).
    AABB box;
    for (const auto &t : m_tiles)
        if (t.material > 0) {
            box.Add(QVector3D(float(t.x), float(t.y), 0));
            box.Add(QVector3D(float(t.x + 1), float(t.y + 1), 0));
        }
    if (includeChildren)
        box.Add(Node::BoundingBox(true));
    return box;
}

// Left empty because each tile applies its own material in BuildList.
void TilePlane::ApplyMaterial(RenderContext &) {}

TilePlane::~TilePlane()
{
    // Frees the unit quad list through the context it was made in.
    GLResources::DeleteList(m_quadContext, m_quadList);
}

void TilePlane::BuildList(RenderContext &ctx)
{
    // The shared unit quad is compiled once per context and remade when the context serial
    // differs, after the old list is handed to GLResources for deletion. If no list name can be
    // had, no tiles are drawn.
    if (!m_quadList || m_quadContext != ctx.Serial) {
        GLResources::DeleteList(m_quadContext, m_quadList);
        m_quadList = glGenLists(1);
        m_quadContext = ctx.Serial;
        if (!m_quadList)
            return;
        glNewList(m_quadList, GL_COMPILE);
        glBegin(GL_QUADS);
        glNormal3f(0, 0, 1);
        glTexCoord2f(0, 0); glVertex3f(0, 0, 0);
        glTexCoord2f(1, 0); glVertex3f(1, 0, 0);
        glTexCoord2f(1, 1); glVertex3f(1, 1, 0);
        glTexCoord2f(0, 1); glVertex3f(0, 1, 0);
        glEnd();
        glEndList();
    }
    // The tiles lie a little behind their plane in depth, so that lines drawn
    // just above them (a board's grid) are never hidden by them.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.0f, 1.0f);
    for (const auto &t : m_tiles) {
        if (t.material <= 0)
            continue;
        // While drawing, each tile takes the library material at its index, or the node's own
        // material when there is no library or no such entry. Selection applies none.
        if (ctx.RenderMode == RenderContext::Draw) {
            if (const LibMaterial *m = Library() ? Library()->At(t.material) : nullptr)
                m->Apply(ctx);
            else
                OwnMaterial().Apply(ctx);
        }
        glPushMatrix();
        // Each tile is the unit quad moved to its cell, covering (x,y) to (x+1,y+1).
        glTranslatef(float(t.x), float(t.y), 0);
        glCallList(m_quadList);
        glPopMatrix();
        ++ctx.Polygons;
    }
    // Resets the offset so that nodes drawn later are not pushed back too.
    glPolygonOffset(0.0f, 0.0f);
    glDisable(GL_POLYGON_OFFSET_FILL);
}

// ---------------------------------------------------------------- lines

void Lines::SetNodes(const std::vector<QVector3D> &nodes)
{
    Nodes = nodes;
    // The points are compiled into the list.
    StructureChanged();
}

QVector3D Lines::AxisAlignedDimensions() const
{
    const AABB b = BoundingBox(false);
    // An empty point set gives zero extents rather than the extents of an empty box.
    return b.Empty ? QVector3D() : b.HalfExtents();
}

AABB Lines::BoundingBox(bool includeChildren) const
{
    AABB box;
    for (const auto &p : Nodes)
        box.Add(p);
    if (includeChildren)
        box.Add(Node::BoundingBox(true));
    return box;
}

// Sets unlit, untextured lines in one colour, with depth writes on. Antialiasing turns on alpha
// blending. Selection leaves the state untouched.
static void ApplyLineState(RenderContext &ctx, const QVector4D &color, float width, bool aa)
{
    if (ctx.RenderMode == RenderContext::Select)
        return;
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_ALPHA_TEST);
    glDepthMask(GL_TRUE);
    glLineWidth(width);
    if (aa) {
        glEnable(GL_LINE_SMOOTH);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glDisable(GL_LINE_SMOOTH);
        glDisable(GL_BLEND);
    }
    glColor4f(color[0], color[1], color[2], color[3]);
}

void Lines::ApplyMaterial(RenderContext &ctx)
{
    ApplyLineState(ctx, LineColor, LineWidth, Antialiased);
}

void Lines::BuildList(RenderContext &)
{
    // With Segments, each pair of points is a separate segment and an odd last point is dropped;
    // otherwise one polyline joins them all.
    glBegin(Segments ? GL_LINES : GL_LINE_STRIP);
    for (const auto &p : Nodes)
        glVertex3f(p.x(), p.y(), p.z());
    glEnd();
}

void LineGrid::SetRanges(float xMin, float xMax, float xStep, float yMin, float yMax, float yStep)
{
    XMin = xMin; XMax = xMax; XStep = xStep;
    YMin = yMin; YMax = yMax; YStep = yStep;
    // The ranges are compiled into the list.
    StructureChanged();
}

QVector3D LineGrid::AxisAlignedDimensions() const
{
    return BoundingBox(false).HalfExtents();
}

AABB LineGrid::BoundingBox(bool includeChildren) const
{
    AABB box;
    // Spans the two corners, flat at z = 0.
    box.Add(QVector3D(XMin, YMin, 0));
    box.Add(QVector3D(XMax, YMax, 0));
    if (includeChildren)
        box.Add(Node::BoundingBox(true));
    return box;
}

void LineGrid::ApplyMaterial(RenderContext &ctx)
{
    ApplyLineState(ctx, LineColor, LineWidth, Antialiased);
}

void LineGrid::BuildList(RenderContext &)
{
    glBegin(GL_LINES);
    // Draws vertical lines from XMin in steps of XStep. A step of 0 or less draws none on that
    // axis.
    if (XStep > 0)
        for (int k = 0;; ++k) {
            const float x = XMin + float(k) * XStep;
            // The thousandth-of-a-step tolerance keeps the last line despite float rounding. For
            // example, with XMin 0, XMax 1 and XStep 0.1, k = 10 gives x near 1.0000001, which is
            // still under 1.0001, so the line is drawn. The k bound limits the lines drawn per
            // axis.
            if (x > XMax + XStep * 1e-3f || k > 100000)
                break;
            glVertex3f(x, YMin, 0);
            glVertex3f(x, YMax, 0);
        }
    if (YStep > 0)
        for (int k = 0;; ++k) {
            const float y = YMin + float(k) * YStep;
            if (y > YMax + YStep * 1e-3f || k > 100000)
                break;
            glVertex3f(XMin, y, 0);
            glVertex3f(XMax, y, 0);
        }
    glEnd();
}

// ----------------------------------------------------------------- disk

QVector3D Disk::AxisAlignedDimensions() const
{
    return QVector3D(OuterRadius, OuterRadius, 0);
}

void Disk::BuildList(RenderContext &)
{
    GLUquadric *q = gluNewQuadric();
    if (!q)
        return;
    gluQuadricNormals(q, GLU_SMOOTH);
    gluQuadricTexture(q, GL_TRUE);
    // At least 3 slices and 1 loop, so a bad count still gives a disk. GLU draws it in the z = 0
    // plane facing +z, with texture coordinates.
    gluDisk(q, InnerRadius, OuterRadius, std::max(Slices, 3), std::max(Loops, 1));
    gluDeleteQuadric(q);
}

// ------------------------------------------------------------- sky dome

void SkyDome::ApplyMaterial(RenderContext &ctx)
{
    if (ctx.RenderMode == RenderContext::Select)
        return;
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
}

void SkyDome::Render(RenderContext &ctx)
{
    // Drawn only in the sky pass and never picked, so a dome cannot hide or catch a click on the
    // scene.
    if (!ctx.SkyPass || !Visible() || ctx.RenderMode == RenderContext::Select)
        return;
    // Around the eye, behind everything: no depth test, no depth writes.
    glPushMatrix();
    QMatrix4x4 view = ctx.View;
    // Clearing the translation keeps the dome centred on the eye while it still turns with the
    // camera.
    view.setColumn(3, QVector4D(0, 0, 0, 1));
    glLoadMatrixf(view.constData());
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    ApplyMaterial(ctx);
    DrawOwn(ctx);
    // Restores the depth state so that the scene drawn next tests and writes depth.
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glPopMatrix();
}

void SkyDome::BuildList(RenderContext &)
{
    const float r = 10.0f;
    for (const Band &b : Bands) {
        // Each band sweeps from StartAngle to StopAngle in degrees of elevation, in stacks rings,
        // with colour blended linearly. For example, Start 0, Stop 90 and 2 stacks give rings at
        // 0, 45 and 90 degrees, each at height 10·sin e. At least 1 stack and 3 slices are used.
        const int stacks = std::max(b.Stacks, 1), slices = std::max(b.Slices, 3);
        for (int s = 0; s < stacks; ++s) {
            const float t0 = float(s) / float(stacks), t1 = float(s + 1) / float(stacks);
            const float e0 = qDegreesToRadians(b.StartAngle + (b.StopAngle - b.StartAngle) * t0);
            const float e1 = qDegreesToRadians(b.StartAngle + (b.StopAngle - b.StartAngle) * t1);
            const QVector4D c0 = b.StartColor + (b.StopColor - b.StartColor) * t0;
            const QVector4D c1 = b.StartColor + (b.StopColor - b.StartColor) * t1;
            glBegin(GL_QUAD_STRIP);
            for (int i = 0; i <= slices; ++i) {
                const float a = float(i) * 2.0f * float(M_PI) / float(slices);
                glColor4f(c1[0], c1[1], c1[2], c1[3]);
                glVertex3f(r * std::cos(e1) * std::cos(a), r * std::sin(e1), r * std::cos(e1) * std::sin(a));
                glColor4f(c0[0], c0[1], c0[2], c0[3]);
                glVertex3f(r * std::cos(e0) * std::cos(a), r * std::sin(e0), r * std::cos(e0) * std::sin(a));
            }
            glEnd();
        }
    }
}

// ------------------------------------------------------------ extrusion

QVector3D ExtrusionSolid::AxisAlignedDimensions() const
{
    const AABB b = BoundingBox(false);
    // Half extents around the origin that cover the solid.
    return b.HalfExtentsAroundOrigin();
}

AABB ExtrusionSolid::BoundingBox(bool includeChildren) const
{
    // Covers the contour at both z = 0 and z = Height.
    AABB box;
    for (const auto &p : Contour) {
        box.Add(QVector3D(p.x(), p.y(), 0));
        box.Add(QVector3D(p.x(), p.y(), Height));
    }
    if (includeChildren)
        box.Add(Node::BoundingBox(true));
    return box;
}

void ExtrusionSolid::BuildList(RenderContext &)
{
    const size_t n = Contour.size();
    if (n < 3)
        return;
    // The shoelace sum, which is twice the signed area and positive for a counter-clockwise
    // contour. For example, (0,0),(1,0),(1,1),(0,1) gives terms 0+1+1+0 = 2.
    float area = 0;
    for (size_t i = 0; i < n; ++i) {
        const QVector3D &a = Contour[i], &b = Contour[(i + 1) % n];
        area += a.x() * b.y() - b.x() * a.y();
    }
    const float sign = area >= 0 ? 1.0f : -1.0f;
    if (Parts & Outside) {
        glBegin(GL_QUADS);
        for (size_t i = 0; i < n; ++i) {
            const QVector3D &a = Contour[i], &b = Contour[(i + 1) % n];
            // The vector (dy,-dx) points to the right of edge a→b, which is outward for a
            // counter-clockwise contour; sign flips it for a clockwise one. For example, edge
            // (0,0)→(1,0) of that square gives (0,-1). The vertex order below is swapped the same
            // way, so each side is counter-clockwise seen from outside.
            QVector3D nrm(b.y() - a.y(), a.x() - b.x(), 0);
            nrm = nrm.normalized() * sign;
            glNormal3f(nrm.x(), nrm.y(), 0);
            if (sign > 0) {
                glVertex3f(a.x(), a.y(), 0); glVertex3f(b.x(), b.y(), 0);
                glVertex3f(b.x(), b.y(), Height); glVertex3f(a.x(), a.y(), Height);
            } else {
                glVertex3f(b.x(), b.y(), 0); glVertex3f(a.x(), a.y(), 0);
                glVertex3f(a.x(), a.y(), Height); glVertex3f(b.x(), b.y(), Height);
            }
        }
        glEnd();
    }
    if (Parts & (StartCap | StopCap)) {
        // Tessellated triangles come counter-clockwise from +z, so the top cap uses them as they
        // are. The bottom cap emits each triangle in the order i, i+2, i+1 to face -z. Texture
        // coordinates equal x and y, so the texture repeats each unit.
        const std::vector<QVector3D> tris = TessellateContours({Contour});
        glBegin(GL_TRIANGLES);
        if (Parts & StopCap) {
            glNormal3f(0, 0, 1);
            for (const auto &p : tris) {
                glTexCoord2f(p.x(), p.y());
                glVertex3f(p.x(), p.y(), Height);
            }
        }
        if (Parts & StartCap) {
            glNormal3f(0, 0, -1);
            for (size_t i = 0; i + 2 < tris.size(); i += 3)
                for (size_t k : {i, i + 2, i + 1}) {
                    glTexCoord2f(tris[k].x(), tris[k].y());
                    glVertex3f(tris[k].x(), tris[k].y(), 0);
                }
        }
        glEnd();
    }
}

// ---------------------------------------------------------- multi-polygon

QVector3D MultiPolygon::AxisAlignedDimensions() const
{
    const AABB b = BoundingBox(false);
    // The shape is flat, so its z extent is 0.
    const QVector3D half = b.HalfExtentsAroundOrigin();
    return QVector3D(half.x(), half.y(), 0);
}

AABB MultiPolygon::BoundingBox(bool includeChildren) const
{
    AABB box;
    for (const auto &c : Contours)
        for (const auto &p : c)
            box.Add(QVector3D(p.x(), p.y(), 0));
    if (includeChildren)
        box.Add(Node::BoundingBox(true));
    return box;
}

void MultiPolygon::BuildList(RenderContext &)
{
    // One flat face at z = 0 facing +z. DrawBack adds the same triangles reversed with a -z
    // normal, so the shape is also seen from below.
    const std::vector<QVector3D> tris = TessellateContours(Contours);
    glBegin(GL_TRIANGLES);
    glNormal3f(0, 0, 1);
    for (const auto &p : tris) {
        glTexCoord2f(p.x(), p.y());
        glVertex3f(p.x(), p.y(), 0);
    }
    if (DrawBack) {
        glNormal3f(0, 0, -1);
        for (size_t i = 0; i + 2 < tris.size(); i += 3)
            for (size_t k : {i, i + 2, i + 1})
                glVertex3f(tris[k].x(), tris[k].y(), 0);
    }
    glEnd();
}

} // namespace kscene
