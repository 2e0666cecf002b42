/*
 * Implements the scene graph and its fixed-function OpenGL drawing: box and camera maths, a
 * per-context queue for deleting display lists and textures, GLU polygon tessellation, materials
 * with lazily uploaded textures, and the Node tree with its drawable subclasses. Nodes own their
 * children through unique_ptr and carry a Scene pointer that is pushed down the whole subtree;
 * changes funnel into Scene::NotifyChange, which BeginUpdate/EndUpdate batch and which then tells
 * each registered viewer. Drawing runs Render, then RenderContents, then ApplyMaterial and
 * DrawOwn, where DrawOwn compiles BuildList into a display list tagged with the context serial. In
 * select mode top-level nodes append themselves to ctx.Names and load their 1-based index there as
 * the GL name.
 */
#include "kivo_scene.h"

#include "system/kivo_files.h"
#include "kivo_viewer.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QImageReader>
#include <QOpenGLContext>
#include <QtMath>

#include <GL/gl.h>
#include <GL/glu.h>
#ifndef CALLBACK
#define CALLBACK
#endif
#ifndef GL_GENERATE_MIPMAP
// Fallback definition for GL headers that lack this token, so TextureFor can still switch on
// automatic mipmap generation.
#define GL_GENERATE_MIPMAP 0x8191
#endif

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <map>

