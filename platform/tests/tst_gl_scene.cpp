// The viewer on a real X server with Mesa: pictures, texture modes,
// transparency, picking, ray-plane intersection, projection and redraws.

#include "platform/scene/kivo_cadencer.h"
#include "platform/scene/kivo_firstdraws.h"
#include "platform/scene/kivo_multisample.h"
#include "platform/scene/kivo_scene.h"
#include "platform/scene/kivo_viewer.h"

#include "platform/tests/TiltedSquareScene.h"
#include "tests/support/ViewerIdle.h"
#include "tests/support/WindowFocus.h"

#include <QApplication>
#include <QOpenGLContext>
#include <QOffscreenSurface>
#include <QOpenGLExtraFunctions>
#include <QScreen>
#include <QVBoxLayout>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include <GL/gl.h>

using namespace kscene;

namespace {

// A plane that counts how often its geometry is compiled.
class CountingPlane : public Plane {
public:
    using Plane::Plane;
    int Builds = 0;
    void BuildList(RenderContext &ctx) override
    {
        ++Builds;
        Plane::BuildList(ctx);
    }
};

// Draws triangles corner by corner in immediate mode, each corner with its
// own normal and texture coordinates: what a mesh must look like.
class ImmediateTriangles : public Node {
public:
    using Node::Node;
    std::vector<QVector3D> Corners, Normals;
    std::vector<QVector2D> Tex;
    void BuildList(RenderContext &) override
    {
        glBegin(GL_TRIANGLES);
        for (size_t i = 0; i < Corners.size(); ++i) {
            glNormal3f(Normals[i].x(), Normals[i].y(), Normals[i].z());
            if (!Tex.empty())
                glTexCoord2f(Tex[i].x(), Tex[i].y());
            glVertex3f(Corners[i].x(), Corners[i].y(), Corners[i].z());
        }
        glEnd();
    }
};

// The same triangles, lit with the shininess stored in the material sent to
// the driver as it is: how a material was drawn before any shininess was
// chosen for it.
class StoredShininessTriangles : public ImmediateTriangles {
public:
    using ImmediateTriangles::ImmediateTriangles;
    void ApplyMaterial(RenderContext &ctx) override
    {
        ImmediateTriangles::ApplyMaterial(ctx);
        glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::clamp(OwnMaterial().Shininess, 0.0f, 128.0f));
    }
};

// Counts the samples of its own drawing that pass the depth test, frame by
// frame: what is drawn of it where nothing nearer was drawn before.
template <class Shape>
class SampleCounting : public Shape {
public:
    using Shape::Shape;
    unsigned Samples = 0;
    void Render(RenderContext &ctx) override
    {
        if (ctx.RenderMode != RenderContext::Draw) {
            Shape::Render(ctx);
            return;
        }
        QOpenGLExtraFunctions *f = QOpenGLContext::currentContext()->extraFunctions();
        GLuint query = 0;
        f->glGenQueries(1, &query);
        f->glBeginQuery(GL_SAMPLES_PASSED, query);
        Shape::Render(ctx);
        f->glEndQuery(GL_SAMPLES_PASSED);
        GLuint n = 0;
        f->glGetQueryObjectuiv(query, GL_QUERY_RESULT, &n);
        f->glDeleteQueries(1, &query);
        Samples = n;
    }
};

struct Rig {
    Scene scene;
    SceneViewer viewer;
    DummyCube *target = nullptr;
    Camera *camera = nullptr;
    explicit Rig(int w = 200, int h = 200)
    {
        target = scene.Root()->AddNew<DummyCube>();
        camera = scene.Root()->AddNew<Camera>();
        camera->TargetObject = target;
        camera->FocalLength = 50;
        camera->DepthOfView = 1000;
        camera->SetPosition(0, 0, 10);
        viewer.SetScene(&scene);
        viewer.SetCamera(camera);
        viewer.SetLighting(false);
        viewer.resize(w, h);
        viewer.show();
    }
    bool Ready() { return kt::WaitExposed(&viewer); }
    QImage Grab() { return viewer.Snapshot().convertToFormat(QImage::Format_RGB32); }
    // A plane of width x height at the origin, facing the camera.
    Plane *AddPlane(float width, float height)
    {
        auto *plane = scene.Root()->AddNew<Plane>();
        plane->SetWidth(width);
        plane->SetHeight(height);
        return plane;
    }
};

bool Close(QRgb c, int r, int g, int b, int tol = 4)
{
    return std::abs(qRed(c) - r) <= tol && std::abs(qGreen(c) - g) <= tol && std::abs(qBlue(c) - b) <= tol;
}

QString Describe(QRgb c)
{
    return QStringLiteral("(%1, %2, %3)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c));
}

} // namespace

class TestGLScene : public QObject {
    Q_OBJECT
private slots:
    void contextIsCompatibility21();
    void textureModes_data();
    void textureModes();
    void superBlackTransparency();
    void minifiedTextureAveraged_data();
    void minifiedTextureAveraged();
    void texturePixelsWhateverTheStoredFormat_data();
    void texturePixelsWhateverTheStoredFormat();
    void preparedTextureIsTheCurrentPicture_data();
    void preparedTextureIsTheCurrentPicture();
    void tilePlaneShowsTileMaterials();
    void pickingReturnsNearest();
    void pickingGivesProxyAndSkipsHidden();
    void rayPlaneIntersection();
    void projectionInPixels();
    void storedViewScaling();
    void geometryCompiledOnce();
    void redrawOnlyOnChange();
    void widgetPaintReachesTheWindow_data();
    void widgetPaintReachesTheWindow();
    void renderToImageAndMesh();
    void renderToImageIsUpright();
    void indexedMeshDrawsAsImmediate_data();
    void indexedMeshDrawsAsImmediate();
    void backdropDrawnLastDrawsAlike_data();
    void backdropDrawnLastDrawsAlike();
    void boardSidesTurnedAwayLeftOut_data();
    void boardSidesTurnedAwayLeftOut();
    void hiddenFacesLeftOutDrawAlike_data();
    void hiddenFacesLeftOutDrawAlike();
    void dullMaterialPixelsWhateverTheShininess_data();
    void dullMaterialPixelsWhateverTheShininess();
    void mouseEventsReachTheWindow();
    void cadencerDrivesRedraws();
    void firstFrameOnScreenIsTheScene_data();
    void firstFrameOnScreenIsTheScene();
    void contextMadeAheadDrawsAlike();
    void viewerGoneWhileItsContextIsMade();
    void noContextBeforeFirstUse();
    void contextMadeAtFirstUseOnOneThread();
    void firstDrawsLeaveTheStateAsFound_data();
    void firstDrawsLeaveTheStateAsFound();
    void firstDrawsBegunEarlyGoToTheViewer();
};

void TestGLScene::contextIsCompatibility21()
{
    Rig rig;
    QVERIFY(rig.Ready());
    rig.Grab();
    QVERIFY(rig.viewer.HasRenderingContext());
    const QSurfaceFormat f = rig.viewer.context()->format();
    QVERIFY(f.majorVersion() > 2 || (f.majorVersion() == 2 && f.minorVersion() >= 1));
    QVERIFY(f.profile() != QSurfaceFormat::CoreProfile);
    QVERIFY(!rig.viewer.GLVendor().isEmpty());
    QVERIFY(!rig.viewer.GLRenderer().isEmpty());
    QVERIFY(!rig.viewer.GLVersion().isEmpty());
}

void TestGLScene::textureModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QColor>("left");   // texture opaque
    QTest::addColumn<QColor>("right");  // texture alpha 0
    // Texture (200, 100, 40), material (0.5, 0.5, 0.5), no lighting.
    QTest::newRow("decal") << int(TextureMode::Decal) << QColor(200, 100, 40) << QColor(128, 128, 128);
    QTest::newRow("modulate") << int(TextureMode::Modulate) << QColor(100, 50, 20) << QColor(100, 50, 20);
    QTest::newRow("replace") << int(TextureMode::Replace) << QColor(200, 100, 40) << QColor(200, 100, 40);
}

