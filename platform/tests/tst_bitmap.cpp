// The 32-bit picture layer: Lanczos resampler, picture loading, polygon fill,
// quarter turns and the layered view.

#include "platform/base/kivo_bitmap.h"
#include "platform/bitmap/kivo_imageview.h"
#include "platform/base/kivo_resample.h"

#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <random>

namespace {

// Seeding std::mt19937 makes the picture the same on every run for a given seed. Each pixel is one
// 32-bit draw used directly as ARGB; when alpha is false the top byte is forced to 0xFF so every
// pixel is opaque. Format_ARGB32 is not premultiplied, so any colour may go with any alpha.
QImage RandomImage(int w, int h, bool alpha, unsigned seed)
{
    std::mt19937 rng(seed);
    QImage img(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t v = rng();
            img.setPixel(x, y, alpha ? v : (v | 0xFF000000u));
        }
    return img;
}

// A plain double-precision Lanczos-3 scaler, pixel by pixel, to compare with.
QImage ReferenceScale(const QImage &src, int dw, int dh)
{
    // For each destination index, this builds the list of (source index, weight) pairs on one
    // axis. A destination pixel's weights sum to 1 after normalising.
    auto weights = [](int srcSize, int dstSize) {
        std::vector<std::vector<std::pair<int, double>>> out(dstSize);
        const double scale = double(dstSize) / srcSize;
        // When shrinking, the kernel is stretched by 1/scale so every source pixel that folds into
        // one output pixel is weighed. For example 37 to 11 gives scale 0.297 and widen 3.36, so
        // the kernel reaches about 10 source pixels on each side. When growing, widen stays 1.
        const double widen = std::max(1.0, 1.0 / scale);
        for (int i = 0; i < dstSize; ++i) {
            // Maps the destination pixel's centre into source coordinates. With 37 to 11, i = 0
            // gives c = 0.5 / 0.297 = 1.68.
            const double c = (i + 0.5) / scale;
            double sum = 0;
            // Walks every source pixel instead of only the kernel's reach, which costs
            // srcSize·dstSize. That is acceptable only because the test pictures are small.
            for (int s = 0; s < srcSize; ++s) {
                const double v = Lanczos3((s + 0.5 - c) / widen);
                if (v != 0) {
                    out[i].push_back({s, v});
                    sum += v;
                }
            }
            // Dividing by the sum keeps a flat colour flat. It also makes up for taps lost past
            // the picture's border, since no edge pixels are repeated.
            for (auto &p : out[i])
                p.second /= sum;
        }
        return out;
    };
    // The filter is separable: source pixel (sx, sy) weighs wx·wy. The sum is taken in one
    // double-precision step with no 8-bit rounding between the axes.
    const auto wx = weights(src.width(), dw), wy = weights(src.height(), dh);
    QImage out(dw, dh, QImage::Format_ARGB32);
    for (int y = 0; y < dh; ++y)
        for (int x = 0; x < dw; ++x) {
            // Channels are summed as stored, not premultiplied by alpha, so this reference is
            // meaningful only for opaque pictures. matchesReference feeds it only opaque ones.
            double c[4] = {0, 0, 0, 0};
            for (auto [sy, vy] : wy[y])
                for (auto [sx, vx] : wx[x]) {
                    const QRgb p = src.pixel(sx, sy);
                    c[0] += vx * vy * qRed(p);
                    c[1] += vx * vy * qGreen(p);
                    c[2] += vx * vy * qBlue(p);
                    c[3] += vx * vy * qAlpha(p);
                }
            // Rounds to nearest, then clips the overshoot of the kernel's negative lobes into
            // 0..255.
            auto b = [](double v) { return std::clamp(int(std::lround(v)), 0, 255); };
            out.setPixel(x, y, qRgba(b(c[0]), b(c[1]), b(c[2]), b(c[3])));
        }
    return out;
}

// Gives the largest absolute difference over all four channels of any pixel. b is read at a's
// coordinates, so both pictures must be at least a's size.
int MaxChannelDiff(const QImage &a, const QImage &b)
{
    int m = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            m = std::max({m, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return m;
}

// Gives the mean absolute difference over red, green and blue only; alpha is left out. For 64x48
// the divisor is 3·3072 = 9216.
double MeanChannelDiff(const QImage &a, const QImage &b)
{
    double s = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            s += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return s / (3.0 * a.width() * a.height());
}

// A photo-like picture: smooth colour fields with some fine detail.
QImage PhotoLike(int w, int h)
{
    // Red and green are slow sine waves between 27 and 227, so they never clip. Blue is a 40-pixel
    // checkerboard of 200 and 60 that gives hard edges; for example x = 45, y = 10 gives 1 + 0, an
    // odd sum, so blue is 200.
    QImage img(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double fx = double(x) / w, fy = double(y) / h;
            const int r = int(127 + 100 * std::sin(fx * 7 + fy * 3));
            const int g = int(127 + 100 * std::cos(fy * 5 - fx * 2));
            const int b = ((x / 40 + y / 40) % 2) ? 200 : 60;
            img.setPixel(x, y, qRgb(r, g, b));
        }
    return img;
}

} // namespace

// Each private slot is run as a test. A slot ending in _data supplies the rows that its namesake
// reads with QFETCH.
class TestBitmap : public QObject {
    Q_OBJECT
private slots:
    void kernelValues();
    void identityIsExact_data();
    void identityIsExact();
    void outputSize_data();
    void outputSize();
    void constantStaysConstant_data();
    void constantStaysConstant();
    void matchesReference_data();
    void matchesReference();
    void shrinkingDoesNotAlias();
    void fastShrinkStaysClose_data();
    void fastShrinkStaysClose();
    void transparentColourDoesNotBleed();
    void subRectangle();
    void emptyInputs();
    void jpegReducedDecodeStaysGood();
    void loadFailureReported();
    void aliasedFrameFill();
    void evenOddOverlapIsHole();
    void antialiasedEdgeBlends();
    void fixedPointFill();
    void rotateQuarters_data();
    void rotateQuarters();
    void frameRect();
    void viewStretchAndLayers();
    void viewResizeConversions();
    void viewBandDragGoesThroughResizing();
    void viewMouseDownOutsideBand();
    void viewScaleStageAndPointer();
};

void TestBitmap::kernelValues()
{
    // The kernel is exactly 1 at the centre.
    QCOMPARE(Lanczos3(0), 1.0);
    // At the integers 1 and 2 the kernel is zero only up to floating-point error from the sine,
    // hence the tolerance.
    QVERIFY(std::fabs(Lanczos3(1)) < 1e-12);
    QVERIFY(std::fabs(Lanczos3(2)) < 1e-12);
    // From 3 outward the kernel is cut off to an exact zero.
    QCOMPARE(Lanczos3(3), 0.0);
    QCOMPARE(Lanczos3(4), 0.0);
    // sinc(0.5) · sinc(1/6)
    QVERIFY(std::fabs(Lanczos3(0.5) - 0.607927) < 1e-5);
    // The kernel is even.
    QCOMPARE(Lanczos3(-0.7), Lanczos3(0.7));
    QVERIFY(Lanczos3(1.5) < 0); // the negative lobe
}

void TestBitmap::identityIsExact_data()
{
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<bool>("alpha");
    // The rows cover opaque, translucent and a single pixel.
    QTest::newRow("opaque 17x9") << 17 << 9 << false;
    QTest::newRow("alpha 33x40") << 33 << 40 << true;
    QTest::newRow("1x1") << 1 << 1 << false;
}

void TestBitmap::identityIsExact()
{
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(bool, alpha);
    // Resampling to the picture's own size must give back every pixel unchanged, alpha included.
    const QImage src = RandomImage(w, h, alpha, 7);
    const QImage out = LanczosResample(src, w, h);
    QCOMPARE(out.format(), QImage::Format_ARGB32);
    QCOMPARE(out, src);
    // The identity through the scaling passes (one side at its own size).
    const QImage wide = LanczosResample(src, w * 2, h);
    // Only the size is checked for the grown picture.
    QCOMPARE(wide.size(), QSize(w * 2, h));
}

void TestBitmap::outputSize_data()
{
    QTest::addColumn<QSize>("from");
    QTest::addColumn<QSize>("to");
    QTest::newRow("thumb") << QSize(1024, 768) << QSize(128, 96);
    // The rows include growing, reaching or leaving a single pixel, and growing one axis while
    // shrinking the other.
    QTest::newRow("up") << QSize(3, 5) << QSize(40, 41);
    QTest::newRow("to one") << QSize(50, 20) << QSize(1, 1);
    QTest::newRow("from one") << QSize(1, 1) << QSize(9, 4);
    QTest::newRow("mixed") << QSize(10, 300) << QSize(200, 7);
}

void TestBitmap::outputSize()
{
    QFETCH(QSize, from);
    QFETCH(QSize, to);
    const QImage out = LanczosResample(RandomImage(from.width(), from.height(), false, 3), to);
    QCOMPARE(out.size(), to);
    QCOMPARE(out.format(), QImage::Format_ARGB32);
}

void TestBitmap::constantStaysConstant_data()
{
    QTest::addColumn<QSize>("to");
    QTest::addColumn<uint>("colour");
    // The expected colour is read from the colour value's ARGB bytes. The half-alpha row (alpha
    // 0x80) checks that a translucent pixel keeps its straight, non-premultiplied colour.
    QTest::newRow("shrink opaque") << QSize(7, 5) << uint(0xFF3080C0);
    QTest::newRow("grow opaque") << QSize(97, 61) << uint(0xFFFFFFFF);
    QTest::newRow("shrink half alpha") << QSize(9, 9) << uint(0x80FF0000);
    QTest::newRow("grow black") << QSize(70, 70) << uint(0xFF000000);
}

void TestBitmap::constantStaysConstant()
{
    QFETCH(QSize, to);
    QFETCH(uint, colour);
    QImage src(41, 29, QImage::Format_ARGB32);
    src.fill(colour);
    const QImage out = LanczosResample(src, to);
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) {
            const QRgb p = out.pixel(x, y);
            // Allows 1 of rounding on alpha and 2 on each colour channel, since the weights sum to
            // 1 only up to rounding.
            QVERIFY2(std::abs(qAlpha(p) - qAlpha(colour)) <= 1 && std::abs(qRed(p) - qRed(colour)) <= 2 &&
                         std::abs(qGreen(p) - qGreen(colour)) <= 2 && std::abs(qBlue(p) - qBlue(colour)) <= 2,
                     qPrintable(QString::number(p, 16)));
        }
}

void TestBitmap::matchesReference_data()
{
    QTest::addColumn<QSize>("from");
    QTest::addColumn<QSize>("to");
    // The rows cover mild and strong shrinking, growing, and each axis going a different way.
    QTest::newRow("shrink") << QSize(37, 23) << QSize(11, 7);
    QTest::newRow("grow") << QSize(20, 20) << QSize(50, 30);
    QTest::newRow("strong shrink") << QSize(120, 90) << QSize(13, 10);
    QTest::newRow("one way each") << QSize(30, 12) << QSize(9, 31);
}

void TestBitmap::matchesReference()
{
    QFETCH(QSize, from);
    QFETCH(QSize, to);
    // Noise kept to mid-range values, so the kernel's overshoot never reaches
    // the clamp of the first pass's 8-bit result (which a one-step reference
    // does not have).
    QImage src = RandomImage(from.width(), from.height(), false, 11);
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x) {
            const QRgb p = src.pixel(x, y);
            // Maps each channel from 0..255 into 48..208: 0 becomes 48 and 255 becomes 48 + 160 =
            // 208.
            src.setPixel(x, y, qRgb(48 + qRed(p) * 160 / 255, 48 + qGreen(p) * 160 / 255, 48 + qBlue(p) * 160 / 255));
        }
    // Exact mode is the one compared with the reference. The default mode is checked against Exact
    // in fastShrinkStaysClose.
    const QImage ours = LanczosResample(src, to, TResampleMode::Exact);
    const QImage ref = ReferenceScale(src, to.width(), to.height());
    QVERIFY2(MaxChannelDiff(ours, ref) <= 2, qPrintable(QString::number(MaxChannelDiff(ours, ref))));
}

