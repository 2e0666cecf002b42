// The shape model of the pattern generator, without a window: the rotation
// matrices, regular shapes, handle drags followed by every lobe, hit tests,
// the lobe limits, the selection rules, and painting onto a picture.

#include "designers/patterns/MatrixUtils.h"
#include "designers/patterns/bzPatterns.h"

#include <QPainter>
#include <QTest>

#include <cmath>

namespace {

constexpr double Pi = 3.14159265358979323846;

// A pattern as the window uses it: a 450-pixel area.
struct TFixture {
    TBzPattern Pattern;
    // Size starts at 512 (see createdEmpty); at 450 the tests below expect each new shape centred
    // on (225, 225) with vertices 202.5 pixels out.
    TFixture() { Pattern.Size = 450; }
};

// ARGB32 makes pixel() return 0xAARRGGBB, so exact comparisons against 0xFFFFFFFF mean untouched
// opaque white.
QImage White(int side = 450)
{
    QImage img(side, side, QImage::Format_ARGB32);
    img.fill(0xFFFFFFFFu);
    return img;
}

// The painter lives only inside this function, so painting has ended before the caller reads
// pixels. Antialiasing blends edge pixels, which is why colour checks elsewhere use tolerances.
void Paint(TBzPattern &pattern, QImage &img, bool handles = false)
{
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    pattern.DrawAll(p, handles);
}

// The point at distance r and angle a (radians, clockwise on screen) from
// the centre of the 450-pixel area.
QPointF Polar(double r, double a)
{
    // The centre is fixed at 225 to match TFixture. Because y grows downward, Polar(100, Pi / 2)
    // is (225, 325), straight below the centre.
    return QPointF(225 + r * std::cos(a), 225 + r * std::sin(a));
}

QPointF Pt(const TFloatPoint &p)
{
    // Converts a model point so it can go through Near and QPointF arithmetic.
    return QPointF(p.X, p.Y);
}

bool Near(const QPointF &a, const QPointF &b, double tol)
{
    // The tolerance is per axis, so the accepted area is a square of side 2 × tol, not a circle.
    return std::abs(a.x() - b.x()) <= tol && std::abs(a.y() - b.y()) <= tol;
}

bool IsColour(QRgb px, QRgb want, int tol = 8)
{
    return std::abs(qRed(px) - qRed(want)) <= tol && std::abs(qGreen(px) - qGreen(want)) <= tol &&
           std::abs(qBlue(px) - qBlue(want)) <= tol;
}

bool AnyBlueHandlePixel(const QImage &img, int cx, int cy)
{
    // Scans a 13 × 13 square around the point, which covers an 8-pixel handle box with a margin. A
    // pixel counts only if it is strongly blue with little red and green, so black outlines, white
    // background and red or green fills never match.
    for (int y = cy - 6; y <= cy + 6; ++y)
        for (int x = cx - 6; x <= cx + 6; ++x) {
            const QRgb px = img.pixel(x, y);
            if (qBlue(px) > 180 && qRed(px) < 120 && qGreen(px) < 120)
                return true;
        }
    return false;
}

} // namespace

// Each _data slot fills rows that Qt Test feeds, one run per row, to the slot of the same name
// without the suffix.
class TestBzPatterns : public QObject {
    Q_OBJECT
private slots:
    void rotationMatrix_data();
    void rotationMatrix();
    void rotationDegreesMatchesRadians();
    void createdEmpty();
    void firstShapeIsHexagon();
    void regularShape_data();
    void regularShape();
    void curveDragFollowedByEveryLobe_data();
    void curveDragFollowedByEveryLobe();
    void vertexDragTurnsAndScales_data();
    void vertexDragTurnsAndScales();
    void dragUnknownKindChangesNothing();
    void hitTest_data();
    void hitTest();
    void hitTestFollowsDraggedHandles();
    void setLobesRebuilds();
    void setLobesSameCountKeepsHandles();
    void lobeLimits_data();
    void lobeLimits();
    void nothingSelected();
    void colours();
    void penWidth();
    void bounds();
    void deleteMovesSelection_data();
    void deleteMovesSelection();
    void deleteOutOfRange();
    void exchange();
    void clear();
    void paintLineAndFill();
    void paintUnfilledKeepsBackground();
    void stackedShapesOwnColoursAndWidths();
    void handlesOnlyWhenAsked();
    void drawShapeAloneLeavesBounds();
};

