#pragma once
// The viewer's multisampled picture: the scene is drawn into a framebuffer
// of several samples per pixel, which is then resolved (each pixel the mean
// of its samples) into the widget's own framebuffer.
//
// Where the context has multisampled textures, the resolve is a small
// shader: the driver's disk cache keeps it, so a later start does not
// compile it again, which the driver's own resolve of a framebuffer blit
// would (on the software rasteriser that costs more than the first frame's
// drawing). Other contexts draw into a multisampled renderbuffer and resolve
// with a framebuffer blit; without multisampled framebuffers the scene is
// drawn straight into the widget's framebuffer.

#include <QSize>
#include <QtGui/qopengl.h>

class QOpenGLContext;
class QOpenGLShaderProgram;
class QThread;

namespace kscene {

class MultisampleTarget {
public:
    MultisampleTarget() = default;
    ~MultisampleTarget();
    MultisampleTarget(const MultisampleTarget &) = delete;
    MultisampleTarget &operator=(const MultisampleTarget &) = delete;

    enum class Kind { None, Texture, Renderbuffer };
    // How a context resolves: the texture and shader where it can, else the
    // renderbuffer and blit, None without multisampled framebuffers. Kind
    // Renderbuffer can be asked for where both work.
    static Kind KindFor(QOpenGLContext *context, Kind preferred = Kind::Texture);

    // Binds a framebuffer of the given size (pixels) and samples for
    // drawing, made or resized as needed; false (nothing bound) when the
    // current context has none.
    bool Begin(QOpenGLContext *context, QSize pixels, int samples, Kind preferred = Kind::Texture);
    // Makes ahead what does not depend on the size (the resolve program),
    // so that the first Begin only allocates; false when the current
    // context has no multisampled framebuffer for samples.
    bool Prepare(QOpenGLContext *context, int samples, Kind preferred = Kind::Texture);
    // Resolves the picture drawn since Begin into target (a framebuffer of
    // the same size) and leaves target bound.
    void Resolve(GLuint target);
    // A copy of the picture drawn so far (colour, depth and stencil, every
    // sample) kept beside the framebuffer, and put back into it: the part of
    // a frame that stays the same from one frame to the next. Store leaves
    // the framebuffer bound; false when the copy could not be made. HasStill
    // is false once the framebuffer was made again (another size or kind).
    bool StoreStill();
    bool RestoreStill();
    bool HasStill() const { return m_stillValid; }
    void DropStill() { m_stillValid = false; }
    // Frees everything (the context that made it current, or gone).
    void Free();
    // Hands the resolve program to thread, with the context it was made
    // for (called on the thread that made it).
    void MoveToThread(QThread *thread);

    Kind Current() const { return m_kind; }
    int Samples() const { return m_samples; }

private:
    // The kind and samples the context gives for samples (Kind::None when
    // none), the program made where it resolves.
    Kind Offered(QOpenGLContext *context, int samples, Kind preferred, int &n);
    QOpenGLContext *m_context = nullptr;
    Kind m_kind = Kind::None;
    QSize m_size;
    int m_samples = 0;
    bool m_failed = false;
    // What m_context offers when asked for m_askedFor (None: not asked yet).
    Kind m_offered = Kind::None, m_askedFor = Kind::None;
    GLint m_mostSamples = 0;
    GLuint m_fbo = 0, m_color = 0, m_depth = 0, m_vao = 0;
    // The still copy (of the framebuffer's size and samples): its
    // framebuffer and renderbuffers, and whether it holds a picture.
    GLuint m_stillFbo = 0, m_stillColor = 0, m_stillDepth = 0;
    bool m_stillValid = false;
    void FreeStill();
    bool Copy(GLuint from, GLuint to);
    QOpenGLShaderProgram *m_program = nullptr;
};

} // namespace kscene
