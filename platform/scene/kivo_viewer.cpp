#include "platform/scene/kivo_viewer.h"
#include "platform/system/kivo_pool.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOffscreenSurface>
#include <QOpenGLFramebufferObject>
#include <QSurfaceFormat>
#include <QThread>
#include <QWheelEvent>
#include <QWindow>

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#endif

namespace kscene {

#if defined(__SANITIZE_ADDRESS__)
// Sanitizer builds only: keep Mesa's driver loaded until the process ends,
// so that the leak checker can name the driver's own allocations (which the
// suppressions cover) instead of reporting an unloaded, unknown module.
static void KeepDriverLoaded()
{
    static const bool done = [] {
        QByteArray dirs = qgetenv("LIBGL_DRIVERS_PATH");
        if (dirs.isEmpty())
            dirs = "/usr/lib/x86_64-linux-gnu/dri:/usr/lib64/dri:/usr/lib/dri";
        for (const QByteArray &dir : dirs.split(':')) {
            const QByteArray path = dir + "/swrast_dri.so";
            if (dlopen(path.constData(), RTLD_LAZY | RTLD_NODELETE))
                break;
        }
        return true;
    }();
    (void)done;
}
#else
static void KeepDriverLoaded() {}
#endif

QString DriverKindForRenderer(const QString &renderer)
{
    const QString r = renderer.toLower();
    if (r.contains(QLatin1String("llvmpipe")) || r.contains(QLatin1String("softpipe")) ||
        r.contains(QLatin1String("swrast")))
        return QStringLiteral("Generic Software Driver");
    return QStringLiteral("Installable Client Driver");
}

QSurfaceFormat SceneViewer::DefaultFormat(int samples)
{
    QSurfaceFormat f;
    f.setRenderableType(QSurfaceFormat::OpenGL);
    f.setVersion(2, 1);
    f.setProfile(QSurfaceFormat::CompatibilityProfile);
    f.setDepthBufferSize(24);
    f.setStencilBufferSize(8);
    f.setSamples(samples);
    return f;
}

// The native child window the viewer draws in. It draws on an expose and
// on the frames the viewer asks for; it takes neither input nor focus,
// which go to the viewer widget under it.
class ViewerSurface : public QWindow {
public:
    explicit ViewerSurface(SceneViewer *viewer) : m_viewer(viewer)
    {
        setSurfaceType(QSurface::OpenGLSurface);
        setFormat(SceneViewer::DefaultFormat(0));
        setFlags(Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus);
    }