void TestBzPatterns::rotationMatrix_data()
{
    QTest::addColumn<float>("angle");
    QTest::addColumn<QPointF>("centre");
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<QPointF>("expected");
    // With y downwards a positive angle turns clockwise: right goes down.
    QTest::newRow("quarter about origin") << float(Pi / 2) << QPointF(0, 0) << QPointF(1, 0) << QPointF(0, 1);
    // A point 100 to the right of the centre ends up 100 below it.
    QTest::newRow("quarter about centre") << float(Pi / 2) << QPointF(225, 225) << QPointF(325, 225)
                                          << QPointF(225, 325);
    // A half turn about (10, 20) sends (15, 20), 5 to the right, to (5, 20), 5 to the left.
    QTest::newRow("half turn") << float(Pi) << QPointF(10, 20) << QPointF(15, 20) << QPointF(5, 20);
    // A negative quarter turn goes counter-clockwise on screen, so right goes up: (325, 225)
    // becomes (225, 125).
    QTest::newRow("negative") << float(-Pi / 2) << QPointF(225, 225) << QPointF(325, 225) << QPointF(225, 125);
    // With an arbitrary angle, the centre itself must be a fixed point.
    QTest::newRow("centre fixed") << 1.234f << QPointF(128, 128) << QPointF(128, 128) << QPointF(128, 128);
}

void TestBzPatterns::rotationMatrix()
{
    QFETCH(float, angle);
    QFETCH(QPointF, centre);
    QFETCH(QPointF, point);
    QFETCH(QPointF, expected);
    // The last three entries must be 0, 0, 1, so the matrix is affine and TransformPoint needs no
    // divide.
    const TMatrix m = RotationMatrixRad({float(centre.x()), float(centre.y())}, angle);
    QCOMPARE(m.m[6], 0.0f);
    QCOMPARE(m.m[7], 0.0f);
    QCOMPARE(m.m[8], 1.0f);
    const TFloatPoint r = TransformPoint({float(point.x()), float(point.y())}, m);
    // On failure the message shows the actual transformed coordinates.
    QVERIFY2(Near(Pt(r), expected, 1e-3), qPrintable(QString("%1,%2").arg(r.X).arg(r.Y)));
}

void TestBzPatterns::rotationDegreesMatchesRadians()
{
    // The degree form takes the centre as two separate coordinates, while the radian form takes a
    // point.
    const TMatrix a = RotationMatrixDeg(60, 128, 128);
    const TMatrix b = RotationMatrixRad({128, 128}, float(Pi / 3));
    for (int i = 0; i < 9; ++i)
        QVERIFY(std::abs(a.m[size_t(i)] - b.m[size_t(i)]) < 1e-4f);
    // Six turns of 60 degrees come back.
    TFloatPoint p{200, 100};
    // Six 60-degree turns make 360 degrees. The accumulated float error must stay within 1e-3 of
    // the start.
    for (int i = 0; i < 6; ++i)
        p = TransformPoint(p, a);
    QVERIFY(Near(Pt(p), QPointF(200, 100), 1e-3));
}

void TestBzPatterns::createdEmpty()
{
    TBzPattern p;
    QCOMPARE(p.Size, 512);
    QCOMPARE(p.Selected, -1);
    QCOMPARE(p.Count(), 0);
    TBzInfo s;
    QCOMPARE(s.Filled, false);
    QCOMPARE(s.LineColor, 0xFF000000u);
    QCOMPARE(s.FillColor, 0xFFFFFFFFu);
    QCOMPARE(s.PenWidth, 0);
    QCOMPARE(s.Lobes, 0);
    // The handle box is 8 × 8 even before any shape geometry exists.
    QCOMPARE(s.VertexHandle, (TFloatRect{0, 0, 8, 8}));
    // Bounds stay zero until the shape is painted (see bounds).
    QCOMPARE(s.Bounds, (TFloatRect{0, 0, 0, 0}));
}

