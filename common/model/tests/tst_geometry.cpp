// Square centres, start squares, target queries and the scaled camera views.

#include "tests/support/MatFixtures.h"

#include <QtTest>
#include <cmath>

using namespace fx;

namespace {

// The tolerance is 1e-5 relative to b, or an absolute 1e-5 when |b| is below 1.
bool Near(float a, float b)
{
    return std::fabs(a - b) <= 1e-5f * std::max(1.0f, std::fabs(b));
}

bool NearVector(const TVector &a, const TVector &b)
{
    return Near(a.X, b.X) && Near(a.Y, b.Y) && Near(a.Z, b.Z) && Near(a.W, b.W);
}

// "col,row,action;..." to target squares.
void AddSquares(TActivity &a, const QString &layout)
{
    // Empty parts are skipped, so an empty layout adds no square; a fourth field sets Value.
    for (const QString &part : layout.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList f = part.split(QLatin1Char(','));
        auto s = std::make_unique<TSquare>();
        s->Col = f[0].toInt();
        s->Row = f[1].toInt();
        s->Action = TSquareAction(f[2].toInt());
        if (f.size() > 3)
            s->Value = f[3].toInt();
        a.AddSquare(std::move(s));
    }
}

} // namespace

// Data-driven tests: each *_data slot declares columns and adds named rows, and the slot of the
// same name runs once per row, reading them with QFETCH.
class TestGeometry : public QObject {
    Q_OBJECT
private slots:
    void squareToWorld_data();
    void squareToWorld();
    void homeSquareRoundTrip_data();
    void homeSquareRoundTrip();
    void getHomeSquareRounding_data();
    void getHomeSquareRounding();
    void setHomeSquare_data();
    void setHomeSquare();
    void setHomeSquareWithoutColumns();
    void targets_data();
    void targets();
    void squareAction_data();
    void squareAction();
    void findSquare_data();
    void findSquare();
    void findSquareFromTop();
    void cameras_data();
    void cameras();
};

void TestGeometry::squareToWorld_data()
{
    QTest::addColumn<int>("cols");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("row");
    QTest::addColumn<float>("x");
    QTest::addColumn<float>("z");
    // Squares are 7 units apart around the grid's centre, with x growing with col and z falling
    // with row. In 4x3, (3,2) is x (3 - 1.5) * 7 = 10.5 and z (1 - 2) * 7 = -7; the same rule
    // gives 3.5 and -3.5 with no grid.
    QTest::newRow("4x4 (0,0)") << 4 << 4 << 0 << 0 << -10.5f << 10.5f;
    QTest::newRow("5x5 (0,0)") << 5 << 5 << 0 << 0 << -14.0f << 14.0f;
    QTest::newRow("5x5 (2,2)") << 5 << 5 << 2 << 2 << 0.0f << 0.0f;
    QTest::newRow("4x3 (3,2)") << 4 << 3 << 3 << 2 << 10.5f << -7.0f;
    QTest::newRow("1x1") << 1 << 1 << 0 << 0 << 0.0f << 0.0f;
    QTest::newRow("outside the grid") << 4 << 4 << -1 << 5 << -17.5f << -24.5f;
    QTest::newRow("no grid") << 0 << 0 << 0 << 0 << 3.5f << -3.5f;
    QTest::newRow("16x16 (15,15)") << 16 << 16 << 15 << 15 << 52.5f << -52.5f;
}

void TestGeometry::squareToWorld()
{
    QFETCH(int, cols);
    QFETCH(int, rows);
    QFETCH(int, col);
    QFETCH(int, row);
    QFETCH(float, x);
    QFETCH(float, z);
    // The centre lies at y 0.02 with w 1, compared exactly.
    QCOMPARE(SquareToWorld(cols, rows, col, row), TVector(x, 0.02f, z, 1.0f));
}

void TestGeometry::homeSquareRoundTrip_data()
{
    QTest::addColumn<int>("cols");
    QTest::addColumn<int>("rows");
    for (int c = 1; c <= 10; ++c)
        for (int r = 1; r <= 10; ++r)
            QTest::addRow("%dx%d", c, r) << c << r;
}

void TestGeometry::homeSquareRoundTrip()
{
    QFETCH(int, cols);
    QFETCH(int, rows);
    TActivity a;
    a.Cols = cols;
    a.Rows = rows;
    // Indices run row by row: with 3 columns, index 5 is column 2, row 1.
    for (int index = 0; index < cols * rows; ++index) {
        a.SetHomeSquare(index);
        const TVector centre = SquareToWorld(cols, rows, index % cols, index / cols);
        QCOMPARE(a.HomePos.X, centre.X);
        QCOMPARE(a.HomePos.Z, centre.Z);
        // The sentinels show that GetHomeSquare writes both outputs.
        int32_t col = -9, row = -9;
        a.GetHomeSquare(col, row);
        QCOMPARE(col, index % cols);
        QCOMPARE(row, index / cols);
    }
}

