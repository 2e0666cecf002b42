// The scene graph without GL: conventions, boxes, the octree test, cameras,
// change notification and 3DS reading.

#include "platform/scene/kivo_cadencer.h"
#include "platform/scene/kivo_scene.h"
#include "platform/scene/kivo_viewer.h"
#include "tests/support/EventsDrained.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtMath>
#include <QtTest>

#include <array>

#include <lib3ds/file.h>
#include <lib3ds/material.h>
#include <lib3ds/mesh.h>

#include <cstring>

using namespace kscene;

// Passes when the Euclidean distance between the two vectors is at most eps. For example, (1, 0,
// 0) against (1, 0.00005, 0) is 5e-5 apart, inside the default 1e-4.
static bool Near(const QVector3D &a, const QVector3D &b, float eps = 1e-4f)
{
    return (a - b).length() <= eps;
}

// On failure this prints both vectors component by component. Each argument is evaluated more than
// once, so pass plain values rather than expressions with side effects.
#define QVERIFY_NEAR(a, b)                                                                          \
    QVERIFY2(Near((a), (b)), qPrintable(QStringLiteral("(%1, %2, %3) vs (%4, %5, %6)")              \
                                            .arg((a).x()).arg((a).y()).arg((a).z())                 \
                                            .arg((b).x()).arg((b).y()).arg((b).z())))

// Writes a 3DS file with the meshes (name, material, triangles) and materials.
static bool Write3ds(const QString &path, const std::vector<std::pair<QString, QString>> &meshes,
                     const QStringList &materials, int trianglesPerMesh = 1)
{
    // Every material and mesh inserted below belongs to the file, and they are released together
    // by lib3ds_file_free at the end.
    Lib3dsFile *f = lib3ds_file_new();
    for (const QString &m : materials) {
        Lib3dsMaterial *mat = lib3ds_material_new();
        // strncpy copies at most one byte less than the field, so a longer name is cut short and
        // the field's last byte is never written.
        std::strncpy(mat->name, m.toLatin1().constData(), sizeof(mat->name) - 1);
        // The green channel of 0.5 is what read3dsKeepsOrderAndMaterials reads back to show that
        // the material's colour survived.
        mat->diffuse[0] = 1.0f;
        mat->diffuse[1] = 0.5f;
        mat->diffuse[2] = 0.25f;
        lib3ds_file_insert_material(f, mat);
    }
    // Each mesh is shifted 2 units further along +x, so meshes never overlap and the mesh written
    // last lies furthest along x.
    float x = 0;
    for (const auto &[name, material] : meshes) {
        Lib3dsMesh *mesh = lib3ds_mesh_new(name.toLatin1().constData());
        const int n = trianglesPerMesh;
        // Points are not shared: each triangle gets its own three points, giving 3 n points and n
        // faces.
        lib3ds_mesh_new_point_list(mesh, Lib3dsDword(3 * n));
        lib3ds_mesh_new_face_list(mesh, Lib3dsDword(n));
        for (int t = 0; t < n; ++t) {
            // Triangle t lies in the plane z = t, with its right angle at (x, 0, t). For example,
            // x = 2 and t = 1 give (2,0,1), (3,0,1) and (2,1,1).
            const float pts[3][3] = {{x, 0, float(t)}, {x + 1, 0, float(t)}, {x, 1, float(t)}};
            for (int k = 0; k < 3; ++k)
                for (int c = 0; c < 3; ++c)
                    mesh->pointL[3 * t + k].pos[c] = pts[k][c];
            for (int k = 0; k < 3; ++k)
                mesh->faceL[t].points[k] = Lib3dsWord(3 * t + k);
            std::strncpy(mesh->faceL[t].material, material.toLatin1().constData(),
                         sizeof(mesh->faceL[t].material) - 1);
        }
        lib3ds_file_insert_mesh(f, mesh);
        x += 2;
    }
    // The file is freed whether or not the save succeeded.
    const bool ok = lib3ds_file_save(f, QFile::encodeName(path).constData());
    lib3ds_file_free(f);
    return ok;
}

// Qt Test runs each slot named with _data first and then runs the matching slot once per row.
class TestScene : public QObject {
    Q_OBJECT
private slots:
    void turnAngleConvention_data();
    void turnAngleConvention();
    void pitchConvention();
    void rotateVectorRightHand();
    void frustumRule();
    void fieldOfViewRoundTrip();
    void triangleBox_data();
    void triangleBox();
    void octreeMatchesBruteForce();
    void octreeUsesBothMatrices();
    void cameraOrbitAndDistance();
    void boundingBoxes();
    void proxyBoxIsMasterBox();
    void tessellationCoversArea();
    void sameValueAsksNoFrame();
    void updateBatchesRedraws();
    void materialLibrary();
    void sharedImageRegion_data();
    void sharedImageRegion();
    void read3dsKeepsOrderAndMaterials();
    void read3dsFailureKeepsMesh();
    void read3dsIndexesEachMaterialsFaces();
    void driverKind_data();
    void driverKind();
    void cadencerProgress();
};

void TestScene::turnAngleConvention_data()
{
    QTest::addColumn<float>("angle");
    QTest::newRow("0") << 0.0f;
    QTest::newRow("90") << 90.0f;
    QTest::newRow("180") << 180.0f;
    QTest::newRow("270") << 270.0f;
    QTest::newRow("45") << 45.0f;
}