void TestBitmap::shrinkingDoesNotAlias()
{
    // One-pixel checks must average to grey, not beat into stripes.
    QImage src(256, 256, QImage::Format_ARGB32);
    // Uses the parity of x + y, so neighbours differ along both axes.
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            src.setPixel(x, y, ((x + y) % 2) ? 0xFFFFFFFF : 0xFF000000);
    // Shrinking 256 to 19 is a factor of about 13.5. Black (0) and white (255) average to a grey
    // of 127.5, and the test allows 4 either way.
    const QImage out = LanczosResample(src, 19, 19);
    for (int y = 0; y < 19; ++y)
        for (int x = 0; x < 19; ++x)
            QVERIFY2(std::abs(qGray(out.pixel(x, y)) - 128) <= 4, qPrintable(QString::number(qGray(out.pixel(x, y)))));
}

void TestBitmap::fastShrinkStaysClose_data()
{
    QTest::addColumn<QSize>("from");
    QTest::addColumn<QSize>("to");
    QTest::addColumn<bool>("alpha");
    // The rows cover a strong shrink, sizes that do not divide evenly, a shrink on one axis only,
    // and a picture with alpha.
    QTest::newRow("thumb of a big picture") << QSize(1280, 960) << QSize(64, 48) << false;
    QTest::newRow("uneven blocks") << QSize(997, 613) << QSize(31, 17) << false;
    QTest::newRow("one way only") << QSize(900, 90) << QSize(40, 90) << false;
    QTest::newRow("with alpha") << QSize(600, 600) << QSize(50, 50) << true;
}