void TestBzPatterns::firstShapeIsHexagon()
{
    TFixture f;
    // AddShape returns a pointer to the new shape and selects it.
    TBzInfo *s = f.Pattern.AddShape(6);
    QCOMPARE(f.Pattern.Count(), 1);
    QCOMPARE(f.Pattern.Selected, 0);
    QCOMPARE(s->Lobes, 6);
    // 19 = 3 × 6 + 1. There is a vertex at every third index with two control points between, plus
    // a closing vertex that repeats the first.
    QCOMPARE(int(s->Points.size()), 19);
    // Centred at (225, 225), radius 202.5, the vertex handle to the right.
    QVERIFY(Near(Pt(s->Points[0]), QPointF(427.5, 225), 1e-3));
    // The box is centred on the vertex: 427.5 − 4 = 423.5 and 225 − 4 = 221.
    QCOMPARE(s->VertexHandle, (TFloatRect{423.5f, 221, 8, 8}));
    // The next vertex is a sixth of a turn (60 degrees) further round.
    const QPointF p3 = Polar(202.5, Pi / 3);
    QVERIFY(Near(Pt(s->Points[3]), p3, 1e-3));
    const QPointF mid = (QPointF(427.5, 225) + p3) / 2;
    QVERIFY(Near(Pt(s->Points[1]), mid, 1e-3));
    QVERIFY(Near(Pt(s->Points[2]), mid, 1e-3));
    // The handle rectangle's top-left plus half its size (4) gives its centre, which sits on the
    // first side's middle.
    QVERIFY(Near(QPointF(s->ControlHandle.X + 4, s->ControlHandle.Y + 4), mid, 1e-3));
    QCOMPARE(s->ControlHandle.Width, 8.0f);
    // Colours and width keep their first values.
    QCOMPARE(s->LineColor, 0xFF000000u);
    QCOMPARE(s->PenWidth, 0);
    QVERIFY(!s->Filled);
}

void TestBzPatterns::regularShape_data()
{
    QTest::addColumn<int>("lobes");
    // There is one row per allowed count; lobeLimits shows these bounds are 3 and 10.
    for (int n = TBzPattern::MinLobes; n <= TBzPattern::MaxLobes; ++n)
        QTest::addRow("%d lobes", n) << n;
}

void TestBzPatterns::regularShape()
{
    QFETCH(int, lobes);
    TFixture f;
    const TBzInfo *s = f.Pattern.AddShape(lobes);
    QCOMPARE(int(s->Points.size()), 3 * lobes + 1);
    // The loop includes i = lobes, checking the closing vertex at 2π, the same place as the first.
    // The looser 1e-2 allows for float angles.
    for (int i = 0; i <= lobes; ++i)
        QVERIFY2(Near(Pt(s->Points[size_t(3 * i)]), Polar(202.5, i * 2 * Pi / lobes), 1e-2), qPrintable(QString::number(i)));
    // Straight sides: both control points on the side's middle.
    for (int i = 0; i < lobes; ++i) {
        const QPointF mid = (Pt(s->Points[size_t(3 * i)]) + Pt(s->Points[size_t(3 * i + 3)])) / 2;
        QVERIFY(Near(Pt(s->Points[size_t(3 * i + 1)]), mid, 1e-3));
        QVERIFY(Near(Pt(s->Points[size_t(3 * i + 2)]), mid, 1e-3));
    }
}

void TestBzPatterns::curveDragFollowedByEveryLobe_data()
{
    QTest::addColumn<int>("lobes");
    QTest::addColumn<QPointF>("to");
    // For (420, 330): dx = 195 and dy = 105, so r ≈ 221.5 and the angle ≈ 28.3 degrees.
    QTest::newRow("6 outwards") << 6 << QPointF(420, 330);
    QTest::newRow("3 inwards") << 3 << QPointF(240, 230);
    // This point lies up and to the left of the centre, so the angle comes out negative from
    // atan2.
    QTest::newRow("5 past the centre") << 5 << QPointF(100, 60);
    QTest::newRow("10") << 10 << QPointF(440, 250);
}

void TestBzPatterns::curveDragFollowedByEveryLobe()
{
    QFETCH(int, lobes);
    QFETCH(QPointF, to);
    TFixture f;
    TBzInfo *s = f.Pattern.AddShape(lobes);
    const std::vector<TFloatPoint> before = s->Points;
    // Kind 1 drags the curve handle. The first side's control point goes to the cursor, and every
    // other side gets the cursor turned by its multiple of 2π / lobes about the centre.
    f.Pattern.DragHandle(float(to.x()), float(to.y()), 1);
    const double r = std::hypot(to.x() - 225, to.y() - 225), a0 = std::atan2(to.y() - 225, to.x() - 225);
    for (int i = 0; i < lobes; ++i) {
        const QPointF want = Polar(r, a0 + i * 2 * Pi / lobes);
        QVERIFY2(Near(Pt(s->Points[size_t(3 * i + 1)]), want, 1e-2), qPrintable(QString("lobe %1").arg(i)));
        // Both control points of a side stay equal, so each side keeps a single bend.
        QCOMPARE(s->Points[size_t(3 * i + 1)], s->Points[size_t(3 * i + 2)]);
        // The vertices stay where they were.
        QCOMPARE(s->Points[size_t(3 * i)], before[size_t(3 * i)]);
    }
    // The closing vertex is checked separately because the loop stops before it.
    QCOMPARE(s->Points[size_t(3 * lobes)], before[size_t(3 * lobes)]);
    // The control handle box becomes centred on the cursor.
    QCOMPARE(s->ControlHandle, (TFloatRect{float(to.x()) - 4, float(to.y()) - 4, 8, 8}));
    // The vertex box stays centred on Points[0], which the curve drag did not move.
    QCOMPARE(s->VertexHandle, (TFloatRect{s->Points[0].X - 4, s->Points[0].Y - 4, 8, 8}));
}

