// The scheme record, its picture form and the older single-shell file.

#include "designers/shells/kvDesignerObj.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <sys/stat.h>

namespace {

// Reads a file from the test data folder under the source tree. A missing file stops the whole run
// through qFatal, so it is not reported as a single failed test.
QByteArray Fixture(const char *name)
{
    QFile f(QStringLiteral(KIVO_SOURCE_DIR "/designers/shells/tests/data/") + QLatin1String(name));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return f.readAll();
}

// Serialises a scheme into an in-memory buffer and returns the raw bytes. The tests compare these
// bytes exactly against fixtures and hand-built layouts.
QByteArray Record(const TKVColorScheme &s)
{
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    s.SaveToStream(b);
    return b.data();
}

// Passes the bytes to LoadFromStream through a read-only buffer. Any EReadError from
// LoadFromStream reaches the caller, and the truncation and damage tests depend on that.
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
    QImage i(2, 2, QImage::Format_ARGB32);
    // The four pixels have alpha 255, 128, 0 and 40. A round trip that drops alpha or loses the
    // colour under zero alpha therefore fails SamePixels.
    i.setPixel(0, 0, qRgba(255, 0, 0, 255));
    i.setPixel(1, 0, qRgba(0, 255, 0, 128));
    i.setPixel(0, 1, qRgba(0, 0, 255, 0));
    i.setPixel(1, 1, qRgba(10, 20, 30, 40));
    return i;
}

QImage FixtureTexture()
{
    QImage i(3, 2, QImage::Format_ARGB32);
    // The array is indexed [y][x], so the first brace row is the top row. The width of 3 makes the
    // picture non-square.
    const QRgb px[2][3] = {{qRgba(1, 2, 3, 4), qRgba(250, 251, 252, 253), qRgba(128, 64, 32, 255)},
                           {qRgba(0, 0, 0, 255), qRgba(255, 255, 255, 255), qRgba(200, 100, 50, 7)}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            i.setPixel(x, y, px[y][x]);
    return i;
}

// Compares the QRgb values returned by pixel(). Two images of different formats are equal here
// when every pixel's ARGB value matches. A size mismatch returns false before any pixel is read.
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

// Reads or writes a little-endian 32-bit value at a byte offset with no bounds check. The caller
// must keep offset + 4 inside the array.
int32_t Int32At(const QByteArray &b, int offset) { return qFromLittleEndian<int32_t>(b.constData() + offset); }
void SetInt32At(QByteArray &b, int offset, int32_t v) { qToLittleEndian<int32_t>(v, b.data() + offset); }

} // namespace

class TestColorScheme : public QObject {
    Q_OBJECT
private slots:
    void newSchemeRecord()
    {
        const TKVColorScheme s;
        // The default record is 23 bytes: three 4-byte colours, three 1-byte flags with only the
        // third set, then two zero 4-byte picture lengths for no thumbnail and no texture.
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
        // Writing the loaded scheme must give back the fixture byte for byte, so saving has to
        // reproduce the exact picture encoding as well as the fields.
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
        // BodyTextured is never set on s, so reading false back shows its default is false and
        // survives the round trip.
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
        // Each picture is stored as a 54-byte BMP header plus 4 bytes per pixel. The thumbnail is
        // 54 + 64*64*4 = 16438 and the texture 54 + 256*256*4 = 262198. The 23-byte header holds
        // 15 bytes of fields plus two length words, at 15 and at 19 + 16438.
        QCOMPARE(r.size(), 23 + 16438 + 262198);
        QCOMPARE(Int32At(r, 15), 16438);
        // Offset 22 in a BMP is the height field. The negative value means the rows are stored
        // from the top, as the record always writes them.
        QCOMPARE(Int32At(r, 19 + 22), -64);
        QCOMPARE(Int32At(r, 19 + 16438), 262198);
        QCOMPARE(Int32At(r, 23 + 16438 + 22), -256);
        QCOMPARE(r.mid(23 + 16438, 2), QByteArray("BM"));
    }

