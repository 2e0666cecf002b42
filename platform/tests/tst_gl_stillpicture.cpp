// A node that moves alone over a still scene, in a multisampled viewer on a
// real X server: the frames drawn over the kept picture of the still part
// show on screen exactly what a whole new frame draws, wherever the mover
// goes (behind what stands still, under what blends over it); any other
// change draws the next frame whole; a mover that carries a shining light
// or the camera, or that the camera looks at, never gets a kept picture.

#include "platform/tests/ImageCompare.h"
#include "platform/scene/kivo_scene.h"
#include "platform/scene/kivo_viewer.h"

#include "tests/support/ViewerIdle.h"
#include "tests/support/WindowFocus.h"

#include <QPainter>
#include <QScreen>
#include <QtTest>

#include <functional>

using namespace kscene;

namespace {

constexpr int W = 160, H = 120;

QImage Checks()
{
    QImage img(64, 64, QImage::Format_RGB32);
    QPainter p(&img);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            p.fillRect(x * 8, y * 8, 8, 8, (x + y) % 2 ? QColor(200, 60, 40) : QColor(240, 230, 120));
    return img;
}

// A board much like the programs': textured tiles, an antialiased grid, a
// block standing on it, the mover (a box on a dummy), then a marker that
// blends over the board and a ground drawn behind everything.
struct StillScene {
    Scene scene;
    Camera *camera = nullptr;
    Light *cameraLight = nullptr;
    DummyCube *target = nullptr, *mover = nullptr;
    Cube *block = nullptr, *body = nullptr;
    MaterialLibrary lib;