    // The viewer's pending frame drawn from the event loop, after what is
    // queued now: the update requests that come together are one frame.
    void ScheduleDraw()
    {
        if (m_posted)
            return;
        m_posted = true;
        QCoreApplication::postEvent(this, new QEvent(DrawEvent), Qt::LowEventPriority);
    }
    // The viewer is being destroyed: what reaches the window from now on
    // (its native window's destruction) is the window's own business.
    void Forget() { m_viewer = nullptr; }

protected:
    void exposeEvent(QExposeEvent *) override
    {
        // Every expose draws at once (an X window shows nothing it was not
        // drawn into): a frame asked for before goes with it.
        if (!m_viewer || !isExposed())
            return;
        m_viewer->m_drawPending = true;
        m_viewer->DrawToWindow();
    }
    void resizeEvent(QResizeEvent *) override
    {
        // A smaller window gets no expose: its picture is drawn again.
        if (m_viewer)
            m_viewer->RequestFrame();
    }
    bool event(QEvent *e) override
    {
        if (!m_viewer)
            return QWindow::event(e);
        // The window is not changed, nor its native window destroyed, while
        // a frame is being finished into it. (Its paint event, which Qt sends
        // after each expose, asks nothing of it.)
        if (e->type() != QEvent::Paint)
            m_viewer->FinishFrame();
        if (e->type() == DrawEvent) {
            m_posted = false;
            if (m_viewer->m_drawPending)
                m_viewer->DrawToWindow();
            return true;
        }
        return QWindow::event(e);
    }

private:
    static constexpr QEvent::Type DrawEvent = QEvent::Type(QEvent::User + 0x4B56);
    SceneViewer *m_viewer;
    bool m_posted = false;
};

SceneViewer::SceneViewer(QWidget *parent) : QWidget(parent)
{
    KeepDriverLoaded();
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAcceptDrops(true);
    setMinimumSize(1, 1);
    // The GL window covers the whole widget: nothing of it is painted.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_surface = new ViewerSurface(this);
    m_container = QWidget::createWindowContainer(m_surface, this);
    // The container is no target of the pointer, drops or focus: the widget
    // under the pointer is the viewer itself, with its own cursor, tooltip
    // and event filters, and its own focus.
    m_container->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_container->setFocusPolicy(Qt::NoFocus);
    m_container->setGeometry(rect());
}

SceneViewer::~SceneViewer()
{
    TakeContextMadeAhead();
    FinishFrame();
    m_surface->Forget();
    if (m_scene)
        m_scene->RemoveViewer(this);
    // Free what is queued for this context while it still exists.
    if (m_context) {
        makeCurrent();
        m_multisampled.Free();
        GLResources::Flush(m_context.get());
        doneCurrent();
        const std::lock_guard turn(ContextTurns());
        m_context.reset();
    }
}

QWindow *SceneViewer::GLWindow() const
{
    return m_surface;
}

bool SceneViewer::EnsureContext()
{
    TakeContextMadeAhead();
    if (m_context)
        return true;
    const std::lock_guard turn(ContextTurns());
    auto context = std::make_unique<QOpenGLContext>();
    context->setFormat(DefaultFormat(0));
    if (!context->create())
        return false;
    m_context = std::move(context);
    makeCurrent();
    m_context->functions();
    CacheStrings(m_context.get());
    // The resolve program is made now, before the first frame: it does not
    // depend on the size, which the first frame's framebuffer is made at.
    if (m_samples > 1)
        m_multisampled.Prepare(m_context.get(), m_samples);
    return true;
}

QOpenGLContext *SceneViewer::context() const
{
    const_cast<SceneViewer *>(this)->FinishFrame();
    return m_context.get();
}

void SceneViewer::makeCurrent()
{
    FinishFrame();
    if (!m_context)
        return;
    if (m_surface->handle()) {
        m_context->makeCurrent(m_surface);
        return;
    }
    // Without a native window yet (never shown): a surface of the same format.
    if (!m_offscreen) {
        m_offscreen = std::make_unique<QOffscreenSurface>();
        m_offscreen->setFormat(m_context->format());
    }
    if (!m_offscreen->isValid())
        m_offscreen->create();
    m_context->makeCurrent(m_offscreen.get());
}

void SceneViewer::doneCurrent()
{
    FinishFrame();
    if (m_context)
        m_context->doneCurrent();
}

QSurfaceFormat SceneViewer::format() const
{
    return m_context ? m_context->format() : m_surface->format();
}

unsigned SceneViewer::defaultFramebufferObject() const
{
    QOpenGLContext *c = context();
    return c ? c->defaultFramebufferObject() : 0;
}

QSize SceneViewer::FramePixels() const
{
    return size() * devicePixelRatio();
}

void SceneViewer::RequestFrame()
{
    // One asked of the viewer may follow any change: the next frame is
    // drawn whole.
    SceneChanged(true);
}

void SceneViewer::RenderNow()
{
    m_drawPending = true;
    if (m_surface->isExposed())
        DrawToWindow();
    else
        m_surface->ScheduleDraw();
}

void SceneViewer::DrawToWindow()
{
    if (!m_surface->isExposed() || !EnsureContext())
        return;
    makeCurrent();
    if (!m_context->isValid())
        return;
    m_drawPending = false;
    const unsigned target = defaultFramebufferObject();
    const bool multisampled = BeginFrame(target, FramePixels(), true);
    if (m_frames == 0 && FinishFrameAside(target, multisampled))
        return;
    EndFrame(target, multisampled);
    m_context->swapBuffers(m_surface);
    emit frameSwapped();
}

bool SceneViewer::MayFinishAside() const
{
    // Qt's own rule for sharing GLX between threads: not on the Chromium
    // renderer, nor on Mesa before 17 (where its use of XCB from several
    // threads was not safe).
    if (!MayShareGLBetweenThreads() || m_renderer.contains(QLatin1String("Chromium")))
        return false;
    const int mesa = m_version.indexOf(QLatin1String("Mesa "));
    return mesa < 0 || m_version.mid(mesa + 5).section(QLatin1Char('.'), 0, 0).toInt() >= 17;
}

bool SceneViewer::FinishFrameAside(unsigned target, bool multisampled)
{
    if (!MayFinishAside())
        return false;
    // What is drawn so far goes to the driver's rasterizer now.
    glFlush();
    m_context->doneCurrent();
    QThread *home = thread();
    QThread *finishing = MakeQtThread([this, home, target, multisampled] {
        if (m_context->makeCurrent(m_surface)) {
            if (multisampled)
                m_multisampled.Resolve(target);
            m_context->swapBuffers(m_surface);
            m_context->doneCurrent();
        }
        m_context->moveToThread(home);
        // Waited for from the event loop, unless the context is asked
        // for before.
        QMetaObject::invokeMethod(this, &SceneViewer::FinishFrame, Qt::QueuedConnection);
        HandOver(&m_finishing);
    });
    m_context->moveToThread(finishing);
    m_finishing = finishing;
    finishing->start();
    return true;
}

void SceneViewer::FinishFrame()
{
    if (!m_finishing)
        return;
    m_finishing->wait();
    TakeOver(&m_finishing);
    delete m_finishing;
    m_finishing = nullptr;
    ++m_frames;
    emit AfterRender();
    emit frameSwapped();
}

void SceneViewer::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    m_container->setGeometry(rect());
}