// A turn of h degrees carries local +x to (cos h, 0, -sin h), so 90 degrees sends +x to -z. The
// vector round trip checks that SetDirection recovers the same angle.
void TestScene::turnAngleConvention()
{
    QFETCH(float, angle);
    DummyCube n;
    n.SetTurnAngle(angle);
    const float h = qDegreesToRadians(angle);
    const QVector3D x = n.LocalMatrix().mapVector(QVector3D(1, 0, 0));
    QVERIFY_NEAR(x, QVector3D(std::cos(h), 0, -std::sin(h)));
    QCOMPARE(n.TurnAngle(), angle);
    // Setting the same direction through vectors reads back the same angle.
    DummyCube m;
    m.SetDirection(n.Direction());
    // std::remainder folds the difference into [-180, 180], so a turn of 270 read back as -90
    // still passes.
    QVERIFY(std::fabs(std::remainder(m.TurnAngle() - angle, 360.0f)) < 1e-3f);
}

void TestScene::pitchConvention()
{
    DummyCube n;
    n.SetPitchAngle(90);
    // A pitch of 90 tips local +y onto -z and local +z onto +y, and leaves +x where it is.
    QVERIFY_NEAR(n.LocalMatrix().mapVector(QVector3D(0, 1, 0)), QVector3D(0, 0, -1));
    QVERIFY_NEAR(n.LocalMatrix().mapVector(QVector3D(0, 0, 1)), QVector3D(0, 1, 0));
    QVERIFY_NEAR(n.LocalMatrix().mapVector(QVector3D(1, 0, 0)), QVector3D(1, 0, 0));
    // A tile plane laid flat at the board's near-left corner covers the board.
    TilePlane tiles;
    tiles.SetPitchAngle(90);
    tiles.SetScale(QVector3D(7, 7, 1));
    tiles.SetPosition(-17.5f, 0, 17.5f);
    // Scale comes before rotation. Local (5,5,0) scales to (35,35,0), the pitch sends it to
    // (35,0,-35), and the position moves it to (17.5,0,-17.5). With the order reversed the result
    // would be (35,0,-5), plus the offset.
    QVERIFY_NEAR(tiles.LocalMatrix().map(QVector3D(5, 5, 0)), QVector3D(17.5f, 0, -17.5f));
}

void TestScene::rotateVectorRightHand()
{
    // The angle is in radians. A quarter turn about +y sends +x to -z, the same sense as
    // SetTurnAngle, and +z turns toward +x.
    QVERIFY_NEAR(RotateVector(QVector3D(1, 0, 0), QVector3D(0, 1, 0), float(M_PI / 2)), QVector3D(0, 0, -1));
    QVERIFY_NEAR(RotateVector(QVector3D(0, 0, 1), QVector3D(0, 1, 0), float(M_PI / 4)),
                 QVector3D(std::sqrt(0.5f), 0, std::sqrt(0.5f)));
}

void TestScene::frustumRule()
{
    // 800 x 600 viewer, focal length 200, depth of view 1000.
    const Frustum f = CameraFrustum(200, 1000, 800, 600);
    // Top is Right times height over width: 0.5 * 600 / 800 = 0.375.
    QCOMPARE(f.Right, 0.5f);
    QCOMPARE(f.Top, 0.375f);
    // Near is 2 * 200 * 96 / (25.4 * 800), about 1.890. It shrinks as the viewer widens, while
    // Right stays 0.5.
    QVERIFY(qFuzzyCompare(f.Near, 2.0f * 200 * 96 / (25.4f * 800)));
    QVERIFY(qFuzzyCompare(f.Far, f.Near + 1000));
    // The view angle grows with the viewer's size: the same point has the
    // same pixel offset from the centre in a small and a large viewer.
    const QVector4D p(1, 0, -100, 1);
    // Dividing by w gives the normalized x, and multiplying by half the width turns it into pixels
    // from the centre.
    auto pixelX = [&](int w, int h) {
        const QVector4D c = CameraFrustum(200, 1000, w, h).Matrix() * p;
        return (c.x() / c.w()) * w * 0.5f;
    };
    QVERIFY(std::fabs(pixelX(800, 600) - pixelX(400, 300)) < 1e-3f);
    QVERIFY(std::fabs(pixelX(800, 600) - pixelX(600, 900)) < 1e-3f);
    // 1 unit at 100 units is 4 * 96 * 200 / (2 * 25.4) / 100 pixels.
    QVERIFY(std::fabs(pixelX(800, 600) - 4.0f * 96 * 200 / (2 * 25.4f) / 100) < 1e-3f);
}

void TestScene::fieldOfViewRoundTrip()
{
    // At viewer size 310, FocalLengthFor and FieldOfViewFor undo each other to within 1e-3
    // degrees.
    const float f = FocalLengthFor(51.98f, 310);
    QVERIFY(std::fabs(FieldOfViewFor(f, 310) - 51.98f) < 1e-3f);
}

