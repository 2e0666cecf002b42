// The viewer's GL window among plain widgets, under the real pointer and on
// the real screen: a click the X server delivers over the 3D view reaches the
// viewer (its handlers, its event filters) and gives it the focus, the wheel
// reaches it, its tooltip shows on hover, the cursor X shows over the view is
// the viewer's, and the pixels on screen are the scene after the window
// opens, after resizes, after hiding and showing again and after the viewer
// moved to another window. It moves the pointer, so it runs alone on its
// X server.

#include "platform/tests/ImageCompare.h"
#include "tests/support/RealPointer.h"
#include "platform/scene/kivo_scene.h"
#include "platform/scene/kivo_viewer.h"

#include "platform/tests/TiltedSquareScene.h"
#include "tests/support/EventsDrained.h"
#include "tests/support/WindowFocus.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QProcess>
#include <QScreen>
#include <QThread>
#include <QToolTip>
#include <QtTest>
#include <QWindow>

#include <functional>

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
// Xlib names an event type so; here it is Qt's.
#undef Expose

using namespace kscene;

namespace {

// The viewer beside a line edit (which has the focus first) and a plain
// widget, in one top-level window.
struct Form {
    TTiltedSquareScene tilted;
    QWidget window;
    QLineEdit *edit = nullptr;
    QWidget *plain = nullptr;
    SceneViewer *viewer = nullptr;
    explicit Form(int samples = 4)
    {
        tilted.square->SetWidth(4);
        tilted.square->SetHeight(4);
        auto *layout = new QHBoxLayout(&window);
        edit = new QLineEdit(&window);
        plain = new QWidget(&window);
        plain->setFixedSize(60, 60);
        viewer = new SceneViewer(&window);
        viewer->SetAntiAliasing(samples);
        viewer->SetScene(&tilted.scene);
        viewer->SetCamera(tilted.camera);
        viewer->SetLighting(false);
        viewer->SetBackgroundColor(QColor(0, 0, 80));
        viewer->setFixedSize(160, 120);
        layout->addWidget(edit);
        layout->addWidget(plain);
        layout->addWidget(viewer);
        window.move(0, 0);
    }
    bool Show()
    {
        window.show();
        if (!kt::WaitExposed(&window) || !ActivateTestWindow(&window))
            return false;
        edit->setFocus();
        return QTest::qWaitFor([&] { return viewer->FramesDrawn() > 0 && edit->hasFocus(); });
    }
};

// The X server's picture of the screen where the viewer is.
QImage OnScreen(SceneViewer *viewer)
{
    QApplication::sync();
    const QPoint at = viewer->mapToGlobal(QPoint(0, 0));
    return viewer->screen()
        ->grabWindow(0, at.x(), at.y(), viewer->width(), viewer->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// Whether the screen shows the viewer's scene: the same pixels as its
// snapshot, the square in the middle and the background at the corners.
bool ScreenShowsTheScene(SceneViewer *viewer, QString &why)
{
    int different = -1;
    QImage screen, drawn;
    // The frame asked for by a resize or a show is drawn from the event loop.
    const bool same = QTest::qWaitFor([&] {
        screen = OnScreen(viewer);
        drawn = viewer->Snapshot();
        different = DifferentPixels(screen, drawn);
        return different == 0;
    }, 3000);
    if (!same) {
        why = QStringLiteral("%1 pixels differ at %2 x %3").arg(different).arg(viewer->width()).arg(viewer->height());
        return false;
    }
    const QRgb middle = screen.pixel(screen.width() / 2, screen.height() / 2), corner = screen.pixel(1, 1);
    if (qGreen(middle) < 240 || corner != viewer->BackgroundColor().rgb()) {
        why = QStringLiteral("middle %1, corner %2").arg(middle, 0, 16).arg(corner, 0, 16);
        return false;
    }
    return true;
}

// Runs what it is given right after the GL window has handled its first
// expose, that is while the first frame is still being finished on its
// own thread, and notes how many frames the viewer had counted then.
class RightAfterFirstExpose : public QObject {
public:
    RightAfterFirstExpose(SceneViewer *viewer, std::function<void()> what)
        : m_viewer(viewer), m_what(std::move(what))
    {
        viewer->GLWindow()->installEventFilter(this);
    }
    bool Done() const { return m_done; }
    int FramesThen() const { return m_framesThen; }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (m_done || m_inside || e->type() != QEvent::Expose || !m_viewer->GLWindow()->isExposed())
            return false;
        m_inside = true;
        QCoreApplication::sendEvent(o, e);
        m_inside = false;
        m_done = true;
        m_framesThen = m_viewer->FramesDrawn();
        o->removeEventFilter(this);
        m_what();
        return true;
    }

private:
    SceneViewer *m_viewer;
    std::function<void()> m_what;
    bool m_inside = false, m_done = false;
    int m_framesThen = -1;
};

// The X server's current cursor picture (the one it shows at the pointer).
QImage CursorShown()
{
    auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->display())
        return {};
    XFixesCursorImage *c = XFixesGetCursorImage(x11->display());
    if (!c)
        return {};
    QImage img(c->width, c->height, QImage::Format_ARGB32);
    for (int y = 0; y < c->height; ++y)
        for (int x = 0; x < c->width; ++x)
            img.setPixel(x, y, QRgb(c->pixels[y * c->width + x]));
    XFree(c);
    return img;
}

// Records the viewer's mouse events an event filter sees.
class PressFilter : public QObject {
public:
    int Presses = 0;

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::MouseButtonPress)
            ++Presses;
        return false;
    }
};

} // namespace