void TestBzPatterns::vertexDragTurnsAndScales_data()
{
    QTest::addColumn<int>("lobes");
    QTest::addColumn<QPointF>("to");
    QTest::newRow("6 smaller") << 6 << QPointF(300, 225);
    QTest::newRow("6 turned") << 6 << QPointF(225, 100);
    QTest::newRow("4 turned and larger") << 4 << QPointF(400, 400);
    QTest::newRow("9") << 9 << QPointF(30, 225);
}

void TestBzPatterns::vertexDragTurnsAndScales()
{
    QFETCH(int, lobes);
    QFETCH(QPointF, to);
    TFixture f;
    TBzInfo *s = f.Pattern.AddShape(lobes);
    const std::vector<TFloatPoint> before = s->Points;
    // Kind 0 drags the vertex handle. The first vertex lands on the cursor and the rest sit on the
    // same circle at equal turns, so the polygon rotates and scales about the centre.
    f.Pattern.DragHandle(float(to.x()), float(to.y()), 0);
    const double r = std::hypot(to.x() - 225, to.y() - 225), a0 = std::atan2(to.y() - 225, to.x() - 225);
    // Every vertex, the closing one included, is a turned copy of the first.
    for (int i = 0; i <= lobes; ++i)
        QVERIFY2(Near(Pt(s->Points[size_t(3 * i)]), Polar(r, a0 + i * 2 * Pi / lobes), 1e-2),
                 qPrintable(QString("vertex %1").arg(i)));
    // The closing vertex must coincide with the first after the drag.
    QVERIFY(Near(Pt(s->Points[size_t(3 * lobes)]), Pt(s->Points[0]), 1e-2));
    for (int i = 0; i < lobes; ++i)
        QCOMPARE(s->Points[size_t(3 * i + 1)], before[size_t(3 * i + 1)]);
    QCOMPARE(s->VertexHandle, (TFloatRect{float(to.x()) - 4, float(to.y()) - 4, 8, 8}));
}

void TestBzPatterns::dragUnknownKindChangesNothing()
{
    TFixture f;
    TBzInfo *s = f.Pattern.AddShape(6);
    const std::vector<TFloatPoint> before = s->Points;
    // Kinds other than 0 and 1, here −1 and 2, leave the points unchanged.
    f.Pattern.DragHandle(10, 10, -1);
    f.Pattern.DragHandle(10, 10, 2);
    QVERIFY(s->Points == before);
}

void TestBzPatterns::hitTest_data()
{
    QTest::addColumn<QPointF>("at");
    QTest::addColumn<int>("expected");
    // The vertex box of the first hexagon is (423.5, 221) to (431.5, 229).
    QTest::newRow("vertex centre") << QPointF(427.5, 225) << 0;
    // This point lies just inside the box's top-left corner.
    QTest::newRow("vertex inside corner") << QPointF(424, 222) << 0;
    // A point exactly on any edge misses, so all four box sides are exclusive.
    QTest::newRow("vertex left edge") << QPointF(423.5, 225) << -1;
    QTest::newRow("vertex top edge") << QPointF(427, 221) << -1;
    QTest::newRow("vertex right edge") << QPointF(431.5, 225) << -1;
    QTest::newRow("vertex bottom edge") << QPointF(427, 229) << -1;
    QTest::newRow("just outside") << QPointF(432, 225) << -1;
    // The curve box lies on the middle of the first side.
    QTest::newRow("curve centre") << QPointF(376.875, 312.69) << 1;
    QTest::newRow("centre of the shape") << QPointF(225, 225) << -1;
}

void TestBzPatterns::hitTest()
{
    QFETCH(QPointF, at);
    QFETCH(int, expected);
    TFixture f;
    f.Pattern.AddShape(6);
    // HitTest reports 0 for the vertex box, 1 for the control box and −1 for neither, checked
    // against the selected shape.
    QCOMPARE(f.Pattern.HitTest(float(at.x()), float(at.y())), expected);
}

