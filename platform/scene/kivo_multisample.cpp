/*
 * Draws a scene into an offscreen multisampled framebuffer and resolves it into another
 * framebuffer, either by a blit (Renderbuffer kind) or by a shader that averages each pixel's
 * samples (Texture kind). Offered picks the kind once per context and preference, caps the sample
 * count at GL_MAX_SAMPLES and builds the resolve program. Begin then makes or remakes the
 * framebuffer for the frame's size, kind and samples, and Resolve writes the picture to the
 * target. StoreStill and RestoreStill copy colour, depth and stencil to and from a second
 * framebuffer of the same size and samples. The object binds itself to the first context that
 * succeeds, and GL objects are deleted only while that context is current.
 */
#include "platform/scene/kivo_multisample.h"

#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLShaderProgram>

#include <GL/gl.h>

#include <algorithm>

#ifndef GL_TEXTURE_2D_MULTISAMPLE
// Fallback enum names for GL headers that lack them.
#define GL_TEXTURE_2D_MULTISAMPLE 0x9100
#endif
#ifndef GL_MAX_SAMPLES
#define GL_MAX_SAMPLES 0x8D57
#endif
#ifndef GL_DEPTH24_STENCIL8
#define GL_DEPTH24_STENCIL8 0x88F0
#endif
#ifndef GL_DEPTH_STENCIL_ATTACHMENT
#define GL_DEPTH_STENCIL_ATTACHMENT 0x821A
#endif
#ifndef GL_CURRENT_PROGRAM
#define GL_CURRENT_PROGRAM 0x8B8D
#endif
#ifndef GL_VERTEX_ARRAY_BINDING
#define GL_VERTEX_ARRAY_BINDING 0x85B5
#endif
#ifndef GL_ACTIVE_TEXTURE
#define GL_ACTIVE_TEXTURE 0x84E0
#endif
#ifndef GL_FRAMEBUFFER_SRGB
#define GL_FRAMEBUFFER_SRGB 0x8DB9
#endif

namespace kscene {

namespace {

using TexImage2DMultisample = void(QOPENGLF_APIENTRYP)(GLenum, GLsizei, GLenum, GLsizei, GLsizei, GLboolean);

// Compares major first, then minor: 3.2 meets (3, 0) and (3, 2), 4.0 meets (3, 2) by its major
// alone, and 2.1 meets neither.
bool AtLeast(const QOpenGLContext *context, int major, int minor)
{
    const QSurfaceFormat f = context->format();
    return f.majorVersion() > major || (f.majorVersion() == major && f.minorVersion() >= minor);
}

// One triangle over the whole target; each pixel the sum of its samples in
// order, times 1 / samples: the same arithmetic as the driver's resolve.
const char *const kVertexShader = "#version 150\n"
                                  "void main()\n"
                                  "{\n"
                                  "    vec2 p = vec2(float((gl_VertexID & 1) << 2) - 1.0, float((gl_VertexID & 2) << 1) - 1.0);\n"
                                  "    gl_Position = vec4(p, 0.0, 1.0);\n"
                                  "}\n";

// The sample count is compiled into the source as a constant, so a linked program averages exactly
// that many samples.
QByteArray FragmentShader(int samples)
{
    return QByteArrayLiteral("#version 150\n"
                             "uniform sampler2DMS picture;\n"
                             "out vec4 color;\n"
                             "const int samples = ") +
           QByteArray::number(samples) +
           QByteArrayLiteral(";\n"
                             "void main()\n"
                             "{\n"
                             "    ivec2 p = ivec2(gl_FragCoord.xy);\n"
                             "    vec4 sum = texelFetch(picture, p, 0);\n"
                             "    for (int i = 1; i < samples; ++i)\n"
                             "        sum += texelFetch(picture, p, i);\n"
                             "    color = sum * (1.0 / float(samples));\n"
                             "}\n");
}

// A multisampled renderbuffer of format, attached to the bound framebuffer.
GLuint AttachRenderbuffer(QOpenGLExtraFunctions *f, GLenum attachment, GLenum format, int samples, QSize size)
{
    // Needs the target framebuffer bound; leaves no renderbuffer bound, and the caller owns the
    // returned id.
    GLuint id = 0;
    f->glGenRenderbuffers(1, &id);
    f->glBindRenderbuffer(GL_RENDERBUFFER, id);
    f->glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, size.width(), size.height());
    f->glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, id);
    f->glBindRenderbuffer(GL_RENDERBUFFER, 0);
    return id;
}

} // namespace