namespace kscene {

// ================================================================ maths

void AABB::Add(const QVector3D &p)
{
    // The Empty flag, not the coordinates, marks a box with no points: the first point becomes
    // both corners, so a box holding only the origin is not confused with an empty one.
    if (Empty) {
        Min = Max = p;
        Empty = false;
        return;
    }
    Min = QVector3D(std::min(Min.x(), p.x()), std::min(Min.y(), p.y()), std::min(Min.z(), p.z()));
    Max = QVector3D(std::max(Max.x(), p.x()), std::max(Max.y(), p.y()), std::max(Max.z(), p.z()));
}

// Takes the largest absolute coordinate on each axis, so a box centred on the origin with these
// half extents covers this box; Min (-1,2,0) and Max (3,5,1) give (3,5,1).
QVector3D AABB::HalfExtentsAroundOrigin() const
{
    if (Empty)
        return QVector3D();
    return QVector3D(std::max(std::fabs(Min.x()), std::fabs(Max.x())), std::max(std::fabs(Min.y()), std::fabs(Max.y())),
                     std::max(std::fabs(Min.z()), std::fabs(Max.z())));
}

void AABB::Add(const AABB &b)
{
    // Adding the two corners is enough to grow this box over all of b; an empty b leaves it
    // unchanged.
    if (b.Empty)
        return;
    Add(b.Min);
    Add(b.Max);
}

QVector3D AABB::Corner(int i) const
{
    // Bit 0 picks x, bit 1 picks y and bit 2 picks z from Max instead of Min, so i in 0..7 walks
    // all corners, 0 being Min and 7 being Max.
    return QVector3D((i & 1) ? Max.x() : Min.x(), (i & 2) ? Max.y() : Min.y(), (i & 4) ? Max.z() : Min.z());
}

// Maps all eight corners and bounds them, so under rotation the result encloses the turned box but
// can be larger than its tightest fit.
AABB AABB::Transformed(const QMatrix4x4 &m) const
{
    AABB r;
    if (Empty)
        return r;
    for (int i = 0; i < 8; ++i)
        r.Add(m.map(Corner(i)));
    return r;
}

AABB AABB::FromHalfExtents(const QVector3D &center, const QVector3D &half)
{
    AABB r;
    r.Add(center - half);
    r.Add(center + half);
    return r;
}

// Rodrigues' rotation of v by angle radians about the normalized axis; a zero axis has no
// direction, so v is returned unchanged.
QVector3D RotateVector(const QVector3D &v, const QVector3D &axis, float angle)
{
    const QVector3D k = axis.normalized();
    if (k.isNull())
        return v;
    const float c = std::cos(angle), s = std::sin(angle);
    return v * c + QVector3D::crossProduct(k, v) * s + k * (QVector3D::dotProduct(k, v) * (1.0f - c));
}

namespace {
// One separating-axis check: projects the triangle onto axis and compares with the box's projected
// radius h.x|ax|+h.y|ay|+h.z|az|; true means the two intervals overlap, so this axis does not
// separate them.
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

// Separating-axis test of a triangle against a box given by centre and half extents h, with all
// points moved so the box is centred on the origin; it returns false as soon as one of the box
// normals, the triangle normal or the nine edge-axis cross products separates them.
bool TriangleIntersectsBox(const QVector3D &a, const QVector3D &b, const QVector3D &c,
                           const QVector3D &center, const QVector3D &h)
{
    const QVector3D v0 = a - center, v1 = b - center, v2 = c - center;
    // The box's three face normals.
    for (int i = 0; i < 3; ++i) {
        const float mn = std::min({v0[i], v1[i], v2[i]}), mx = std::max({v0[i], v1[i], v2[i]});
        // Example: with h.x = 1, vertex x values 2, 3 and 5 give min 2 > 1, so the x axis
        // separates and the test ends.
        if (mn > h[i] || mx < -h[i])
            return false;
    }
    const QVector3D e[3] = {v1 - v0, v2 - v1, v0 - v2};
    // The triangle's normal.
    const QVector3D n = QVector3D::crossProduct(e[0], e[1]);
    // A degenerate triangle has a null normal, which would project everything to zero, so that
    // axis is skipped.
    if (!n.isNull() && !AxisTest(n, v0, v1, v2, h))
        return false;
    // The nine edge cross products.
    const QVector3D axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (const QVector3D &ei : e)
        for (const QVector3D &u : axes) {
            const QVector3D ax = QVector3D::crossProduct(u, ei);
            // An edge parallel to the unit axis gives a near-zero cross product that cannot
            // separate anything, so it is skipped.
            if (ax.lengthSquared() < 1e-12f)
                continue;
            if (!AxisTest(ax, v0, v1, v2, h))
                return false;
        }
    return true;
}

QMatrix4x4 Frustum::Matrix() const
{
    QMatrix4x4 m;
    m.frustum(Left, Right, Bottom, Top, Near, Far);
    return m;
}

// Normalizes the frustum so the longer screen side spans one unit (plus and minus 0.5) and derives
// the near distance from the focal length; for 800x600 and focal length 50, Right is 0.5, Top
// 0.375 and Near 9600/20320, about 0.472.
Frustum CameraFrustum(float focalLength, float depthOfView, int width, int height)
{
    const int w = std::max(width, 1), h = std::max(height, 1);
    const float m = float(std::max(w, h));
    Frustum f;
    f.Right = float(w) / (2.0f * m);
    f.Left = -f.Right;
    f.Top = float(h) / (2.0f * m);
    f.Bottom = -f.Top;
    f.Near = 2.0f * focalLength * 96.0f / (25.4f * m);
    // A non-positive focal length would give a near plane at or behind the eye, which glFrustum
    // cannot use, so a small positive distance replaces it.
    if (f.Near <= 0.0f)
        f.Near = 0.01f;
    // Far always lies at least 0.01 beyond Near, so the frustum depth never collapses to zero or
    // turns negative.
    f.Far = f.Near + std::max(depthOfView, 0.01f);
    return f;
}

float FieldOfViewFor(float focalLength, int maxSide)
{
    // Uses the same near distance as CameraFrustum against a half side of 0.5; focal length 50 on
    // a longest side of 800 gives about 0.472, so atan(0.5/0.472) is about 46.6 degrees and the
    // result about 93.3.
    const float nearD = 2.0f * focalLength * 96.0f / (25.4f * float(std::max(maxSide, 1)));
    return qRadiansToDegrees(2.0f * std::atan(0.5f / nearD));
}

float FocalLengthFor(float fov, int maxSide)
{
    // Inverse of FieldOfViewFor; the angle is clamped to 0.1..179 degrees so the tangent stays
    // finite and positive.
    const float t = std::tan(qDegreesToRadians(std::clamp(fov, 0.1f, 179.0f)) * 0.5f);
    return 0.5f / t * 25.4f * float(std::max(maxSide, 1)) / (2.0f * 96.0f);
}

// ======================================================= GL resources

namespace GLResources {
namespace {
// Names of lists and textures waiting to be deleted in a context that was not current when they
// were released.
struct Pending {
    std::vector<unsigned> lists, textures;
};
std::map<quint64, Pending> &PendingMap()
{
    static std::map<quint64, Pending> m;
    return m;
}
quint64 &Counter()
{
    // Serials start at 1 because 0 stands for no context throughout this code.
    static quint64 c = 0;
    return c;
}
// Contexts that are gone: what they held went with them.
std::vector<quint64> &Dead()
{
    static std::vector<quint64> d;
    return d;
}
bool IsDead(quint64 serial)
{
    return std::find(Dead().begin(), Dead().end(), serial) != Dead().end();
}
} // namespace

// Stores a serial on the context as a dynamic property; the first call for a context also hooks
// its destruction, which drops that context's queue and marks the serial dead so later deletes for
// it are ignored. A null context gives 0.
quint64 Serial(QOpenGLContext *context)
{
    if (!context)
        return 0;
    const QVariant v = context->property("kscene_serial");
    if (v.isValid())
        return v.toULongLong();
    const quint64 s = ++Counter();
    context->setProperty("kscene_serial", QVariant::fromValue<quint64>(s));
    QObject::connect(context, &QOpenGLContext::aboutToBeDestroyed, [s]() {
        PendingMap().erase(s);
        Dead().push_back(s);
    });
    return s;
}

static bool IsCurrent(quint64 serial)
{
    QOpenGLContext *c = QOpenGLContext::currentContext();
    return c && Serial(c) == serial;
}

void DeleteList(quint64 serial, unsigned list)
{
    // Objects of a destroyed context are already gone with it, and a zero serial or name means
    // nothing was created, so these cases need no work.
    if (!serial || !list || IsDead(serial))
        return;
    // GL deletes act on the current context only, so a list from any other context is queued until
    // Flush runs with that context current.
    if (IsCurrent(serial))
        glDeleteLists(list, 1);
    else
        PendingMap()[serial].lists.push_back(list);
}

void DeleteTexture(quint64 serial, unsigned texture)
{
    if (!serial || !texture || IsDead(serial))
        return;
    if (IsCurrent(serial)) {
        GLuint t = texture;
        glDeleteTextures(1, &t);
    } else {
        PendingMap()[serial].textures.push_back(texture);
    }
}

// Issues the queued deletes with plain GL calls, so the caller must have this context current; a
// context seen for the first time just gets a serial and has nothing queued.
void Flush(QOpenGLContext *context)
{
    auto it = PendingMap().find(Serial(context));
    if (it == PendingMap().end())
        return;
    for (unsigned l : it->second.lists)
        glDeleteLists(l, 1);
    for (unsigned t : it->second.textures) {
        GLuint id = t;
        glDeleteTextures(1, &id);
    }
    PendingMap().erase(it);
}
} // namespace GLResources

// =========================================================== tessellation

namespace {
// out collects the triangle vertices; extra holds vertices made by the combine callback, in a
// deque so the pointers given back to GLU stay valid as more are appended.
struct TessState {
    std::vector<QVector3D> out;
    std::deque<std::array<double, 3>> extra;
};

void CALLBACK TessBegin(GLenum, void *) {}
void CALLBACK TessEnd(void *) {}
// Registering an edge-flag callback makes GLU emit independent triangles only, which is why Begin
// and End can ignore the primitive type and out is read in groups of three.
void CALLBACK TessEdge(GLboolean, void *) {}
void CALLBACK TessVertex(void *vertex, void *data)
{
    auto *st = static_cast<TessState *>(data);
    const double *v = static_cast<const double *>(vertex);
    // Only x and y are kept; every contour lies in the z = 0 plane given to gluTessNormal.
    st->out.emplace_back(float(v[0]), float(v[1]), 0.0f);
}
void CALLBACK TessCombine(GLdouble coords[3], void *[4], GLfloat[4], void **outData, void *data)
{
    auto *st = static_cast<TessState *>(data);
    // New vertices made where contours cross are kept in extra and handed back to GLU as their
    // vertex data.
    st->extra.push_back({coords[0], coords[1], coords[2]});
    *outData = st->extra.back().data();
}
void CALLBACK TessError(GLenum, void *) {}
} // namespace

// Triangulates 2D contours (z ignored) into a flat triangle list with the odd winding rule, so a
// contour inside another becomes a hole; returns an empty list when no tessellator can be made.
std::vector<QVector3D> TessellateContours(const std::vector<std::vector<QVector3D>> &contours)
{
    TessState st;
    // GLU keeps pointers to these coordinates until gluTessEndPolygon, so pts must live until
    // then.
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
    gluTessNormal(tess, 0, 0, 1);
    gluTessBeginPolygon(tess, &st);
    for (auto &c : pts) {
        // Contours with fewer than three points enclose no area and are skipped.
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
    // Drops any trailing partial triangle so every index below is inside a whole triangle.
    t.resize(t.size() / 3 * 3);
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
        const QVector3D n = QVector3D::crossProduct(t[i + 1] - t[i], t[i + 2] - t[i]);
        // Each triangle is made counter-clockwise seen from +z, which the callers rely on when
        // they draw it as a top face and reversed as a bottom face.
        if (n.z() < 0)
            std::swap(t[i + 1], t[i + 2]);
    }
    return std::move(st.out);
}

// ============================================================ materials

Material::Material() = default;

// Goes through operator=, which copies the image but not the GL texture name or its context, so a
// copy uploads its own texture the first time it is drawn.
Material::Material(const Material &o)
{
    *this = o;
}

Material &Material::operator=(const Material &o)
{
    if (this == &o)
        return *this;
    Ambient = o.Ambient;
    Diffuse = o.Diffuse;
    Specular = o.Specular;
    Emission = o.Emission;
    Shininess = o.Shininess;
    Blending = o.Blending;
    TextureEnabled = o.TextureEnabled;
    Mode = o.Mode;
    Minification = o.Minification;
    Alpha = o.Alpha;
    m_image = o.m_image;
    // Bumping the version makes a texture already uploaded for this material be refreshed with the
    // new image.
    ++m_imageVersion;
    return *this;
}

Material::~Material()
{
    // Frees the texture at once when its context is current, otherwise queues it for that context.
    GLResources::DeleteTexture(m_texContext, m_texId);
}

void Material::SetTextureImage(const QImage &image)
{
    m_image = image;
    ++m_imageVersion;
}

void Material::NotifyImageChanged()
{
    ++m_imageVersion;
}

bool Material::LoadTextureImage(const QString &fileName)
{
    QFile file;
    // OpenRegularFile reports failure by returning a non-empty string; on any failure the current
    // image stays as it is.
    if (!OpenRegularFile(fileName, file).isEmpty())
        return false;
    QImageReader reader(&file);
    // Orientation stored in the file is not applied, so the pixels are used exactly as they are
    // stored.
    reader.setAutoTransform(false);
    QImage img = reader.read();
    if (img.isNull())
        return false;
    SetTextureImage(img);
    return true;
}

static GLint GLFilter(MinFilter f)
{
    switch (f) {
    case MinFilter::Nearest: return GL_NEAREST;
    case MinFilter::Linear: return GL_LINEAR;
    case MinFilter::NearestMipmapNearest: return GL_NEAREST_MIPMAP_NEAREST;
    case MinFilter::LinearMipmapNearest: return GL_LINEAR_MIPMAP_NEAREST;
    case MinFilter::NearestMipmapLinear: return GL_NEAREST_MIPMAP_LINEAR;
    case MinFilter::LinearMipmapLinear: return GL_LINEAR_MIPMAP_LINEAR;
    }
    return GL_LINEAR;
}

// Uploads the image lazily for the context of ctx, which must be current; the existing texture is
// reused when it belongs to this context and the image version, filter and alpha mode match the
// last upload, and a null image gives 0.
unsigned Material::TextureFor(RenderContext &ctx) const
{
    if (m_image.isNull())
        return 0;
    const bool sameContext = m_texId && m_texContext == ctx.Serial;
    if (sameContext && m_uploadedVersion == m_imageVersion && m_uploadedFilter == Minification &&
        m_uploadedAlpha == Alpha)
        return m_texId;
    // A texture name is valid in one context only, so drawing in another context frees or queues
    // the old name and creates a new one there.
    if (!sameContext) {
        GLResources::DeleteTexture(m_texContext, m_texId);
        GLuint id = 0;
        glGenTextures(1, &id);
        m_texId = id;
        m_texContext = ctx.Serial;
    }
    QImage img = m_image.convertToFormat(QImage::Format_RGBA8888);
    // 2048 is kept if the query does not write a value.
    GLint maxSize = 2048;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    // Each side is clamped on its own, so the aspect ratio is not kept: 4096x1024 with a limit of
    // 2048 becomes 2048x1024.
    if (img.width() > maxSize || img.height() > maxSize)
        img = img.scaled(std::min(img.width(), int(maxSize)), std::min(img.height(), int(maxSize)),
                         Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // In RGBA8888 p[3] is alpha; Opaque forces it to 255 and the other mode makes only pure black
    // pixels fully transparent, as a colour key.
    if (Alpha != ImageAlpha::FromImage) {
        for (int y = 0; y < img.height(); ++y) {
            uchar *p = img.scanLine(y);
            for (int x = 0; x < img.width(); ++x, p += 4) {
                if (Alpha == ImageAlpha::Opaque)
                    p[3] = 255;
                else
                    p[3] = (p[0] == 0 && p[1] == 0 && p[2] == 0) ? 0 : 255;
            }
        }
    }
    // Texture row 0 is the bottom of the picture.
    img = img.mirrored(false, true);
    glBindTexture(GL_TEXTURE_2D, m_texId);
    // Rows of 4-byte RGBA pixels are always 4-byte aligned, which matches this unpack alignment.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    const GLint filter = GLFilter(Minification);
    // Only the mipmap filters need lower levels, which GL_GENERATE_MIPMAP builds when the image is
    // uploaded below.
    const bool mip = filter != GL_NEAREST && filter != GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, mip ? GL_TRUE : GL_FALSE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, img.width(), img.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 img.constBits());
    m_uploadedVersion = m_imageVersion;
    m_uploadedFilter = Minification;
    m_uploadedAlpha = Alpha;
    return m_texId;
}

// Sets lighting, material colours, blending and texturing for drawing, and does nothing in select
// mode; glColor is also set from Diffuse so unlit drawing shows the same colour.
void Material::Apply(RenderContext &ctx) const
{
    if (ctx.RenderMode == RenderContext::Select)
        return;
    if (ctx.Lighting)
        glEnable(GL_LIGHTING);
    else
        glDisable(GL_LIGHTING);
    glDisable(GL_COLOR_MATERIAL);
    auto set = [](GLenum what, const QVector4D &c) {
        const GLfloat v[4] = {c.x(), c.y(), c.z(), c.w()};
        glMaterialfv(GL_FRONT_AND_BACK, what, v);
    };
    set(GL_AMBIENT, Ambient);
    set(GL_DIFFUSE, Diffuse);
    set(GL_SPECULAR, Specular);
    set(GL_EMISSION, Emission);
    // GL accepts shininess only in 0..128.
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::clamp(Shininess, 0.0f, 128.0f));
    glColor4f(Diffuse[0], Diffuse[1], Diffuse[2], Diffuse[3]);
    switch (Blending) {
    case BlendingMode::Opaque:
        glDisable(GL_BLEND);
        glDisable(GL_ALPHA_TEST);
        glDepthMask(GL_TRUE);
        break;
    // Transparency keeps depth writes and uses an alpha test to drop fully transparent fragments,
    // so colour-keyed holes neither draw nor hide what is behind them.
    case BlendingMode::Transparency:
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(GL_GREATER, 0.0f);
        glDepthMask(GL_TRUE);
        break;
    case BlendingMode::Additive:
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        glDisable(GL_ALPHA_TEST);
        // Additive surfaces do not write depth, so they never hide later geometry.
        glDepthMask(GL_FALSE);
        break;
    }
    // A material with TextureEnabled but no image gets 0 from TextureFor and is drawn untextured.
    const unsigned tex = TextureEnabled ? TextureFor(ctx) : 0;
    if (tex) {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, tex);
        const GLint mode = Mode == TextureMode::Decal ? GL_DECAL
                         : Mode == TextureMode::Replace ? GL_REPLACE : GL_MODULATE;
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, mode);
    } else {
        glDisable(GL_TEXTURE_2D);
    }
}

