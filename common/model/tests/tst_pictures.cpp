// Mat pictures: Bezier sampling, square markers, thumbnails and the HTML of a
// mat with its activity and command list.

#include "common/model/GL_BezierUtils.h"
#include "common/strings/kv_StrConstants.h"
#include "common/model/uKVCommands.h"
#include "common/model/uKVCommands_Pictures.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// Opaque white in Qt's ARGB order; every marker test starts from a bitmap of this colour, so any
// pixel that differs was touched by the drawing.
constexpr QRgb White = 0xFFFFFFFF;
constexpr TColor WinRed = 0x0000FF; // red in the low byte
// The pixel value the tests expect wherever a WinRed marker fully covers a pixel, in Qt's ARGB
// order with red in the third byte rather than the low one.
constexpr QRgb Red = 0xFFFF0000;

// Builds a target square whose rectangle is given as left, top, right and bottom, drawn in WinRed
// with the chosen marker.
TSquareInfo Info(int left, int top, int right, int bottom, TMarkerShape marker)
{
    TSquareInfo i;
    i.Rect = {left, top, right, bottom};
    i.IsTarget = true;
    i.Marker = marker;
    i.Colour = WinRed;
    return i;
}

// ARGB32 so that exact comparisons against White and Red work on whole pixel values.
QImage WhiteBitmap(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(White);
    return img;
}

// Red share of a pixel drawn red over white: 0 untouched .. 255 fully red.
int Redness(const QImage &img, int x, int y)
{
    // Red over white keeps the red channel at 255 and pulls green from 255 towards 0 as coverage
    // grows, so a pixel blended about halfway ends near green 128 and redness 127.
    return 255 - qGreen(img.pixel(x, y));
}

std::unique_ptr<TKVCommand> Cmd(int code)
{
    // The command is handed over as a unique_ptr, so whatever takes it, such as AddCommand, owns
    // it from then on.
    return std::make_unique<TKVCommand>(TCommandCode(code));
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name.
class TestPictures : public QObject {
    Q_OBJECT
private slots:
    void bezierEnds();
    void bezierFixedMapsByWidth();
    void tickOutlineJoins();
    void squareFrameExact();
    void ringHasHole();
    void crossOnLargeSquare();
    void markerInsets_data();
    void markerInsets();
    void smallCrossKeepsItsShape();
    void tickShape();
    void smallTickInsideSquare();
    void noMarkerDrawsNothing_data();
    void noMarkerDrawsNothing();
    void thumbnailFromBitmap_data();
    void thumbnailFromBitmap();
    void thumbnailFromFile();
    void thumbnailMissingOrBrokenFile();
    void htmlText_data();
    void htmlText();
    void commandPicture_data();
    void commandPicture();
    void buildHtml_data();
    void buildHtml();
    void buildHtmlUsesCurrentActivity();
};

void TestPictures::bezierEnds()
{
    const TBezierPoints &p = TickOutline[0].Points;
    TAffineVectorArray pts;
    // Five steps give six points, both ends included, and each coordinate is multiplied by the
    // last argument, here 2.
    BezierCurve(p, 5, pts, 2.0f);
    QCOMPARE(int(pts.size()), 6);
    QCOMPARE(pts.front().X, p.P[0] * 2.0f);
    QCOMPARE(pts.front().Y, p.P[1] * 2.0f);
    QCOMPARE(pts.back().X, p.P[6] * 2.0f);
    QCOMPARE(pts.back().Y, p.P[7] * 2.0f);
    QCOMPARE(pts[3].Z, 0.0f);
    // Zero steps must leave the array empty even though it held six points, so the call clears its
    // output rather than appending.
    BezierCurve(p, 0, pts, 1.0f);
    QVERIFY(pts.empty());
}

void TestPictures::bezierFixedMapsByWidth()
{
    // Four control points as x, y pairs: P0 (0, 0), P1 (0.25, 0.25), P2 (0.5, -0.5) and P3 (-0.25,
    // 0.5).
    const TBezierPoints p{{0, 0, 0.25f, 0.25f, 0.5f, -0.5f, -0.25f, 0.5f}};
    TArrayOfFixedPoint pts;
    // 40 wide, 20 high: both axes scale by the width, around the centre (30, 30).
    BezierCurveFixed(p, TRectI{10, 20, 50, 40}, 2, pts);
    QCOMPARE(int(pts.size()), 3);
    // Results are 16.16 fixed point, so pixel 30 is stored as 30 × 65536; P0 at the origin lands
    // on the centre.
    QCOMPARE(pts[0], (TFixedPoint{30 * 65536, 30 * 65536}));
    // At t = 0.5 the curve is (P0 + 3P1 + 3P2 + P3) / 8 = (0.25, -0.03125); times the width 40
    // around (30, 30) this gives (40, 28.75), and y uses the width, not the height of 20.
    QCOMPARE(pts[1], (TFixedPoint{40 * 65536, int32_t(28.75 * 65536)}));
    QCOMPARE(pts[2], (TFixedPoint{20 * 65536, 50 * 65536}));
}

void TestPictures::tickOutlineJoins()
{
    // The four segments of the tick outline share 30 steps between them.
    QCOMPARE(TickOutline[0].Steps + TickOutline[1].Steps + TickOutline[2].Steps + TickOutline[3].Steps, 30);
    // Each segment must end where the next begins, and the last wraps to the first, so the outline
    // is one closed path.
    for (int s = 0; s < 4; ++s) {
        const TBezierPoints &a = TickOutline[s].Points, &b = TickOutline[(s + 1) % 4].Points;
        QCOMPARE(a.P[6], b.P[0]);
        QCOMPARE(a.P[7], b.P[1]);
    }
}

void TestPictures::squareFrameExact()
{
    QImage bmp = WhiteBitmap(100, 100);
    DrawSquareMarker(bmp, Info(0, 0, 100, 100, msSquare));
    // Shrunk by 2: (2, 2, 98, 98), frame Round(96 × 0.05) = 5 wide, not antialiased.
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            // Inside the shrunken rectangle (2, 2) to (98, 98), right and bottom excluded.
            const bool outer = x >= 2 && x < 98 && y >= 2 && y < 98;
            // The hole starts 5 pixels in from each side, leaving the frame exactly 5 wide.
            const bool hole = x >= 7 && x < 93 && y >= 7 && y < 93;
            // Exact ARGB comparison: one blended edge pixel anywhere would fail the test.
            const QRgb want = outer && !hole ? Red : White;
            if (bmp.pixel(x, y) != want)
                QFAIL(qPrintable(QString("pixel %1,%2 is %3").arg(x).arg(y).arg(bmp.pixel(x, y), 0, 16)));
        }
}

