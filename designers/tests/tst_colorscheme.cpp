// The scheme record, its picture form and the older single-shell file.

#include "designers/kvDesignerObj.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

namespace {

// Reads a fixture from the source tree's test data; a missing file stops the whole run rather than
// failing one test.
QByteArray Fixture(const char *name)
{
    QFile f(QStringLiteral(KIVO_SOURCE_DIR "/designers/tests/data/") + QLatin1String(name));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return f.readAll();
}

// Serialises the scheme into an in-memory buffer, so tests can compare exact record bytes.
QByteArray Record(const TKVColorScheme &s)
{
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    s.SaveToStream(b);
    return b.data();
}

void Load(TKVColorScheme &s, const QByteArray &bytes)
{
    QBuffer b;
    b.setData(bytes);
    b.open(QIODevice::ReadOnly);
    s.LoadFromStream(b);
}

// The pictures of the fixtures, rows from the top, as ARGB.
QImage FixtureThumbnail()
{
    // The four pixels have alpha 255, 128, 0 and 40, so a round trip must keep alpha as well as
    // colour.
    QImage i(2, 2, QImage::Format_ARGB32);
    i.setPixel(0, 0, qRgba(255, 0, 0, 255));
    i.setPixel(1, 0, qRgba(0, 255, 0, 128));
    i.setPixel(0, 1, qRgba(0, 0, 255, 0));
    i.setPixel(1, 1, qRgba(10, 20, 30, 40));
    return i;
}

// Three wide and two high, so swapped width and height, or mirrored rows, change the result.
QImage FixtureTexture()
{
    QImage i(3, 2, QImage::Format_ARGB32);
    const QRgb px[2][3] = {{qRgba(1, 2, 3, 4), qRgba(250, 251, 252, 253), qRgba(128, 64, 32, 255)},
                           {qRgba(0, 0, 0, 255), qRgba(255, 255, 255, 255), qRgba(200, 100, 50, 7)}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            i.setPixel(x, y, px[y][x]);
    return i;
}

// Sizes are compared first, then full ARGB values, so a difference in alpha alone counts.
bool SamePixels(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return false;
    return true;
}

// Record integers are little-endian; these two read and patch them in place.
int32_t Int32At(const QByteArray &b, int offset) { return qFromLittleEndian<int32_t>(b.constData() + offset); }
void SetInt32At(QByteArray &b, int offset, int32_t v) { qToLittleEndian<int32_t>(v, b.data() + offset); }

} // namespace

class TestColorScheme : public QObject {
    Q_OBJECT
private slots:
    void newSchemeRecord()
    {
        const TKVColorScheme s;
        // A fresh scheme writes 23 bytes: three 4-byte colours, the first two equal and the third
        // zero, three flag bytes of which only the last is set, and two zero picture lengths.
        QCOMPARE(Record(s), QByteArray::fromHex("FFDB1300" "FFDB1300" "00000000" "00" "00" "01" "00000000" "00000000"));
    }

    void goldenRecordReadsAndWritesBack()
    {
        const QByteArray golden = Fixture("scheme_full.rec");
        TKVColorScheme s;
        Load(s, golden);
        QCOMPARE(s.Body, TColor(0x0066CC33));
        QCOMPARE(s.Head, TColor(0x000088FF));
        QCOMPARE(s.Stripe, TColor(0x00BB00AA));
        QVERIFY(s.BodyTextured);
        QVERIFY(!s.StripesTextured);
        QVERIFY(s.ButtonsVisible);
        QVERIFY(s.Thumbnail && s.Texture);
        QVERIFY(SamePixels(*s.Thumbnail, FixtureThumbnail()));
        QVERIFY(SamePixels(*s.Texture, FixtureTexture()));
        // Writing back what was read must give the fixture byte for byte, pictures included.
        QCOMPARE(Record(s), golden);
    }

    void writtenSchemeReadsBack()
    {
        TKVColorScheme s;
        s.Body = 0x010203;
        s.Stripe = 0x0A0B0C;
        s.Head = 0x112233;
        s.StripesTextured = true;
        s.ButtonsVisible = false;
        s.SetThumbnail(FixtureThumbnail());
        s.SetTexture(FixtureTexture());
        TKVColorScheme r;
        Load(r, Record(s));
        QCOMPARE(r.Body, s.Body);
        QCOMPARE(r.Stripe, s.Stripe);
        QCOMPARE(r.Head, s.Head);
        // BodyTextured was never set, so it must read back as its default, false.
        QCOMPARE(r.BodyTextured, false);
        QCOMPARE(r.StripesTextured, true);
        QCOMPARE(r.ButtonsVisible, false);
        QVERIFY(SamePixels(*r.Thumbnail, FixtureThumbnail()));
        QVERIFY(SamePixels(*r.Texture, FixtureTexture()));
    }