    StillScene()
    {
        auto *root = scene.Root()->AddNew<DummyCube>();
        target = root;
        auto *ground = scene.Root()->AddNew<Disk>();
        ground->OuterRadius = 100;
        ground->SetPitchAngle(90);
        ground->SetPosition(0, -0.05f, 0);
        ground->OwnMaterial().Diffuse = QVector4D(0.4f, 0.55f, 0.15f, 1);
        ground->Backdrop = true;
        auto *base = root->AddNew<DummyCube>();
        lib.Add(QStringLiteral("blank"));
        for (int i = 0; i < 4; ++i) {
            LibMaterial *m = lib.Add(QStringLiteral("t%1").arg(i));
            m->SetTextureImage(Checks());
            m->TextureEnabled = true;
            m->Mode = TextureMode::Decal;
            m->Minification = MinFilter::LinearMipmapNearest;
        }
        auto *tiles = base->AddNew<TilePlane>();
        tiles->SetMaterialLibrary(&lib);
        tiles->SetPitchAngle(90);
        tiles->SetScale(QVector3D(4, 4, 1));
        tiles->SetPosition(-4, 0, 4);
        tiles->SetTile(0, 0, 1);
        tiles->SetTile(1, 0, 2);
        tiles->SetTile(0, 1, 3);
        tiles->SetTile(1, 1, 4);
        auto *grid = base->AddNew<LineGrid>();
        grid->SetPitchAngle(90);
        grid->SetPosition(-4, 0.025f, 4);
        grid->SetRanges(0, 8, 4, 0, 8, 4);
        grid->Antialiased = true;
        grid->LineWidth = 2;
        block = base->AddNew<Cube>();
        block->SetCubeSize(1.5f, 2.5f, 1.5f);
        block->SetPosition(0, 1.25f, 1.5f);
        block->OwnMaterial().Diffuse = QVector4D(0.2f, 0.4f, 0.9f, 1);
        mover = base->AddNew<DummyCube>();
        mover->MovesAlone = true;
        body = mover->AddNew<Cube>();
        body->SetCubeSize(1.2f, 1.2f, 1.2f);
        body->SetPosition(0, 0.6f, 0);
        body->OwnMaterial().Diffuse = QVector4D(1, 0.85f, 0.1f, 1);
        auto *marker = base->AddNew<Plane>();
        marker->SetWidth(3);
        marker->SetHeight(3);
        marker->SetPitchAngle(90);
        marker->SetPosition(2, 0.9f, -2);
        marker->OwnMaterial().Diffuse = QVector4D(1, 0.2f, 0.6f, 0.5f);
        marker->OwnMaterial().Blending = BlendingMode::Transparency;
        camera = scene.Root()->AddNew<Camera>();
        camera->TargetObject = target;
        camera->FocalLength = 50;
        camera->DepthOfView = 1000;
        camera->SetPosition(0, 9, 12);
        cameraLight = camera->AddNew<Light>();
        cameraLight->Diffuse = QVector4D(0.95f, 0.95f, 0.95f, 1);
    }
};

// The viewer in a window of its own, shown and drawn.
struct Shown {
    QWidget window;
    SceneViewer *viewer = new SceneViewer(&window);
    explicit Shown(StillScene &s)
    {
        viewer->SetAntiAliasing(4);
        viewer->SetScene(&s.scene);
        viewer->SetCamera(s.camera);
        viewer->setGeometry(0, 0, W, H);
        window.resize(W, H);
        window.show();
    }
    // The viewer's pixels as the screen shows them.
    QImage OnScreen() const
    {
        return viewer->screen()
            ->grabWindow(window.winId(), 0, 0, W, H)
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
    // How many pixels the screen shows otherwise than a whole new frame
    // (-1: another size).
    int DiffersFromWhole() const
    {
        return DifferentPixels(OnScreen(), viewer->Snapshot().convertToFormat(QImage::Format_RGB32));
    }
    // Waits for the frame asked for to be swapped, and for the X server to
    // have shown it.
    bool NextFrame(int before) const
    {
        if (!QTest::qWaitFor([&] { return viewer->FramesDrawn() > before; }, kt::LoadedMachineWaitMs))
            return false;
        QApplication::sync();
        return true;
    }
    // The first frame, and what the window's showing asks of the viewer
    // after it, are done with.
    bool FirstFrame() const
    {
        return kt::WaitExposed(viewer) && NextFrame(0) && kt::WaitViewerIdle(viewer);
    }
};

} // namespace

class TestStillPicture : public QObject {
    Q_OBJECT
private slots:
    void movesOverKeptPicture();
    void otherChangesDrawWhole_data();
    void otherChangesDrawWhole();
    void moverThatChangesTheRestIsDrawnWhole_data();
    void moverThatChangesTheRestIsDrawnWhole();
};

void TestStillPicture::movesOverKeptPicture()
{
    StillScene s;
    Shown shown(s);
    QVERIFY(shown.FirstFrame());
    // Across the board: in the open, behind the block, under the marker,
    // off the board and turned.
    const QVector3D places[] = {{-3, 0, 3}, {-1.5f, 0, 2}, {0, 0, 0}, {0, 0, -0.5f}, {2, 0, -2},
                                {2.5f, 0, -2.5f}, {3.5f, 0, 0}, {5, 0, 5}, {-2, 0, -3}};
    int turn = 0;
    for (const QVector3D &at : places) {
        const int frames = shown.viewer->FramesDrawn();
        s.mover->SetPosition(at);
        s.mover->SetTurnAngle(float(turn += 25));
        QVERIFY(shown.NextFrame(frames));
        const int differ = shown.DiffersFromWhole();
        QVERIFY2(differ == 0,
                 qPrintable(QStringLiteral("at %1, %2: %3 pixels differ").arg(at.x()).arg(at.z()).arg(differ)));
    }
    // The first move kept the picture; the moves after it were drawn over it
    // (one more whole frame is allowed, should the window ask for one).
    QVERIFY2(shown.viewer->StillFramesReused() >= int(std::size(places)) - 2,
             qPrintable(QString::number(shown.viewer->StillFramesReused())));
}

using Change = std::function<void(StillScene &, SceneViewer &)>;
Q_DECLARE_METATYPE(Change)

void TestStillPicture::otherChangesDrawWhole_data()
{
    QTest::addColumn<Change>("change");
    QTest::newRow("a still node moves") << Change([](StillScene &s, SceneViewer &) {
        s.block->SetPosition(-2, 1.25f, -1);
    });
    QTest::newRow("a still node hides") << Change([](StillScene &s, SceneViewer &) { s.block->SetVisible(false); });
    QTest::newRow("a material changed in place, then a frame asked for")
        << Change([](StillScene &s, SceneViewer &v) {
               s.block->OwnMaterial().Diffuse = QVector4D(0.9f, 0.1f, 0.1f, 1);
               v.RequestFrame();
           });
    QTest::newRow("the camera moves") << Change([](StillScene &s, SceneViewer &) { s.camera->SetPosition(3, 8, 11); });
    QTest::newRow("the background colour") << Change([](StillScene &, SceneViewer &v) {
        v.SetBackgroundColor(QColor(30, 60, 90));
    });
    QTest::newRow("a node added beside the mover") << Change([](StillScene &s, SceneViewer &) {
        auto *c = s.mover->Parent()->AddNew<Cube>();
        c->SetPosition(-3, 0.5f, -3);
    });
    QTest::newRow("a change inside an update batch") << Change([](StillScene &s, SceneViewer &) {
        s.scene.BeginUpdate();
        s.mover->SetPosition(1, 0, 1);
        s.block->SetPosition(1, 1.25f, -1);
        s.scene.EndUpdate();
    });
}

void TestStillPicture::otherChangesDrawWhole()
{
    QFETCH(Change, change);
    StillScene s;
    Shown shown(s);
    QVERIFY(shown.FirstFrame());
    for (float x : {-2.0f, -1.0f, 0.5f}) {
        const int frames = shown.viewer->FramesDrawn();
        s.mover->SetPosition(x, 0, 2);
        QVERIFY(shown.NextFrame(frames));
    }
    const int reused = shown.viewer->StillFramesReused();
    QVERIFY(reused > 0);
    int frames = shown.viewer->FramesDrawn();
    change(s, *shown.viewer);
    QVERIFY(shown.NextFrame(frames));
    QCOMPARE(shown.viewer->StillFramesReused(), reused);
    QCOMPARE(shown.DiffersFromWhole(), 0);
    // The mover's next moves keep the new picture and draw over it.
    for (float x : {1.5f, 2.5f}) {
        frames = shown.viewer->FramesDrawn();
        s.mover->SetPosition(x, 0, -1);
        QVERIFY(shown.NextFrame(frames));
    }
    QCOMPARE(shown.viewer->StillFramesReused(), reused + 1);
    QCOMPARE(shown.DiffersFromWhole(), 0);
}

void TestStillPicture::moverThatChangesTheRestIsDrawnWhole_data()
{
    QTest::addColumn<Change>("setup");
    QTest::newRow("a shining light under the mover") << Change([](StillScene &s, SceneViewer &) {
        auto *l = s.mover->AddNew<Light>();
        l->SetPosition(0, 3, 0);
        l->Diffuse = QVector4D(1, 0.5f, 0.5f, 1);
    });
    QTest::newRow("the camera rides on the mover") << Change([](StillScene &s, SceneViewer &v) {
        auto *eye = s.mover->AddNew<Camera>();
        eye->SetPosition(0, 6, 8);
        eye->TargetObject = s.target;
        eye->FocalLength = 50;
        v.SetCamera(eye);
    });
    QTest::newRow("the camera looks at the mover") << Change([](StillScene &s, SceneViewer &) {
        s.camera->TargetObject = s.mover;
        s.camera->NotifyChange();
    });
}

void TestStillPicture::moverThatChangesTheRestIsDrawnWhole()
{
    QFETCH(Change, setup);
    StillScene s;
    Shown shown(s);
    setup(s, *shown.viewer);
    QVERIFY(shown.FirstFrame());
    for (float x : {-2.0f, -1.0f, 0.5f, 2.0f}) {
        const int frames = shown.viewer->FramesDrawn();
        s.mover->SetPosition(x, 0, 2);
        QVERIFY(shown.NextFrame(frames));
        QCOMPARE(shown.DiffersFromWhole(), 0);
    }
    QCOMPARE(shown.viewer->StillFramesReused(), 0);
}

QTEST_MAIN(TestStillPicture)
#include "tst_gl_stillpicture.moc"