void TestBzPatterns::hitTestFollowsDraggedHandles()
{
    TFixture f;
    f.Pattern.AddShape(6);
    // Both boxes on one point: the vertex box is tested first.
    f.Pattern.DragHandle(300, 300, 1);
    f.Pattern.DragHandle(300, 300, 0);
    QCOMPARE(f.Pattern.HitTest(300, 300), 0);
    f.Pattern.DragHandle(100, 100, 0);
    // With the vertex box gone, the control box still at (300, 300) now answers 1.
    QCOMPARE(f.Pattern.HitTest(300, 300), 1);
    QCOMPARE(f.Pattern.HitTest(100, 100), 0);
    // The vertex's starting spot no longer hits once the vertex has moved.
    QCOMPARE(f.Pattern.HitTest(427.5f, 225), -1);
    // Only the selected shape's handles count.
    f.Pattern.AddShape(6);
    QCOMPARE(f.Pattern.HitTest(100, 100), -1);
    QCOMPARE(f.Pattern.HitTest(427.5f, 225), 0);
}

void TestBzPatterns::setLobesRebuilds()
{
    TFixture f;
    TBzInfo *s = f.Pattern.AddShape(6);
    s->LineColor = 0xFF112233u;
    s->PenWidth = 7;
    // With true, SetColor sets the fill colour and turns Filled on (see colours).
    f.Pattern.SetColor(0xFFFF0000u, true);
    f.Pattern.DragHandle(400, 400, 1);
    // A different count rebuilds a straight-sided regular shape. Filled is reset, while FillColor,
    // LineColor and PenWidth are kept, as checked below.
    f.Pattern.SetLobes(5);
    QCOMPARE(s->Lobes, 5);
    QCOMPARE(f.Pattern.GetLobes(), 5);
    // 16 = 3 × 5 + 1.
    QCOMPARE(int(s->Points.size()), 16);
    // A straight-sided pentagon again, no longer filled; colours and width stay.
    for (int i = 0; i < 5; ++i) {
        QVERIFY(Near(Pt(s->Points[size_t(3 * i)]), Polar(202.5, i * 2 * Pi / 5), 1e-2));
        const QPointF mid = (Pt(s->Points[size_t(3 * i)]) + Pt(s->Points[size_t(3 * i + 3)])) / 2;
        QVERIFY(Near(Pt(s->Points[size_t(3 * i + 1)]), mid, 1e-3));
    }
    QVERIFY(!s->Filled);
    QCOMPARE(s->FillColor, 0xFFFF0000u);
    QCOMPARE(s->LineColor, 0xFF112233u);
    QCOMPARE(s->PenWidth, 7);
    // The vertex handle is rebuilt at the first vertex of the new shape.
    QCOMPARE(f.Pattern.HitTest(427.5f, 225), 0);
}

void TestBzPatterns::setLobesSameCountKeepsHandles()
{
    TFixture f;
    TBzInfo *s = f.Pattern.AddShape(6);
    f.Pattern.SetColor(0xFFFF0000u, true);
    f.Pattern.DragHandle(400, 400, 1);
    const std::vector<TFloatPoint> before = s->Points;
    // The same count changes nothing: the dragged curve points and Filled survive.
    f.Pattern.SetLobes(6);
    QVERIFY(s->Points == before);
    QVERIFY(s->Filled);
}

void TestBzPatterns::lobeLimits_data()
{
    QTest::addColumn<int>("asked");
    QTest::addColumn<int>("made");
    QTest::newRow("lowest") << 3 << 3;
    QTest::newRow("highest") << 10 << 10;
    QTest::newRow("two") << 2 << 3;
    QTest::newRow("one") << 1 << 3;
    QTest::newRow("zero") << 0 << 3;
    QTest::newRow("negative") << -4 << 3;
    QTest::newRow("eleven") << 11 << 10;
    // 2000000000 clamps to 10. As a count, 3 × 2000000000 + 1 would not fit in an int.
    QTest::newRow("huge") << 2000000000 << 10;
}

void TestBzPatterns::lobeLimits()
{
    QFETCH(int, asked);
    QFETCH(int, made);
    TFixture f;
    TBzInfo *s = f.Pattern.AddShape(asked);
    QCOMPARE(s->Lobes, made);
    QCOMPARE(int(s->Points.size()), 3 * made + 1);
    // A drag works on whatever the shape holds.
    f.Pattern.DragHandle(300, 250, 0);
    f.Pattern.DragHandle(350, 250, 1);
    QVERIFY(Near(Pt(s->Points[size_t(3 * made)]), QPointF(300, 250), 1e-2));
    // Rebuilding keeps to the limits too.
    f.Pattern.SetLobes(6);
    f.Pattern.SetLobes(asked);
    QCOMPARE(s->Lobes, made);
    QCOMPARE(int(s->Points.size()), 3 * made + 1);
    QImage img = White();
    // This checks only that painting a clamped shape completes; no pixels are examined.
    Paint(f.Pattern, img);
}

