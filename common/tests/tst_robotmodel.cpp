// The shipped robot model read into a library and a mesh: every robot of a
// run gets what the file holds, as a read of the file on its own gives it,
// however the robots before it were dressed; a changed or missing file is
// read anew; each robot gets its own shine.

#include "common/board/uRobotModel.h"

#include "platform/scene/kivo_scene.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <thread>

using namespace kscene;

namespace {

struct TRobot {
    MaterialLibrary Lib;
    FreeFormMesh Mesh;
};

// The model read by the mesh itself, materials and all, with the shine the
// shipped robot gets: what every robot must look like.
void ReadDirectly(const QString &programFolder, TRobot &r, float specular)
{
    r.Lib.TexturePath = programFolder + QStringLiteral("/kvtexture/");
    r.Mesh.SetMaterialLibrary(&r.Lib);
    QVERIFY(r.Mesh.LoadFromFile(programFolder + QStringLiteral("/3ds/Kivo.3ds")));
    for (int i = 0; i < r.Lib.Count(); ++i) {
        r.Lib.At(i)->Shininess = 20;
        r.Lib.At(i)->Specular = QVector4D(specular, specular, specular, 1);
    }
}

QString Differences(const TRobot &a, const TRobot &b)
{
    if (a.Mesh.MeshObjectCount() != b.Mesh.MeshObjectCount())
        return QStringLiteral("mesh objects %1 / %2").arg(a.Mesh.MeshObjectCount()).arg(b.Mesh.MeshObjectCount());
    for (int i = 0; i < a.Mesh.MeshObjectCount(); ++i) {
        const auto &x = *a.Mesh.MeshObjects[size_t(i)], &y = *b.Mesh.MeshObjects[size_t(i)];
        if (x.Name != y.Name || x.Visible != y.Visible || x.Groups.size() != y.Groups.size())
            return QStringLiteral("mesh object %1").arg(i);
        for (size_t k = 0; k < x.Groups.size(); ++k) {
            const auto &g = x.Groups[k], &h = y.Groups[k];
            if (g.MaterialName != h.MaterialName || g.Positions != h.Positions || g.Normals != h.Normals ||
                g.TexCoords != h.TexCoords || g.Indices != h.Indices)
                return QStringLiteral("group %1 of mesh object %2").arg(k).arg(i);
        }
    }
    if (a.Lib.Count() != b.Lib.Count())
        return QStringLiteral("materials %1 / %2").arg(a.Lib.Count()).arg(b.Lib.Count());
    for (int i = 0; i < a.Lib.Count(); ++i) {
        const LibMaterial &m = *a.Lib.At(i), &n = *b.Lib.At(i);
        if (m.Name != n.Name || m.Ambient != n.Ambient || m.Diffuse != n.Diffuse || m.Specular != n.Specular ||
            m.Emission != n.Emission || m.Shininess != n.Shininess || m.Blending != n.Blending ||
            m.TextureEnabled != n.TextureEnabled || m.Mode != n.Mode ||
            m.TextureImage().convertToFormat(QImage::Format_ARGB32) !=
                n.TextureImage().convertToFormat(QImage::Format_ARGB32))
            return QStringLiteral("material %1 (%2)").arg(i).arg(m.Name);
    }
    return QString();
}

// Dresses a robot the way a shell does: colours, a picture, hidden parts.
void Dress(TRobot &r)
{
    for (int i = 0; i < r.Lib.Count(); ++i) {
        r.Lib.At(i)->Diffuse = QVector4D(0.1f, 0.9f, 0.2f, 1);
        QImage picture(8, 8, QImage::Format_ARGB32);
        picture.fill(0xFF3060A0u);
        r.Lib.At(i)->SetTextureImage(picture);
        r.Lib.At(i)->TextureEnabled = true;
    }
    for (auto &mo : r.Mesh.MeshObjects) {
        mo->Visible = false;
        for (auto &g : mo->Groups)
            if (!g.Positions.empty())
                g.Positions[0] += 5.0f;
    }
}

} // namespace