void TestPictures::ringHasHole()
{
    QImage bmp = WhiteBitmap(40, 40);
    DrawSquareMarker(bmp, Info(0, 0, 40, 40, msRing));
    // Centre (20, 20), radius 18, inner radius 16 (line Round(36 × 0.05) = 2).
    QCOMPARE(bmp.pixel(20, 20), White);
    // The corners lie outside the circle of radius 18, so they stay white.
    QCOMPARE(bmp.pixel(1, 1), White);
    QCOMPARE(bmp.pixel(39, 39), White);
    QVERIFY(Redness(bmp, 20, 2) > 200);  // top of the ring (y 2.5 is 17.5 from the centre)
    QVERIFY(Redness(bmp, 37, 20) > 200); // right of the ring
    QCOMPARE(bmp.pixel(20, 8), White);    // inside the hole
    // Antialiased: some pixel is partly covered.
    bool partial = false;
    // Both loops stop at the first partly covered pixel found.
    for (int y = 0; y < 40 && !partial; ++y)
        for (int x = 0; x < 40 && !partial; ++x)
            partial = Redness(bmp, x, y) > 20 && Redness(bmp, x, y) < 235;
    QVERIFY(partial);
}

void TestPictures::crossOnLargeSquare()
{
    QImage bmp = WhiteBitmap(100, 100);
    DrawSquareMarker(bmp, Info(0, 0, 100, 100, msCross));
    // (2, 2, 98, 98) shrunk by 30: (32, 32, 68, 68); arms Round(36 × 0.05) = 2.
    QVERIFY(Redness(bmp, 49, 49) > 200); // centre
    // (33, 33) is just inside the inset rectangle that starts at 32, on the diagonal arm.
    QVERIFY(Redness(bmp, 33, 33) > 150); // near the top-left end
    QVERIFY(Redness(bmp, 66, 66) > 150); // near the bottom-right end
    QVERIFY(Redness(bmp, 66, 33) > 150);
    QCOMPARE(bmp.pixel(49, 36), White); // between the upper arms
    QCOMPARE(bmp.pixel(20, 20), White); // nothing outside the inset
    QCOMPARE(bmp.pixel(75, 75), White);
}

