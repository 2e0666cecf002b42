#pragma once
// A small scene graph drawn with fixed-function OpenGL 2.1.
//
// Conventions (every number the windows use assumes them):
// - Right-handed, y up. A node's local frame has its z axis along
//   Direction(), its y axis along Up() and its x axis along Up × Direction.
//   Its local matrix is translate(Position) · rotate(frame) · scale(Scale).
// - A turn angle h (degrees, about the node's up axis) makes local +x face
//   (cos h, 0, -sin h); a pitch of 90 degrees maps local +y to -z (and local
//   +z to +y), so a shape drawn in its own x-y plane then lies flat, its
//   +y side towards -z.
// - Rotations of vectors (RotateVector, MoveAroundTarget) follow the right-
//   hand rule about their axis.
//
// Geometry a node draws is compiled once into a display list per context (a
// mesh into vertex and index buffers) and rebuilt only after StructureChanged(); materials are applied outside the
// lists, so changing a material needs no rebuild. Any change schedules a
// redraw of the viewers showing the scene (coalesced by the event loop);
// BeginUpdate/EndUpdate hold the redraw until the outermost EndUpdate.
//
// Building a scene (see kivo_viewer.h for the viewer and the cadencer):
//   kscene::Scene scene;
//   auto *rootDC = scene.Root()->AddNew<kscene::DummyCube>();
//   auto *cam = scene.Root()->AddNew<kscene::Camera>();
//   cam->TargetObject = rootDC; cam->FocalLength = 200; cam->DepthOfView = 1000;
//   cam->SetPosition(0, 20, 100);
//   cam->AddNew<kscene::Light>();                 // a light that moves with the camera
//   auto *tiles = rootDC->AddNew<kscene::TilePlane>();
//   tiles->SetMaterialLibrary(&matLib); tiles->SetPitchAngle(90); ...
//   auto *p = extraDC->AddNew<kscene::Proxy>(entry.Template.get());  // a placed object
//   p->Tag = id; p->TagFloat = flat; p->TagObject = sceneObject;
//   viewer->SetScene(&scene); viewer->SetCamera(cam);
// Nodes are owned by their parent; templates outside the scene by whoever
// made them (they must outlive their proxies). A camera's TargetObject and a
// proxy's master are plain pointers.
//
// Where it lives: kivo_nodes.cpp (the node tree, transforms, proxies, lights,
// cameras, the scene), kivo_shapes.cpp (the geometry kinds and the
// tessellator), kivo_materials.cpp (materials, textures, the material
// library), kivo_mesh.cpp (3DS meshes), kivo_octree.cpp (box tests and the
// mesh octree), kivo_maths.cpp (bounds, rotation, the camera frustum),
// kivo_glresources.cpp (GL objects per context); kivo_viewer.cpp and
// kivo_picking.cpp hold the viewer, its picking and its rays.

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

// ---------------------------------------------------------------- maths

// An axis-aligned box; empty until a point is added.
struct AABB {
    QVector3D Min{0, 0, 0}, Max{0, 0, 0};
    bool Empty = true;
    void Add(const QVector3D &p);
    void Add(const AABB &b);
    QVector3D Center() const { return (Min + Max) * 0.5f; }
    QVector3D HalfExtents() const { return (Max - Min) * 0.5f; }
    // Half extents of the smallest box centred on the origin that covers
    // this one (zero for an empty box).
    QVector3D HalfExtentsAroundOrigin() const;
    // The eight corners; bit 0 of the index picks max x, bit 1 max y, bit 2 max z.
    QVector3D Corner(int i) const;
    // The box of this box's corners moved by m.
    AABB Transformed(const QMatrix4x4 &m) const;
    static AABB FromHalfExtents(const QVector3D &center, const QVector3D &half);
};

// v rotated about axis (need not be unit) by angle radians, right-hand rule.
QVector3D RotateVector(const QVector3D &v, const QVector3D &axis, float angleRadians);

// Exact test of a triangle against an axis-aligned box (separating axes).
bool TriangleIntersectsBox(const QVector3D &a, const QVector3D &b, const QVector3D &c,
                           const QVector3D &boxCenter, const QVector3D &boxHalf);

// The frustum of a camera of focal length f in a W x H viewer: half-width at
// the near plane W / (2 max(W, H)), half-height H / (2 max(W, H)), near
// distance 2 f 96 / (25.4 max(W, H)), far distance near + depthOfView.
struct Frustum {
    float Left, Right, Bottom, Top, Near, Far;
    QMatrix4x4 Matrix() const;
};
Frustum CameraFrustum(float focalLength, float depthOfView, int width, int height);
// The horizontal view angle (degrees) along the larger side, and the focal
// length that gives a view angle in a viewer whose larger side is maxSide.
float FieldOfViewFor(float focalLength, int maxSide);
float FocalLengthFor(float fieldOfViewDegrees, int maxSide);

// ------------------------------------------------------------ materials

// The part rect of image, sharing image's pixels instead of copying them
// (the pixels stay alive while the part does; changing the part copies it
// first). The same as image.copy(rect), which it falls back to when rect
// leaves the image or the format has fewer than 8 bits or a colour table.
QImage SharedImageRegion(const QImage &image, const QRect &rect);