void TestGLScene::textureModes()
{
    QFETCH(int, mode);
    QFETCH(QColor, left);
    QFETCH(QColor, right);
    Rig rig;
    auto *plane = rig.AddPlane(20, 20);
    Material &m = plane->OwnMaterial();
    m.Diffuse = QVector4D(0.5f, 0.5f, 0.5f, 1);
    QImage tex(8, 8, QImage::Format_ARGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            tex.setPixel(x, y, qRgba(200, 100, 40, x < 4 ? 255 : 0));
    m.SetTextureImage(tex);
    m.TextureEnabled = true;
    m.Minification = MinFilter::Nearest;
    m.Mode = TextureMode(mode);
    QVERIFY(rig.Ready());
    const QImage img = rig.Grab();
    const QRgb l = img.pixel(50, 100), r = img.pixel(150, 100);
    QVERIFY2(Close(l, left.red(), left.green(), left.blue()), qPrintable(Describe(l)));
    QVERIFY2(Close(r, right.red(), right.green(), right.blue()), qPrintable(Describe(r)));
}

void TestGLScene::superBlackTransparency()
{
    Rig rig;
    rig.viewer.SetBackgroundColor(QColor(255, 0, 0));
    auto *plane = rig.AddPlane(20, 20);
    Material &m = plane->OwnMaterial();
    m.Diffuse = m.Ambient = m.Emission = QVector4D(1, 1, 1, 1);
    QImage tex(8, 8, QImage::Format_ARGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            tex.setPixel(x, y, x < 4 ? qRgba(0, 0, 0, 255) : qRgba(255, 255, 255, 255));
    m.SetTextureImage(tex);
    m.TextureEnabled = true;
    m.Mode = TextureMode::Replace;
    m.Blending = BlendingMode::Transparency;
    m.Alpha = ImageAlpha::SuperBlackTransparent;
    m.Minification = MinFilter::Nearest;
    QVERIFY(rig.Ready());
    QImage img = rig.Grab();
    QVERIFY2(Close(img.pixel(50, 100), 255, 0, 0), qPrintable(Describe(img.pixel(50, 100))));
    QVERIFY2(Close(img.pixel(150, 100), 255, 255, 255), qPrintable(Describe(img.pixel(150, 100))));
    // Without the alpha mode the black half is drawn.
    m.Alpha = ImageAlpha::FromImage;
    plane->NotifyChange();
    img = rig.Grab();
    QVERIFY2(Close(img.pixel(50, 100), 0, 0, 0), qPrintable(Describe(img.pixel(50, 100))));
}

void TestGLScene::minifiedTextureAveraged_data()
{
    QTest::addColumn<bool>("fromFile");
    QTest::newRow("picture set") << false;
    QTest::newRow("picture file, decoded when first drawn") << true;
}

void TestGLScene::minifiedTextureAveraged()
{
    QFETCH(bool, fromFile);
    Rig rig;
    // A plane of 1 x 1 about 38 pixels wide, its 256 x 256 picture in
    // stripes two pixels wide, red and blue: every smaller level of the
    // picture is their mean.
    auto *plane = rig.AddPlane(1, 1);
    Material &m = plane->OwnMaterial();
    QImage tex(256, 256, QImage::Format_ARGB32);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            tex.setPixel(x, y, (x / 2) % 2 ? qRgb(0, 0, 255) : qRgb(255, 0, 0));
    QTemporaryDir dir;
    if (fromFile) {
        const QString file = dir.path() + QStringLiteral("/stripes.png");
        QVERIFY(tex.save(file));
        m.SetTextureFile(file);
        QVERIFY(m.TexturePending());
    } else {
        m.SetTextureImage(tex);
    }
    m.TextureEnabled = true;
    m.Mode = TextureMode::Replace;
    m.Minification = MinFilter::LinearMipmapLinear;
    QVERIFY(rig.Ready());
    const QImage img = rig.Grab();
    QVERIFY(!m.TexturePending());
    const QRgb c = img.pixel(100, 100);
    QVERIFY2(Close(c, 128, 0, 128, 12), qPrintable(Describe(c)));
    // Shown larger than its picture, the picture is drawn as it is: stripes.
    plane->SetWidth(20);
    plane->SetHeight(20);
    const QImage near = rig.Grab();
    int red = 0, blue = 0;
    for (int x = 0; x < 200; ++x) {
        const QRgb p = near.pixel(x, 100);
        red += Close(p, 255, 0, 0, 40);
        blue += Close(p, 0, 0, 255, 40);
    }
    QVERIFY2(red > 40 && blue > 40, qPrintable(QStringLiteral("red %1 blue %2").arg(red).arg(blue)));
}

void TestGLScene::texturePixelsWhateverTheStoredFormat_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("tile");
    QTest::addColumn<int>("alpha");
    QTest::addColumn<int>("filter");
    const int mip = int(MinFilter::LinearMipmapNearest), lin = int(MinFilter::Linear);
    QTest::newRow("RGB32, mipmaps") << int(QImage::Format_RGB32) << false << int(ImageAlpha::FromImage) << mip;
    QTest::newRow("RGB32 tile of a picture") << int(QImage::Format_RGB32) << true << int(ImageAlpha::FromImage) << mip;
    QTest::newRow("ARGB32, linear") << int(QImage::Format_ARGB32) << false << int(ImageAlpha::FromImage) << lin;
    QTest::newRow("ARGB32 tile, super-black")
        << int(QImage::Format_ARGB32) << true << int(ImageAlpha::SuperBlackTransparent) << mip;
    QTest::newRow("ARGB32, opaque") << int(QImage::Format_ARGB32) << false << int(ImageAlpha::Opaque) << lin;
    QTest::newRow("RGB888 tile") << int(QImage::Format_RGB888) << true << int(ImageAlpha::FromImage) << mip;
}

// The same picture drawn from any stored format, whole or as a tile of a
// larger picture, gives the pixels of its plain RGBA copy.
void TestGLScene::texturePixelsWhateverTheStoredFormat()
{
    QFETCH(int, format);
    QFETCH(bool, tile);
    QFETCH(int, alpha);
    QFETCH(int, filter);
    QImage big(96, 80, QImage::Format_ARGB32);
    for (int y = 0; y < big.height(); ++y)
        for (int x = 0; x < big.width(); ++x)
            big.setPixel(x, y, (x / 8 + y / 8) % 5 == 0 ? qRgba(0, 0, 0, 255)
                                                         : qRgba(x * 5 % 256, y * 3 % 256, (x * y) % 256, 60 + x));
    big = big.convertToFormat(QImage::Format(format));
    const QRect part(24, 16, 64, 64);
    const QImage picture = tile ? SharedImageRegion(big, part) : big.copy(part);
    const QImage reference = big.copy(part).convertToFormat(QImage::Format_RGBA8888);

    Rig rig(200, 200);
    rig.viewer.SetBackgroundColor(QColor(30, 160, 60));
    auto *plane = rig.AddPlane(9, 7);
    plane->SetTurnAngle(25);
    Material &m = plane->OwnMaterial();
    m.Diffuse = m.Ambient = m.Emission = QVector4D(1, 1, 1, 1);
    m.TextureEnabled = true;
    m.Mode = TextureMode::Replace;
    m.Blending = BlendingMode::Transparency;
    m.Alpha = ImageAlpha(alpha);
    m.Minification = MinFilter(filter);
    m.SetTextureImage(reference);
    QVERIFY(rig.Ready());
    const QImage expected = rig.Grab();
    m.SetTextureImage(picture);
    plane->NotifyChange();
    const QImage drawn = rig.Grab();
    int differ = 0, textured = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x) {
            differ += drawn.pixel(x, y) != expected.pixel(x, y);
            textured += expected.pixel(x, y) != qRgb(30, 160, 60);
        }
    QVERIFY2(textured > 5000, qPrintable(QString::number(textured)));
    QCOMPARE(differ, 0);
}

void TestGLScene::preparedTextureIsTheCurrentPicture_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QColor>("expected");
    QTest::newRow("unchanged") << QString() << QColor(0, 0, 0);
    QTest::newRow("picture set again") << QStringLiteral("set") << QColor(0, 0, 255);
    QTest::newRow("picture edited in place") << QStringLiteral("edit") << QColor(0, 200, 0);
    QTest::newRow("edited before its first upload, not notified") << QStringLiteral("edit only") << QColor(0, 200, 0);
    QTest::newRow("alpha mode changed") << QStringLiteral("alpha") << QColor(255, 0, 0);
    QTest::newRow("prepared twice, then set") << QStringLiteral("twice") << QColor(0, 0, 255);
}