void TestPictures::markerInsets_data()
{
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("cross");
    QTest::addColumn<int>("tick");
    // w is the marker rectangle's width, the square's less 4.
    QTest::newRow("square 90") << 86 << 30 << 20;
    QTest::newRow("square 100") << 96 << 30 << 20;
    QTest::newRow("square 400") << 396 << 30 << 20;
    QTest::newRow("square 70") << 66 << 23 << 16;
    QTest::newRow("square 40") << 36 << 13 << 9;
    QTest::newRow("square 10") << 6 << 2 << 1;
    QTest::newRow("square 4") << 0 << 0 << 0;
}

void TestPictures::markerInsets()
{
    QFETCH(int, w);
    QFETCH(int, cross);
    QFETCH(int, tick);
    // With w = 96 these give the rectangles the drawing tests use: 96 − 60 leaves (32, 32, 68, 68)
    // for the cross, and 96 − 40 leaves (22, 22, 78, 78) for the tick.
    QCOMPARE(CrossInset(w), cross);
    QCOMPARE(TickInset(w), tick);
    // The shape keeps a positive width on every square.
    QVERIFY(w - 2 * CrossInset(w) >= 0);
    QVERIFY(w - 2 * TickInset(w) >= 0);
}

void TestPictures::smallCrossKeepsItsShape()
{
    QImage bmp = WhiteBitmap(40, 40);
    DrawSquareMarker(bmp, Info(0, 0, 40, 40, msCross));
    // (2, 2, 38, 38) shrunk by 13: (15, 15, 25, 25), arms at least one pixel.
    QVERIFY(Redness(bmp, 19, 19) > 100); // centre
    // Redness thresholds are lower here because one-pixel antialiased arms only partly cover their
    // pixels.
    QVERIFY(Redness(bmp, 15, 15) > 60);  // top-left arm end
    QVERIFY(Redness(bmp, 24, 24) > 60);
    QCOMPARE(bmp.pixel(19, 15), White); // notch between the upper arms
    // Nothing outside the marker's own rectangle: an uncapped 30-pixel inset
    // would have turned it inside out across (8, 8)-(32, 32).
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            if (x < 14 || x > 25 || y < 14 || y > 25)
                QCOMPARE(bmp.pixel(x, y), White);
}

void TestPictures::tickShape()
{
    QImage bmp = WhiteBitmap(100, 100);
    DrawSquareMarker(bmp, Info(0, 0, 100, 100, msTick));
    // Into (22, 22, 78, 78), 56 wide, centre (50, 50).
    QVERIFY(Redness(bmp, 55, 48) > 200); // the long stroke
    int nearTip = 0; // the sharp top-right end at (76.0, 28.7)
    // The tip is sharp and antialiased, so the strongest redness in a 5 × 5 box around it is taken
    // instead of one pixel.
    for (int y = 27; y <= 31; ++y)
        for (int x = 72; x <= 76; ++x)
            nearTip = std::max(nearTip, Redness(bmp, x, y));
    QVERIFY(nearTip > 100);
    QCOMPARE(bmp.pixel(79, 25), White);
    QCOMPARE(bmp.pixel(50, 38), White);  // above the fold of the tick
    QCOMPARE(bmp.pixel(30, 70), White);
    QCOMPARE(bmp.pixel(10, 10), White);
}

void TestPictures::smallTickInsideSquare()
{
    QImage bmp = WhiteBitmap(30, 30);
    DrawSquareMarker(bmp, Info(0, 0, 30, 30, msTick));
    int red = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) {
            if (Redness(bmp, x, y) > 0) {
                ++red;
                // The marker rectangle of a 30-pixel square is (2, 2, 28, 28); any touched pixel
                // outside it fails.
                QVERIFY(x >= 2 && x < 28 && y >= 2 && y < 28);
            }
        }
    // Guards against the check above passing because nothing was drawn at all.
    QVERIFY(red > 10);
}

void TestPictures::noMarkerDrawsNothing_data()
{
    QTest::addColumn<int>("marker");
    // Zero and two values outside the known shapes are all expected to be ignored without drawing.
    QTest::newRow("none") << 0;
    QTest::newRow("unknown 5") << 5;
    QTest::newRow("unknown 200") << 200;
}

