// The board routines behind the mouse, without a 3D view: board limits,
// snapping, the pick box's corners and node order, turning and flipping a
// held object and storing it, deleting it, the robot-overlap test and the
// toolbar presses on the rotate and flip buttons.

#include "common/board/uBoardFrm.h"

#include "common/strings/kv_StrConstants.h"
#include "platform/scene/kivo_scene.h"

#include <QAction>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>
#include <cmath>
#include <numbers>
#include <set>

using namespace kscene;

namespace {

// A board window without a scene: the parts the routines use are set by
// the test.
class TTestBoard : public TBoardFrm {
public:
    // Builds the object toolbar itself and gives it four actions, in the order delete, rotate,
    // flip, snap, so the button routines find real toolbar widgets. Only Snap is checkable,
    // because SnapChecked reads its checked state.
    TTestBoard()
    {
        Toolbar = new QToolBar(this);
        addToolBar(Toolbar);
        for (QAction **a : {&Delete, &Rotate, &Flip, &Snap}) {
            *a = new QAction(QStringLiteral("b"), this);
            Toolbar->addAction(*a);
        }
        Snap->setCheckable(true);
    }
    // The board's current mat. Null means there is no current mat.
    TKVMat *Mat = nullptr;
    // Counts ObjectChanged calls, so a test can tell how many routines reported a change to the
    // held object.
    int Changes = 0;
    QToolBar *Toolbar = nullptr;
    QAction *Delete = nullptr, *Rotate = nullptr, *Flip = nullptr, *Snap = nullptr;

    TKVMat *BoardMat() const override { return Mat; }
    void ObjectChanged() override { ++Changes; }
    QToolBar *ObjectToolbar() const override { return Toolbar; }
    QAction *DeleteObjButton() const override { return Delete; }
    QAction *RotateObjButton() const override { return Rotate; }
    QAction *FlipObjButton() const override { return Flip; }
    QAction *SnapObjButton() const override { return Snap; }
};

// Makes a mat with only its grid size set. The caller owns it or hands it to MatList.
std::unique_ptr<TKVMat> MatOf(int32_t cols, int32_t rows)
{
    auto m = std::make_unique<TKVMat>();
    m->Cols = cols;
    m->Rows = rows;
    return m;
}

// Two vectors count as equal when their difference is shorter than 1e-5, which leaves room for
// results built from sines and cosines.
bool Near(const QVector3D &a, const QVector3D &b)
{
    return (a - b).length() < 1e-5f;
}

// A held object standing on the board: a landmark-like board 7 wide, 7 high
// and 0.2 thick (its box centred on its origin), with its placed object.
struct THeld {
    std::unique_ptr<Cube> Object = std::make_unique<Cube>();
    // By default the object stands at (7, 0, -7). A scene object with id 100 is added to the mat
    // at the same point, and TagObject links the shown object to that stored one, so the test can
    // see what reaches the mat.
    THeld(TKVMat &mat, const QVector3D &at = QVector3D(7, 0, -7))
    {
        Object->SetCubeSize(7, 7, 0.2f);
        Object->Tag = 100;
        Object->SetPosition(at);
        Object->TagObject = mat.AddSceneObject(100, 0, TVector(at.x(), at.y(), at.z(), 1));
    }
    // The stored scene object behind the held object, read to check that a turn or flip is written
    // back to the mat.
    TKVSceneObject *Placed() const { return static_cast<TKVSceneObject *>(Object->TagObject); }
};

// Drops W, so stored vectors can be compared with shown ones.
QVector3D V(const TVector &v)
{
    return QVector3D(v.X, v.Y, v.Z);
}

} // namespace

class TestBoardMouse : public QObject {
    Q_OBJECT
private slots:
    // MatList is dropped after each test function, so a list made by one test is never seen by the
    // next.
    void cleanup() { MatList.reset(); }

