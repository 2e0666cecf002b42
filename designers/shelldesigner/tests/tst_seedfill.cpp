// The seed fill: what the flood reaches in each distance measure, the
// tolerance band and its graded mask, the gradient rule, the picture's edges,
// seeds outside the picture, the selection outline and its animation; and the
// mask, outline and painted picture against the first, pixel-by-pixel
// implementation (seedfill_reference.h) on many pictures, seeds and settings.

#include "designers/shelldesigner/GR32_SeedFill.h"
#include "designers/shelldesigner/tests/seedfill_reference.h"

#include <QTest>
#include <QTimer>

#include <map>
#include <random>

namespace {

constexpr QRgb White = 0xFFFFFFFFu;
constexpr QRgb Black = 0xFF000000u;
constexpr QRgb Red = 0xFFFF0000u;
constexpr QRgb Paint = 0x80123456u; // half transparent, so the alpha shows

// A picture from rows of letters, one letter a pixel.
QImage Picture(const QStringList &rows, const std::map<QChar, QRgb> &colours)
{
    QImage img(int(rows.first().size()), int(rows.size()), QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, colours.at(rows[y][x]));
    return img;
}

const std::map<QChar, QRgb> BW = {{'.', White}, {'#', Black}};

// Which pixels hold the paint colour: 'x' where painted, '.' elsewhere.
QStringList Painted(const QImage &img, QRgb paint = Paint)
{
    QStringList rows;
    for (int y = 0; y < img.height(); ++y) {
        QString row;
        for (int x = 0; x < img.width(); ++x)
            row += img.pixel(x, y) == paint ? 'x' : '.';
        rows << row;
    }
    return rows;
}

// A one-row picture of greys from black, each at the mode-0 distance given
// (grey level g lies at distance g - 1 from black, for g >= 1).
QImage GreyRow(const QList<int> &distances)
{
    QImage img(int(distances.size()), 1, QImage::Format_ARGB32);
    for (int x = 0; x < img.width(); ++x) {
        const int g = distances[x] == 0 ? 0 : distances[x] + 1;
        img.setPixel(x, 0, qRgb(g, g, g));
    }
    return img;
}

QStringList Fill(QImage &img, QPoint seed, int mode = 0, int low = 0, int high = 0, bool gradient = false)
{
    TSeedFill fill(&img);
    fill.SetMode(mode);
    fill.SetHigh(high);
    fill.SetLow(low);
    fill.SetGradient(gradient);
    fill.SetSeed(seed.x(), seed.y());
    fill.Execute();
    fill.FillMasked(Paint);
    return Painted(img);
}


// Pictures of the comparison with the first implementation, each from a
// seed of the random generator.
enum class TKind { Palette, Noise, Ramp, Rings, Comb, Alpha };

QImage Generated(TKind kind, int w, int h, unsigned seed)
{
    std::mt19937 rng(seed);
    QImage img(w, h, QImage::Format_ARGB32);
    const QRgb palette[4] = {qRgb(250, 250, 250), qRgb(20, 30, 200), qRgb(240, 40, 40), qRgb(247, 251, 249)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            QRgb c = 0;
            switch (kind) {
            case TKind::Palette: // areas of a few colours, two of them close
                c = palette[(rng() % 7 == 0) ? rng() % 4 : ((x / 3 + y / 2) % 4)];
                break;
            case TKind::Noise: { // greys and colours near a middle grey
                const int g = 128 + int(rng() % 41) - 20;
                c = qRgb(std::clamp(g + int(rng() % 7) - 3, 0, 255), g, std::clamp(g + int(rng() % 5) - 2, 0, 255));
                break;
            }
            case TKind::Ramp: { // smooth steps with a few jumps, for the gradient rule
                const int v = (x * 5 + y * 3 + ((rng() % 50 == 0) ? 120 : 0)) % 256;
                c = qRgb(v, (v * 2) % 256, 255 - v);
                break;
            }
            case TKind::Rings: {
                const int dx = x % 12 - 6, dy = y % 12 - 6, d2 = dx * dx + dy * dy;
                c = (d2 >= 9 && d2 <= 20) ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
                break;
            }
            case TKind::Comb: // one-pixel teeth hanging from the top row
                c = (y == 0 || x % 2 == 0) ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
                if (y > 0 && x % 2 == 1 && rng() % 9 == 0)
                    c = qRgb(255, 255, 255);
                break;
            case TKind::Alpha: // the same colour at many alphas, some other colours
                c = rng() % 5 == 0 ? qRgba(int(rng() % 256), 90, 90, int(rng() % 256))
                                   : qRgba(90, 90, 90, int(rng() % 256));
                break;
            }
            img.setPixel(x, y, c);
        }
    return img;
}

struct TSettings {
    int Mode, Low, High;
    bool Gradient;
};

// Every measure, band and rule the comparison runs on each picture and seed.
QList<TSettings> AllSettings()
{
    QList<TSettings> out;
    const QList<QPair<int, int>> bands = {{0, 0}, {0, 3}, {0, 10}, {5, 40}, {0, 100}, {30, 30}, {0, 255}, {255, 255}};
    for (int mode = 0; mode < 4; ++mode)
        for (const auto &b : bands)
            for (bool gradient : {false, true})
                out.append({mode, b.first, b.second, gradient});
    return out;
}

// Execute with the settings, then paint: the mask, outline and picture must
// be those of the first implementation.
void CompareWithFirst(const QImage &picture, QPoint seed, const TSettings &s, const QString &what)
{
    QImage img = picture;
    TSeedFill fill(&img);
    fill.SetMode(s.Mode);
    fill.SetHigh(s.High);
    fill.SetLow(s.Low);
    fill.SetGradient(s.Gradient);
    const bool seeded = fill.SetSeed(seed.x(), seed.y());
    fill.Execute();
    const seedfill_reference::TResult want = seedfill_reference::Execute(
        picture, seeded ? seed.y() * picture.width() + seed.x() : -1,
        seeded ? picture.pixel(seed) : 0, s.Mode, s.Low, s.High, s.Gradient);
    const QString where = QStringLiteral("%1, seed (%2, %3), mode %4, band %5..%6%7")
                              .arg(what).arg(seed.x()).arg(seed.y()).arg(s.Mode).arg(s.Low).arg(s.High)
                              .arg(s.Gradient ? ", gradient" : "");
    if (fill.Mask() != want.Mask) {
        for (size_t i = 0; i < want.Mask.size(); ++i)
            if (fill.Mask()[i] != want.Mask[i])
                QFAIL(qPrintable(QStringLiteral("mask at pixel %1 is %2, not %3; %4")
                                     .arg(i).arg(fill.Mask()[i]).arg(want.Mask[i]).arg(where)));
    }
    if (fill.Flags() != want.Outline)
        QFAIL(qPrintable("outline differs; " + where));
    fill.FillMasked(Paint);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb expected = want.Mask[size_t(y) * img.width() + x] > 127 ? Paint : picture.pixel(x, y);
            if (img.pixel(x, y) != expected)
                QFAIL(qPrintable(QStringLiteral("painted pixel (%1, %2) differs; ").arg(x).arg(y) + where));
        }
}

} // namespace

