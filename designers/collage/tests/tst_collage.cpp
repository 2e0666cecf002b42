// The collage model: its squares and their records, copy, exchange and
// clear, and the pixel work on a collage picture: square geometry, colour
// fills, a stretched picture, copied and swapped squares and rendered text.

#include "designers/collage/Collage.h"

#include <QFont>
#include <QtTest>

using namespace collage;

namespace {

// A square record with every field set, so a copy shows each one.
TSquare Filled(int n)
{
    TSquare s;
    s.PictureName = QStringLiteral("pic%1.jpg").arg(n);
    s.Text = QStringLiteral("text %1").arg(n);
    s.FontName = QStringLiteral("Comic Sans MS");
    s.FontSize = 30 + n;
    s.FontStyle = fsBold | fsItalic;
    // Adding n to each field keeps records built from different n distinct.
    s.TextColor = 0x0000FFu + uint32_t(n);
    s.BackColor = 0xFF112233u + uint32_t(n);
    return s;
}

// Every pixel different, so copies show where they came from.
QImage Pattern(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(x % 256, y % 256, (x / 256) * 40 + (y / 256) * 7));
    return img;
}

// Pixels not of the background colour, and their bounding box.
struct TInk {
    int Count = 0;
    QRect Box;
    QRgb Darkest = 0xFFFFFFFFu;
};

TInk Ink(const QImage &img, QRgb background)
{
    TInk ink;
    // The start value is above the largest sum, 765, so the first ink pixel always sets Darkest.
    int darkest = 3 * 255 + 1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y);
            // Only exact matches count as background, so antialiased edge pixels count as ink.
            if (p == background)
                continue;
            ++ink.Count;
            ink.Box |= QRect(x, y, 1, 1);
            // The darkest pixel is the one with the smallest sum of its three channels.
            const int sum = qRed(p) + qGreen(p) + qBlue(p);
            if (sum < darkest) {
                darkest = sum;
                ink.Darkest = p;
            }
        }
    return ink;
}

TSquare TextSquare(const QString &text, int size, TFontStyles style)
{
    TSquare s;
    s.Text = text;
    // Arial is substituted in initTestCase. The white background matches the background that Ink
    // compares against in the text checks.
    s.FontName = QStringLiteral("Arial");
    s.FontSize = size;
    s.FontStyle = style;
    s.TextColor = 0x000080u; // dark red
    s.BackColor = 0xFFFFFFFFu;
    return s;
}

} // namespace

class TestCollage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void freshSquare();
    void create_data();
    void create();
    void getSquareOutOfRange();
    void exchange();
    void exchangeOutOfRange();
    void copySquare();
    void copySquareOutOfRange();
    void setPictureName();
    void clearSquareKeepsStyleAndColour();
    void textStyle_data();
    void textStyle();
    void squareRect_data();
    void squareRect();
    void fillSquare();
    void fillIsOpaque();
    void drawIntoSquare();
    void drawTransparentShowsUnder();
    void copySquarePixels();
    void swapSquarePixels();
    void swapWithItselfChangesNothing();
    void renderTextBackgroundAndColour();
    void renderTextCentred();
    void renderTextEmSize();
    void renderTextStyles();
    void renderTextLinesAndWrap();
};

void TestCollage::initTestCase()
{
    QFont::insertSubstitution(QStringLiteral("Comic Sans MS"), QStringLiteral("Comic Neue"));
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
}

void TestCollage::freshSquare()
{
    const TSquare s;
    QVERIFY(s.PictureName.isEmpty());
    QVERIFY(s.Text.isEmpty());
    QCOMPARE(s.FontName, QString("arial"));
    QCOMPARE(s.FontSize, 16);
    QCOMPARE(s.FontStyle, TFontStyles(0));
    QCOMPARE(s.TextColor, 0u);
    QCOMPARE(s.BackColor, 0xFFFFFFFFu);
}

void TestCollage::create_data()
{
    QTest::addColumn<int>("cols");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("fontSize");
    QTest::addColumn<int>("count");
    QTest::newRow("2 x 2 new collage") << 2 << 2 << 51 << 4;
    QTest::newRow("6 x 6") << 6 << 6 << 51 << 36;
    QTest::newRow("4 x 3 of 250-pixel squares") << 4 << 3 << 25 << 12;
    QTest::newRow("1 x 1") << 1 << 1 << 16 << 1;
    // Zero or negative sizes give a collage with no squares.
    QTest::newRow("no columns") << 0 << 3 << 16 << 0;
    QTest::newRow("negative rows") << 3 << -2 << 16 << 0;
}

