#pragma once
// Meshes read from 3DS files, with their octree for box tests
// (kivo_mesh.cpp, kivo_octree.cpp).

#include "platform/scene/kivo_node.h"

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

// A free-form mesh, for example read from a 3DS file.
class FreeFormMesh : public Node {
public:
    // The triangles of one material, indexed: identical vertices (same
    // position, normal and texture coordinates) are stored once. Drawn from
    // a vertex and an index buffer made once per context.
    struct FaceGroup {
        QString MaterialName;
        std::vector<float> Positions;  // 3 per vertex
        std::vector<float> Normals;    // 3 per vertex
        std::vector<float> TexCoords;  // 2 per vertex (empty without)
        std::vector<uint32_t> Indices; // 3 per triangle, into the vertices
        int VertexCount() const { return int(Positions.size() / 3); }
        int TriangleCount() const { return int(Indices.size() / 3); }
        unsigned VertexBuffer = 0, IndexBuffer = 0;
        quint64 BufferContext = 0;
        bool BuffersValid = false;
    };
    struct MeshObject {
        QString Name;
        bool Visible = true;
        std::vector<FaceGroup> Groups;
        // Whether the object's triangles close a solid and face out of it:
        // every edge (by position) is met once each way and the volume is
        // positive. Found at the first frame after a change. Such an
        // object's faces turned away from the eye are hidden behind its
        // other faces, so they are not drawn while the whole object lies
        // beyond the near plane and every group is opaque.
        bool ClosedKnown = false;
        bool Closed = false;
        AABB Box;
    };

    using Node::Node;
    ~FreeFormMesh() override;

    std::vector<std::unique_ptr<MeshObject>> MeshObjects;
    int MeshObjectCount() const { return int(MeshObjects.size()); }

    // Reads a 3DS file: one mesh object per mesh, in the file's order (which
    // lib3ds keeps sorted by name), each face group naming its 3DS material.
    // The file's materials are added to the node's material library (an
    // existing material of the same name is kept); texture files are taken
    // as bare names from the library's TexturePath. Vertex coordinates are
    // taken as stored, with +y up. False (mesh unchanged) when the file
    // cannot be read.
    bool LoadFromFile(const QString &fileName);
    void Clear();
    // Adds triangles (3 points each, counter-clockwise from the front) as a
    // new mesh object with flat normals.
    MeshObject *AddMeshObject(const QString &name, const QString &material,
                              const std::vector<QVector3D> &triangles,
                              const std::vector<QVector2D> &texCoords = {});
    int TriangleCount() const;
    // Closed objects are drawn without their faces turned away from the eye
    // where that hides nothing (see MeshObject::Closed); off for every mesh
    // only to compare pictures.
    static inline bool CullHiddenFaces = true;
    // The mesh objects drawn so in the last frame.
    int CulledObjects() const { return m_culled; }

    // The octree over the mesh's triangles in its own coordinates.
    void BuildOctree(int depth = 3);
    bool HasOctree() const { return m_octreeBuilt; }
    // True when a triangle of the mesh meets the box given in another node's
    // coordinates: box is that node's box, boxToWorld its absolute matrix and
    // worldToBox the inverse. Exact triangle-box tests. The octree is built
    // (depth 3) on first use.
    bool OctreeAABBIntersect(const AABB &box, const QMatrix4x4 &boxToWorld,
                             const QMatrix4x4 &worldToBox);
    // The same test against a node's bounding box (children included), with
    // the box's minimum y set to 0 when groundToZero.
    bool IntersectsNodeBox(const Node &node, bool groundToZero);

    QVector3D AxisAlignedDimensions() const override;
    AABB BoundingBox(bool includeChildren = true) const override;
    void Render(RenderContext &ctx) override;
    // Rebuilds the buffers of every mesh object.
    void StructureChanged() override;

private:
    struct Tri { QVector3D a, b, c; };
    struct OctNode { AABB box; std::vector<int> tris; int child = -1; };
    void CollectTriangles(std::vector<Tri> &out) const;
    std::vector<Tri> m_tris;
    std::vector<OctNode> m_oct;
    AABB m_meshBox;
    bool m_octreeBuilt = false;
    int m_culled = 0;
    int m_octDepth = 3;
    std::vector<int> m_visitMark;
    int m_visitStamp = 0;
};

} // namespace kscene