void SceneViewer::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // The context is made as the viewer first shows, while the X server
    // maps the window: the first frame only draws at its expose. A frame
    // asked for while the viewer was hidden waits for that expose. A
    // context being made ahead is waited for there too, not here.
    if (!m_context && !m_making.valid() && window()->isVisible())
        EnsureContext();
}

void SceneViewer::paintEvent(QPaintEvent *)
{
    // Nothing of the widget shows under its GL window: a paint asked of the
    // widget (QWidget::update() or repaint() through any pointer, or Qt's
    // own) is a new picture for the window.
    RequestFrame();
}

void SceneViewer::SetAntiAliasing(int samples)
{
    // The samples are the viewer's own framebuffer's (kivo_multisample.h);
    // the widget's stays single-sampled.
    m_samples = samples;
    RequestFrame();
}

void SceneViewer::SetScene(Scene *scene)
{
    if (m_scene == scene)
        return;
    if (m_scene)
        m_scene->RemoveViewer(this);
    m_scene = scene;
    if (m_scene)
        m_scene->AddViewer(this);
    RequestFrame();
}

void SceneViewer::SetCamera(Camera *camera)
{
    m_camera = camera;
    RequestFrame();
}

void SceneViewer::SetBackgroundColor(const QColor &c)
{
    m_background = c;
    RequestFrame();
}

void SceneViewer::SetLighting(bool on)
{
    m_lighting = on;
    RequestFrame();
}

void SceneViewer::SceneChanged(bool beyondMover)
{
    // Requests made before the frame is drawn are one request.
    m_stillStale = m_stillStale || beyondMover;
    m_drawPending = true;
    m_surface->ScheduleDraw();
}