void TestScene::triangleBox_data()
{
    QTest::addColumn<QVector3D>("a");
    QTest::addColumn<QVector3D>("b");
    QTest::addColumn<QVector3D>("c");
    QTest::addColumn<bool>("hit");
    // Box centred on the origin with half extents (1, 1, 1).
    QTest::newRow("inside") << QVector3D(-0.1f, 0, 0) << QVector3D(0.1f, 0, 0) << QVector3D(0, 0.1f, 0) << true;
    // Both the triangle and its bounding box lie wholly outside the box.
    QTest::newRow("far away") << QVector3D(5, 5, 5) << QVector3D(6, 5, 5) << QVector3D(5, 6, 5) << false;
    QTest::newRow("big one through the box") << QVector3D(-10, -10, 0) << QVector3D(10, -10, 0)
                                             << QVector3D(0, 10, 0) << true;
    // Its bounding box overlaps the box, but the triangle passes the corner.
    QTest::newRow("passes the corner") << QVector3D(1.5f, 0.8f, 0) << QVector3D(0.8f, 1.5f, 0)
                                       << QVector3D(1.5f, 1.5f, 0) << false;
    // All three points lie on the face x = 1, and merely touching counts as a hit.
    QTest::newRow("touches a face") << QVector3D(1, -0.5f, -0.5f) << QVector3D(1, 0.5f, -0.5f)
                                    << QVector3D(1, 0, 0.5f) << true;
    // The corner (1,1,1) has x + y + z = 3, below the plane's 3.2, so the triangle misses. In the
    // next row the plane's 2.5 is below 3, so the plane cuts off the corner.
    QTest::newRow("plane misses the corner") << QVector3D(3.2f, 0, 0) << QVector3D(0, 3.2f, 0) << QVector3D(0, 0, 3.2f)
                                             << false;
    QTest::newRow("plane cuts the corner") << QVector3D(2.5f, 0, 0) << QVector3D(0, 2.5f, 0)
                                           << QVector3D(0, 0, 2.5f) << true;
}

void TestScene::triangleBox()
{
    QFETCH(QVector3D, a);
    QFETCH(QVector3D, b);
    QFETCH(QVector3D, c);
    QFETCH(bool, hit);
    // The box is given as a centre and half extents.
    QCOMPARE(TriangleIntersectsBox(a, b, c, QVector3D(0, 0, 0), QVector3D(1, 1, 1)), hit);
}

void TestScene::octreeMatchesBruteForce()
{
    // The fixed seed makes every run draw the same triangles and boxes.
    QRandomGenerator rng(1234);
    auto rnd = [&](float lo, float hi) { return lo + float(rng.generateDouble()) * (hi - lo); };
    FreeFormMesh mesh;
    std::vector<QVector3D> tris;
    // 600 small triangles, each within 1 unit of a random base point, scattered over a 20 x 4 x 20
    // region.
    for (int i = 0; i < 600; ++i) {
        const QVector3D base(rnd(-10, 10), rnd(0, 4), rnd(-10, 10));
        tris.push_back(base);
        tris.push_back(base + QVector3D(rnd(-1, 1), rnd(-1, 1), rnd(-1, 1)));
        tris.push_back(base + QVector3D(rnd(-1, 1), rnd(-1, 1), rnd(-1, 1)));
    }
    mesh.AddMeshObject(QStringLiteral("m"), QString(), tris);
    // Moving and turning the mesh means the query has to pass through the mesh's absolute matrix
    // as well.
    mesh.SetPosition(1, 0, -2);
    mesh.SetTurnAngle(30);
    const QMatrix4x4 meshAbs = mesh.AbsoluteMatrix();
    int hits = 0, misses = 0;
    for (int q = 0; q < 300; ++q) {
        DummyCube holder;
        holder.SetPosition(rnd(-12, 12), rnd(-1, 5), rnd(-12, 12));
        holder.SetTurnAngle(rnd(0, 360));
        // The box is built in the holder's own space. The holder's position and turn place it in
        // the world.
        const AABB box = AABB::FromHalfExtents(QVector3D(0, 0, 0), QVector3D(rnd(0.1f, 2), rnd(0.1f, 2), rnd(0.1f, 2)));
        const QMatrix4x4 m = holder.AbsoluteMatrix();
        // Mesh local space goes to the world through meshAbs, then into the box's space through
        // the holder's inverse.
        const QMatrix4x4 toBox = m.inverted() * meshAbs;
        bool brute = false;
        // The brute-force scan stops at the first triangle that meets the box.
        for (size_t i = 0; i < tris.size() && !brute; i += 3)
            brute = TriangleIntersectsBox(toBox.map(tris[i]), toBox.map(tris[i + 1]), toBox.map(tris[i + 2]),
                                          box.Center(), box.HalfExtents());
        // The octree query takes the box in its holder's space together with the holder's matrix
        // and its inverse, and must agree with the brute-force answer.
        QCOMPARE(mesh.OctreeAABBIntersect(box, m, m.inverted()), brute);
        (brute ? hits : misses)++;
    }
    QVERIFY(mesh.HasOctree());
    // Requiring more than 10 hits and more than 10 misses makes sure both outcomes were exercised.
    QVERIFY(hits > 10 && misses > 10);
}

