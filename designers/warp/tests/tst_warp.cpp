// The warp tool without its window: the brush weight profile, the brush
// vectors of each tool, the displacement field and its sampling, and stroke
// steps on a fixture picture with known results; and the field sampling, the
// remap and whole strokes against the first, pixel-by-pixel implementation
// (warp_reference.h) on many pictures, fields, tools, sizes and strokes.

#include "designers/warp/BrushAuxiliaries.h"
#include "designers/warp/VectorMap.h"
#include "designers/warp/uWarp_Model.h"
#include "designers/warp/tests/warp_reference.h"

#include <QScopeGuard>
#include <QTest>

#include <cmath>
#include <random>

namespace {

// Red rises by 4 a column, green by 4 a row: the colour of a pixel tells
// where it was taken from, and bilinear sampling of it is exact.
QImage Ramp(int w = 64, int h = 64)
{
    // Each pixel is qRgb(4x, 4y, 128): pixel (10, 3), for example, is (40, 12, 128). Format_ARGB32
    // keeps the channels unpremultiplied, so a pixel read back with pixel() is exactly what was
    // set.
    QImage img(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(4 * x, 4 * y, 128));
    return img;
}

// Compares each entry with a default TFixedPoint through operator== alone. An empty field runs no
// loop and counts as zero.
bool FieldIsZero(const TVectorMap &f)
{
    for (int y = 0; y < f.Height(); ++y)
        for (int x = 0; x < f.Width(); ++x)
            if (!(f.At(x, y) == TFixedPoint{}))
                return false;
    return true;
}

// The bounding box of the pixels that differ.
QRect Changed(const QImage &a, const QImage &b)
{
    // Starts from a null QRect and unites one 1x1 rect per differing pixel, so equal pictures give
    // an empty rect. That is why callers check isEmpty() or contains(). The walk uses a's size,
    // and b is read at the same coordinates.
    QRect r;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                r |= QRect(x, y, 1, 1);
    return r;
}


// Opaque colour noise, or noise at random alphas (a quarter of the pixels
// fully transparent).
QImage Noise(int w, int h, bool alpha, unsigned seed)
{
    // mt19937 gives the same sequence for a seed, so a seed always gives the same picture and a
    // reference comparison can be rerun exactly. When alpha is asked for, one draw chooses
    // transparency and a second draw gives the other alphas, which may also be 0. The colour
    // channels stay random under alpha 0 because ARGB32 is not premultiplied.
    std::mt19937 rng(seed);
    QImage img(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int a = !alpha ? 255 : (rng() % 4 == 0 ? 0 : int(rng() % 256));
            img.setPixel(x, y, qRgba(int(rng() % 256), int(rng() % 256), int(rng() % 256), a));
        }
    return img;
}

// A field of random vectors: mostly within a few pixels, some far outside,
// some at the limits.
TVectorMap RandomField(int w, int h, unsigned seed)
{
    // Every component makes one draw to pick its kind and, except at the limits, a second draw for
    // the value. A seed therefore fixes the whole field.
    std::mt19937 rng(seed);
    TVectorMap f;
    f.SetSize(w, h);
    auto component = [&]() -> int32_t {
        // Out of ten: one at ±MaxVector, one anywhere within ±2^25 (±512 pixels), one a whole
        // pixel from -2 to 1, and seven within ±3 pixels. For example, kind 2 with draw 3 gives 3
        // × 65536 − 131072 = 65536, one pixel.
        switch (rng() % 10) {
        case 0: return (rng() % 2 ? 1 : -1) * TVectorMap::MaxVector;
        case 1: return int32_t(rng() % (1 << 26)) - (1 << 25);
        case 2: return int32_t(rng() % 4) * 65536 - 2 * 65536; // whole pixels
        default: return int32_t(rng() % (6 << 16)) - (3 << 16);
        }
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            f.Set(x, y, {component(), component()});
    return f;
}

// An empty result means the pictures match, which is why callers compare it with QString().
// Otherwise it names the first difference in row order, as the pixel of a, then of b, each as
// eight hex digits. Only a's size is walked.
QString FirstDifference(const QImage &a, const QImage &b)
{
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return QStringLiteral("pixel (%1, %2): %3, not %4")
                    .arg(x).arg(y).arg(a.pixel(x, y), 8, 16, QChar('0')).arg(b.pixel(x, y), 8, 16, QChar('0'));
    return {};
}

// The field counterpart of the picture version: the first entry in row order, within a's size,
// where the two fields differ, or an empty string when none do.
QString FirstDifference(const TVectorMap &a, const TVectorMap &b)
{
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (!(a.At(x, y) == b.At(x, y)))
                return QStringLiteral("vector (%1, %2): (%3, %4), not (%5, %6)")
                    .arg(x).arg(y).arg(a.At(x, y).X).arg(a.At(x, y).Y).arg(b.At(x, y).X).arg(b.At(x, y).Y);
    return {};
}

// 2: the widest vector units the processor has, 1: AVX2 alone (where it
// has it), 0: the portable path. Restored to the default when the guard
// goes.
const char *KernelName(int kernels)
{
    // Only labels rows. Any value other than 2 or 1 is named portable.
    return kernels == 2 ? "wide" : kernels == 1 ? "avx2" : "portable";
}

// kernels 1, for example, turns the wide kernels on and the widest off. The returned guard must be
// kept in a named variable. A discarded temporary is destroyed at once and would switch everything
// back before the checks run.
auto UseKernels(int kernels)
{
    vectormap_detail::UseWideKernels(kernels > 0);
    vectormap_detail::UseWidestKernels(kernels > 1);
    // The guard always sets both switches to true, not to whatever they held before the call.
    // Later rows therefore start with every kernel allowed.
    return qScopeGuard([] {
        vectormap_detail::UseWideKernels(true);
        vectormap_detail::UseWidestKernels(true);
    });
}

} // namespace

// QtTest runs each private slot as a test function. A slot named X_data fills the table of rows
// that X then reads one at a time with QFETCH.
class TestWarp : public QObject {
    Q_OBJECT
private slots:
    void superEllipseFalloff_data();
    void superEllipseFalloff();
    void featherFalloff_data();
    void featherFalloff();
    void brushWeight_data();
    void brushWeight();
    void brushSettersClamp();
    void brushAtCreation();
    void pointFunctions();
    void brushField_data();
    void brushField();
    void fieldSampling();
    void pictureSampling();
    void remapOutsideIsTransparent();
    void modelStartsLikeThePicture();
    void warpPressWithoutMoveChangesNothing();
    void warpDragsThePicture();
    void warpStrokesAccumulate();
    void zoomKeepsMagnifying();
    void twirlsTurn_data();
    void twirlsTurn();
    void brushPartlyOutside_data();
    void brushPartlyOutside();
    void nextStrokeUsesNewSize();
    void brushSizeBounded();
    void resetRestoresExactly();
    void sourceNeverChanges();
    void emptyPicture();
    void outlineSegments();
    void samplingAsFirstImplementation();
    void displaceRowAsFirstImplementation_data();
    void displaceRowAsFirstImplementation();
    void remapAsFirstImplementation_data();
    void remapAsFirstImplementation();
    void strokesAsFirstImplementation_data();
    void strokesAsFirstImplementation();
    void shownPictureChangedBetweenSteps_data();
    void shownPictureChangedBetweenSteps();
};

// Pinch 0 gives 1 − |x|, so -0.25 gives 0.75, and the function is even in x. Pinch 0.5 gives
// sqrt(1 − x²): 0.6 gives 0.8. Pinch 1 stays 1 up to the rim, and pinch -1 is 1 only at the very
// centre. At and past |x| = 1 the result is always 0.
void TestWarp::superEllipseFalloff_data()
{
    QTest::addColumn<float>("x");
    QTest::addColumn<float>("pinch");
    QTest::addColumn<float>("expected");
    QTest::newRow("linear, centre") << 0.0f << 0.0f << 1.0f;
    QTest::newRow("linear, half") << 0.5f << 0.0f << 0.5f;
    QTest::newRow("linear, negative side") << -0.25f << 0.0f << 0.75f;
    QTest::newRow("rim") << 1.0f << 0.0f << 0.0f;
    QTest::newRow("outside") << 1.5f << 0.0f << 0.0f;
    QTest::newRow("outside, negative") << -1.0f << 0.5f << 0.0f;
    QTest::newRow("pinch 1 flat") << 0.999f << 1.0f << 1.0f;
    QTest::newRow("pinch 1 rim") << 1.0f << 1.0f << 0.0f;
    QTest::newRow("pinch -1 centre") << 0.0f << -1.0f << 1.0f;
    QTest::newRow("pinch -1 below a step") << 0.000005f << -1.0f << 1.0f;
    QTest::newRow("pinch -1 off centre") << 0.5f << -1.0f << 0.0f;
    QTest::newRow("pinch 0.5 circle") << 0.6f << 0.5f << 0.8f;
    QTest::newRow("pinch -0.5") << 0.25f << -0.5f << 0.25f;
    QTest::newRow("pinch -0.5 negative x") << -0.25f << -0.5f << 0.25f;
}

// The tolerance is 1e-5. The failure message prints the value actually returned.
void TestWarp::superEllipseFalloff()
{
    QFETCH(float, x);
    QFETCH(float, pinch);
    QFETCH(float, expected);
    QVERIFY2(std::fabs(SuperEllipseFalloff(x, pinch) - expected) < 1e-5f,
             qPrintable(QString::number(SuperEllipseFalloff(x, pinch))));
}

// The rows expect 1 inside the band, 0.5 at 0.94 and 0 from 1 on. The point 0.94 lies half way
// between 0.88 (1 − 0.12) and the edge. A feather of zero or below leaves the profile at 1 right
// up to 0.99.
void TestWarp::featherFalloff_data()
{
    QTest::addColumn<float>("x");
    QTest::addColumn<float>("feather");
    QTest::addColumn<float>("expected");
    QTest::newRow("no feather") << 0.99f << 0.0f << 1.0f;
    QTest::newRow("negative feather") << 0.99f << -0.5f << 1.0f;
    QTest::newRow("inside the rim") << 0.5f << 0.12f << 1.0f;
    QTest::newRow("in the rim") << 0.94f << 0.12f << 0.5f;
    QTest::newRow("at the edge") << 1.0f << 0.12f << 0.0f;
    QTest::newRow("past the edge") << 1.3f << 0.12f << 0.0f;
}

void TestWarp::featherFalloff()
{
    QFETCH(float, x);
    QFETCH(float, feather);
    QFETCH(float, expected);
    QVERIFY(std::fabs(FeatherFalloff(x, feather) - expected) < 1e-5f);
}

// The weight depends only on the distance from the centre. (0.3, 0.4) is 0.5 from the centre:
// linear falloff 0.5 × pressure 0.5 = 0.25. At 0.94, falloff 0.06 × feather 0.5 × pressure 0.5 =
// 0.015, the same on the diagonal (0.564, -0.752), which is also 0.94 out. The corner, √2 out,
// weighs 0 like the circle's rim.
void TestWarp::brushWeight_data()
{
    QTest::addColumn<float>("x");
    QTest::addColumn<float>("y");
    QTest::addColumn<float>("expected");
    // The warp dialog's brush: pressure 0.5, pinch 0, feather 0.12.
    QTest::newRow("centre") << 0.0f << 0.0f << 0.5f;
    QTest::newRow("half way") << 0.3f << 0.4f << 0.25f;
    QTest::newRow("0.94 in the rim") << 0.94f << 0.0f << 0.015f;
    QTest::newRow("0.94 diagonal") << 0.94f * 0.6f << -0.94f * 0.8f << 0.015f;
    QTest::newRow("inscribed circle") << 0.0f << -1.0f << 0.0f;
    QTest::newRow("corner") << 1.0f << 1.0f << 0.0f;
}

void TestWarp::brushWeight()
{
    QFETCH(float, x);
    QFETCH(float, y);
    QFETCH(float, expected);
    TGenericBrush brush;
    brush.SetPressure(0.5f);
    brush.SetPinch(0.0f);
    brush.SetFeather(0.12f);
    QVERIFY2(std::fabs(brush.Weight(x, y) - expected) < 1e-5f, qPrintable(QString::number(brush.Weight(x, y))));
}

// Pressure is clamped to 0..1, pinch to -1..1 and feather to 0..1. A pressure clamped to 0 makes
// even the centre weigh nothing.
void TestWarp::brushSettersClamp()
{
    TGenericBrush brush;
    brush.SetPressure(2.0f);
    QCOMPARE(brush.Pressure(), 1.0f);
    brush.SetPressure(-1.0f);
    QCOMPARE(brush.Pressure(), 0.0f);
    QCOMPARE(brush.Weight(0, 0), 0.0f);
    brush.SetPinch(-3.0f);
    QCOMPARE(brush.Pinch(), -1.0f);
    brush.SetPinch(3.0f);
    QCOMPARE(brush.Pinch(), 1.0f);
    brush.SetFeather(5.0f);
    QCOMPARE(brush.Feather(), 1.0f);
    brush.SetFeather(-5.0f);
    QCOMPARE(brush.Feather(), 0.0f);
}

// The defaults give a plain linear cone: 1 at the centre, and 1 − 0.6 = 0.4 at 0.6.
void TestWarp::brushAtCreation()
{
    TGenericBrush brush;
    QCOMPARE(brush.Pressure(), 1.0f);
    QCOMPARE(brush.Pinch(), 0.0f);
    QCOMPARE(brush.Feather(), 0.0f);
    QCOMPARE(brush.Weight(0, 0), 1.0f);
    QVERIFY(std::fabs(brush.Weight(0.6f, 0.0f) - 0.4f) < 1e-6f);
}

// ZoomPoint with 0.8 moves r and leaves the angle alone: 0.5 goes to 0.44, 1 to 0.9, and 0 to
// -0.02, below zero. The twirls change only the angle, by the parameter: right takes 1 to 0.8,
// then two left turns take it to 1.2, while r stays 0.5.
void TestWarp::pointFunctions()
{
    QCOMPARE(ToolParameter(TWarpTool::Zoom), 0.8f);
    QCOMPARE(ToolParameter(TWarpTool::TwirlRight), 0.2f);
    QCOMPARE(ToolParameter(TWarpTool::TwirlLeft), 0.2f);
    struct {
        float R, Expected;
    } const zoom[] = {{0.5f, 0.44f}, {1.0f, 0.9f}, {0.0f, -0.02f}};
    for (const auto &z : zoom) {
        float r = z.R, a = 1.0f;
        ZoomPoint(r, a, 0.8f);
        QVERIFY(std::fabs(r - z.Expected) < 1e-6f);
        QCOMPARE(a, 1.0f);
    }
    float r = 0.5f, a = 1.0f;
    TwirlRightPoint(r, a, 0.2f);
    QVERIFY(std::fabs(a - 0.8f) < 1e-6f);
    TwirlLeftPoint(r, a, 0.2f);
    TwirlLeftPoint(r, a, 0.2f);
    QVERIFY(std::fabs(a - 1.2f) < 1e-6f);
    QCOMPARE(r, 0.5f);
}

// The vectors are in 65536ths of a pixel. Warp at the centre: pressure 0.5 gives 32768, half a
// pixel each way. Pixel 2 is 3/5 = 0.6 out, so its weight 0.4 × 0.5 = 0.2 gives 13107. Twirl left
// gives the same X as twirl right at the same pixel, with Y negated.
void TestWarp::brushField_data()
{
    QTest::addColumn<int>("tool");
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<QPoint>("vector");
    // An 11-pixel brush: pixel 5 is the centre, 0 and 10 the rim.
    QTest::newRow("warp centre") << 0 << QPoint(5, 5) << QPoint(32768, 32768);
    QTest::newRow("warp 0.6 out") << 0 << QPoint(2, 5) << QPoint(13107, 13107);
    QTest::newRow("warp rim") << 0 << QPoint(5, 0) << QPoint(0, 0);
    QTest::newRow("warp corner") << 0 << QPoint(0, 0) << QPoint(0, 0);
    QTest::newRow("zoom centre") << 1 << QPoint(5, 5) << QPoint(-3277, 0);
    QTest::newRow("zoom right of centre") << 1 << QPoint(7, 5) << QPoint(-5112, 0);
    QTest::newRow("zoom above centre") << 1 << QPoint(5, 3) << QPoint(0, 5112);
    QTest::newRow("zoom rim") << 1 << QPoint(10, 5) << QPoint(0, 0);
    QTest::newRow("twirl right, right of centre") << 2 << QPoint(7, 5) << QPoint(-784, -7812);
    QTest::newRow("twirl left, right of centre") << 3 << QPoint(7, 5) << QPoint(-784, 7812);
    QTest::newRow("twirl right centre") << 2 << QPoint(5, 5) << QPoint(0, 0);
    QTest::newRow("twirl left corner") << 3 << QPoint(0, 10) << QPoint(0, 0);
}

// BuildBrushField sizes the field to the brush, 11 × 11 here, before the vector of one pixel is
// read.
void TestWarp::brushField()
{
    QFETCH(int, tool);
    QFETCH(QPoint, pixel);
    QFETCH(QPoint, vector);
    TGenericBrush brush;
    brush.SetPressure(0.5f);
    brush.SetFeather(0.12f);
    TVectorMap field;
    BuildBrushField(field, 11, TWarpTool(tool), brush);
    QCOMPARE(field.Width(), 11);
    QCOMPARE(field.Height(), 11);
    const TFixedPoint v = field.At(pixel.x(), pixel.y());
    // Within one 65536th of a pixel.
    QVERIFY2(std::abs(v.X - vector.x()) <= 1 && std::abs(v.Y - vector.y()) <= 1,
             qPrintable(QString("%1, %2").arg(v.X).arg(v.Y)));
}

// Positions are 16.16 fixed point, and entries never set are zero. (32768, 0) is half way between
// (0, 100) and (65536, -100): (32768, 0). The centre of the 2x2 cell averages all four entries: X
// (0 + 65536 + 65536 + 0) / 4 = 32768, Y (100 − 100 + 300 + 0) / 4 = 75. Half a row below the last
// row, (-65536, 0) is mixed with zero: (-32768, 0).
void TestWarp::fieldSampling()
{
    TVectorMap f;
    f.SetSize(3, 2);
    f.Set(0, 0, {0, 100});
    f.Set(1, 0, {65536, -100});
    f.Set(0, 1, {65536, 300});
    f.Set(2, 1, {-65536, 0});
    QCOMPARE(f.FixedVectorBilinear(1 << 16, 0), (TFixedPoint{65536, -100}));
    QCOMPARE(f.FixedVectorBilinear(32768, 0), (TFixedPoint{32768, 0}));
    QCOMPARE(f.FixedVectorBilinear(0, 32768), (TFixedPoint{32768, 200}));
    QCOMPARE(f.FixedVectorBilinear(32768, 32768), (TFixedPoint{32768, 75}));
    // Past the edge the field fades to zero, and is zero a pixel out.
    QCOMPARE(f.FixedVectorBilinear(2 << 16, (1 << 16) + 32768), (TFixedPoint{-32768, 0}));
    QCOMPARE(f.FixedVectorBilinear(3 << 16, 1 << 16), (TFixedPoint{}));
    QCOMPARE(f.FixedVectorBilinear(-(1 << 16), 0), (TFixedPoint{}));
    QCOMPARE(f.FixedVectorBilinear(0, -(5 << 16)), (TFixedPoint{}));
    QCOMPARE(f.FixedVectorBilinear(int64_t(1) << 40, 0), (TFixedPoint{}));
    QCOMPARE(f.At(-1, 0), (TFixedPoint{}));
    QCOMPARE(f.At(3, 0), (TFixedPoint{}));
}

// Half way between opaque red and opaque blue each channel gets (255 + 0) / 2 = 127.5, which comes
// out 0x80. Mixing with the transparent pixel weights colour by alpha, so the transparent black
// adds no colour and only halves the alpha.
void TestWarp::pictureSampling()
{
    QImage img(2, 2, QImage::Format_ARGB32);
    img.setPixel(0, 0, 0xFFFF0000u);
    img.setPixel(1, 0, 0xFF0000FFu);
    img.setPixel(0, 1, 0xFFFFFFFFu);
    img.setPixel(1, 1, 0x00000000u);
    QCOMPARE(SampleBilinear(img, 0, 0), QRgb(0xFFFF0000u));
    QCOMPARE(SampleBilinear(img, 1 << 16, 0), QRgb(0xFF0000FFu));
    QCOMPARE(SampleBilinear(img, 32768, 0), QRgb(0xFF800080u));
    // Opaque white half over transparent: white at half alpha, no dark fringe.
    QCOMPARE(SampleBilinear(img, 32768, 1 << 16), QRgb(0x80FFFFFFu));
    // Past the picture's edge it fades out, and is transparent black a pixel
    // out.
    QCOMPARE(SampleBilinear(img, -32768, 0), QRgb(0x80FF0000u));
    QCOMPARE(SampleBilinear(img, -(1 << 16), 0), QRgb(0));
    QCOMPARE(SampleBilinear(img, 0, 2 << 16), QRgb(0));
    QCOMPARE(SampleBilinear(img, int64_t(-1) << 40, 0), QRgb(0));
}

// Each vector is one pixel right, so pixel x shows source x + 1. Column 7 samples x = 8, a whole
// pixel past the edge, and gets transparent black.
void TestWarp::remapOutsideIsTransparent()
{
    const QImage src = Ramp(8, 8);
    QImage dst = src.copy();
    TVectorMap f;
    f.SetSize(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            f.Set(x, y, {65536, 0});
    RemapRender(dst, src, f, QRect(0, 0, 8, 8));
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 7; ++x)
            QCOMPARE(dst.pixel(x, y), src.pixel(x + 1, y));
        QCOMPARE(dst.pixel(7, y), QRgb(0));
    }
    // A field pointing far away leaves nothing.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            f.Set(x, y, {-100 * 65536, 3 * 65536});
    // The area reaches past the picture on every side. All 64 pixels are rewritten, because
    // vectors 100 pixels to the left reach outside the source.
    RemapRender(dst, src, f, QRect(-5, -5, 100, 100));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            QCOMPARE(dst.pixel(x, y), QRgb(0));
}

