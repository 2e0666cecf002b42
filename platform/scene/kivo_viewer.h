#pragma once
// The viewer widget that draws a kscene::Scene through a camera (the
// cadencer that drives its animations is in kivo_cadencer.h).
//
// kivo_viewer.cpp draws the frames; kivo_viewer_ahead.cpp makes the
// context ahead on a helper thread.

#include "platform/scene/kivo_scene.h"
#include "platform/scene/kivo_multisample.h"

#include <QColor>
#include <QImage>
#include <QObject>
#include <QSurfaceFormat>
#include <QWidget>
#include <functional>
#include <future>
#include <memory>
#include <mutex>

class QMouseEvent;
class QWheelEvent;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QOffscreenSurface;
class QOpenGLContext;
class QThread;
class QWindow;

namespace kscene {

class ViewerSurface;
class FirstDrawsAhead;

// A widget that shows a scene through an OpenGL 2.1 compatibility context.
// It redraws only when its scene changed (or on request), never
// continuously.
//
// The drawing is in a native child window of its own that fills the widget
// (an OpenGL surface in a window container): the window's other widgets stay
// plain raster widgets, and only the 3D view is swapped with OpenGL. The
// child window takes no input and no focus, so the X server gives every
// pointer event, drag and drop and the cursor to the top-level window, and
// Qt delivers them to this widget as to any other: its mouse, wheel and drop
// handlers, event filters, tooltip and cursor work as for a plain widget.
class SceneViewer : public QWidget {
    Q_OBJECT
public:
    explicit SceneViewer(QWidget *parent = nullptr);
    ~SceneViewer() override;

    // Asks for a new picture, drawn from the event loop (when the viewer is
    // next shown, if it is hidden); requests before it is drawn are one.
    // QWidget::update() and repaint() ask for one too: the widget's paint
    // event is the GL window's request.
    void RequestFrame();
    // Draws the picture now when the window is on screen (else as
    // RequestFrame()).
    void RenderNow();

    // The viewer's context (nullptr until the viewer was first shown or a
    // picture asked of it), made current on its window, or on an offscreen
    // surface while the window has none.
    // While the first frame is being finished off this thread, the viewer
    // waits for it here and in makeCurrent().
    QOpenGLContext *context() const;
    void makeCurrent();
    void doneCurrent();
    QSurfaceFormat format() const;
    // The framebuffer a frame of the window is drawn into (that of the
    // window's surface).
    unsigned defaultFramebufferObject() const;
    // The same as Snapshot().
    QImage grabFramebuffer() { return Snapshot(); }
    // The native window the picture is shown in.
    QWindow *GLWindow() const;

    // The format the viewer asks for: OpenGL 2.1, compatibility profile,
    // depth buffer, with samples for antialiasing (0 = none).
    static QSurfaceFormat DefaultFormat(int samples = 0);
    // Set before the viewer is first shown.
    void SetAntiAliasing(int samples);
    // Makes the context, and the resolve program the first frame would make
    // first, on a helper thread while the program goes on building its
    // windows (on a software driver both cost about as much as laying the
    // window out and showing it). The first use of the context waits for
    // the helper; until then the viewer has no context (context() is
    // nullptr until it is first shown or a picture is asked of it, as
    // without this). Call it once, after SetAntiAliasing and before the
    // viewer is first shown; where threads may not share the display's GL
    // it does nothing, and the context is made at its first use.
    void MakeContextAhead();

    void SetScene(Scene *scene);
    void SetCamera(Camera *camera);
    Camera *GetCamera() const { return m_camera; }
    void SetBackgroundColor(const QColor &c);
    QColor BackgroundColor() const { return m_background; }
    // Lighting on (default): without lights only the global ambient light shines.
    void SetLighting(bool on);

    // The camera's projection for the viewer's size (pixels), and its view.
    QMatrix4x4 ProjectionMatrix() const;
    QMatrix4x4 ViewMatrix() const;
    // Screen point (x from the left, y from the BOTTOM, depth 0..1) of a world point.
    QVector3D WorldToScreen(const QVector3D &world) const;
    // The world point at screen (x, y from the bottom) and depth 0 (near) .. 1 (far).
    QVector3D ScreenToWorld(const QVector3D &screen) const;
    // The ray through the screen point (x, y from the bottom) meets the plane
    // y = planeY in front of the camera: True and the point; else False.
    bool ScreenVectorIntersectWithPlaneXZ(const QVector3D &screenPoint, float planeY,
                                          QVector3D &hit) const;