void TestScene::octreeUsesBothMatrices()
{
    // One triangle at the mesh's origin; the mesh moves with its parent.
    Scene scene;
    auto *carrier = scene.Root()->AddNew<DummyCube>();
    auto *mesh = carrier->AddNew<FreeFormMesh>();
    mesh->AddMeshObject(QStringLiteral("t"), QString(),
                        {QVector3D(-0.5f, 0, -0.5f), QVector3D(0.5f, 0, -0.5f), QVector3D(0, 0, 0.5f)});
    // The carrier's move places the triangle at x = 7 in the world, although it sits at x = 0 in
    // the mesh's own space.
    carrier->SetPosition(7, 0, 0);
    auto *obj = scene.Root()->AddNew<DummyCube>();
    const AABB box = AABB::FromHalfExtents(QVector3D(0, 0.5f, 0), QVector3D(0.5f, 0.5f, 0.5f));
    obj->SetPosition(0, 0, 0);
    // The box spans x from -0.5 to 0.5 and y from 0 to 1, which is 6.5 units short of the
    // triangle's nearest x.
    QVERIFY(!mesh->OctreeAABBIntersect(box, obj->AbsoluteMatrix(), obj->InvAbsoluteMatrix()));
    obj->SetPosition(7, 0, 0);
    // Here the box's bottom at y = 0 lies in the triangle's plane, and touching counts as meeting.
    QVERIFY(mesh->OctreeAABBIntersect(box, obj->AbsoluteMatrix(), obj->InvAbsoluteMatrix()));
    obj->SetPosition(7, 1.5f, 0);
    // Raised by 1.5, the box spans y from 1.5 to 2.5, clear of the triangle at y = 0.
    QVERIFY(!mesh->OctreeAABBIntersect(box, obj->AbsoluteMatrix(), obj->InvAbsoluteMatrix()));
    // A mesh without triangles meets nothing.
    FreeFormMesh empty;
    // A mesh with no triangles answers false even with identity matrices.
    QVERIFY(!empty.OctreeAABBIntersect(box, QMatrix4x4(), QMatrix4x4()));
}

void TestScene::cameraOrbitAndDistance()
{
    Scene scene;
    auto *target = scene.Root()->AddNew<DummyCube>();
    auto *cam = scene.Root()->AddNew<Camera>();
    cam->TargetObject = target;
    cam->SetPosition(0, 20, 100);
    const float d = cam->DistanceToTarget();
    // Scaling the distance moves the camera along its line to the target at the origin, so the
    // direction from the target stays the same.
    cam->AdjustDistanceToTarget(1.157625f);
    QVERIFY(std::fabs(cam->DistanceToTarget() - d * 1.157625f) < 1e-3f);
    QVERIFY_NEAR(cam->Position().normalized(), QVector3D(0, 20, 100).normalized());
    // A turn keeps the distance and the height and moves around +y.
    const QVector3D before = cam->Position();
    // The second argument turns the camera about +y. (0, 20, 100) goes to (100, 20, 0), and the z
    // component becomes x.
    cam->MoveAroundTarget(0, 90);
    QVERIFY(std::fabs(cam->Position().y() - before.y()) < 1e-3f);
    QVERIFY(std::fabs(cam->Position().length() - before.length()) < 1e-2f);
    QVERIFY_NEAR(cam->Position(), QVector3D(before.z(), before.y(), 0));
    // Pitching never passes over the top.
    cam->MoveAroundTarget(-400, 0);
    QVERIFY(cam->Position().y() > 0);
    QVERIFY(cam->Position().y() / cam->Position().length() < 1.0f);
    QVERIFY(!cam->ViewMatrix().isIdentity());
}

void TestScene::boundingBoxes()
{
    Cube cube;
    // SetCubeSize takes full sizes, and AxisAlignedDimensions reports half of them: (7, 7, 0.2)
    // gives (3.5, 3.5, 0.1).
    cube.SetCubeSize(7, 7, 0.2f);
    QVERIFY_NEAR(cube.AxisAlignedDimensions(), QVector3D(3.5f, 3.5f, 0.1f));
    auto *child = cube.AddNew<Cube>();
    child->SetCubeSize(1, 1, 1);
    child->SetPosition(10, 0, 0);
    // Including children adds the child's box shifted by its position: x reaches 10 + 0.5, y keeps
    // 3.5 from the parent, and z takes the child's 0.5.
    const AABB b = cube.BoundingBox(true);
    QVERIFY_NEAR(b.Max, QVector3D(10.5f, 3.5f, 0.5f));
    QVERIFY_NEAR(cube.BoundingBox(false).Max, QVector3D(3.5f, 3.5f, 0.1f));
    child->SetVisible(false);
    // A hidden child no longer widens the box.
    QVERIFY_NEAR(cube.BoundingBox(true).Max, QVector3D(3.5f, 3.5f, 0.1f));
}

void TestScene::proxyBoxIsMasterBox()
{
    Cube master;
    master.SetCubeSize(2, 4, 6);
    master.SetPosition(100, 100, 100);  // the master's own placement is not used
    Proxy proxy(&master);
    proxy.SetPosition(1, 0, 0);
    // The master's size (2, 4, 6) gives half extents (1, 2, 3).
    QVERIFY_NEAR(proxy.AxisAlignedDimensions(), QVector3D(1, 2, 3));
    // The box stays centred on the origin, moved neither by the proxy's (1, 0, 0) nor by the
    // master's (100, 100, 100).
    QVERIFY_NEAR(proxy.BoundingBox().Min, QVector3D(-1, -2, -3));
}