    void clampToBoard_data()
    {
        QTest::addColumn<int>("cols");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("current"); // a current mat in the list
        QTest::addColumn<QVector3D>("in");
        QTest::addColumn<QVector3D>("out");
        QTest::newRow("5x5 inside") << 5 << 5 << true << QVector3D(20.9f, 3, -20.9f) << QVector3D(20.9f, 3, -20.9f);
        // A point beyond the board is held at its edge. With a 5 by 5 mat the limit is 21 either
        // way in x and z, so (25, 0, -30) becomes (21, 0, -21).
        QTest::newRow("5x5 beyond +x -z") << 5 << 5 << true << QVector3D(25, 0, -30) << QVector3D(21, 0, -21);
        QTest::newRow("5x5 beyond -x +z") << 5 << 5 << true << QVector3D(-21.5f, 0, 99) << QVector3D(-21, 0, 21);
        QTest::newRow("5x5 on the limit") << 5 << 5 << true << QVector3D(21, 0, -21) << QVector3D(21, 0, -21);
        // A 4 by 3 mat limits x to 17.5 and z to 14.
        QTest::newRow("4x3") << 4 << 3 << true << QVector3D(-100, 0, 100) << QVector3D(-17.5f, 0, 14);
        // A mat in the list that is not the board's current one gives the limit 7, the same as
        // having no list at all.
        QTest::newRow("no current mat") << 5 << 5 << false << QVector3D(25, 0, -8) << QVector3D(7, 0, -7);
        QTest::newRow("no mat list") << 0 << 0 << false << QVector3D(-9, 0, 9) << QVector3D(-7, 0, 7);
        // With zero columns x is limited to 7, while the 12 rows limit z to 38.5.
        QTest::newRow("grid of 0 drawn as 1") << 0 << 12 << true << QVector3D(9, 0, 99) << QVector3D(7, 0, 38.5f);
    }
    void clampToBoard()
    {
        QFETCH(int, cols);
        QFETCH(int, rows);
        QFETCH(bool, current);
        QFETCH(QVector3D, in);
        QFETCH(QVector3D, out);
        TTestBoard board;
        // A list is made for every row except "no mat list", so the "no current mat" row has a mat
        // in the list that the board does not point to.
        if (cols > 0 || rows > 0 || current) {
            MatList = std::make_unique<TMatList>();
            MatList->push_back(MatOf(cols, rows));
            if (current)
                board.Mat = MatList->back().get();
        }
        TVector p(in.x(), in.y(), in.z(), 1);
        board.ClampToBoard(p);
        QCOMPARE(V(p), out);
        // W must come through the clamp unchanged as 1.
        QCOMPARE(p.W, 1.0f);
    }

    void boardHalfExtentWithoutList()
    {
        TTestBoard board;
        auto mat = MatOf(5, 5);
        board.Mat = mat.get();
        // The list is empty even though the board has a 5 by 5 current mat, and the half extent
        // comes out as 7 in each direction.
        MatList = std::make_unique<TMatList>(); // empty
        float hx = 0, hz = 0;
        board.BoardHalfExtent(hx, hz);
        QCOMPARE(hx, 7.0f);
        QCOMPARE(hz, 7.0f);
    }

    void snapToGrid_data()
    {
        QTest::addColumn<float>("x");
        QTest::addColumn<float>("z");
        QTest::addColumn<float>("sx");
        QTest::addColumn<float>("sz");
        // Snapping rounds X and Z to multiples of 3.5. For example, 4.9 / 3.5 = 1.4 rounds to 1,
        // giving 3.5, and 5.3 / 3.5 = 1.51 rounds to 2, giving 7.0.
        QTest::newRow("4.9 to 3.5") << 4.9f << 0.0f << 3.5f << 0.0f;
        QTest::newRow("5.3 to 7.0") << 5.3f << 0.0f << 7.0f << 0.0f;
        // A half step goes to the even multiple: 0.5 gives 0, and 1.5 and 2.5 both give 2, so 5.25
        // and 8.75 both end at 7.0. Likewise -1.5 gives -2, which is -7.0.
        QTest::newRow("1.75 is half of 1: 0.0") << 1.75f << 0.0f << 0.0f << 0.0f;
        QTest::newRow("5.25 is 1.5: 7.0") << 5.25f << 0.0f << 7.0f << 0.0f;
        QTest::newRow("8.75 is 2.5: 7.0") << 8.75f << 0.0f << 7.0f << 0.0f;
        QTest::newRow("-5.25 to -7.0") << -5.25f << 0.0f << -7.0f << 0.0f;
        QTest::newRow("on a line") << 3.5f << -10.5f << 3.5f << -10.5f;
        // Z at -1.6 is -0.46 steps and rounds to 0, which must come out without a minus sign.
        QTest::newRow("drop point") << 4.9f << -1.6f << 3.5f << 0.0f;
        QTest::newRow("z too") << 0.0f << 13.9f << 0.0f << 14.0f;
    }
    void snapToGrid()
    {
        QFETCH(float, x);
        QFETCH(float, z);
        QFETCH(float, sx);
        QFETCH(float, sz);
        // Y is 0.25 so the checks below can show that snapping leaves the height alone.
        TVector p(x, 0.25f, z, 1);
        TBoardFrm::SnapToGrid(p);
        QCOMPARE(p.X, sx);
        QCOMPARE(p.Z, sz);
        QCOMPARE(p.Y, 0.25f);
        QCOMPARE(p.W, 1.0f);
        // A position rounded to nothing is a plain 0, as stored files hold it.
        QVERIFY(!(p.X == 0.0f && std::signbit(p.X)));
        QVERIFY(!(p.Z == 0.0f && std::signbit(p.Z)));
    }