// Midway positions expect the neighbour listed, and positions past the outer centre expect the
// edge square: with 5 columns, x 17.5 lies beyond the last centre 14 and expects column 4.
void TestGeometry::getHomeSquareRounding_data()
{
    // Positions between centres round to a neighbour, halves to even.
    QTest::addColumn<int>("cols");
    QTest::addColumn<int>("rows");
    QTest::addColumn<float>("x");
    QTest::addColumn<float>("z");
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("row");
    QTest::newRow("even cols, centre edge x 0") << 4 << 1 << 0.0f << 0.0f << 1 << 0;
    QTest::newRow("even cols, x -7") << 4 << 1 << -7.0f << 0.0f << 1 << 0;
    QTest::newRow("even cols, x 7") << 4 << 1 << 7.0f << 0.0f << 3 << 0;
    QTest::newRow("even cols, x 14") << 4 << 1 << 14.0f << 0.0f << 3 << 0;
    QTest::newRow("even cols, near a centre") << 4 << 1 << 1.0f << 0.0f << 2 << 0;
    QTest::newRow("odd cols, x 3.5") << 5 << 1 << 3.5f << 0.0f << 2 << 0;
    QTest::newRow("odd cols, x -3.5") << 5 << 1 << -3.5f << 0.0f << 2 << 0;
    QTest::newRow("odd cols, x 10.5") << 5 << 1 << 10.5f << 0.0f << 4 << 0;
    QTest::newRow("odd cols, x 17.5") << 5 << 1 << 17.5f << 0.0f << 4 << 0;
    QTest::newRow("even rows, z 0") << 1 << 4 << 0.0f << 0.0f << 0 << 2;
    QTest::newRow("even rows, z 10.5 is row 0") << 1 << 4 << 0.0f << 10.5f << 0 << 0;
    QTest::newRow("odd rows, z 3.5") << 1 << 5 << 0.0f << 3.5f << 0 << 2;
    QTest::newRow("odd rows, z 14 is row 0") << 1 << 5 << 0.0f << 14.0f << 0 << 0;
    QTest::newRow("odd rows, z -10.5") << 1 << 5 << 0.0f << -10.5f << 0 << 4;
    // Stored positions can hold anything: no crash, a defined answer.
    QTest::newRow("not a number") << 4 << 4 << float(NAN) << float(NAN) << 1 << 2;
}

void TestGeometry::getHomeSquareRounding()
{
    QFETCH(int, cols);
    QFETCH(int, rows);
    QFETCH(float, x);
    QFETCH(float, z);
    QFETCH(int, col);
    QFETCH(int, row);
    TActivity a;
    a.Cols = cols;
    a.Rows = rows;
    a.HomePos = TVector(x, 0, z, 0);
    int32_t c = -9, r = -9;
    a.GetHomeSquare(c, r);
    QCOMPARE(c, col);
    QCOMPARE(r, row);
}

void TestGeometry::setHomeSquare_data()
{
    QTest::addColumn<int>("cols");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("index");
    QTest::addColumn<float>("x");
    QTest::addColumn<float>("z");
    QTest::newRow("4x4 index 0") << 4 << 4 << 0 << -10.5f << 10.5f;
    QTest::newRow("5x5 index 12") << 5 << 5 << 12 << 0.0f << 0.0f;
    // Index 19 of 5x4 is column 4, row 3: x (4 - 2) * 7 = 14, z (1.5 - 3) * 7 = -10.5.
    QTest::newRow("5x4 index 19") << 5 << 4 << 19 << 14.0f << -10.5f;
    // Index 10 of 3x3 is column 1, row 3, one row past the grid: x 0, z (1 - 3) * 7 = -14.
    QTest::newRow("any index is accepted") << 3 << 3 << 10 << 0.0f << -14.0f;
}

void TestGeometry::setHomeSquare()
{
    QFETCH(int, cols);
    QFETCH(int, rows);
    QFETCH(int, index);
    QFETCH(float, x);
    QFETCH(float, z);
    TActivity a;
    a.Cols = cols;
    a.Rows = rows;
    // The distinct y and w show that SetHomeSquare changes only x and z.
    a.HomePos = TVector(100, 0.5f, 100, 0.25f);
    a.SetHomeSquare(index);
    QCOMPARE(a.HomePos, TVector(x, 0.5f, z, 0.25f)); // y and w keep their values
}

