// The generated robot content, read back with the readers the programs use:
// the shell gallery, the 3DS model through lib3ds and the pictures.

#include "content/robot/RobotModel.h"
#include "common/model/uFileUtils.h"
#include "designers/shells/kvDesignerObj.h"

#include <lib3ds/file.h>
#include <lib3ds/material.h>
#include <lib3ds/mesh.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTest>
#include <cmath>
#include <map>
#include <memory>
#include <set>

namespace {

// The folder the generated content is read from, fixed at build time by KIVO_PROGRAM_DIR; every
// test looks its files up through FindShippedFile under it.
const QString ProgramDir = QStringLiteral(KIVO_PROGRAM_DIR);

// Lets a unique_ptr release a loaded 3DS file through lib3ds_file_free, so each test frees the
// model on every way out.
struct FileDeleter {
    void operator()(Lib3dsFile *f) const { lib3ds_file_free(f); }
};
using Model3ds = std::unique_ptr<Lib3dsFile, FileDeleter>;

// Loads the shipped Kivo.3ds; the pointer is empty when lib3ds cannot load the file, which is why
// each test checks it before use.
Model3ds LoadModel()
{
    const QByteArray path = QFile::encodeName(FindShippedFile(ProgramDir, QStringLiteral("3ds/Kivo.3ds")));
    return Model3ds(lib3ds_file_load(path.constData()));
}

// Keeps the file's linked-list order, which is the order the tests compare against mesh indexes
// and against the builder's meshes.
std::vector<Lib3dsMesh *> Meshes(Lib3dsFile *f)
{
    std::vector<Lib3dsMesh *> list;
    for (Lib3dsMesh *m = f->meshes; m; m = m->next)
        list.push_back(m);
    return list;
}

// The distinct material names used by a mesh's faces; a mesh without faces yields an empty set.
std::set<std::string> MaterialsOf(const Lib3dsMesh *m)
{
    std::set<std::string> names;
    for (Lib3dsDword i = 0; i < m->faces; ++i)
        names.insert(m->faceL[i].material);
    return names;
}

} // namespace

class TestRobotContent : public QObject {
    Q_OBJECT
private slots:
    // Reads the shipped gallery with the program's reader. It needs at least eight shells, each
    // with a 64 x 64 thumbnail, and at least eight whose 256 x 256 texture is applied to body or
    // stripes.
    void galleryReadsBack()
    {
        const QString path = FindShippedFile(ProgramDir, QStringLiteral("kvshells/shellgallery.ksg"));
        TKVGallery gallery;
        gallery.LoadFromFile(path);
        QVERIFY(gallery.Count() >= 8);
        int textured = 0;
        for (int i = 0; i < gallery.Count(); ++i) {
            const TKVColorScheme *s = gallery.Items(i);
            QVERIFY(s->Thumbnail);
            QCOMPARE(s->Thumbnail->size(), QSize(64, 64));
            if (s->Texture) {
                QCOMPARE(s->Texture->size(), QSize(256, 256));
                if (s->BodyTextured || s->StripesTextured)
                    ++textured;
            }
        }
        QVERIFY(textured >= 8);
        // Written again by the gallery writer, the file is the same.
        QBuffer again;
        again.open(QIODevice::WriteOnly);
        gallery.SaveToStream(again);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(again.data(), file.readAll());
    }

    // The three colour materials must have diffuse colours within 0.01 of their 8-bit values (219
    // / 255 is about 0.859), and none may carry a texture.
    void materials()
    {
        Model3ds model = LoadModel();
        QVERIFY(model);
        struct Expected {
            const char *Name;
            float R, G, B;
        };
        const Expected expected[] = {{"yellow1", 1.0f, 219 / 255.0f, 19 / 255.0f},
                                     {"black1", 0, 0, 0},
                                     {"yellow", 1.0f, 219 / 255.0f, 19 / 255.0f}};
        for (const Expected &e : expected) {
            Lib3dsMaterial *m = lib3ds_file_material_by_name(model.get(), e.Name);
            QVERIFY2(m, e.Name);
            QVERIFY(std::fabs(m->diffuse[0] - e.R) < 0.01f);
            QVERIFY(std::fabs(m->diffuse[1] - e.G) < 0.01f);
            QVERIFY(std::fabs(m->diffuse[2] - e.B) < 0.01f);
            QCOMPARE(m->texture1_map.name[0], '\0'); // the default look is plain colours
        }
        // Every material a face names exists, and every texture it names is shipped.
        for (Lib3dsMesh *mesh : Meshes(model.get()))
            for (const std::string &name : MaterialsOf(mesh))
                QVERIFY2(lib3ds_file_material_by_name(model.get(), name.c_str()), name.c_str());
        // Only materials with a texture name are checked; the name, passed through BareFileName,
        // is looked up under kvtexture, and the picture must load at 256 x 256.
        for (Lib3dsMaterial *m = model->materials; m; m = m->next) {
            if (!m->texture1_map.name[0])
                continue;
            const QString tex = FindShippedFile(ProgramDir, QStringLiteral("kvtexture/")
                                                                + BareFileName(QString::fromLatin1(m->texture1_map.name)));
            const QImage image(tex);
            QVERIFY2(!image.isNull(), qPrintable(tex));
            QCOMPARE(image.size(), QSize(256, 256));
        }
    }