// Levels made ahead on a helper thread are drawn only while they are those
// of the material's picture, filter and alpha mode: a change after they were
// made uploads the new picture.
void TestGLScene::preparedTextureIsTheCurrentPicture()
{
    QFETCH(QString, change);
    QFETCH(QColor, expected);
    Rig rig;
    rig.viewer.SetBackgroundColor(QColor(255, 0, 0));
    auto *plane = rig.AddPlane(20, 20);
    Material &m = plane->OwnMaterial();
    m.Diffuse = m.Ambient = m.Emission = QVector4D(1, 1, 1, 1);
    m.TextureEnabled = true;
    m.Mode = TextureMode::Replace;
    m.Blending = BlendingMode::Transparency;
    m.Minification = MinFilter::LinearMipmapNearest;
    QImage black(64, 64, QImage::Format_RGB32);
    black.fill(qRgb(0, 0, 0));
    m.SetTextureImage(black);
    m.PrepareTexture();
    if (change == QLatin1String("twice"))
        m.PrepareTexture();
    // The helper has made the levels of the black picture before it changes.
    QThreadPool::globalInstance()->waitForDone();
    if (change == QLatin1String("set") || change == QLatin1String("twice")) {
        QImage blue(64, 64, QImage::Format_RGB32);
        blue.fill(qRgb(0, 0, 255));
        m.SetTextureImage(blue);
    } else if (change == QLatin1String("edit")) {
        m.TextureImageForEdit().fill(qRgb(0, 200, 0));
        m.NotifyImageChanged();
    } else if (change == QLatin1String("edit only")) {
        // Never uploaded yet, so the first upload takes the picture as it is.
        m.TextureImageForEdit().fill(qRgb(0, 200, 0));
    } else if (change == QLatin1String("alpha")) {
        m.Alpha = ImageAlpha::SuperBlackTransparent;
    }
    QVERIFY(rig.Ready());
    const QImage img = rig.Grab();
    for (const QPoint p : {QPoint(100, 100), QPoint(20, 30), QPoint(180, 170)}) {
        const QRgb c = img.pixel(p);
        QVERIFY2(Close(c, expected.red(), expected.green(), expected.blue()), qPrintable(Describe(c)));
    }
}

void TestGLScene::tilePlaneShowsTileMaterials()
{
    Rig rig;
    MaterialLibrary lib;
    lib.Add(QStringLiteral("blank"));
    const QColor colors[4] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
    for (const QColor &c : colors) {
        LibMaterial *m = lib.Add(c.name());
        QImage t(4, 4, QImage::Format_ARGB32);
        t.fill(c);
        m->SetTextureImage(t);
        m->TextureEnabled = true;
    }
    // A 2 x 2 board lying flat, seen from above with -z at the top.
    auto *tiles = rig.scene.Root()->AddNew<TilePlane>();
    tiles->SetMaterialLibrary(&lib);
    tiles->SetPitchAngle(90);
    tiles->SetScale(QVector3D(7, 7, 1));
    tiles->SetPosition(-7, 0, 7);
    int n = 1;
    for (int y = 1; y >= 0; --y)
        for (int x = 0; x < 2; ++x)
            tiles->SetTile(x, y, n++);
    rig.camera->SetPosition(0, 40, 0.01f);
    QVERIFY(rig.Ready());
    const QImage img = rig.Grab();
    // Tile row 1 (far, top of the screen) shows materials 1 and 2.
    QVERIFY2(Close(img.pixel(80, 80), 255, 0, 0), qPrintable(Describe(img.pixel(80, 80))));
    QVERIFY2(Close(img.pixel(120, 80), 0, 255, 0), qPrintable(Describe(img.pixel(120, 80))));
    QVERIFY2(Close(img.pixel(80, 120), 0, 0, 255), qPrintable(Describe(img.pixel(80, 120))));
    QVERIFY2(Close(img.pixel(120, 120), 255, 255, 0), qPrintable(Describe(img.pixel(120, 120))));
}

void TestGLScene::pickingReturnsNearest()
{
    Rig rig;
    auto *farCube = rig.scene.Root()->AddNew<Cube>();
    farCube->SetCubeSize(4, 4, 1);
    farCube->SetPosition(0, 0, -5);
    auto *nearCube = rig.scene.Root()->AddNew<Cube>();
    nearCube->SetCubeSize(1, 1, 1);
    nearCube->SetPosition(0, 0, 0);
    auto *side = rig.scene.Root()->AddNew<Cube>();
    side->SetCubeSize(1, 1, 1);
    side->SetPosition(1.8f, 0, 0);
    QVERIFY(rig.Ready());
    rig.Grab();
    const QVector3D c = rig.viewer.WorldToScreen(QVector3D(0, 0, 0.5f));
    const int cx = int(c.x()), cy = rig.viewer.height() - 1 - int(c.y());
    QCOMPARE(rig.viewer.PickedObject(cx, cy), nearCube);
    nearCube->SetVisible(false);
    QCOMPARE(rig.viewer.PickedObject(cx, cy), farCube);
    const QVector3D s = rig.viewer.WorldToScreen(QVector3D(1.8f, 0, 0.5f));
    QCOMPARE(rig.viewer.PickedObject(int(s.x()), rig.viewer.height() - 1 - int(s.y())), side);
    QCOMPARE(rig.viewer.PickedObject(2, 2), nullptr);
    QCOMPARE(rig.viewer.PickedObject(-1, 5), nullptr);
}

void TestGLScene::pickingGivesProxyAndSkipsHidden()
{
    Rig rig;
    DummyCube master;
    auto *part = master.AddNew<Cube>();
    part->SetCubeSize(2, 2, 2);
    auto *proxy = rig.scene.Root()->AddNew<Proxy>(&master);
    proxy->Tag = 600;
    auto *label = rig.scene.Root()->AddNew<Plane>();
    label->SetWidth(50);
    label->SetHeight(50);
    label->SetPosition(0, 0, -20);
    label->Pickable = false;
    QVERIFY(rig.Ready());
    rig.Grab();
    QCOMPARE(rig.viewer.PickedObject(100, 100), proxy);
    QCOMPARE(rig.viewer.PickedObject(10, 10), nullptr);  // only the unpickable plane is there
}

void TestGLScene::rayPlaneIntersection()
{
    Rig rig(400, 300);
    rig.camera->FocalLength = 200;
    rig.camera->SetPosition(0, 20, 100);
    QVERIFY(rig.Ready());
    QVector3D hit;
    // The centre of the viewer looks at the target.
    QVERIFY(rig.viewer.ScreenVectorIntersectWithPlaneXZ(QVector3D(200, 150, 0), 0, hit));
    QVERIFY((hit - QVector3D(0, 0, 0)).length() < 1e-2f);
    // Any hit projects back onto the screen point and lies on the plane.
    for (const QPointF &p : {QPointF(10, 10), QPointF(390, 120), QPointF(200, 5)}) {
        QVERIFY(rig.viewer.ScreenVectorIntersectWithPlaneXZ(QVector3D(float(p.x()), float(p.y()), 0), 1.5f, hit));
        QVERIFY(std::fabs(hit.y() - 1.5f) < 1e-3f);
        const QVector3D back = rig.viewer.WorldToScreen(hit);
        QVERIFY(std::fabs(back.x() - float(p.x())) < 0.05f && std::fabs(back.y() - float(p.y())) < 0.05f);
    }
    // Looking above the horizon never meets the ground in front of the camera.
    QVERIFY(!rig.viewer.ScreenVectorIntersectWithPlaneXZ(QVector3D(200, 299, 0), -1000, hit) ||
            hit.z() < 100);
    rig.camera->SetPosition(0, 0, 100);
    QVERIFY(!rig.viewer.ScreenVectorIntersectWithPlaneXZ(QVector3D(200, 250, 0), -5, hit));
}

void TestGLScene::projectionInPixels()
{
    Rig rig(400, 300);
    rig.camera->FocalLength = 200;
    rig.camera->SetPosition(0, 0, 100);
    QVERIFY(rig.Ready());
    // 1 unit across at 100 units: 4 * 96 * 200 / (2 * 25.4) / 100 = 15.118 pixels.
    const QVector3D p = rig.viewer.WorldToScreen(QVector3D(1, 0, 0));
    QVERIFY2(std::fabs(p.x() - (200 + 15.118f)) < 0.01f, qPrintable(QString::number(p.x())));
    QVERIFY(std::fabs(p.y() - 150) < 0.01f);
    // The picture agrees: a 2-unit wide quad covers about 30 pixels.
    auto *q = rig.scene.Root()->AddNew<Plane>();
    q->SetWidth(2);
    q->SetHeight(2);
    q->OwnMaterial().Diffuse = QVector4D(1, 1, 1, 1);
    const QImage img = rig.Grab();
    int white = 0;
    for (int x = 0; x < 400; ++x)
        white += qRed(img.pixel(x, 150)) > 128 ? 1 : 0;
    QVERIFY2(std::abs(white - 30) <= 1, qPrintable(QString::number(white)));
    QVERIFY(std::fabs(rig.viewer.FieldOfView() - FieldOfViewFor(200, 400)) < 1e-4f);
}