// The model starts with a zero field of the picture's size and the warp dialog's brush: Warp, size
// 50, pressure 0.5, pinch 0, feather 0.12.
void TestWarp::modelStartsLikeThePicture()
{
    const QImage pic = Ramp();
    TWarpModel m(pic);
    QCOMPARE(m.SourceBitmap(), pic);
    QCOMPARE(m.Field().Width(), 64);
    QCOMPARE(m.Field().Height(), 64);
    QVERIFY(FieldIsZero(m.Field()));
    QCOMPARE(m.Tool(), TWarpTool::Warp);
    QCOMPARE(m.BrushSize(), 50);
    QCOMPARE(m.Brush().Pressure(), 0.5f);
    QCOMPARE(m.Brush().Pinch(), 0.0f);
    QCOMPARE(m.Brush().Feather(), 0.12f);
}

// Warp moves pixels only by the step's motion. A press with no movement, repeated, leaves the
// motion, the field and the picture as they were.
void TestWarp::warpPressWithoutMoveChangesNothing()
{
    const QImage pic = Ramp();
    TWarpModel m(pic);
    QImage dst = pic.copy();
    m.BeginStroke({30, 30});
    m.StrokeTo({30, 30}, dst);
    m.StrokeTo({30, 30}, dst);
    QCOMPARE(m.Motion(), TFixedPoint{});
    QVERIFY(FieldIsZero(m.Field()));
    QCOMPARE(dst, pic);
}