void TestBzPatterns::nothingSelected()
{
    TFixture f;
    // With no selection, GetLobes gives −1 and GetPenWidth gives 1, unlike the 0 a freshly added
    // shape reports.
    QCOMPARE(f.Pattern.GetLobes(), -1);
    QCOMPARE(f.Pattern.GetPenWidth(), 1);
    QCOMPARE(f.Pattern.HitTest(427.5f, 225), -1);
    // Each setter and drag does nothing without a selection, and none of them adds a shape.
    f.Pattern.SetLobes(5);
    f.Pattern.DragHandle(1, 1, 0);
    f.Pattern.SetColor(0xFFFF0000u, true);
    f.Pattern.SetPenWidth(4);
    QCOMPARE(f.Pattern.Count(), 0);
    // A selection that lost its shape counts as none.
    f.Pattern.AddShape(6);
    // An index past the end behaves as no selection: the getters return their empty values and the
    // setters leave shape 0 as it was.
    f.Pattern.Selected = 5;
    QCOMPARE(f.Pattern.GetLobes(), -1);
    f.Pattern.SetLobes(4);
    f.Pattern.SetPenWidth(9);
    QCOMPARE(f.Pattern.Shape(0)->Lobes, 6);
    QCOMPARE(f.Pattern.Shape(0)->PenWidth, 0);
}

void TestBzPatterns::colours()
{
    TFixture f;
    TBzInfo *a = f.Pattern.AddShape(6);
    TBzInfo *b = f.Pattern.AddShape(4);
    // With false, SetColor sets the line colour and leaves Filled as it was.
    f.Pattern.SetColor(0xFF00FF00u, false);
    QCOMPARE(b->LineColor, 0xFF00FF00u);
    QVERIFY(!b->Filled);
    f.Pattern.SetColor(0xFF0000FFu, true);
    QCOMPARE(b->FillColor, 0xFF0000FFu);
    QVERIFY(b->Filled);
    QCOMPARE(b->LineColor, 0xFF00FF00u);
    // Only the selected shape, b (the last one added), changed; a keeps its starting colours.
    QCOMPARE(a->LineColor, 0xFF000000u);
    QVERIFY(!a->Filled);
}

void TestBzPatterns::penWidth()
{
    TFixture f;
    f.Pattern.AddShape(6);
    QCOMPARE(f.Pattern.GetPenWidth(), 0);
    f.Pattern.SetPenWidth(8);
    QCOMPARE(f.Pattern.GetPenWidth(), 8);
    f.Pattern.AddShape(6);
    // Adding selects the new shape, whose width starts at 0; the 8 stays with the first shape.
    QCOMPARE(f.Pattern.GetPenWidth(), 0);
}

void TestBzPatterns::bounds()
{
    TFixture f;
    f.Pattern.AddShape(6);
    QCOMPARE(f.Pattern.GetBounds(0), (TFloatRect{0, 0, 0, 0}));
    // An index outside the list gives a 1 × 1 rectangle, distinct from the all-zero bounds of an
    // unpainted shape.
    QCOMPARE(f.Pattern.GetBounds(-1), (TFloatRect{0, 0, 1, 1}));
    QCOMPARE(f.Pattern.GetBounds(1), (TFloatRect{0, 0, 1, 1}));
    QImage img = White();
    Paint(f.Pattern, img);
    // Painting fills in the bounds from the drawn shape. x spans 225 ± 202.5, giving 22.5 and a
    // width of 405. The height is 2 × 202.5 × sin 60 degrees ≈ 350.7, because no vertex lies
    // straight above or below the centre.
    const TFloatRect b = f.Pattern.GetBounds(0);
    const double h = 202.5 * std::sin(Pi / 3);
    QVERIFY(std::abs(b.X - 22.5) < 0.01);
    QVERIFY(std::abs(b.Width - 405) < 0.01);
    QVERIFY(std::abs(b.Y - (225 - h)) < 0.01);
    QVERIFY(std::abs(b.Height - 2 * h) < 0.01);
}

void TestBzPatterns::deleteMovesSelection_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("removed");
    QTest::addColumn<int>("after");
    // Removing the selected shape selects the one before it: 2 becomes 1.
    QTest::newRow("selected third of five") << 5 << 2 << 2 << 1;
    // With nothing before it, the selection stays 0 and now names the shape that moved down.
    QTest::newRow("selected first") << 5 << 0 << 0 << 0;
    QTest::newRow("selected last") << 3 << 2 << 2 << 1;
    // Removing a shape before the selection shifts the index down (3 becomes 2), so the same shape
    // stays selected.
    QTest::newRow("before the selection") << 4 << 3 << 1 << 2;
    QTest::newRow("after the selection") << 4 << 1 << 3 << 1;
    // Removing the last remaining shape leaves no selection.
    QTest::newRow("only shape") << 1 << 0 << 0 << -1;
}

