#include "platform/scene/kivo_firstdraws.h"

#include "platform/scene/kivo_driverload.h"
#include "platform/scene/kivo_multisample.h"
#include "platform/scene/kivo_viewer.h"
#include "platform/system/kivo_pool.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QThread>

#include <GL/gl.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>

#ifndef GL_GENERATE_MIPMAP
#define GL_GENERATE_MIPMAP 0x8191
#endif
#ifndef GL_BGRA
#define GL_BGRA 0x80E1
#endif

namespace kscene {

namespace {

// The framebuffer the kinds are drawn into: a few pixels, a side that is
// no power of two as the view's (the resolve's code depends on it).
constexpr int Side = 3;

// Whether the driver keeps what it compiles on disk, where the helpers'
// contexts can hand it to the viewer's (Mesa's switch; on by default).
bool DriverKeepsDiskCache()
{
    for (const char *name : {"MESA_SHADER_CACHE_DISABLE", "MESA_GLSL_CACHE_DISABLE"}) {
        const QByteArray v = qgetenv(name).trimmed().toLower();
        if (v == "1" || v == "true" || v == "yes" || v == "y")
            return false;
    }
    return true;
}

// A mat's or the robot's texture as the materials make one: RGBA from BGRA
// bytes, every mip level given, of a power-of-two size.
GLuint MaterialTexture(GLenum minification)
{
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_FALSE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GLint(minification));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    const std::vector<unsigned char> texels(16 * 16 * 4, 0x80);
    for (int level = 0, side = 16; side >= 1; ++level, side /= 2)
        glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA, side, side, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels.data());
    glEnable(GL_TEXTURE_2D);
    return id;
}

void LitMaterial(float specular)
{
    const GLfloat ambient[4] = {0.2f, 0.2f, 0.2f, 1}, diffuse[4] = {0.8f, 0.8f, 0.8f, 1},
                  spec[4] = {specular, specular, specular, 1}, none[4] = {0, 0, 0, 1};
    glEnable(GL_LIGHTING);
    glDisable(GL_COLOR_MATERIAL);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, spec);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, none);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 20);
    glColor4f(0.8f, 0.8f, 0.8f, 1);
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    glDepthMask(GL_TRUE);
}

// A quad over the framebuffer as the shapes' lists hold one: a normal and
// texture coordinates at every corner.
GLuint QuadList()
{
    const GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    glBegin(GL_QUADS);
    glNormal3f(0, 0, 1);
    glTexCoord2f(0, 0); glVertex3f(-1, -1, 0);
    glTexCoord2f(1, 0); glVertex3f(1, -1, 0);
    glTexCoord2f(1, 1); glVertex3f(1, 1, 0);
    glTexCoord2f(0, 1); glVertex3f(-1, 1, 0);
    glEnd();
    glEndList();
    return list;
}

// A triangle over the framebuffer as the meshes draw theirs: interleaved
// position, normal and texture coordinates in a buffer, 32-bit indices.
void DrawMesh(QOpenGLFunctions *f)
{
    // As many triangles as a part of the robot: the driver draws long
    // index lists in parts.
    std::vector<GLfloat> vertices;
    std::vector<GLuint> indices;
    for (int i = 0; i < 2000; ++i) {
        const GLfloat x = -1 + GLfloat(i % 40) * 0.05f, y = -1 + GLfloat(i / 40) * 0.04f;
        for (const GLfloat v : {x, y, 0.0f, 0.0f, 0.0f, 1.0f, x, y})
            vertices.push_back(v);
    }
    for (GLuint i = 0; i + 41 < 2000; ++i)
        for (const GLuint k : {i, i + 1, i + 41})
            indices.push_back(k);
    GLuint buffers[2] = {0, 0};
    f->glGenBuffers(2, buffers);
    f->glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    f->glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(GLfloat)), vertices.data(), GL_STATIC_DRAW);
    f->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    f->glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(GLuint)), indices.data(),
                    GL_STATIC_DRAW);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(3, GL_FLOAT, 32, nullptr);
    glNormalPointer(GL_FLOAT, 32, reinterpret_cast<const void *>(12));
    glTexCoordPointer(2, GL_FLOAT, 32, reinterpret_cast<const void *>(24));
    glDrawElements(GL_TRIANGLES, GLsizei(indices.size()), GL_UNSIGNED_INT, nullptr);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    f->glBindBuffer(GL_ARRAY_BUFFER, 0);
    f->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    f->glDeleteBuffers(2, buffers);
}

} // namespace