// Brush 11 has half 5, so LastPos is the square's top-left corner: (20, 32) − 5 = (15, 27). The
// centre weighs 0.5 of the -2 pixel motion, giving -65536, so pixel 24 shows source x 23: red 4 ×
// 23 = 92. Pixel 21 moves 0.4 pixels and samples x 20.6: red 82.4, which comes out 82.
void TestWarp::warpDragsThePicture()
{
    const QImage pic = Ramp();
    TWarpModel m(pic);
    m.UpdateBrush(TWarpTool::Warp, 11);
    QImage dst = pic.copy();
    m.BeginStroke({20, 32});
    QCOMPARE(m.LastPos(), QPoint(15, 27));
    m.StrokeTo({24, 32}, dst);
    // Half the 4-pixel step, pointing back: 2 pixels; the centre weighs 0.5.
    QCOMPARE(m.Motion(), (TFixedPoint{-131072, 0}));
    QCOMPARE(m.LastPos(), QPoint(19, 27));
    QCOMPARE(m.Field().At(24, 32), (TFixedPoint{-65536, 0}));
    QCOMPARE(dst.pixel(24, 32), qRgb(92, 128, 128));
    // 0.6 of the way to the rim: weight 0.2, 0.4 pixels.
    QCOMPARE(dst.pixel(21, 32), qRgb(82, 128, 128));
    // Only the brush square is touched.
    QVERIFY(QRect(19, 27, 11, 11).contains(Changed(dst, pic)));
}