    // The object drawn under the widget pixel (x, y from the TOP), nullptr
    // for none: the nearest visible pickable node; a part of a proxy gives
    // the proxy. Draws the scene once in selection mode.
    Node *PickedObject(int x, int y);

    // The current picture at the viewer's size: the frame the window would
    // show now, drawn offscreen at the window's device pixels with the same
    // multisampling (so pixel for pixel what is on screen), even while the
    // viewer is hidden or covered; an opaque RGB32 picture.
    QImage Snapshot();
    // The scene drawn offscreen at width x height with the viewer's camera,
    // upright (its first row the top of the view).
    QImage RenderToImage(int width, int height);

    // Whether a rendering context exists, and its strings ("" without one).
    bool HasRenderingContext() const;
    // Whether the context in use is the one MakeContextAhead made.
    bool ContextMadeAhead() const { return m_contextMadeAhead; }
    QString GLVendor();
    QString GLRenderer();
    QString GLVersion();
    bool HasMultisample();
    // Whether OpenGL here offers multisampling, asked of a temporary context
    // when no viewer has one yet (for setting antialiasing before showing).
    static bool MultisampleAvailable();

    // The camera's horizontal view angle along the larger side, and setting
    // the focal length that gives an angle at the viewer's current size.
    float FieldOfView() const;
    void SetFieldOfView(float degrees);