void TestScene::tessellationCoversArea()
{
    // A 2 x 2 square with a 1 x 1 hole: area 3.
    const std::vector<std::vector<QVector3D>> contours = {
        {{1, 1, 0}, {-1, 1, 0}, {-1, -1, 0}, {1, -1, 0}},
        {{0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}, {-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}}};
    // Both contours run counter-clockwise seen from +z, and the inner one still comes out as a
    // hole. The expected area is 4 - 1 = 3.
    const auto tris = TessellateContours(contours);
    QVERIFY(tris.size() % 3 == 0 && !tris.empty());
    float area = 0;
    for (size_t i = 0; i < tris.size(); i += 3) {
        // The cross product's z component is twice the triangle's signed area, and it is positive
        // when the corners run counter-clockwise seen from +z.
        const float z = QVector3D::crossProduct(tris[i + 1] - tris[i], tris[i + 2] - tris[i]).z();
        QVERIFY(z >= 0);  // all face +z
        area += z * 0.5f;
    }
    QVERIFY(std::fabs(area - 3.0f) < 1e-4f);
}

// Setting what a node already has asks for no frame; a change asks for one.
void TestScene::sameValueAsksNoFrame()
{
    Scene scene;
    auto *n = scene.Root()->AddNew<DummyCube>();
    n->SetPosition(1, 2, 3);
    n->SetTurnAngle(30);
    n->SetScale(QVector3D(2, 2, 2));
    // The count starts after the setup, so only the repeated sets below are measured.
    const int start = scene.ChangeCount();
    n->SetPosition(1, 2, 3);
    n->SetTurnAngle(30);
    n->SetPitchAngle(n->PitchAngle());
    n->SetRollAngle(n->RollAngle());
    n->SetScale(QVector3D(2, 2, 2));
    n->SetDirection(n->Direction());
    n->SetUp(n->Up());
    QCOMPARE(scene.ChangeCount(), start);
    n->SetScale(QVector3D(2, 3, 2));
    QCOMPARE(scene.ChangeCount(), start + 1);
    n->SetDirection(QVector3D(1, 0, 0));
    // A change of direction counts as one change, even though it may alter several angles.
    QCOMPARE(scene.ChangeCount(), start + 2);
    n->SetUp(QVector3D(0, 0, 1));
    QCOMPARE(scene.ChangeCount(), start + 3);
}

void TestScene::updateBatchesRedraws()
{
    Scene scene;
    auto *base = scene.Root()->AddNew<DummyCube>();
    const int start = scene.ChangeCount();
    base->SetPosition(1, 0, 0);
    // A single setter outside an update counts one change.
    QCOMPARE(scene.ChangeCount(), start + 1);
    base->BeginUpdate();
    for (int i = 0; i < 10; ++i)
        base->AddNew<Cube>()->SetPosition(float(i), 0, 0);
    base->EndUpdate();
    // Adding and placing ten children between BeginUpdate and EndUpdate adds only one change,
    // counted at EndUpdate.
    QCOMPARE(scene.ChangeCount(), start + 2);
    base->BeginUpdate();
    base->EndUpdate();
    QCOMPARE(scene.ChangeCount(), start + 2);  // nothing changed, nothing drawn
    base->DeleteChildren();
    QCOMPARE(base->Count(), 0);
    // A node taken out of the scene no longer reports changes.
    auto *c = base->AddNew<Cube>();
    // TakeChild hands the node back out of the tree, and the caller now holds it.
    auto owned = base->TakeChild(c);
    const int n = scene.ChangeCount();
    owned->SetPosition(5, 5, 5);
    QCOMPARE(scene.ChangeCount(), n);
}

void TestScene::sharedImageRegion_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<bool>("shared");
    // Pictures are 40 x 30. `inside` covers x 8 to 19 and y 6 to 15. `edge` ends exactly on the
    // last pixel, x 39 and y 29. `beyond` reaches x 41 and y 34, past the picture.
    const QRect inside(8, 6, 12, 10), edge(28, 20, 12, 10), beyond(30, 25, 12, 10);
    QTest::newRow("RGB32 inside") << int(QImage::Format_RGB32) << inside << true;
    QTest::newRow("RGB32 at the corner") << int(QImage::Format_RGB32) << edge << true;
    QTest::newRow("RGB32 beyond the corner") << int(QImage::Format_RGB32) << beyond << false;
    QTest::newRow("ARGB32 inside") << int(QImage::Format_ARGB32) << inside << true;
    QTest::newRow("RGB888 inside") << int(QImage::Format_RGB888) << inside << true;
    QTest::newRow("Grayscale8 inside") << int(QImage::Format_Grayscale8) << inside << true;
    // Indexed8 and Mono regions are expected back as copies rather than as shared pixels.
    QTest::newRow("Indexed8 inside") << int(QImage::Format_Indexed8) << inside << false;
    QTest::newRow("Mono inside") << int(QImage::Format_Mono) << inside << false;
}