    void snapOfMinusHalf()
    {
        // -1.75 is exactly -0.5 steps and rounds to a zero that could carry the sign. Z at -0.1
        // rounds the same way.
        TVector p(-1.75f, 0, -0.1f, 1);
        TBoardFrm::SnapToGrid(p);
        QCOMPARE(p.X, 0.0f);
        QVERIFY(!std::signbit(p.X));
        QVERIFY(!std::signbit(p.Z));
    }

    void boxCorners()
    {
        AABB box;
        box.Add(QVector3D(-1, -2, -3));
        box.Add(QVector3D(4, 5, 6));
        const auto c = TBoardFrm::BoxCorners(box);
        // The corners come in outline order: x from max to min, and for each x the four (y, z)
        // pairs max-max, min-max, min-min, max-min.
        const std::array<QVector3D, 8> expected = {
            QVector3D(4, 5, 6),  QVector3D(4, -2, 6),  QVector3D(4, -2, -3),  QVector3D(4, 5, -3),
            QVector3D(-1, 5, 6), QVector3D(-1, -2, 6), QVector3D(-1, -2, -3), QVector3D(-1, 5, -3)};
        for (size_t i = 0; i < 8; ++i)
            QCOMPARE(c[i], expected[i]);
    }

    void makePickBox()
    {
        TTestBoard board;
        Lines box;
        board.PickBox = &box;
        board.MakePickBox();
        // The outline is 1 percent larger than the box, so it shows outside the object's faces.
        QCOMPARE(box.Scale(), QVector3D(1.01f, 1.01f, 1.01f));
        QCOMPARE(box.LineWidth, 2.0f);
        QVERIFY(box.Antialiased);
        QVERIFY(!box.Segments);
        QCOMPARE(box.LineColor, QVector4D(1, 0, 0, 1));
        // Sixteen nodes, all at the origin until SetPickBox places them.
        QCOMPARE(int(box.Nodes.size()), 16);
        for (const QVector3D &n : box.Nodes)
            QCOMPARE(n, QVector3D(0, 0, 0));
        board.PickBox = nullptr;
    }

    // The outline is one strip along every edge of the box, lifted by half
    // its height: a board standing on its origin is outlined from 0 up.
    void pickBoxNodes()
    {
        TTestBoard board;
        Lines box;
        board.PickBox = &box;
        AABB b;
        b.Add(QVector3D(-3.5f, -3.5f, -0.1f));
        b.Add(QVector3D(3.5f, 3.5f, 0.1f));
        // The box is 7 by 7 by 0.2 and centred on the origin, like the board that THeld places.
        board.SetPickBox(TBoardFrm::BoxCorners(b));
        QCOMPARE(int(box.Nodes.size()), 16);
        const QVector3D c0(3.5f, 7, 0.1f), c1(3.5f, 0, 0.1f), c2(3.5f, 0, -0.1f), c3(3.5f, 7, -0.1f),
            c4(-3.5f, 7, 0.1f), c5(-3.5f, 0, 0.1f), c6(-3.5f, 0, -0.1f), c7(-3.5f, 7, -0.1f);
        // The path runs round the +x face, crosses to the -x face and runs round it, then goes
        // back along the remaining edges. The edges c4-c7, c3-c2 and c6-c5 are each run twice.
        const std::vector<QVector3D> expected = {c0, c1, c2, c3, c0, c4, c5, c6, c7, c4, c7, c3, c2, c6, c5, c1};
        for (size_t i = 0; i < 16; ++i)
            QVERIFY2(Near(box.Nodes[i], expected[i]), qPrintable(QString::number(i)));
        // Every step runs along one edge, and the twelve edges are all drawn.
        std::set<std::pair<int, int>> edges;
        auto key = [&](const QVector3D &v) {
            // Encodes a corner as three bits: 1 for x > 0, 2 for y above 1 (the lifted box runs
            // from 0 to 7), and 4 for z > 0.
            return int(v.x() > 0) | int(v.y() > 1) << 1 | int(v.z() > 0) << 2;
        };
        for (size_t i = 1; i < 16; ++i) {
            const int a = key(box.Nodes[i - 1]), c = key(box.Nodes[i]);
            const int diff = a ^ c;
            // Neighbouring nodes differ in exactly one bit, so each step follows one edge of the
            // box.
            QVERIFY(diff == 1 || diff == 2 || diff == 4);
            edges.insert({std::min(a, c), std::max(a, c)});
        }
        // Fifteen steps with three repeats leave twelve distinct edges, which is every edge of the
        // box.
        QCOMPARE(int(edges.size()), 12);
        board.PickBox = nullptr;
    }