struct FirstDrawsAhead::TShared {
    enum class Slot { Queued, Running, Finished, Dropped };
    std::mutex Lock;
    std::condition_variable Changed;
    // The next kind the viewer's context takes, and the next a helper does.
    int Front = 0, Back = KindCount - 1;
    bool Helped[KindCount] = {};
    bool Drawn[KindCount] = {};
    std::vector<Slot> Slots;
};

void FirstDrawsAhead::Draw(QOpenGLContext *context, MultisampleTarget &target, int samples, Kind kind)
{
    QOpenGLFunctions *f = context->functions();
    const bool multisampled = target.Begin(context, QSize(Side, Side), samples);
    if (!multisampled)
        f->glBindFramebuffer(GL_FRAMEBUFFER, context->defaultFramebufferObject());
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    if (kind == Resolve) {
        // After a frame: the grid's smooth wide lines stay on.
        glEnable(GL_LINE_SMOOTH);
        glLineWidth(2);
        if (multisampled)
            target.Resolve(context->defaultFramebufferObject());
        glPopClientAttrib();
        glPopAttrib();
        f->glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return;
    }
    // The viewer's state for a frame (SceneViewer::DrawScene), lit by one
    // point light as the camera's.
    glViewport(0, 0, Side, Side);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_NORMALIZE);
    glShadeModel(GL_SMOOTH);
    glDisable(GL_CULL_FACE);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    const GLfloat position[4] = {0, 1, 1, 1};
    glEnable(GL_LIGHT0);
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glLightf(GL_LIGHT0, GL_SPOT_CUTOFF, 180);
    GLuint texture = 0, list = 0;
    switch (kind) {
    case Tiles:
        // TilePlane: lit, decal, a little behind its plane.
        list = QuadList();
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1, 1);
        LitMaterial(0);
        texture = MaterialTexture(GL_LINEAR_MIPMAP_NEAREST);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
        glCallList(list);
        break;
    case LitQuads:
        list = QuadList();
        LitMaterial(0);
        glDisable(GL_TEXTURE_2D);
        glCallList(list);
        break;
    case SmoothLines:
        // LineGrid, antialiased.
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_ALPHA_TEST);
        glDepthMask(GL_TRUE);
        glLineWidth(2);
        glEnable(GL_LINE_SMOOTH);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glColor4f(0.25f, 0.25f, 0.25f, 1);
        list = glGenLists(1);
        glNewList(list, GL_COMPILE);
        glBegin(GL_LINES);
        glVertex3f(-1, 0, 0);
        glVertex3f(1, 0, 0);
        glVertex3f(0, -1, 0);
        glVertex3f(0, 1, 0);
        glEnd();
        glEndList();
        glCallList(list);
        break;
    case LitMesh:
    case CulledMesh:
    case TexturedMesh:
        // FreeFormMesh after the grid (whose smooth wide lines stay on).
        glEnable(GL_LINE_SMOOTH);
        glLineWidth(2);
        LitMaterial(0.5f);
        if (kind == CulledMesh) {
            glCullFace(GL_BACK);
            glEnable(GL_CULL_FACE);
        }
        if (kind == TexturedMesh) {
            texture = MaterialTexture(GL_LINEAR_MIPMAP_LINEAR);
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        } else {
            glDisable(GL_TEXTURE_2D);
        }
        DrawMesh(f);
        break;
    default:
        break;
    }
    if (list)
        glDeleteLists(list, 1);
    if (texture) {
        glBindTexture(GL_TEXTURE_2D, 0);
        glDeleteTextures(1, &texture);
    }
    glPopClientAttrib();
    glPopAttrib();
    f->glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

namespace {
std::weak_ptr<FirstDrawsAhead> &Early()
{
    static std::weak_ptr<FirstDrawsAhead> early;
    return early;
}
} // namespace

std::shared_ptr<FirstDrawsAhead> FirstDrawsAhead::BeginEarly(int samples)
{
    auto draws = std::make_shared<FirstDrawsAhead>(samples);
    Early() = draws;
    return draws;
}