void TestBitmap::fastShrinkStaysClose()
{
    QFETCH(QSize, from);
    QFETCH(QSize, to);
    QFETCH(bool, alpha);
    QImage src = PhotoLike(from.width(), from.height());
    if (alpha)
        for (int y = 0; y < src.height(); ++y)
            for (int x = 0; x < src.width(); ++x)
                if ((x / 50 + y / 70) % 3 == 0)
                    src.setPixel(x, y, qRgba(255, 255, 255, 0));
    // Compared premultiplied: a nearly transparent pixel's colour says little.
    const QImage fast = LanczosResample(src, to).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage exact =
        LanczosResample(src, to, TResampleMode::Exact).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(fast.size(), to);
    // The mean difference must stay below one level per channel. A single channel may differ by up
    // to 16, for example at the blue checkerboard's hard edges.
    QVERIFY2(MeanChannelDiff(fast, exact) < 1.0, qPrintable(QString::number(MeanChannelDiff(fast, exact))));
    QVERIFY2(MaxChannelDiff(fast, exact) <= 16, qPrintable(QString::number(MaxChannelDiff(fast, exact))));
}

void TestBitmap::transparentColourDoesNotBleed()
{
    QImage src(40, 40, QImage::Format_ARGB32);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            src.setPixel(x, y, x < 20 ? qRgba(255, 0, 0, 0) : qRgba(0, 0, 255, 255));
    // Shrinking 40 to 10 gives widen 4 and a reach of 12 source pixels.
    const QImage out = LanczosResample(src, 10, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            const QRgb p = out.pixel(x, y);
            // Red seen in a visible pixel could only come from the transparent half, so colour
            // must be weighed by alpha.
            if (qAlpha(p) > 8)
                QVERIFY2(qRed(p) <= 8, qPrintable(QString::number(p, 16)));
        }
    // Output column 0 is centred on source 2 and reaches only sources 0..13. All of these lie in
    // the transparent half, so alpha stays 0.
    QCOMPARE(qAlpha(out.pixel(0, 5)), 0);
    // Output column 9 is centred on source 38 and reaches 26..39, all of them blue, so the pixel
    // comes out exactly opaque blue.
    QCOMPARE(out.pixel(9, 5), qRgba(0, 0, 255, 255));
}

