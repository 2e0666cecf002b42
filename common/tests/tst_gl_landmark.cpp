// The library's scene objects drawn by Mesa: landmark sides, label planes,
// arrows, and the OpenGL information dialog with a real context.

#include "common/board/GLKivoText.h"
#include "common/board/GL_Walls.h"
#include "common/board/KV_Markers.h"
#include "common/dialogs/uGLInfo.h"
#include "common/model/uKVStream.h"
#include "common/library/uObjectLibrary.h"
#include "platform/scene/kivo_viewer.h"
#include "tests/support/WindowFocus.h"

#include <QBuffer>
#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

using namespace kscene;

namespace {

struct Rig {
    Scene scene;
    SceneViewer viewer;
    DummyCube *target;
    Camera *camera;
    Rig()
    {
        target = scene.Root()->AddNew<DummyCube>();
        camera = scene.Root()->AddNew<Camera>();
        camera->TargetObject = target;
        camera->FocalLength = 50;
        camera->DepthOfView = 1000;
        viewer.SetScene(&scene);
        viewer.SetCamera(camera);
        viewer.SetLighting(false);
        viewer.resize(240, 240);
        viewer.show();
    }
    QImage Grab() { return viewer.Snapshot().convertToFormat(QImage::Format_RGB32); }
};

// The strongest channel: 'r', 'g', 'b', 'm' (red and blue), 'c' (green and
// blue), 'y' (red and green), 'k' dark.
char Hue(QRgb c)
{
    const bool r = qRed(c) > 120, g = qGreen(c) > 120, b = qBlue(c) > 120;
    if (r && g && !b) return 'y';
    if (r && b && !g) return 'm';
    if (g && b && !r) return 'c';
    if (r && !g && !b) return 'r';
    if (g && !r && !b) return 'g';
    if (b && !r && !g) return 'b';
    if (!r && !g && !b) return 'k';
    return 'w';
}

// Left half: magenta strip at its left edge, red top, green bottom.
// Right half: cyan strip at its left edge, blue top, yellow bottom.
QImage LandmarkPicture()
{
    QImage img(64, 32, QImage::Format_ARGB32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) {
            QColor c;
            if (x < 32)
                c = x < 8 ? Qt::magenta : (y < 16 ? Qt::red : Qt::green);
            else
                c = x < 40 ? Qt::cyan : (y < 16 ? Qt::blue : Qt::yellow);
            img.setPixelColor(x, y, c);
        }
    return img;
}

} // namespace

class TestGLLandmark : public QObject {
    Q_OBJECT
private slots:
    void landmarkShowsItsHalves_data();
    void landmarkShowsItsHalves();
    void labelPlaneReadsUprightFromAbove();
    void arrowLiesFlatPointingLeft();
    void glInfoFromViewer();
};

void TestGLLandmark::landmarkShowsItsHalves_data()
{
    QTest::addColumn<float>("cameraZ");
    QTest::addColumn<QString>("expected");  // screen-left strip, middle top, middle bottom
    QTest::newRow("from +z: left half") << 30.0f << QStringLiteral("mrg");
    QTest::newRow("from -z: right half") << -30.0f << QStringLiteral("cby");
}