void TestGLScene::storedViewScaling()
{
    // A view stored in an 800 x 600 viewer and shown in an 800 x 900 one with
    // the camera scaled by 600 / 900: the board keeps its share of the height.
    auto boardShare = [](int w, int h, float scale) {
        Rig rig(w, h);
        rig.camera->FocalLength = 200;
        rig.camera->SetPosition(QVector3D(0, 20, 100) * scale);
        const QVector3D nearEdge = rig.viewer.WorldToScreen(QVector3D(0, 0, 17.5f));
        const QVector3D farEdge = rig.viewer.WorldToScreen(QVector3D(0, 0, -17.5f));
        return (farEdge.y() - nearEdge.y()) / float(h);
    };
    const float stored = boardShare(800, 600, 1.0f);
    const float taller = boardShare(800, 900, 600.0f / 900.0f);
    const float unscaled = boardShare(800, 900, 1.0f);
    QVERIFY2(std::fabs(taller - stored) / stored < 0.05f, qPrintable(QStringLiteral("%1 %2").arg(stored).arg(taller)));
    QVERIFY(std::fabs(unscaled - stored) / stored > 0.2f);
}

void TestGLScene::geometryCompiledOnce()
{
    Rig rig;
    auto *p = rig.scene.Root()->AddNew<CountingPlane>();
    QVERIFY(rig.Ready());
    rig.Grab();
    const int frames = rig.viewer.FramesDrawn();
    for (int i = 0; i < 5; ++i) {
        p->SetPosition(float(i) * 0.1f, 0, 0);
        rig.Grab();
    }
    QVERIFY(rig.viewer.FramesDrawn() >= frames + 5);
    QCOMPARE(p->Builds, 1);
    p->SetWidth(3);  // changes the geometry
    rig.Grab();
    QCOMPARE(p->Builds, 2);
    p->OwnMaterial().Diffuse = QVector4D(1, 0, 0, 1);  // a material change needs no rebuild
    p->NotifyChange();
    rig.Grab();
    QCOMPARE(p->Builds, 2);
}

void TestGLScene::redrawOnlyOnChange()
{
    Rig rig;
    auto *p = rig.scene.Root()->AddNew<Plane>();
    QVERIFY(rig.Ready());
    QTRY_VERIFY(rig.viewer.FramesDrawn() >= 1);
    QVERIFY(kt::WaitViewerIdle(&rig.viewer));
    const int idle = rig.viewer.FramesDrawn();
    // Nothing changed, nothing drawn: once what is queued has run, no frame
    // is asked for.
    kt::DrainEvents();
    QVERIFY(!rig.viewer.FramePending());
    QCOMPARE(rig.viewer.FramesDrawn(), idle);
    int after = 0;
    connect(&rig.viewer, &SceneViewer::AfterRender, [&] { ++after; });
    rig.scene.BeginUpdate();
    for (int i = 0; i < 20; ++i)
        p->SetPosition(0, float(i) * 0.01f, 0);
    rig.scene.EndUpdate();
    QTRY_VERIFY(rig.viewer.FramesDrawn() > idle);
    kt::DrainEvents();
    QVERIFY(!rig.viewer.FramePending());
    QCOMPARE(rig.viewer.FramesDrawn(), idle + 1);
    QCOMPARE(after, 1);
}

void TestGLScene::widgetPaintReachesTheWindow_data()
{
    QTest::addColumn<bool>("now");
    QTest::newRow("QWidget::update()") << false;
    QTest::newRow("QWidget::repaint()") << true;
}

void TestGLScene::widgetPaintReachesTheWindow()
{
    // A paint asked of the viewer as of any widget (by a caller holding a
    // QWidget *, or by Qt) gives the GL window a new frame.
    QFETCH(bool, now);
    Rig rig;
    rig.scene.Root()->AddNew<Plane>();
    QVERIFY(rig.Ready());
    QTRY_VERIFY(rig.viewer.FramesDrawn() >= 1);
    QVERIFY(kt::WaitViewerIdle(&rig.viewer));
    const int idle = rig.viewer.FramesDrawn();
    QSignalSpy swapped(&rig.viewer, &SceneViewer::frameSwapped);
    QWidget *widget = &rig.viewer;
    if (now)
        widget->repaint();
    else
        widget->update();
    QTRY_VERIFY(swapped.count() >= 1);
    QCOMPARE(rig.viewer.FramesDrawn(), idle + swapped.count());
}

// A picture drawn offscreen has the top of the view in its first row, as the
// viewer's own frame has: a plane above the middle shows in the upper half.
void TestGLScene::renderToImageIsUpright()
{
    Rig rig;
    Plane *plane = rig.AddPlane(2, 1);
    plane->SetPosition(0, 1.5f, 0);
    plane->OwnMaterial().Diffuse = QVector4D(1, 0, 0, 1);
    QVERIFY(rig.Ready());
    const QImage shot = rig.Grab();
    QVERIFY2(Close(shot.pixel(100, 40), 255, 0, 0), qPrintable(Describe(shot.pixel(100, 40))));
    QVERIFY2(Close(shot.pixel(100, 160), 0, 0, 0), qPrintable(Describe(shot.pixel(100, 160))));
    const QImage img = rig.viewer.RenderToImage(200, 200).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(img.size(), QSize(200, 200));
    QVERIFY2(Close(img.pixel(100, 40), 255, 0, 0), qPrintable(Describe(img.pixel(100, 40))));
    QVERIFY2(Close(img.pixel(100, 160), 0, 0, 0), qPrintable(Describe(img.pixel(100, 160))));
    int different = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            different += Close(img.pixel(x, y), qRed(shot.pixel(x, y)), qGreen(shot.pixel(x, y)),
                               qBlue(shot.pixel(x, y)))
                             ? 0
                             : 1;
    QCOMPARE(different, 0);
}

void TestGLScene::renderToImageAndMesh()
{
    Rig rig;
    auto *mesh = rig.scene.Root()->AddNew<FreeFormMesh>();
    mesh->OwnMaterial().Diffuse = QVector4D(0, 1, 0, 1);
    mesh->AddMeshObject(QStringLiteral("a"), QString(),
                        {QVector3D(-0.5f, -0.5f, 0), QVector3D(0.5f, -0.5f, 0), QVector3D(0, 0.5f, 0)});
    QVERIFY(rig.Ready());
    const QImage img = rig.viewer.RenderToImage(64, 48).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(img.size(), QSize(64, 48));
    QVERIFY2(Close(img.pixel(32, 26), 0, 255, 0), qPrintable(Describe(img.pixel(32, 26))));
    QVERIFY2(Close(img.pixel(1, 1), 0, 0, 0), qPrintable(Describe(img.pixel(1, 1))));
    // Hiding a mesh object hides its triangles.
    mesh->MeshObjects[0]->Visible = false;
    mesh->NotifyChange();
    QImage hidden = rig.Grab();
    QVERIFY(Close(hidden.pixel(100, 104), 0, 0, 0));
    QCOMPARE(rig.viewer.PickedObject(100, 104), nullptr);
    mesh->MeshObjects[0]->Visible = true;
    rig.Grab();
    QCOMPARE(rig.viewer.PickedObject(100, 104), mesh);
}

// A ball of shared corners (one at each pole), counter-clockwise from
// outside; inside out when turned, open below the equator when open.
static std::vector<QVector3D> BallTriangles(float radius, bool turned, bool open)
{
    const int stacks = 10, slices = 14;
    std::vector<QVector3D> grid;
    for (int s = 0; s <= stacks; ++s)
        for (int k = 0; k < slices; ++k) {
            const float th = float(s) / stacks * float(M_PI), ph = float(k) / slices * 2.0f * float(M_PI);
            const bool pole = s == 0 || s == stacks;
            grid.emplace_back(pole ? 0.0f : radius * std::sin(th) * std::cos(ph), radius * std::cos(th),
                              pole ? 0.0f : -radius * std::sin(th) * std::sin(ph));
        }
    auto at = [&](int s, int k) { return grid[size_t(s * slices + (k % slices))]; };
    std::vector<QVector3D> out;
    auto tri = [&](QVector3D a, QVector3D b, QVector3D c) {
        if (turned)
            std::swap(b, c);
        out.insert(out.end(), {a, b, c});
    };
    for (int s = 0; s < (open ? stacks / 2 : stacks); ++s)
        for (int k = 0; k < slices; ++k) {
            if (s != 0)
                tri(at(s, k), at(s + 1, k), at(s, k + 1));
            if (s != stacks - 1)
                tri(at(s, k + 1), at(s + 1, k), at(s + 1, k + 1));
        }
    return out;
}