void TestPictures::noMarkerDrawsNothing()
{
    QFETCH(int, marker);
    QImage bmp = WhiteBitmap(50, 50);
    DrawSquareMarker(bmp, Info(0, 0, 50, 50, TMarkerShape(marker)));
    // Whole-image comparison: not one pixel may change.
    QCOMPARE(bmp, WhiteBitmap(50, 50));
}

void TestPictures::thumbnailFromBitmap_data()
{
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QSize>("thumb");
    // The height is always the requested 96 and the width keeps the aspect ratio: 1024 × 96 / 768
    // = 128.
    QTest::newRow("4:3") << QSize(1024, 768) << QSize(128, 96);
    QTest::newRow("tall") << QSize(100, 300) << QSize(32, 96);
    // 1005 × 96 / 1000 = 96.48 rounds to 96, while 1010 gives 96.96 and rounds to 97, so widths
    // round to nearest.
    QTest::newRow("rounds down") << QSize(1005, 1000) << QSize(96, 96);
    QTest::newRow("rounds up") << QSize(1010, 1000) << QSize(97, 96);
    // A smaller source is scaled up to the thumbnail height, not left at its size.
    QTest::newRow("grows") << QSize(40, 30) << QSize(128, 96);
    // 1 × 96 / 1000 = 0.096 would round to 0, but the width stays at least 1.
    QTest::newRow("very tall") << QSize(1, 1000) << QSize(1, 96);
}

void TestPictures::thumbnailFromBitmap()
{
    QFETCH(QSize, source);
    QFETCH(QSize, thumb);
    QImage pic(source, QImage::Format_ARGB32);
    pic.fill(0xFF336699);
    TKVMat mat;
    mat.MakeThumbnailFromBitmap(pic, 96);
    QCOMPARE(mat.Thumbnail.size(), thumb);
    // The fill colour survives scaling unchanged at the thumbnail's centre.
    QCOMPARE(mat.Thumbnail.pixel(thumb.width() / 2, 48), 0xFF336699u);
    TKVMat other;
    // Another pixel format of the same picture gives the same thumbnail size.
    other.MakeThumbnailFromGraphic(pic.convertToFormat(QImage::Format_RGB888), 96);
    QCOMPARE(other.Thumbnail.size(), thumb);
    // Null pictures leave the thumbnail alone.
    mat.MakeThumbnailFromBitmap(QImage(), 96);
    QCOMPARE(mat.Thumbnail.size(), thumb);
}

void TestPictures::thumbnailFromFile()
{
    QTemporaryDir dir;
    // MatsFolder is global state, and this test relies on the built-in mat's picture name being
    // looked up under it.
    MatsFolder = dir.path() + "/";
    QImage pic(1024, 768, QImage::Format_RGB32);
    pic.fill(qRgb(200, 40, 40));
    QVERIFY(pic.save(dir.filePath("red.jpg"), "JPEG", 95));
    QImage pic2(2560, 2560, QImage::Format_RGB32);
    pic2.fill(qRgb(40, 40, 200));
    QVERIFY(pic2.save(dir.filePath("big.png")));

    TKVMat mat;
    mat.Kind = mkBuiltIn;
    mat.Picture = "red.jpg";
    mat.MakeThumbnail(96);
    QCOMPARE(mat.Thumbnail.size(), QSize(128, 96));
    // JPEG is lossy, so the red channel is checked within 3 of 200, not exactly.
    QVERIFY(std::abs(qRed(mat.Thumbnail.pixel(64, 48)) - 200) <= 3);
    // A new picture replaces the old thumbnail.
    mat.Picture = "big.png";
    mat.MakeThumbnail(96);
    // A square 2560 × 2560 source scales down to 96 × 96.
    QCOMPARE(mat.Thumbnail.size(), QSize(96, 96));
    QVERIFY(std::abs(qBlue(mat.Thumbnail.pixel(48, 48)) - 200) <= 3);
}