// A tile of a decoded picture is the picture's copy of the rectangle, made
// without copying; changing it leaves the picture alone, and it outlives
// the picture.
void TestScene::sharedImageRegion()
{
    QFETCH(int, format);
    QFETCH(QRect, rect);
    QFETCH(bool, shared);
    // Each channel varies with x or y, and alpha grows by column, so an offset or row-stride error
    // changes the pixels compared.
    QImage rgb(40, 30, QImage::Format_ARGB32);
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            rgb.setPixel(x, y, qRgba(x * 6, y * 8, (x * y) % 256, 100 + x));
    QImage picture = rgb.convertToFormat(QImage::Format(format));
    // The resolution is set here to check that the region carries it over.
    picture.setDotsPerMeterX(3000);
    // For `beyond`, QImage::copy fills the area outside the picture with zeros, so the region must
    // match that too.
    const QImage expected = picture.copy(rect);

    QImage part = SharedImageRegion(picture, rect);
    QCOMPARE(part.format(), expected.format());
    QCOMPARE(part.size(), expected.size());
    QCOMPARE(part.dotsPerMeterX(), 3000);
    for (int y = 0; y < part.height(); ++y)
        for (int x = 0; x < part.width(); ++x)
            QCOMPARE(part.pixel(x, y), expected.pixel(x, y));
    // This is the address of the rectangle's top-left pixel: the start of row rect.y() plus
    // rect.x() times bytes per pixel. For example, RGB888 at x = 8 is 8 * 24 / 8 = 24 bytes in.
    const uchar *inPicture = picture.constScanLine(rect.y()) + rect.x() * picture.depth() / 8;
    QCOMPARE(part.constBits() == inPicture, shared);
    QCOMPARE(part.convertToFormat(QImage::Format_RGBA8888), expected.convertToFormat(QImage::Format_RGBA8888));

    // Changing the part copies it first.
    part.setPixel(0, 0, 0);
    // QImage copies its data on write, so the part's pixels now live elsewhere and the picture
    // keeps its original value.
    QVERIFY(part.constBits() != inPicture);
    QCOMPARE(picture.pixel(rect.x(), rect.y()), expected.pixel(0, 0));

    // The part keeps the pixels it shares.
    QImage second = SharedImageRegion(picture, rect);
    // Dropping both source images leaves `second` as the only holder of the shared pixels.
    picture = QImage();
    rgb = QImage();
    for (int y = 0; y < second.height(); ++y)
        for (int x = 0; x < second.width(); ++x)
            QCOMPARE(second.pixel(x, y), expected.pixel(x, y));
}

void TestScene::materialLibrary()
{
    MaterialLibrary lib;
    LibMaterial *red = lib.Add(QStringLiteral("red"));
    // Names match without regard to case, and adding an existing name returns the material already
    // there.
    QCOMPARE(lib.Find(QStringLiteral("RED")), red);
    QCOMPARE(lib.Add(QStringLiteral("red")), red);
    QCOMPARE(lib.IndexOf(QStringLiteral("Red")), 0);
    QCOMPARE(lib.Find(QStringLiteral("none")), nullptr);
    // An index out of range gives null rather than failing.
    QCOMPARE(lib.At(5), nullptr);
    QTemporaryDir dir;
    QImage img(4, 4, QImage::Format_ARGB32);
    img.fill(Qt::green);
    QVERIFY(img.save(dir.filePath(QStringLiteral("Pic.PNG"))));
    lib.TexturePath = dir.path();
    // The file was saved as Pic.PNG, and the lookup under TexturePath finds it despite the
    // difference in case.
    LibMaterial *t = lib.AddTextureMaterial(QStringLiteral("t"), QStringLiteral("pic.png"));
    QVERIFY(t->HasTextureImage());
    QVERIFY(t->TextureEnabled);
    // A texture material starts enabled, in Decal mode.
    QCOMPARE(t->Mode, TextureMode::Decal);
    LibMaterial *missing = lib.AddTextureMaterial(QStringLiteral("m"), QStringLiteral("nothing.png"));
    // A missing texture file still yields a material, only without an image.
    QVERIFY(!missing->HasTextureImage());
    // A node naming a missing library material falls back to its own.
    Cube cube;
    cube.OwnMaterial().Diffuse = QVector4D(0, 0, 1, 1);
    cube.SetLibMaterial(&lib, QStringLiteral("nope"));
    QCOMPARE(cube.EffectiveMaterial().Diffuse, QVector4D(0, 0, 1, 1));
    cube.SetLibMaterialName(QStringLiteral("red"));
    // Once the name resolves, the effective material is the library's object itself: the same
    // address as `red`.
    QCOMPARE(&cube.EffectiveMaterial(), static_cast<const Material *>(red));
}