MultisampleTarget::~MultisampleTarget()
{
    // Without a current context of its own the objects go with the context.
    if (m_context && QOpenGLContext::currentContext() == m_context)
        Free();
    // After Free this is null, and the delete does nothing.
    delete m_program;
}

// Texture needs the Texture preference, GL 3.2 or newer, shader programs and a resolvable
// glTexImage2DMultisample; any other context that can blit gets Renderbuffer, and null or GLES
// contexts get None.
MultisampleTarget::Kind MultisampleTarget::KindFor(QOpenGLContext *context, Kind preferred)
{
    if (!context || context->isOpenGLES())
        return Kind::None;
    const bool blit = AtLeast(context, 3, 0) || context->hasExtension("GL_ARB_framebuffer_object") ||
                      (context->hasExtension("GL_EXT_framebuffer_multisample") &&
                       context->hasExtension("GL_EXT_framebuffer_blit"));
    if (!blit)
        return Kind::None;
    if (preferred == Kind::Texture && AtLeast(context, 3, 2) && QOpenGLShaderProgram::hasOpenGLShaderPrograms(context) &&
        context->getProcAddress("glTexImage2DMultisample"))
        return Kind::Texture;
    return Kind::Renderbuffer;
}

// n receives the sample count actually used, or 0 or 1 with None. Example: 8 asked with a maximum
// of 4 gives n = 4; asking for 1, or a maximum of 1, gives None.
MultisampleTarget::Kind MultisampleTarget::Offered(QOpenGLContext *context, int samples, Kind preferred, int &n)
{
    n = 0;
    if (!context || samples <= 1)
        return Kind::None;
    // Once bound to a context, any other context is refused until Free; after a failure every call
    // is refused.
    if (m_failed || (m_context && m_context != context))
        return Kind::None;
    QOpenGLExtraFunctions *f = context->extraFunctions();
    // What the context offers is asked once, not at every frame.
    if (m_context != context || m_askedFor != preferred) {
        m_offered = KindFor(context, preferred);
        m_askedFor = preferred;
        m_mostSamples = 0;
        if (m_offered != Kind::None)
            f->glGetIntegerv(GL_MAX_SAMPLES, &m_mostSamples);
    }
    Kind kind = m_offered;
    if (kind == Kind::None)
        return Kind::None;
    n = std::min(samples, int(m_mostSamples));
    if (n <= 1)
        return Kind::None;
    m_context = context;
    // Built once, with the first accepted n.
    if (kind == Kind::Texture && !m_program) {
        m_program = new QOpenGLShaderProgram;
        if (!m_program->addShaderFromSourceCode(QOpenGLShader::Vertex, kVertexShader) ||
            !m_program->addShaderFromSourceCode(QOpenGLShader::Fragment, FragmentShader(n)) || !m_program->link()) {
            // Kept (unlinked) so that it is not tried again: the blit resolves.
            m_program->removeAllShaders();
        } else {
            m_program->bind();
            m_program->setUniformValue("picture", 0);
            m_program->release();
        }
    }
    // An unlinked program stays in m_program, so each later call falls back to the blit without
    // compiling again.
    if (kind == Kind::Texture && !m_program->isLinked())
        kind = Kind::Renderbuffer;
    return kind;
}

// The same checks as Begin without making the framebuffer, though it can bind the context and
// build the resolve program.
bool MultisampleTarget::Prepare(QOpenGLContext *context, int samples, Kind preferred)
{
    int n = 0;
    return Offered(context, samples, preferred, n) != Kind::None;
}