// The field at (24, 32) ends at -117964, about -1.8 pixels. The pixel then samples x 22.2: red
// 88.8, shown as 89.
void TestWarp::warpStrokesAccumulate()
{
    const QImage pic = Ramp();
    TWarpModel m(pic);
    m.UpdateBrush(TWarpTool::Warp, 11);
    QImage dst = pic.copy();
    m.BeginStroke({20, 32});
    m.StrokeTo({24, 32}, dst);
    m.BeginStroke({20, 32});
    m.StrokeTo({24, 32}, dst);
    // The second stroke takes the field 1 pixel to the left, where the first
    // left 0.8 pixels, and adds its own 1 pixel.
    QCOMPARE(m.Field().At(24, 32), (TFixedPoint{-117964, 0}));
    QCOMPARE(dst.pixel(24, 32), qRgb(89, 128, 128));
}

// BeginStroke alone draws nothing, so the spread is still 4 × (42 − 22) = 80. Each step moves one
// pixel back and forth, and every step must lower the spread. Zoom keeps acting where warp would
// need movement.
void TestWarp::zoomKeepsMagnifying()
{
    const QImage pic = Ramp();
    TWarpModel m(pic);
    m.UpdateBrush(TWarpTool::Zoom, 50);
    QImage dst = pic.copy();
    m.BeginStroke({32, 32});
    int spread = qRed(dst.pixel(42, 32)) - qRed(dst.pixel(22, 32));
    QCOMPARE(spread, 80);
    for (int i = 0; i < 4; ++i) {
        m.StrokeTo({32 + i % 2, 32}, dst);
        const int now = qRed(dst.pixel(42, 32)) - qRed(dst.pixel(22, 32));
        QVERIFY2(now < spread, qPrintable(QString("step %1: %2 after %3").arg(i).arg(now).arg(spread)));
        spread = now;
    }
}