void TestCollage::create()
{
    QFETCH(int, cols);
    QFETCH(int, rows);
    QFETCH(int, fontSize);
    QFETCH(int, count);
    const TCollage c(cols, rows, fontSize);
    QCOMPARE(c.Count(), count);
    for (const auto &s : c.Squares) {
        // Every square takes the font size passed in, not the default of 16.
        QCOMPARE(s->FontSize, fontSize);
        QCOMPARE(s->FontName, QString("arial"));
        QCOMPARE(s->BackColor, 0xFFFFFFFFu);
    }
    // Every square is its own record.
    for (int i = 0; i + 1 < c.Count(); ++i)
        QVERIFY(c.GetSquare(i) != c.GetSquare(i + 1));
}

void TestCollage::getSquareOutOfRange()
{
    const TCollage c(2, 3, 16);
    QVERIFY(c.GetSquare(0));
    // A 2 × 3 collage has six squares, 0 to 5; IndexOf(1, 2) = 2 × 2 + 1 = 5, the last one.
    QVERIFY(c.GetSquare(5));
    QVERIFY(!c.GetSquare(6));
    QVERIFY(!c.GetSquare(-1));
    QCOMPARE(c.IndexOf(1, 2), 5);
}

void TestCollage::exchange()
{
    TCollage c(3, 2, 16);
    TSquare *a = c.GetSquare(1), *b = c.GetSquare(4);
    a->Text = QStringLiteral("a");
    // Exchange moves the records themselves, so the pointers taken earlier swap places.
    c.Exchange(1, 4);
    QCOMPARE(c.GetSquare(1), b);
    QCOMPARE(c.GetSquare(4), a);
    QCOMPARE(c.GetSquare(4)->Text, QString("a"));
    // Exchanging a square with itself leaves the count unchanged.
    c.Exchange(2, 2);
    QCOMPARE(c.Count(), 6);
}

void TestCollage::exchangeOutOfRange()
{
    TCollage c(2, 2, 16);
    TSquare *first = c.GetSquare(0);
    // Index 4 is one past the end of a 2 × 2 collage, and -1 is below the start.
    c.Exchange(0, 4);
    c.Exchange(-1, 0);
    QCOMPARE(c.GetSquare(0), first);
    QCOMPARE(c.Count(), 4);
}

void TestCollage::copySquare()
{
    TCollage c(2, 2, 16);
    c.GetSquare(0)->Assign(Filled(1));
    c.CopySquare(0, 3);
    const TSquare *s = c.GetSquare(3), expected = Filled(1);
    QCOMPARE(s->PictureName, expected.PictureName);
    QCOMPARE(s->Text, expected.Text);
    QCOMPARE(s->FontName, expected.FontName);
    QCOMPARE(s->FontSize, expected.FontSize);
    QCOMPARE(s->FontStyle, expected.FontStyle);
    QCOMPARE(s->TextColor, expected.TextColor);
    QCOMPARE(s->BackColor, expected.BackColor);
    // A copy, not a shared record.
    QVERIFY(c.GetSquare(3) != c.GetSquare(0));
    // Changing the source afterwards leaves the copy as it was.
    c.GetSquare(0)->Text = QStringLiteral("changed");
    QCOMPARE(c.GetSquare(3)->Text, expected.Text);
}

void TestCollage::copySquareOutOfRange()
{
    TCollage c(2, 2, 16);
    c.GetSquare(1)->Text = QStringLiteral("kept");
    // First an invalid source, then an invalid destination; neither touches square 1.
    c.CopySquare(7, 1);
    c.CopySquare(1, -3);
    QCOMPARE(c.GetSquare(1)->Text, QString("kept"));
}

void TestCollage::setPictureName()
{
    TCollage c(2, 2, 16);
    c.SetPictureName(2, QStringLiteral("/a/b.jpg"));
    QCOMPARE(c.GetSquare(2)->PictureName, QString("/a/b.jpg"));
    // Names for indices out of range are dropped without effect.
    c.SetPictureName(4, QStringLiteral("x"));
    c.SetPictureName(-1, QStringLiteral("x"));
    for (int i : {0, 1, 3})
        QVERIFY(c.GetSquare(i)->PictureName.isEmpty());
}