class TestViewerHost : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void clickFromTheServerReachesTheViewer();
    void wheelFromTheServerReachesTheViewer();
    void tooltipShowsOnHover();
    void cursorOverTheViewIsTheViewers();
    void screenShowsTheScene_data();
    void screenShowsTheScene();
    void viewerInNoWindowYetDrawsOffscreen();
    void usedWhileItsFirstFrameIsFinished_data();
    void usedWhileItsFirstFrameIsFinished();
};

void TestViewerHost::initTestCase()
{
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        QSKIP("needs the X server");
    QVERIFY2(Xdotool({QStringLiteral("getmouselocation")}), "xdotool does not run");
}

void TestViewerHost::clickFromTheServerReachesTheViewer()
{
    Form f;
    QVERIFY(f.Show());
    PressFilter filter;
    f.viewer->installEventFilter(&filter);
    QPoint down(-1, -1);
    Qt::MouseButton button = Qt::NoButton;
    int clicks = 0, ups = 0;
    connect(f.viewer, &SceneViewer::MouseDown, [&](QMouseEvent *e) {
        down = e->position().toPoint();
        button = e->button();
    });
    connect(f.viewer, &SceneViewer::MouseUp, [&](QMouseEvent *) { ++ups; });
    connect(f.viewer, &SceneViewer::Clicked, [&] { ++clicks; });
    QVERIFY(PointerTo(f.viewer, QPoint(37, 81)));
    QVERIFY(Xdotool({QStringLiteral("click"), QStringLiteral("1")}));
    QTRY_COMPARE(clicks, 1);
    QCOMPARE(down, QPoint(37, 81));
    QCOMPARE(button, Qt::LeftButton);
    QCOMPARE(ups, 1);
    QCOMPARE(filter.Presses, 1);
    // The click gave the viewer (not its GL window) the keyboard focus.
    QTRY_VERIFY(f.viewer->hasFocus());
    QCOMPARE(QApplication::focusWidget(), f.viewer);
    QVERIFY(f.window.isActiveWindow());
    // A right button press goes the same way.
    QVERIFY(Xdotool({QStringLiteral("click"), QStringLiteral("3")}));
    QTRY_COMPARE(button, Qt::RightButton);
    QCOMPARE(filter.Presses, 2);
}

void TestViewerHost::wheelFromTheServerReachesTheViewer()
{
    Form f;
    QVERIFY(f.Show());
    int wheels = 0;
    QPoint at;
    connect(f.viewer, &SceneViewer::MouseWheel, [&](QWheelEvent *e) {
        ++wheels;
        at = e->position().toPoint();
        e->accept();
    });
    QVERIFY(PointerTo(f.viewer, QPoint(100, 30)));
    QVERIFY(Xdotool({QStringLiteral("click"), QStringLiteral("4")}));
    QTRY_COMPARE(wheels, 1);
    QCOMPARE(at, QPoint(100, 30));
}

void TestViewerHost::tooltipShowsOnHover()
{
    Form f;
    f.viewer->setToolTip(QStringLiteral("the board"));
    QVERIFY(f.Show());
    QVERIFY(PointerTo(f.plain, QPoint(5, 5)));
    QVERIFY(PointerTo(f.viewer, QPoint(80, 60)));
    QVERIFY(PointerTo(f.viewer, QPoint(81, 61)));
    QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), 5000);
    QCOMPARE(QToolTip::text(), QStringLiteral("the board"));
}