class TestSeedFill : public QObject {
    Q_OBJECT
private slots:
    void closedLineFillsInside();
    void diagonalsDoNotConnect();
    void rgbTolerance_data();
    void rgbTolerance();
    void distanceModes_data();
    void distanceModes();
    void alphaIgnoredAndPainted();
    void edgesDoNotWrap_data();
    void edgesDoNotWrap();
    void seedOnEdgesAndCorners_data();
    void seedOnEdgesAndCorners();
    void seedOutsidePicture_data();
    void seedOutsidePicture();
    void onePixelPicture();
    void onePixelWidthAndHeight_data();
    void onePixelWidthAndHeight();
    void secondPassSeesRepaintedPicture();
    void toleranceBand_data();
    void toleranceBand();
    void gradientRule();
    void plainRuleStopsWhereGradientGoesOn();
    void bandSettersKeepOrder_data();
    void bandSettersKeepOrder();
    void seedRepaintedBeforeExecute();
    void outline();
    void antsAnimation();
    void pictureResizedIsLeftAlone();
    void otherFormatsConverted();
    void largeAreaNoRecursion();
    void sameAsFirstImplementation_data();
    void sameAsFirstImplementation();
    void sameAsFirstImplementationOnRepaintedSeed();
};

void TestSeedFill::closedLineFillsInside()
{
    QImage img = Picture({".......",
                          ".#####.",
                          ".#...#.",
                          ".#...#.",
                          ".#...#.",
                          ".#####.",
                          "......."},
                         BW);
    const QImage before = img;
    QCOMPARE(Fill(img, {3, 3}), QStringList({".......",
                                             ".......",
                                             "..xxx..",
                                             "..xxx..",
                                             "..xxx..",
                                             ".......",
                                             "......."}));
    // Everything not filled keeps its colour, the line included.
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 7; ++x)
            if (img.pixel(x, y) != Paint)
                QCOMPARE(img.pixel(x, y), before.pixel(x, y));
}