void TestCollage::clearSquareKeepsStyleAndColour()
{
    TCollage c(2, 2, 51);
    c.GetSquare(1)->Assign(Filled(2));
    c.ClearSquare(1, 0xFF00FF00u);
    const TSquare *s = c.GetSquare(1);
    QVERIFY(s->PictureName.isEmpty());
    QVERIFY(s->Text.isEmpty());
    QCOMPARE(s->FontName, QString("arial"));
    // The size returns to 16, not to the collage's 51.
    QCOMPARE(s->FontSize, 16);
    QCOMPARE(s->BackColor, 0xFF00FF00u);
    QCOMPARE(s->FontStyle, TFontStyles(fsBold | fsItalic));
    QCOMPARE(s->TextColor, Filled(2).TextColor);
    // Clearing out of range leaves the other squares alone, so square 0 keeps 51.
    c.ClearSquare(4, 0);
    c.ClearSquare(-1, 0);
    QCOMPARE(c.GetSquare(0)->FontSize, 51);
}

void TestCollage::textStyle_data()
{
    QTest::addColumn<int>("styles");
    QTest::addColumn<int>("style");
    QTest::newRow("none") << 0 << 0;
    QTest::newRow("bold") << int(fsBold) << 1;
    QTest::newRow("italic") << int(fsItalic) << 2;
    QTest::newRow("bold italic") << int(fsBold | fsItalic) << 3;
    // Bold with underline is not exactly bold, so it renders regular.
    QTest::newRow("bold underline") << int(fsBold | fsUnderline) << 0;
    QTest::newRow("underline") << int(fsUnderline) << 0;
    QTest::newRow("all") << int(fsBold | fsItalic | fsUnderline | fsStrikeOut) << 0;
}

void TestCollage::textStyle()
{
    QFETCH(int, styles);
    QFETCH(int, style);
    QCOMPARE(TextStyleOf(TFontStyles(styles)), style);
}

void TestCollage::squareRect_data()
{
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("size");
    QTest::addColumn<QRect>("rect");
    QTest::newRow("top left") << 0 << 0 << 512 << QRect(0, 0, 512, 512);
    QTest::newRow("(1, 0)") << 1 << 0 << 512 << QRect(512, 0, 512, 512);
    QTest::newRow("(3, 2) of 250") << 3 << 2 << 250 << QRect(750, 500, 250, 250);
    QTest::newRow("(5, 5) of 512") << 5 << 5 << 512 << QRect(2560, 2560, 512, 512);
}

void TestCollage::squareRect()
{
    QFETCH(int, col);
    QFETCH(int, row);
    QFETCH(int, size);
    QFETCH(QRect, rect);
    const QRect r = SquareRect(col, row, size);
    QCOMPARE(r, rect);
    // Last pixel inside: (c + 1) × size − 1.
    QCOMPARE(r.right(), (col + 1) * size - 1);
    // For example, (3, 2) of 250 ends at 999 and 749.
    QCOMPARE(r.bottom(), (row + 1) * size - 1);
}

void TestCollage::fillSquare()
{
    QImage pic(1024, 1024, QImage::Format_ARGB32);
    pic.fill(0xFFFFFFFFu);
    // Square (1, 0) of 512 covers x 512..1023 and y 0..511; its corners are checked, and so are
    // the pixels just outside it.
    FillSquarePixels(pic, SquareRect(1, 0, 512), 0xFF0000FFu);
    QCOMPARE(pic.pixel(512, 0), 0xFF0000FFu);
    QCOMPARE(pic.pixel(1023, 511), 0xFF0000FFu);
    QCOMPARE(pic.pixel(511, 0), 0xFFFFFFFFu);
    QCOMPARE(pic.pixel(512, 512), 0xFFFFFFFFu);
    QCOMPARE(pic.pixel(0, 0), 0xFFFFFFFFu);
}

void TestCollage::fillIsOpaque()
{
    QImage pic(100, 100, QImage::Format_ARGB32);
    pic.fill(0xFFFFFFFFu);
    // A colour with zero alpha is still painted opaque.
    FillSquarePixels(pic, QRect(0, 0, 50, 50), 0x00FF8040u);
    QCOMPARE(pic.pixel(10, 10), 0xFFFF8040u);
}