    void fullSizePictureLengths()
    {
        TKVColorScheme s;
        QImage thumb(64, 64, QImage::Format_ARGB32);
        thumb.fill(qRgba(9, 8, 7, 6));
        QImage tex(256, 256, QImage::Format_ARGB32);
        tex.fill(qRgba(1, 2, 3, 255));
        s.SetThumbnail(thumb);
        s.SetTexture(tex);
        const QByteArray r = Record(s);
        // Each picture is stored as a BMP of 54 header bytes plus 4 bytes a pixel: 64 x 64 gives
        // 54 + 16384 = 16438, and 256 x 256 gives 54 + 262144 = 262198. With the 23 fixed bytes,
        // the two lengths sit at 15 and at 19 + 16438.
        QCOMPARE(r.size(), 23 + 16438 + 262198);
        QCOMPARE(Int32At(r, 15), 16438);
        // Byte 22 of a BMP is its height; a negative height means rows are stored from the top.
        QCOMPARE(Int32At(r, 19 + 22), -64);
        QCOMPARE(Int32At(r, 19 + 16438), 262198);
        QCOMPARE(Int32At(r, 23 + 16438 + 22), -256);
        QCOMPARE(r.mid(23 + 16438, 2), QByteArray("BM"));
    }

    void recordWithoutPictureKeepsTheOldOne()
    {
        TKVColorScheme s;
        s.SetThumbnail(FixtureThumbnail());
        // A record whose picture lengths are zero leaves an existing thumbnail in place; only a
        // fresh scheme ends up without pictures.
        Load(s, Record(TKVColorScheme()));
        QVERIFY(s.Thumbnail);
        QVERIFY(SamePixels(*s.Thumbnail, FixtureThumbnail()));
        TKVColorScheme fresh;
        Load(fresh, Record(TKVColorScheme()));
        QVERIFY(!fresh.Thumbnail);
        QVERIFY(!fresh.Texture);
    }

    void assignKeepsPictureWhenSourceHasNone()
    {
        TKVColorScheme dest;
        dest.SetTexture(FixtureTexture());
        TKVColorScheme src;
        src.Body = 0x123456;
        src.BodyTextured = true;
        src.ButtonsVisible = false;
        // The source has no texture, so the destination's own texture survives while colours and
        // flags are copied.
        dest.Assign(src);
        QCOMPARE(dest.Body, TColor(0x123456));
        QVERIFY(dest.BodyTextured);
        QVERIFY(!dest.ButtonsVisible);
        QVERIFY(dest.Texture);
        QVERIFY(SamePixels(*dest.Texture, FixtureTexture()));
    }

    void assignCopiesPictures()
    {
        TKVColorScheme src;
        src.SetThumbnail(FixtureThumbnail());
        TKVColorScheme dest;
        dest.Assign(src);
        QVERIFY(dest.Thumbnail);
        // Blackening the source afterwards shows that the destination holds its own pixels rather
        // than a shared image.
        src.Thumbnail->fill(Qt::black);
        QVERIFY(SamePixels(*dest.Thumbnail, FixtureThumbnail()));
    }

    void pictureRowsFromTheBottomReadUpright()
    {
        TKVColorScheme s;
        Load(s, Fixture("scheme_bottomup.rec"));
        QVERIFY(SamePixels(*s.Thumbnail, FixtureThumbnail()));
        QVERIFY(SamePixels(*s.Texture, FixtureTexture()));
        // Written again, the pictures take the stored form with rows from the top.
        QCOMPARE(Record(s), Fixture("scheme_full.rec"));
    }

    void ordinaryBmpIsRead()
    {
        TKVColorScheme s;
        Load(s, Fixture("scheme_bmp24.rec"));
        QVERIFY(s.Texture);
        QCOMPARE(s.Texture->size(), QSize(3, 2));
        const QImage expected = FixtureTexture();
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                QCOMPARE(s.Texture->pixel(x, y) & 0xFFFFFF, expected.pixel(x, y) & 0xFFFFFF);
        QVERIFY(!s.Thumbnail);
        QVERIFY(s.StripesTextured);
    }

    void truncatedRecordFailsAndChangesNothing()
    {
        const QByteArray golden = Fixture("scheme_full.rec");
        // Every prefix, from empty to one byte short, must throw EReadError, and the checks after
        // it show that a failed load changes no field: loading is all or nothing.
        for (int n = 0; n < golden.size(); ++n) {
            TKVColorScheme s;
            s.Body = 0x424242;
            try {
                Load(s, golden.left(n));
                QFAIL(qPrintable(QStringLiteral("no error at length %1").arg(n)));
            } catch (const EReadError &) {
            }
            QCOMPARE(s.Body, TColor(0x424242));
            QVERIFY(!s.Thumbnail);
            QVERIFY(!s.Texture);
        }
    }

