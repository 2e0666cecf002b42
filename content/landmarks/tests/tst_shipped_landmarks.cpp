// The shipped landmarks: the generated list reads back record by record, every
// picture it names exists, identities and categories are in their ranges, and
// the arrow thumbnails are there.

#include "content/landmarks/LandmarkListWriter.h"
#include "content/landmarks/LandmarkTable.h"

#include "common/model/uKVStream.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QSet>
#include <QtTest>

#include "common/model/uLandmark.h"
#include "common/library/uObjectLibrary.h"
#include "platform/scene/kivo_scene.h"

namespace {

// The tests read the files the generator wrote into this folder, so those files must already be
// there.
const QString ProgramDir = QStringLiteral(KIVO_PROGRAM_DIR);

// Holds one record's fields in the order the file stores them.
struct TReadLandmark {
    int32_t Id = 0;
    uint8_t Kind = 0;
    QString Name, Picture, Extra;
};

// Reads a landmark list with the bounded stream reader, field by field.
std::vector<TReadLandmark> ReadList(QIODevice &device)
{
    TStreamReader r(device);
    // A record is at least 4 + 1 + 3 × 4 bytes.
    const int32_t count = r.ReadCount(17);
    std::vector<TReadLandmark> list;
    for (int32_t i = 0; i < count; ++i) {
        TReadLandmark lm;
        lm.Id = r.ReadInt32();
        lm.Kind = r.ReadByte();
        lm.Name = r.ReadString();
        lm.Picture = r.ReadString();
        lm.Extra = r.ReadString();
        list.push_back(lm);
    }
    return list;
}

} // namespace

class TestShippedLandmarks : public QObject {
    Q_OBJECT
private slots:
    void writerBytes()
    {
        // One record in the exact layout: count, id, kind, three strings.
        const std::vector<TLandmarkSource> one = {{41, 2, "Ab", "🐤"}};
        QBuffer buf;
        buf.open(QIODevice::WriteOnly);
        WriteLandmarkList(buf, one);
        QByteArray expected;
        expected += QByteArray::fromHex("01000000");         // count
        expected += QByteArray::fromHex("29000000");         // id 41
        expected += QByteArray::fromHex("02");               // kind
        // A string is a 32-bit little-endian count of UTF-16 code units followed by those units,
        // little-endian. "Ab" becomes 02000000 41 00 62 00.
        expected += QByteArray::fromHex("02000000") + QByteArray("A\0b\0", 4);
        // LandmarkPictureName is expected to give this name for id 41 and name "Ab". It has twelve
        // characters, hence the count 0x0c.
        const QByteArray pic = QStringLiteral("lm041-ab.png").toUtf8();
        expected += QByteArray::fromHex("0c000000");
        // The name is plain ASCII, so each byte followed by a zero byte is its UTF-16
        // little-endian form.
        for (char c : pic)
            expected += QByteArray(1, c) + QByteArray(1, '\0');
        expected += QByteArray::fromHex("00000000");         // empty extra
        // Comparing hex strings shows any mismatch as readable text.
        QCOMPARE(buf.data().toHex(), expected.toHex());
    }