void TestBitmap::subRectangle()
{
    QImage src(20, 10, QImage::Format_ARGB32);
    src.fill(0xFF0000FF);
    for (int y = 0; y < 10; ++y)
        for (int x = 10; x < 20; ++x)
            src.setPixel(x, y, 0xFF00FF00);
    // Only the rectangle's columns 10..19 are scaled into 5x5.
    const QImage right = LanczosResample(src, QRect(10, 0, 10, 10), 5, 5);
    QCOMPARE(right.size(), QSize(5, 5));
    // Filtering may reach a little across, but the colour is the right half's.
    QVERIFY(qGreen(right.pixel(4, 2)) == 255 && qBlue(right.pixel(4, 2)) == 0);
    const QImage exact = LanczosResample(src, QRect(10, 0, 10, 10), 10, 10);
    // At the rectangle's own size the result must equal a plain copy of it.
    QCOMPARE(exact, src.copy(10, 0, 10, 10));
}

void TestBitmap::emptyInputs()
{
    // A null picture, a zero target width and a rectangle wholly outside the 4x4 picture each give
    // a null image.
    QVERIFY(LanczosResample(QImage(), 10, 10).isNull());
    QVERIFY(LanczosResample(RandomImage(4, 4, false, 1), 0, 10).isNull());
    QVERIFY(LanczosResample(RandomImage(4, 4, false, 1), QRect(10, 10, 4, 4), 3, 3).isNull());
    QImage dst = NewBitmap32(4, 4, 0xFF000000);
    // Drawing into an empty rectangle must leave the destination untouched.
    LanczosDraw(dst, QRect(0, 0, 0, 0), RandomImage(4, 4, false, 1));
    QCOMPARE(dst.pixel(0, 0), 0xFF000000u);
    QVERIFY(NewBitmap32(0, 5).isNull());
}