    // Mesh names must rise strictly in string order, which makes the index of each mesh fixed;
    // IsButtonMesh is asked by that index, so a mesh with keys or arrows material must sit exactly
    // at an index it calls a button.
    void meshOrderAndButtons()
    {
        Model3ds model = LoadModel();
        QVERIFY(model);
        const std::vector<Lib3dsMesh *> meshes = Meshes(model.get());
        QVERIFY(meshes.size() >= 22);
        for (size_t i = 1; i < meshes.size(); ++i)
            QVERIFY(std::string(meshes[i - 1]->name) < std::string(meshes[i]->name));
        // The parts the shell colours, and the buttons at their places.
        QCOMPARE(MaterialsOf(meshes[0]), std::set<std::string>{"yellow1"});
        // Each mesh must have at least one face and exactly one material, so a mesh that mixes
        // materials fails even when its button status is right.
        for (int i = 0; i < int(meshes.size()); ++i) {
            const std::set<std::string> mats = MaterialsOf(meshes[size_t(i)]);
            QVERIFY2(meshes[size_t(i)]->faces > 0, meshes[size_t(i)]->name);
            const bool button = mats.count("keys") || mats.count("arrows");
            QVERIFY2(button == IsButtonMesh(i), meshes[size_t(i)]->name);
            QVERIFY(mats.size() == 1);
        }
        // At least two meshes must carry the stripe material black1, and exactly one the head
        // material yellow.
        int stripes = 0, heads = 0;
        for (Lib3dsMesh *m : meshes) {
            stripes += MaterialsOf(m).count("black1") ? 1 : 0;
            heads += MaterialsOf(m).count("yellow") ? 1 : 0;
        }
        QVERIFY(stripes >= 2);
        QCOMPARE(heads, 1);
    }

    // The bounding box counts meshes only, since the two false flags leave out cameras and lights.
    // The robot must stay within 3.5 of the centre in x and z, with its base at y = 0 within 0.05
    // and its top between 3.2 and 4.5.
    void sizeAndFacing()
    {
        Model3ds model = LoadModel();
        QVERIFY(model);
        Lib3dsVector lo, hi;
        lib3ds_file_bounding_box_of_objects(model.get(), LIB3DS_TRUE, LIB3DS_FALSE, LIB3DS_FALSE, lo, hi);
        QVERIFY(lo[0] >= -3.5f && hi[0] <= 3.5f);
        QVERIFY(lo[2] >= -3.5f && hi[2] <= 3.5f);
        QVERIFY(std::fabs(lo[1]) < 0.05f); // stands on the floor
        QVERIFY(hi[1] > 3.2f && hi[1] < 4.5f); // the head reaches up to the robot's eyes
        // The face (eyes) looks along +x from the front of the head; the
        // sides are mirror images.
        Lib3dsMesh *head = lib3ds_file_mesh_by_name(model.get(), "k04head");
        QVERIFY(head);
        // The head's centre in x is the mean of its points; every mesh with the white material
        // must lie, on average, more than 0.5 further along +x.
        float headX = 0;
        for (Lib3dsDword i = 0; i < head->points; ++i)
            headX += head->pointL[i].pos[0] / float(head->points);
        for (Lib3dsMesh *m : Meshes(model.get()))
            if (MaterialsOf(m).count("white")) {
                float x = 0;
                for (Lib3dsDword i = 0; i < m->points; ++i)
                    x += m->pointL[i].pos[0];
                QVERIFY(x / float(m->points) > headX + 0.5f);
            }
        // lo + hi near zero in z means the model reaches equally far to both sides, e.g. from -2.1
        // to 2.1.
        QVERIFY(std::fabs(lo[2] + hi[2]) < 0.01f);
    }