class TestRobotModel : public QObject {
    Q_OBJECT
    const QString m_shipped = QStringLiteral(KIVO_PROGRAM_DIR);

private slots:
    void everyRobotAsTheFileHoldsIt()
    {
        TRobot direct;
        ReadDirectly(m_shipped, direct, 0.5f);
        QVERIFY(direct.Mesh.MeshObjectCount() > 20);
        TRobot first;
        LoadShippedRobot(m_shipped, first.Lib, first.Mesh, 0.5f);
        QCOMPARE(Differences(first, direct), QString());
        Dress(first);
        // The robots after it, on another thread too, as the designer reads
        // them.
        TRobot second, third;
        std::thread other([&] { LoadShippedRobot(m_shipped, third.Lib, third.Mesh, 0.5f); });
        LoadShippedRobot(m_shipped, second.Lib, second.Mesh, 0.5f);
        other.join();
        QCOMPARE(Differences(second, direct), QString());
        QCOMPARE(Differences(third, direct), QString());
        // Each its own: dressing one leaves the others.
        Dress(second);
        QCOMPARE(Differences(third, direct), QString());
    }

    void eachRobotItsOwnShine()
    {
        TRobot a, b, direct;
        LoadShippedRobot(m_shipped, a.Lib, a.Mesh, 0.5f);
        LoadShippedRobot(m_shipped, b.Lib, b.Mesh, 0.2f);
        ReadDirectly(m_shipped, direct, 0.2f);
        QCOMPARE(Differences(b, direct), QString());
        QCOMPARE(a.Lib.At(0)->Specular, QVector4D(0.5f, 0.5f, 0.5f, 1));
        QCOMPARE(b.Lib.At(0)->Specular, QVector4D(0.2f, 0.2f, 0.2f, 1));
    }

    void changedOrMissingFileReadAnew()
    {
        QTemporaryDir program;
        QVERIFY(QDir().mkpath(program.filePath(QStringLiteral("3ds"))));
        QVERIFY(QDir().mkpath(program.filePath(QStringLiteral("kvtexture"))));
        const QString model = program.filePath(QStringLiteral("3ds/Kivo.3ds"));
        QVERIFY(QFile::copy(m_shipped + QStringLiteral("/3ds/Kivo.3ds"), model));
        TRobot first;
        LoadShippedRobot(program.path(), first.Lib, first.Mesh, 0.5f);
        QVERIFY(first.Mesh.MeshObjectCount() > 20);

        // Another file in its place: what it holds now (here, nothing readable).
        QVERIFY(QFile::remove(model));
        QFile broken(model);
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("not a model");
        broken.close();
        TRobot second;
        LoadShippedRobot(program.path(), second.Lib, second.Mesh, 0.5f);
        QCOMPARE(second.Mesh.MeshObjectCount(), 0);
        QCOMPARE(second.Lib.Count(), 0);

        QVERIFY(QFile::remove(model));
        TRobot third;
        LoadShippedRobot(program.path(), third.Lib, third.Mesh, 0.5f);
        QCOMPARE(third.Mesh.MeshObjectCount(), 0);
    }

    void libraryWithMaterialsKeepsThem()
    {
        TRobot warm;
        LoadShippedRobot(m_shipped, warm.Lib, warm.Mesh, 0.5f);
        QVERIFY(warm.Lib.Find(QStringLiteral("yellow1")));
        // A library that has one of the file's materials keeps it as it is
        // (but for the shine), and gets the others.
        TRobot r;
        LibMaterial *own = r.Lib.Add(QStringLiteral("yellow1"));
        own->Diffuse = QVector4D(1, 0, 0, 1);
        LoadShippedRobot(m_shipped, r.Lib, r.Mesh, 0.5f);
        QCOMPARE(r.Lib.Find(QStringLiteral("yellow1")), own);
        QCOMPARE(own->Diffuse, QVector4D(1, 0, 0, 1));
        QCOMPARE(r.Lib.Count(), warm.Lib.Count());
        QCOMPARE(r.Mesh.MeshObjectCount(), warm.Mesh.MeshObjectCount());
    }