void TestSeedFill::diagonalsDoNotConnect()
{
    QImage img = Picture({".#.#.",
                          "#.#.#",
                          ".#.#.",
                          "#.#.#"},
                         BW);
    QCOMPARE(Fill(img, {2, 2}), QStringList({".....",
                                             ".....",
                                             "..x..",
                                             "....."}));
}

void TestSeedFill::rgbTolerance_data()
{
    QTest::addColumn<QRgb>("neighbour");
    QTest::addColumn<bool>("filled");
    // The seed is (100, 100, 100).
    QTest::newRow("same") << qRgb(100, 100, 100) << true;
    QTest::newRow("1+1+1") << qRgb(101, 99, 101) << true;
    QTest::newRow("3 in red") << qRgb(103, 100, 100) << true;
    QTest::newRow("3 in blue, down") << qRgb(100, 100, 97) << true;
    QTest::newRow("2+2") << qRgb(102, 102, 100) << false;
    QTest::newRow("4 in green") << qRgb(100, 96, 100) << false;
    QTest::newRow("1+1+2") << qRgb(101, 101, 102) << false;
}

void TestSeedFill::rgbTolerance()
{
    QFETCH(QRgb, neighbour);
    QFETCH(bool, filled);
    QImage img = Picture({"sn", "ss"}, {{'s', qRgb(100, 100, 100)}, {'n', neighbour}});
    QCOMPARE(Fill(img, {0, 0}), QStringList({filled ? "xx" : "x.", "xx"}));
}

void TestSeedFill::distanceModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("lowerRow");
    // The top row is red throughout and reaches every pixel below it; below:
    // dark red, pink, green, grey, orange. Band 0 to 10.
    QTest::newRow("0 red, green, blue") << 0 << ".....";
    QTest::newRow("1 hue") << 1 << "xx.x.";
    QTest::newRow("2 saturation") << 2 << "xxx.x";
    QTest::newRow("3 lightness") << 3 << "..xxx";
}

void TestSeedFill::distanceModes()
{
    QFETCH(int, mode);
    QFETCH(QString, lowerRow);
    QImage img = Picture({"rrrrr", "dpgGo"}, {{'r', qRgb(255, 0, 0)},
                                               {'d', qRgb(128, 0, 0)},
                                               {'p', qRgb(255, 128, 128)},
                                               {'g', qRgb(0, 255, 0)},
                                               {'G', qRgb(128, 128, 128)},
                                               {'o', qRgb(255, 128, 0)}});
    QCOMPARE(Fill(img, {0, 0}, mode, 0, 10), QStringList({"xxxxx", lowerRow}));
}