// Turns off texturing, blending and the alpha test and restores depth writes that Apply may have
// left changed; select mode never set them.
void Material::Unapply(RenderContext &ctx)
{
    if (ctx.RenderMode == RenderContext::Select)
        return;
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    glDepthMask(GL_TRUE);
}

// ------------------------------------------------------ material library

LibMaterial *MaterialLibrary::Add(const QString &name)
{
    // Names match regardless of case, so an existing name returns that material, while an empty
    // name always adds a new entry.
    if (LibMaterial *m = Find(name); m && !name.isEmpty())
        return m;
    auto m = std::make_unique<LibMaterial>();
    m->Name = name;
    m->Owner = this;
    m_items.push_back(std::move(m));
    return m_items.back().get();
}

// Tries the name as given under folder first, then scans that directory for a file name equal to
// it regardless of case; an empty name or no match gives an empty string.
static QString FindIgnoringCase(const QString &folder, const QString &name)
{
    if (name.isEmpty())
        return {};
    const QString direct = folder.isEmpty() ? name : QDir(folder).filePath(name);
    if (QFileInfo::exists(direct))
        return direct;
    const QFileInfo fi(direct);
    QDir dir(fi.absolutePath());
    const QStringList entries = dir.entryList(QDir::Files);
    for (const QString &e : entries)
        if (e.compare(fi.fileName(), Qt::CaseInsensitive) == 0)
            return dir.filePath(e);
    return {};
}

