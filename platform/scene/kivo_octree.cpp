// Box tests: a triangle against a box, and the free-form mesh's octree that
// finds the triangles near a box quickly.

#include "platform/scene/kivo_scene.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace kscene {

namespace {
// A separating-axis test. The vertices, relative to the box centre, are projected onto axis and
// compared with the box's radius on it. With axis (1,0,0) and h (1,1,1), r = 1, so projections 2,
// 3 and 4 give mn = 2 > 1: separated.
bool AxisTest(const QVector3D &axis, const QVector3D &v0, const QVector3D &v1, const QVector3D &v2,
              const QVector3D &h)
{
    const float p0 = QVector3D::dotProduct(axis, v0);
    const float p1 = QVector3D::dotProduct(axis, v1);
    const float p2 = QVector3D::dotProduct(axis, v2);
    const float r = h.x() * std::fabs(axis.x()) + h.y() * std::fabs(axis.y()) + h.z() * std::fabs(axis.z());
    const float mn = std::min({p0, p1, p2}), mx = std::max({p0, p1, p2});
    return !(mn > r || mx < -r);
}
} // namespace

bool TriangleIntersectsBox(const QVector3D &a, const QVector3D &b, const QVector3D &c,
                           const QVector3D &center, const QVector3D &h)
{
    // Moving everything by -center puts the box at the origin, which AxisTest assumes.
    const QVector3D v0 = a - center, v1 = b - center, v2 = c - center;
    // The box's three face normals.
    for (int i = 0; i < 3; ++i) {
        // These three tests are the plain overlap of the triangle's bounding box with the box.
        const float mn = std::min({v0[i], v1[i], v2[i]}), mx = std::max({v0[i], v1[i], v2[i]});
        if (mn > h[i] || mx < -h[i])
            return false;
    }
    const QVector3D e[3] = {v1 - v0, v2 - v1, v0 - v2};
    // The triangle's normal.
    const QVector3D n = QVector3D::crossProduct(e[0], e[1]);
    // A degenerate triangle has a zero normal and skips this axis.
    if (!n.isNull() && !AxisTest(n, v0, v1, v2, h))
        return false;
    // The nine edge cross products.
    const QVector3D axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (const QVector3D &ei : e)
        for (const QVector3D &u : axes) {
            const QVector3D ax = QVector3D::crossProduct(u, ei);
            // An edge parallel to a box axis gives a zero axis, which could not separate anything.
            if (ax.lengthSquared() < 1e-12f)
                continue;
            if (!AxisTest(ax, v0, v1, v2, h))
                return false;
        }
    // No separating axis was found among the thirteen, so they intersect. The comparisons are
    // strict, so touching counts as intersecting.
    return true;
}

void FreeFormMesh::CollectTriangles(std::vector<Tri> &out) const
{
    out.clear();
    for (const auto &mo : MeshObjects)
        for (const auto &g : mo->Groups)
            for (size_t i = 0; i + 2 < g.Indices.size(); i += 3) {
                const float *a = &g.Positions[size_t(g.Indices[i]) * 3];
                const float *b = &g.Positions[size_t(g.Indices[i + 1]) * 3];
                const float *c = &g.Positions[size_t(g.Indices[i + 2]) * 3];
                out.push_back({QVector3D(a[0], a[1], a[2]), QVector3D(b[0], b[1], b[2]),
                               QVector3D(c[0], c[1], c[2])});
            }
}

static bool Overlap(const AABB &a, const AABB &b)
{
    // Touching boxes overlap; an empty box overlaps nothing.
    return !(a.Empty || b.Empty || a.Max.x() < b.Min.x() || a.Min.x() > b.Max.x() ||
             a.Max.y() < b.Min.y() || a.Min.y() > b.Max.y() || a.Max.z() < b.Min.z() ||
             a.Min.z() > b.Max.z());
}