void TestGeometry::setHomeSquareWithoutColumns()
{
    TActivity a;
    a.Rows = 4;
    a.HomePos = TVector(1, 2, 3, 4);
    // With Cols left at its default, the position is left as it was.
    a.SetHomeSquare(5);
    QCOMPARE(a.HomePos, TVector(1, 2, 3, 4));
    // Nonsense from a file: no crash.
    a.Cols = -1;
    a.SetHomeSquare(INT32_MIN);
    a.Cols = INT32_MIN;
    a.Rows = INT32_MIN;
    a.SetHomeSquare(-1);
    a.HomePos = TVector(3e38f, 0, -3e38f, 0);
    int32_t c, r;
    a.GetHomeSquare(c, r);
    a.Cols = INT32_MAX;
    a.Rows = INT32_MAX;
    a.GetHomeSquare(c, r);
    AddSquares(a, "2147483647,2147483647,0");
    a.TargetSet();
    a.SquareAction(0);
    TSquareInfo info;
    a.FindSquareFromTop(0, INT32_MIN, info);
}

void TestGeometry::targets_data()
{
    QTest::addColumn<int>("cols");
    QTest::addColumn<QString>("squares");
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<int>>("set");
    // Only visit (0) and pause (2) squares enter the set, at index row * cols + col, while every
    // square is counted.
    QTest::newRow("visit, avoid, pause") << 5 << "0,0,0;1,0,1;2,0,2" << 2 << QList<int>{0, 2};
    QTest::newRow("none") << 5 << "" << 0 << QList<int>{};
    // With 4 columns, (1,2) is 2 * 4 + 1 = 9 and (3,3) is 15.
    QTest::newRow("rows count by columns") << 4 << "1,2,0;3,3,2" << 2 << QList<int>{9, 15};
    QTest::newRow("unknown action counts but is no target")
        << 5 << "0,0,7;1,1,0" << 2 << QList<int>{6};
    // (15,15) is 255; (0,16) would be 256 and (-1,0) would be -1, both outside the set yet
    // counted.
    QTest::newRow("index 256 and -1 left out") << 16 << "15,15,0;0,16,0;-1,0,2" << 3 << QList<int>{255};
    // Two squares at index 4 count twice but set one bit.
    QTest::newRow("same square twice") << 3 << "1,1,0;1,1,2" << 2 << QList<int>{4};
}

void TestGeometry::targets()
{
    QFETCH(int, cols);
    QFETCH(QString, squares);
    QFETCH(int, count);
    QFETCH(QList<int>, set);
    TActivity a;
    a.Cols = cols;
    a.Rows = cols;
    AddSquares(a, squares);
    QCOMPARE(a.TargetCount(), count);
    const TTargetSet got = a.TargetSet();
    // The set holds exactly the listed bits and no others.
    QCOMPARE(int(got.count()), int(set.size()));
    for (int i : set)
        QVERIFY2(got.test(size_t(i)), qPrintable(QString::number(i)));
}

void TestGeometry::squareAction_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("action");
    QTest::newRow("visit") << 0 << 0;
    QTest::newRow("avoid") << 6 << 1;
    QTest::newRow("first of two at one square") << 12 << 2;
    QTest::newRow("no target") << 3 << 3;
    QTest::newRow("negative") << -1 << 3;
}

void TestGeometry::squareAction()
{
    QFETCH(int, index);
    QFETCH(int, action);
    TActivity a;
    a.Cols = 5;
    a.Rows = 5;
    // Squares (0,0), (1,1) and (2,2) of the 5-column grid are indices 0, 6 and 12. Index 12 holds
    // a pause square and then a visit square, and the first one added is reported. 3 is returned
    // where no square lies, a negative index included.
    AddSquares(a, "0,0,0;1,1,1;2,2,2;2,2,0");
    QCOMPARE(int(a.SquareAction(index)), action);
}

void TestGeometry::findSquare_data()
{
    QTest::addColumn<TVector>("colour");
    QTest::addColumn<uint>("expected");
    // Components scale by 255 into 0..255: 0.5 gives 128 and 0.2 gives 51. Out-of-range values
    // clamp, and NaN gives 0.
    QTest::newRow("orange") << TVector(1, 0.5f, 0, 1) << uint(RGBColor(255, 128, 0));
    QTest::newRow("thirds") << TVector(0.2f, 0.4f, 0.6f, 0) << uint(RGBColor(51, 102, 153));
    QTest::newRow("alpha dropped") << TVector(0, 0, 1, 0.5f) << uint(RGBColor(0, 0, 255));
    QTest::newRow("out of range clamped") << TVector(1.5f, -0.2f, float(NAN), 1) << uint(RGBColor(255, 0, 0));
}