// Rows pair tool 2 with sign 1 and tool 3 with sign -1, so one set of checks covers both turning
// directions.
void TestWarp::twirlsTurn_data()
{
    QTest::addColumn<int>("tool");
    QTest::addColumn<int>("sign");
    QTest::newRow("twirl right turns clockwise") << 2 << 1;
    QTest::newRow("twirl left turns anticlockwise") << 3 << -1;
}

// The step goes nowhere, yet a twirl still changes the picture, unlike a warp press. The sign
// flips each check for the left twirl.
void TestWarp::twirlsTurn()
{
    QFETCH(int, tool);
    QFETCH(int, sign);
    const QImage pic = Ramp();
    TWarpModel m(pic);
    m.UpdateBrush(TWarpTool(tool), 41);
    QImage dst = pic.copy();
    m.BeginStroke({32, 32});
    m.StrokeTo({32, 32}, dst);
    // Clockwise on the screen (y down): right of the centre the picture comes
    // from above, below it from the right, left of it from below, above it
    // from the left.
    auto dg = [&](int x, int y) { return qGreen(dst.pixel(x, y)) - qGreen(pic.pixel(x, y)); };
    auto dr = [&](int x, int y) { return qRed(dst.pixel(x, y)) - qRed(pic.pixel(x, y)); };
    QVERIFY(sign * dg(40, 32) < 0);
    QVERIFY(sign * dr(32, 40) > 0);
    QVERIFY(sign * dg(24, 32) > 0);
    QVERIFY(sign * dr(32, 24) < 0);
}

// Each corner is the top-left of a 50-pixel square on the 64 × 64 ramp. "just outside" at (-50, 0)
// covers columns -50..-1, so the square touches nothing, like the two far rows.
void TestWarp::brushPartlyOutside_data()
{
    QTest::addColumn<QPoint>("corner");
    QTest::addColumn<int>("tool");
    QTest::newRow("top left") << QPoint(-20, -20) << 1;
    QTest::newRow("top") << QPoint(10, -30) << 2;
    QTest::newRow("right") << QPoint(40, 5) << 3;
    QTest::newRow("bottom right") << QPoint(50, 55) << 1;
    QTest::newRow("warp bottom left") << QPoint(-30, 40) << 0;
    QTest::newRow("all outside right") << QPoint(1000, 10) << 1;
    QTest::newRow("all outside left") << QPoint(-1000, -1000) << 2;
    QTest::newRow("just outside") << QPoint(-50, 0) << 1;
}

// ApplyBrush must return exactly the square clipped to the picture. Warp is left out of the
// "something changed" check: straight after BeginStroke its motion is zero, so it moves nothing.
void TestWarp::brushPartlyOutside()
{
    QFETCH(QPoint, corner);
    QFETCH(int, tool);
    const QImage pic = Ramp();
    TWarpModel m(pic);
    m.UpdateBrush(TWarpTool(tool), 50);
    QImage dst = pic.copy();
    m.BeginStroke(corner + QPoint(30, 30));
    const QRect inside = QRect(corner, QSize(50, 50)) & pic.rect();
    QCOMPARE(m.ApplyBrush(corner.x(), corner.y(), dst), inside);
    QCOMPARE(dst.size(), pic.size());
    const QRect changed = Changed(dst, pic);
    QVERIFY(changed.isEmpty() || inside.contains(changed));
    if (tool != 0 && inside.width() > 30 && inside.height() > 30)
        QVERIFY(!changed.isEmpty());
    // The field changed only under the brush.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if (!inside.contains(x, y))
                QCOMPARE(m.Field().At(x, y), TFixedPoint{});
}

// Brush 20 centred at 64 covers 54..73; brush 100 covers 14..113. Changes wider than 60 pixels
// show the second stroke used the new size, not the brush it was first built with.
void TestWarp::nextStrokeUsesNewSize()
{
    const QImage pic = Ramp(128, 128);
    TWarpModel m(pic);
    m.UpdateBrush(TWarpTool::Zoom, 20);
    QCOMPARE(m.BrushSize(), 20);
    QImage dst = pic.copy();
    m.BeginStroke({64, 64});
    m.StrokeTo({64, 64}, dst);
    QVERIFY(QRect(54, 54, 20, 20).contains(Changed(dst, pic)));
    m.UpdateBrush(TWarpTool::Zoom, 100);
    m.BeginStroke({64, 64});
    m.StrokeTo({64, 64}, dst);
    const QRect changed = Changed(dst, pic);
    QVERIFY(QRect(14, 14, 100, 100).contains(changed));
    QVERIFY(changed.width() > 60 && changed.height() > 60);
}

// Sizes are clamped to 10..200, and the brush field is rebuilt at the clamped size.
void TestWarp::brushSizeBounded()
{
    TWarpModel m(Ramp());
    m.UpdateBrush(TWarpTool::Warp, 3);
    QCOMPARE(m.BrushSize(), 10);
    m.UpdateBrush(TWarpTool::Warp, 5000);
    QCOMPARE(m.BrushSize(), 200);
    QCOMPARE(m.BrushField().Width(), 200);
}

