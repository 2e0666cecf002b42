// Free-form meshes: 3DS reading through lib3ds, indexed triangles drawn from
// vertex and index buffers (the octree for box tests is in kivo_octree.cpp).

#include "platform/scene/kivo_scene.h"

#include "platform/base/kivo_shippedfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <GL/gl.h>
#include <lib3ds/file.h>
#include <lib3ds/material.h>
#include <lib3ds/mesh.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <unordered_map>

namespace kscene {

namespace {

// Builds a face group's vertex arrays and indices, storing each distinct
// vertex (bit for bit the same position, normal and texture coordinates)
// once, in the order first met.
class GroupIndexer {
public:
    // Adds a corner to g, the group this indexer has been fed from the start
    // (groups may move in their vector between calls).
    void Add(FreeFormMesh::FaceGroup &g, const float *pos, const float *normal, const float *tex)
    {
        // The key is the raw bits of position, normal and texture coordinates, so 0.0 and -0.0
        // make different vertices. Missing texture coordinates are zeroed so the whole key is
        // always set.
        Key k;
        std::memcpy(k.v, pos, 3 * sizeof(float));
        std::memcpy(k.v + 3, normal, 3 * sizeof(float));
        if (tex)
            std::memcpy(k.v + 6, tex, 2 * sizeof(float));
        else
            k.v[6] = k.v[7] = 0.0f;
        // The candidate index is the number of vertices so far (three floats each). It is used
        // only when the key is new; either way the corner's index is appended.
        const auto [it, added] = m_index.try_emplace(k, uint32_t(g.Positions.size() / 3));
        if (added) {
            g.Positions.insert(g.Positions.end(), pos, pos + 3);
            g.Normals.insert(g.Normals.end(), normal, normal + 3);
            // TexCoords stays parallel to Positions only while every corner of a group comes with
            // texture coordinates, or every corner comes without.
            if (tex)
                g.TexCoords.insert(g.TexCoords.end(), tex, tex + 2);
        }
        g.Indices.push_back(it->second);
    }

private:
    struct Key {
        float v[8];
        bool operator==(const Key &o) const { return std::memcmp(v, o.v, sizeof v) == 0; }
    };
    // An FNV-1a style hash over the eight 32-bit words, with the high bits folded into the low
    // ones at the end.
    struct Hash {
        size_t operator()(const Key &k) const
        {
            uint32_t w[8];
            std::memcpy(w, k.v, sizeof w);
            uint64_t h = 1469598103934665603ull;
            for (uint32_t x : w)
                h = (h ^ x) * 1099511628211ull;
            return size_t(h ^ (h >> 29));
        }
    };
    std::unordered_map<Key, uint32_t, Hash> m_index;
};

QOpenGLFunctions *Functions(const RenderContext &ctx)
{
    // Uses the render context's GL context when it has one, else the current context. With
    // neither, this gives null and Render skips every object.
    QOpenGLContext *c = ctx.Context ? ctx.Context : QOpenGLContext::currentContext();
    return c ? c->functions() : nullptr;
}

// The ids go to GLResources, which deletes them now if their context is current, or later in
// Flush. Zeroing BufferContext makes the next upload generate new ids.
void ReleaseBuffers(FreeFormMesh::FaceGroup &g)
{
    GLResources::DeleteBuffer(g.BufferContext, g.VertexBuffer);
    GLResources::DeleteBuffer(g.BufferContext, g.IndexBuffer);
    g.VertexBuffer = g.IndexBuffer = 0;
    g.BufferContext = 0;
    g.BuffersValid = false;
}

// Finds whether the object closes a solid facing outwards, and its box.
void FindClosed(FreeFormMesh::MeshObject &mo)
{
    // Marked known first, so every early return below leaves Closed false and the test is not
    // rerun until StructureChanged.
    mo.ClosedKnown = true;
    mo.Closed = false;
    mo.Box = AABB();
    struct PosKey {
        uint32_t v[3];
        bool operator==(const PosKey &o) const { return std::memcmp(v, o.v, sizeof v) == 0; }
    };
    struct PosHash {
        size_t operator()(const PosKey &k) const
        {
            uint64_t h = 1469598103934665603ull;
            for (uint32_t x : k.v)
                h = (h ^ x) * 1099511628211ull;
            return size_t(h ^ (h >> 29));
        }
    };
    // Corners are matched by the bits of their position, not by vertex index, because the indexer
    // splits one position into several vertices when normals or texture coordinates differ.
    std::unordered_map<PosKey, uint32_t, PosHash> ids;
    std::unordered_map<uint64_t, int> edges;
    double volume = 0;
    size_t triangles = 0;
    for (const auto &g : mo.Groups) {
        for (size_t t = 0; t + 2 < g.Indices.size(); t += 3) {
            uint32_t id[3];
            QVector3D p[3];
            for (int k = 0; k < 3; ++k) {
                const float *pos = &g.Positions[size_t(g.Indices[t + size_t(k)]) * 3];
                PosKey key;
                std::memcpy(key.v, pos, sizeof key.v);
                // ids.size() is read before the insertion, so a new position takes the next id: 0,
                // 1, 2 and so on.
                id[k] = ids.try_emplace(key, uint32_t(ids.size())).first->second;
                p[k] = QVector3D(pos[0], pos[1], pos[2]);
                mo.Box.Add(p[k]);
            }
            // A triangle with two corners at one position rules out a closed solid.
            if (id[0] == id[1] || id[1] == id[2] || id[0] == id[2])
                return;
            // A directed edge packs its start id into the high 32 bits. On a closed surface with
            // consistent winding, each directed edge is used once, so a second use ends the test.
            for (int k = 0; k < 3; ++k)
                if (++edges[(uint64_t(id[k]) << 32) | id[(k + 1) % 3]] > 1)
                    return;
            // The sum of p0 · (p1 × p2) is six times the signed volume. It is positive when the
            // faces wind counter-clockwise seen from outside.
            volume += double(QVector3D::dotProduct(p[0], QVector3D::crossProduct(p[1], p[2])));
            ++triangles;
        }
    }
    // !(volume > 0) also rejects a NaN sum.
    if (triangles == 0 || !(volume > 0))
        return;
    // Each directed edge must have its reverse. So every edge is shared by exactly two triangles
    // wound opposite ways, and the surface has no holes.
    for (const auto &[edge, count] : edges)
        if (!edges.count((edge << 32) | (edge >> 32)))
            return;
    mo.Closed = true;
}

// Whether the closed object's faces turned away may go undrawn: all its
// groups opaque, the depth test on, and its whole box beyond the near plane
// (clip is the projection times the object's model-view).
bool MayCullBackFaces(const FreeFormMesh::MeshObject &mo, const MaterialLibrary *lib, const Material &own,
                      const QMatrix4x4 &clip)
{
    if (!mo.Closed || mo.Box.Empty)
        return false;
    for (const auto &g : mo.Groups) {
        // Falls back to the node's own material when the library has no such name, the same choice
        // Render makes.
        const Material *m = lib ? lib->Find(g.MaterialName) : nullptr;
        const Material &used = m ? *m : own;
        if (used.Blending != BlendingMode::Opaque)
            return false;
    }
    for (int i = 0; i < 8; ++i) {
        const QVector4D c = clip * QVector4D(mo.Box.Corner(i), 1.0f);
        // In clip space, w <= 0 is behind the eye and z <= -w is in front of the near plane. One
        // such corner means the near plane may cut the solid, so culling is refused.
        if (!(c.w() > 0) || !(c.z() > -c.w()))
            return false;
    }
    return true;
}

} // namespace

FreeFormMesh::~FreeFormMesh()
{
    Clear();
}

void FreeFormMesh::Clear()
{
    // Buffers are released first, since their ids are kept only in the groups.
    for (auto &mo : MeshObjects)
        for (auto &g : mo->Groups)
            ReleaseBuffers(g);
    MeshObjects.clear();
    m_tris.clear();
    m_oct.clear();
    m_octreeBuilt = false;
    NotifyChange();
}

static QString Latin(const char *s, size_t max)
{
    size_t n = 0;
    // Stops at max, so a name that fills its fixed array without a terminator is not read past.
    while (n < max && s[n])
        ++n;
    return QString::fromLatin1(s, qsizetype(n));
}

static QString TextureFile(const QString &folder, const QString &stored)
{
    // A name read from the file: no folders, never "..".
    QString name = stored;
    // Both kinds of slash count as separators and only the last part is kept. For example,
    // "maps\\wood.jpg" becomes "wood.jpg".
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
    // QFile::encodeName gives the local 8-bit form of the path for lib3ds's C interface.
    Lib3dsFile *file = lib3ds_file_load(QFile::encodeName(fileName).constData());
    if (!file)
        return false;

    // Objects are built here and moved in only at the end, so a file that fails to load leaves the
    // mesh as it was.
    std::vector<std::unique_ptr<MeshObject>> objects;
    for (Lib3dsMesh *mesh = file->meshes; mesh; mesh = mesh->next) {
        auto mo = std::make_unique<MeshObject>();
        mo->Name = Latin(mesh->name, sizeof(mesh->name));
        if (mesh->faces > 0 && mesh->pointL && mesh->faceL) {
            // lib3ds writes one normal per face corner, three per face.
            std::vector<Lib3dsVector> normals(size_t(mesh->faces) * 3);
            lib3ds_mesh_calculate_normals(mesh, normals.data());
            std::map<QString, size_t> groupOf;
            std::vector<GroupIndexer> indexers; // one per group
            // Texture coordinates are used only when there is exactly one per point.
            const bool texels = mesh->texelL && mesh->texels == mesh->points;
            for (Lib3dsDword f = 0; f < mesh->faces; ++f) {
                const Lib3dsFace &face = mesh->faceL[f];
                // Faces with a point index outside the point list are skipped.
                if (face.points[0] >= mesh->points || face.points[1] >= mesh->points ||
                    face.points[2] >= mesh->points)
                    continue;
                const QString mat = Latin(face.material, sizeof(face.material));
                auto it = groupOf.find(mat);
                // Each material name gets a group, in order of first use. indexers grows
                // alongside, so indexers[i] serves Groups[i].
                if (it == groupOf.end()) {
                    it = groupOf.emplace(mat, mo->Groups.size()).first;
                    mo->Groups.emplace_back();
                    mo->Groups.back().MaterialName = mat;
                    indexers.emplace_back();
                }
                // The reference is taken after any emplace_back, since growing Groups may move its
                // elements. This is why the indexer is handed the group on every call.
                FaceGroup &g = mo->Groups[it->second];
                for (int k = 0; k < 3; ++k) {
                    const Lib3dsPoint &p = mesh->pointL[face.points[k]];
                    indexers[it->second].Add(g, p.pos, normals[size_t(f) * 3 + size_t(k)],
                                             texels ? mesh->texelL[face.points[k]] : nullptr);
                }
            }
        }
        objects.push_back(std::move(mo));
    }

    if (MaterialLibrary *lib = Library()) {
        for (Lib3dsMaterial *m = file->materials; m; m = m->next) {
            const QString name = Latin(m->name, sizeof(m->name));
            // A material already in the library under that name (ignoring case) keeps its
            // settings.
            if (lib->Find(name))
                continue;
            LibMaterial *lm = lib->Add(name);
            lm->Ambient = QVector4D(m->ambient[0], m->ambient[1], m->ambient[2], 1.0f);
            // Alpha is 1 minus the transparency. Anything below 1 turns on transparency blending.
            lm->Diffuse = QVector4D(m->diffuse[0], m->diffuse[1], m->diffuse[2], 1.0f - m->transparency);
            lm->Specular = QVector4D(m->specular[0], m->specular[1], m->specular[2], 1.0f);
            // Shininess is scaled from 0..1 to GL's 0..128. For example, 0.25 becomes 32.
            lm->Shininess = std::clamp(m->shininess * 128.0f, 0.0f, 128.0f);
            if (lm->Diffuse.w() < 1.0f)
                lm->Blending = BlendingMode::Transparency;
            const QString tex = Latin(m->texture1_map.name, sizeof(m->texture1_map.name));
            if (!tex.isEmpty()) {
                const QString path = TextureFile(lib->TexturePath, tex);
                // The picture is loaded now, not put off. A missing or unreadable file leaves the
                // texture off.
                if (!path.isEmpty() && lm->LoadTextureImage(path)) {
                    lm->TextureEnabled = true;
                    lm->Mode = TextureMode::Modulate;
                }
            }
        }
    }
    // Freed only after the materials, since their names and fields are read from the file.
    lib3ds_file_free(file);

    // Clear releases the old groups' buffers. StructureChanged then marks the new objects so the
    // next Render tests closure and uploads buffers.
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
    // Texture coordinates are used only with one per corner; otherwise the group has none.
    const bool tex = texCoords.size() == triangles.size();
    GroupIndexer indexer;
    // Every three points make a triangle; one or two points left over are ignored.
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
        // One flat normal per triangle, from its winding. A triangle with no area normalizes to a
        // zero normal.
        const QVector3D n = QVector3D::crossProduct(triangles[i + 1] - triangles[i],
                                                    triangles[i + 2] - triangles[i]).normalized();
        const float normal[3] = {n.x(), n.y(), n.z()};
        for (size_t k = i; k < i + 3; ++k) {
            const float pos[3] = {triangles[k].x(), triangles[k].y(), triangles[k].z()};
            const float uv[2] = {tex ? texCoords[k].x() : 0.0f, tex ? texCoords[k].y() : 0.0f};
            indexer.Add(g, pos, normal, tex ? uv : nullptr);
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
            n += g.Indices.size() / 3;
    return int(n);
}

QVector3D FreeFormMesh::AxisAlignedDimensions() const
{
    AABB b;
    for (const auto &mo : MeshObjects)
        for (const auto &g : mo->Groups)
            for (size_t i = 0; i + 2 < g.Positions.size(); i += 3)
                b.Add(QVector3D(g.Positions[i], g.Positions[i + 1], g.Positions[i + 2]));
    // Counts hidden objects too, and measures from the origin rather than around the box's centre,
    // unlike BoundingBox.
    return b.HalfExtentsAroundOrigin();
}

AABB FreeFormMesh::BoundingBox(bool includeChildren) const
{
    AABB b;
    for (const auto &mo : MeshObjects) {
        // Hidden objects are left out. Visible children's boxes are moved into this node's frame
        // by their local matrices.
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
    for (auto &mo : MeshObjects) {
        // The next Render retests closure and refills every group's buffers. The ids are kept and
        // reused.
        mo->ClosedKnown = false;
        for (auto &g : mo->Groups)
            g.BuffersValid = false;
    }
    Node::StructureChanged();
}

// Fills the group's buffers: one interleaved vertex buffer (position, normal,
// then texture coordinates when the group has them) and the indices.
static bool UploadGroup(QOpenGLFunctions &gl, const RenderContext &ctx, FreeFormMesh::FaceGroup &g)
{
    // New ids only when the group has none or they belong to another context; otherwise the
    // existing buffers are refilled.
    if (g.BufferContext != ctx.Serial || !g.VertexBuffer || !g.IndexBuffer) {
        ReleaseBuffers(g);
        GLuint ids[2] = {0, 0};
        gl.glGenBuffers(2, ids);
        g.VertexBuffer = ids[0];
        g.IndexBuffer = ids[1];
        g.BufferContext = ctx.Serial;
        // The group is skipped for this draw. BuffersValid stays false, so the next Render tries
        // again.
        if (!g.VertexBuffer || !g.IndexBuffer)
            return false;
    }
    const bool tex = !g.TexCoords.empty();
    // The stride in floats is 8 with texture coordinates and 6 without. For example, 100 textured
    // vertices make 800 floats, or 3200 bytes.
    const size_t stride = tex ? 8 : 6, n = size_t(g.VertexCount());
    std::vector<float> interleaved(n * stride);
    for (size_t v = 0; v < n; ++v) {
        float *d = &interleaved[v * stride];
        std::memcpy(d, &g.Positions[v * 3], 3 * sizeof(float));
        std::memcpy(d + 3, &g.Normals[v * 3], 3 * sizeof(float));
        if (tex)
            std::memcpy(d + 6, &g.TexCoords[v * 2], 2 * sizeof(float));
    }
    gl.glBindBuffer(GL_ARRAY_BUFFER, g.VertexBuffer);
    gl.glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(interleaved.size() * sizeof(float)), interleaved.data(),
                    GL_STATIC_DRAW);
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.IndexBuffer);
    gl.glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(g.Indices.size() * sizeof(uint32_t)), g.Indices.data(),
                    GL_STATIC_DRAW);
    g.BuffersValid = true;
    return true;
}