    void rotateUpright()
    {
        TTestBoard board;
        auto mat = MatOf(5, 5);
        board.Mat = mat.get();
        THeld held(*mat);
        Lines pick;
        board.PickBox = &pick;
        board.HeldObject = held.Object.get();
        const float s = std::sqrt(0.5f);
        // Turning by pi/4 from direction (0, 0, 1) gives (sqrt 0.5, 0, sqrt 0.5), and the pick box
        // is turned to the same direction.
        board.RotateHeldObject(float(std::numbers::pi / 4));
        QVERIFY(Near(held.Object->Direction(), QVector3D(s, 0, s)));
        QCOMPARE(held.Object->Up(), QVector3D(0, 1, 0));
        QVERIFY(Near(pick.Direction(), QVector3D(s, 0, s)));
        QVERIFY(Near(V(held.Placed()->Direction), QVector3D(s, 0, s)));
        QCOMPARE(board.Changes, 1);
        // Seen from above, a positive turn takes +z towards +x.
        board.RotateHeldObject(float(std::numbers::pi / 4));
        QVERIFY(Near(held.Object->Direction(), QVector3D(1, 0, 0)));
        // A negative turn goes back: (1, 0, 0) turned by -pi/2 is (0, 0, 1) again.
        board.RotateHeldObject(float(-std::numbers::pi / 2));
        QVERIFY(Near(held.Object->Direction(), QVector3D(0, 0, 1)));
        QVERIFY(Near(V(held.Placed()->Direction), QVector3D(0, 0, 1)));
        // Turning stores the new direction in the mat but leaves the stored position where it was
        // placed.
        QCOMPARE(held.Placed()->Position, TVector(7, 0, -7, 1));
        QCOMPARE(board.Changes, 3);
        board.PickBox = nullptr;
        board.HeldObject = nullptr;
    }

    // A lying object turns about its direction, which points up or down.
    void rotateLying()
    {
        TTestBoard board;
        auto mat = MatOf(5, 5);
        board.Mat = mat.get();
        THeld held(*mat);
        // The object is laid on its back: up points along -z and the direction points up the y
        // axis.
        held.Object->SetUp(QVector3D(0, 0, -1));
        held.Object->SetDirection(QVector3D(0, 1, 0));
        board.HeldObject = held.Object.get();
        const float s = std::sqrt(0.5f);
        // The turn is about the direction (0, 1, 0), so up (0, 0, -1) turned by pi/4 becomes
        // (-sqrt 0.5, 0, -sqrt 0.5) while the direction stays the same.
        board.RotateHeldObject(float(std::numbers::pi / 4));
        QVERIFY(Near(held.Object->Up(), QVector3D(-s, 0, -s)));
        QCOMPARE(held.Object->Direction(), QVector3D(0, 1, 0));
        QVERIFY(Near(V(held.Placed()->Up), QVector3D(-s, 0, -s)));
        QCOMPARE(board.Changes, 1);
        board.HeldObject = nullptr;
    }

    void nothingHeld()
    {
        TTestBoard board;
        // With HeldObject null, each routine returns without changing anything or reporting a
        // change.
        board.RotateHeldObject(1.0f);
        board.FlipHeldObject(1);
        board.DeleteHeldObject();
        QCOMPARE(board.Changes, 0);
    }