// The loop ends on tool 3, TwirlLeft, at size 30 + 3 × 10 = 60. Reset must return both the picture
// and the field to their start exactly while keeping that brush.
void TestWarp::resetRestoresExactly()
{
    const QImage pic = Ramp();
    TWarpModel m(pic);
    QImage dst = pic.copy();
    for (int tool = 0; tool < 4; ++tool) {
        m.UpdateBrush(TWarpTool(tool), 30 + tool * 10);
        m.BeginStroke({20, 20});
        for (int i = 0; i < 10; ++i)
            m.StrokeTo({20 + 3 * i, 22 + i}, dst);
    }
    QVERIFY(dst != pic);
    QVERIFY(!FieldIsZero(m.Field()));
    m.Reset(dst);
    QCOMPARE(dst, pic);
    QVERIFY(FieldIsZero(m.Field()));
    // The brush stays as it was.
    QCOMPARE(m.Tool(), TWarpTool::TwirlLeft);
    QCOMPARE(m.BrushSize(), 60);
}

// QImage shares its pixels implicitly and copies them on the first write. Drawing into dst must
// therefore leave pic, and the model's own source, equal to the original.
void TestWarp::sourceNeverChanges()
{
    QImage pic = Ramp();
    const QImage original = pic.copy();
    TWarpModel m(pic);
    QImage dst = pic; // shares the caller's pixels until written
    m.UpdateBrush(TWarpTool::Zoom, 40);
    m.BeginStroke({32, 32});
    m.StrokeTo({32, 32}, dst);
    QVERIFY(dst != original);
    QCOMPARE(pic, original);
    QCOMPARE(m.SourceBitmap(), original);
}

// A null picture gives an empty field. Every call must then do nothing, ApplyBrush must return an
// empty rect, and Reset must leave dst null.
void TestWarp::emptyPicture()
{
    TWarpModel m{QImage()};
    QVERIFY(m.Field().Empty());
    QImage dst;
    m.BeginStroke({5, 5});
    QVERIFY(m.ApplyBrush(0, 0, dst).isEmpty());
    m.StrokeTo({10, 10}, dst);
    m.Reset(dst);
    QVERIFY(dst.isNull());
}

// The expected counts are 30 for radius 25, 28 for radius 24 and 10 for radius 5. Each segment
// starts where the one before ends, the first at centre + (r, 0). The colours alternate black and
// white, both at alpha 0xA0, starting with black.
void TestWarp::outlineSegments()
{
    // Radius 25: 29 + 1 = 30 segments, closed, all on the circle.
    const auto segs = BrushOutlineSegments({100, 50}, 25);
    QCOMPARE(int(segs.size()), 30);
    QCOMPARE(segs.front().p1(), QPointF(125, 50));
    QVERIFY(std::fabs(segs.back().p2().x() - 125) < 1e-4 && std::fabs(segs.back().p2().y() - 50) < 1e-4);
    for (size_t i = 0; i < segs.size(); ++i) {
        QCOMPARE(segs[i].p1(), i == 0 ? QPointF(125, 50) : segs[i - 1].p2());
        QVERIFY(std::fabs(QLineF(QPointF(100, 50), segs[i].p2()).length() - 25) < 1e-4);
        QCOMPARE(BrushOutlineColor(int(i)), i % 2 == 0 ? QRgb(0xA0000000u) : QRgb(0xA0FFFFFFu));
    }
    QCOMPARE(int(BrushOutlineSegments({0, 0}, 24).size()), 28);
    QCOMPARE(int(BrushOutlineSegments({0, 0}, 5).size()), 10);
}

void TestWarp::samplingAsFirstImplementation()
{
    // Positions everywhere: inside, on the last row and column, just outside
    // and far outside, whole pixels and fractions.
    std::mt19937 rng(7);
    const TVectorMap field = RandomField(13, 9, 3);
    const QImage opaque = Noise(13, 9, false, 1), alpha = Noise(13, 9, true, 2);
    for (int i = 0; i < 200000; ++i) {
        // Positions run from -2 to 15 pixels across a width of 13, and from -2 to 11 down a height
        // of 9, so both sides are crossed by two pixels. Every fifth x and every seventh y is
        // rounded down to a whole pixel.
        int64_t fx = int64_t(rng() % (17 << 16)) - (2 << 16), fy = int64_t(rng() % (13 << 16)) - (2 << 16);
        if (i % 5 == 0)
            fx &= ~int64_t(0xFFFF);
        if (i % 7 == 0)
            fy &= ~int64_t(0xFFFF);
        // On i = 1000, 3000, … x is +2^40; on i = 0, 2000, … it is -2^40. Both lie far past any
        // picture.
        if (i % 1000 == 0)
            fx = (i % 2000 ? 1 : -1) * (int64_t(1) << 40);
        const TFixedPoint v = field.FixedVectorBilinear(fx, fy), want = warp_reference::FieldBilinear(field, fx, fy);
        if (!(v == want))
            QFAIL(qPrintable(QStringLiteral("field at (%1, %2)").arg(fx).arg(fy)));
        QCOMPARE(SampleBilinear(opaque, fx, fy), warp_reference::Sample(opaque, fx, fy));
        QCOMPARE(SampleBilinear(alpha, fx, fy), warp_reference::Sample(alpha, fx, fy));
    }
}

void TestWarp::displaceRowAsFirstImplementation_data()
{
    QTest::addColumn<bool>("wide");
    QTest::newRow("wide") << true;
    QTest::newRow("portable") << false;
}