void TestSeedFill::alphaIgnoredAndPainted()
{
    QImage img = Picture({"abc"}, {{'a', qRgba(10, 20, 30, 255)}, {'b', qRgba(10, 20, 30, 0)}, {'c', qRgba(10, 20, 30, 77)}});
    for (int mode = 0; mode < 4; ++mode) {
        QImage copy = img;
        QCOMPARE(Fill(copy, {0, 0}, mode), QStringList({"xxx"}));
        // All 32 bits of the colour, alpha included.
        QCOMPARE(copy.pixel(1, 0), Paint);
    }
}

void TestSeedFill::edgesDoNotWrap_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QPoint>("seed");
    QTest::addColumn<QStringList>("painted");
    // The next index after the end of a row is the start of the next row,
    // and the one before a row's start is the end of the row above.
    QTest::newRow("right edge to next row") << QStringList{"##..", ".###"} << QPoint(3, 0)
                                            << QStringList{"..xx", "...."};
    QTest::newRow("left edge to row above") << QStringList{"###.", "..##"} << QPoint(0, 1)
                                            << QStringList{"....", "xx.."};
    QTest::newRow("top edge") << QStringList{".#", "#."} << QPoint(0, 0) << QStringList{"x.", ".."};
    QTest::newRow("bottom edge") << QStringList{"#.", ".#"} << QPoint(0, 1) << QStringList{"..", "x."};
}

void TestSeedFill::edgesDoNotWrap()
{
    QFETCH(QStringList, rows);
    QFETCH(QPoint, seed);
    QFETCH(QStringList, painted);
    QImage img = Picture(rows, BW);
    QCOMPARE(Fill(img, seed), painted);
}

void TestSeedFill::seedOnEdgesAndCorners_data()
{
    QTest::addColumn<QPoint>("seed");
    QTest::newRow("top left") << QPoint(0, 0);
    QTest::newRow("top right") << QPoint(3, 0);
    QTest::newRow("bottom left") << QPoint(0, 2);
    QTest::newRow("bottom right") << QPoint(3, 2);
    QTest::newRow("top edge") << QPoint(1, 0);
    QTest::newRow("left edge") << QPoint(0, 1);
    QTest::newRow("right edge") << QPoint(3, 1);
    QTest::newRow("bottom edge") << QPoint(2, 2);
}

void TestSeedFill::seedOnEdgesAndCorners()
{
    QFETCH(QPoint, seed);
    QImage img = Picture({"....", "....", "...."}, BW);
    QCOMPARE(Fill(img, seed), QStringList({"xxxx", "xxxx", "xxxx"}));
}

void TestSeedFill::seedOutsidePicture_data()
{
    QTest::addColumn<QPoint>("seed");
    QTest::newRow("left") << QPoint(-1, 0);
    QTest::newRow("above") << QPoint(0, -1);
    QTest::newRow("right") << QPoint(4, 0);
    QTest::newRow("below") << QPoint(0, 3);
    QTest::newRow("far") << QPoint(100000, 100000);
    QTest::newRow("far negative") << QPoint(-100000, 2);
}

void TestSeedFill::seedOutsidePicture()
{
    QFETCH(QPoint, seed);
    QImage img = Picture({"....", ".#..", "...."}, BW);
    const QImage before = img;
    TSeedFill fill(&img);
    QVERIFY(!fill.SetSeed(seed.x(), seed.y()));
    fill.Execute();
    fill.FillMasked(Paint);
    QCOMPARE(img, before);
    // An earlier seed is forgotten too.
    QVERIFY(fill.SetSeed(0, 0));
    QVERIFY(!fill.SetSeed(seed.x(), seed.y()));
    fill.Execute();
    fill.FillMasked(Paint);
    QCOMPARE(img, before);
}

