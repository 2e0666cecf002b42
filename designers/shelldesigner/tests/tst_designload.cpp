// What the shell designer reads on helper threads as it is made: the
// built-in pictures in name order with the thumbnails the grid shows, an
// unreadable picture without one, the robot as a read of its own gives it,
// the work beside them run once, and a failure in it reported to the
// window's thread.

#include "designers/shelldesigner/uKVDesignLoad.h"
#include "common/board/uRobotModel.h"

#include "platform/base/kivo_resample.h"
#include "platform/scene/kivo_scene.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <stdexcept>

using namespace kscene;

class TestDesignLoad : public QObject {
    Q_OBJECT
    QTemporaryDir m_program;

    QString Texture(const QString &name) const { return m_program.filePath(QStringLiteral("kvtexture/") + name); }

private slots:
    void initTestCase()
    {
        QVERIFY(QDir().mkpath(m_program.filePath(QStringLiteral("kvtexture"))));
        QVERIFY(QDir().mkpath(m_program.filePath(QStringLiteral("3ds"))));
        QVERIFY(QFile::copy(QStringLiteral(KIVO_PROGRAM_DIR "/3ds/Kivo.3ds"),
                            m_program.filePath(QStringLiteral("3ds/Kivo.3ds"))));
        // Pictures of their own colours and sizes, names in mixed case.
        const struct {
            const char *name;
            QSize size;
            QRgb colour;
        } pictures[] = {{"Zebra.png", {256, 256}, 0xFF204080u},
                        {"apple.png", {200, 120}, 0xFFC02010u},
                        {"Mango.png", {64, 64}, 0xFF10C020u}};
        for (const auto &p : pictures) {
            QImage img(p.size, QImage::Format_ARGB32);
            img.fill(p.colour);
            for (int x = 0; x < p.size.width(); x += 7)
                img.setPixel(x, x % p.size.height(), 0xFFFFFFFFu);
            QVERIFY(img.save(Texture(QString::fromLatin1(p.name))));
        }
        QFile broken(Texture(QStringLiteral("broken.png")));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("\x89PNG\r\n\x1a\n not really");
        broken.close();
        QFile other(Texture(QStringLiteral("notes.txt")));
        QVERIFY(other.open(QIODevice::WriteOnly));
    }

    void picturesInOrderWithTheirThumbnails()
    {
        TDesignerLoad load(m_program.path());
        load.Finish();
        const auto &pictures = load.Pictures();
        QStringList names;
        for (const auto &p : pictures)
            names << QFileInfo(p.Path).fileName();
        QCOMPARE(names, QStringList({"apple.png", "broken.png", "Mango.png", "Zebra.png"}));
        for (const auto &p : pictures) {
            if (p.Path.endsWith(QLatin1String("broken.png"))) {
                QVERIFY(p.Thumbnail.isNull());
                continue;
            }
            // The same thumbnail as scaling the file straight to the cell.
            const QImage expected = LanczosResample(LoadPictureScaled(p.Path, QSize(64, 64)), 64, 64);
            QCOMPARE(p.Thumbnail.size(), QSize(64, 64));
            QCOMPARE(p.Thumbnail.convertToFormat(QImage::Format_ARGB32), expected.convertToFormat(QImage::Format_ARGB32));
        }
    }

    void robotAsReadOnItsOwn()
    {
        TDesignerLoad load(m_program.path());
        MaterialLibrary lib;
        FreeFormMesh mesh;
        load.TakeRobot(lib, mesh);
        MaterialLibrary ownLib;
        FreeFormMesh ownMesh;
        LoadShippedRobot(m_program.path(), ownLib, ownMesh, 0.5f);
        QVERIFY(ownMesh.MeshObjectCount() > 20);
        QCOMPARE(mesh.MeshObjectCount(), ownMesh.MeshObjectCount());
        QCOMPARE(mesh.TriangleCount(), ownMesh.TriangleCount());
        QCOMPARE(lib.TexturePath, ownLib.TexturePath);
        QCOMPARE(lib.Count(), ownLib.Count());
        for (int i = 0; i < lib.Count(); ++i) {
            QCOMPARE(lib.At(i)->Name, ownLib.At(i)->Name);
            QCOMPARE(lib.At(i)->Diffuse, ownLib.At(i)->Diffuse);
            QCOMPARE(lib.At(i)->Specular, ownLib.At(i)->Specular);
            QCOMPARE(lib.At(i)->Shininess, ownLib.At(i)->Shininess);
            QCOMPARE(lib.At(i)->TextureEnabled, ownLib.At(i)->TextureEnabled);
            QCOMPARE(lib.At(i)->TextureImage(), ownLib.At(i)->TextureImage());
        }
        for (int i = 0; i < mesh.MeshObjectCount(); ++i) {
            QCOMPARE(mesh.MeshObjects[size_t(i)]->Name, ownMesh.MeshObjects[size_t(i)]->Name);
            QCOMPARE(mesh.MeshObjects[size_t(i)]->Groups.size(), ownMesh.MeshObjects[size_t(i)]->Groups.size());
        }
    }

    void workBesideRunsOnceAndReportsFailure()
    {
        int runs = 0;
        {
            TDesignerLoad load(m_program.path(), [&runs] { ++runs; });
            load.Finish();
            QCOMPARE(runs, 1);
            load.Finish();
        }
        QCOMPARE(runs, 1);
        {
            TDesignerLoad load(m_program.path(), [] { throw std::runtime_error("cannot import"); });
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, load.Finish());
            // Reported once; the pictures are read all the same.
            load.Finish();
            QCOMPARE(load.Pictures().size(), size_t(4));
            QVERIFY(!load.Pictures().front().Thumbnail.isNull());
        }
        // Left without waiting: the helpers are waited for on the way out.
        { TDesignerLoad load(m_program.path(), [] { throw std::runtime_error("not asked"); }); }
    }
};

QTEST_MAIN(TestDesignLoad)
#include "tst_designload.moc"
