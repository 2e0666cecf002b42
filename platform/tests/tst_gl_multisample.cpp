// The viewer's own multisampled framebuffer on a real X server with Mesa:
// its picture is the one a multisampled Qt OpenGL widget makes of the same
// drawing, pixel for pixel, at every size; the drawing's state survives the
// resolve; the scene viewer draws through it.

#include "platform/tests/ImageCompare.h"
#include "platform/scene/kivo_multisample.h"
#include "platform/scene/kivo_scene.h"
#include "platform/scene/kivo_viewer.h"

#include "platform/tests/TiltedSquareScene.h"
#include "tests/support/WindowFocus.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QtTest>

#include <GL/gl.h>

using namespace kscene;

namespace {

// Overlapping slanted triangles, a line and points in several colours with
// depth test and blending: edges everywhere, so every resolve difference shows.
void DrawPicture()
{
    glClearColor(0.1f, 0.2f, 0.3f, 1.0f);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glBegin(GL_TRIANGLES);
    glColor3f(1, 0.5f, 0);
    glVertex3f(-0.9f, -0.8f, 0.5f);
    glColor3f(0, 1, 0.25f);
    glVertex3f(0.85f, -0.35f, -0.2f);
    glColor3f(0.2f, 0.3f, 1);
    glVertex3f(-0.1f, 0.9f, 0.1f);
    glColor3f(1, 1, 1);
    glVertex3f(-0.7f, 0.6f, 0.0f);
    glVertex3f(0.77f, 0.71f, 0.0f);
    glVertex3f(0.13f, -0.93f, 0.0f);
    glEnd();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(1, 0, 0.5f, 0.5f);
    glBegin(GL_LINES);
    glVertex3f(-1.0f, -0.37f, -0.5f);
    glVertex3f(1.0f, 0.41f, -0.5f);
    glEnd();
    glDisable(GL_BLEND);
}

// A plain Qt OpenGL widget of the given samples: with 4, the picture as
// it was made before the viewer had a framebuffer of its own.
class QtWidget : public QOpenGLWidget {
public:
    explicit QtWidget(int samples) { setFormat(SceneViewer::DefaultFormat(samples)); }

protected:
    void paintGL() override { DrawPicture(); }
};

// The same drawing into the viewer's multisampled framebuffer.
class OwnMultisampled : public QOpenGLWidget {
public:
    explicit OwnMultisampled(MultisampleTarget::Kind kind, bool ahead = false) : Preferred(kind), Ahead(ahead)
    {
        setFormat(SceneViewer::DefaultFormat(0));
    }
    ~OwnMultisampled() override
    {
        makeCurrent();
        Target.Free();
        doneCurrent();
    }
    MultisampleTarget::Kind Preferred;
    // Whether what does not depend on the size is made in initializeGL.
    bool Ahead = false;
    MultisampleTarget Target;
    bool Began = false;
    // State read back after the resolve.
    GLboolean DepthTest = GL_FALSE, Blend = GL_TRUE;
    GLint Viewport[4] = {};
    GLint Framebuffer = -1, Program = -1;

protected:
    void initializeGL() override
    {
        if (Ahead)
            QVERIFY(Target.Prepare(context(), 4, Preferred));
    }
    void paintGL() override
    {
        Began = Target.Begin(context(), size() * devicePixelRatio(), 4, Preferred);
        DrawPicture();
        glEnable(GL_DEPTH_TEST);
        glViewport(0, 0, width() / 2, height() / 2);
        if (Began)
            Target.Resolve(defaultFramebufferObject());
        DepthTest = glIsEnabled(GL_DEPTH_TEST);
        Blend = glIsEnabled(GL_BLEND);
        glGetIntegerv(GL_VIEWPORT, Viewport);
        glGetIntegerv(0x8CA6 /* GL_FRAMEBUFFER_BINDING */, &Framebuffer);
        glGetIntegerv(0x8B8D /* GL_CURRENT_PROGRAM */, &Program);
        glViewport(0, 0, width(), height());
    }
};

QImage Shown(QOpenGLWidget &w, QSize size)
{
    w.resize(size);
    w.show();
    if (!kt::WaitExposed(&w) || !QTest::qWaitFor([&] { return w.size() == size; }, kt::LoadedMachineWaitMs))
        return {};
    return w.grabFramebuffer().convertToFormat(QImage::Format_RGB32);
}

} // namespace