void TestSeedFill::onePixelPicture()
{
    QImage img = Picture({"#"}, BW);
    QCOMPARE(Fill(img, {0, 0}), QStringList({"x"}));
    // And in the gradient rule and every measure.
    for (int mode = 0; mode < 4; ++mode) {
        QImage one = Picture({"."}, BW);
        QCOMPARE(Fill(one, {0, 0}, mode, 0, 0, true), QStringList({"x"}));
    }
}

void TestSeedFill::onePixelWidthAndHeight_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QPoint>("seed");
    QTest::addColumn<QStringList>("painted");
    QTest::newRow("one row") << QStringList{"..#.."} << QPoint(1, 0) << QStringList{"xx..."};
    QTest::newRow("one column") << QStringList{".", ".", "#", "."} << QPoint(0, 3)
                                << QStringList{".", ".", ".", "x"};
}

void TestSeedFill::onePixelWidthAndHeight()
{
    QFETCH(QStringList, rows);
    QFETCH(QPoint, seed);
    QFETCH(QStringList, painted);
    QImage img = Picture(rows, BW);
    QCOMPARE(Fill(img, seed), painted);
}

void TestSeedFill::secondPassSeesRepaintedPicture()
{
    QImage img = Picture({"..#.."}, BW);
    TSeedFill fill(&img);
    QVERIFY(fill.SetSeed(0, 0));
    fill.Execute();
    fill.FillMasked(Black);
    // Now "###..": a second pass from the same point takes the black area.
    QVERIFY(fill.SetSeed(0, 0));
    QCOMPARE(fill.SeedColor(), Black);
    fill.Execute();
    fill.FillMasked(Red);
    QCOMPARE(Painted(img, Red), QStringList({"xxx.."}));
}

void TestSeedFill::toleranceBand_data()
{
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("high");
    QTest::addColumn<QList<int>>("masks");
    QTest::addColumn<QString>("painted");
    // Distances from the black seed along the row: 0, 40, 60, 101, 0. The
    // last pixel is close in colour but cut off by the one before it.
    QTest::newRow("0 to 100") << 0 << 100 << QList<int>{255, 153, 102, 0, 0} << "xx...";
    QTest::newRow("50 to 100") << 50 << 100 << QList<int>{255, 255, 204, 0, 0} << "xxx..";
    QTest::newRow("0 to 0") << 0 << 0 << QList<int>{255, 0, 0, 0, 0} << "x....";
    QTest::newRow("60 to 60") << 60 << 60 << QList<int>{255, 255, 255, 0, 0} << "xxx..";
    QTest::newRow("0 to 255") << 0 << 255 << QList<int>{255, 215, 195, 154, 255} << "xxxxx";
}

void TestSeedFill::toleranceBand()
{
    QFETCH(int, low);
    QFETCH(int, high);
    QFETCH(QList<int>, masks);
    QFETCH(QString, painted);
    QImage img = GreyRow({0, 40, 60, 101, 0});
    TSeedFill fill(&img);
    fill.SetHigh(high);
    fill.SetLow(low);
    QVERIFY(fill.SetSeed(0, 0));
    fill.Execute();
    QList<int> got;
    for (int x = 0; x < 5; ++x)
        got << fill.MaskAt(x, 0);
    QCOMPARE(got, masks);
    fill.FillMasked(Paint);
    QCOMPARE(Painted(img), QStringList({painted}));
}