    void flip_data()
    {
        QTest::addColumn<QString>("signs"); // L = 1, R = -1
        QTest::addColumn<QVector3D>("up");
        QTest::addColumn<QVector3D>("direction");
        QTest::addColumn<float>("height");
        // From standing (up (0, 1, 0), direction (0, 0, 1)), a flip with sign 1 lays the object on
        // its back and a flip with -1 lays it on its front. Lying down, its centre sits at 0.1,
        // half its thickness of 0.2.
        QTest::newRow("on its back") << "L" << QVector3D(0, 0, -1) << QVector3D(0, 1, 0) << 0.1f;
        QTest::newRow("on its front") << "R" << QVector3D(0, 0, 1) << QVector3D(0, -1, 0) << 0.1f;
        // A second flip stands the object up again whatever its sign, so LR ends the same way as
        // LL, and three flips end the same way as one.
        QTest::newRow("back and up again") << "LL" << QVector3D(0, 1, 0) << QVector3D(0, 0, 1) << 0.0f;
        QTest::newRow("front and up again") << "RR" << QVector3D(0, 1, 0) << QVector3D(0, 0, 1) << 0.0f;
        QTest::newRow("back, then the other button") << "LR" << QVector3D(0, 1, 0) << QVector3D(0, 0, 1) << 0.0f;
        QTest::newRow("three times") << "LLL" << QVector3D(0, 0, -1) << QVector3D(0, 1, 0) << 0.1f;
    }
    void flip()
    {
        QFETCH(QString, signs);
        QFETCH(QVector3D, up);
        QFETCH(QVector3D, direction);
        QFETCH(float, height);
        TTestBoard board;
        auto mat = MatOf(5, 5);
        board.Mat = mat.get();
        THeld held(*mat);
        Lines pick;
        // The pick box starts where the object is, so the height check below shows that the flip
        // lifted the box as well.
        pick.SetPosition(held.Object->Position());
        board.PickBox = &pick;
        board.HeldObject = held.Object.get();
        for (const QChar c : signs)
            board.FlipHeldObject(c == u'L' ? 1 : -1);
        QVERIFY(Near(held.Object->Up(), up));
        QVERIFY(Near(held.Object->Direction(), direction));
        QVERIFY(qAbs(held.Object->Position().y() - height) < 1e-6f);
        QCOMPARE(held.Object->Position().x(), 7.0f);
        QCOMPARE(held.Object->Position().z(), -7.0f);
        QVERIFY(Near(pick.Up(), up));
        QVERIFY(Near(pick.Direction(), direction));
        QVERIFY(qAbs(pick.Position().y() - height) < 1e-6f);
        // What the mat stores is what is shown.
        QVERIFY(Near(V(held.Placed()->Up), up));
        QVERIFY(Near(V(held.Placed()->Direction), direction));
        QVERIFY(qAbs(held.Placed()->Position.Y - height) < 1e-6f);
        // One change for each flip.
        QCOMPARE(board.Changes, int(signs.size()));
        board.PickBox = nullptr;
        board.HeldObject = nullptr;
    }

    // A turned standing object laid down keeps its turn as the way it lies.
    void flipTurned()
    {
        TTestBoard board;
        auto mat = MatOf(5, 5);
        board.Mat = mat.get();
        THeld held(*mat);
        held.Object->SetDirection(QVector3D(1, 0, 0));
        board.HeldObject = held.Object.get();
        // Laid on its back, the turned object lies along its turn: up becomes (-1, 0, 0) and the
        // direction points up. The next flip restores both the upright pose and the turn.
        board.FlipHeldObject(1);
        QVERIFY(Near(held.Object->Up(), QVector3D(-1, 0, 0)));
        QVERIFY(Near(held.Object->Direction(), QVector3D(0, 1, 0)));
        board.FlipHeldObject(1);
        QVERIFY(Near(held.Object->Up(), QVector3D(0, 1, 0)));
        QVERIFY(Near(held.Object->Direction(), QVector3D(1, 0, 0)));
        board.HeldObject = nullptr;
    }