enum class TextureMode { Decal, Modulate, Replace };
enum class BlendingMode { Opaque, Transparency, Additive };
// How the texture's alpha is made: from the image, or alpha 0 exactly where
// the pixel is pure black (super-black transparent), or opaque everywhere.
enum class ImageAlpha { FromImage, SuperBlackTransparent, Opaque };
enum class MinFilter { Nearest, Linear, NearestMipmapNearest, LinearMipmapNearest,
                       NearestMipmapLinear, LinearMipmapLinear };

class Material {
public:
    Material();
    Material(const Material &other);
    Material &operator=(const Material &other);
    virtual ~Material();

    // Front face colours (red, green, blue, alpha, each 0..1).
    QVector4D Ambient{0.2f, 0.2f, 0.2f, 1.0f};
    QVector4D Diffuse{0.8f, 0.8f, 0.8f, 1.0f};
    QVector4D Specular{0.0f, 0.0f, 0.0f, 1.0f};
    QVector4D Emission{0.0f, 0.0f, 0.0f, 1.0f};
    float Shininess = 0.0f;
    // The shininess a material without a specular colour is drawn with
    // (its highlight is nothing at any shininess).
    static constexpr float DullShininess = 20.0f;

    BlendingMode Blending = BlendingMode::Opaque;
    bool TextureEnabled = false;
    TextureMode Mode = TextureMode::Decal;
    MinFilter Minification = MinFilter::LinearMipmapLinear;
    ImageAlpha Alpha = ImageAlpha::FromImage;

    // The texture picture (converted to ARGB32 on upload). Setting it, or
    // NotifyImageChanged after editing the picture in place, makes the next
    // frame upload it again.
    void SetTextureImage(const QImage &image);
    const QImage &TextureImage() const { DecodePendingFile(); return m_image; }
    // Levels made ahead from the picture are dropped: what is edited here
    // is what the next upload takes.
    QImage &TextureImageForEdit()
    {
        DecodePendingFile();
        m_prepared.reset();
        return m_image;
    }
    void NotifyImageChanged();
    bool HasTextureImage() const { DecodePendingFile(); return !m_image.isNull(); }
    // Loads the picture file; False (and the image unchanged) when it cannot be read.
    bool LoadTextureImage(const QString &fileName);
    // The same, put off until the picture is first needed: drawn, or asked
    // for by the calls above. A file that cannot be read then leaves the
    // image as it was.
    void SetTextureFile(const QString &fileName);
    // Whether a picture file is still waiting to be decoded.
    bool TexturePending() const { return !m_pendingFile.isEmpty(); }

    // Applies the material to the current context (front face).
    void Apply(RenderContext &ctx) const;
    static void Unapply(RenderContext &ctx);

    // Used by the renderer: the texture id for the current context, uploaded
    // when the picture, the filter or the alpha mode changed.
    unsigned TextureFor(RenderContext &ctx) const;
    // Starts making the texture's levels from the current picture, filter
    // and alpha mode on a helper thread, for the next upload to take. The
    // upload makes them itself when the picture, the filter or the alpha
    // mode changed since (or the picture is larger than the context takes).
    void PrepareTexture() const;

private:
    struct PreparedTexture;
    void DecodePendingFile() const;
    mutable QImage m_image;
    mutable QString m_pendingFile;
    mutable int m_imageVersion = 1;
    mutable unsigned m_texId = 0;
    mutable quint64 m_texContext = 0;
    mutable int m_uploadedVersion = 0;
    mutable MinFilter m_uploadedFilter = MinFilter::Nearest;
    mutable ImageAlpha m_uploadedAlpha = ImageAlpha::FromImage;
    mutable std::shared_ptr<PreparedTexture> m_prepared;
};

class LibMaterial : public Material {
public:
    QString Name;
    MaterialLibrary *Owner = nullptr;
};

class MaterialLibrary {
public:
    MaterialLibrary() = default;
    MaterialLibrary(const MaterialLibrary &) = delete;
    MaterialLibrary &operator=(const MaterialLibrary &) = delete;

    // Folder that relative texture file names are taken from ("" = none).
    QString TexturePath;

    // A new material named name, appended; an existing one of that name is
    // returned unchanged.
    LibMaterial *Add(const QString &name);
    // A new material with the picture file (relative names are looked up
    // under TexturePath, ignoring case), texture enabled, texture mode decal.
    // A picture that cannot be read leaves the material without image.
    LibMaterial *AddTextureMaterial(const QString &name, const QString &fileName);
    // Lookup by name, ignoring case; nullptr when none.
    LibMaterial *Find(const QString &name) const;
    int IndexOf(const QString &name) const;
    int Count() const { return int(m_items.size()); }
    LibMaterial *At(int index) const;
    void Clear();
    // Material::PrepareTexture for every material with a picture.
    void PrepareTextures() const;

private:
    std::vector<std::unique_ptr<LibMaterial>> m_items;
};

// ---------------------------------------------------------------- nodes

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