void TestBzPatterns::deleteMovesSelection()
{
    QFETCH(int, count);
    QFETCH(int, selected);
    QFETCH(int, removed);
    QFETCH(int, after);
    TFixture f;
    std::vector<TBzInfo *> shapes;
    for (int i = 0; i < count; ++i)
        shapes.push_back(f.Pattern.AddShape(3 + i));
    f.Pattern.Selected = selected;
    // The identity check applies only when the selected shape survives the delete.
    TBzInfo *keep = selected != removed ? shapes[size_t(selected)] : nullptr;
    f.Pattern.Delete(removed);
    QCOMPARE(f.Pattern.Count(), count - 1);
    QCOMPARE(f.Pattern.Selected, after);
    if (keep)
        QCOMPARE(f.Pattern.SelectedShape(), keep);
    for (int i = 0; i < f.Pattern.Count(); ++i)
        QVERIFY(f.Pattern.Shape(i) != shapes[size_t(removed)]);
}

void TestBzPatterns::deleteOutOfRange()
{
    TFixture f;
    f.Pattern.AddShape(6);
    // Indices outside the list are ignored and the selection is left alone.
    f.Pattern.Delete(-1);
    f.Pattern.Delete(1);
    QCOMPARE(f.Pattern.Count(), 1);
    QCOMPARE(f.Pattern.Selected, 0);
}

void TestBzPatterns::exchange()
{
    TFixture f;
    TBzInfo *a = f.Pattern.AddShape(3);
    TBzInfo *b = f.Pattern.AddShape(4);
    // Exchange swaps positions, and the pointers still name the same shapes.
    f.Pattern.Exchange(0, 1);
    QCOMPARE(f.Pattern.Shape(0), b);
    QCOMPARE(f.Pattern.Shape(1), a);
    // Pairs with an index outside the list leave the order as it was.
    f.Pattern.Exchange(1, 2);
    f.Pattern.Exchange(-1, 0);
    QCOMPARE(f.Pattern.Shape(0), b);
    QCOMPARE(f.Pattern.Shape(1), a);
}

void TestBzPatterns::clear()
{
    TFixture f;
    f.Pattern.AddShape(3);
    f.Pattern.AddShape(4);
    f.Pattern.Clear();
    QCOMPARE(f.Pattern.Count(), 0);
    QCOMPARE(f.Pattern.Selected, -1);
    QImage img = White();
    Paint(f.Pattern, img, true);
    // Even with handles requested, an empty pattern leaves the old vertex spot white.
    QCOMPARE(img.pixel(427, 225), 0xFFFFFFFFu);
}

void TestBzPatterns::paintLineAndFill()
{
    TFixture f;
    f.Pattern.AddShape(6);
    f.Pattern.SetColor(0xFFFF0000u, false);
    f.Pattern.SetColor(0xFF00FF00u, true);
    f.Pattern.SetPenWidth(6);
    QImage img = White();
    Paint(f.Pattern, img);
    // The outline on the middle of the first side, the fill inside, the
    // background outside.
    QVERIFY(IsColour(img.pixel(376, 312), 0xFFFF0000u));
    QVERIFY(IsColour(img.pixel(225, 225), 0xFF00FF00u));
    QVERIFY(IsColour(img.pixel(300, 225), 0xFF00FF00u));
    // 440 lies past the vertex at 427.5 plus half the 6-pixel width.
    QCOMPARE(img.pixel(440, 225), 0xFFFFFFFFu);
    QCOMPARE(img.pixel(5, 5), 0xFFFFFFFFu);
}

void TestBzPatterns::paintUnfilledKeepsBackground()
{
    TFixture f;
    f.Pattern.AddShape(6);
    // A coloured background shows that an unfilled shape paints nothing inside.
    QImage img(450, 450, QImage::Format_ARGB32);
    img.fill(0xFF123456u);
    Paint(f.Pattern, img);
    QCOMPARE(img.pixel(225, 225), 0xFF123456u);
    // The thinnest line still draws.
    bool dark = false;
    // The search uses an 8 × 8 window around the first side's middle. A width of 0 still draws, so
    // the black line drops red below the background's 0x12.
    for (int y = 309; y <= 316 && !dark; ++y)
        for (int x = 373; x <= 380 && !dark; ++x)
            dark = qRed(img.pixel(x, y)) < 0x12;
    QVERIFY(dark);
}