void FreeFormMesh::BuildOctree(int depth)
{
    // The depth is clamped to 0..6. Depth 6 gives 8^6 = 262144 leaves and 299593 nodes in all.
    m_octDepth = std::clamp(depth, 0, 6);
    CollectTriangles(m_tris);
    m_oct.clear();
    m_meshBox = AABB();
    for (const Tri &t : m_tris) {
        m_meshBox.Add(t.a);
        m_meshBox.Add(t.b);
        m_meshBox.Add(t.c);
    }
    m_visitMark.assign(m_tris.size(), 0);
    m_visitStamp = 0;
    // The flag is set even for an empty mesh, so queries do not rebuild it every time.
    m_octreeBuilt = true;
    if (m_tris.empty())
        return;
    // The root is padded by 0.1% of the mesh size plus 1e-4, so triangles on the outer faces fall
    // inside, and a flat mesh still gets some thickness.
    const QVector3D pad = (m_meshBox.Max - m_meshBox.Min) * 0.001f + QVector3D(1e-4f, 1e-4f, 1e-4f);
    m_oct.push_back({});
    m_oct[0].box.Add(m_meshBox.Min - pad);
    m_oct[0].box.Add(m_meshBox.Max + pad);
    // Split every node down to the depth.
    std::function<void(int, int)> split = [&](int index, int level) {
        if (level >= m_octDepth)
            return;
        const AABB b = m_oct[size_t(index)].box;
        const QVector3D c = b.Center();
        // The eight children are appended together and child holds the first one's index. Bit 0
        // picks the upper x half, bit 1 y and bit 2 z: i = 5 is upper x, lower y, upper z. Every
        // leaf ends up at m_octDepth.
        const int first = int(m_oct.size());
        m_oct[size_t(index)].child = first;
        for (int i = 0; i < 8; ++i) {
            OctNode n;
            n.box.Add(QVector3D((i & 1) ? c.x() : b.Min.x(), (i & 2) ? c.y() : b.Min.y(), (i & 4) ? c.z() : b.Min.z()));
            n.box.Add(QVector3D((i & 1) ? b.Max.x() : c.x(), (i & 2) ? b.Max.y() : c.y(), (i & 4) ? b.Max.z() : c.z()));
            m_oct.push_back(n);
        }
        for (int i = 0; i < 8; ++i)
            split(first + i, level + 1);
    };
    split(0, 0);
    for (size_t t = 0; t < m_tris.size(); ++t) {
        AABB tb;
        tb.Add(m_tris[t].a);
        tb.Add(m_tris[t].b);
        tb.Add(m_tris[t].c);
        // A triangle goes into every leaf its bounding box overlaps, so it can sit in several
        // leaves; the visit marks stop it being tested twice.
        std::function<void(int)> insert = [&](int index) {
            OctNode &n = m_oct[size_t(index)];
            if (!Overlap(n.box, tb))
                return;
            if (n.child < 0) {
                n.tris.push_back(int(t));
                return;
            }
            const int first = n.child;
            for (int i = 0; i < 8; ++i)
                insert(first + i);
        };
        insert(0);
    }
}

bool FreeFormMesh::OctreeAABBIntersect(const AABB &box, const QMatrix4x4 &boxToWorld,
                                       const QMatrix4x4 &worldToBox)
{
    if (box.Empty)
        return false;
    if (!m_octreeBuilt)
        BuildOctree(3);
    if (m_tris.empty() || m_oct.empty())
        return false;
    const QMatrix4x4 meshAbs = AbsoluteMatrix();
    // The query box is taken into mesh coordinates as an enclosing box, which is a coarse filter.
    // The exact test is done in the box's own coordinates, where it is axis-aligned.
    const QMatrix4x4 boxToMesh = meshAbs.inverted() * boxToWorld;
    const QMatrix4x4 meshToBox = worldToBox * meshAbs;
    const AABB query = box.Transformed(boxToMesh);
    const QVector3D center = box.Center(), half = box.HalfExtents();
    // Each query takes a new stamp. When the stamp wraps to 0, the marks are cleared and it
    // restarts at 1, so no old mark can match.
    if (++m_visitStamp == 0) {
        std::fill(m_visitMark.begin(), m_visitMark.end(), 0);
        m_visitStamp = 1;
    }
    std::vector<int> stack{0};
    while (!stack.empty()) {
        const OctNode &n = m_oct[size_t(stack.back())];
        stack.pop_back();
        if (!Overlap(n.box, query))
            continue;
        if (n.child >= 0) {
            for (int i = 0; i < 8; ++i)
                stack.push_back(n.child + i);
            continue;
        }
        for (int t : n.tris) {
            if (m_visitMark[size_t(t)] == m_visitStamp)
                continue;
            m_visitMark[size_t(t)] = m_visitStamp;
            const Tri &tr = m_tris[size_t(t)];
            if (TriangleIntersectsBox(meshToBox.map(tr.a), meshToBox.map(tr.b), meshToBox.map(tr.c), center, half))
                return true;
        }
    }
    return false;
}

bool FreeFormMesh::IntersectsNodeBox(const Node &node, bool groundToZero)
{
    AABB box = node.BoundingBox(true);
    if (box.Empty)
        return false;
    // The box is stretched to y = 0 in the node's coordinates: y 2..5 becomes 0..5, -2..3 becomes
    // 0..3, and -3..-1 becomes 0..0.
    if (groundToZero) {
        box.Min.setY(0.0f);
        if (box.Max.y() < 0.0f)
            box.Max.setY(0.0f);
    }
    const QMatrix4x4 m = node.AbsoluteMatrix();
    // The node's absolute matrix is box-to-world and its inverse is world-to-box.
    return OctreeAABBIntersect(box, m, m.inverted());
}

} // namespace kscene