    void recordWithoutPictureKeepsTheOldOne()
    {
        TKVColorScheme s;
        s.SetThumbnail(FixtureThumbnail());
        // The default record carries zero picture lengths. A zero length therefore means no
        // picture in the record and leaves an existing picture as it was; it does not clear it.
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
        // Assign copies colours and flags. A picture the source lacks is kept in the destination
        // and not reset.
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
        // Blackening the source after Assign must not change the destination, so Assign copies the
        // pixels rather than sharing the image.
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
        // Every prefix shorter than the whole record, from 0 bytes up, must throw. Each pass
        // starts from a fresh scheme, so a partial load that left any field or picture behind
        // would be caught.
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

    // Offsets refer to scheme_full.rec. Its thumbnail is 2x2 at 4 bytes per pixel, so its BMP is
    // 54 + 16 = 70 bytes. The texture length is therefore at 19 + 70 and the texture BMP starts at
    // 19 + 74. Within a BMP, 10 is the pixel offset, 14 the info header size, 18 the width and 22
    // the height.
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
        QTest::newRow("huge width") << 19 + 18 << 0x40000000 << -1 << 0;
        QTest::newRow("huge height") << 19 + 22 << -0x40000000 << -1 << 0;
        // A width of 3 with height 2 needs 3*2*4 = 24 pixel bytes, but the thumbnail carries only
        // 16.
        QTest::newRow("width and height beyond the bytes") << 19 + 18 << 3 << -1 << 0;
        QTest::newRow("negative width") << 19 + 18 << -2 << -1 << 0;
        QTest::newRow("zero width") << 19 + 18 << 0 << -1 << 0;
        QTest::newRow("zero height") << 19 + 22 << 0 << -1 << 0;
        QTest::newRow("most negative height") << 19 + 22 << int(INT32_MIN) << -1 << 0;
        // A pixel offset of 70 equals the whole thumbnail BMP length, so the pixels would start at
        // its end. A value of 20 would place them inside the 54-byte header.
        QTest::newRow("pixels past the end") << 19 + 10 << 70 << -1 << 0;
        QTest::newRow("pixels inside the header") << 19 + 10 << 20 << -1 << 0;
        QTest::newRow("small info header") << 19 + 14 << 12 << -1 << 0;
        QTest::newRow("not a picture") << 19 << 0x12345678 << -1 << 0;
        QTest::newRow("negative texture length") << 19 + 70 << -5 << -1 << 0;
        // After the 93 bytes before it, the file holds 78 texture bytes (54 + 3*2*4), so 83
        // reaches past the end.
        QTest::newRow("texture length past the end") << 19 + 70 << 83 << -1 << 0;
        QTest::newRow("texture height beyond the bytes") << 19 + 74 + 22 << -3 << -1 << 0;
        QTest::newRow("largest info header") << 19 + 14 << int(INT32_MAX) << -1 << 0;
        // Adding this size to the 14-byte file header goes past INT32_MAX. The last two rows make
        // width times height overflow 32 bits.
        QTest::newRow("info header reaching past 2 GiB") << 19 + 14 << int(INT32_MAX) - 10 << -1 << 0;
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
        // A second change is applied only when offset2 is not negative. After the expected throw,
        // the scheme must still hold its defaults.
        SetInt32At(bytes, offset, value);
        if (offset2 >= 0)
            SetInt32At(bytes, offset2, value2);
        TKVColorScheme s;
        QVERIFY_THROWS_EXCEPTION(EReadError, Load(s, bytes));
        QCOMPARE(s.Body, KivoYellow);
        QVERIFY(!s.Thumbnail);
    }