void TestCollage::drawIntoSquare()
{
    // Left half red, right half blue, 300 × 300: stretched into a 512 square.
    QImage src(300, 300, QImage::Format_ARGB32);
    // The 300-pixel source is stretched by about 1.7, so x = 512 + 100 maps near source x 59 (red)
    // and 512 + 400 near 234 (blue).
    src.fill(0xFFFF0000u);
    for (int y = 0; y < 300; ++y)
        for (int x = 150; x < 300; ++x)
            src.setPixel(x, y, 0xFF0000FFu);
    QImage pic(1024, 512, QImage::Format_ARGB32);
    pic.fill(0xFF00FF00u);
    DrawIntoSquare(pic, SquareRect(1, 0, 512), src, 0xFFFFFFFFu);
    QCOMPARE(pic.pixel(512 + 100, 256), 0xFFFF0000u);
    QCOMPARE(pic.pixel(512 + 400, 256), 0xFF0000FFu);
    QCOMPARE(pic.pixel(512, 0), 0xFFFF0000u);
    QCOMPARE(pic.pixel(1023, 511), 0xFF0000FFu);
    // The other square is untouched.
    QCOMPARE(pic.pixel(511, 256), 0xFF00FF00u);
}

void TestCollage::drawTransparentShowsUnder()
{
    QImage src(64, 64, QImage::Format_ARGB32);
    // The left half is opaque black and the right half fully transparent, so the right side must
    // show the white under colour.
    src.fill(0u);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 32; ++x)
            src.setPixel(x, y, 0xFF000000u);
    QImage pic(128, 128, QImage::Format_ARGB32);
    pic.fill(0xFF123456u);
    DrawIntoSquare(pic, QRect(0, 0, 128, 128), src, 0xFFFFFFFFu);
    QCOMPARE(pic.pixel(10, 64), 0xFF000000u);
    QCOMPARE(pic.pixel(120, 64), 0xFFFFFFFFu);
}

void TestCollage::copySquarePixels()
{
    const QImage original = Pattern(768, 512);
    QImage pic = original;
    // Square (0, 0) of 256 is copied to square (2, 1). The source and a square not involved are
    // both checked as unchanged.
    CopySquarePixels(pic, SquareRect(0, 0, 256), SquareRect(2, 1, 256));
    QCOMPARE(pic.copy(SquareRect(2, 1, 256)), original.copy(SquareRect(0, 0, 256)));
    QCOMPARE(pic.copy(SquareRect(0, 0, 256)), original.copy(SquareRect(0, 0, 256)));
    QCOMPARE(pic.copy(SquareRect(1, 1, 256)), original.copy(SquareRect(1, 1, 256)));
}

void TestCollage::swapSquarePixels()
{
    const QImage original = Pattern(768, 512);
    QImage pic = original;
    SwapSquarePixels(pic, SquareRect(0, 0, 256), SquareRect(2, 1, 256));
    QCOMPARE(pic.copy(SquareRect(2, 1, 256)), original.copy(SquareRect(0, 0, 256)));
    QCOMPARE(pic.copy(SquareRect(0, 0, 256)), original.copy(SquareRect(2, 1, 256)));
    // Square (1, 0) is not involved in the swap and keeps its pixels.
    QCOMPARE(pic.copy(SquareRect(1, 0, 256)), original.copy(SquareRect(1, 0, 256)));
}

void TestCollage::swapWithItselfChangesNothing()
{
    const QImage original = Pattern(512, 512);
    QImage pic = original;
    // Swapping or copying a square onto itself is a no-op.
    SwapSquarePixels(pic, SquareRect(1, 1, 256), SquareRect(1, 1, 256));
    CopySquarePixels(pic, SquareRect(1, 1, 256), SquareRect(1, 1, 256));
    // A square that reaches past the picture is never read or written.
    SwapSquarePixels(pic, SquareRect(0, 0, 256), SquareRect(2, 0, 256));
    // In a 512-wide picture, SquareRect(2, 0, 256) starts at x 512, which is outside the picture.
    CopySquarePixels(pic, SquareRect(2, 0, 256), SquareRect(0, 0, 256));
    QCOMPARE(pic, original);
}

void TestCollage::renderTextBackgroundAndColour()
{
    TSquare s = TextSquare(QStringLiteral("Hello"), 48, 0);
    // An opaque yellow background is used so the background can be told apart from the ink.
    s.BackColor = 0xFFFFFF00u;
    const QImage img = RenderText(s, 512);
    QCOMPARE(img.size(), QSize(512, 512));
    QCOMPARE(img.pixel(0, 0), 0xFFFFFF00u);
    QCOMPARE(img.pixel(511, 511), 0xFFFFFF00u);
    const TInk ink = Ink(img, 0xFFFFFF00u);
    // More than 200 pixels differ from the background.
    QVERIFY(ink.Count > 200);
    // The text colour is a Windows colour: 0x000080 is dark red.
    QCOMPARE(ink.Darkest, 0xFF800000u);
}