    void listReadsBack()
    {
        QFile f(ProgramDir + "/landmarks/landmarks.ldmk");
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName()));
        const auto list = ReadList(f);
        // No bytes may follow the last record.
        QCOMPARE(f.bytesAvailable(), 0);
        const auto &table = ShippedLandmarks();
        QCOMPARE(list.size(), table.size());
        for (size_t i = 0; i < table.size(); ++i) {
            QCOMPARE(list[i].Id, table[i].Id);
            QCOMPARE(list[i].Kind, table[i].Kind);
            QCOMPARE(list[i].Name, QString::fromUtf8(table[i].Name));
            QCOMPARE(list[i].Picture, LandmarkPictureName(table[i]));
            // The extra field is expected to be empty in every shipped record.
            QVERIFY(list[i].Extra.isEmpty());
        }
    }

    void readsWithTheLandmarkReader()
    {
        QFile f(ProgramDir + "/landmarks/landmarks.ldmk");
        QVERIFY(f.open(QIODevice::ReadOnly));
        TStreamReader r(f);
        // The count is read directly here, and then each record goes through the model's own
        // loader, using one reused object.
        const int32_t count = r.ReadInt32();
        const auto &table = ShippedLandmarks();
        QCOMPARE(size_t(count), table.size());
        TLandMark lm;
        for (int32_t i = 0; i < count; ++i) {
            lm.LoadFromStream(r);
            QCOMPARE(lm.Id, table[size_t(i)].Id);
            QCOMPARE(lm.Kind, table[size_t(i)].Kind);
            QCOMPARE(lm.Name, QString::fromUtf8(table[size_t(i)].Name));
            QCOMPARE(lm.Picture, LandmarkPictureName(table[size_t(i)]));
        }
        // Nothing may be left after the last record, so the loader must consume each record
        // exactly.
        QCOMPARE(r.BytesLeft(), 0);
    }

    void catalogueFromTheShippedFolders()
    {
        // The object library as both programs build it beside the programs.
        kscene::MaterialLibrary materials;
        for (const char *m : {"blue", "red", "yellow"})
            materials.Add(QString::fromLatin1(m));
        std::vector<std::unique_ptr<TKVLibObject>> items;
        TObjectLibrary builder;
        builder.Items = &items;
        builder.MaterialLibrary = &materials;
        builder.TextureFolder = ProgramDir + "/Texture/";
        builder.ThumbnailFolder = ProgramDir + "/IndexPics/";
        builder.LandmarkFile = ProgramDir + "/landmarks/landmarks.ldmk";
        // The catalogue is built from the shipped folders and the list file in the same way the
        // programs build it.
        builder.Build();
        const auto &table = ShippedLandmarks();
        // The nine additional items are the arrows, which follow the landmarks.
        QCOMPARE(items.size(), table.size() + 9);
        for (size_t i = 0; i < items.size(); ++i) {
            const TKVLibObject &e = *items[i];
            const QImage &thumbnail = e.ThumbnailImage();
            QVERIFY2(!thumbnail.isNull(), qPrintable(QString::number(e.Id)));
            if (i < table.size()) {
                QCOMPARE(e.Id, table[i].Id);
                QCOMPARE(e.Category, int32_t(table[i].Kind));
                QVERIFY(e.Stretch);
                // A landmark's thumbnail is twice as wide as it is tall, matching the 512×256
                // pictures.
                QCOMPARE(thumbnail.width(), 2 * thumbnail.height());
            } else {
                // The arrows come in order with ids 600 to 608, all in category 25, just past the
                // landmark categories.
                QCOMPARE(e.Id, int32_t(600 + (i - table.size())));
                QCOMPARE(e.Category, 25);
            }
        }
    }

    void identitiesAndCategories()
    {
        QSet<int32_t> ids;
        QSet<QString> pictures;
        int perKind[LandmarkCategoryCount] = {};
        for (const TLandmarkSource &lm : ShippedLandmarks()) {
            QVERIFY2(!ids.contains(lm.Id), qPrintable(QString::number(lm.Id)));
            ids.insert(lm.Id);
            // Ids start at 2 and skip 600..608, the range the arrows take.
            QVERIFY2(lm.Id >= 2 && (lm.Id < 600 || lm.Id > 608), lm.Name);
            QVERIFY2(lm.Kind < LandmarkCategoryCount, lm.Name);
            ++perKind[lm.Kind];
            const QString pic = LandmarkPictureName(lm);
            // Names are compared in lower case, so two pictures whose names differ only in case
            // count as duplicates.
            QVERIFY2(!pictures.contains(pic.toLower()), qPrintable(pic));
            pictures.insert(pic.toLower());
            // The picture name must be a plain file name inside the Texture folder: no path
            // separator and no leading dot.
            QVERIFY(!pic.contains(u'/') && !pic.contains(u'\\') && !pic.startsWith(u'.'));
        }
        for (int k = 0; k < LandmarkCategoryCount; ++k)
            QVERIFY2(perKind[k] >= 4, qPrintable(QStringLiteral("category %1 has %2").arg(k).arg(perKind[k])));
    }

    void everyPictureExists()
    {
        for (const TLandmarkSource &lm : ShippedLandmarks()) {
            const QString path = ProgramDir + "/Texture/" + LandmarkPictureName(lm);
            QImage img(path);
            QVERIFY2(!img.isNull(), qPrintable(path));
            QCOMPARE(img.size(), QSize(512, 256));
        }
    }

    void arrowThumbnails_data()
    {
        QTest::addColumn<int>("n");
        for (int n = 1; n <= 9; ++n)
            QTest::newRow(qPrintable(QStringLiteral("arrow%1").arg(n))) << n;
    }
    void arrowThumbnails()
    {
        QFETCH(int, n);
        QImage img(ProgramDir + QStringLiteral("/IndexPics/arrow%1.png").arg(n));
        QVERIFY(!img.isNull());
        // Fits a 30-pixel list item; half, one and one and a half squares long.
        QVERIFY(img.height() <= 26);
        // (n − 1) % 3 is nonzero for n = 2, 3, 5, 6, 8 and 9. Each of these is compared with the
        // arrow before it, so the width grows within each group of three: 1 < 2 < 3, 4 < 5 < 6 and
        // 7 < 8 < 9.
        if ((n - 1) % 3 > 0) {
            QImage shorter(ProgramDir + QStringLiteral("/IndexPics/arrow%1.png").arg(n - 1));
            QVERIFY(img.width() > shorter.width());
        }
    }
};

QTEST_MAIN(TestShippedLandmarks)
#include "tst_shipped_landmarks.moc"