    void deleteHeld_data()
    {
        QTest::addColumn<int>("activity"); // -1 free play
        QTest::newRow("free play") << -1;
        QTest::newRow("activity") << 0;
    }
    void deleteHeld()
    {
        QFETCH(int, activity);
        TTestBoard board;
        auto mat = MatOf(5, 5);
        // The mat gets one activity, and scene object 601 is added before ActivityIndex is set.
        mat->AddActivity(std::make_unique<TActivity>());
        mat->AddSceneObject(601, 1, TVector()); // the mat's own, stays
        // -1 leaves the mat in free play. 0 selects the activity just added.
        mat->ActivityIndex = activity;
        board.Mat = mat.get();
        DummyCube extra;
        board.ExtraDC = &extra;
        Lines pick;
        pick.SetVisible(true);
        board.PickBox = &pick;
        // The held node is a cube with tag 100 under ExtraDC. Its placed object is added after the
        // mode is set.
        auto *node = extra.AddNew<Cube>();
        node->Tag = 100;
        node->TagObject = mat->AddSceneObject(100, 0, TVector(7, 0, 7, 1));
        // The size of the mat's own list after both additions, used to see which list the delete
        // changes.
        const int own = int(mat->SceneObjects.size());
        board.Delete->setEnabled(true);
        board.HeldObject = node;
        // Deleting removes the node from ExtraDC, clears the held object, hides the pick box,
        // disables the delete button and reports one change.
        board.DeleteHeldObject();
        QCOMPARE(extra.Count(), 0);
        QVERIFY(!board.HeldObject);
        QVERIFY(!pick.Visible());
        QVERIFY(!board.Delete->isEnabled());
        QCOMPARE(board.Changes, 1);
        // In free play the placed object leaves the mat's own list and 601 stays first. With an
        // activity, it leaves that activity's list and the mat's list keeps its size.
        if (activity == -1) {
            QCOMPARE(int(mat->SceneObjects.size()), own - 1);
            QCOMPARE(mat->SceneObjects[0]->Id, 601);
        } else {
            QCOMPARE(int(mat->GetActivity(0)->SceneObjects.size()), 0);
            QCOMPARE(int(mat->SceneObjects.size()), own);
        }
        board.ExtraDC = nullptr;
        board.PickBox = nullptr;
    }

    // Only a placed object of the board is deleted.
    void deleteOnlyPlacedObjects()
    {
        TTestBoard board;
        auto mat = MatOf(5, 5);
        board.Mat = mat.get();
        DummyCube extra, other;
        board.ExtraDC = &extra;
        // This node hangs under a cube other than ExtraDC and has no Tag set here, although it is
        // linked to a placed object.
        auto *node = other.AddNew<Cube>();
        node->TagObject = mat->AddSceneObject(100, 0, TVector());
        board.HeldObject = node;
        board.DeleteHeldObject();
        QCOMPARE(other.Count(), 1);
        // Nothing is removed: the node, the stored object and the change count all stay as they
        // were.
        QCOMPARE(mat->SceneObjectCount(), 1);
        QCOMPARE(board.Changes, 0);
        board.HeldObject = nullptr;
        board.ExtraDC = nullptr;
    }