void TestCollage::renderTextCentred()
{
    const QImage img = RenderText(TextSquare(QStringLiteral("HHHH"), 48, 0), 512);
    const QRect box = Ink(img, 0xFFFFFFFFu).Box;
    // The box centre must be within 4 pixels of 256 horizontally and within 12 vertically.
    QVERIFY2(std::abs(box.center().x() - 256) <= 4, qPrintable(QString::number(box.center().x())));
    QVERIFY2(std::abs(box.center().y() - 256) <= 12, qPrintable(QString::number(box.center().y())));
}

void TestCollage::renderTextEmSize()
{
    // A 48-pixel em: capitals about 0.7 em high.
    const QRect box48 = Ink(RenderText(TextSquare(QStringLiteral("H"), 48, 0), 512), 0xFFFFFFFFu).Box;
    // 48 × 0.7 ≈ 34, which lies within 30..40.
    QVERIFY2(box48.height() >= 30 && box48.height() <= 40, qPrintable(QString::number(box48.height())));
    const QRect box96 = Ink(RenderText(TextSquare(QStringLiteral("H"), 96, 0), 512), 0xFFFFFFFFu).Box;
    // Doubling the em roughly doubles the capital height, within 3 pixels.
    QVERIFY(std::abs(box96.height() - 2 * box48.height()) <= 3);
    // A size beyond the size box still renders at that size.
    const QRect box150 = Ink(RenderText(TextSquare(QStringLiteral("H"), 150, 0), 1500), 0xFFFFFFFFu).Box;
    // 150 × 0.7 = 105, inside 95..125 on a 1500-pixel square.
    QVERIFY(box150.height() >= 95 && box150.height() <= 125);
}

void TestCollage::renderTextStyles()
{
    const QString t = QStringLiteral("Kivo mat");
    const QImage regular = RenderText(TextSquare(t, 60, 0), 512);
    const QImage bold = RenderText(TextSquare(t, 60, fsBold), 512);
    const QImage italic = RenderText(TextSquare(t, 60, fsItalic), 512);
    const QImage boldItalic = RenderText(TextSquare(t, 60, fsBold | fsItalic), 512);
    const QImage boldUnderline = RenderText(TextSquare(t, 60, fsBold | fsUnderline), 512);
    const int r = Ink(regular, 0xFFFFFFFFu).Count, b = Ink(bold, 0xFFFFFFFFu).Count,
              i = Ink(italic, 0xFFFFFFFFu).Count, bi = Ink(boldItalic, 0xFFFFFFFFu).Count;
    // Bold must lay down over 5/4 of the regular ink, and bold italic over 5/4 of italic.
    QVERIFY2(b > r * 5 / 4, qPrintable(QStringLiteral("%1 %2").arg(b).arg(r)));
    QVERIFY(bi > i * 5 / 4);
    QVERIFY(regular != italic);
    QVERIFY(bold != boldItalic);
    // Italic changes the pixels but keeps the ink count within a fifth of regular.
    QVERIFY(std::abs(i - r) < r / 5);
    // Any other set of styles renders regular.
    QCOMPARE(boldUnderline, regular);
}

void TestCollage::renderTextLinesAndWrap()
{
    const QRect one = Ink(RenderText(TextSquare(QStringLiteral("HH"), 48, 0), 512), 0xFFFFFFFFu).Box;
    const QRect two = Ink(RenderText(TextSquare(QStringLiteral("HH\nHH"), 48, 0), 512), 0xFFFFFFFFu).Box;
    // The box for two lines is taller than twice one line's box, because the gap between the lines
    // is included.
    QVERIFY(two.height() > 2 * one.height());
    // Both lines are "HH" and centred, so the width is unchanged.
    QCOMPARE(two.width(), one.width());
    // Words that do not fit on one line wrap inside the square.
    const QString longText = QStringLiteral("one two three four five six seven eight nine ten");
    const QRect wrapped = Ink(RenderText(TextSquare(longText, 48, 0), 512), 0xFFFFFFFFu).Box;
    // The wrapped text stays inside the square and spans more than three lines' height.
    QVERIFY(wrapped.left() >= 0 && wrapped.right() < 512);
    QVERIFY(wrapped.height() > 3 * one.height());
}

QTEST_MAIN(TestCollage)
#include "tst_collage.moc"