void TestScene::read3dsKeepsOrderAndMaterials()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("model.3ds"));
    // Written out of order: lib3ds keeps its meshes sorted by name.
    std::vector<std::pair<QString, QString>> meshes;
    // The names are zero-padded to two digits, so name order is numeric order, m00 to m21. Odd
    // numbers get yellow1 and even numbers get black1.
    for (int i : {5, 0, 21, 7, 3, 12, 1, 2, 4, 6, 8, 9, 10, 11, 13, 14, 15, 16, 17, 18, 19, 20})
        meshes.push_back({QStringLiteral("m%1").arg(i, 2, 10, QLatin1Char('0')),
                          i % 2 ? QStringLiteral("yellow1") : QStringLiteral("black1")});
    // "yellow" is used by no face, yet it is still expected in the library after loading.
    QVERIFY(Write3ds(path, meshes, {QStringLiteral("yellow1"), QStringLiteral("black1"), QStringLiteral("yellow")}));
    MaterialLibrary lib;
    FreeFormMesh mesh;
    mesh.SetMaterialLibrary(&lib);
    QVERIFY(mesh.LoadFromFile(path));
    QCOMPARE(mesh.MeshObjectCount(), 22);
    for (int i = 0; i < 22; ++i)
        QCOMPARE(mesh.MeshObjects[size_t(i)]->Name, QStringLiteral("m%1").arg(i, 2, 10, QLatin1Char('0')));
    // m07 is odd, so its face uses yellow1. m06 is even, so black1.
    QCOMPARE(mesh.MeshObjects[7]->Groups.at(0).MaterialName, QStringLiteral("yellow1"));
    QCOMPARE(mesh.MeshObjects[6]->Groups.at(0).MaterialName, QStringLiteral("black1"));
    QVERIFY(lib.Find(QStringLiteral("yellow1")));
    QVERIFY(lib.Find(QStringLiteral("black1")));
    QVERIFY(lib.Find(QStringLiteral("yellow")));
    QVERIFY(std::fabs(lib.Find(QStringLiteral("yellow1"))->Diffuse.y() - 0.5f) < 0.01f);
    // One triangle for each of the 22 meshes.
    QCOMPARE(mesh.TriangleCount(), 22);
    // Hiding a mesh object takes it out of the box.
    const float maxX = mesh.BoundingBox().Max.x();
    // m20 went 22nd and spans x 42 to 43. Once it is hidden, m19 at x 40 to 41 sets the maximum.
    mesh.MeshObjects[20]->Visible = false;  // m20 was written last, furthest along x
    QVERIFY(mesh.BoundingBox().Max.x() < maxX);
}

// One 3DS mesh of shared points whose faces take turns among three
// materials: each material's group holds its own faces, corner for corner,
// and corners of the same point, normal and texture coordinates are stored
// once.
void TestScene::read3dsIndexesEachMaterialsFaces()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("grid.3ds"));
    const char *materials[3] = {"red", "green", "blue"};
    // n = 6 gives 49 points and 72 faces, 24 for each material.
    const int n = 6; // (n + 1)^2 points, 2 n^2 faces
    {
        Lib3dsFile *f = lib3ds_file_new();
        for (const char *m : materials) {
            Lib3dsMaterial *mat = lib3ds_material_new();
            std::strncpy(mat->name, m, sizeof(mat->name) - 1);
            lib3ds_file_insert_material(f, mat);
        }
        Lib3dsMesh *mesh = lib3ds_mesh_new("grid");
        lib3ds_mesh_new_point_list(mesh, Lib3dsDword((n + 1) * (n + 1)));
        lib3ds_mesh_new_texel_list(mesh, Lib3dsDword((n + 1) * (n + 1)));
        lib3ds_mesh_new_face_list(mesh, Lib3dsDword(2 * n * n));
        for (int y = 0; y <= n; ++y)
            for (int x = 0; x <= n; ++x) {
                float *p = mesh->pointL[y * (n + 1) + x].pos;
                p[0] = float(x);
                p[1] = float(y);
                // z varies with (x * y) % 3, so the surface is not flat and corner normals differ
                // from point to point.
                p[2] = 0.1f * float((x * y) % 3);
                mesh->texelL[y * (n + 1) + x][0] = float(x) / n;
                mesh->texelL[y * (n + 1) + x][1] = float(y) / n;
            }
        int face = 0;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                // a is the lower-left point of a cell, b is to its right, c is above it and d is
                // diagonal to it. At x = y = 0 these are 0, 1, 7 and 8.
                const int a = y * (n + 1) + x, b = a + 1, c = a + n + 1, d = c + 1;
                // Each cell is split along the diagonal a to d into two triangles.
                for (const std::array<int, 3> &t : {std::array<int, 3>{a, b, d}, std::array<int, 3>{a, d, c}}) {
                    Lib3dsFace &fc = mesh->faceL[face];
                    for (int k = 0; k < 3; ++k)
                        fc.points[k] = Lib3dsWord(t[size_t(k)]);
                    // Every face is in the same smoothing group, so corners at the same point can
                    // share a normal.
                    fc.smoothing = 1;
                    // Materials cycle face by face: face f gets materials[f % 3].
                    std::strncpy(fc.material, materials[face % 3], sizeof(fc.material) - 1);
                    ++face;
                }
            }
        lib3ds_file_insert_mesh(f, mesh);
        QVERIFY(lib3ds_file_save(f, QFile::encodeName(path).constData()));
        lib3ds_file_free(f);
    }
    // The corners as lib3ds gives them, face by face.
    Lib3dsFile *file = lib3ds_file_load(QFile::encodeName(path).constData());
    QVERIFY(file && file->meshes);
    Lib3dsMesh *m = file->meshes;
    // One normal per face corner, stored at index face * 3 + corner.
    std::vector<Lib3dsVector> normals(size_t(m->faces) * 3);
    lib3ds_mesh_calculate_normals(m, normals.data());

    MaterialLibrary lib;
    FreeFormMesh mesh;
    mesh.SetMaterialLibrary(&lib);
    QVERIFY(mesh.LoadFromFile(path));
    QCOMPARE(mesh.TriangleCount(), 2 * n * n);
    const auto &groups = mesh.MeshObjects.at(0)->Groups;
    QCOMPARE(groups.size(), size_t(3));
    int shared = 0;
    for (size_t gi = 0; gi < 3; ++gi) {
        const FreeFormMesh::FaceGroup &g = groups[gi];
        QCOMPARE(g.MaterialName, QString::fromLatin1(materials[gi]));
        // 72 faces spread evenly over three materials: 24 triangles in each group.
        QCOMPARE(g.TriangleCount(), 2 * n * n / 3);
        // Two texture floats per vertex against three position floats keeps both arrays the same
        // vertex count.
        QCOMPARE(g.TexCoords.size(), g.Positions.size() / 3 * 2);
        QVERIFY(g.VertexCount() <= 3 * g.TriangleCount());
        // Corners minus distinct vertices counts the corners that reuse a vertex. There are 216
        // corners in all.
        shared += 3 * g.TriangleCount() - g.VertexCount();
        for (int t = 0; t < g.TriangleCount(); ++t) {
            // Because faces cycle materials, group gi's triangle t is file face 3t + gi.
            const Lib3dsFace &fc = m->faceL[size_t(t) * 3 + gi];
            for (int k = 0; k < 3; ++k) {
                const uint32_t v = g.Indices[size_t(t) * 3 + size_t(k)];
                QVERIFY(v < uint32_t(g.VertexCount()));
                const float *p = m->pointL[fc.points[k]].pos, *tx = m->texelL[fc.points[k]];
                const float *nn = normals[(size_t(t) * 3 + gi) * 3 + size_t(k)];
                QCOMPARE(QVector3D(g.Positions[v * 3], g.Positions[v * 3 + 1], g.Positions[v * 3 + 2]),
                         QVector3D(p[0], p[1], p[2]));
                QCOMPARE(QVector3D(g.Normals[v * 3], g.Normals[v * 3 + 1], g.Normals[v * 3 + 2]),
                         QVector3D(nn[0], nn[1], nn[2]));
                QCOMPARE(QVector2D(g.TexCoords[v * 2], g.TexCoords[v * 2 + 1]), QVector2D(tx[0], tx[1]));
            }
        }
    }
    lib3ds_file_free(file);
    // Smooth faces meet in shared points: far fewer vertices than corners.
    QVERIFY2(shared > 2 * n * n, qPrintable(QString::number(shared)));
}