    // Pictures whose header declares far more pixels than a shell holds or
    // than the file's bytes carry are refused before anything is decoded.
    void oversizedPictures_data()
    {
        QTest::addColumn<QByteArray>("picture");
        QTest::addColumn<bool>("reads");
        // Builds a minimal BMP: a 14-byte file header, a 40-byte info header, a palette of 2^bpp
        // four-byte entries when bpp <= 8, then pixelBytes zero bytes. For example, 1-bit gives an
        // 8-byte palette with pixels from 62, so 4 pixel bytes make the 66 bytes in the first
        // row's name.
        const auto bmp = [](int32_t w, int32_t h, int16_t bpp, int32_t compression, int pixelBytes) {
            const int palette = bpp <= 8 ? (1 << bpp) * 4 : 0;
            QByteArray b(54 + palette + pixelBytes, '\0');
            b[0] = 'B';
            b[1] = 'M';
            SetInt32At(b, 2, int32_t(b.size()));
            SetInt32At(b, 10, 54 + palette);
            SetInt32At(b, 14, 40);
            SetInt32At(b, 18, w);
            SetInt32At(b, 22, h);
            qToLittleEndian<int16_t>(1, b.data() + 26);
            qToLittleEndian<int16_t>(bpp, b.data() + 28);
            SetInt32At(b, 30, compression);
            // Sets only the first byte of each palette entry, to its offset, so the entries differ
            // from one another.
            for (int i = 0; i < palette; i += 4)
                b[54 + i] = char(i);
            return b;
        };
        QTest::newRow("1-bit, 16777216 x 1 in 66 bytes") << bmp(16777216, 1, 1, 0, 4) << false;
        QTest::newRow("1-bit, 4096 x 4096 in a few bytes") << bmp(4096, 4096, 1, 0, 8) << false;
        QTest::newRow("8-bit run-length, 16777216 x 1") << bmp(16777216, 1, 8, 1, 4) << false;
        // A 24-bit row of 64 pixels is 192 bytes, already a multiple of 4. The full picture needs
        // 64 rows but only 10 are given.
        QTest::newRow("24-bit rows missing") << bmp(64, 64, 24, 0, 64 * 3 * 10) << false;
        QTest::newRow("32-bit, wider than any shell picture") << bmp(4096, 1, 32, 0, 4096 * 4) << false;
        QTest::newRow("32-bit, 256 x 256 texture") << bmp(256, -256, 32, 0, 256 * 256 * 4) << true;
        QTest::newRow("24-bit, 64 x 64 thumbnail") << bmp(64, 64, 24, 0, 64 * 3 * 64) << true;
        // A 1-bit row of 64 pixels is 8 bytes, a multiple of 4, so 8 * 64 bytes is the complete
        // picture.
        QTest::newRow("1-bit, 64 x 64 complete") << bmp(64, 64, 1, 0, 8 * 64) << true;
    }

    void oversizedPictures()
    {
        QFETCH(QByteArray, picture);
        QFETCH(bool, reads);
        if (reads) {
            // DecodeSchemePicture either returns an image or throws EReadError. It is tested here
            // without a record around it.
            const QImage image = DecodeSchemePicture(picture);
            QVERIFY(!image.isNull());
        } else {
            QVERIFY_THROWS_EXCEPTION(EReadError, DecodeSchemePicture(picture));
        }
    }

    // A shell file that is a named pipe or a folder is refused at once.
    void singleShellFileMustBeARegularFile()
    {
        QTemporaryDir dir;
        const QString pipe = dir.filePath(QStringLiteral("pipe.kvx"));
        // mkfifo is POSIX, so this test needs a system that has named pipes.
        QCOMPARE(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        const QString folder = dir.filePath(QStringLiteral("folder.kvx"));
        QVERIFY(QDir().mkdir(folder));
        for (const QString &path : {pipe, folder}) {
            TKVColorScheme s;
            try {
                s.LoadFromFile(path);
                QFAIL("read something that is no file");
            } catch (const EReadError &e) {
                // The error text must name the path in native separators, so the user can see
                // which file was refused.
                QVERIFY2(e.Message().contains(QDir::toNativeSeparators(path)), qPrintable(e.Message()));
            }
            TKVGallery g;
            QVERIFY_THROWS_EXCEPTION(EReadError, g.LoadFromFile(path));
        }
    }

    void singleShellFile()
    {
        TKVColorScheme s;
        s.LoadFromFile(QStringLiteral(KIVO_SOURCE_DIR "/designers/shells/tests/data/shell_pictures.kvx"));
        QCOMPARE(s.Body, TColor(0x0066CC33));
        QCOMPARE(s.Stripe, TColor(0x00BB00AA));
        QVERIFY(SamePixels(*s.Texture, FixtureTexture()));
        // The older single-shell file must give the same scheme content as the golden record, down
        // to the bytes it writes back.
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
            QVERIFY(e.Message().contains(QStringLiteral("none.kvx")));
        }
        const QByteArray whole = Fixture("shell_pictures.kvx");
        const QString cut = dir.filePath(QStringLiteral("cut.kvx"));
        // The same scheme s is reused for every cut length. Each failed load must leave it at its
        // defaults, including when a previous iteration also failed.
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