    // The robot: a mesh box 2 wide around the robot's position; objects are
    // tested by their box, then by their centre against the contact square.
    void robotOverlaps_data()
    {
        QTest::addColumn<QVector3D>("at");   // relative to the robot
        QTest::addColumn<float>("size");     // edge of the object's box, 0 none
        QTest::addColumn<float>("flat");
        QTest::addColumn<bool>("overlaps");
        // A box with edge 1 placed on the robot overlaps it. The same box with TagFloat 1 does
        // not.
        QTest::newRow("box on the robot") << QVector3D(0, 0, 0) << 1.0f << 0.0f << true;
        QTest::newRow("flat object on the robot") << QVector3D(0, 0, 0) << 1.0f << 1.0f << false;
        // The 3-wide box centred 2.4 away reaches in to 0.9 in x, inside the robot's half width of
        // 1. The 1-wide box centred 3.1 away only reaches in to 2.6.
        QTest::newRow("wide box touching from the side") << QVector3D(2.4f, 0, 0) << 3.0f << 0.0f << true;
        QTest::newRow("box clear of it") << QVector3D(3.1f, 0, 0) << 1.0f << 0.0f << false;
        QTest::newRow("wide box above the robot") << QVector3D(2.4f, 2.5f, 0) << 3.0f << 0.0f << false;
        // Objects without a box are tested by their centre against a square reaching less than 2
        // from the robot in x and z, so 1.99 is inside and 2.0 is not.
        QTest::newRow("centre just inside the square") << QVector3D(1.99f, 0, -1.99f) << 0.0f << 0.0f << true;
        QTest::newRow("centre 2.0 away in x") << QVector3D(2.0f, 0, 0) << 0.0f << 0.0f << false;
        QTest::newRow("centre 2.0 away in z") << QVector3D(0, 0, -2.0f) << 0.0f << 0.0f << false;
        // A centre 50 above the robot still counts, because only x and z are compared.
        QTest::newRow("y is not compared") << QVector3D(1, 50, 1) << 0.0f << 0.0f << true;
    }
    void robotOverlaps()
    {
        QFETCH(QVector3D, at);
        QFETCH(float, size);
        QFETCH(float, flat);
        QFETCH(bool, overlaps);
        TTestBoard board;
        DummyCube base;
        base.SetPosition(5, 0, 3); // the board shifted: only relative places count
        auto *kivo = base.AddNew<DummyCube>();
        // Turned by 90, the mesh box, which is square in x and z, covers the same ground as it
        // does unturned.
        kivo->SetPosition(-7, 0, 7);
        kivo->SetTurnAngle(90);
        auto *mesh = kivo->AddNew<FreeFormMesh>();
        std::vector<QVector3D> tris;
        const float h = 1.0f;
        // The mesh is a box from -1 to 1 in x and z and from 0 to 2 in y, in the robot's own
        // frame.
        const QVector3D p[8] = {{-h, 0, -h}, {h, 0, -h}, {h, 2, -h}, {-h, 2, -h},
                                {-h, 0, h},  {h, 0, h},  {h, 2, h},  {-h, 2, h}};
        // Each face lists indices into p. Below, every face is split into the triangles (0, 1, 2)
        // and (0, 2, 3), giving 36 vertices in all.
        const int faces[6][4] = {{0, 1, 2, 3}, {5, 4, 7, 6}, {4, 0, 3, 7}, {1, 5, 6, 2}, {3, 2, 6, 7}, {4, 5, 1, 0}};
        for (const auto &f : faces) {
            tris.insert(tris.end(), {p[f[0]], p[f[1]], p[f[2]], p[f[0]], p[f[2]], p[f[3]]});
        }
        mesh->AddMeshObject(QStringLiteral("body"), QString(), tris);
        auto *extra = base.AddNew<DummyCube>();
        Node *object = nullptr;
        // A size of 0 gives a plain Node with no box, so the centre test applies. Any other size
        // gives a cube with that edge.
        if (size > 0) {
            auto *cube = extra->AddNew<Cube>();
            cube->SetCubeSize(size, size, size);
            object = cube;
        } else {
            object = extra->AddNew<Node>();
        }
        object->Tag = 100;
        object->TagFloat = flat;
        // The robot and the extra cube both hang under base, so the object is placed in the same
        // frame as the robot's position.
        object->SetPosition(kivo->Position() + at);
        board.KivoDC = kivo;
        board.KivoFF = mesh;
        QCOMPARE(board.RobotOverlaps(*object), overlaps);
        board.KivoDC = nullptr;
        board.KivoFF = nullptr;
    }

    void withoutRobot()
    {
        TTestBoard board;
        Cube object;
        // With KivoDC and KivoFF unset, nothing is reported as overlapping.
        QVERIFY(!board.RobotOverlaps(object));
    }

    void pickObject()
    {
        TTestBoard board;
        Lines pick;
        board.PickBox = &pick;
        // A turn left on the pick box from earlier use, which PickObject must replace.
        pick.SetTurnAngle(30);
        Cube object;
        object.SetCubeSize(2, 4, 6);
        object.SetPosition(3, 0, -4);
        object.SetDirection(QVector3D(1, 0, 0));
        // Picking sets HeldObject, shows the pick box at the object's position and direction with
        // up (0, 1, 0), and enables delete, rotate and flip.
        board.PickObject(&object);
        QCOMPARE(board.HeldObject, static_cast<Node *>(&object));
        QVERIFY(pick.Visible());
        QCOMPARE(pick.Position(), QVector3D(3, 0, -4));
        QVERIFY(Near(pick.Direction(), QVector3D(1, 0, 0)));
        QCOMPARE(pick.Up(), QVector3D(0, 1, 0));
        // The nodes are in the box's own frame. The half sizes are 1, 2 and 3, with y lifted by 2,
        // so the first corner is (1, 4, 3) and the second is (1, 0, 3).
        QVERIFY(Near(pick.Nodes[0], QVector3D(1, 4, 3)));
        QVERIFY(Near(pick.Nodes[1], QVector3D(1, 0, 3)));
        for (QAction *a : {board.Delete, board.Rotate, board.Flip})
            QVERIFY(a->isEnabled());
        // Picking nothing undoes all of this and turns the pick box back to (0, 0, 1).
        board.PickObject(nullptr);
        QVERIFY(!board.HeldObject);
        QVERIFY(!pick.Visible());
        QCOMPARE(pick.Direction(), QVector3D(0, 0, 1));
        for (QAction *a : {board.Delete, board.Rotate, board.Flip})
            QVERIFY(!a->isEnabled());
        board.PickBox = nullptr;
    }