void TestBitmap::jpegReducedDecodeStaysGood()
{
    QTemporaryDir dir;
    const QString file = dir.filePath("photo.jpg");
    const QImage photo = PhotoLike(1600, 1200);
    // The picture is saved as JPEG at quality 92, so the file itself already differs a little from
    // the picture.
    QVERIFY(photo.save(file, "JPEG", 92));
    QCOMPARE(PictureFileSize(file), QSize(1600, 1200));
    QString error;
    // The scaled load is compared with a full load followed by a resample. The tolerances are
    // wider than in fastShrinkStaysClose because the two results come from different paths through
    // the JPEG decoder.
    const QImage quick = LoadPictureScaled(file, QSize(128, 96), &error);
    QVERIFY2(!quick.isNull(), qPrintable(error));
    QCOMPARE(quick.size(), QSize(128, 96));
    const QImage full = LanczosResample(LoadPicture(file), 128, 96);
    QVERIFY2(MeanChannelDiff(quick, full) < 1.5, qPrintable(QString::number(MeanChannelDiff(quick, full))));
    QVERIFY2(MaxChannelDiff(quick, full) <= 24, qPrintable(QString::number(MaxChannelDiff(quick, full))));
    // A small shrink reads the whole picture.
    const QImage box = LoadPictureScaled(file, QSize(880, 660));
    // 880 is 0.55 of 1600.
    QCOMPARE(box.size(), QSize(880, 660));
}

void TestBitmap::loadFailureReported()
{
    QTemporaryDir dir;
    const QString file = dir.filePath("broken.jpg");
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The bytes are not any picture format, even though the name ends in .jpg.
    f.write("not a picture at all");
    f.close();
    QString error;
    QVERIFY(LoadPicture(file, &error).isNull());
    // The error text must name the file, both for a file that cannot be decoded and for a missing
    // one.
    QVERIFY(error.contains("broken.jpg"));
    error.clear();
    QVERIFY(LoadPictureScaled(dir.filePath("missing.png"), QSize(10, 10), &error).isNull());
    QVERIFY(error.contains("missing.png"));
    // A missing file gives an invalid QSize rather than 0x0.
    QVERIFY(!PictureFileSize(dir.filePath("missing.png")).isValid());
}

void TestBitmap::aliasedFrameFill()
{
    QImage bmp = NewBitmap32(20, 20, 0xFFFFFFFF);
    // Both squares are wound the same way, so the inner one is a hole only by the even-odd rule.
    PolyPolygonFill(bmp,
                    {{{2, 2}, {2, 18}, {18, 18}, {18, 2}}, {{5, 5}, {5, 15}, {15, 15}, {15, 5}}},
                    0xFFFF0000, false);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            // A pixel is filled when its centre lies inside. The edge at 2 and the edge at 18
            // therefore fill pixels 2..17.
            const bool outer = x >= 2 && x < 18 && y >= 2 && y < 18;
            const bool hole = x >= 5 && x < 15 && y >= 5 && y < 15;
            const QRgb want = (outer && !hole) ? 0xFFFF0000 : 0xFFFFFFFF;
            QVERIFY2(bmp.pixel(x, y) == want, qPrintable(QString("%1,%2").arg(x).arg(y)));
        }
}