void TestGLScene::hiddenFacesLeftOutDrawAlike_data()
{
    QTest::addColumn<bool>("turned");
    QTest::addColumn<bool>("open");
    QTest::addColumn<bool>("mirrored");
    QTest::addColumn<bool>("transparent");
    QTest::addColumn<float>("cameraZ");
    QTest::addColumn<int>("culled");
    QTest::newRow("closed") << false << false << false << false << 10.0f << 1;
    QTest::newRow("closed, mirrored") << false << false << true << false << 10.0f << 1;
    QTest::newRow("near plane cuts it") << false << false << false << false << 1.7f << 0;
    QTest::newRow("eye inside") << false << false << false << false << 1.2f << 0;
    QTest::newRow("inside out") << true << false << false << false << 10.0f << 0;
    QTest::newRow("open") << false << true << false << false << 10.0f << 0;
    QTest::newRow("transparent") << false << false << false << true << 10.0f << 0;
}

// A closed ball drawn without its faces turned away from the eye is the
// same picture, sample for sample, as drawn with them; an object that is
// open, inside out, see-through or cut by the near plane keeps them.
void TestGLScene::hiddenFacesLeftOutDrawAlike()
{
    QFETCH(bool, turned);
    QFETCH(bool, open);
    QFETCH(bool, mirrored);
    QFETCH(bool, transparent);
    QFETCH(float, cameraZ);
    QFETCH(int, culled);
    Rig rig(160, 120);
    rig.viewer.SetLighting(true);
    auto *light = rig.camera->AddNew<Light>();
    light->Diffuse = QVector4D(0.9f, 0.9f, 0.9f, 1);
    rig.camera->SetPosition(0.3f, 0.4f, cameraZ);
    auto *mesh = rig.scene.Root()->AddNew<FreeFormMesh>();
    mesh->OwnMaterial().Diffuse = QVector4D(0.9f, 0.7f, 0.2f, transparent ? 0.5f : 1.0f);
    if (transparent)
        mesh->OwnMaterial().Blending = BlendingMode::Transparency;
    if (mirrored)
        mesh->SetScale(QVector3D(-1, 1, 1));
    mesh->AddMeshObject(QStringLiteral("ball"), QString(), BallTriangles(1.5f, turned, open));
    QVERIFY(rig.Ready());
    const QImage drawn = rig.Grab();
    QCOMPARE(mesh->CulledObjects(), culled);
    FreeFormMesh::CullHiddenFaces = false;
    mesh->NotifyChange();
    const QImage expected = rig.Grab();
    FreeFormMesh::CullHiddenFaces = true;
    QCOMPARE(mesh->CulledObjects(), 0);
    int covered = 0;
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            covered += expected.pixel(x, y) != qRgb(0, 0, 0);
    QVERIFY2(covered > 1000, qPrintable(QString::number(covered)));
    QCOMPARE(drawn, expected);
}

// A small textured board standing on a wide lit ground, seen from the side
// of the board, with four samples, as the robot's eyes see the floor.
struct BoardOnGround {
    Rig rig{200, 150};
    MaterialLibrary lib;
    SampleCounting<Disk> *ground = nullptr;
    SampleCounting<Cube> *base = nullptr;
    TilePlane *tiles = nullptr;
    BoardOnGround(bool baseFirst, QVector3D eye, bool mirrored)
    {
        rig.viewer.SetAntiAliasing(4);
        rig.viewer.SetLighting(true);
        rig.viewer.SetBackgroundColor(Qt::white);
        auto *light = rig.camera->AddNew<Light>();
        light->Diffuse = QVector4D(0.9f, 0.9f, 0.9f, 1);
        rig.camera->SetPosition(eye);
        ground = rig.scene.Root()->AddNew<SampleCounting<Disk>>();
        ground->OuterRadius = 100;
        ground->SetPitchAngle(90);
        ground->SetPosition(0, -0.05f, 0);
        ground->OwnMaterial().Ambient = ground->OwnMaterial().Diffuse = QVector4D(0.42f, 0.56f, 0.14f, 1);
        lib.Add(QStringLiteral("blank"));
        LibMaterial *m = lib.Add(QStringLiteral("t"));
        QImage t(8, 8, QImage::Format_RGB32);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                t.setPixel(x, y, (x + y) % 2 ? qRgb(200, 40, 40) : qRgb(40, 40, 200));
        m->SetTextureImage(t);
        m->TextureEnabled = true;
        auto *board = rig.scene.Root()->AddNew<DummyCube>();
        if (mirrored)
            board->SetScale(QVector3D(-1, 1, 1));
        auto addBase = [&] {
            base = board->AddNew<SampleCounting<Cube>>();
            base->SetCubeSize(4, 0.2f, 4);
            base->SetParts(Cube::AllParts & ~Cube::Top);
            base->SetPosition(0, -0.1f, 0);
            base->OwnMaterial().Diffuse = QVector4D(0.85f, 0.85f, 0.75f, 1);
        };
        if (baseFirst)
            addBase();
        tiles = board->AddNew<TilePlane>();
        tiles->SetMaterialLibrary(&lib);
        tiles->SetPitchAngle(90);
        tiles->SetScale(QVector3D(2, 2, 1));
        tiles->SetPosition(-2, 0, 2);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                tiles->SetTile(x, y, 1);
        if (!baseFirst)
            addBase();
    }
};

