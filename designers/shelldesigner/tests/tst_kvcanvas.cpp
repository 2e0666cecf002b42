// The shell designer's canvas: undo, the drawing test, the symmetric pen
// and fill, tiling, zoom limits and the two previews.

#include "designers/shelldesigner/uKVCanvas.h"

#include <QPainter>
#include <QTest>
#include <cmath>

namespace {

// Keeps every line the canvas hands to the sink, in call order, so the tests can check the ends of
// each turned copy without looking at pixels.
class TRecordingSink : public TLineSink {
public:
    std::vector<QLineF> Lines;
    void DrawLine(const QPointF &a, const QPointF &b) override { Lines.emplace_back(a, b); }
};

// Returns the raw ARGB value, so each comparison also checks alpha.
QRgb Px(const QImage &img, int x, int y)
{
    return img.pixel(x, y);
}

// Six closed cells around the centre: black spokes every 60 degrees from
// the centre to the edge, and a black ring, on white.
QImage SixCells()
{
    // ARGB32 filled with opaque white, so pixel() reads back exactly the values written here.
    QImage img(256, 256, QImage::Format_ARGB32);
    img.fill(0xFFFFFFFFu);
    QPainter p(&img);
    // With antialiasing off, the walls are solid black with no grey edge pixels for a fill to
    // cross.
    p.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(Qt::black);
    pen.setWidth(3);
    p.setPen(pen);
    for (int i = 0; i < 6; ++i) {
        // The spokes run at 30, 90, 150 degrees and so on, so each cell is centred on 0, 60, 120
        // degrees and so on, which are the angles the fill test probes at radius 60.
        const double a = (30 + i * 60) * M_PI / 180.0;
        p.drawLine(QPointF(128, 128), QPointF(128 + 100 * std::cos(a), 128 + 100 * std::sin(a)));
    }
    p.setBrush(Qt::NoBrush);
    // The ring, radius 90, lies inside the spokes, which are 100 long, so it closes all six cells.
    p.drawEllipse(QPointF(128, 128), 90, 90);
    return img;
}

} // namespace

class TestKVCanvas : public QObject {
    Q_OBJECT
private slots:
    // Undo brings back whether the canvas held an unstored drawing with the
    // pixels of that step.
    void undoKeepsTheChangedState()
    {
        TKVCanvas c;
        // This first snapshot holds the untouched bitmap with DrawingChanged still false, which
        // the second PopUndo must bring back.
        c.PushUndo();
        c.Bitmap.setPixel(5, 5, 0xFF000000u);
        c.DrawingChanged = true; // drawn
        c.PushUndo();
        c.Clear(0xFFFFFFFFu);
        c.DrawingChanged = false; // cleared
        QVERIFY(c.PopUndo());
        QCOMPARE(Px(c.Bitmap, 5, 5), 0xFF000000u);
        QVERIFY(c.DrawingChanged);
        QVERIFY(c.PopUndo());
        QCOMPARE(Px(c.Bitmap, 5, 5), 0xFFFFFFFFu);
        QVERIFY(!c.DrawingChanged);
    }

    // Fifty-one pushes against a cap of fifty show that the oldest entry is dropped first and that
    // PopUndo returns the newest first.
    void undoCapAndOrder()
    {
        TKVCanvas c;
        for (int i = 0; i < 51; ++i) {
            c.Bitmap.setPixel(0, 0, 0xFF000000u | uint32_t(i));
            c.PushUndo();
        }
        QCOMPARE(int(c.UndoList.size()), 50);
        // The oldest (i = 0) was dropped; going back 50 steps ends at i = 1.
        for (int i = 50; i >= 1; --i) {
            QVERIFY(c.PopUndo());
            QCOMPARE(Px(c.Bitmap, 0, 0), 0xFF000000u | uint32_t(i));
        }
        // Once the list is empty, PopUndo fails and leaves the bitmap at the last step it
        // restored.
        QVERIFY(!c.PopUndo());
        QCOMPARE(Px(c.Bitmap, 0, 0), 0xFF000001u);
    }