void TestPictures::thumbnailMissingOrBrokenFile()
{
    QTemporaryDir dir;
    MatsFolder = dir.path() + "/";
    TKVMat mat;
    mat.Picture = "missing.jpg";
    mat.MakeThumbnail(96);
    // A missing file leaves a null thumbnail and raises nothing.
    QVERIFY(mat.Thumbnail.isNull());
    QImage old(10, 10, QImage::Format_ARGB32);
    old.fill(0xFF00FF00);
    mat.Thumbnail = old;
    mat.MakeThumbnail(96);
    // A failed load must keep the earlier thumbnail instead of clearing it.
    QCOMPARE(mat.Thumbnail, old);
    QFile f(dir.filePath("broken.jpg"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // A file whose content cannot be decoded as an image, to test failure after the file opens.
    f.write("\xFF\xD8 not really a jpeg");
    f.close();
    mat.Picture = "broken.jpg";
    mat.MakeThumbnail(96);
    QCOMPARE(mat.Thumbnail, old);
}

void TestPictures::htmlText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("html");
    // Each CR LF pair becomes <br />.
    QTest::newRow("two lines") << "Go to the cat\r\nthen the dog" << "Go to the cat<br />then the dog";
    // Text containing markup is returned unchanged, its CR LF included.
    QTest::newRow("html kept") << "<b>Go</b>\r\nnow" << "<b>Go</b>\r\nnow";
    // A lone LF is also a break, but a lone CR stays as it is.
    QTest::newRow("lone LF a break") << "a\nb\rc" << "a<br />b\rc";
    QTest::newRow("both kinds") << "a\r\nb\nc\r\n" << "a<br />b<br />c<br />";
    QTest::newRow("empty") << "" << "";
}

void TestPictures::htmlText()
{
    QFETCH(QString, text);
    QFETCH(QString, html);
    TActivity a;
    a.SetText(text);
    QCOMPARE(a.GetHtmlText(), html);
}

void TestPictures::commandPicture_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("html");
    // Codes 0 to 3 each have their own picture; 4 and an unknown 9 both fall back to the pause
    // picture.
    QTest::newRow("0") << 0 << "<img class=\"cmdpic\" src=\"images/forward.png\">";
    QTest::newRow("1") << 1 << "<img class=\"cmdpic\" src=\"images/back.png\">";
    QTest::newRow("2") << 2 << "<img class=\"cmdpic\" src=\"images/right.png\">";
    QTest::newRow("3") << 3 << "<img class=\"cmdpic\" src=\"images/left.png\">";
    QTest::newRow("4") << 4 << "<img class=\"cmdpic\" src=\"images/pause.png\">";
    QTest::newRow("9") << 9 << "<img class=\"cmdpic\" src=\"images/pause.png\">";
}

void TestPictures::commandPicture()
{
    QFETCH(int, code);
    QFETCH(QString, html);
    QCOMPARE(CommandPictureHtml(code), html);
}

void TestPictures::buildHtml_data()
{
    QTest::addColumn<int>("cols");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("noPicture");
    QTest::addColumn<QList<int>>("codes");
    QTest::addColumn<QString>("html");

    const QString fwd = "<img class=\"cmdpic\" src=\"images/forward.png\">";
    const QString back = "<img class=\"cmdpic\" src=\"images/back.png\">";
    const QString right = "<img class=\"cmdpic\" src=\"images/right.png\">";
    const QString left = "<img class=\"cmdpic\" src=\"images/left.png\">";
    const QString pause = "<img class=\"cmdpic\" src=\"images/pause.png\">";

    // The longer grid side gets 300 pixels and the other is scaled: 4 × 3 gives 300 × 225, and
    // backslashes in the path become forward slashes.
    QTest::newRow("4x3, no commands") << 4 << 3 << "Farm" << "C:\\kivo\\mats\\farm.jpg" << false << QList<int>{}
                                      << "<h1>Farm</h1><img class=\"picleft\" src=\"C:/kivo/mats/farm.jpg\" width=\"300\" height=\"225\">";
    QTest::newRow("3x4") << 3 << 4 << "Tall" << "mats/tall.jpg" << false << QList<int>{}
                         << "<h1>Tall</h1><img class=\"picleft\" src=\"mats/tall.jpg\" width=\"225\" height=\"300\">";
    QTest::newRow("square") << 5 << 5 << "Sq" << "a.jpg" << false << QList<int>{}
                            << "<h1>Sq</h1><img class=\"picleft\" src=\"a.jpg\" width=\"300\" height=\"300\">";
    // 300 × 6 / 7 = 257.14 is rounded down to 257.
    QTest::newRow("7x6 rounds") << 7 << 6 << "R" << "r.jpg" << false << QList<int>{}
                                << "<h1>R</h1><img class=\"picleft\" src=\"r.jpg\" width=\"300\" height=\"257\">";
    // A 0 × 0 grid avoids dividing by zero and falls back to a square 300 × 300.
    QTest::newRow("no grid") << 0 << 0 << "E" << "e.jpg" << false << QList<int>{}
                             << "<h1>E</h1><img class=\"picleft\" src=\"e.jpg\" width=\"300\" height=\"300\">";
    // With noPicture the image is left out; commands are numbered from 1, three to a row, and the
    // last row is padded with &nbsp; cells.
    QTest::newRow("four commands, no picture")
        << 4 << 4 << "Farm" << "x.jpg" << true << QList<int>{0, 2, 3, 4}
        << "<h1>Farm</h1><div style=\"clear:left\"><table width=\"90%\"><tr><td>1. " + fwd + "Move forward</td><td>2. " + right +
               "Turn right</td><td>3. " + left + "Turn left</td></tr><tr><td>4. " + pause +
               "Pause</td><td>&nbsp;</td><td>&nbsp;</td></tr></table></div>";
    // Exactly three commands fill one row, so no padding row follows.
    QTest::newRow("three commands fill one row")
        << 4 << 4 << "F" << "x.jpg" << true << QList<int>{1, 1, 0}
        << "<h1>F</h1><div style=\"clear:left\"><table width=\"90%\"><tr><td>1. " + back + "Move back</td><td>2. " + back +
               "Move back</td><td>3. " + fwd + "Move forward</td></tr></table></div>";
    // The name is escaped for &, < and >, the path for " and &, after its backslash becomes a
    // slash.
    QTest::newRow("name and path escaped")
        << 2 << 2 << "Cats & <Dogs>" << "mats\\a\"b&c.jpg" << false << QList<int>{}
        << "<h1>Cats &amp; &lt;Dogs&gt;</h1><img class=\"picleft\" src=\"mats/a&quot;b&amp;c.jpg\" width=\"300\" height=\"300\">";
}

