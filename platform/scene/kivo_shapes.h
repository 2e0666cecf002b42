#pragma once
// The geometry kinds a scene is built from: groups, planes, cubes, tiles,
// lines, grids, disks, sky domes, solids, proxies, and the tessellator
// (kivo_shapes.cpp, proxies in kivo_nodes.cpp).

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

// A node that draws nothing and groups its children.
class DummyCube : public Node {
public:
    using Node::Node;
    float CubeSize = 1.0f;
    bool HasGeometry() const override { return false; }
    QVector3D AxisAlignedDimensions() const override;
};

// A quad centred on the origin in the local x-y plane, normal +z, texture
// (0, 0) at (-w/2, -h/2) to (1, 1) at (w/2, h/2).
class Plane : public Node {
public:
    using Node::Node;
    float Width() const { return m_width; }
    float Height() const { return m_height; }
    void SetWidth(float w);
    void SetHeight(float h);
    QVector3D AxisAlignedDimensions() const override;
    void BuildList(RenderContext &ctx) override;

protected:
    float m_width = 1.0f, m_height = 1.0f;
};

// A box centred on the origin with chosen faces.
class Cube : public Node {
public:
    enum Part { Top = 1, Bottom = 2, Front = 4, Back = 8, Left = 16, Right = 32, AllParts = 63 };
    using Node::Node;
    float CubeWidth() const { return m_width; }
    float CubeHeight() const { return m_height; }
    float CubeDepth() const { return m_depth; }
    void SetCubeSize(float width, float height, float depth);
    int Parts() const { return m_parts; }
    void SetParts(int parts);
    // Nothing shows the cube's inside: its missing top is covered by what is
    // drawn with it (the board's by the mat). Its bottom is then drawn only
    // when the eye is below it.
    void SetInsideHidden(bool hidden);
    QVector3D AxisAlignedDimensions() const override;
    void BuildList(RenderContext &ctx) override;
    void Render(RenderContext &ctx) override;

protected:
    float m_width = 1.0f, m_height = 1.0f, m_depth = 1.0f;
    int m_parts = AllParts;
    bool m_insideHidden = false;
};

// Unit tiles in the local x-y plane: tile (x, y) covers [x, x+1] x [y, y+1]
// and shows the material with that index in the node's material library
// (0 = no tile). Normal +z; each tile has texture (0,0) to (1,1).
class TilePlane : public Node {
public:
    using Node::Node;
    void SetTile(int x, int y, int materialIndex);
    int Tile(int x, int y) const;
    void ClearTiles();
    bool HasGeometry() const override { return true; }
    bool IsDynamic() const override { return true; }
    QVector3D AxisAlignedDimensions() const override;
    AABB BoundingBox(bool includeChildren = true) const override;
    void ApplyMaterial(RenderContext &ctx) override;
    void BuildList(RenderContext &ctx) override;

private:
    struct TileEntry { int x, y, material; };
    std::vector<TileEntry> m_tiles;
    unsigned m_quadList = 0;   // one unit quad, compiled once per context
    quint64 m_quadContext = 0;

public:
    ~TilePlane() override;
};

// Lines drawn through nodes (a strip, or separate segments).
class Lines : public Node {
public:
    using Node::Node;
    std::vector<QVector3D> Nodes;
    QVector4D LineColor{1, 1, 1, 1};
    float LineWidth = 1.0f;
    bool Antialiased = false;
    bool Segments = false;   // pairs of nodes instead of one strip
    void SetNodes(const std::vector<QVector3D> &nodes);
    QVector3D AxisAlignedDimensions() const override;
    AABB BoundingBox(bool includeChildren = true) const override;
    void ApplyMaterial(RenderContext &ctx) override;
    void BuildList(RenderContext &ctx) override;
};

// Grid lines in the local x-y plane: lines x = XMin + k XStep across
// [YMin, YMax] and y = YMin + k YStep across [XMin, XMax].
class LineGrid : public Node {
public:
    using Node::Node;
    float XMin = 0, XMax = 1, XStep = 1;
    float YMin = 0, YMax = 1, YStep = 1;
    QVector4D LineColor{0, 0, 0, 1};
    float LineWidth = 1.0f;
    bool Antialiased = false;
    void SetRanges(float xMin, float xMax, float xStep, float yMin, float yMax, float yStep);
    QVector3D AxisAlignedDimensions() const override;
    AABB BoundingBox(bool includeChildren = true) const override;
    void ApplyMaterial(RenderContext &ctx) override;
    void BuildList(RenderContext &ctx) override;
};

// A disk (or ring) in the local x-y plane, normal +z.
class Disk : public Node {
public:
    using Node::Node;
    float InnerRadius = 0.0f, OuterRadius = 0.5f;
    int Slices = 32, Loops = 1;
    QVector3D AxisAlignedDimensions() const override;
    void BuildList(RenderContext &ctx) override;
};

// A sky drawn around the camera behind everything: bands between elevation
// angles, coloured from their start colour to their stop colour.
class SkyDome : public Node {
public:
    using Node::Node;
    struct Band {
        float StartAngle, StopAngle;     // degrees above the horizon
        QVector4D StartColor, StopColor;
        int Stacks = 1, Slices = 24;
    };
    std::vector<Band> Bands;
    bool HasGeometry() const override { return true; }
    void Render(RenderContext &ctx) override;
    void BuildList(RenderContext &ctx) override;
    void ApplyMaterial(RenderContext &ctx) override;
};

// One contour (nodes in the local x-y plane, z ignored) extruded along +z
// from 0 to Height. The caps are tessellated, so the outline may be concave.
class ExtrusionSolid : public Node {
public:
    enum Part { Outside = 1, StartCap = 2, StopCap = 4 };
    using Node::Node;
    std::vector<QVector3D> Contour;
    float Height = 1.0f;
    int Parts = Outside | StartCap | StopCap;
    QVector3D AxisAlignedDimensions() const override;
    AABB BoundingBox(bool includeChildren = true) const override;
    void BuildList(RenderContext &ctx) override;
};

// Flat polygons with holes in the local x-y plane (odd winding rule), facing +z.
class MultiPolygon : public Node {
public:
    using Node::Node;
    std::vector<std::vector<QVector3D>> Contours;
    bool DrawBack = false;   // also draw the face towards -z
    QVector3D AxisAlignedDimensions() const override;
    AABB BoundingBox(bool includeChildren = true) const override;
    void BuildList(RenderContext &ctx) override;
};

// Shows another node (the master, usually not in the scene) with the proxy's
// own placement: the master's geometry and children, not its transformation.
// Picking a part of it returns the proxy.
class Proxy : public Node {
public:
    explicit Proxy(Node *master = nullptr);
    Node *Master() const { return m_master; }
    bool HasGeometry() const override { return false; }
    QVector3D AxisAlignedDimensions() const override;
    AABB BoundingBox(bool includeChildren = true) const override;
    void Render(RenderContext &ctx) override;

private:
    Node *m_master = nullptr;
};


// Triangles (three points each, counter-clockwise seen from +z) covering the
// contours in the x-y plane by the odd winding rule (z ignored).
std::vector<QVector3D> TessellateContours(const std::vector<std::vector<QVector3D>> &contours);

} // namespace kscene