std::shared_ptr<FirstDrawsAhead> FirstDrawsAhead::Take(int samples)
{
    std::shared_ptr<FirstDrawsAhead> early = Early().lock();
    Early().reset();
    if (early && early->m_samples == samples)
        return early;
    return std::make_shared<FirstDrawsAhead>(samples);
}

FirstDrawsAhead::FirstDrawsAhead(int samples) : m_samples(samples), m_shared(std::make_shared<TShared>())
{
    // Beside the thread that makes the viewer's context and the window's
    // thread, one helper a core left (at least one), each with a context
    // of its own.
    const int helpers = DriverKeepsDiskCache() && samples > 1 && SceneViewer::MayShareGLBetweenThreads()
                            ? std::clamp(QThread::idealThreadCount() - 2, 1, int(KindCount) - 1)
                            : 0;
    m_shared->Slots.assign(size_t(helpers), TShared::Slot::Queued);
    for (int i = 0; i < helpers; ++i) {
        // The surface is made here, its native part on the helper (as the
        // viewer's own surface ahead).
        auto *surface = new QOffscreenSurface;
        surface->setFormat(SceneViewer::DefaultFormat(0));
        m_surfaces.push_back(surface);
        StartOnPool(
            [shared = m_shared, surface, samples, i] {
                {
                    std::lock_guard lock(shared->Lock);
                    if (shared->Slots[size_t(i)] != TShared::Slot::Queued)
                        return;
                    shared->Slots[size_t(i)] = shared->Front <= shared->Back ? TShared::Slot::Running
                                                                             : TShared::Slot::Finished;
                    if (shared->Slots[size_t(i)] == TShared::Slot::Finished) {
                        shared->Changed.notify_all();
                        return;
                    }
                }
                // Asked here: the driver may still be loading.
                if (GLXMakesPbuffers())
                    SceneViewer::CreateSurfaceOffThread(surface);
                {
                    auto context = std::make_unique<QOpenGLContext>();
                    context->setFormat(SceneViewer::DefaultFormat(0));
                    bool current;
                    {
                        const std::lock_guard turn(SceneViewer::ContextTurns());
                        current = surface->isValid() && context->create() && context->makeCurrent(surface);
                        if (current)
                            context->functions();
                    }
                    if (current) {
                        MultisampleTarget target;
                        for (;;) {
                            int kind;
                            {
                                std::lock_guard lock(shared->Lock);
                                if (shared->Front > shared->Back)
                                    break;
                                kind = shared->Back--;
                                shared->Helped[kind] = true;
                            }
                            Draw(context.get(), target, samples, Kind(kind));
                            std::lock_guard lock(shared->Lock);
                            shared->Drawn[kind] = true;
                            shared->Changed.notify_all();
                        }
                        target.Free();
                        context->doneCurrent();
                    }
                    const std::lock_guard turn(SceneViewer::ContextTurns());
                    context.reset();
                }
                std::lock_guard lock(shared->Lock);
                shared->Slots[size_t(i)] = TShared::Slot::Finished;
                shared->Changed.notify_all();
            },
            1);
    }
}

FirstDrawsAhead::~FirstDrawsAhead()
{
    {
        std::unique_lock lock(m_shared->Lock);
        for (auto &slot : m_shared->Slots)
            if (slot == TShared::Slot::Queued)
                slot = TShared::Slot::Dropped;
        m_shared->Changed.wait(lock, [this] {
            return std::none_of(m_shared->Slots.begin(), m_shared->Slots.end(),
                                [](TShared::Slot s) { return s == TShared::Slot::Running; });
        });
    }
    // No helper touches its surface now.
    for (QOffscreenSurface *surface : m_surfaces)
        delete surface;
}

void FirstDrawsAhead::DrawOnViewerContext(QOpenGLContext *context, MultisampleTarget &target)
{
    for (;;) {
        int kind;
        {
            std::lock_guard lock(m_shared->Lock);
            if (m_shared->Front > m_shared->Back)
                break;
            kind = m_shared->Front++;
        }
        Draw(context, target, m_samples, Kind(kind));
    }
    // The helpers' kinds once they are on disk: read there, not compiled.
    for (int kind = 0; kind < KindCount; ++kind) {
        {
            std::unique_lock lock(m_shared->Lock);
            if (!m_shared->Helped[kind])
                continue;
            m_shared->Changed.wait(lock, [&] { return m_shared->Drawn[kind]; });
        }
        Draw(context, target, m_samples, Kind(kind));
    }
}

} // namespace kscene