QMatrix4x4 SceneViewer::ProjectionMatrix() const
{
    const float f = m_camera ? m_camera->FocalLength : 50.0f;
    const float d = m_camera ? m_camera->DepthOfView : 100.0f;
    return CameraFrustum(f, d, width(), height()).Matrix();
}

QMatrix4x4 SceneViewer::ViewMatrix() const
{
    return m_camera ? m_camera->ViewMatrix() : QMatrix4x4();
}

void SceneViewer::CacheStrings(QOpenGLContext *context)
{
    auto str = [](GLenum e) {
        const GLubyte *s = glGetString(e);
        return s ? QString::fromLatin1(reinterpret_cast<const char *>(s)) : QString();
    };
    m_vendor = str(GL_VENDOR);
    m_renderer = str(GL_RENDERER);
    m_version = str(GL_VERSION);
    m_multisample = context->hasExtension(QByteArrayLiteral("GL_ARB_multisample"));
}

bool SceneViewer::HasRenderingContext() const
{
    return context() && context()->isValid();
}

QString SceneViewer::GLVendor()
{
    return HasRenderingContext() ? m_vendor : QString();
}

QString SceneViewer::GLRenderer()
{
    return HasRenderingContext() ? m_renderer : QString();
}

QString SceneViewer::GLVersion()
{
    return HasRenderingContext() ? m_version : QString();
}

bool SceneViewer::HasMultisample()
{
    return HasRenderingContext() && m_multisample;
}

bool SceneViewer::MultisampleAvailable()
{
    static int known = -1;
    if (known >= 0)
        return known == 1;
    const std::lock_guard turn(ContextTurns());
    QOffscreenSurface surface;
    surface.setFormat(DefaultFormat(0));
    surface.create();
    QOpenGLContext ctx;
    ctx.setFormat(DefaultFormat(0));
    bool ok = false;
    if (surface.isValid() && ctx.create() && ctx.makeCurrent(&surface)) {
        const QSurfaceFormat f = ctx.format();
        ok = ctx.hasExtension(QByteArrayLiteral("GL_ARB_multisample")) || f.majorVersion() > 1 ||
             (f.majorVersion() == 1 && f.minorVersion() >= 3);
        ctx.doneCurrent();
        known = ok ? 1 : 0;
    }
    return ok;
}

float SceneViewer::FieldOfView() const
{
    return FieldOfViewFor(m_camera ? m_camera->FocalLength : 50.0f, std::max(width(), height()));
}

void SceneViewer::SetFieldOfView(float degrees)
{
    if (!m_camera)
        return;
    m_camera->FocalLength = FocalLengthFor(degrees, std::max(width(), height()));
    RequestFrame();
}

static void FindSkies(Node *n, std::vector<Node *> &out)
{
    if (!n->Visible())
        return;
    if (dynamic_cast<SkyDome *>(n))
        out.push_back(n);
    for (int i = 0; i < n->Count(); ++i)
        FindSkies(n->Child(i), out);
}

static void FindBackdrops(Node *n, std::vector<Node *> &out)
{
    if (!n->Visible())
        return;
    if (n->Backdrop) {
        out.push_back(n);
        return;
    }
    for (int i = 0; i < n->Count(); ++i)
        FindBackdrops(n->Child(i), out);
}

namespace {

// The fixed-function state every frame and pick draws with.
void SetDrawingState()
{
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_NORMALIZE);
    glShadeModel(GL_SMOOTH);
    glDisable(GL_CULL_FACE);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
}