    void snapChecked()
    {
        TTestBoard board;
        // SnapChecked follows the checked state of the Snap action, which starts unchecked.
        QVERIFY(!board.SnapChecked());
        board.Snap->setChecked(true);
        QVERIFY(board.SnapChecked());
    }

    // Presses on the toolbar: the rotate button turns by 45 degrees either
    // way, the flip button flips; the buttons' enabled state does not count
    // and each press acts once.
    void toolbarPresses_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::newRow("enabled buttons") << true;
        QTest::newRow("disabled buttons") << false;
    }
    void toolbarPresses()
    {
        QFETCH(bool, enabled);
        TTestBoard board;
        auto mat = MatOf(5, 5);
        board.Mat = mat.get();
        // The window is shown and waited on, so the toolbar's buttons have widgets and places
        // before any presses are sent.
        board.ConnectObjectToolbar();
        board.show();
        QVERIFY(QTest::qWaitForWindowExposed(&board));
        THeld held(*mat);
        board.HeldObject = held.Object.get();
        board.Rotate->setEnabled(enabled);
        board.Flip->setEnabled(enabled);
        QWidget *rotate = board.Toolbar->widgetForAction(board.Rotate);
        QWidget *flip = board.Toolbar->widgetForAction(board.Flip);
        QWidget *del = board.Toolbar->widgetForAction(board.Delete);
        QVERIFY(rotate && flip && del);
        const float s = std::sqrt(0.5f);
        // A left press turns by +45 degrees and a right press by -45. Starting from (sqrt 0.5, 0,
        // sqrt 0.5), two right presses give (-sqrt 0.5, 0, sqrt 0.5).
        QTest::mousePress(rotate, Qt::LeftButton);
        QTest::mouseRelease(rotate, Qt::LeftButton);
        QVERIFY(Near(held.Object->Direction(), QVector3D(s, 0, s)));
        QTest::mousePress(rotate, Qt::RightButton);
        QTest::mouseRelease(rotate, Qt::RightButton);
        QTest::mousePress(rotate, Qt::RightButton);
        QTest::mouseRelease(rotate, Qt::RightButton);
        QVERIFY(Near(held.Object->Direction(), QVector3D(-s, 0, s)));
        QCOMPARE(board.Changes, 3);
        // A left flip lays the turned object on its back with its direction pointing up. The right
        // flip then stands it up again.
        QTest::mousePress(flip, Qt::LeftButton);
        QTest::mouseRelease(flip, Qt::LeftButton);
        QVERIFY(Near(held.Object->Direction(), QVector3D(0, 1, 0)));
        QTest::mousePress(flip, Qt::RightButton);
        QTest::mouseRelease(flip, Qt::RightButton);
        QVERIFY(Near(held.Object->Up(), QVector3D(0, 1, 0)));
        QCOMPARE(board.Changes, 5);
        // Another button of the toolbar, and a point beside the buttons.
        QTest::mousePress(del, Qt::LeftButton);
        QTest::mouseRelease(del, Qt::LeftButton);
        // Neither the delete button nor the point (-5, -5) changes the object, and the call at
        // that point returns false.
        QVERIFY(!board.MainToolbarMouseDown(Qt::LeftButton, -5, -5));
        QCOMPARE(board.Changes, 5);
        // The toolbar's own coordinates pick the button.
        const QPoint c = rotate->geometry().center();
        // A point at the rotate button's centre, in toolbar coordinates, is handled as a left
        // press on that button: the call returns true and the object turns once more.
        QVERIFY(board.MainToolbarMouseDown(Qt::LeftButton, c.x(), c.y()));
        QCOMPARE(board.Changes, 6);
        // Without a held object a press does nothing.
        board.HeldObject = nullptr;
        QTest::mousePress(rotate, Qt::LeftButton);
        QTest::mouseRelease(rotate, Qt::LeftButton);
        QCOMPARE(board.Changes, 6);
    }
};

QTEST_MAIN(TestBoardMouse)
#include "tst_boardmouse.moc"