void TestPictures::buildHtml()
{
    QFETCH(int, cols);
    QFETCH(int, rows);
    QFETCH(QString, name);
    QFETCH(QString, path);
    QFETCH(bool, noPicture);
    QFETCH(QList<int>, codes);
    QFETCH(QString, html);
    TKVMat mat;
    mat.Cols = cols;
    mat.Rows = rows;
    mat.Name = name;
    // Commands are added in row order, which sets their numbers in the table.
    for (int c : codes)
        mat.AddCommand(Cmd(c));
    QCOMPARE(mat.BuildHtml(path, noPicture), html);
}

void TestPictures::buildHtmlUsesCurrentActivity()
{
    TKVMat mat;
    mat.Cols = 4;
    mat.Rows = 4;
    mat.Name = "M";
    mat.AddCommand(Cmd(0)); // the mat's own list
    auto act = std::make_unique<TActivity>();
    act->SetText("Line one\r\nLine <i>two</i>");
    mat.AddActivity(std::move(act));
    auto plain = std::make_unique<TActivity>();
    plain->SetText("First\r\nSecond & more");
    mat.AddActivity(std::move(plain));

    // While an activity is current, AddCommand puts the command in that activity's list, not the
    // mat's.
    mat.ActivityIndex = 0;
    mat.AddCommand(Cmd(1));
    // The current activity's text is placed in a paragraph as is, and only its own list is shown,
    // so the back command replaces the mat's forward.
    QCOMPARE(mat.BuildHtml("p.jpg", true),
             QString("<h1>M</h1><p>Line one\r\nLine <i>two</i></p><div style=\"clear:left\"><table width=\"90%\"><tr><td>1. "
                     "<img class=\"cmdpic\" src=\"images/back.png\">Move back</td><td>&nbsp;</td><td>&nbsp;</td></tr></table></div>"));
    // Plain text keeps its characters; only the line breaks become <br />.
    mat.ActivityIndex = 1;
    // An activity with no commands gives no table at all, and its & is not escaped.
    QCOMPARE(mat.BuildHtml("p.jpg", true), QString("<h1>M</h1><p>First<br />Second & more</p>"));
    // With no current activity there is no paragraph, and the mat's own list is shown again.
    mat.ActivityIndex = -1;
    QCOMPARE(mat.BuildHtml("p.jpg", true),
             QString("<h1>M</h1><div style=\"clear:left\"><table width=\"90%\"><tr><td>1. "
                     "<img class=\"cmdpic\" src=\"images/forward.png\">Move forward</td><td>&nbsp;</td><td>&nbsp;</td></tr></table></div>"));
}

// Creates the application object and runs every private slot as a test.
QTEST_MAIN(TestPictures)
#include "tst_pictures.moc"