// Lights. Omni and spot lights shine from their absolute position, parallel
// lights along their absolute SpotDirection.
class Light : public Node {
public:
    enum Style { Omni, Spot, Parallel };
    using Node::Node;
    Style LightStyle = Omni;
    bool Shining = true;
    QVector4D Ambient{0, 0, 0, 1};
    QVector4D Diffuse{1, 1, 1, 1};
    QVector4D Specular{1, 1, 1, 1};
    QVector3D SpotDirection{0, 0, -1};
    float SpotCutOff = 180.0f;
    bool HasGeometry() const override { return false; }
    void SetShining(bool on);
};

// A camera looks at its target object when it has one, else along its
// absolute direction; its up is its absolute up.
class Camera : public Node {
public:
    using Node::Node;
    float FocalLength = 50.0f;
    float DepthOfView = 100.0f;
    Node *TargetObject = nullptr;
    bool HasGeometry() const override { return false; }

    QMatrix4x4 ViewMatrix() const;
    QVector3D EyePosition() const { return AbsolutePosition(); }
    QVector3D TargetPosition() const;
    float DistanceToTarget() const;
    // Multiplies the distance to the target by factor (the camera moves along the line).
    void AdjustDistanceToTarget(float factor);
    // Orbits the target: pitch about the camera's right axis, then turn about
    // the world's y axis, both in degrees (right-hand rule). The elevation
    // stays within 89.9 degrees of the horizon.
    void MoveAroundTarget(float pitchDegrees, float turnDegrees);
};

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

// ---------------------------------------------------------------- scene

class SceneViewer;

class Scene {
public:
    Scene();
    ~Scene();
    Scene(const Scene &) = delete;
    Scene &operator=(const Scene &) = delete;

    Node *Root() const { return m_root.get(); }
    // Changes made between BeginUpdate and EndUpdate are drawn once.
    void BeginUpdate() { ++m_updateCount; }
    void EndUpdate();
    // Something changed: redraw. A change made by a node under a node that
    // moves alone (source) leaves the rest of the picture as it is; one
    // with no source may have changed anything.
    void NotifyChange(const Node *source = nullptr);
    // Counts redraw requests (for tests).
    int ChangeCount() const { return m_changeCount; }

    // Lights of the scene in tree order (the renderer uses the first eight).
    void CollectLights(std::vector<Light *> &out) const;

private:
    friend class SceneViewer;
    void AddViewer(SceneViewer *v);
    void RemoveViewer(SceneViewer *v);
    // A change counted and handed to the viewers (still: as NotifyChange).
    void Deliver(bool still);
    std::unique_ptr<Node> m_root;
    std::vector<SceneViewer *> m_viewers;
    int m_updateCount = 0;
    bool m_pending = false;
    bool m_pendingStill = false; // a pending change touched more than a mover
    int m_changeCount = 0;
};

// State handed down while drawing.
struct RenderContext {
    enum Mode { Draw, Select };
    Mode RenderMode = Draw;
    QOpenGLContext *Context = nullptr;
    quint64 Serial = 0;         // GLResources serial of Context
    bool Lighting = true;
    bool SkyPass = false;       // drawing the sky domes before the scene
    bool BackdropPass = false;  // drawing the backdrops after the scene
    // A frame drawn in two parts around a node that moves alone: what comes
    // before it in drawing order, or it and all that comes after it.
    enum Part { Whole, BeforeMover, FromMover };
    Part DrawPart = Whole;
    const Node *Mover = nullptr;
    // The nodes over the mover, from the root down (FromMover draws none of
    // their own, and skips their other children before the mover).
    const std::vector<const Node *> *MoverPath = nullptr;
    bool PastMover = false;     // the mover was met in this pass
    // Selection: the name stack entries (index = GL name).
    std::vector<Node *> *Names = nullptr;
    int ProxyDepth = 0;         // inside a proxy: no names of its own
    QMatrix4x4 View;            // the camera's view matrix
    QVector3D EyePosition;
    int Polygons = 0;           // statistics
    // A frame whose drawing takes long (the first, which compiles the
    // driver's programs and uploads the textures) is handed to the
    // rasterizer on the way, after the node that passes each FlushNs of
    // drawing, so that a software rasterizer's threads work on what is
    // drawn so far while the rest is drawn. The picture is the same.
    static constexpr qint64 FlushNs = 3'000'000;
    QElapsedTimer SinceFlush;   // not started: never handed on the way
    void StartFlushClock() { SinceFlush.start(); }
    void FlushWhenDue();
};

// GL objects of nodes and materials belong to one context each. They are
// deleted at once when their context is current, else on that context's
// next frame; a context's serial number is never reused.
namespace GLResources {
quint64 Serial(QOpenGLContext *context);
void DeleteList(quint64 serial, unsigned list);
void DeleteTexture(quint64 serial, unsigned texture);
void DeleteBuffer(quint64 serial, unsigned buffer);
void Flush(QOpenGLContext *context);
} // namespace GLResources

// Triangles (three points each, counter-clockwise seen from +z) covering the
// contours in the x-y plane by the odd winding rule (z ignored).
std::vector<QVector3D> TessellateContours(const std::vector<std::vector<QVector3D>> &contours);

} // namespace kscene