    // The robot's eyes (its camera, at (-0.5, 3.2, 0) looking along +x)
    // see over the robot: no part of it lies in front of them within 45
    // degrees below the line of sight, beyond the closest distance the
    // camera draws.
    void eyesSeeOverTheRobot()
    {
        // Scans every vertex for the smallest ratio of drop below eye height to distance ahead of
        // the eye; a ratio above 1 keeps every point more than 45 degrees below the line of sight.
        Model3ds model = LoadModel();
        QVERIFY(model);
        float steepest = 1e9f;
        QByteArray where;
        for (Lib3dsMesh *m : Meshes(model.get()))
            for (Lib3dsDword i = 0; i < m->points; ++i) {
                const float *p = m->pointL[i].pos;
                const float ahead = p[0] + 0.5f, below = 3.2f - p[1];
                // Points less than 0.45 ahead of the eye, including those behind it, are skipped,
                // which also keeps the divisor at 0.45 or more. Example: a vertex at x = 1.5, y =
                // 1.0 is 2.0 ahead and 2.2 below, ratio 1.1, which passes.
                if (ahead < 0.45f)
                    continue;
                // The worst vertex's mesh name and position are kept for the failure message.
                if (below / ahead < steepest) {
                    steepest = below / ahead;
                    where = QByteArray(m->name) + " " + QByteArray::number(p[0]) + "," + QByteArray::number(p[1]);
                }
            }
        QVERIFY2(steepest > 1.0f, where.constData());
    }

    // Round parts are closed and their faces point outwards, so they show
    // with back faces culled.
    void facesPointOutwards()
    {
        Model3ds model = LoadModel();
        QVERIFY(model);
        const std::set<std::string> round = {"k04head", "k06fwd", "k08go", "k13eyel", "k14eyer",
                                             "k22whll", "k23whlr", "k27bobl"};
        // checked counts the listed meshes actually found, so a renamed or missing round mesh
        // fails the final comparison instead of going unchecked.
        int checked = 0;
        for (Lib3dsMesh *m : Meshes(model.get())) {
            if (!round.count(m->name))
                continue;
            ++checked;
            // c is the mean of the mesh's points, used as a point inside the closed round shape.
            float c[3] = {0, 0, 0};
            for (Lib3dsDword i = 0; i < m->points; ++i)
                for (int k = 0; k < 3; ++k)
                    c[k] += m->pointL[i].pos[k] / float(m->points);
            double volume = 0;
            for (Lib3dsDword i = 0; i < m->faces; ++i) {
                const float *a = m->pointL[m->faceL[i].points[0]].pos;
                const float *b = m->pointL[m->faceL[i].points[1]].pos;
                const float *d = m->pointL[m->faceL[i].points[2]].pos;
                const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
                const double v[3] = {d[0] - a[0], d[1] - a[1], d[2] - a[2]};
                // n is the face normal from the winding a, b, d; its dot with a - c is positive
                // when the face turns away from the centre, and the 1e-6 tolerance lets faces seen
                // edge-on from the centre pass.
                const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
                const double r[3] = {a[0] - c[0], a[1] - c[1], a[2] - c[2]};
                const double dot = n[0] * r[0] + n[1] * r[1] + n[2] * r[2];
                QVERIFY2(dot > -1e-6, m->name);
                volume += dot;
            }
            // The sum of these dots is six times the signed volume around c, so it is positive
            // only for an outward-facing closed shape.
            QVERIFY(volume > 0);
        }
        QCOMPARE(checked, int(round.size()));
    }

    // The picture lies on body and stripes: all of it is used, its middle on
    // the top, its top edge at the front, its left edge on the left.
    void bodyTexels()
    {
        // Walks every body and stripe mesh, each of which must carry one texel per point, tracking
        // the overall u and v ranges and the u of each mesh's highest point.
        Model3ds model = LoadModel();
        QVERIFY(model);
        float uLo = 1, uHi = 0, vLo = 1, vHi = 0;
        for (Lib3dsMesh *m : Meshes(model.get())) {
            const std::set<std::string> mats = MaterialsOf(m);
            if (!mats.count("yellow1") && !mats.count("black1"))
                continue;
            QCOMPARE(m->texels, m->points);
            float top = -1, topU = 0.5f;
            for (Lib3dsDword i = 0; i < m->points; ++i) {
                const float u = m->texelL[i][0], v = m->texelL[i][1];
                const float *p = m->pointL[i].pos;
                QVERIFY(u >= 0 && u <= 1 && v >= 0 && v <= 1);
                uLo = std::min(uLo, u);
                uHi = std::max(uHi, u);
                vLo = std::min(vLo, v);
                vHi = std::max(vHi, v);
                if (p[1] > top) {
                    top = p[1];
                    topU = u;
                }
                // Only points above height 1.5 and more than 1.0 off the middle in z are held to a
                // side of the picture; points nearer the middle are not checked.
                if (p[1] > 1.5f) {
                    // higher up: left (-z) has smaller u; front (+x) larger v
                    if (p[2] < -1.0f)
                        QVERIFY(u < 0.5f);
                    if (p[2] > 1.0f)
                        QVERIFY(u > 0.5f);
                }
            }
            if (mats.count("yellow1"))
                QVERIFY(std::fabs(topU - 0.5f) < 0.05f); // the top of the body takes the middle
        }
        // Together the meshes must reach within 0.02 of each edge of the picture in both u and v.
        QVERIFY(uLo < 0.02f && uHi > 0.98f && vLo < 0.02f && vHi > 0.98f);
        // v grows towards the front along the top of the body.
        Lib3dsMesh *body = lib3ds_file_mesh_by_name(model.get(), "k00body");
        QVERIFY(body);
        float vBack = 0, vFront = 0, xBack = 1e9f, xFront = -1e9f;
        for (Lib3dsDword i = 0; i < body->points; ++i) {
            const float *p = body->pointL[i].pos;
            if (std::fabs(p[2]) > 0.1f || p[1] < 1.2f)
                continue;
            if (p[0] < xBack) {
                xBack = p[0];
                vBack = body->texelL[i][1];
            }
            if (p[0] > xFront) {
                xFront = p[0];
                vFront = body->texelL[i][1];
            }
        }
        QVERIFY(vFront > vBack + 0.3f);
    }