// The wide switch is set per row, and the guard turns it back on even when a QFAIL leaves early.
void TestWarp::displaceRowAsFirstImplementation()
{
    // Brush vectors and motions of every size, up to products far past what
    // a stroke makes, on fields with vectors at the limits.
    QFETCH(bool, wide);
    vectormap_detail::UseWideKernels(wide);
    const auto restore = qScopeGuard([] { vectormap_detail::UseWideKernels(true); });
    std::mt19937 rng(5);
    const int64_t motions[] = {0, 1, -1, 65536, -65536, 32768 * 3, 1 << 20, -(1 << 24), TVectorMap::MaxVector,
                               -TVectorMap::MaxVector, INT32_MAX, INT32_MIN, int64_t(1) << 31};
    for (int round = 0; round < 300; ++round) {
        const int w = 2 + int(rng() % 40), h = 2 + int(rng() % 30);
        const TVectorMap field = RandomField(w, h, unsigned(round));
        const int n = 1 + int(rng() % 45);
        // The brush is three entries longer than n, and out is filled with {7, 7}. Any write
        // outside xa..xb shows up in the last loop.
        std::vector<TFixedPoint> brush(size_t(n) + 3);
        // One kind of value a round for each component, so that whole groups
        // of pixels take the same path.
        const unsigned kindX = rng() % 7, kindY = rng() % 7;
        // Kinds 1 and 5 give zero and kinds 4 and 6 give ±2^21 (±32 pixels), so zero comes two
        // times in seven.
        auto component = [&](unsigned kind) -> int32_t {
            switch (kind) {
            case 0: return int32_t(rng());
            case 1:
            case 5: return 0;
            case 2: return int32_t(rng() % 65537);
            case 3: return (1 << 18) + int32_t(rng() % 64); // times 2^30: 2^48 and a little
            default: return int32_t(rng() % (1 << 22)) - (1 << 21);
            }
        };
        for (TFixedPoint &b : brush)
            b = {component(kindX), component(kindY)};
        const int64_t mx = motions[rng() % std::size(motions)], my = motions[rng() % std::size(motions)];
        // The row lies in the field, as a brush step's rows do.
        const int xa = int(rng() % 3), xb = std::min(xa + n - 1, xa + w - 1);
        const int x0 = -xa + int(rng() % unsigned(w - (xb - xa)));
        // Mostly whole rows, as a brush step's are, sometimes between rows.
        const int64_t py = (int64_t(rng() % unsigned(h)) << 16) + (round % 4 == 0 ? int64_t(rng() % 65536) : 0);
        std::vector<TFixedPoint> out(brush.size(), TFixedPoint{7, 7});
        DisplaceRow(field, brush.data(), out.data(), xa, xb, x0, py, mx, my);
        for (int x = xa; x <= xb; ++x) {
            // The expected value for each pixel: the brush vector times the motion, shifted down
            // 16 bits, moves the sampling point. The field sampled there has the same offset
            // added, and each component is then clamped. A motion of 65536 leaves the brush vector
            // as it is.
            const int64_t bx = (int64_t(brush[x].X) * mx) >> 16, by = (int64_t(brush[x].Y) * my) >> 16;
            const TFixedPoint v = warp_reference::FieldBilinear(field, (int64_t(x0 + x) << 16) + bx, py + by);
            const TFixedPoint want{warp_reference::ClampVector(v.X + bx), warp_reference::ClampVector(v.Y + by)};
            if (!(out[x] == want))
                QFAIL(qPrintable(QStringLiteral("round %1, x %2: (%3, %4), not (%5, %6)")
                                     .arg(round).arg(x).arg(out[x].X).arg(out[x].Y).arg(want.X).arg(want.Y)));
        }
        // Entries outside xa..xb must still hold {7, 7}, untouched by DisplaceRow.
        for (int x = 0; x < int(out.size()); ++x)
            if (x < xa || x > xb)
                QCOMPARE(out[x], (TFixedPoint{7, 7}));
    }
}

// The sizes include widths of 1, 2 and 9. The areas include one larger than its 2x7 picture and
// one crossing the top and right edges.
void TestWarp::remapAsFirstImplementation_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("alpha");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<int>("kernels");
    // Each on the processor's widest vector units, on AVX2 alone (where it
    // has them) and on the portable path.
    for (int kernels : {2, 1, 0})
        for (bool alpha : {false, true}) {
            const char *a = alpha ? "alpha" : "opaque";
            const char *k = KernelName(kernels);
            QTest::addRow("%s %s 1x1", k, a) << QSize(1, 1) << alpha << QRect(0, 0, 1, 1) << kernels;
            QTest::addRow("%s %s 2x7", k, a) << QSize(2, 7) << alpha << QRect(-3, -3, 10, 20) << kernels;
            QTest::addRow("%s %s 40x30 all", k, a) << QSize(40, 30) << alpha << QRect(0, 0, 40, 30) << kernels;
            QTest::addRow("%s %s 40x30 inner", k, a) << QSize(40, 30) << alpha << QRect(5, 7, 21, 13) << kernels;
            QTest::addRow("%s %s 40x30 over the edge", k, a) << QSize(40, 30) << alpha << QRect(30, -4, 20, 12) << kernels;
            QTest::addRow("%s %s 9x3 rows of 9", k, a) << QSize(9, 3) << alpha << QRect(0, 0, 9, 3) << kernels;
        }
}

void TestWarp::remapAsFirstImplementation()
{
    QFETCH(QSize, size);
    QFETCH(bool, alpha);
    QFETCH(QRect, area);
    QFETCH(int, kernels);
    const auto restore = UseKernels(kernels);
    const QImage src = Noise(size.width(), size.height(), alpha, 11);
    const TVectorMap field = RandomField(size.width(), size.height(), 12);
    QImage dst(size, QImage::Format_ARGB32), want(size, QImage::Format_ARGB32);
    // Both pictures start with the same fill, so pixels outside the area must be left alone by
    // both routines to compare equal.
    dst.fill(0x12345678u);
    want.fill(0x12345678u);
    RemapRender(dst, src, field, area);
    warp_reference::Remap(want, src, field, area);
    QCOMPARE(FirstDifference(dst, want), QString());
}

// The loops make 2 × 3 × 4 × 5 × 3 × 2 = 720 rows. The six rows after them add pictures of 1x1,
// 1x5 and 3x2, smaller than the brush, on the widest kernels only.
void TestWarp::strokesAsFirstImplementation_data()
{
    QTest::addColumn<int>("tool");
    QTest::addColumn<int>("brush");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("alpha");
    QTest::addColumn<int>("kernels");
    // Whether the picture drawn into is the one the model made by Reset (so
    // that only the pixels a step changes are drawn again) or one it does
    // not know (the whole square drawn).
    QTest::addColumn<bool>("tracked");
    for (bool tracked : {false, true})
        for (int kernels : {2, 1, 0})
            for (int tool = 0; tool < 4; ++tool)
                for (int brush : {10, 11, 50, 77, 200})
                    for (const QSize &sz : {QSize(64, 64), QSize(37, 23), QSize(256, 256)})
                        for (bool alpha : {false, true})
                            QTest::addRow("%s%s tool %d brush %d %dx%d%s", tracked ? "shown, " : "",
                                          KernelName(kernels), tool, brush, sz.width(), sz.height(),
                                          alpha ? " alpha" : "")
                                << tool << brush << sz << alpha << kernels << tracked;
    for (bool tracked : {false, true}) {
        const char *t = tracked ? "shown, " : "";
        QTest::addRow("%stool 0 brush 50 1x1", t) << 0 << 50 << QSize(1, 1) << false << 2 << tracked;
        QTest::addRow("%stool 1 brush 10 1x5", t) << 1 << 10 << QSize(1, 5) << true << 2 << tracked;
        QTest::addRow("%stool 2 brush 10 3x2", t) << 2 << 10 << QSize(3, 2) << false << 2 << tracked;
    }
}