    int FramesDrawn() const { return m_frames; }
    // Whether a frame is still to come: one asked for and not drawn yet,
    // or the first one, drawn and still being finished (counted once it is).
    bool FramePending() const { return m_drawPending || m_finishing; }
    int LastPolygonCount() const { return m_lastPolygons; }
    // Frames to the window drawn over the kept picture of what stands
    // still before a node that moves alone (Node::MovesAlone).
    int StillFramesReused() const { return m_stillReused; }

signals:
    void AfterRender();
    void MouseDown(QMouseEvent *event);
    void MouseMove(QMouseEvent *event);
    void MouseUp(QMouseEvent *event);
    void MouseWheel(QWheelEvent *event);
    void Clicked();
    void DragEnter(QDragEnterEvent *event);
    void DragMove(QDragMoveEvent *event);
    void Drop(QDropEvent *event);
    // After each swap of the GL window's buffers (the frame is on screen).
    void frameSwapped();

protected:
    void resizeEvent(QResizeEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dragMoveEvent(QDragMoveEvent *e) override;
    void dropEvent(QDropEvent *e) override;

private:
    friend class Scene;
    friend class ViewerSurface;
    friend class FirstDrawsAhead;
    // beyondMover: the change may show elsewhere than under a node that
    // moves alone.
    void SceneChanged(bool beyondMover);
    // Makes the context at the first need (and, current, what does not
    // depend on the size); false when there is none.
    bool EnsureContext();
    // A frame to the window now (when it is exposed), swapped.
    void DrawToWindow();
    // The frame drawn into target (a framebuffer of pixels), multisampled
    // through the viewer's own framebuffer where asked for.
    void DrawFrame(unsigned target, QSize pixels);
    // DrawFrame in two halves: the scene drawn (true when into the
    // multisampled framebuffer), then resolved into target and counted.
    // A frame to the window may be drawn over the kept still picture.
    bool BeginFrame(unsigned target, QSize pixels, bool toWindow = false);
    void EndFrame(unsigned target, bool multisampled);
    // The window's first frame is resolved and swapped on a thread of its
    // own, with the context moved there, while this thread goes on to the
    // window's other widgets, which paint meanwhile: the driver's
    // rasterizing and the X server's copy of the frame no longer wait
    // before them. Whatever uses the context next waits for that thread
    // (FinishFrame). False where threads may not share the display's GL
    // (then the frame is finished here).
    bool FinishFrameAside(unsigned target, bool multisampled);
    void FinishFrame();
    bool MayFinishAside() const;
    // Whether this process may use GL on threads other than the GUI thread
    // (kivo_viewer_ahead.cpp).
    static bool MayShareGLBetweenThreads();
    // Makes the native part of an offscreen surface on a thread other than
    // the GUI thread. Qt's window system sets up its GL support at the first
    // such need without a lock, so two threads doing that at once would
    // each set up one (and all but one be lost): these makes take turns.
    static void CreateSurfaceOffThread(QOffscreenSurface *surface);
    // Held while a context is made and first made current (when Qt resolves
    // its functions) and while one is freed. Qt lists the share groups it
    // resolved functions for, and a group leaves that list, when its last
    // context goes, without the lock that guards its entries: contexts made
    // and freed on several threads at once could leave a freed group there,
    // which Qt reads at exit. Recursive, so a holder may make another.
    static std::recursive_mutex &ContextTurns();
    // Waits for the context being made ahead, and takes it.
    void TakeContextMadeAhead();
    // MakeContextAhead's helper: makes the context current on surface, and
    // the resolve program, then hands both to home.
    void MakeContextOnThisThread(QThread *home, QOffscreenSurface *surface, int samples);
    QSize FramePixels() const;
    // How a frame uses the still picture: not at all, drawn and kept, or
    // put back and drawn over.
    enum class Still { None, Store, Reuse };
    void DrawScene(int width, int height, RenderContext::Mode mode,
                   std::vector<Node *> *names, int pickX, int pickY, Still still = Still::None);
    // A frame's clear (or the kept picture put back: the kind of frame it
    // then is), and the camera's projection and view loaded.
    Still ClearFrame(const RenderContext &ctx, int w, int h, std::vector<Node *> *names, Still still);
    void LoadCamera(RenderContext &ctx, int w, int h, int pickX, int pickY);
    // The node that moves alone whose still picture may be kept for the
    // viewer's camera, the scene's lights and the skies and backdrops drawn
    // around the tree, and the nodes over it (nullptr: none).
    const Node *StillMover(const std::vector<Light *> &lights, const std::vector<Node *> &skies,
                           const std::vector<Node *> &backdrops, std::vector<const Node *> &path) const;
    void CacheStrings(QOpenGLContext *context);
    Scene *m_scene = nullptr;
    Camera *m_camera = nullptr;
    QColor m_background = Qt::black;
    bool m_lighting = true;
    int m_frames = 0;
    int m_lastPolygons = 0;
    // Something that may show outside a mover changed since the last frame
    // to the window; the still picture's triangles; frames drawn over it.
    bool m_stillStale = true;
    int m_stillPolygons = 0;
    int m_stillReused = 0;
    bool m_pressed = false;
    QPoint m_pressPos;
    QString m_vendor, m_renderer, m_version;
    bool m_multisample = false;
    // A frame asked for and not drawn yet: drawn from the event loop, or at
    // the window's expose when it is not on screen now (a frame drawn on an
    // expose takes the asked-for one with it).
    bool m_drawPending = false;
    int m_samples = 0;
    MultisampleTarget m_multisampled;
    ViewerSurface *m_surface = nullptr;
    QWidget *m_container = nullptr;
    std::unique_ptr<QOpenGLContext> m_context;
    std::unique_ptr<QOffscreenSurface> m_offscreen;
    // The thread finishing the first frame, until it is waited for.
    QThread *m_finishing = nullptr;
    // The context being made ahead, until it is waited for, and the context
    // made (nullptr where that failed); only the helper touches the context,
    // the strings and the multisampled framebuffer meanwhile.
    std::future<void> m_making;
    std::unique_ptr<QOpenGLContext> m_madeAhead;
    bool m_contextMadeAhead = false;
    // What the first frame draws, drawn once ahead so that the driver
    // compiles it then (kivo_firstdraws.h); until the context is taken.
    std::shared_ptr<FirstDrawsAhead> m_firstDraws;

};

// Driver kind of an OpenGL implementation, from its renderer string:
// "Generic Software Driver" for a software renderer (llvmpipe, softpipe,
// swrast), "Installable Client Driver" otherwise.
QString DriverKindForRenderer(const QString &renderer);

} // namespace kscene