bool NearlyAlike(const QImage &a, const QImage &b, int tolerance, int *differing)
{
    *differing = 0;
    if (a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            *differing += !Close(a.pixel(x, y), qRed(b.pixel(x, y)), qGreen(b.pixel(x, y)), qBlue(b.pixel(x, y)),
                                 tolerance);
    return *differing == 0;
}

void TestGLScene::backdropDrawnLastDrawsAlike_data()
{
    QTest::addColumn<QVector3D>("eye");
    QTest::newRow("robot's eye on the board") << QVector3D(0.3f, 0.6f, 1.8f);
    QTest::newRow("from above, beside the board") << QVector3D(5, 6, 7);
}

// A ground drawn after the board (the scene's backdrop) is the same picture
// as drawn before it, and none of it is drawn where the board covers it.
void TestGLScene::backdropDrawnLastDrawsAlike()
{
    QFETCH(QVector3D, eye);
    BoardOnGround s(false, eye, false);
    QVERIFY(s.rig.Ready());
    const QImage before = s.rig.Grab();
    const unsigned allOfIt = s.ground->Samples;
    s.ground->Backdrop = true;
    s.ground->NotifyChange();
    const QImage after = s.rig.Grab();
    const unsigned seen = s.ground->Samples;
    // The ground shows, and the board covers a good part of it.
    QVERIFY2(seen > 200 * 150 / 8, qPrintable(QString::number(seen)));
    QVERIFY2(seen < allOfIt * 9 / 10, qPrintable(QStringLiteral("%1 of %2").arg(seen).arg(allOfIt)));
    int differing = 0;
    QVERIFY2(NearlyAlike(after, before, 4, &differing), qPrintable(QString::number(differing)));
}

void TestGLScene::boardSidesTurnedAwayLeftOut_data()
{
    QTest::addColumn<QVector3D>("eye");
    QTest::addColumn<bool>("mirrored");
    QTest::addColumn<bool>("fewer");
    QTest::newRow("from above") << QVector3D(3, 5, 6) << false << true;
    QTest::newRow("from above, mirrored") << QVector3D(3, 5, 6) << true << true;
    QTest::newRow("from below") << QVector3D(3, -5, 6) << false << false;
    QTest::newRow("from below, mirrored") << QVector3D(3, -5, 6) << true << false;
}

// A board base whose open top the mat covers is the same picture without
// its bottom where the eye is above it; the bottom, which the mat hides
// then, is not drawn (here the base is drawn before the mat, so that what
// it draws there shows in the count). Seen from below, the bottom is drawn.
void TestGLScene::boardSidesTurnedAwayLeftOut()
{
    QFETCH(QVector3D, eye);
    QFETCH(bool, mirrored);
    QFETCH(bool, fewer);
    BoardOnGround s(true, eye, mirrored);
    s.ground->SetVisible(false);
    QVERIFY(s.rig.Ready());
    const QImage before = s.rig.Grab();
    const unsigned allOfIt = s.base->Samples;
    s.base->SetInsideHidden(true);
    const QImage after = s.rig.Grab();
    const unsigned drawn = s.base->Samples;
    QVERIFY2(drawn > 0, qPrintable(QString::number(drawn)));
    if (fewer)
        QVERIFY2(drawn < allOfIt / 2, qPrintable(QStringLiteral("%1 of %2").arg(drawn).arg(allOfIt)));
    else
        QVERIFY2(drawn * 10 > allOfIt * 9, qPrintable(QStringLiteral("%1 of %2").arg(drawn).arg(allOfIt)));
    int differing = 0;
    QVERIFY2(NearlyAlike(after, before, 4, &differing), qPrintable(QString::number(differing)));
}

void TestGLScene::indexedMeshDrawsAsImmediate_data()
{
    QTest::addColumn<bool>("textured");
    QTest::addColumn<bool>("lit");
    QTest::newRow("lit") << false << true;
    QTest::newRow("lit, textured") << true << true;
    QTest::newRow("unlit, textured") << true << false;
}

// A closed box and a flat-shaded ball with texture coordinates: the mesh
// shares the corners that are the same in position, normal and texture
// coordinates, and its picture is the picture of every corner drawn one by
// one.
void TestGLScene::indexedMeshDrawsAsImmediate()
{
    QFETCH(bool, textured);
    QFETCH(bool, lit);
    Rig rig(160, 120);
    rig.viewer.SetLighting(lit);
    auto *light = rig.camera->AddNew<Light>();
    light->Diffuse = QVector4D(0.9f, 0.9f, 0.9f, 1);
    light->Specular = QVector4D(0.6f, 0.6f, 0.6f, 1);
    rig.camera->SetPosition(2, 3, 9);

    std::vector<QVector3D> corners;
    std::vector<QVector2D> tex;
    const QVector3D c[8] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                            {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
    const int faces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {3, 7, 6, 2}, {0, 4, 7, 3}, {1, 2, 6, 5}};
    for (const auto &f : faces)
        for (int k : {0, 1, 2, 0, 2, 3}) {
            corners.push_back(c[f[k]] + QVector3D(-2, 0, 0));
            tex.emplace_back(k == 1 || k == 2 ? 1.0f : 0.0f, k >= 2 ? 1.0f : 0.0f);
        }
    const size_t boxCorners = corners.size();
    const int stacks = 12, slices = 16;
    auto pt = [](int s, int k) {
        const float th = float(s) / stacks * float(M_PI), ph = float(k) / slices * 2.0f * float(M_PI);
        return QVector3D(2.0f + 1.2f * std::sin(th) * std::cos(ph), 1.2f * std::cos(th),
                         1.2f * std::sin(th) * std::sin(ph));
    };
    for (int s = 0; s < stacks; ++s)
        for (int k = 0; k < slices; ++k)
            for (auto [ds, dk] : {std::pair{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}}) {
                corners.push_back(pt(s + ds, k + dk));
                tex.emplace_back(float(k + dk) / slices, float(s + ds) / stacks);
            }
    std::vector<QVector3D> normals;
    for (size_t i = 0; i < corners.size(); i += 3) {
        const QVector3D n = QVector3D::crossProduct(corners[i + 1] - corners[i], corners[i + 2] - corners[i]).normalized();
        normals.insert(normals.end(), {n, n, n});
    }

    QImage picture(64, 64, QImage::Format_ARGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            picture.setPixel(x, y, qRgb(x * 4, y * 4, (x ^ y) * 4));
    auto dress = [&](Material &m) {
        m.Diffuse = QVector4D(0.9f, 0.7f, 0.2f, 1);
        m.Specular = QVector4D(0.5f, 0.5f, 0.5f, 1);
        m.Shininess = 20;
        if (textured) {
            m.SetTextureImage(picture);
            m.TextureEnabled = true;
            m.Mode = TextureMode::Modulate;
            m.Minification = MinFilter::Linear;
        }
    };

    auto *mesh = rig.scene.Root()->AddNew<FreeFormMesh>();
    dress(mesh->OwnMaterial());
    mesh->AddMeshObject(QStringLiteral("box"), QString(), {corners.begin(), corners.begin() + long(boxCorners)},
                        textured ? std::vector<QVector2D>(tex.begin(), tex.begin() + long(boxCorners))
                                 : std::vector<QVector2D>());
    mesh->AddMeshObject(QStringLiteral("ball"), QString(), {corners.begin() + long(boxCorners), corners.end()},
                        textured ? std::vector<QVector2D>(tex.begin() + long(boxCorners), tex.end())
                                 : std::vector<QVector2D>());
    // Each box face's two triangles share two corners; the ball's flat
    // triangles share only the corners at the poles of a slice.
    const FreeFormMesh::FaceGroup &box = mesh->MeshObjects[0]->Groups.at(0);
    QCOMPARE(box.TriangleCount(), 12);
    QCOMPARE(box.VertexCount(), 24);
    QCOMPARE(mesh->TriangleCount(), int(corners.size() / 3));
    for (size_t i = 0; i < boxCorners; ++i) {
        const uint32_t v = box.Indices[i];
        QCOMPARE(QVector3D(box.Positions[v * 3], box.Positions[v * 3 + 1], box.Positions[v * 3 + 2]), corners[i]);
        QCOMPARE(QVector3D(box.Normals[v * 3], box.Normals[v * 3 + 1], box.Normals[v * 3 + 2]), normals[i]);
        if (textured)
            QCOMPARE(QVector2D(box.TexCoords[v * 2], box.TexCoords[v * 2 + 1]), tex[i]);
    }

    auto *reference = rig.scene.Root()->AddNew<ImmediateTriangles>();
    dress(reference->OwnMaterial());
    reference->Corners = corners;
    reference->Normals = normals;
    if (textured)
        reference->Tex = tex;
    reference->SetVisible(false);
    QVERIFY(rig.Ready());

    const QImage drawn = rig.Grab();
    const QImage again = rig.Grab();  // drawn from the buffers made for the first frame
    mesh->SetVisible(false);
    reference->SetVisible(true);
    const QImage expected = rig.Grab();
    QCOMPARE(again, drawn);
    int covered = 0, differ = 0;
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x) {
            covered += expected.pixel(x, y) != qRgb(0, 0, 0);
            differ += expected.pixel(x, y) != drawn.pixel(x, y);
        }
    QVERIFY2(covered > 2000, qPrintable(QString::number(covered)));
    QCOMPARE(differ, 0);
    QCOMPARE(rig.viewer.LastPolygonCount(), 0); // the reference node counts nothing
    mesh->SetVisible(true);
    reference->SetVisible(false);
    rig.Grab();
    QCOMPARE(rig.viewer.LastPolygonCount(), mesh->TriangleCount());
}

void TestGLScene::dullMaterialPixelsWhateverTheShininess_data()
{
    QTest::addColumn<float>("shininess");
    QTest::addColumn<int>("style");
    QTest::addColumn<bool>("textured");
    QTest::newRow("no shininess, point light") << 0.0f << int(Light::Omni) << false;
    QTest::newRow("no shininess, parallel light") << 0.0f << int(Light::Parallel) << false;
    QTest::newRow("shininess 64, point light") << 64.0f << int(Light::Omni) << false;
    QTest::newRow("no shininess, textured") << 0.0f << int(Light::Omni) << true;
}

// A material without a specular colour under a light with one: a smooth
// ball drawn with the material as the scene sends it has the pixels of the
// same ball lit with the material's stored shininess.
void TestGLScene::dullMaterialPixelsWhateverTheShininess()
{
    QFETCH(float, shininess);
    QFETCH(int, style);
    QFETCH(bool, textured);
    Rig rig(160, 120);
    rig.viewer.SetLighting(true);
    auto *light = rig.camera->AddNew<Light>();
    light->LightStyle = Light::Style(style);
    light->SetPosition(1, 2, 0);
    light->SpotDirection = QVector3D(-0.3f, -0.4f, -1);
    light->Diffuse = QVector4D(0.9f, 0.9f, 0.9f, 1);
    light->Specular = QVector4D(1, 1, 1, 1);

    std::vector<QVector3D> corners, normals;
    std::vector<QVector2D> tex;
    const int stacks = 16, slices = 24;
    auto dir = [](int s, int k) {
        const float th = float(s) / stacks * float(M_PI), ph = float(k) / slices * 2.0f * float(M_PI);
        return QVector3D(std::sin(th) * std::cos(ph), std::cos(th), std::sin(th) * std::sin(ph));
    };
    for (int s = 0; s < stacks; ++s)
        for (int k = 0; k < slices; ++k)
            for (auto [ds, dk] : {std::pair{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}}) {
                const QVector3D n = dir(s + ds, k + dk);
                corners.push_back(1.5f * n);
                normals.push_back(n);
                tex.emplace_back(float(k + dk) / slices, float(s + ds) / stacks);
            }
    QImage picture(16, 16, QImage::Format_ARGB32);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            picture.setPixel(x, y, qRgb(255 - x * 8, 128 + y * 8, (x ^ y) * 16));
    auto dress = [&](ImmediateTriangles *node) {
        Material &m = node->OwnMaterial();
        m.Ambient = QVector4D(0.2f, 0.1f, 0.1f, 1);
        m.Diffuse = QVector4D(0.9f, 0.6f, 0.3f, 1);
        m.Emission = QVector4D(0.05f, 0.05f, 0.1f, 1);
        m.Shininess = shininess;
        if (textured) {
            m.SetTextureImage(picture);
            m.TextureEnabled = true;
            m.Mode = TextureMode::Modulate;
            m.Minification = MinFilter::Linear;
        }
        node->Corners = corners;
        node->Normals = normals;
        if (textured)
            node->Tex = tex;
    };
    auto *ball = rig.scene.Root()->AddNew<ImmediateTriangles>();
    dress(ball);
    auto *reference = rig.scene.Root()->AddNew<StoredShininessTriangles>();
    dress(reference);
    reference->SetVisible(false);
    QVERIFY(rig.Ready());

    const QImage drawn = rig.Grab();
    ball->SetVisible(false);
    reference->SetVisible(true);
    const QImage expected = rig.Grab();
    int covered = 0, differ = 0;
    QSet<QRgb> shades;
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x) {
            covered += expected.pixel(x, y) != qRgb(0, 0, 0);
            differ += expected.pixel(x, y) != drawn.pixel(x, y);
            shades.insert(drawn.pixel(x, y));
        }
    QVERIFY2(covered > 3000 && covered < 15000, qPrintable(QString::number(covered)));
    QVERIFY2(shades.size() > 40, qPrintable(QString::number(shades.size()))); // lit, not flat
    QCOMPARE(differ, 0);
}

