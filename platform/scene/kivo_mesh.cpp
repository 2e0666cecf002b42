// Free-form meshes: 3DS reading through lib3ds and drawing from display lists
// (the octree for box tests is in kivo_octree.cpp).

#include "kivo_scene.h"

#include "system/kivo_shippedfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <GL/gl.h>
#include <lib3ds/file.h>
#include <lib3ds/material.h>
#include <lib3ds/mesh.h>

#include <algorithm>
#include <cmath>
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
    return FindEntryIgnoringCase(folder, name);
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
    if (!BeginRender(ctx))
        return;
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
