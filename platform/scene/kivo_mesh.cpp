// Free-form meshes: 3DS reading through lib3ds, drawing from display lists,
// and the octree for box tests.

#include "kivo_scene.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <GL/gl.h>
#include <lib3ds/file.h>
#include <lib3ds/material.h>
#include <lib3ds/mesh.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace kscene {

FreeFormMesh::~FreeFormMesh()
{
    Clear();
}

void FreeFormMesh::Clear()
{
    for (auto &mo : MeshObjects)
        for (auto &g : mo->Groups)
            GLResources::DeleteList(g.ListContext, g.List);
    MeshObjects.clear();
    m_tris.clear();
    m_oct.clear();
    m_octreeBuilt = false;
    NotifyChange();
}

static QString Latin(const char *s, size_t max)
{
    size_t n = 0;
    while (n < max && s[n])
        ++n;
    return QString::fromLatin1(s, qsizetype(n));
}

static QString TextureFile(const QString &folder, const QString &stored)
{
    // A name read from the file: no folders, never "..".
    QString name = stored;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    name = name.section(QLatin1Char('/'), -1);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return {};
    QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    if (dir.exists(name))
        return dir.filePath(name);
    const QStringList entries = dir.entryList(QDir::Files);
    for (const QString &e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(e);
    return {};
}

bool FreeFormMesh::LoadFromFile(const QString &fileName)
{
    if (!QFileInfo(fileName).isFile())
        return false;
    Lib3dsFile *file = lib3ds_file_load(QFile::encodeName(fileName).constData());
    if (!file)
        return false;

    std::vector<std::unique_ptr<MeshObject>> objects;
    for (Lib3dsMesh *mesh = file->meshes; mesh; mesh = mesh->next) {
        auto mo = std::make_unique<MeshObject>();
        mo->Name = Latin(mesh->name, sizeof(mesh->name));
        if (mesh->faces > 0 && mesh->pointL && mesh->faceL) {
            std::vector<Lib3dsVector> normals(size_t(mesh->faces) * 3);
            lib3ds_mesh_calculate_normals(mesh, normals.data());
            std::map<QString, size_t> groupOf;
            const bool texels = mesh->texelL && mesh->texels == mesh->points;
            for (Lib3dsDword f = 0; f < mesh->faces; ++f) {
                const Lib3dsFace &face = mesh->faceL[f];
                if (face.points[0] >= mesh->points || face.points[1] >= mesh->points ||
                    face.points[2] >= mesh->points)
                    continue;
                const QString mat = Latin(face.material, sizeof(face.material));
                auto it = groupOf.find(mat);
                if (it == groupOf.end()) {
                    it = groupOf.emplace(mat, mo->Groups.size()).first;
                    mo->Groups.emplace_back();
                    mo->Groups.back().MaterialName = mat;
                }
                FaceGroup &g = mo->Groups[it->second];
                for (int k = 0; k < 3; ++k) {
                    const Lib3dsPoint &p = mesh->pointL[face.points[k]];
                    g.Positions.insert(g.Positions.end(), {p.pos[0], p.pos[1], p.pos[2]});
                    const float *n = normals[size_t(f) * 3 + size_t(k)];
                    g.Normals.insert(g.Normals.end(), {n[0], n[1], n[2]});
                    if (texels) {
                        const float *t = mesh->texelL[face.points[k]];
                        g.TexCoords.insert(g.TexCoords.end(), {t[0], t[1]});
                    }
                }
            }
            for (auto &g : mo->Groups)
                if (g.TexCoords.size() != g.Positions.size() / 3 * 2)
                    g.TexCoords.clear();
        }
        objects.push_back(std::move(mo));
    }

    if (MaterialLibrary *lib = Library()) {
        for (Lib3dsMaterial *m = file->materials; m; m = m->next) {
            const QString name = Latin(m->name, sizeof(m->name));
            if (lib->Find(name))
                continue;
            LibMaterial *lm = lib->Add(name);
            lm->Ambient = QVector4D(m->ambient[0], m->ambient[1], m->ambient[2], 1.0f);
            lm->Diffuse = QVector4D(m->diffuse[0], m->diffuse[1], m->diffuse[2], 1.0f - m->transparency);
            lm->Specular = QVector4D(m->specular[0], m->specular[1], m->specular[2], 1.0f);
            lm->Shininess = std::clamp(m->shininess * 128.0f, 0.0f, 128.0f);
            if (lm->Diffuse.w() < 1.0f)
                lm->Blending = BlendingMode::Transparency;
            const QString tex = Latin(m->texture1_map.name, sizeof(m->texture1_map.name));
            if (!tex.isEmpty()) {
                const QString path = TextureFile(lib->TexturePath, tex);
                if (!path.isEmpty() && lm->LoadTextureImage(path)) {
                    lm->TextureEnabled = true;
                    lm->Mode = TextureMode::Modulate;
                }
            }
        }
    }
    lib3ds_file_free(file);

    Clear();
    MeshObjects = std::move(objects);
    StructureChanged();
    return true;
}

FreeFormMesh::MeshObject *FreeFormMesh::AddMeshObject(const QString &name, const QString &material,
                                                      const std::vector<QVector3D> &triangles,
                                                      const std::vector<QVector2D> &texCoords)
{
    auto mo = std::make_unique<MeshObject>();
    mo->Name = name;
    mo->Groups.emplace_back();
    FaceGroup &g = mo->Groups.back();
    g.MaterialName = material;
    const bool tex = texCoords.size() == triangles.size();
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
        const QVector3D n = QVector3D::crossProduct(triangles[i + 1] - triangles[i],
                                                    triangles[i + 2] - triangles[i]).normalized();
        for (size_t k = i; k < i + 3; ++k) {
            g.Positions.insert(g.Positions.end(), {triangles[k].x(), triangles[k].y(), triangles[k].z()});
            g.Normals.insert(g.Normals.end(), {n.x(), n.y(), n.z()});
            if (tex)
                g.TexCoords.insert(g.TexCoords.end(), {texCoords[k].x(), texCoords[k].y()});
        }
    }
    MeshObjects.push_back(std::move(mo));
    m_octreeBuilt = false;
    StructureChanged();
    return MeshObjects.back().get();
}