void TestBitmap::evenOddOverlapIsHole()
{
    QImage bmp = NewBitmap32(12, 4, 0xFF000000);
    // Two rectangles wound the same way overlap in columns 4..7.
    PolyPolygonFill(bmp, {{{0, 0}, {8, 0}, {8, 4}, {0, 4}}, {{4, 0}, {12, 0}, {12, 4}, {4, 4}}}, 0xFF00FF00, false);
    QCOMPARE(bmp.pixel(1, 1), 0xFF00FF00u);
    // Pixel 5 lies in the overlap, so it keeps the black background.
    QCOMPARE(bmp.pixel(5, 1), 0xFF000000u);
    // Pixel 10 is covered only by the second rectangle.
    QCOMPARE(bmp.pixel(10, 2), 0xFF00FF00u);
    // The same with antialiasing.
    QImage aa = NewBitmap32(12, 4, 0xFF000000);
    PolyPolygonFill(aa, {{{0, 0}, {8, 0}, {8, 4}, {0, 4}}, {{4, 0}, {12, 0}, {12, 4}, {4, 4}}}, 0xFF00FF00, true);
    QCOMPARE(aa.pixel(1, 1), 0xFF00FF00u);
    QCOMPARE(aa.pixel(5, 1), 0xFF000000u);
}

void TestBitmap::antialiasedEdgeBlends()
{
    QImage bmp = NewBitmap32(10, 10, 0xFFFFFFFF);
    // Right edge through the middle of column 5.
    PolyPolygonFill(bmp, {{{0, 0}, {5.5, 0}, {5.5, 10}, {0, 10}}}, 0xFF000000, true);
    QCOMPARE(bmp.pixel(2, 5), 0xFF000000u);
    QCOMPARE(bmp.pixel(7, 5), 0xFFFFFFFFu);
    const int g = qGray(bmp.pixel(5, 5));
    QVERIFY2(g > 100 && g < 155, qPrintable(QString::number(g)));
    // Without antialiasing, the pixel whose centre is inside is filled.
    QImage hard = NewBitmap32(10, 10, 0xFFFFFFFF);
    // With the edge at 5.6, pixel 5's centre (5.5) is inside and pixel 6's centre (6.5) is
    // outside.
    PolyPolygonFill(hard, {{{0, 0}, {5.6, 0}, {5.6, 10}, {0, 10}}}, 0xFF000000, false);
    QCOMPARE(hard.pixel(5, 5), 0xFF000000u);
    QCOMPARE(hard.pixel(6, 5), 0xFFFFFFFFu);
}

void TestBitmap::fixedPointFill()
{
    QImage bmp = NewBitmap32(6, 6, 0xFFFFFFFF);
    // Coordinates are in units of FixedOne per pixel. The square from 1 to 4 fills pixels 1..3 and
    // leaves pixel 4 empty.
    PolyPolygonFillFixed(bmp, {{{1 * FixedOne, 1 * FixedOne}, {1 * FixedOne, 4 * FixedOne}, {4 * FixedOne, 4 * FixedOne}, {4 * FixedOne, 1 * FixedOne}}},
                         0xFF0000FF, false);
    QCOMPARE(bmp.pixel(1, 1), 0xFF0000FFu);
    QCOMPARE(bmp.pixel(3, 3), 0xFF0000FFu);
    QCOMPARE(bmp.pixel(4, 4), 0xFFFFFFFFu);
    QCOMPARE(bmp.pixel(0, 0), 0xFFFFFFFFu);
}

void TestBitmap::rotateQuarters_data()
{
    QTest::addColumn<int>("turns");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("redAt"); // where the top-left pixel goes
    QTest::newRow("0") << 0 << QSize(3, 2) << QPoint(0, 0);
    // One clockwise turn of 3x2 gives 2x3, and the top-left pixel moves to the top-right.
    QTest::newRow("1 clockwise") << 1 << QSize(2, 3) << QPoint(1, 0);
    QTest::newRow("2") << 2 << QSize(3, 2) << QPoint(2, 1);
    QTest::newRow("3") << 3 << QSize(2, 3) << QPoint(0, 2);
    // Turns act modulo 4, negatives included: -1 acts like 3 and 5 like 1. An odd count swaps
    // width and height.
    QTest::newRow("-1") << -1 << QSize(2, 3) << QPoint(0, 2);
    QTest::newRow("5") << 5 << QSize(2, 3) << QPoint(1, 0);
}

void TestBitmap::rotateQuarters()
{
    QFETCH(int, turns);
    QFETCH(QSize, size);
    QFETCH(QPoint, redAt);
    QImage img = NewBitmap32(3, 2, 0xFF000000);
    // Only the top-left pixel is red, so its new place shows the direction of the turn.
    img.setPixel(0, 0, 0xFFFF0000);
    const QImage r = RotateQuarters(img, turns);
    QCOMPARE(r.size(), size);
    QCOMPARE(r.pixel(redAt), 0xFFFF0000u);
}