// The first eight shining lights, at their places under the camera's view
// matrix (loaded now); the others off.
void ApplyLights(const std::vector<Light *> &lights)
{
    int used = 0;
    for (int i = 0; i < 8; ++i)
        glDisable(GLenum(GL_LIGHT0 + i));
    for (Light *l : lights) {
        if (!l->Shining || used >= 8)
            continue;
        const GLenum id = GLenum(GL_LIGHT0 + used++);
        const QMatrix4x4 abs = l->AbsoluteMatrix();
        glEnable(id);
        glLightfv(id, GL_AMBIENT, &l->Ambient[0]);
        glLightfv(id, GL_DIFFUSE, &l->Diffuse[0]);
        glLightfv(id, GL_SPECULAR, &l->Specular[0]);
        if (l->LightStyle == Light::Parallel) {
            const QVector3D dir = -abs.mapVector(l->SpotDirection).normalized();
            const GLfloat p[4] = {dir.x(), dir.y(), dir.z(), 0.0f};
            glLightfv(id, GL_POSITION, p);
            glLightf(id, GL_SPOT_CUTOFF, 180.0f);
        } else {
            const QVector3D pos = abs.map(QVector3D(0, 0, 0));
            const GLfloat p[4] = {pos.x(), pos.y(), pos.z(), 1.0f};
            glLightfv(id, GL_POSITION, p);
            if (l->LightStyle == Light::Spot && l->SpotCutOff < 180.0f) {
                const QVector3D dir = abs.mapVector(l->SpotDirection).normalized();
                const GLfloat sd[3] = {dir.x(), dir.y(), dir.z()};
                glLightfv(id, GL_SPOT_DIRECTION, sd);
                glLightf(id, GL_SPOT_CUTOFF, std::clamp(l->SpotCutOff, 0.0f, 90.0f));
            } else {
                glLightf(id, GL_SPOT_CUTOFF, 180.0f);
            }
        }
    }
}

// The backdrops, after the scene, each under its parent's placement.
void DrawBackdrops(RenderContext &ctx, const std::vector<Node *> &backdrops)
{
    ctx.BackdropPass = true;
    for (Node *b : backdrops) {
        const QMatrix4x4 parent = b->Parent() ? b->Parent()->AbsoluteMatrix() : QMatrix4x4();
        glLoadMatrixf((ctx.View * parent).constData());
        b->Render(ctx);
    }
    ctx.BackdropPass = false;
    glLoadMatrixf(ctx.View.constData());
}

} // namespace

SceneViewer::Still SceneViewer::ClearFrame(const RenderContext &ctx, int w, int h, std::vector<Node *> *names,
                                           Still still)
{
    const qreal dpr = ctx.Context && ctx.Context->surface() && names == nullptr && w == width() && h == height()
                          ? devicePixelRatio()
                          : 1.0;
    glViewport(0, 0, GLsizei(w * dpr), GLsizei(h * dpr));
    glClearColor(float(m_background.redF()), float(m_background.greenF()), float(m_background.blueF()), 1.0f);
    glDepthMask(GL_TRUE);
    // The stencil goes with the depth (the scene uses none): a packed
    // depth and stencil buffer is then cleared whole, not kept in part.
    glStencilMask(~0u);
    glClearStencil(0);
    if (still != Still::Reuse || !m_multisampled.RestoreStill()) {
        if (still == Still::Reuse)
            still = Still::None;
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }
    return still;
}

void SceneViewer::LoadCamera(RenderContext &ctx, int w, int h, int pickX, int pickY)
{
    const float f = m_camera->FocalLength, d = m_camera->DepthOfView;
    const QMatrix4x4 proj = CameraFrustum(f, d, w, h).Matrix();
    ctx.View = m_camera->ViewMatrix();
    ctx.EyePosition = m_camera->EyePosition();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    if (ctx.RenderMode == RenderContext::Select) {
        GLint vp[4] = {0, 0, w, h};
        gluPickMatrix(pickX + 0.5, h - pickY - 0.5, 1.0, 1.0, vp);
    }
    glMultMatrixf(proj.constData());
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(ctx.View.constData());
}