    // The shipped file must hold the meshes BuildRobotModel makes now, in the same order, with the
    // same names and point and face counts, so changing the builder without regenerating the
    // content fails here.
    void modelMatchesItsBuilder()
    {
        Model3ds model = LoadModel();
        QVERIFY(model);
        const RobotModel built = BuildRobotModel();
        const std::vector<Lib3dsMesh *> meshes = Meshes(model.get());
        QCOMPARE(meshes.size(), built.Meshes.size());
        for (size_t i = 0; i < meshes.size(); ++i) {
            QCOMPARE(std::string(meshes[i]->name), built.Meshes[i].Name);
            QCOMPARE(size_t(meshes[i]->points), built.Meshes[i].Points.size());
            QCOMPARE(size_t(meshes[i]->faces), built.Meshes[i].Faces.size());
        }
    }

    // Needs at least twelve PNG pictures under kvtexture, each 256 x 256; sampling every eighth
    // pixel in each direction (32 x 32 samples) must find at least two distinct colours.
    void pictures()
    {
        QStringList names;
        QVERIFY(ListFiles(FindShippedFile(ProgramDir, QStringLiteral("kvtexture")), QStringLiteral("*.png"), names));
        QVERIFY(names.size() >= 12);
        for (const QString &n : names) {
            const QImage image(FindShippedFile(ProgramDir, QStringLiteral("kvtexture/") + n));
            QVERIFY2(!image.isNull(), qPrintable(n));
            QCOMPARE(image.size(), QSize(256, 256));
            // bright pictures, not a blank page
            QSet<QRgb> colours;
            for (int y = 0; y < 256; y += 8)
                for (int x = 0; x < 256; x += 8)
                    colours.insert(image.pixel(x, y));
            QVERIFY2(colours.size() >= 2, qPrintable(n));
        }
    }

    // The top view must be 60 x 75 with alpha, its corners transparent and its centre opaque.
    void robotSeenFromAbove()
    {
        const QImage image(FindShippedFile(ProgramDir, QStringLiteral("bitmaps/kivotop.png")));
        QVERIFY(!image.isNull());
        QVERIFY(image.hasAlphaChannel());
        // drawn at its own size on a square of 100 pixels: 0.6 by 0.75 of it
        QCOMPARE(image.size(), QSize(60, 75));
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(image.pixel(image.width() - 1, image.height() - 1)), 0);
        QCOMPARE(qAlpha(image.pixel(image.width() / 2, image.height() / 2)), 255);
        // facing up: the head (yellow) is in the top part, the black stripes at the bottom
        auto isBlack = [](QRgb c) { return qAlpha(c) == 255 && qRed(c) < 60 && qGreen(c) < 60 && qBlue(c) < 60; };
        int topBlack = 0, bottomBlack = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = image.width() / 4; x < image.width() * 3 / 4; ++x)
                if (isBlack(image.pixel(x, y)))
                    (y < image.height() / 2 ? topBlack : bottomBlack) += 1;
        // The bottom half must hold more than ten times the top half's black pixels, a top of zero
        // counting as one, so with no black at the top more than ten are needed at the bottom.
        QVERIFY(bottomBlack > 10 * std::max(1, topBlack));
    }
};

// Builds a main that creates the application and runs each private slot of TestRobotContent as a
// test.
QTEST_MAIN(TestRobotContent)
#include "tst_robot_content.moc"