LibMaterial *MaterialLibrary::AddTextureMaterial(const QString &name, const QString &fileName)
{
    // Always appends a new material, even when the name already exists, and leaves it without an
    // image when the file is not found or fails to load.
    auto owned = std::make_unique<LibMaterial>();
    LibMaterial *m = owned.get();
    m->Name = name;
    m->Owner = this;
    m_items.push_back(std::move(owned));
    // Relative names are resolved against TexturePath, matching the file name regardless of case.
    const QString path = QFileInfo(fileName).isAbsolute() ? fileName : FindIgnoringCase(TexturePath, fileName);
    if (!path.isEmpty())
        m->LoadTextureImage(path);
    // Texturing is switched on and Decal mode set even if no image was loaded.
    m->TextureEnabled = true;
    m->Mode = TextureMode::Decal;
    return m;
}

LibMaterial *MaterialLibrary::Find(const QString &name) const
{
    // Case-insensitive; with duplicate names the first one added wins.
    for (const auto &m : m_items)
        if (m->Name.compare(name, Qt::CaseInsensitive) == 0)
            return m.get();
    return nullptr;
}

int MaterialLibrary::IndexOf(const QString &name) const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i]->Name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

LibMaterial *MaterialLibrary::At(int index) const
{
    // An index out of range gives null instead of failing.
    return index >= 0 && index < Count() ? m_items[size_t(index)].get() : nullptr;
}

void MaterialLibrary::Clear()
{
    // Nodes refer to library materials by name and look them up on every use, so after clearing
    // they fall back to their own material.
    m_items.clear();
}

// ================================================================ nodes

Node::Node() = default;