bool MultisampleTarget::Begin(QOpenGLContext *context, QSize pixels, int samples, Kind preferred)
{
    if (pixels.isEmpty())
        return false;
    int n = 0;
    const Kind kind = Offered(context, samples, preferred, n);
    if (kind == Kind::None)
        return false;
    QOpenGLExtraFunctions *f = context->extraFunctions();
    // The old m_kind chooses the delete call, because the colour attachment is a texture or a
    // renderbuffer according to the kind it was made with. The framebuffer name itself is kept and
    // reused.
    if (m_fbo && (pixels != m_size || kind != m_kind || n != m_samples)) {
        // The still copy is of the old framebuffer: it goes with it.
        FreeStill();
        if (m_kind == Kind::Texture)
            f->glDeleteTextures(1, &m_color);
        else
            f->glDeleteRenderbuffers(1, &m_color);
        f->glDeleteRenderbuffers(1, &m_depth);
        m_color = m_depth = 0;
        m_kind = Kind::None;
    }
    if (!m_fbo)
        f->glGenFramebuffers(1, &m_fbo);
    f->glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    // Only a new or emptied framebuffer gets attachments; an unchanged one is just bound.
    if (m_kind == Kind::None) {
        if (kind == Kind::Texture) {
            const auto texImage =
                reinterpret_cast<TexImage2DMultisample>(context->getProcAddress("glTexImage2DMultisample"));
            // The caller's multisample texture binding is saved and put back, so making the
            // texture leaves it unchanged.
            GLint bound = 0;
            f->glGetIntegerv(0x9104 /* GL_TEXTURE_BINDING_2D_MULTISAMPLE */, &bound);
            f->glGenTextures(1, &m_color);
            f->glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, m_color);
            texImage(GL_TEXTURE_2D_MULTISAMPLE, n, GL_RGBA8, pixels.width(), pixels.height(), GL_TRUE);
            f->glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, GLuint(bound));
            f->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D_MULTISAMPLE, m_color, 0);
        } else {
            m_color = AttachRenderbuffer(f, GL_COLOR_ATTACHMENT0, GL_RGBA8, n, pixels);
        }
        m_depth = AttachRenderbuffer(f, GL_DEPTH_STENCIL_ATTACHMENT, GL_DEPTH24_STENCIL8, n, pixels);
        m_kind = kind;
        m_size = pixels;
        m_samples = n;
        // Free also clears m_failed and m_context, so m_failed is set after it; with it set,
        // Offered refuses every later call until the next Free.
        if (f->glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            // Not tried again in this context: the scene is drawn without.
            Free();
            m_failed = true;
            return false;
        }
    }
    // On success m_fbo stays bound to GL_FRAMEBUFFER for the scene's drawing.
    return true;
}

void MultisampleTarget::Resolve(GLuint target)
{
    if (!m_context || m_kind == Kind::None)
        return;
    QOpenGLExtraFunctions *f = m_context->extraFunctions();
    const int w = m_size.width(), h = m_size.height();
    // Leaves target bound for both reading and drawing.
    if (m_kind == Kind::Renderbuffer) {
        f->glBindFramebuffer(GL_READ_FRAMEBUFFER, m_fbo);
        f->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
        f->glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        f->glBindFramebuffer(GL_FRAMEBUFFER, target);
        return;
    }
    f->glBindFramebuffer(GL_FRAMEBUFFER, target);
    // Only the resolve's own state changes; the scene's comes back after.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    // The program, vertex array and active unit lie outside glPushAttrib, so they are saved and
    // restored by hand.
    GLint program = 0, vao = 0, unit = 0, bound = 0;
    f->glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    f->glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vao);
    f->glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    f->glViewport(0, 0, w, h);
    // With these off, every pixel of the triangle is written as computed: no test, blend or cull
    // drops it, and no sRGB conversion changes the average.
    for (GLenum cap : {GLenum(GL_DEPTH_TEST), GLenum(GL_BLEND), GLenum(GL_ALPHA_TEST), GLenum(GL_STENCIL_TEST),
                       GLenum(GL_SCISSOR_TEST), GLenum(GL_CULL_FACE), GLenum(GL_COLOR_LOGIC_OP),
                       GLenum(GL_POLYGON_STIPPLE), GLenum(GL_FRAMEBUFFER_SRGB)})
        f->glDisable(cap);
    f->glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    if (!m_vao)
        f->glGenVertexArrays(1, &m_vao);
    // The empty vertex array is enough, because the vertex shader takes its positions from
    // gl_VertexID.
    f->glBindVertexArray(m_vao);
    m_program->bind();
    f->glActiveTexture(GL_TEXTURE0);
    // Queried after unit 0 is made active, so the binding restored is unit 0's.
    f->glGetIntegerv(0x9104 /* GL_TEXTURE_BINDING_2D_MULTISAMPLE */, &bound);
    f->glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, m_color);
    f->glDrawArrays(GL_TRIANGLES, 0, 3);
    f->glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, GLuint(bound));
    f->glActiveTexture(GLenum(unit));
    f->glUseProgram(GLuint(program));
    f->glBindVertexArray(GLuint(vao));
    glPopAttrib();
}