    // Read on a helper thread and taken later: what a read on the spot
    // gives, for the shipped model, a broken one and none.
    void readOnHelperThread_data()
    {
        QTest::addColumn<QString>("model"); // "shipped", "broken" or "none"
        QTest::addColumn<float>("specular");
        QTest::newRow("shipped") << QStringLiteral("shipped") << 0.9f;
        QTest::newRow("shipped, other shine") << QStringLiteral("shipped") << 0.2f;
        QTest::newRow("broken") << QStringLiteral("broken") << 0.5f;
        QTest::newRow("none") << QStringLiteral("none") << 0.5f;
    }
    void readOnHelperThread()
    {
        QFETCH(QString, model);
        QFETCH(float, specular);
        QTemporaryDir program;
        QVERIFY(QDir().mkpath(program.filePath(QStringLiteral("3ds"))));
        QVERIFY(QDir().mkpath(program.filePath(QStringLiteral("KVTexture"))));
        const QString file = program.filePath(QStringLiteral("3ds/kivo.3DS"));
        if (model == QLatin1String("shipped")) {
            QVERIFY(QFile::copy(m_shipped + QStringLiteral("/3ds/Kivo.3ds"), file));
            for (const QString &t : QDir(m_shipped + QStringLiteral("/kvtexture")).entryList(QDir::Files))
                QVERIFY(QFile::copy(m_shipped + QStringLiteral("/kvtexture/") + t,
                                    program.filePath(QStringLiteral("KVTexture/")) + t));
        } else if (model == QLatin1String("broken")) {
            QFile broken(file);
            QVERIFY(broken.open(QIODevice::WriteOnly));
            broken.write("not a model");
        }
        TRobot early;
        {
            TShippedRobotRead read(program.path() + QLatin1Char('/'));
            read.Take(early.Lib, early.Mesh, specular);
        }
        TRobot onTheSpot;
        LoadShippedRobot(program.path() + QLatin1Char('/'), onTheSpot.Lib, onTheSpot.Mesh, specular);
        QCOMPARE(Differences(early, onTheSpot), QString());
        QCOMPARE(early.Lib.TexturePath, onTheSpot.Lib.TexturePath);
        QCOMPARE(early.Lib.TexturePath, program.filePath(QStringLiteral("KVTexture/")));
        if (model == QLatin1String("shipped")) {
            QVERIFY(early.Mesh.MeshObjectCount() > 20);
            QCOMPARE(early.Lib.At(0)->Specular, QVector4D(specular, specular, specular, 1));
            TRobot direct;
            ReadDirectly(m_shipped, direct, specular);
            QCOMPARE(Differences(early, direct), QString());
        } else {
            QCOMPARE(early.Mesh.MeshObjectCount(), 0);
            QCOMPARE(early.Lib.Count(), 0);
        }
    }

    void readOnHelperThreadIntoALibraryWithMaterials()
    {
        TRobot r;
        LibMaterial *own = r.Lib.Add(QStringLiteral("yellow1"));
        own->Diffuse = QVector4D(1, 0, 0, 1);
        TShippedRobotRead read(m_shipped);
        read.Take(r.Lib, r.Mesh, 0.5f);
        QCOMPARE(r.Lib.Find(QStringLiteral("yellow1")), own);
        QCOMPARE(own->Diffuse, QVector4D(1, 0, 0, 1));
        TRobot direct;
        ReadDirectly(m_shipped, direct, 0.5f);
        QCOMPARE(r.Lib.Count(), direct.Lib.Count());
        QCOMPARE(r.Mesh.MeshObjectCount(), direct.Mesh.MeshObjectCount());
        // A read never taken ends with its owner.
        TShippedRobotRead untaken(m_shipped);
    }
};

QTEST_MAIN(TestRobotModel)
#include "tst_robotmodel.moc"