void TestScene::read3dsFailureKeepsMesh()
{
    QTemporaryDir dir;
    FreeFormMesh mesh;
    mesh.AddMeshObject(QStringLiteral("keep"), QString(), {QVector3D(0, 0, 0), QVector3D(1, 0, 0), QVector3D(0, 1, 0)});
    // A missing file and a file that is not a model both fail, and the mesh keeps the object it
    // already had.
    QVERIFY(!mesh.LoadFromFile(dir.filePath(QStringLiteral("missing.3ds"))));
    QFile junk(dir.filePath(QStringLiteral("junk.3ds")));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("this is not a model");
    junk.close();
    QVERIFY(!mesh.LoadFromFile(junk.fileName()));
    QCOMPARE(mesh.MeshObjectCount(), 1);
    QCOMPARE(mesh.MeshObjects[0]->Name, QStringLiteral("keep"));
}

void TestScene::driverKind_data()
{
    QTest::addColumn<QString>("renderer");
    QTest::addColumn<QString>("kind");
    const QString sw = QStringLiteral("Generic Software Driver"), icd = QStringLiteral("Installable Client Driver");
    // The three software renderer strings map to the generic software kind, and the hardware
    // string maps to the installable client driver kind.
    QTest::newRow("llvmpipe") << QStringLiteral("llvmpipe (LLVM 15.0.6, 256 bits)") << sw;
    QTest::newRow("softpipe") << QStringLiteral("Gallium 0.4 on softpipe") << sw;
    QTest::newRow("swrast") << QStringLiteral("Software Rasterizer (swrast)") << sw;
    QTest::newRow("hardware") << QStringLiteral("Mesa Intel(R) UHD Graphics 620") << icd;
}

void TestScene::driverKind()
{
    QFETCH(QString, renderer);
    QFETCH(QString, kind);
    QCOMPARE(DriverKindForRenderer(renderer), kind);
}

void TestScene::cadencerProgress()
{
    Cadencer cad;
    std::vector<double> deltas;
    cad.OnProgress = [&](double d, double) { deltas.push_back(d); };
    // Progress advances time by the given step and passes that step to OnProgress as the delta.
    // The second callback argument is ignored here.
    cad.Progress(0.25);
    cad.Progress(0.5);
    QCOMPARE(deltas.size(), size_t(2));
    // 0.25 + 0.5 = 0.75.
    QCOMPARE(cad.CurrentTime(), 0.75);
    // A new cadencer starts disabled, so only explicit Progress calls have advanced it.
    QVERIFY(!cad.Enabled());
    cad.SetEnabled(true);
    QVERIFY(cad.Ticking());
    // QTRY_VERIFY runs the event loop until the timer has delivered at least two more ticks, or
    // until Qt Test's timeout.
    QTRY_VERIFY(deltas.size() >= 4);
    cad.SetEnabled(false);
    for (double d : deltas)
        QVERIFY(d >= 0.0);
    const size_t n = deltas.size();
    // A disabled cadencer does not tick: its timer stands, and nothing
    // queued ticks it.
    QVERIFY(!cad.Ticking());
    // DrainEvents handles whatever is still queued, and no further tick may arrive.
    kt::DrainEvents();
    QCOMPARE(deltas.size(), n);
}

QTEST_MAIN(TestScene)
#include "tst_scene.moc"