int FreeFormMesh::TriangleCount() const
{
    size_t n = 0;
    for (const auto &mo : MeshObjects)
        for (const auto &g : mo->Groups)
            n += g.Positions.size() / 9;
    return int(n);
}

void FreeFormMesh::CollectTriangles(std::vector<Tri> &out) const
{
    out.clear();
    for (const auto &mo : MeshObjects)
        for (const auto &g : mo->Groups)
            for (size_t i = 0; i + 8 < g.Positions.size(); i += 9) {
                const float *p = &g.Positions[i];
                out.push_back({QVector3D(p[0], p[1], p[2]), QVector3D(p[3], p[4], p[5]),
                               QVector3D(p[6], p[7], p[8])});
            }
}

static bool Overlap(const AABB &a, const AABB &b)
{
    return !(a.Empty || b.Empty || a.Max.x() < b.Min.x() || a.Min.x() > b.Max.x() ||
             a.Max.y() < b.Min.y() || a.Min.y() > b.Max.y() || a.Max.z() < b.Min.z() ||
             a.Min.z() > b.Max.z());
}

void FreeFormMesh::BuildOctree(int depth)
{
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
    m_octreeBuilt = true;
    if (m_tris.empty())
        return;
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
    const QMatrix4x4 boxToMesh = meshAbs.inverted() * boxToWorld;
    const QMatrix4x4 meshToBox = worldToBox * meshAbs;
    const AABB query = box.Transformed(boxToMesh);
    const QVector3D center = box.Center(), half = box.HalfExtents();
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
    if (groundToZero) {
        box.Min.setY(0.0f);
        if (box.Max.y() < 0.0f)
            box.Max.setY(0.0f);
    }
    const QMatrix4x4 m = node.AbsoluteMatrix();
    return OctreeAABBIntersect(box, m, m.inverted());
}

QVector3D FreeFormMesh::AxisAlignedDimensions() const
{
    AABB b;
    for (const auto &mo : MeshObjects)
        for (const auto &g : mo->Groups)
            for (size_t i = 0; i + 2 < g.Positions.size(); i += 3)
                b.Add(QVector3D(g.Positions[i], g.Positions[i + 1], g.Positions[i + 2]));
    return b.HalfExtentsAroundOrigin();
}

AABB FreeFormMesh::BoundingBox(bool includeChildren) const
{
    AABB b;
    for (const auto &mo : MeshObjects) {
        if (!mo->Visible)
            continue;
        for (const auto &g : mo->Groups)
            for (size_t i = 0; i + 2 < g.Positions.size(); i += 3)
                b.Add(QVector3D(g.Positions[i], g.Positions[i + 1], g.Positions[i + 2]));
    }
    if (includeChildren)
        for (int i = 0; i < Count(); ++i)
            if (Child(i)->Visible())
                b.Add(Child(i)->BoundingBox(true).Transformed(Child(i)->LocalMatrix()));
    return b;
}

void FreeFormMesh::StructureChanged()
{
    for (auto &mo : MeshObjects)
        for (auto &g : mo->Groups)
            g.ListValid = false;
    Node::StructureChanged();
}

void FreeFormMesh::Render(RenderContext &ctx)
{
    if (!Visible())
        return;
    if (ctx.RenderMode == RenderContext::Select && ctx.ProxyDepth == 0 && !Pickable)
        return;
    glPushMatrix();
    glMultMatrixf(LocalMatrix().constData());
    if (ctx.RenderMode == RenderContext::Select && ctx.ProxyDepth == 0 && ctx.Names) {
        ctx.Names->push_back(this);
        glLoadName(GLuint(ctx.Names->size()));
    }
    for (auto &mo : MeshObjects) {
        if (!mo->Visible)
            continue;
        for (auto &g : mo->Groups) {
            if (g.Positions.empty())
                continue;
            if (ctx.RenderMode == RenderContext::Draw) {
                const Material *m = Library() ? Library()->Find(g.MaterialName) : nullptr;
                (m ? *m : OwnMaterial()).Apply(ctx);
            }
            if (!g.ListValid || g.ListContext != ctx.Serial || !g.List) {
                if (g.ListContext != ctx.Serial || !g.List) {
                    GLResources::DeleteList(g.ListContext, g.List);
                    g.List = glGenLists(1);
                    g.ListContext = ctx.Serial;
                }
                if (!g.List)
                    continue;
                glNewList(g.List, GL_COMPILE);
                const bool tex = !g.TexCoords.empty();
                glBegin(GL_TRIANGLES);
                for (size_t v = 0; v < g.Positions.size() / 3; ++v) {
                    glNormal3fv(&g.Normals[v * 3]);
                    if (tex)
                        glTexCoord2fv(&g.TexCoords[v * 2]);
                    glVertex3fv(&g.Positions[v * 3]);
                }
                glEnd();
                glEndList();
                g.ListValid = true;
            }
            glCallList(g.List);
            ctx.Polygons += int(g.Positions.size() / 9);
        }
    }
    for (int i = 0; i < Count(); ++i)
        Child(i)->Render(ctx);
    glPopMatrix();
}

} // namespace kscene