void TestBzPatterns::stackedShapesOwnColoursAndWidths()
{
    TFixture f;
    // Below: a red hexagon with a thin black line.
    f.Pattern.AddShape(6);
    f.Pattern.SetColor(0xFFFF0000u, true);
    f.Pattern.SetPenWidth(1);
    // On top: a green diamond with a wide blue line.
    f.Pattern.AddShape(4);
    f.Pattern.SetColor(0xFF00C000u, true);
    f.Pattern.SetColor(0xFF0000FFu, false);
    f.Pattern.SetPenWidth(10);
    QImage img = White();
    Paint(f.Pattern, img);
    // The diamond is added later and covers the centre.
    QVERIFY(IsColour(img.pixel(225, 225), 0xFF00C000u));
    // Inside the hexagon, outside the diamond.
    QVERIFY(IsColour(img.pixel(338, 338), 0xFFFF0000u));
    // How wide each line is: the diamond's crosses the 45-degree ray at
    // right angles about 143 pixels out and is 10 wide (blue on red and
    // green); the hexagon's crosses row 125 near x = 370 and is 1 wide, seen
    // across a side at 60 degrees (black on red and white).
    double blue = 0;
    // The loop sums blue coverage at unit steps along the ray. Neither fill nor the white
    // background below the line has any blue, so the sum is about the line width where it crosses
    // at right angles.
    for (int d = 110; d < 180; ++d) {
        const QPointF p = Polar(d, Pi / 4);
        blue += qBlue(img.pixel(int(p.x()), int(p.y()))) / 255.0;
    }
    QVERIFY2(blue > 8.5 && blue < 11.5, qPrintable(QString::number(blue)));
    double black = 0;
    // The red fill and the white background both have red 255, so only the black line adds
    // darkness. A 1-wide line crossing a row at 60 degrees spans 1 / sin 60 ≈ 1.15 pixels of it.
    for (int x = 350; x < 390; ++x)
        black += (255 - qRed(img.pixel(x, 125))) / 255.0;
    const double across = 1 / std::sin(Pi / 3);
    QVERIFY2(black > across - 0.4 && black < across + 0.4, qPrintable(QString::number(black)));
}

void TestBzPatterns::handlesOnlyWhenAsked()
{
    TFixture f;
    f.Pattern.AddShape(6);
    QImage without = White();
    Paint(f.Pattern, without, false);
    // Without the flag, no handle boxes are drawn.
    QVERIFY(!AnyBlueHandlePixel(without, 427, 225));
    QImage with = White();
    Paint(f.Pattern, with, true);
    QVERIFY(AnyBlueHandlePixel(with, 427, 225));
    // The second spot is the control box on the first side's middle.
    QVERIFY(AnyBlueHandlePixel(with, 377, 312));
    // No handles without a selection.
    f.Pattern.Selected = -1;
    QImage none = White();
    Paint(f.Pattern, none, true);
    QVERIFY(!AnyBlueHandlePixel(none, 427, 225));
}

void TestBzPatterns::drawShapeAloneLeavesBounds()
{
    TFixture f;
    f.Pattern.AddShape(6);
    f.Pattern.AddShape(3);
    f.Pattern.SetColor(0xFFFF0000u, false);
    f.Pattern.SetPenWidth(4);
    QImage img = White();
    {
        QPainter p(&img);
        // DrawShape draws one shape by index, without handles.
        f.Pattern.DrawShape(p, 1);
        // An index outside the list draws nothing.
        f.Pattern.DrawShape(p, 7);
    }
    // Unlike DrawAll (see bounds), drawing one shape leaves its bounds at zero.
    QCOMPARE(f.Pattern.GetBounds(1), (TFloatRect{0, 0, 0, 0}));
    // Only the triangle: its first side's middle is red, the hexagon's
    // untouched and there are no handles.
    const QPointF mid = (Polar(202.5, 0) + Polar(202.5, 2 * Pi / 3)) / 2;
    QVERIFY(IsColour(img.pixel(int(mid.x()), int(mid.y())), 0xFFFF0000u, 40));
    // The hexagon's side middle stays white because only the triangle was drawn.
    QCOMPARE(img.pixel(376, 312), 0xFFFFFFFFu);
    QVERIFY(!AnyBlueHandlePixel(img, 427, 225));
}

// Runs without a GUI application object; all painting here goes onto QImage.
QTEST_GUILESS_MAIN(TestBzPatterns)
#include "tst_bzpatterns.moc"