void TestGeometry::findSquare()
{
    QFETCH(TVector, colour);
    QFETCH(uint, expected);
    TActivity a;
    a.Cols = 4;
    a.Rows = 4;
    // Two squares at (1,2); the first, a visit with value 3, is the one reported.
    AddSquares(a, "1,2,0,3;1,2,1,4");
    // The ring marker and colour go on the first of the two squares only.
    a.Squares[0]->Marker = msRing;
    a.Squares[0]->Colour = colour;

    TSquareInfo info;
    // The preset fields show which ones FindSquare leaves alone.
    info.Rect = TRectI{1, 2, 3, 4};
    info.IsTarget = false;
    QVERIFY(a.FindSquare(1, 2, info));
    QCOMPARE(uint(info.Colour), expected);
    QCOMPARE(info.Action, saVisit);
    QCOMPARE(info.Marker, msRing);
    QCOMPARE(info.Value, 3);
    QCOMPARE(info.Rect, (TRectI{1, 2, 3, 4})); // not touched
    QVERIFY(!info.IsTarget);

    TSquareInfo untouched;
    untouched.Value = 77;
    // A miss returns false and leaves info unchanged.
    QVERIFY(!a.FindSquare(2, 1, untouched));
    QCOMPARE(untouched.Value, 77);
}

void TestGeometry::findSquareFromTop()
{
    TActivity a;
    a.Cols = 4;
    a.Rows = 3;
    AddSquares(a, "1,0,2,5");
    TSquareInfo info;
    QVERIFY(a.FindSquareFromTop(1, 2, info)); // row 0 is the bottom: 2 from the top
    QCOMPARE(info.Value, 5);
    QCOMPARE(info.Action, saPauseOn);
    // Row 0 from the top is row 2, which holds no square.
    QVERIFY(!a.FindSquareFromTop(1, 0, info));
}

void TestGeometry::cameras_data()
{
    QTest::addColumn<TRectI>("viewRect");
    QTest::addColumn<TRectI>("viewer");
    QTest::addColumn<float>("scale");
    const TRectI stored{0, 0, 800, 600};
    // An empty stored rectangle, an empty viewer, or a viewer of the stored size keeps the cameras
    // as they are (factor 1).
    QTest::newRow("no stored viewer") << TRectI{} << TRectI{0, 0, 800, 600} << 1.0f;
    QTest::newRow("empty viewer") << stored << TRectI{0, 0, 0, 600} << 1.0f;
    QTest::newRow("same viewer") << stored << stored << 1.0f;
    QTest::newRow("square viewer moves out") << stored << TRectI{0, 0, 600, 600} << 1.2840254f;
    // A viewer of the stored 4:3 shape but larger expects 0.78125, equal to 800/1024.
    QTest::newRow("taller viewer moves in") << stored << TRectI{0, 0, 1024, 768} << 0.78125f;
    // 1000x800 expects 0.75, equal to 600/800.
    QTest::newRow("5:4 exactly") << stored << TRectI{0, 0, 1000, 800} << 0.75f;
    QTest::newRow("narrow viewer") << stored << TRectI{0, 0, 640, 800} << 1.1762341f;
    QTest::newRow("bottom at 0") << stored << TRectI{0, -10, 800, 0} << 1.0f;
}

void TestGeometry::cameras()
{
    QFETCH(TRectI, viewRect);
    QFETCH(TRectI, viewer);
    QFETCH(float, scale);
    TKVMat m;
    m.ViewRect = viewRect;
    // A distinct base position detects whether the camera queries write to it.
    m.PerspectiveView.SceneBasePosition = TVector(1, 2, 3, 4);
    const TVector p = m.PerspectiveView.CameraPosition;
    const TVector q = m.PlanView.CameraPosition;
    const TVector gotP = m.PerspectiveCamera(viewer);
    const TVector gotQ = m.PlanCamera(viewer);
    // Each camera is expected at its stored position times the row's factor, in all four
    // components, within Near's tolerance.
    QVERIFY2(NearVector(gotP, TVector(p.X * scale, p.Y * scale, p.Z * scale, p.W * scale)), qPrintable(Describe(gotP)));
    QVERIFY2(NearVector(gotQ, TVector(q.X * scale, q.Y * scale, q.Z * scale, q.W * scale)), qPrintable(Describe(gotQ)));
    QCOMPARE(m.PerspectiveView.SceneBasePosition, TVector(1, 2, 3, 4));
}

// Runs every private slot without a GUI application.
QTEST_GUILESS_MAIN(TestGeometry)
#include "tst_geometry.moc"