void TestGLLandmark::landmarkShowsItsHalves()
{
    QFETCH(float, cameraZ);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("Texture"));
    QVERIFY(LandmarkPicture().save(dir.filePath(QStringLiteral("Texture/sign.png"))));
    QByteArray list;
    QBuffer buf(&list);
    buf.open(QIODevice::WriteOnly);
    TStreamWriter w(buf);
    w.WriteInt32(1);
    w.WriteInt32(12);
    w.WriteByte(0);
    w.WriteString(QStringLiteral("Sign"));
    w.WriteString(QStringLiteral("sign.png"));
    w.WriteString(QString());
    buf.close();
    QFile f(dir.filePath(QStringLiteral("landmarks.ldmk")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(list);
    f.close();

    Rig rig;
    MaterialLibrary lib;
    for (const char *m : {"blue", "red", "yellow"})
        lib.Add(QString::fromLatin1(m));
    std::vector<std::unique_ptr<TKVLibObject>> items;
    TObjectLibrary builder;
    builder.Items = &items;
    builder.MaterialLibrary = &lib;
    builder.TextureFolder = dir.path() + QStringLiteral("/Texture/");
    builder.LandmarkFile = f.fileName();
    builder.Build();
    QCOMPARE(items.size(), size_t(10));
    lib.Find(QStringLiteral("mat12"))->Minification = MinFilter::Nearest;
    // The board as a placed object would show it: a proxy of the template.
    rig.scene.Root()->AddNew<Proxy>(items[0]->Template.get());
    rig.target->SetPosition(0, 3.5f, 0);
    rig.camera->SetPosition(0, 3.5f, cameraZ);
    QVERIFY(kt::WaitExposed(&rig.viewer));
    const QImage img = rig.Grab();
    // The 7 x 7 board spans about +-44 pixels around the centre at 30 units.
    const QString seen = QString(QChar(Hue(img.pixel(120 - 40, 120)))) + QChar(Hue(img.pixel(120, 95))) +
                         QChar(Hue(img.pixel(120, 145)));
    QCOMPARE(seen, expected);
    // The edges are wood coloured, not the picture: look along the top from above.
    rig.camera->SetPosition(0.01f, 40, cameraZ > 0 ? 0.5f : -0.5f);
    rig.target->SetPosition(0, 7, 0);
    const QImage top = rig.Grab();
    const QRgb edge = top.pixel(120, 120);
    QVERIFY2(std::abs(qRed(edge) - 232) < 8 && std::abs(qGreen(edge) - 194) < 8 && std::abs(qBlue(edge) - 166) < 8,
             qPrintable(QStringLiteral("%1 %2 %3").arg(qRed(edge)).arg(qGreen(edge)).arg(qBlue(edge))));
}

void TestGLLandmark::labelPlaneReadsUprightFromAbove()
{
    Rig rig;
    MaterialLibrary lib;
    LibMaterial *m = lib.Add(QStringLiteral("A"));
    QImage tex(32, 32, QImage::Format_ARGB32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            tex.setPixelColor(x, y, x < 8 ? QColor(Qt::green) : (y < 16 ? QColor(Qt::red) : QColor(Qt::blue)));
    m->SetTextureImage(tex);
    m->TextureEnabled = true;
    m->Mode = TextureMode::Replace;
    m->Minification = MinFilter::Nearest;
    rig.scene.Root()->AddChild(CreateLabelPlane(&lib, QStringLiteral("A"), 8.0f));
    rig.camera->SetPosition(0, 30, 0.01f);  // above, -z at the top of the screen
    QVERIFY(kt::WaitExposed(&rig.viewer));
    const QImage img = rig.Grab();
    QCOMPARE(Hue(img.pixel(120, 100)), 'r');  // picture top at the top
    QCOMPARE(Hue(img.pixel(130, 140)), 'b');
    QCOMPARE(Hue(img.pixel(80, 100)), 'g');   // picture left at the left
    QCOMPARE(Hue(img.pixel(80, 140)), 'g');
    QCOMPARE(Hue(img.pixel(160, 100)), 'r');
    QCOMPARE(Hue(img.pixel(160, 140)), 'b');
}

void TestGLLandmark::arrowLiesFlatPointingLeft()
{
    Rig rig;
    MaterialLibrary lib;
    lib.Add(QStringLiteral("red"))->Diffuse = QVector4D(1, 0, 0, 1);
    auto arrow = MakeArrow(&lib, QStringLiteral("red"), 10.5f);
    rig.scene.Root()->AddNew<Proxy>(arrow.get());
    rig.camera->SetPosition(0, 30, 0.01f);
    QVERIFY(kt::WaitExposed(&rig.viewer));
    const QImage img = rig.Grab();
    // 10.5 long at 30 units: about +-66 pixels; the head is 2.4 wide towards -x,
    // the shaft 0.4 wide.
    QCOMPARE(Hue(img.pixel(120, 120)), 'r');
    QCOMPARE(Hue(img.pixel(120 - 52, 120 + 4)), 'r');   // inside the head
    QCOMPARE(Hue(img.pixel(120 - 52, 120 - 4)), 'r');
    QCOMPARE(Hue(img.pixel(120 + 40, 120 + 4)), 'k');   // beside the shaft
    QCOMPARE(Hue(img.pixel(120 - 70, 120)), 'k');       // beyond the point
    QCOMPARE(Hue(img.pixel(120 + 60, 120)), 'r');       // the tail end
    QCOMPARE(Hue(img.pixel(120 + 75, 120)), 'k');
}

void TestGLLandmark::glInfoFromViewer()
{
    Rig rig;
    QVERIFY(kt::WaitExposed(&rig.viewer));
    rig.Grab();
    TGLInfoFrm frm;
    TGLInfoFrm::ShowRendererInfo(&frm, &rig.viewer);
    QCOMPARE(frm.VendorLabel->text(), rig.viewer.GLVendor());
    QCOMPARE(frm.RendererLabel->text(), rig.viewer.GLRenderer());
    QCOMPARE(frm.VersionLabel->text(), rig.viewer.GLVersion());
    QVERIFY(frm.VendorLabel->text() != QStringLiteral("???"));
    // Mesa's software renderers here.
    QVERIFY(rig.viewer.GLRenderer().contains(QStringLiteral("llvmpipe")) ||
            rig.viewer.GLRenderer().contains(QStringLiteral("softpipe")) ||
            rig.viewer.GLRenderer().contains(QStringLiteral("swrast")));
    QCOMPARE(frm.AccLabel->text(), QStringLiteral("Generic Software Driver"));
}

QTEST_MAIN(TestGLLandmark)
#include "tst_gl_landmark.moc"