    void clearThenUndo()
    {
        TKVCanvas c;
        c.Bitmap.setPixel(10, 10, 0xFFFF0000u);
        c.PushUndo();
        // The colour is passed with zero alpha, yet it reads back as 0xFF00FF00, so Clear is
        // expected to write it fully opaque.
        c.Clear(0x0000FF00u);
        QCOMPARE(Px(c.Bitmap, 10, 10), 0xFF00FF00u);
        // A plain clear counts as no drawing, even though the colour differs from the starting
        // white.
        QVERIFY(!c.HasDrawing());
        QVERIFY(c.PopUndo());
        QCOMPARE(Px(c.Bitmap, 10, 10), 0xFFFF0000u);
        QVERIFY(c.HasDrawing());
    }

    void hasDrawing_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("dot");
        QTest::addColumn<bool>("drawing");
        // A dot of (-1, -1) means no dot is set, so the grey picture stays uniform.
        QTest::newRow("blank") << QSize(256, 256) << QPoint(-1, -1) << false;
        QTest::newRow("last pixel of the square") << QSize(256, 256) << QPoint(255, 255) << true;
        QTest::newRow("first pixel") << QSize(256, 256) << QPoint(0, 0) << true;
        // Only the top-left 256 by 256 square is checked, so a dot at x = 280 is not seen.
        QTest::newRow("outside the square only") << QSize(300, 300) << QPoint(280, 10) << false;
        QTest::newRow("small picture") << QSize(20, 30) << QPoint(19, 29) << true;
        // An empty image must give false, not fail.
        QTest::newRow("empty") << QSize(0, 0) << QPoint(-1, -1) << false;
    }
    void hasDrawing()
    {
        QFETCH(QSize, size);
        QFETCH(QPoint, dot);
        QFETCH(bool, drawing);
        TKVCanvas c;
        c.Bitmap = size.isEmpty() ? QImage() : QImage(size, QImage::Format_ARGB32);
        if (!size.isEmpty())
            c.Bitmap.fill(0xFF808080u);
        if (dot.x() >= 0)
            c.Bitmap.setPixel(dot, 0xFF000000u);
        // A copy taken before the call shows that HasDrawing only reads the bitmap.
        const QImage before = c.Bitmap.copy();
        QCOMPARE(c.HasDrawing(), drawing);
        QCOMPARE(c.Bitmap, before);
    }

    void tile8x8()
    {
        TKVCanvas c;
        // Left half red, right half blue.
        QPainter(&c.Bitmap).fillRect(0, 0, 128, 256, QColor(255, 0, 0));
        QPainter(&c.Bitmap).fillRect(128, 0, 128, 256, QColor(0, 0, 255));
        // Eight by eight copies of a 256 picture are 32 pixels each, so in each copy column 4 lies
        // in the red half and column 28 in the blue half.
        c.TilePicture(8);
        QCOMPARE(c.Bitmap.size(), QSize(256, 256));
        for (int i = 0; i < 64; ++i) {
            const int x0 = 32 * (i % 8), y0 = 32 * (i / 8);
            QCOMPARE(QColor(Px(c.Bitmap, x0 + 4, y0 + 16)).red(), 255);
            QCOMPARE(QColor(Px(c.Bitmap, x0 + 28, y0 + 16)).blue(), 255);
        }
    }

    void symmetricFillSixCells()
    {
        TKVCanvas c;
        c.Bitmap = SixCells();
        // The cell to the right of the centre (angle 0), then its copies.
        c.SymmetricFill(QPoint(188, 128), 0xFFFF0000u, 6);
        for (int i = 0; i < 6; ++i) {
            const double a = i * 60 * M_PI / 180.0;
            const QPoint q(int(std::lround(128 + 60 * std::cos(a))), int(std::lround(128 + 60 * std::sin(a))));
            QCOMPARE(Px(c.Bitmap, q.x(), q.y()), 0xFFFF0000u);
        }
        // Outside the ring nothing was filled.
        QCOMPARE(Px(c.Bitmap, 3, 3), 0xFFFFFFFFu);
    }

    void symmetricFillChecksTheRealSize_data()
    {
        QTest::addColumn<QPoint>("click");
        // On the 64 by 64 bitmap, each of these points lies off the picture, so the fill must do
        // nothing rather than write out of bounds.
        QTest::newRow("beyond a small canvas") << QPoint(100, 100);
        QTest::newRow("outside the square") << QPoint(300, 10);
        QTest::newRow("negative") << QPoint(-1, 5);
    }
    void symmetricFillChecksTheRealSize()
    {
        QFETCH(QPoint, click);
        TKVCanvas c;
        c.Bitmap = QImage(64, 64, QImage::Format_ARGB32);
        c.Bitmap.fill(0xFFFFFFFFu);
        c.SymmetricFill(click, 0xFF00FF00u, 6);
        QCOMPARE(Px(c.Bitmap, 5, 5), 0xFFFFFFFFu);
    }

    void symmetricFillAtTheCentre()
    {
        TKVCanvas c;
        // The default canvas has no walls, so a fill from the centre reaches the corner at (0, 0).
        c.SymmetricFill(QPoint(128, 128), 0xFF0000FFu, 6);
        QCOMPARE(Px(c.Bitmap, 0, 0), 0xFF0000FFu);
    }

    void symmetricPenStrokes_data()
    {
        QTest::addColumn<bool>("symmetric");
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("lines");
        QTest::newRow("six-fold") << true << 6 << 6;
        QTest::newRow("three-fold") << true << 3 << 3;
        // The plain pen draws one line and ignores n.
        QTest::newRow("plain pen") << false << 6 << 1;
    }
    void symmetricPenStrokes()
    {
        QFETCH(bool, symmetric);
        QFETCH(int, n);
        QFETCH(int, lines);
        TKVCanvas c;
        // The stroke runs from 50 to 80 pixels right of the centre; copy i is turned by i times
        // 360/n degrees. With n = 3, copy 1 runs from about (103, 171.3) to (88, 197.3).
        c.LastPoint = QPoint(178, 128);
        TRecordingSink sink;
        QVERIFY(c.DrawSymmetricLine(QPoint(208, 128), symmetric, n, sink));
        QCOMPARE(int(sink.Lines.size()), lines);
        for (int i = 0; i < lines; ++i) {
            const double a = i * 2 * M_PI / n;
            const QPointF p1(128 + 50 * std::cos(a), 128 + 50 * std::sin(a));
            const QPointF p2(128 + 80 * std::cos(a), 128 + 80 * std::sin(a));
            QVERIFY(QLineF(sink.Lines[size_t(i)].p1(), p1).length() < 1e-6);
            QVERIFY(QLineF(sink.Lines[size_t(i)].p2(), p2).length() < 1e-6);
        }
        // A stroke that is drawn moves LastPoint to the new point, so the next stroke starts
        // there.
        QCOMPARE(c.LastPoint, QPoint(208, 128));
    }

    void shortMovesDrawNothing()
    {
        TKVCanvas c;
        c.LastPoint = QPoint(50, 50);
        TRecordingSink sink;
        // 1 + 1 = 2 is below 5: nothing drawn, the last point kept.
        QVERIFY(!c.DrawSymmetricLine(QPoint(51, 51), true, 6, sink));
        QVERIFY(sink.Lines.empty());
        QCOMPARE(c.LastPoint, QPoint(50, 50));
        // 4 + 1 = 5 is far enough.
        QVERIFY(c.DrawSymmetricLine(QPoint(52, 51), true, 6, sink));
        QCOMPARE(int(sink.Lines.size()), 6);
    }

    void penOnThePicture_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("smooth");
        QTest::newRow("width 1, hard edges") << 1 << false;
        QTest::newRow("width 4, smoothed") << 4 << true;
    }
    void penOnThePicture()
    {
        QFETCH(int, width);
        QFETCH(bool, smooth);
        TKVCanvas c;
        c.LastPoint = QPoint(20, 20);
        // This sink paints straight onto the canvas bitmap in the given colour and width.
        TPictureLineSink sink(c.Bitmap, 0xFF000000u, width);
        QVERIFY(c.DrawSymmetricLine(QPoint(120, 57), false, 6, sink));
        bool grey = false;
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                const QRgb p = Px(c.Bitmap, x, y);
                if (p != 0xFFFFFFFFu && p != 0xFF000000u)
                    grey = true;
            }
        // A width-1 line leaves only pure black and white; at width 4 the test expects smoothed
        // in-between shades.
        QCOMPARE(grey, smooth);
        // The start point of the stroke is painted black.
        QCOMPARE(Px(c.Bitmap, 20, 20), 0xFF000000u);
    }

    void zoomLimits_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("delta");
        QTest::addColumn<double>("result");
        // Each 120 of delta multiplies the scale by 1.05. For example, 4.9 with 240 gives 4.9
        // times 1.1025, about 5.40, which is held at 5.0; 1.02 with -120 gives about 0.971, which
        // is held at 1.0.
        QTest::newRow("in") << 1.0 << 120 << 1.05;
        QTest::newRow("stops at 5") << 4.9 << 240 << 5.0;
        QTest::newRow("stops at 1") << 1.02 << -120 << 1.0;
        QTest::newRow("below 1 from the start") << 1.0 << -1200 << 1.0;
    }
    void zoomLimits()
    {
        QFETCH(double, scale);
        QFETCH(int, delta);
        QFETCH(double, result);
        QVERIFY(std::abs(TKVCanvas::WheelZoom(scale, delta) - result) < 1e-6);
    }

    void penPreviewBars_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("height");
        // For a 41-row image, width 20 fills rows 10 through 29 and width 1 fills row 20 alone,
        // both around the middle row.
        QTest::newRow("1") << 1 << 20 << 1;
        QTest::newRow("3") << 3 << 19 << 2;
        QTest::newRow("20") << 20 << 10 << 20;
    }
    void penPreviewBars()
    {
        QFETCH(int, width);
        QFETCH(int, top);
        QFETCH(int, height);
        const QImage img = TKVCanvas::PenPreview(QSize(100, 41), width, 0xFFFF0000u);
        int first = -1, count = 0;
        for (int y = 0; y < img.height(); ++y)
            if (Px(img, 50, y) == 0xFFFF0000u) {
                if (first < 0)
                    first = y;
                ++count;
            }
        QCOMPARE(first, top);
        QCOMPARE(count, height);
        // Column 0 and row 0 hold the dark border colour 0xFF3F3F3F; row 3 at column 50 is already
        // the white background.
        QCOMPARE(Px(img, 0, 5), 0xFF3F3F3Fu);
        QCOMPARE(Px(img, 50, 0), 0xFF3F3F3Fu);
        QCOMPARE(Px(img, 50, 3), 0xFFFFFFFFu);
    }

    void symmetryPreviewSpokes()
    {
        // In an 81 by 81 image the centre is (40, 40), so each probe lies 30 pixels out along one
        // axis.
        const QImage img = TKVCanvas::SymmetryPreview(QSize(81, 81), 4);
        // Spokes to the right, up, left and down; none on the diagonals.
        QCOMPARE(QColor(Px(img, 70, 40)).value() < 128, true);
        QCOMPARE(QColor(Px(img, 40, 10)).value() < 128, true);
        QCOMPARE(QColor(Px(img, 10, 40)).value() < 128, true);
        QCOMPARE(QColor(Px(img, 40, 70)).value() < 128, true);
        // The point (60, 20) lies on the diagonal between the right and up spokes, where nothing
        // should be drawn.
        QCOMPARE(Px(img, 60, 20), 0xFFFFFFFFu);
    }
};

// QTEST_MAIN creates the application object and runs every private slot in order, calling each
// _data function before its test.
QTEST_MAIN(TestKVCanvas)
#include "tst_kvcanvas.moc"