void TestWarp::strokesAsFirstImplementation()
{
    QFETCH(int, tool);
    QFETCH(int, brush);
    QFETCH(QSize, size);
    QFETCH(bool, alpha);
    QFETCH(int, kernels);
    QFETCH(bool, tracked);
    const auto restore = UseKernels(kernels);
    const int w = size.width(), h = size.height();
    const QImage pic = alpha ? Noise(w, h, true, unsigned(tool + brush)) : Ramp(w, h);
    TWarpModel m(pic);
    m.UpdateBrush(TWarpTool(tool), brush);
    // dst starts as a copy of the source. Reset(dst) in the tracked rows makes it the picture the
    // model knows as its own.
    QImage dst = m.SourceBitmap().copy();
    if (tracked)
        m.Reset(dst);
    std::mt19937 rng(unsigned(tool * 7 + brush + w));
    // Strokes of small and large moves, starting inside and outside the
    // picture, so the field grows large and the brush leaves the picture.
    for (int stroke = 0; stroke < 6; ++stroke) {
        // Start points lie up to 20 pixels outside the picture on each side.
        QPoint p(int(rng() % unsigned(w + 40)) - 20, int(rng() % unsigned(h + 40)) - 20);
        m.BeginStroke(p);
        // The reference stroke is built from the model after BeginStroke, so both start each
        // stroke from the same field. want restarts from dst, which matches it after every step.
        warp_reference::TStroke ref(m);
        QImage want = dst.copy();
        for (int step = 0; step < 12; ++step) {
            // Three steps in four move up to 5 pixels each way; every fourth moves up to 60.
            const int reach = step % 4 == 3 ? 60 : 5;
            p += QPoint(int(rng() % unsigned(2 * reach + 1)) - reach, int(rng() % unsigned(2 * reach + 1)) - reach);
            // The reference is given the square's corner, centre − BrushSize() / 2 (5 for brush
            // 11), the same corner StrokeTo works from. Motion, field and pixels are compared
            // after every step.
            const int half = m.BrushSize() / 2;
            m.StrokeTo(p, dst);
            ref.ApplyBrush(p.x() - half, p.y() - half, want);
            if (!(m.Motion() == ref.Motion))
                QFAIL(qPrintable(QStringLiteral("motion, stroke %1 step %2").arg(stroke).arg(step)));
            const QString field = FirstDifference(m.Field(), ref.Field);
            if (!field.isEmpty())
                QFAIL(qPrintable(QStringLiteral("stroke %1 step %2: ").arg(stroke).arg(step) + field));
            const QString pixels = FirstDifference(dst, want);
            if (!pixels.isEmpty())
                QFAIL(qPrintable(QStringLiteral("stroke %1 step %2: ").arg(stroke).arg(step) + pixels));
        }
    }
}

void TestWarp::shownPictureChangedBetweenSteps_data()
{
    // What happens to the picture the model made by Reset between two steps
    // drawn into it.
    QTest::addColumn<int>("change");
    QTest::newRow("nothing") << 0;
    QTest::newRow("a pixel painted") << 1;
    QTest::newRow("a step drawn into another picture") << 2;
    QTest::newRow("replaced by a copy of itself") << 3;
    QTest::newRow("converted to another format") << 4;
    QTest::newRow("replaced by the source") << 5;
}

void TestWarp::shownPictureChangedBetweenSteps()
{
    QFETCH(int, change);
    // The picture is opaque noise 96 × 80 and the brush is a warp of size 40, so half is 20.
    const QImage pic = Noise(96, 80, false, 5);
    TWarpModel m(pic);
    m.UpdateBrush(TWarpTool::Warp, 40);
    QImage dst;
    // dst is null, and Reset makes it the model's shown picture, holding the source.
    m.Reset(dst);
    m.BeginStroke({40, 40});
    warp_reference::TStroke ref(m);
    // other and otherWant are used only in change 2. They take a step that dst and want do not.
    QImage want = dst.copy(), other = dst.copy(), otherWant = dst.copy();
    const int half = m.BrushSize() / 2;
    const QPoint steps[] = {{44, 41}, {49, 43}, {53, 46}, {56, 50}};
    for (int i = 0; i < 4; ++i) {
        const QPoint p = steps[i];
        if (i == 2) {
            // The corner of the next square, where the brush moves nothing.
            const QPoint corner = steps[3] - QPoint(half, half);
            // The change comes before the third step. The corner, (56, 50) − 20 = (36, 30), lies
            // outside the circle of the fourth step's square.
            switch (change) {
            case 1:
                dst.setPixel(corner, 0xFF123456u);
                want.setPixel(corner, 0xFF123456u);
                break;
            // Both the model and the reference take this step, so their fields move on together.
            // dst and want miss it, and the remaining steps must still match.
            case 2: {
                // Centred on the corner of the next square, into another
                // picture.
                const QPoint q = corner;
                m.StrokeTo(q, other);
                ref.ApplyBrush(q.x() - half, q.y() - half, otherWant);
                QCOMPARE(other, otherWant);
                break;
            }
            // A copy holds the same pixels in new memory.
            case 3: dst = dst.copy(); break;
            case 4:
                // Both go to premultiplied pixels, and the later steps must match the reference
                // drawn in that format.
                dst = dst.convertToFormat(QImage::Format_ARGB32_Premultiplied);
                want = want.convertToFormat(QImage::Format_ARGB32_Premultiplied);
                break;
            case 5:
                // dst now shares the source's pixels, and want starts again from the unwarped
                // picture. The last check needs the model's source left unchanged by the steps
                // drawn into dst.
                dst = m.SourceBitmap();
                want = m.SourceBitmap().copy();
                break;
            default: break;
            }
        }
        m.StrokeTo(p, dst);
        ref.ApplyBrush(p.x() - half, p.y() - half, want);
        QCOMPARE(FirstDifference(m.Field(), ref.Field), QString());
        QCOMPARE(FirstDifference(dst, want), QString());
    }
    // The source stays as it was, even where it was handed in as the picture.
    QCOMPARE(m.SourceBitmap(), TWarpModel(pic).SourceBitmap());
}

// QTEST_GUILESS_MAIN starts a QCoreApplication, with no window system. The moc include at the end
// is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestWarp)
#include "tst_warp.moc"