    void damagedPicture_data()
    {
        QTest::addColumn<int>("offset"); // offset in scheme_full.rec
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("offset2"); // a second change, or -1
        QTest::addColumn<int>("value2");
        // Thumbnail length at 15, thumbnail picture from 19.
        QTest::newRow("negative length") << 15 << -1 << -1 << 0;
        QTest::newRow("most negative length") << 15 << int(INT32_MIN) << -1 << 0;
        QTest::newRow("huge length") << 15 << int(INT32_MAX) << -1 << 0;
        QTest::newRow("length past the end") << 15 << 100000 << -1 << 0;
        // Width is byte 18 of the picture and height byte 22; a width this large makes the pixel
        // byte count overrun both the bytes present and 32 bits.
        QTest::newRow("huge width") << 19 + 18 << 0x40000000 << -1 << 0;
        QTest::newRow("huge height") << 19 + 22 << -0x40000000 << -1 << 0;
        QTest::newRow("width and height beyond the bytes") << 19 + 18 << 3 << -1 << 0;
        QTest::newRow("negative width") << 19 + 18 << -2 << -1 << 0;
        QTest::newRow("zero width") << 19 + 18 << 0 << -1 << 0;
        QTest::newRow("zero height") << 19 + 22 << 0 << -1 << 0;
        QTest::newRow("most negative height") << 19 + 22 << int(INT32_MIN) << -1 << 0;
        // Byte 10 is where the pixels start: 70, the thumbnail's whole length, leaves no pixels,
        // and 20 points inside the 54-byte header.
        QTest::newRow("pixels past the end") << 19 + 10 << 70 << -1 << 0;
        QTest::newRow("pixels inside the header") << 19 + 10 << 20 << -1 << 0;
        // Byte 14 is the info header's size; 12 must be refused.
        QTest::newRow("small info header") << 19 + 14 << 12 << -1 << 0;
        QTest::newRow("not a picture") << 19 << 0x12345678 << -1 << 0;
        // The fixture's thumbnail is 54 + 2 x 2 x 4 = 70 bytes, so the texture length sits at 19 +
        // 70 and the texture's picture starts at 19 + 74.
        QTest::newRow("negative texture length") << 19 + 70 << -5 << -1 << 0;
        QTest::newRow("texture length past the end") << 19 + 70 << 83 << -1 << 0;
        QTest::newRow("texture height beyond the bytes") << 19 + 74 + 22 << -3 << -1 << 0;
        // These rows change two fields, so width times height can overflow even though each field
        // passes on its own.
        QTest::newRow("largest width and height") << 19 + 18 << int(INT32_MAX) << 19 + 22 << int(INT32_MAX);
        QTest::newRow("largest width, most negative height") << 19 + 18 << int(INT32_MAX) << 19 + 22 << -int(INT32_MAX);
    }

    void damagedPicture()
    {
        QFETCH(int, offset);
        QFETCH(int, value);
        QFETCH(int, offset2);
        QFETCH(int, value2);
        QByteArray bytes = Fixture("scheme_full.rec");
        SetInt32At(bytes, offset, value);
        if (offset2 >= 0)
            SetInt32At(bytes, offset2, value2);
        TKVColorScheme s;
        // Body stays at its default KivoYellow and no thumbnail appears, so the failed load
        // changed nothing.
        QVERIFY_THROWS_EXCEPTION(EReadError, Load(s, bytes));
        QCOMPARE(s.Body, KivoYellow);
        QVERIFY(!s.Thumbnail);
    }

    void singleShellFile()
    {
        TKVColorScheme s;
        // The older single-shell file loads into the same scheme as the golden record, as the
        // record written back shows.
        s.LoadFromFile(QStringLiteral(KIVO_SOURCE_DIR "/designers/tests/data/shell_pictures.kvx"));
        QCOMPARE(s.Body, TColor(0x0066CC33));
        QCOMPARE(s.Stripe, TColor(0x00BB00AA));
        QVERIFY(SamePixels(*s.Texture, FixtureTexture()));
        QCOMPARE(Record(s), Fixture("scheme_full.rec"));
    }

    void singleShellFileFailures()
    {
        QTemporaryDir dir;
        const QString missing = dir.filePath(QStringLiteral("none.kvx"));
        TKVColorScheme s;
        try {
            s.LoadFromFile(missing);
            QFAIL("no error");
        } catch (const EReadError &e) {
            // The error message names the file that could not be opened.
            QVERIFY(e.Message().contains(QStringLiteral("none.kvx")));
        }
        const QByteArray whole = Fixture("shell_pictures.kvx");
        const QString cut = dir.filePath(QStringLiteral("cut.kvx"));
        // The file is cut at 0, 3, 4 and 20 bytes and at one byte short of whole; the same scheme
        // is reused, and every failure must leave it as fresh.
        for (int n : {0, 3, 4, 20, int(whole.size()) - 1}) {
            QFile f(cut);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(whole.left(n));
            f.close();
            QVERIFY_THROWS_EXCEPTION(EReadError, s.LoadFromFile(cut));
            QCOMPARE(s.Body, KivoYellow);
            QVERIFY(!s.Texture);
        }
    }
};

QTEST_GUILESS_MAIN(TestColorScheme)
#include "tst_colorscheme.moc"