void TestViewerHost::cursorOverTheViewIsTheViewers()
{
    Form f;
    QVERIFY(f.Show());
    // The cursor X shows over a plain widget with each shape is the
    // reference; over the 3D view it must be the one set on the viewer.
    auto shownOver = [&](QWidget *w, QPoint p) {
        if (!PointerTo(w, p))
            return QImage();
        // Qt sets the widget's cursor once the pointer's motion has reached
        // the widget; then the cursor reaches the server.
        if (!QTest::qWaitFor([&] { return w->underMouse(); }, 5000))
            return QImage();
        QApplication::sync();
        QCoreApplication::processEvents();
        QApplication::sync();
        return CursorShown();
    };
    // Each reference is taken once the server shows the shape just set.
    const QImage arrow = shownOver(f.plain, QPoint(30, 30));
    QVERIFY(!arrow.isNull());
    QImage cross, hand;
    f.plain->setCursor(Qt::CrossCursor);
    QTRY_VERIFY2((cross = shownOver(f.plain, QPoint(31, 30))) != arrow,
                 "the server shows no cursor of its own per shape");
    f.plain->setCursor(Qt::PointingHandCursor);
    QTRY_VERIFY((hand = shownOver(f.plain, QPoint(30, 30))) != cross);
    QVERIFY(hand != arrow);
    for (auto [shape, expected] : {std::pair{Qt::CrossCursor, &cross}, std::pair{Qt::PointingHandCursor, &hand}}) {
        f.viewer->setCursor(shape);
        QTRY_COMPARE(shownOver(f.viewer, QPoint(80, 60)), *expected);
        // Moved within the view, the cursor stays.
        QTRY_COMPARE(shownOver(f.viewer, QPoint(20, 100)), *expected);
        // Back over the plain widget and over the view again.
        shownOver(f.edit, QPoint(5, 5));
        QTRY_COMPARE(shownOver(f.viewer, QPoint(80, 60)), *expected);
    }
    f.viewer->unsetCursor();
    f.plain->unsetCursor();
    QTRY_COMPARE(shownOver(f.viewer, QPoint(80, 61)), arrow);
}

void TestViewerHost::screenShowsTheScene_data()
{
    QTest::addColumn<int>("samples");
    QTest::newRow("multisampled") << 4;
    QTest::newRow("single-sampled") << 0;
}

void TestViewerHost::screenShowsTheScene()
{
    QFETCH(int, samples);
    Form f(samples);
    QVERIFY(f.Show());
    QString why;
    QVERIFY2(ScreenShowsTheScene(f.viewer, why), qPrintable(QStringLiteral("opened: ") + why));
    // Larger, then smaller (which the X server does not expose again).
    f.viewer->setFixedSize(231, 173);
    QVERIFY2(ScreenShowsTheScene(f.viewer, why), qPrintable(QStringLiteral("larger: ") + why));
    f.viewer->setFixedSize(170, 110);
    QVERIFY2(ScreenShowsTheScene(f.viewer, why), qPrintable(QStringLiteral("smaller: ") + why));
    // The scene changed while the viewer was hidden shows when it is back.
    f.viewer->hide();
    QTRY_VERIFY(!f.viewer->GLWindow()->isExposed());
    f.viewer->SetBackgroundColor(QColor(90, 0, 20));
    f.viewer->show();
    QVERIFY2(ScreenShowsTheScene(f.viewer, why), qPrintable(QStringLiteral("shown again: ") + why));
    // Moved to another window, it draws there.
    QWidget other;
    other.move(400, 300);
    other.resize(300, 250);
    f.viewer->setParent(&other);
    f.viewer->move(20, 30);
    f.viewer->show();
    other.show();
    QVERIFY(kt::WaitExposed(&other));
    QVERIFY2(ScreenShowsTheScene(f.viewer, why), qPrintable(QStringLiteral("other window: ") + why));
    // And freed with it, its context current for its resources.
    delete f.viewer;
}