bool MultisampleTarget::StoreStill()
{
    // Invalidated first, so a failed store leaves no stale copy that RestoreStill could use.
    m_stillValid = false;
    if (!m_context || m_kind == Kind::None)
        return false;
    QOpenGLExtraFunctions *f = m_context->extraFunctions();
    // Made at the framebuffer's size and samples; freed with it when those
    // change (Begin).
    if (!m_stillFbo) {
        f->glGenFramebuffers(1, &m_stillFbo);
        f->glBindFramebuffer(GL_FRAMEBUFFER, m_stillFbo);
        m_stillColor = AttachRenderbuffer(f, GL_COLOR_ATTACHMENT0, GL_RGBA8, m_samples, m_size);
        m_stillDepth = AttachRenderbuffer(f, GL_DEPTH_STENCIL_ATTACHMENT, GL_DEPTH24_STENCIL8, m_samples, m_size);
        const bool complete = f->glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        // Puts the scene framebuffer back before any return.
        f->glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
        if (!complete) {
            FreeStill();
            return false;
        }
    }
    if (!Copy(m_fbo, m_stillFbo))
        return false;
    m_stillValid = true;
    return true;
}

bool MultisampleTarget::RestoreStill()
{
    if (!m_stillValid || !m_context || m_kind == Kind::None)
        return false;
    // Copy clears m_stillValid when it fails, so a failed restore also discards the stored copy.
    return Copy(m_stillFbo, m_fbo);
}

// Both framebuffers have m_size and m_samples, which lets a multisampled blit copy them;
// GL_NEAREST is the filter allowed with depth and stencil.
bool MultisampleTarget::Copy(GLuint from, GLuint to)
{
    QOpenGLExtraFunctions *f = m_context->extraFunctions();
    const int w = m_size.width(), h = m_size.height();
    // Sample for sample: the same samples on both sides, no scaling and no
    // scissor, so the copy is exact.
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    if (scissor)
        glDisable(GL_SCISSOR_TEST);
    // Errors left by earlier calls are not the copy's (a lost context
    // could report one for ever: only so many are taken).
    for (int i = 0; i < 32 && glGetError() != GL_NO_ERROR; ++i) {
    }
    f->glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
    f->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
    f->glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT,
                         GL_NEAREST);
    // Any error here is the blit's own, because earlier ones were drained above.
    const bool ok = glGetError() == GL_NO_ERROR;
    // Whichever way the copy went, m_fbo is left bound.
    f->glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    if (scissor)
        glEnable(GL_SCISSOR_TEST);
    if (!ok)
        m_stillValid = false;
    return ok;
}

// The names are zeroed even when the context is not current; the objects are then left to that
// context.
void MultisampleTarget::FreeStill()
{
    if (m_context && QOpenGLContext::currentContext() == m_context) {
        QOpenGLExtraFunctions *f = m_context->extraFunctions();
        if (m_stillColor)
            f->glDeleteRenderbuffers(1, &m_stillColor);
        if (m_stillDepth)
            f->glDeleteRenderbuffers(1, &m_stillDepth);
        if (m_stillFbo)
            f->glDeleteFramebuffers(1, &m_stillFbo);
    }
    m_stillFbo = m_stillColor = m_stillDepth = 0;
    m_stillValid = false;
}

// The shader program is the only Qt object held, so only it needs moving.
void MultisampleTarget::MoveToThread(QThread *thread)
{
    if (m_program)
        m_program->moveToThread(thread);
}

// Resets everything, m_failed and the cached kind included, so the next Offered queries any
// context afresh.
void MultisampleTarget::Free()
{
    FreeStill();
    if (m_context && QOpenGLContext::currentContext() == m_context) {
        QOpenGLExtraFunctions *f = m_context->extraFunctions();
        if (m_color) {
            if (m_kind == Kind::Texture)
                f->glDeleteTextures(1, &m_color);
            else
                f->glDeleteRenderbuffers(1, &m_color);
        }
        if (m_depth)
            f->glDeleteRenderbuffers(1, &m_depth);
        if (m_fbo)
            f->glDeleteFramebuffers(1, &m_fbo);
        if (m_vao)
            f->glDeleteVertexArrays(1, &m_vao);
    }
    delete m_program;
    m_program = nullptr;
    m_color = m_depth = m_fbo = m_vao = 0;
    m_kind = Kind::None;
    m_size = QSize();
    m_samples = 0;
    m_context = nullptr;
    m_failed = false;
    m_offered = m_askedFor = Kind::None;
    m_mostSamples = 0;
}

} // namespace kscene