class TestMultisample : public QObject {
    Q_OBJECT
private slots:
    void sameAsQtMultisampledWidget_data();
    void sameAsQtMultisampledWidget();
    void viewerDrawsMultisampled();
};

void TestMultisample::sameAsQtMultisampledWidget_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QSize>("first");
    QTest::addColumn<QSize>("second");
    QTest::addColumn<bool>("ahead");
    for (auto [name, kind] : {std::pair{"shader resolve", MultisampleTarget::Kind::Texture},
                              std::pair{"blit resolve", MultisampleTarget::Kind::Renderbuffer}}) {
        QTest::addRow("%s, 160 x 120", name) << int(kind) << QSize(160, 120) << QSize() << false;
        QTest::addRow("%s, odd size then larger", name) << int(kind) << QSize(97, 61) << QSize(211, 143) << false;
        QTest::addRow("%s, then smaller", name) << int(kind) << QSize(200, 150) << QSize(64, 40) << false;
        QTest::addRow("%s, made ahead, odd size then larger", name)
            << int(kind) << QSize(97, 61) << QSize(211, 143) << true;
    }
}

void TestMultisample::sameAsQtMultisampledWidget()
{
    QFETCH(int, kind);
    QFETCH(QSize, first);
    QFETCH(QSize, second);
    QFETCH(bool, ahead);
    OwnMultisampled own{MultisampleTarget::Kind(kind), ahead};
    for (const QSize size : {first, second}) {
        if (size.isEmpty())
            continue;
        QtWidget qt(4), single(0);
        const QImage reference = Shown(qt, size);
        const QImage plain = Shown(single, size);
        const QImage ours = Shown(own, size);
        QVERIFY(!reference.isNull() && !plain.isNull() && !ours.isNull());
        QVERIFY(own.Began);
        QCOMPARE(int(own.Target.Current()), kind);
        QCOMPARE(own.Target.Samples(), 4);
        QVERIFY2(DifferentPixels(reference, plain) > 20, "the reference is not antialiased");
        QCOMPARE(DifferentPixels(reference, ours), 0);
        // What the drawing had set is still set, and its framebuffer is bound.
        QCOMPARE(own.DepthTest, GLboolean(GL_TRUE));
        QCOMPARE(own.Blend, GLboolean(GL_FALSE));
        QCOMPARE(own.Viewport[2], size.width() / 2);
        QCOMPARE(own.Viewport[3], size.height() / 2);
        QCOMPARE(GLuint(own.Framebuffer), own.defaultFramebufferObject());
        QCOMPARE(own.Program, 0);
    }
}

void TestMultisample::viewerDrawsMultisampled()
{
    // Four samples asked for: the widget's own framebuffer stays
    // single-sampled and the viewer resolves its own into it.
    QVERIFY(SceneViewer::MultisampleAvailable());
    TTiltedSquareScene tilted;
    for (int samples : {4, 0}) {
        SceneViewer viewer;
        viewer.SetAntiAliasing(samples);
        viewer.SetScene(&tilted.scene);
        viewer.SetCamera(tilted.camera);
        viewer.SetLighting(false);
        viewer.resize(100, 100);
        viewer.show();
        QVERIFY(kt::WaitExposed(&viewer));
        const QImage img = viewer.Snapshot().convertToFormat(QImage::Format_RGB32);
        QVERIFY(viewer.FramesDrawn() > 0);
        QCOMPARE(viewer.format().samples() > 1, false);
        QVERIFY(viewer.HasMultisample()); // the context offers it, whatever the viewer asks for
        int mixed = 0, white = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) {
                const int g = qGreen(img.pixel(x, y));
                mixed += (g > 20 && g < 235) ? 1 : 0;
                white += g >= 235 ? 1 : 0;
            }
        QVERIFY2(white > 1000, qPrintable(QString::number(white)));
        if (samples > 1)
            QVERIFY2(mixed > 20, qPrintable(QString::number(mixed)));
        else
            QCOMPARE(mixed, 0);
    }
}

QTEST_MAIN(TestMultisample)
#include "tst_gl_multisample.moc"