void TestSeedFill::gradientRule()
{
    // A smooth ramp in steps of 5, then a step of 200.
    QImage img = GreyRow({0, 5, 10, 15, 20, 25, 30, 35, 40, 45, 245, 245});
    TSeedFill fill(&img);
    fill.SetGradient(true);
    fill.SetHigh(10);
    QVERIFY(fill.SetSeed(0, 0));
    fill.Execute();
    for (int x = 0; x < 12; ++x)
        QCOMPARE(int(fill.MaskAt(x, 0)), x < 10 ? 255 : 0);
    fill.FillMasked(Paint);
    QCOMPARE(Painted(img), QStringList({"xxxxxxxxxx.."}));
    // From the far end the ramp is followed back down to the seed's side.
    QImage back = GreyRow({0, 5, 10, 15, 20, 25, 30, 35, 40, 45, 245, 245});
    TSeedFill fromEnd(&back);
    fromEnd.SetGradient(true);
    fromEnd.SetHigh(10);
    QVERIFY(fromEnd.SetSeed(9, 0));
    fromEnd.Execute();
    fromEnd.FillMasked(Paint);
    QCOMPARE(Painted(back), QStringList({"xxxxxxxxxx.."}));
}

void TestSeedFill::plainRuleStopsWhereGradientGoesOn()
{
    // The same ramp without the gradient rule: the area ends at the distance
    // High, and the band grades the mask down to 0 there.
    QImage img = GreyRow({0, 5, 10, 15, 20});
    TSeedFill fill(&img);
    fill.SetHigh(10);
    QVERIFY(fill.SetSeed(0, 0));
    fill.Execute();
    QList<int> masks;
    for (int x = 0; x < 5; ++x)
        masks << fill.MaskAt(x, 0);
    QCOMPARE(masks, QList<int>({255, 128, 0, 0, 0}));
    fill.FillMasked(Paint);
    QCOMPARE(Painted(img), QStringList({"xx..."}));
}

void TestSeedFill::bandSettersKeepOrder_data()
{
    QTest::addColumn<int>("setHigh");
    QTest::addColumn<int>("setLow");
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("high");
    QTest::newRow("in order") << 100 << 20 << 20 << 100;
    QTest::newRow("low above high pulls high up") << 50 << 80 << 80 << 80;
    QTest::newRow("above 255") << 300 << 400 << 255 << 255;
    QTest::newRow("negative") << -5 << -9 << 0 << 0;
}

void TestSeedFill::bandSettersKeepOrder()
{
    QFETCH(int, setHigh);
    QFETCH(int, setLow);
    QFETCH(int, low);
    QFETCH(int, high);
    QImage img = Picture({".."}, BW);
    TSeedFill fill(&img);
    fill.SetHigh(setHigh);
    fill.SetLow(setLow);
    QCOMPARE(fill.Low(), low);
    QCOMPARE(fill.High(), high);
    // And high below low pulls low down.
    fill.SetHigh(low - 1);
    QVERIFY(fill.Low() <= fill.High());
    QVERIFY(fill.Low() >= 0 && fill.High() <= 255);
}

void TestSeedFill::seedRepaintedBeforeExecute()
{
    // The seed's colour is taken by SetSeed; when the picture changes under
    // the seed before Execute, the seed is still the start of the area and
    // its mask stays a valid byte.
    QImage img = GreyRow({0, 0, 0});
    TSeedFill fill(&img);
    fill.SetHigh(100);
    QVERIFY(fill.SetSeed(0, 0));
    img.setPixel(0, 0, White);
    fill.Execute();
    QCOMPARE(int(fill.MaskAt(0, 0)), 0);
    QCOMPARE(int(fill.MaskAt(1, 0)), 255);
    QCOMPARE(int(fill.MaskAt(2, 0)), 255);
}