Node::~Node()
{
    // Children are destroyed first, each notifying the scene, then this node's list is freed or
    // queued for its context.
    m_children.clear();
    ReleaseList();
    if (m_scene)
        m_scene->NotifyChange();
}

Node *Node::Child(int index) const
{
    return index >= 0 && index < Count() ? m_children[size_t(index)].get() : nullptr;
}

int Node::IndexOfChild(const Node *child) const
{
    for (size_t i = 0; i < m_children.size(); ++i)
        if (m_children[i].get() == child)
            return int(i);
    return -1;
}

// Takes ownership of child and makes it the last child; a null child gives null, and the subtree
// takes on this node's scene.
Node *Node::AddChild(std::unique_ptr<Node> child)
{
    if (!child)
        return nullptr;
    Node *raw = child.get();
    // A node that still has a parent is removed from that parent's list and that parent's
    // unique_ptr is released, so the pointer passed in becomes the only owner.
    if (raw->m_parent) {
        auto own = raw->m_parent->TakeChild(raw);
        own.release();
    }
    raw->m_parent = this;
    m_children.push_back(std::move(child));
    raw->SetScene(m_scene);
    NotifyChange();
    return raw;
}

std::unique_ptr<Node> Node::TakeChild(Node *child)
{
    // Hands back ownership and detaches the child's whole subtree from the scene; null is returned
    // when child is not a direct child.
    for (auto it = m_children.begin(); it != m_children.end(); ++it)
        if (it->get() == child) {
            std::unique_ptr<Node> own = std::move(*it);
            m_children.erase(it);
            own->m_parent = nullptr;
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

// Swaps the children out first so m_children is already empty while their destructors run and
// notify the scene, then notifies once more for the removal.
void Node::DeleteChildren()
{
    if (m_children.empty())
        return;
    std::vector<std::unique_ptr<Node>> old;
    old.swap(m_children);
    for (auto &c : old)
        c->m_parent = nullptr;
    old.clear();
    NotifyChange();
}

Scene *Node::OwnerScene() const
{
    return m_scene;
}

// Recursive, so a whole subtree always shares one scene pointer.
void Node::SetScene(Scene *scene)
{
    m_scene = scene;
    for (auto &c : m_children)
        c->SetScene(scene);
}

void Node::SetPosition(const QVector3D &p)
{
    if (p == m_position)
        return;
    m_position = p;
    NotifyChange();
}

// The angles are only recomputed when up is nearly vertical: turn comes from the direction's x and
// z, so direction (1,0,0) gives 90 degrees, and pitch and roll are reset; otherwise the stored
// angles are kept.
void Node::AnglesFromVectors()
{
    if (std::fabs(m_up.y()) > 0.9999f) {
        m_turn = qRadiansToDegrees(std::atan2(m_direction.x(), m_direction.z()));
        m_pitch = 0;
        m_roll = 0;
    }
}

void Node::SetDirection(const QVector3D &d)
{
    // A null vector has no direction, so it is ignored and the current direction stays.
    if (d.isNull())
        return;
    m_direction = d.normalized();
    AnglesFromVectors();
    NotifyChange();
}

void Node::SetUp(const QVector3D &u)
{
    if (u.isNull())
        return;
    m_up = u.normalized();
    AnglesFromVectors();
    NotifyChange();
}

void Node::SetScale(const QVector3D &s)
{
    m_scale = s;
    NotifyChange();
}

// Angles are kept as running totals, and only the difference from the stored turn rotates the
// direction about the current up; going from 30 to 45 turns by 15 degrees.
void Node::SetTurnAngle(float degrees)
{
    const float delta = degrees - m_turn;
    if (delta == 0.0f)
        return;
    const float a = qDegreesToRadians(delta);
    m_direction = RotateVector(m_direction, m_up, a).normalized();
    m_turn = degrees;
    NotifyChange();
}

void Node::SetPitchAngle(float degrees)
{
    const float delta = degrees - m_pitch;
    if (delta == 0.0f)
        return;
    // The pitch axis is the node's current right vector, up × direction, and both direction and up
    // turn around it so they stay perpendicular.
    const QVector3D right = QVector3D::crossProduct(m_up, m_direction).normalized();
    const float a = -qDegreesToRadians(delta);
    m_direction = RotateVector(m_direction, right, a).normalized();
    m_up = RotateVector(m_up, right, a).normalized();
    m_pitch = degrees;
    NotifyChange();
}

void Node::SetRollAngle(float degrees)
{
    const float delta = degrees - m_roll;
    if (delta == 0.0f)
        return;
    // Roll turns only the up vector around the direction.
    const float a = qDegreesToRadians(delta);
    m_up = RotateVector(m_up, m_direction, a).normalized();
    m_roll = degrees;
    NotifyChange();
}

void Node::ResetRotations()
{
    m_direction = QVector3D(0, 0, 1);
    m_up = QVector3D(0, 1, 0);
    m_turn = m_pitch = m_roll = 0;
    NotifyChange();
}

// Builds the basis from z = direction, x = up × z and y = z × x, so x, y and z are orthonormal
// even when up is not exactly perpendicular; the default direction (0,0,1) and up (0,1,0) give no
// rotation.
QMatrix4x4 Node::LocalMatrix() const
{
    QVector3D z = m_direction.normalized();
    QVector3D x = QVector3D::crossProduct(m_up, z);
    if (x.lengthSquared() < 1e-12f) {
        // Up along the direction: any perpendicular will do.
        x = QVector3D::crossProduct(std::fabs(z.y()) < 0.9f ? QVector3D(0, 1, 0) : QVector3D(1, 0, 0), z);
    }
    x.normalize();
    const QVector3D y = QVector3D::crossProduct(z, x);
    // QMatrix4x4 takes its values row by row here, so x, y and z scaled by m_scale become the
    // columns and the position the translation column.
    QMatrix4x4 m(x.x() * m_scale.x(), y.x() * m_scale.y(), z.x() * m_scale.z(), m_position.x(),
                 x.y() * m_scale.x(), y.y() * m_scale.y(), z.y() * m_scale.z(), m_position.y(),
                 x.z() * m_scale.x(), y.z() * m_scale.y(), z.z() * m_scale.z(), m_position.z(),
                 0, 0, 0, 1);
    return m;
}

QMatrix4x4 Node::AbsoluteMatrix() const
{
    // Parents' local matrices are multiplied on the left while walking up, so the root's matrix is
    // outermost.
    QMatrix4x4 m = LocalMatrix();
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
    // A library material found by name, regardless of case, wins over the node's own material; an
    // empty name or no match uses the own material.
    if (m_library && !m_libMaterialName.isEmpty())
        if (const LibMaterial *m = m_library->Find(m_libMaterialName))
            return *m;
    return m_material;
}

QVector3D Node::AxisAlignedDimensions() const
{
    // The base node has no geometry of its own, so it reports zero half extents.
    return QVector3D(0, 0, 0);
}

// Gives the box in this node's own coordinates: its own geometry centred on the origin, with zero
// extents adding nothing, plus each visible child's box mapped through that child's local matrix.
AABB Node::BoundingBox(bool includeChildren) const
{
    AABB box;
    const QVector3D half = AxisAlignedDimensions();
    if (!half.isNull())
        box = AABB::FromHalfExtents(QVector3D(0, 0, 0), half);
    if (includeChildren)
        for (const auto &c : m_children)
            if (c->Visible())
                box.Add(c->BoundingBox(true).Transformed(c->LocalMatrix()));
    return box;
}

// Inside a scene the batching count lives on the scene; a detached node counts its own nesting
// instead.
void Node::BeginUpdate()
{
    if (m_scene)
        m_scene->BeginUpdate();
    else
        ++m_pendingUpdates;
}

void Node::EndUpdate()
{
    // A local count is paid off first, and its notification reaches nothing while the node has no
    // scene; only without a local count is the call passed on to the scene.
    if (m_pendingUpdates > 0) {
        --m_pendingUpdates;
        NotifyChange();
    } else if (m_scene) {
        m_scene->EndUpdate();
    }
}

void Node::NotifyChange()
{
    if (m_scene)
        m_scene->NotifyChange();
}

// Marks the compiled list stale so the next DrawOwn recompiles it from BuildList.
void Node::StructureChanged()
{
    m_listValid = false;
    NotifyChange();
}

void Node::ReleaseList()
{
    GLResources::DeleteList(m_listContext, m_list);
    m_list = 0;
    m_listContext = 0;
    m_listValid = false;
}

void Node::Render(RenderContext &ctx)
{
    if (!m_visible)
        return;
    // In select mode a non-pickable node at top level is skipped with its whole subtree; inside a
    // proxy's master (ProxyDepth > 0) the Pickable flag is ignored.
    if (ctx.RenderMode == RenderContext::Select && ctx.ProxyDepth == 0 && !Pickable)
        return;
    glPushMatrix();
    glMultMatrixf(LocalMatrix().constData());
    // The GL name is the 1-based position in ctx.Names, which PickedObject maps back to this node;
    // name 0 stays the empty base.
    if (ctx.RenderMode == RenderContext::Select && ctx.ProxyDepth == 0 && ctx.Names) {
        ctx.Names->push_back(this);
        glLoadName(GLuint(ctx.Names->size()));
    }
    RenderContents(ctx);
    glPopMatrix();
}

void Node::RenderContents(RenderContext &ctx)
{
    // Own geometry is drawn under the material first; children follow under this node's matrix and
    // set their own materials.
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

// Dynamic nodes emit their geometry directly on every draw; others compile BuildList into a
// display list that belongs to the context in ctx.Serial.
void Node::DrawOwn(RenderContext &ctx)
{
    if (IsDynamic()) {
        BuildList(ctx);
        return;
    }
    if (!m_listValid || m_listContext != ctx.Serial || !m_list) {
        // A list from another context cannot be called here, so it is freed or queued and a new
        // name is made for this context.
        if (m_listContext != ctx.Serial || !m_list) {
            ReleaseList();
            m_list = glGenLists(1);
            m_listContext = ctx.Serial;
        }
        // glGenLists returns 0 on failure, in which case nothing is drawn.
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
    // Reports no geometry of its own.
    return QVector3D(0, 0, 0);
}

// ---------------------------------------------------------------- plane

void Plane::SetWidth(float w)
{
    m_width = w;
    StructureChanged();
}

void Plane::SetHeight(float h)
{
    m_height = h;
    StructureChanged();
}

QVector3D Plane::AxisAlignedDimensions() const
{
    return QVector3D(m_width * 0.5f, m_height * 0.5f, 0.0f);
}

// One quad of width by height centred on the origin in the z = 0 plane, facing +z, with texture
// coordinates 0..1 across it.
void Plane::BuildList(RenderContext &)
{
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
    m_parts = parts;
    StructureChanged();
}

QVector3D Cube::AxisAlignedDimensions() const
{
    return QVector3D(m_width * 0.5f, m_height * 0.5f, m_depth * 0.5f);
}

void Cube::BuildList(RenderContext &)
{
    // Each face bit in m_parts adds one quad, wound counter-clockwise seen from outside with its
    // outward normal and 0..1 texture coordinates.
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
    if (m_parts & Bottom) {
        glNormal3f(0, -1, 0);
        glTexCoord2f(0, 0); glVertex3f(-x, -y, -z);
        glTexCoord2f(1, 0); glVertex3f(x, -y, -z);
        glTexCoord2f(1, 1); glVertex3f(x, -y, z);
        glTexCoord2f(0, 1); glVertex3f(-x, -y, z);
    }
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

// ----------------------------------------------------------- tile plane

void TilePlane::SetTile(int x, int y, int materialIndex)
{
    // Linear search over the tiles; an existing cell gets the new material index, otherwise a new
    // cell is appended.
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
    // Cells never set report 0.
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

// Each tile with a material index above 0 covers the unit square from (x, y) to (x + 1, y + 1) at
// z = 0; tiles with 0 or less count as empty.
AABB TilePlane::BoundingBox(bool includeChildren) const
{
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

// Left empty because BuildList applies a material per tile.
void TilePlane::ApplyMaterial(RenderContext &) {}

TilePlane::~TilePlane()
{
    GLResources::DeleteList(m_quadContext, m_quadList);
}

// Draws each used tile by calling one shared unit quad, compiled once per context into its own
// list apart from the node's list; in draw mode each tile first applies the library material at
// its index, falling back to the own material when there is none.
void TilePlane::BuildList(RenderContext &ctx)
{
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
    for (const auto &t : m_tiles) {
        if (t.material <= 0)
            continue;
        if (ctx.RenderMode == RenderContext::Draw) {
            if (const LibMaterial *m = Library() ? Library()->At(t.material) : nullptr)
                m->Apply(ctx);
            else
                OwnMaterial().Apply(ctx);
        }
        glPushMatrix();
        glTranslatef(float(t.x), float(t.y), 0);
        glCallList(m_quadList);
        glPopMatrix();
        // Polygons counts one quad per drawn tile.
        ++ctx.Polygons;
    }
}

// ---------------------------------------------------------------- lines

void Lines::SetNodes(const std::vector<QVector3D> &nodes)
{
    Nodes = nodes;
    StructureChanged();
}

QVector3D Lines::AxisAlignedDimensions() const
{
    const AABB b = BoundingBox(false);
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

// Lines are drawn unlit and untextured in a plain colour; antialiasing uses line smoothing with
// alpha blending, and nothing is set in select mode.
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
    // Segments treats each pair of nodes as a separate line; otherwise all nodes form one
    // connected strip.
    glBegin(Segments ? GL_LINES : GL_LINE_STRIP);
    for (const auto &p : Nodes)
        glVertex3f(p.x(), p.y(), p.z());
    glEnd();
}

void LineGrid::SetRanges(float xMin, float xMax, float xStep, float yMin, float yMax, float yStep)
{
    XMin = xMin; XMax = xMax; XStep = xStep;
    YMin = yMin; YMax = yMax; YStep = yStep;
    StructureChanged();
}

QVector3D LineGrid::AxisAlignedDimensions() const
{
    return BoundingBox(false).HalfExtents();
}

AABB LineGrid::BoundingBox(bool includeChildren) const
{
    AABB box;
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

// Draws lines at XMin + k * step up to XMax, with a tolerance of a thousandth of a step so float
// rounding does not drop the last line: XMin 0, XMax 1 and step 0.25 give five lines. A step of 0
// or less draws none in that direction, and k stops after 100000.
void LineGrid::BuildList(RenderContext &)
{
    glBegin(GL_LINES);
    if (XStep > 0)
        for (int k = 0;; ++k) {
            const float x = XMin + float(k) * XStep;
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
    // GLU builds the disk with smooth normals and generated texture coordinates; slices are raised
    // to at least 3 and loops to at least 1.
    GLUquadric *q = gluNewQuadric();
    if (!q)
        return;
    gluQuadricNormals(q, GLU_SMOOTH);
    gluQuadricTexture(q, GL_TRUE);
    gluDisk(q, InnerRadius, OuterRadius, std::max(Slices, 3), std::max(Loops, 1));
    gluDeleteQuadric(q);
}

// ------------------------------------------------------------- sky dome

void SkyDome::ApplyMaterial(RenderContext &ctx)
{
    // The dome is drawn unlit and untextured with its per-vertex colours.
    if (ctx.RenderMode == RenderContext::Select)
        return;
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
}

void SkyDome::Render(RenderContext &ctx)
{
    // Drawn only in the sky pass and never during picking; it has no name of its own.
    if (!ctx.SkyPass || !Visible() || ctx.RenderMode == RenderContext::Select)
        return;
    // Around the eye, behind everything: no depth test, no depth writes.
    glPushMatrix();
    // Removing the translation keeps the dome centred on the eye, and loading this matrix replaces
    // the modelview, so neither this node's nor its parents' transforms apply and its children are
    // not drawn.
    QMatrix4x4 view = ctx.View;
    view.setColumn(3, QVector4D(0, 0, 0, 1));
    glLoadMatrixf(view.constData());
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    ApplyMaterial(ctx);
    DrawOwn(ctx);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glPopMatrix();
}

// Each band spreads its stacks evenly between its start and stop elevations, blending colour from
// start to stop: a band from 0 to 90 degrees with 3 stacks has rings at 0, 30, 60 and 90.
void SkyDome::BuildList(RenderContext &)
{
    const float r = 10.0f;
    for (const Band &b : Bands) {
        const int stacks = std::max(b.Stacks, 1), slices = std::max(b.Slices, 3);
        for (int s = 0; s < stacks; ++s) {
            const float t0 = float(s) / float(stacks), t1 = float(s + 1) / float(stacks);
            const float e0 = qDegreesToRadians(b.StartAngle + (b.StopAngle - b.StartAngle) * t0);
            const float e1 = qDegreesToRadians(b.StartAngle + (b.StopAngle - b.StartAngle) * t1);
            const QVector4D c0 = b.StartColor + (b.StopColor - b.StartColor) * t0;
            const QVector4D c1 = b.StartColor + (b.StopColor - b.StartColor) * t1;
            glBegin(GL_QUAD_STRIP);
            // Going to slices inclusive repeats the first column so the strip closes its seam.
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
    AABB box;
    for (const auto &p : Contour) {
        box.Add(QVector3D(p.x(), p.y(), 0));
        box.Add(QVector3D(p.x(), p.y(), Height));
    }
    if (includeChildren)
        box.Add(Node::BoundingBox(true));
    return box;
}

// The shoelace sum gives twice the signed area, positive for a counter-clockwise contour; sign
// then flips both normals and quad order so side walls face outward and are counter-clockwise seen
// from outside.
void ExtrusionSolid::BuildList(RenderContext &)
{
    const size_t n = Contour.size();
    if (n < 3)
        return;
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
            // For the square (0,0),(1,0),(1,1),(0,1) the area sum is 2, so sign is +1, and the
            // edge from (0,0) to (1,0) gets the outward normal (0,-1).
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
        // The tessellated triangles are counter-clockwise from +z, so the top cap at Height uses
        // them as they are, and the bottom cap reverses each one to face -z; texture coordinates
        // are the x and y values.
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
    // Flat in z = 0, so only x and y extents are reported, taken around the origin.
    const AABB b = BoundingBox(false);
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
    // Odd winding turns inner contours into holes; DrawBack adds each triangle a second time
    // reversed, facing -z, so the shape also shows from below.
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

// ---------------------------------------------------------------- proxy

Proxy::Proxy(Node *master) : m_master(master) {}

void Proxy::SetMaster(Node *master)
{
    // The proxy only points at its master; the master's lifetime is managed elsewhere.
    m_master = master;
    NotifyChange();
}

QVector3D Proxy::AxisAlignedDimensions() const
{
    return m_master ? m_master->AxisAlignedDimensions() : QVector3D();
}

// Reports the master's box, in the master's own coordinates, plus this proxy's own children when
// includeChildren is set.
AABB Proxy::BoundingBox(bool includeChildren) const
{
    AABB box;
    if (m_master)
        box = m_master->BoundingBox(includeChildren);
    if (includeChildren)
        box.Add(Node::BoundingBox(true));
    return box;
}

// Draws the master's own geometry and children under the proxy's matrix instead of the master's;
// raising ProxyDepth stops nodes inside the master from adding names or being skipped as
// non-pickable, so a pick anywhere on the copy reports the proxy.
void Proxy::Render(RenderContext &ctx)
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
    if (m_master) {
        ++ctx.ProxyDepth;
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
    Shining = on;
    NotifyChange();
}

QVector3D Camera::TargetPosition() const
{
    // Without a target object the camera aims at the point one unit along its own +z axis in world
    // space.
    if (TargetObject)
        return TargetObject->AbsolutePosition();
    const QMatrix4x4 m = AbsoluteMatrix();
    return m.map(QVector3D(0, 0, 0)) + m.mapVector(QVector3D(0, 0, 1)).normalized();
}

// Builds a look-at matrix from the camera's world position, towards the target object or along its
// own +z axis; a null direction falls back to -z, and an up parallel to the direction is replaced
// so lookAt stays well defined.
QMatrix4x4 Camera::ViewMatrix() const
{
    const QMatrix4x4 abs = AbsoluteMatrix();
    const QVector3D eye = abs.map(QVector3D(0, 0, 0));
    QVector3D up = abs.mapVector(QVector3D(0, 1, 0)).normalized();
    QVector3D dir;
    if (TargetObject)
        dir = (TargetObject->AbsolutePosition() - eye);
    else
        dir = abs.mapVector(QVector3D(0, 0, 1));
    if (dir.isNull())
        dir = QVector3D(0, 0, -1);
    dir.normalize();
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
    return cam.Parent() ? cam.Parent()->InvAbsoluteMatrix().map(t) : t;
}

void Camera::AdjustDistanceToTarget(float factor)
{
    const QVector3D t = TargetInParent(*this);
    SetPosition(t + (Position() - t) * factor);
}

// Orbits the target: pitches the offset about its horizontal right axis, keeps the elevation
// within 89.9 degrees so the camera never crosses straight over or under the target, then turns it
// about the vertical axis; a camera sitting on the target does not move.
void Camera::MoveAroundTarget(float pitchDegrees, float turnDegrees)
{
    const QVector3D t = TargetInParent(*this);
    QVector3D v = Position() - t;
    const float len = v.length();
    if (len <= 0)
        return;
    const QVector3D worldUp(0, 1, 0);
    QVector3D right = QVector3D::crossProduct(-v, worldUp);
    if (right.lengthSquared() < 1e-12f)
        right = QVector3D(1, 0, 0);
    QVector3D p = RotateVector(v, right, qDegreesToRadians(pitchDegrees));
    const float limit = qDegreesToRadians(89.9f);
    const float elev = std::asin(std::clamp(p.y() / len, -1.0f, 1.0f));
    // Past the limit, the offset is rebuilt at the limit elevation with the same length, keeping
    // its horizontal heading or, when that vanishes, the previous heading or +z.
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
    p = RotateVector(p, worldUp, qDegreesToRadians(turnDegrees));
    SetPosition(t + p);
}

// ================================================================ scene

Scene::Scene() : m_root(std::make_unique<DummyCube>())
{
    // The root is a DummyCube with no geometry; giving it this scene lets every node added below
    // it inherit the scene.
    m_root->Name = QStringLiteral("root");
    m_root->SetScene(this);
}

// Viewers still attached get their scene and camera pointers cleared so they stop using this
// scene; the root is detached before it is destroyed so node destructors no longer notify it.
Scene::~Scene()
{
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
    // Updates nest; only the outermost EndUpdate sends a notification, and only when a change
    // arrived meanwhile. An EndUpdate with no open update is ignored.
    if (m_updateCount > 0 && --m_updateCount == 0 && m_pending) {
        m_pending = false;
        NotifyChange();
    }
}

void Scene::NotifyChange()
{
    // While an update is open the change is only recorded; otherwise the change count rises and
    // every viewer is told.
    if (m_updateCount > 0) {
        m_pending = true;
        return;
    }
    ++m_changeCount;
    for (SceneViewer *v : m_viewers)
        v->SceneChanged();
}

static void CollectLightsOf(Node *n, std::vector<Light *> &out)
{
    // A hidden node hides its whole subtree, so lights below a hidden parent are not collected.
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
    // Adding the same viewer twice keeps one entry.
    if (std::find(m_viewers.begin(), m_viewers.end(), v) == m_viewers.end())
        m_viewers.push_back(v);
}

void Scene::RemoveViewer(SceneViewer *v)
{
    m_viewers.erase(std::remove(m_viewers.begin(), m_viewers.end(), v), m_viewers.end());
}

} // namespace kscene