void TestBitmap::frameRect()
{
    QImage bmp = NewBitmap32(6, 6, 0);
    // The right and bottom bounds are exclusive: (4,3) is drawn but (5,1) and (1,4) are not. The
    // interior, such as (2,2), stays untouched.
    FrameRect(bmp, 1, 1, 5, 4, 0x00FF0000); // alpha forced opaque
    QCOMPARE(bmp.pixel(1, 1), 0xFFFF0000u);
    QCOMPARE(bmp.pixel(4, 3), 0xFFFF0000u);
    QCOMPARE(bmp.pixel(2, 2), 0u);
    QCOMPARE(bmp.pixel(5, 1), 0u);
    QCOMPARE(bmp.pixel(1, 4), 0u);
    QCOMPARE(WinColorToArgb(0x0000FF), 0xFFFF0000u); // red in the low byte
    // Blue, the high byte in this order, ends up in ARGB's low byte with alpha made opaque.
    QCOMPARE(WinColorToArgb(0xFF0000), 0xFF0000FFu);
}

void TestBitmap::viewStretchAndLayers()
{
    TImageView view;
    view.resize(40, 20);
    QImage pic = NewBitmap32(4, 2, 0xFF0000FF);
    // Without a scale mode set, the 4x2 picture is stretched over the whole 40x20 view.
    view.SetBitmap(pic);
    QCOMPARE(view.BitmapRect(), QRectF(0, 0, 40, 20));
    view.AddPaintLayer([](QImage &b) { b.setPixel(3, 3, 0xFFFF0000); });
    TPaintLayer *second = view.AddPaintLayer([](QImage &b) { b.setPixel(3, 3, 0xFF00FF00); });
    QCOMPARE(view.Buffer().size(), QSize(40, 20));
    // Point (20,10) maps back to source pixel (2,1), which is blue.
    QCOMPARE(view.Buffer().pixel(20, 10), 0xFF0000FFu);
    QCOMPARE(view.Buffer().pixel(3, 3), 0xFF00FF00u); // later layers on top
    second->SetVisible(false);
    // Hiding the top layer shows the one under it again, without the layers being re-added.
    QCOMPARE(view.Buffer().pixel(3, 3), 0xFFFF0000u);
    // The widget's painted output must show the same pixel as Buffer().
    QCOMPARE(view.grab().toImage().convertToFormat(QImage::Format_ARGB32).pixel(3, 3), 0xFFFF0000u);
}

void TestBitmap::viewResizeConversions()
{
    TImageView view;
    view.SetScaleMode(TImageView::TScaleMode::Resize);
    view.resize(400, 400);
    view.SetBitmap(NewBitmap32(800, 600, 0xFFFFFFFF));
    // Resize mode fits 800x600 into 400x400 at factor 0.5, which gives 400x300. The picture is
    // centred vertically, (400 − 300)/2 = 50 down.
    QCOMPARE(view.BitmapRect(), QRectF(0, 50, 400, 300));
    // Result: x = 800·0.5 = 400 and y = 50 + 600·0.5 = 350.
    QCOMPARE(view.BitmapToControl(QPointF(800, 600)), QPointF(400, 350));
    // Result: x = 200/0.5 = 400 and y = (200 − 50)/0.5 = 300.
    QCOMPARE(view.ControlToBitmap(QPointF(200, 200)), QPointF(400, 300));
    QCOMPARE(view.ControlToBitmapRounded(QPointF(100.4, 50.6)), QPoint(200, 2));
    // Row 20 lies above the picture, which starts at 50, so it shows the background.
    QCOMPARE(view.Buffer().pixel(200, 20), QColor(Qt::white).rgba()); // background above
}