void TestSeedFill::outline()
{
    // Wide enough for the eight-at-a-time path; the area is everything left
    // of the line, and the part right of it holds a hole-free block that is
    // not selected.
    QImage img = Picture({"............#.......",
                          "............#.......",
                          "............#.......",
                          "............#.......",
                          "............#.......",
                          "............#......."},
                         BW);
    TSeedFill fill(&img);
    QVERIFY(fill.SetSeed(3, 3));
    fill.Execute();
    const QStringList expected = {"OOOOOOOOOOOO........",
                                  "O..........O........",
                                  "O..........O........",
                                  "O..........O........",
                                  "O..........O........",
                                  "OOOOOOOOOOOO........"};
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 20; ++x)
            QCOMPARE(int(fill.FlagAt(x, y)), expected[y][x] == 'O' ? 255 : 0);

    // An area away from the edges: its outline is its own border only.
    QImage inner = Picture({"..................",
                            "..################",
                            "..#..............#",
                            "..#..............#",
                            "..#..............#",
                            "..################"},
                           BW);
    TSeedFill innerFill(&inner);
    QVERIFY(innerFill.SetSeed(5, 3));
    innerFill.Execute();
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 18; ++x) {
            const bool in = y >= 2 && y <= 4 && x >= 3 && x <= 16;
            const bool border = in && (y == 2 || y == 4 || x == 3 || x == 16);
            QCOMPARE(int(innerFill.FlagAt(x, y)), border ? 255 : 0);
        }
}

void TestSeedFill::antsAnimation()
{
    QImage img = Picture({"#####", "#...#", "#...#", "#####"}, BW);
    TSeedFill fill(&img);
    QCOMPARE(fill.AntsTimer()->interval(), 120);
    QVERIFY(!fill.AntsTimer()->isActive());
    QCOMPARE(fill.AntsPhase(), 8);
    QVERIFY(fill.SetSeed(2, 1));
    fill.Execute();
    int changes = 0;
    fill.OnChange = [&] { ++changes; };
    fill.AntsTimerTimer();
    QCOMPARE(fill.AntsPhase(), 7);
    QCOMPARE(changes, 1);
    // The area is (1..3, 1..2), all of it outline; the frame is untouched.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) {
            const bool outline = x >= 1 && x <= 3 && y >= 1 && y <= 2;
            const QRgb want = !outline ? Black : ((x + y + 7) % 8 < 4 ? Black : White);
            QCOMPARE(img.pixel(x, y), want);
        }
    QList<int> phases;
    for (int i = 0; i < 8; ++i) {
        fill.AntsTimerTimer();
        phases << fill.AntsPhase();
    }
    QCOMPARE(phases, QList<int>({6, 5, 4, 3, 2, 1, 8, 7}));
}

void TestSeedFill::pictureResizedIsLeftAlone()
{
    QImage img = Picture({"....", "...."}, BW);
    TSeedFill fill(&img);
    img = QImage(40, 40, QImage::Format_ARGB32);
    img.fill(White);
    const QImage before = img;
    QVERIFY(!fill.SetSeed(30, 30));
    QVERIFY(!fill.SetSeed(1, 1));
    fill.Execute();
    fill.FillMasked(Paint);
    fill.AntsTimerTimer();
    QCOMPARE(img, before);
}

void TestSeedFill::otherFormatsConverted()
{
    QImage img(3, 1, QImage::Format_RGB32);
    img.fill(qRgb(10, 10, 10));
    img.setPixel(2, 0, qRgb(200, 0, 0));
    TSeedFill fill(&img);
    QCOMPARE(img.format(), QImage::Format_ARGB32);
    QVERIFY(fill.SetSeed(0, 0));
    fill.Execute();
    fill.FillMasked(Paint);
    QCOMPARE(Painted(img), QStringList({"xx."}));
}

void TestSeedFill::largeAreaNoRecursion()
{
    // A serpentine corridor one pixel wide: the depth-first walk holds nearly
    // every pixel on its stack at once.
    const int n = 301;
    QImage img(n, n, QImage::Format_ARGB32);
    img.fill(White);
    for (int y = 1; y < n; y += 2)
        for (int x = 0; x < n; ++x)
            if ((y / 2) % 2 == 0 ? x != n - 1 : x != 0)
                img.setPixel(x, y, Black);
    TSeedFill fill(&img);
    QVERIFY(fill.SetSeed(0, 0));
    fill.Execute();
    fill.FillMasked(Paint);
    int painted = 0;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            painted += img.pixel(x, y) == Paint;
    QCOMPARE(painted, n * ((n + 1) / 2) + (n - 1) / 2);
}