void FreeFormMesh::Render(RenderContext &ctx)
{
    if (!BeginRender(ctx))
        return;
    QOpenGLFunctions *gl = Functions(ctx);
    bool arraysOn = false, texArrayOn = false;
    const float *lastNormal = nullptr, *lastTex = nullptr;
    // The model-view and projection, asked of GL once a frame, only when a
    // closed object is drawn.
    bool matricesRead = false, depthTest = false, mirrored = false;
    // m_culled counts the objects drawn with culling in the last draw pass; select passes leave it
    // as it was.
    if (ctx.RenderMode == RenderContext::Draw)
        m_culled = 0;
    QMatrix4x4 clip;
    for (auto &mo : MeshObjects) {
        if (!mo->Visible || !gl)
            continue;
        if (!mo->ClosedKnown)
            FindClosed(*mo);
        bool culling = false;
        if (mo->Closed && CullHiddenFaces && ctx.RenderMode == RenderContext::Draw) {
            if (!matricesRead) {
                matricesRead = true;
                GLfloat mv[16], pr[16];
                glGetFloatv(GL_MODELVIEW_MATRIX, mv);
                glGetFloatv(GL_PROJECTION_MATRIX, pr);
                // GL hands back the matrices column by column, while this QMatrix4x4 constructor
                // reads row by row, hence the transposes.
                const QMatrix4x4 modelView = QMatrix4x4(mv).transposed();
                clip = QMatrix4x4(pr).transposed() * modelView;
                // A negative determinant means the model-view mirrors space, which reverses the
                // winding on screen.
                mirrored = modelView.determinant() < 0;
                depthTest = glIsEnabled(GL_DEPTH_TEST);
            }
            culling = depthTest && MayCullBackFaces(*mo, Library(), OwnMaterial(), clip);
            if (culling) {
                ++m_culled;
                // Counter-clockwise faces are the front, as GL takes them;
                // a mirroring matrix turns them.
                glCullFace(mirrored ? GL_FRONT : GL_BACK);
                glEnable(GL_CULL_FACE);
            }
        }
        for (auto &g : mo->Groups) {
            if (g.Indices.empty())
                continue;
            if (ctx.RenderMode == RenderContext::Draw) {
                // Materials are applied only when drawing; select passes skip them.
                const Material *m = Library() ? Library()->Find(g.MaterialName) : nullptr;
                (m ? *m : OwnMaterial()).Apply(ctx);
            }
            // Refilled after StructureChanged, or when drawn in a context other than the one the
            // buffers were made in.
            if (!g.BuffersValid || g.BufferContext != ctx.Serial || !g.VertexBuffer) {
                if (!UploadGroup(*gl, ctx, g))
                    continue;
            }
            const bool tex = !g.TexCoords.empty();
            const GLsizei stride = GLsizei((tex ? 8 : 6) * sizeof(float));
            gl->glBindBuffer(GL_ARRAY_BUFFER, g.VertexBuffer);
            gl->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.IndexBuffer);
            // The client arrays are switched on once for all groups and switched off after the
            // loop. The texture array is toggled only when a group differs from the one before.
            if (!arraysOn) {
                glEnableClientState(GL_VERTEX_ARRAY);
                glEnableClientState(GL_NORMAL_ARRAY);
                arraysOn = true;
            }
            if (tex != texArrayOn) {
                if (tex)
                    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
                else
                    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
                texArrayOn = tex;
            }
            // With a buffer bound, these pointers are byte offsets into the interleaved vertex:
            // normal at 12, texture coordinates at 24.
            glVertexPointer(3, GL_FLOAT, stride, reinterpret_cast<const void *>(0));
            glNormalPointer(GL_FLOAT, stride, reinterpret_cast<const void *>(3 * sizeof(float)));
            if (tex)
                glTexCoordPointer(2, GL_FLOAT, stride, reinterpret_cast<const void *>(6 * sizeof(float)));
            glDrawElements(GL_TRIANGLES, GLsizei(g.Indices.size()), GL_UNSIGNED_INT, nullptr);
            // What immediate drawing would leave as the current normal and
            // texture coordinates: the group's last corner.
            const uint32_t last = g.Indices.back();
            lastNormal = &g.Normals[size_t(last) * 3];
            if (tex)
                lastTex = &g.TexCoords[size_t(last) * 2];
            ctx.Polygons += g.TriangleCount();
        }
        // Culling is switched off again and the cull face reset to the default, so later objects
        // and nodes draw both sides.
        if (culling) {
            glDisable(GL_CULL_FACE);
            glCullFace(GL_BACK);
        }
    }
    if (arraysOn) {
        if (texArrayOn)
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
        // Unbinding the buffers lets later client-array drawing use plain memory pointers.
        gl->glBindBuffer(GL_ARRAY_BUFFER, 0);
        gl->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        if (lastNormal)
            glNormal3fv(lastNormal);
        if (lastTex)
            glTexCoord2fv(lastTex);
    }
    // Children are drawn before glPopMatrix, so under whatever matrix is current at this point.
    for (int i = 0; i < Count(); ++i)
        Child(i)->Render(ctx);
    glPopMatrix();
}

} // namespace kscene