void TestGLScene::mouseEventsReachTheWindow()
{
    Rig rig;
    QVERIFY(rig.Ready());
    QPoint down, up;
    Qt::MouseButton button = Qt::NoButton;
    int clicks = 0, wheels = 0;
    connect(&rig.viewer, &SceneViewer::MouseDown, [&](QMouseEvent *e) {
        down = e->position().toPoint();
        button = e->button();
    });
    connect(&rig.viewer, &SceneViewer::MouseUp, [&](QMouseEvent *e) { up = e->position().toPoint(); });
    connect(&rig.viewer, &SceneViewer::Clicked, [&] { ++clicks; });
    connect(&rig.viewer, &SceneViewer::MouseWheel, [&](QWheelEvent *e) {
        ++wheels;
        e->accept();
    });
    QTest::mouseClick(&rig.viewer, Qt::RightButton, Qt::NoModifier, QPoint(30, 40));
    QCOMPARE(down, QPoint(30, 40));
    QCOMPARE(up, QPoint(30, 40));
    QCOMPARE(button, Qt::RightButton);
    QCOMPARE(clicks, 1);
    QWheelEvent wheel(QPointF(50, 50), rig.viewer.mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&rig.viewer, &wheel);
    QCOMPARE(wheels, 1);
}

void TestGLScene::cadencerDrivesRedraws()
{
    Rig rig;
    auto *p = rig.scene.Root()->AddNew<Plane>();
    QVERIFY(rig.Ready());
    QTRY_VERIFY(rig.viewer.FramesDrawn() >= 1);
    Cadencer cad;
    double moved = 0;
    cad.OnProgress = [&](double delta, double) {
        moved += delta;
        p->SetPosition(float(moved), 0, 0);
    };
    const int before = rig.viewer.FramesDrawn();
    cad.SetEnabled(true);
    QTRY_VERIFY(rig.viewer.FramesDrawn() >= before + 3);
    cad.SetEnabled(false);
    QVERIFY(moved > 0);
}

namespace {

// A window holding a viewer, as the programs' windows and the designer's
// dialog do; with UpdateWhenShown it asks the viewer for a new picture as
// it shows (as the simulator's window does when it fits its camera).
class ViewerWindow : public QWidget {
public:
    bool UpdateWhenShown = false;
    SceneViewer *Viewer = nullptr;

protected:
    void showEvent(QShowEvent *e) override
    {
        QWidget::showEvent(e);
        if (UpdateWhenShown && Viewer)
            Viewer->RequestFrame();
    }
};

} // namespace

void TestGLScene::firstFrameOnScreenIsTheScene_data()
{
    QTest::addColumn<bool>("child");
    QTest::addColumn<bool>("updateWhenShown");
    QTest::addColumn<int>("samples");
    // Whether the context is made ahead on a helper thread (the first
    // frame waits for it, or finds it made).
    QTest::addColumn<bool>("ahead");
    QTest::newRow("child viewer, nothing else asks for a picture") << true << false << 4 << false;
    QTest::newRow("child viewer, window updates it as it shows") << true << true << 4 << false;
    QTest::newRow("child viewer, single-sampled") << true << true << 0 << false;
    QTest::newRow("viewer as the window") << false << false << 4 << false;
    QTest::newRow("child viewer, context made ahead") << true << false << 4 << true;
    QTest::newRow("child viewer, context made ahead, window updates it") << true << true << 4 << true;
    QTest::newRow("child viewer, context made ahead, single-sampled") << true << true << 0 << true;
    QTest::newRow("viewer as the window, context made ahead") << false << false << 4 << true;
}

void TestGLScene::firstFrameOnScreenIsTheScene()
{
    // The first frame the X server gets is the scene, not the clear of a
    // resize before the window showed, and the scene was drawn once for it.
    QFETCH(bool, child);
    QFETCH(bool, updateWhenShown);
    QFETCH(int, samples);
    QFETCH(bool, ahead);
    TTiltedSquareScene tilted;
    tilted.square->SetWidth(4);
    tilted.square->SetHeight(4);
    ViewerWindow window;
    auto *viewer = new SceneViewer(child ? static_cast<QWidget *>(&window) : nullptr);
    std::unique_ptr<SceneViewer> own(child ? nullptr : viewer);
    window.Viewer = viewer;
    window.UpdateWhenShown = updateWhenShown;
    viewer->SetAntiAliasing(samples);
    if (ahead)
        viewer->MakeContextAhead();
    viewer->SetScene(&tilted.scene);
    viewer->SetCamera(tilted.camera);
    viewer->SetLighting(false);
    viewer->SetBackgroundColor(QColor(0, 0, 80));
    QWidget *shown = viewer;
    if (child) {
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(10, 10, 10, 10);
        viewer->setFixedSize(120, 120);
        layout->addWidget(viewer);
        shown = &window;
    } else {
        viewer->resize(120, 120);
    }
    shown->move(0, 0);
    QImage onScreen;
    int drawnAtFirstFrame = -1;
    connect(viewer, &SceneViewer::frameSwapped, viewer, [&] {
        if (drawnAtFirstFrame >= 0)
            return;
        drawnAtFirstFrame = viewer->FramesDrawn();
        const QPoint at = viewer->mapTo(viewer->window(), QPoint(0, 0));
        onScreen = viewer->screen()
                       ->grabWindow(viewer->window()->winId(), at.x(), at.y(), 120, 120)
                       .toImage()
                       .convertToFormat(QImage::Format_RGB32);
    });
    shown->show();
    QVERIFY(kt::WaitExposed(shown));
    QTRY_VERIFY(drawnAtFirstFrame >= 0);
    QCOMPARE(drawnAtFirstFrame, 1);
    QCOMPARE(viewer->ContextMadeAhead(), ahead);
    QCOMPARE(onScreen.size(), QSize(120, 120));
    // The turned square in the middle, the background at the corners.
    QVERIFY2(Close(onScreen.pixel(60, 60), 255, 255, 255), qPrintable(Describe(onScreen.pixel(60, 60))));
    QVERIFY2(Close(onScreen.pixel(2, 2), 0, 0, 80), qPrintable(Describe(onScreen.pixel(2, 2))));
    // The whole picture is the one the viewer draws of the scene.
    const QImage drawn = viewer->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(drawn.size(), onScreen.size());
    int different = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 120; ++x)
            different += Close(onScreen.pixel(x, y), qRed(drawn.pixel(x, y)), qGreen(drawn.pixel(x, y)),
                               qBlue(drawn.pixel(x, y)), 1) ? 0 : 1;
    QCOMPARE(different, 0);
}