void TestViewerHost::viewerInNoWindowYetDrawsOffscreen()
{
    // A viewer never shown gives its picture all the same.
    TTiltedSquareScene tilted;
    SceneViewer viewer;
    viewer.SetScene(&tilted.scene);
    viewer.SetCamera(tilted.camera);
    viewer.SetLighting(false);
    viewer.resize(64, 48);
    const QImage img = viewer.Snapshot();
    QCOMPARE(img.size(), QSize(64, 48));
    QCOMPARE(img.format(), QImage::Format_RGB32);
    QCOMPARE(qGreen(img.pixel(32, 24)), 255);
    QCOMPARE(img.pixel(1, 1), qRgb(0, 0, 0));
    QVERIFY(viewer.HasRenderingContext());
    // Shown afterwards, the same context draws its window.
    viewer.show();
    QVERIFY(kt::WaitExposed(&viewer));
    QTRY_VERIFY(viewer.FramesDrawn() >= 2);
    QCOMPARE(DifferentPixels(OnScreen(&viewer), viewer.Snapshot()), 0);
}

// The first frame is resolved and swapped on a thread of its own. Whatever
// comes right after the window's first expose, while that thread works,
// waits for it: the context comes back to the viewer's thread, the frame is
// counted and announced once, and the screen shows the scene after it.
void TestViewerHost::usedWhileItsFirstFrameIsFinished_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<int>("samples");
    for (const char *what : {"nothing", "snapshot", "pick", "update", "resize", "hide and show",
                             "another window", "destroy"}) {
        QTest::newRow(qPrintable(QStringLiteral("%1, multisampled").arg(QLatin1String(what))))
            << QString::fromLatin1(what) << 4;
    }
    QTest::newRow("nothing, single-sampled") << QStringLiteral("nothing") << 0;
    QTest::newRow("destroy, single-sampled") << QStringLiteral("destroy") << 0;
}

void TestViewerHost::usedWhileItsFirstFrameIsFinished()
{
    QFETCH(QString, what);
    QFETCH(int, samples);
    Form f(samples);
    QWidget other;
    other.move(400, 300);
    other.resize(300, 250);
    QList<int> framesAnnounced;
    connect(f.viewer, &SceneViewer::frameSwapped, this,
            [&] { framesAnnounced.append(f.viewer->FramesDrawn()); });
    QImage snapshot;
    Node *picked = nullptr;
    SceneViewer *viewer = f.viewer;
    RightAfterFirstExpose after(f.viewer, [&] {
        if (what == QLatin1String("snapshot")) {
            snapshot = viewer->Snapshot();
        } else if (what == QLatin1String("pick")) {
            picked = viewer->PickedObject(viewer->width() / 2, viewer->height() / 2);
        } else if (what == QLatin1String("update")) {
            viewer->RequestFrame();
        } else if (what == QLatin1String("resize")) {
            viewer->setFixedSize(231, 173);
        } else if (what == QLatin1String("hide and show")) {
            viewer->hide();
            viewer->show();
        } else if (what == QLatin1String("another window")) {
            viewer->setParent(&other);
            viewer->move(20, 30);
            viewer->show();
            other.show();
        } else if (what == QLatin1String("destroy")) {
            delete viewer;
            viewer = nullptr;
        }
    });
    f.window.show();
    QVERIFY(kt::WaitExposed(&f.window));
    QTRY_VERIFY(after.Done());
    // Not yet counted: the frame was still being finished then.
    QCOMPARE(after.FramesThen(), 0);
    if (!viewer) {
        // The finishing thread's last word reaches no viewer.
        kt::DrainEvents();
        return;
    }
    QTRY_VERIFY(viewer->FramesDrawn() > 0);
    QVERIFY(!framesAnnounced.isEmpty());
    QCOMPARE(framesAnnounced.first(), 1);
    QCOMPARE(viewer->context()->thread(), QThread::currentThread());
    if (what == QLatin1String("snapshot")) {
        QCOMPARE(qGreen(snapshot.pixel(snapshot.width() / 2, snapshot.height() / 2)), 255);
        QCOMPARE(snapshot.pixel(1, 1), viewer->BackgroundColor().rgb());
    }
    if (what == QLatin1String("pick"))
        QCOMPARE(picked, static_cast<Node *>(f.tilted.square));
    if (what == QLatin1String("another window"))
        QVERIFY(kt::WaitExposed(&other));
    QString why;
    QVERIFY2(ScreenShowsTheScene(viewer, why), qPrintable(why));
    // Each frame is announced once, in order.
    for (int i = 1; i < framesAnnounced.size(); ++i)
        QVERIFY(framesAnnounced[i] > framesAnnounced[i - 1]);
}

QTEST_MAIN(TestViewerHost)
#include "tst_gl_viewerhost.moc"