void SceneViewer::DrawScene(int w, int h, RenderContext::Mode mode, std::vector<Node *> *names,
                            int pickX, int pickY, Still still)
{
    // What the frame draws besides the tree, found once. The mover is found
    // before anything is drawn: a frame over the kept picture needs it, or
    // is drawn whole from a cleared framebuffer.
    std::vector<Light *> lights;
    std::vector<Node *> skies, backdrops;
    if (mode == RenderContext::Draw && m_scene) {
        m_scene->CollectLights(lights);
        FindSkies(m_scene->Root(), skies);
        FindBackdrops(m_scene->Root(), backdrops);
    }
    std::vector<const Node *> path;
    const Node *mover = still != Still::None ? StillMover(lights, skies, backdrops, path) : nullptr;
    if (still != Still::None && !mover) {
        m_multisampled.DropStill();
        still = Still::None;
    }
    RenderContext ctx;
    ctx.RenderMode = mode;
    ctx.Context = QOpenGLContext::currentContext();
    ctx.Serial = GLResources::Serial(ctx.Context);
    ctx.Lighting = m_lighting;
    ctx.Names = names;
    if (mode == RenderContext::Draw) {
        ctx.StartFlushClock();
        still = ClearFrame(ctx, w, h, names, still);
    }
    if (!m_camera || !m_scene)
        return;
    LoadCamera(ctx, w, h, pickX, pickY);
    SetDrawingState();

    if (mode == RenderContext::Draw) {
        ApplyLights(lights);
        // The kept picture has the skies already.
        if (still != Still::Reuse && !skies.empty()) {
            ctx.SkyPass = true;
            for (Node *s : skies)
                s->Render(ctx);
            ctx.SkyPass = false;
        }
    }
    if (still == Still::Store) {
        // What comes before the mover, kept; then the rest as when reused.
        ctx.DrawPart = RenderContext::BeforeMover;
        ctx.Mover = mover;
        m_scene->Root()->Render(ctx);
        m_stillPolygons = ctx.Polygons;
        m_multisampled.StoreStill();
    } else if (still == Still::Reuse) {
        ctx.Polygons = m_stillPolygons;
        ++m_stillReused;
    }
    if (still != Still::None) {
        ctx.DrawPart = RenderContext::FromMover;
        ctx.Mover = mover;
        ctx.MoverPath = &path;
        ctx.PastMover = false;
    }
    m_scene->Root()->Render(ctx);
    if (mode == RenderContext::Draw)
        DrawBackdrops(ctx, backdrops);
    Material::Unapply(ctx);
    glDisable(GL_LIGHTING);
    m_lastPolygons = ctx.Polygons;
}

void SceneViewer::DrawFrame(unsigned target, QSize pixels)
{
    EndFrame(target, BeginFrame(target, pixels));
}

bool SceneViewer::BeginFrame(unsigned target, QSize pixels, bool toWindow)
{
    GLResources::Flush(m_context.get());
    m_context->functions()->glBindFramebuffer(GL_FRAMEBUFFER, target);
    const bool multisampled = m_samples > 1 && m_multisampled.Begin(m_context.get(), pixels, m_samples);
    // Frames to the window keep the picture of what stands still before a
    // node that moves alone in the multisampled framebuffer's copy: kept at
    // the first frame asked for by that node's moves alone, used while only
    // it moves, dropped at any other change.
    Still still = Still::None;
    if (toWindow && multisampled) {
        if (m_stillStale)
            m_multisampled.DropStill();
        else
            still = m_multisampled.HasStill() ? Still::Reuse : Still::Store;
        m_stillStale = false;
    }
    DrawScene(width(), height(), RenderContext::Draw, nullptr, 0, 0, still);
    return multisampled;
}

static const Node *FindMover(const Node *n)
{
    if (!n->Visible())
        return nullptr;
    if (n->MovesAlone)
        return n;
    for (int i = 0; i < n->Count(); ++i)
        if (const Node *m = FindMover(n->Child(i)))
            return m;
    return nullptr;
}