void TestGLScene::contextMadeAheadDrawsAlike()
{
    // A context made ahead on the helper (with its resolve program) draws
    // the picture a context made at the first use draws, multisampled or
    // not, and says the same of its driver.
    TTiltedSquareScene tilted;
    for (int samples : {4, 0}) {
        SceneViewer plain, ahead;
        for (SceneViewer *v : {&plain, &ahead}) {
            v->SetAntiAliasing(samples);
            v->SetScene(&tilted.scene);
            v->SetCamera(tilted.camera);
            v->SetLighting(false);
            v->resize(90, 70);
        }
        ahead.MakeContextAhead();
        const QImage a = ahead.Snapshot(), p = plain.Snapshot();
        QVERIFY(!p.isNull());
        QCOMPARE(a, p);
        QVERIFY(ahead.ContextMadeAhead());
        QVERIFY(!plain.ContextMadeAhead());
        QCOMPARE(ahead.GLRenderer(), plain.GLRenderer());
        QCOMPARE(ahead.GLVersion(), plain.GLVersion());
        QCOMPARE(ahead.HasMultisample(), plain.HasMultisample());
        QCOMPARE(ahead.context()->thread(), QThread::currentThread());
        QCOMPARE(ahead.context()->shareGroup()->thread(), QThread::currentThread());
    }
}

void TestGLScene::viewerGoneWhileItsContextIsMade()
{
    // The viewer waits for its helper before it goes; what the helper made
    // goes with it. The viewer lives in memory of the test's own, which is
    // overwritten as soon as the viewer is gone: a helper still at work
    // would write into it afterwards.
    for (int i = 0; i < 4; ++i) {
        alignas(SceneViewer) unsigned char memory[sizeof(SceneViewer)];
        auto *viewer = new (memory) SceneViewer;
        viewer->SetAntiAliasing(i % 2 ? 0 : 4);
        viewer->MakeContextAhead();
        if (i >= 2)
            viewer->show();
        viewer->~SceneViewer();
        std::memset(memory, 0xA5, sizeof memory);
        QThreadPool::globalInstance()->waitForDone();
        const auto written = std::find_if(std::begin(memory), std::end(memory),
                                          [](unsigned char b) { return b != 0xA5; });
        QVERIFY2(written == std::end(memory),
                 qPrintable(QStringLiteral("byte %1 written after the viewer went").arg(written - memory)));
    }
}

void TestGLScene::noContextBeforeFirstUse()
{
    // A context made ahead is the viewer's only from its first use on:
    // until the viewer shows or a picture is asked of it, it has none, and
    // says nothing of a driver.
    SceneViewer viewer;
    viewer.SetAntiAliasing(4);
    viewer.MakeContextAhead();
    QCOMPARE(viewer.context(), nullptr);
    QVERIFY(!viewer.HasRenderingContext());
    QVERIFY(viewer.GLRenderer().isEmpty());
    TTiltedSquareScene tilted;
    viewer.SetScene(&tilted.scene);
    viewer.SetCamera(tilted.camera);
    viewer.resize(40, 40);
    QVERIFY(!viewer.Snapshot().isNull());
    QVERIFY(viewer.HasRenderingContext());
    QVERIFY(viewer.ContextMadeAhead());
    QVERIFY(!viewer.GLRenderer().isEmpty());
}

void TestGLScene::contextMadeAtFirstUseOnOneThread()
{
    // Where GL is kept to one thread, nothing is made ahead: the first use
    // makes the context, and it draws as any other.
    qputenv("KIVO_GL_ONE_THREAD", "1");
    auto unset = qScopeGuard([] { qunsetenv("KIVO_GL_ONE_THREAD"); });
    TTiltedSquareScene tilted;
    SceneViewer viewer;
    viewer.SetAntiAliasing(4);
    viewer.MakeContextAhead();
    viewer.SetScene(&tilted.scene);
    viewer.SetCamera(tilted.camera);
    viewer.SetLighting(false);
    viewer.resize(40, 40);
    const QImage picture = viewer.Snapshot();
    QVERIFY(!picture.isNull());
    QVERIFY(viewer.HasRenderingContext());
    QVERIFY(!viewer.ContextMadeAhead());
    QVERIFY2(Close(picture.pixel(20, 20), 255, 255, 255), qPrintable(Describe(picture.pixel(20, 20))));
}

// Each kind the first frame draws, drawn ahead, leaves the context as it
// found it: the scene's own state, bindings and arrays are those it set.
void TestGLScene::firstDrawsLeaveTheStateAsFound_data()
{
    QTest::addColumn<int>("kind");
    const char *names[] = {"tiles", "lit quads", "smooth lines", "lit mesh", "culled mesh", "textured mesh", "resolve"};
    for (int k = 0; k < FirstDrawsAhead::KindCount; ++k)
        QTest::newRow(names[k]) << k;
}

void TestGLScene::firstDrawsLeaveTheStateAsFound()
{
    QFETCH(int, kind);
    QOffscreenSurface surface;
    surface.setFormat(SceneViewer::DefaultFormat(0));
    surface.create();
    QOpenGLContext context;
    context.setFormat(SceneViewer::DefaultFormat(0));
    QVERIFY(context.create() && context.makeCurrent(&surface));
    QOpenGLExtraFunctions *f = context.extraFunctions();
    auto state = [&] {
        QList<GLint> s;
        for (GLenum cap : {GLenum(GL_DEPTH_TEST), GLenum(GL_LIGHTING), GLenum(GL_LIGHT0), GLenum(GL_TEXTURE_2D),
                           GLenum(GL_BLEND), GLenum(GL_LINE_SMOOTH), GLenum(GL_CULL_FACE), GLenum(GL_POLYGON_OFFSET_FILL),
                           GLenum(GL_NORMALIZE), GLenum(GL_VERTEX_ARRAY), GLenum(GL_NORMAL_ARRAY),
                           GLenum(GL_TEXTURE_COORD_ARRAY), GLenum(GL_COLOR_MATERIAL), GLenum(GL_ALPHA_TEST)})
            s << GLint(glIsEnabled(cap));
        for (GLenum what : {GLenum(GL_FRAMEBUFFER_BINDING), GLenum(GL_TEXTURE_BINDING_2D), GLenum(GL_ARRAY_BUFFER_BINDING),
                            GLenum(GL_ELEMENT_ARRAY_BUFFER_BINDING), GLenum(GL_CURRENT_PROGRAM), GLenum(GL_DEPTH_FUNC),
                            GLenum(GL_BLEND_SRC), GLenum(GL_BLEND_DST), GLenum(GL_SHADE_MODEL), GLenum(GL_CULL_FACE_MODE),
                            GLenum(GL_VIEWPORT)}) {
            GLint v[4] = {0, 0, 0, 0};
            f->glGetIntegerv(what, v);
            s << v[0] << v[1] << v[2] << v[3];
        }
        GLint mode = 0;
        glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
        GLfloat width = 0, offset = 0;
        glGetFloatv(GL_LINE_WIDTH, &width);
        glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &offset);
        s << mode << GLint(width * 100) << GLint(offset * 100);
        return s;
    };
    const QList<GLint> before = state();
    {
        MultisampleTarget target;
        FirstDrawsAhead::Draw(&context, target, 4, FirstDrawsAhead::Kind(kind));
        QCOMPARE(state(), before);
        QCOMPARE(glGetError(), GLenum(GL_NO_ERROR));
        target.Free();
    }
    context.doneCurrent();
}

// The first draws begun as the program starts are those the first viewer
// that makes its context ahead takes; its first frame is the scene's.
void TestGLScene::firstDrawsBegunEarlyGoToTheViewer()
{
    const std::shared_ptr<FirstDrawsAhead> early = FirstDrawsAhead::BeginEarly(4);
    TTiltedSquareScene tilted;
    SceneViewer viewer;
    viewer.SetAntiAliasing(4);
    viewer.MakeContextAhead();
    QCOMPARE(early.use_count(), 2);
    viewer.SetScene(&tilted.scene);
    viewer.SetCamera(tilted.camera);
    viewer.SetLighting(false);
    viewer.resize(40, 40);
    const QImage picture = viewer.Snapshot();
    QVERIFY(viewer.ContextMadeAhead());
    // Taken with the context, and let go.
    QCOMPARE(early.use_count(), 1);
    SceneViewer plain;
    plain.SetAntiAliasing(4);
    plain.SetScene(&tilted.scene);
    plain.SetCamera(tilted.camera);
    plain.SetLighting(false);
    plain.resize(40, 40);
    QCOMPARE(picture, plain.Snapshot());
}

QTEST_MAIN(TestGLScene)
#include "tst_gl_scene.moc"