void TestSeedFill::sameAsFirstImplementation_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QSize>("size");
    const QList<QPair<TKind, const char *>> kinds = {{TKind::Palette, "palette"}, {TKind::Noise, "noise"},
                                                     {TKind::Ramp, "ramp"},       {TKind::Rings, "rings"},
                                                     {TKind::Comb, "comb"},       {TKind::Alpha, "alpha"}};
    const QList<QSize> sizes = {{1, 1}, {1, 9}, {9, 1}, {2, 2}, {3, 5}, {8, 3}, {17, 13}, {40, 40}, {97, 31}, {256, 40}};
    for (const auto &k : kinds)
        for (const QSize &sz : sizes)
            QTest::addRow("%s %dx%d", k.second, sz.width(), sz.height()) << int(k.first) << sz;
}

void TestSeedFill::sameAsFirstImplementation()
{
    QFETCH(int, kind);
    QFETCH(QSize, size);
    const int w = size.width(), h = size.height();
    const QImage picture = Generated(TKind(kind), w, h, unsigned(kind * 1000 + w * 31 + h));
    // Corners, edges, the middle, a point of the generator, and one outside.
    std::mt19937 rng(unsigned(w * h + kind));
    const QList<QPoint> seeds = {{0, 0},
                                 {w - 1, h - 1},
                                 {w - 1, 0},
                                 {0, h / 2},
                                 {w / 2, h / 2},
                                 {int(rng() % w), int(rng() % h)},
                                 {w, 0}};
    const QList<TSettings> settings = AllSettings();
    for (const QPoint &seed : seeds)
        for (const TSettings &s : settings) {
            CompareWithFirst(picture, seed, s, QTest::currentDataTag());
            if (QTest::currentTestFailed())
                return;
        }
}

void TestSeedFill::sameAsFirstImplementationOnRepaintedSeed()
{
    // The seed's pixels change between SetSeed and Execute, and a second pass
    // runs on the painted picture: both as the first implementation.
    for (int kind = 0; kind < 6; ++kind)
        for (const TSettings &s : AllSettings()) {
            QImage img = Generated(TKind(kind), 23, 19, unsigned(kind));
            TSeedFill fill(&img);
            fill.SetMode(s.Mode);
            fill.SetHigh(s.High);
            fill.SetLow(s.Low);
            fill.SetGradient(s.Gradient);
            QVERIFY(fill.SetSeed(11, 9));
            const QRgb seedColor = img.pixel(11, 9);
            // The seed and a stretch of its row around it, wide enough for
            // the pixels beside the seed to be taken several at a time.
            for (int x = 2; x < 21; ++x)
                img.setPixel(x, 9, qRgb(1, 250, 3));
            const QImage before = img;
            fill.Execute();
            const auto want = seedfill_reference::Execute(before, 9 * 23 + 11, seedColor, s.Mode, s.Low, s.High,
                                                          s.Gradient);
            QVERIFY(fill.Mask() == want.Mask);
            QVERIFY(fill.Flags() == want.Outline);
            fill.FillMasked(qRgb(1, 250, 3));
            const QImage painted = img;
            QVERIFY(fill.SetSeed(0, 0));
            fill.Execute();
            const auto second = seedfill_reference::Execute(painted, 0, painted.pixel(0, 0), s.Mode, s.Low, s.High,
                                                            s.Gradient);
            QVERIFY(fill.Mask() == second.Mask);
            QVERIFY(fill.Flags() == second.Outline);
        }
}

QTEST_GUILESS_MAIN(TestSeedFill)
#include "tst_seedfill.moc"