static bool Under(const Node *n, const Node *top)
{
    for (; n; n = n->Parent())
        if (n == top)
            return true;
    return false;
}

const Node *SceneViewer::StillMover(const std::vector<Light *> &lights, const std::vector<Node *> &skies,
                                    const std::vector<Node *> &backdrops, std::vector<const Node *> &path) const
{
    path.clear();
    if (!m_scene || !m_camera)
        return nullptr;
    const Node *mover = FindMover(m_scene->Root());
    if (!mover || mover->Backdrop || Under(m_camera, mover) || Under(m_camera->TargetObject, mover))
        return nullptr;
    // What lights the still part, and what the viewer draws before and
    // after the scene, stays out of the mover.
    for (const Light *l : lights)
        if (l->Shining && Under(l, mover))
            return nullptr;
    for (const auto *passes : {&skies, &backdrops})
        for (const Node *n : *passes)
            if (Under(n, mover) || Under(mover, n))
                return nullptr;
    for (const Node *n = mover->Parent(); n; n = n->Parent()) {
        if (n->HasGeometry() || n->Backdrop)
            return nullptr;
        path.insert(path.begin(), n);
    }
    return mover;
}

void SceneViewer::EndFrame(unsigned target, bool multisampled)
{
    if (multisampled)
        m_multisampled.Resolve(target);
    ++m_frames;
    emit AfterRender();
}

QImage SceneViewer::Snapshot()
{
    if (!EnsureContext())
        return {};
    const QSize pixels = FramePixels();
    makeCurrent();
    QOpenGLFramebufferObjectFormat fmt;
    fmt.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
    // The window's own framebuffer has no alpha: nor has this one, so that
    // blending draws the same colours.
    fmt.setInternalTextureFormat(format().hasAlpha() ? GL_RGBA8 : GL_RGB8);
    QOpenGLFramebufferObject fbo(pixels, fmt);
    QImage img;
    if (fbo.isValid() && fbo.bind()) {
        DrawFrame(fbo.handle(), pixels);
        glFinish();
        img = fbo.toImage(true).convertToFormat(QImage::Format_RGB32);
        img.setDevicePixelRatio(devicePixelRatio());
        fbo.release();
    }
    doneCurrent();
    return img;
}

QImage SceneViewer::RenderToImage(int w, int h)
{
    if (!HasRenderingContext() || w <= 0 || h <= 0)
        return {};
    makeCurrent();
    QOpenGLFramebufferObjectFormat fmt;
    fmt.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
    QOpenGLFramebufferObject fbo(w, h, fmt);
    QImage img;
    if (fbo.isValid() && fbo.bind()) {
        DrawScene(w, h, RenderContext::Draw, nullptr, 0, 0);
        glFinish();
        // Rows top first, as every picture of the program is.
        img = fbo.toImage(true);
        fbo.release();
    }
    doneCurrent();
    return img;
}

void SceneViewer::mousePressEvent(QMouseEvent *e)
{
    m_pressed = true;
    m_pressPos = e->position().toPoint();
    emit MouseDown(e);
}

void SceneViewer::mouseMoveEvent(QMouseEvent *e)
{
    emit MouseMove(e);
}

void SceneViewer::mouseReleaseEvent(QMouseEvent *e)
{
    emit MouseUp(e);
    if (m_pressed && (e->position().toPoint() - m_pressPos).manhattanLength() <= 3)
        emit Clicked();
    m_pressed = false;
}

void SceneViewer::wheelEvent(QWheelEvent *e)
{
    e->ignore();
    emit MouseWheel(e);
}

void SceneViewer::dragEnterEvent(QDragEnterEvent *e)
{
    e->ignore();
    emit DragEnter(e);
}

void SceneViewer::dragMoveEvent(QDragMoveEvent *e)
{
    emit DragMove(e);
}

void SceneViewer::dropEvent(QDropEvent *e)
{
    emit Drop(e);
}

} // namespace kscene