void TestBitmap::viewBandDragGoesThroughResizing()
{
    TImageView view;
    view.resize(100, 100);
    // A 100x100 picture in a 100x100 view makes control and picture coordinates the same.
    view.SetBitmap(NewBitmap32(100, 100, 0xFF808080));
    TBandLayer *band = view.AddBandLayer();
    band->SetLocation(QRectF(20, 20, 40, 40));
    int calls = 0;
    band->OnResizing = [&](QRectF &r, TBandLayer::TDragState) {
        ++calls;
        if (r.left() < 10)
            r.moveLeft(10);
    };
    // The interior moves the band, the bottom-right corner (60,60) resizes it, and points outside
    // do neither.
    QCOMPARE(band->HitTest(QPointF(40, 40)), TBandLayer::dsMove);
    QCOMPARE(band->HitTest(QPointF(60, 60)), TBandLayer::dsSizeBR);
    QCOMPARE(band->HitTest(QPointF(90, 90)), TBandLayer::dsNone);
    view.show();
    QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(40, 40));
    // The drag moves the band by (−30, +5), which would put its left edge at −10. OnResizing moves
    // it to 10, which shows that a move goes through that hook too.
    QTest::mouseMove(&view, QPoint(10, 45));
    QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(10, 45));
    QVERIFY(calls >= 1);
    QCOMPARE(band->Location(), QRectF(10, 25, 40, 40));
    // Resizing by the bottom-right corner.
    QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(50, 65));
    QTest::mouseMove(&view, QPoint(70, 75));
    QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(70, 75));
    // Dragging by (+20, +10) grows the band from 40x40 to 60x50 and leaves its top-left corner
    // where it was.
    QCOMPARE(band->Location(), QRectF(10, 25, 60, 50));
}

void TestBitmap::viewMouseDownOutsideBand()
{
    TImageView view;
    view.resize(50, 50);
    int gotX = -1, gotY = -1;
    view.OnMouseDown = [&](Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
        gotX = x;
        gotY = y;
    };
    view.show();
    // No picture or band is set, so the right click reaches OnMouseDown with the control
    // coordinates unchanged.
    QTest::mouseClick(&view, Qt::RightButton, {}, QPoint(12, 34));
    QCOMPARE(gotX, 12);
    QCOMPARE(gotY, 34);
}

// The Scale mode centres the picture at its factor; the stage painter
// replaces the plain background; moves and releases that no layer holds
// reach the view's hooks.
void TestBitmap::viewScaleStageAndPointer()
{
    TImageView view;
    view.resize(200, 100);
    view.SetScaleMode(TImageView::TScaleMode::Scale);
    view.SetBitmap(NewBitmap32(100, 50, 0xFF0000FF));
    QCOMPARE(view.Scale(), 1.0);
    // At scale 1 the 100x50 picture is centred at ((200 − 100)/2, (100 − 50)/2) = (50, 25).
    QCOMPARE(view.BitmapRect(), QRectF(50, 25, 100, 50));
    view.SetScale(0.5);
    // Result: 50x25, placed at ((200 − 50)/2, (100 − 25)/2) = (75, 37.5).
    QCOMPARE(view.BitmapRect(), QRectF(75, 37.5, 50, 25));
    view.SetScale(3);
    // A picture larger than the view gets negative offsets: (200 − 300)/2 = −50.
    QCOMPARE(view.BitmapRect(), QRectF(-50, -25, 300, 150));
    view.SetScale(0);
    // The previous scale was 3, so a scale of 0 resets to 1 rather than being ignored.
    QCOMPARE(view.Scale(), 1.0);
    view.OnPaintStage = [](QImage &buffer) { buffer.fill(0xFF00FF00u); };
    view.Invalidate();
    // Point (5,5) lies outside the picture's rectangle (50..150 by 25..75), so it shows the stage
    // painter's green.
    QCOMPARE(view.Buffer().pixel(5, 5), 0xFF00FF00u);
    QCOMPARE(view.Buffer().pixel(100, 50), 0xFF0000FFu);
    QList<QPoint> moves, ups;
    view.OnMouseMove = [&](Qt::MouseButtons, int x, int y) { moves << QPoint(x, y); };
    view.OnMouseUp = [&](Qt::MouseButton, int x, int y) { ups << QPoint(x, y); };
    view.show();
    // The press at (10,10) lands outside the picture, where no layer takes it, so the move and
    // release reach the hooks.
    QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(&view, QPoint(30, 40));
    QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(31, 41));
    QVERIFY(moves.contains(QPoint(30, 40)));
    // Exactly one release is reported, at the release point.
    QCOMPARE(ups, QList<QPoint>{QPoint(31, 41)});
}

// QTEST_MAIN supplies main(), which creates the application object the widget tests need and runs
// every private slot.
QTEST_MAIN(TestBitmap)
#include "tst_bitmap.moc"
