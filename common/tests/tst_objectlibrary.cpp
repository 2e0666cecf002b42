// The catalogue builder, the landmark list reader, the arrows, the list
// item drawing and the label pictures.

#include "common/board/GLKivoText.h"
#include "common/board/GL_Placeholders.h"
#include "common/board/GL_Walls.h"
#include "common/library/KV_Library.h"
#include "common/board/KV_Markers.h"
#include "common/model/uKVStream.h"
#include "common/model/uLandmark.h"
#include "common/library/uObjectLibrary.h"

#include <QBuffer>
#include <QDir>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// One landmark entry as LandmarkList writes it: id, a kind byte, then name, picture and extra
// strings, in that order.
struct Record {
    int32_t id;
    uint8_t kind;
    QString name, picture, extra;
};

// Writes an int32 count followed by each record in order. INT32_MIN means "use records.size()", so
// a test can write a count that disagrees with the records, such as 1000000 or -5 in
// badRecords_data; INT32_MIN itself therefore cannot be written as a count.
QByteArray LandmarkList(const std::vector<Record> &records, int32_t count = INT32_MIN)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    TStreamWriter w(buf);
    w.WriteInt32(count == INT32_MIN ? int32_t(records.size()) : count);
    for (const Record &r : records) {
        w.WriteInt32(r.id);
        w.WriteByte(r.kind);
        w.WriteString(r.name);
        w.WriteString(r.picture);
        w.WriteString(r.extra);
    }
    return bytes;
}

// Saves a solid-colour w by h picture. If saving fails, QVERIFY only returns from this helper; the
// calling test goes on, with the failure recorded.
void SavePicture(const QString &path, int w, int h, const QColor &c)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(c);
    QVERIFY(img.save(path));
}

// A fixture holding a temporary folder with Texture, IndexPics and landmarks subfolders, a
// material library with blue, red and yellow, and a TObjectLibrary wired to both. Members are
// destroyed in reverse order, so items go before materials, which the built templates point at
// (see the Library() check in withoutLandmarkListOnlyTheNineArrows).
struct Library {
    QTemporaryDir dir;
    kscene::MaterialLibrary materials;
    std::vector<std::unique_ptr<TKVLibObject>> items;
    TObjectLibrary builder;
    Library()
    {
        QDir(dir.path()).mkpath(QStringLiteral("Texture"));
        QDir(dir.path()).mkpath(QStringLiteral("IndexPics"));
        QDir(dir.path()).mkpath(QStringLiteral("landmarks"));
        for (const char *m : {"blue", "red", "yellow"})
            materials.Add(QString::fromLatin1(m));
        builder.Items = &items;
        builder.MaterialLibrary = &materials;
        // The folder strings end in a slash because the tests append bare file names such as
        // "lion.png" to them.
        builder.TextureFolder = dir.path() + QStringLiteral("/Texture/");
        builder.ThumbnailFolder = dir.path() + QStringLiteral("/IndexPics/");
        builder.LandmarkFile = dir.path() + QStringLiteral("/landmarks/landmarks.ldmk");
    }
    // The file is closed when f goes out of scope, so the bytes are on disk before Build reads
    // LandmarkFile.
    void WriteList(const QByteArray &bytes)
    {
        QFile f(builder.LandmarkFile);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

} // namespace

// Each private slot is one QtTest case; a slot ending in _data supplies the rows its namesake runs
// once per row.
class TestObjectLibrary : public QObject {
    Q_OBJECT
private slots:
    void withoutLandmarkListOnlyTheNineArrows();
    void arrowHalfExtents_data();
    void arrowHalfExtents();
    void arrowOutline();
    void arrowThumbnailsLoadedWhenPresent();
    void landmarksInFileOrder();
    void missingPictureStillGivesEntry();
    void pictureNamesAreBare();
    void picturesDecodedWhenFirstShown_data();
    void picturesDecodedWhenFirstShown();
    void badRecords_data();
    void badRecords();
    void landmarkRecordFields();
    void landmarkBoardSizes();
    void placeholderDefaults();
    void labelPlane();
    void renderLabelText();
    void drawStretched();
    void drawNatural_data();
    void drawNatural();
    void placedObjectRoundTrip();
};

// With no landmark file, Build yields only ids 600 to 608, all in category 25, flat, unstretched,
// uncaptioned and without thumbnails. Each is a placeholder with one child that uses the fixture's
// material library.
void TestObjectLibrary::withoutLandmarkListOnlyTheNineArrows()
{
    Library lib;
    lib.builder.Build();
    QCOMPARE(lib.items.size(), size_t(9));
    // Colours go in groups of three, picked by i / 3: index 4 (id 604) gives 4 / 3 = 1, which is
    // red.
    const char *materials[9] = {"blue", "blue", "blue", "red", "red", "red", "yellow", "yellow", "yellow"};
    for (int i = 0; i < 9; ++i) {
        const TKVLibObject &e = *lib.items[size_t(i)];
        QCOMPARE(e.Id, 600 + i);
        QCOMPARE(e.Category, 25);
        QCOMPARE(e.Flat, 1);
        QVERIFY(!e.Stretch);
        QVERIFY(e.Caption.isEmpty());
        QVERIFY(!e.HasThumbnail());
        auto *holder = dynamic_cast<TGLPlaceholder *>(e.Template.get());
        QVERIFY(holder);
        QCOMPARE(holder->Count(), 1);
        QCOMPARE(holder->Child(0)->LibMaterialName(), QString::fromLatin1(materials[i]));
        QCOMPARE(holder->Child(0)->Library(), &lib.materials);
    }
    // Still three materials, so building the arrows reuses the fixture's colours instead of adding
    // any.
    QCOMPARE(lib.materials.Count(), 3);
}

void TestObjectLibrary::arrowHalfExtents_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<float>("halfLength");
    // Half lengths follow the position within a colour group: index % 3 of 0, 1, 2 gives full
    // lengths 3.5, 7 and 10.5. Index 5 is the third of the red group (5.25), and index 6 starts
    // the yellow group again (1.75).
    QTest::newRow("600") << 0 << 1.75f;
    QTest::newRow("601") << 1 << 3.5f;
    QTest::newRow("602") << 2 << 5.25f;
    QTest::newRow("605") << 5 << 5.25f;
    QTest::newRow("606") << 6 << 1.75f;
}

void TestObjectLibrary::arrowHalfExtents()
{
    QFETCH(int, index);
    QFETCH(float, halfLength);
    Library lib;
    lib.builder.Build();
    // AxisAlignedDimensions gives half extents: x is half the length, y is half the 0.1 thickness,
    // z is half the 0.8 width.
    const QVector3D h = lib.items[size_t(index)]->Template->AxisAlignedDimensions();
    QCOMPARE(h.x(), halfLength);
    QVERIFY(qFuzzyCompare(h.y(), 0.05f));
    QVERIFY(qFuzzyCompare(h.z(), 0.4f));
}

void TestObjectLibrary::arrowOutline()
{
    kscene::MaterialLibrary m;
    // A length of 10.5 gives the half length 5.25 checked below.
    auto arrow = MakeArrow(&m, QStringLiteral("red"), 10.5f);
    QCOMPARE(arrow->AxisAlignedDimensions(), QVector3D(5.25f, 0.05f, 0.4f));
    // The arrow is a container whose first child is the extruded outline.
    auto *solid = dynamic_cast<kscene::ExtrusionSolid *>(arrow->Child(0));
    QVERIFY(solid);
    QCOMPARE(solid->Contour.size(), size_t(7));
    QCOMPARE(solid->Contour[0], QVector3D(-5.25f, 0, 0));      // the point, towards -x
    QCOMPARE(solid->Contour[3], QVector3D(5.25f, -0.2f, 0));
    // Height is the extrusion depth (0.1). The 90-degree pitch turns the outline so it lies flat,
    // which is why the bounding box spans x and z.
    QCOMPARE(solid->Height, 0.1f);
    QCOMPARE(solid->PitchAngle(), 90.0f);
    // Lying flat: it spans x and z on the board, and 0..0.1 in y.
    const kscene::AABB b = arrow->BoundingBox(true);
    // Compared with a tolerance because the 90-degree turn leaves float rounding in the box.
    QVERIFY(std::fabs(b.Min.x() + 5.25f) < 1e-4f && std::fabs(b.Max.x() - 5.25f) < 1e-4f);
    QVERIFY(std::fabs(b.Max.z() - 0.4f) < 1e-4f);
    QVERIFY(std::fabs(b.Max.y() - 0.1f) < 1e-4f);
}

void TestObjectLibrary::arrowThumbnailsLoadedWhenPresent()
{
    Library lib;
    // Thumbnails are looked up as arrow<n>.png with n = index + 1, so arrow1 belongs to item 0 and
    // ARROW9.PNG to item 8 (id 608). There is no arrow2, so item 1 gets none.
    SavePicture(lib.builder.ThumbnailFolder + QStringLiteral("arrow1.png"), 40, 20, Qt::blue);
    SavePicture(lib.builder.ThumbnailFolder + QStringLiteral("ARROW9.PNG"), 40, 20, Qt::yellow);
    lib.builder.Build();
    QCOMPARE(lib.items[0]->ThumbnailImage().size(), QSize(40, 20));
    QVERIFY(!lib.items[1]->HasThumbnail());
    QVERIFY(lib.items[8]->HasThumbnail());  // found without regard to case
}

// Landmarks come first, in file order, then the arrows. Each landmark gets a material named "mat"
// plus its id, textured from TextureFolder. "owl.png" still finds Owl.PNG.
void TestObjectLibrary::landmarksInFileOrder()
{
    Library lib;
    SavePicture(lib.builder.TextureFolder + QStringLiteral("lion.png"), 64, 32, Qt::red);
    SavePicture(lib.builder.TextureFolder + QStringLiteral("Owl.PNG"), 64, 32, Qt::green);
    lib.WriteList(LandmarkList({{12, 0, QStringLiteral("Lion"), QStringLiteral("lion.png"), QStringLiteral("x")},
                                {30, 3, QStringLiteral("Owl"), QStringLiteral("owl.png"), QString()}}));
    lib.builder.Build();
    // Two landmarks plus nine arrows make 11.
    QCOMPARE(lib.items.size(), size_t(11));
    const TKVLibObject &lion = *lib.items[0];
    QCOMPARE(lion.Id, 12);
    QCOMPARE(lion.Caption, QStringLiteral("Lion"));
    // The category is the record's kind byte: 0 for the lion, 3 for the owl.
    QCOMPARE(lion.Category, 0);
    // Unlike arrows, landmarks stretch and stand upright (Flat 0).
    QVERIFY(lion.Stretch);
    QCOMPARE(lion.Flat, 0);
    QCOMPARE(lion.ThumbnailImage().size(), QSize(64, 32));
    auto *board = dynamic_cast<TGLLandmark *>(lion.Template.get());
    QVERIFY(board);
    QCOMPARE(board->LibMaterialName(), QStringLiteral("mat12"));
    const kscene::LibMaterial *m = lib.materials.Find(QStringLiteral("mat12"));
    QVERIFY(m);
    QVERIFY(m->TextureEnabled && m->HasTextureImage());
    QCOMPARE(m->Mode, kscene::TextureMode::Modulate);
    QCOMPARE(m->Diffuse, QVector4D(0.9f, 0.9f, 0.9f, 1));
    QCOMPARE(m->Ambient, QVector4D(0.9f, 0.9f, 0.9f, 1));
    QCOMPARE(m->Shininess, 32.0f);
    QCOMPARE(lib.items[1]->Id, 30);
    QCOMPARE(lib.items[1]->Category, 3);
    QVERIFY(lib.materials.Find(QStringLiteral("mat30")));
    QCOMPARE(lib.items[2]->Id, 600);
}

// A picture absent from TextureFolder still gives an entry, but with no thumbnail, an empty
// material name and no mat44 material.
void TestObjectLibrary::missingPictureStillGivesEntry()
{
    Library lib;
    lib.WriteList(LandmarkList({{44, 7, QStringLiteral("Tree"), QStringLiteral("tree.png"), QString()}}));
    lib.builder.Build();
    QCOMPARE(lib.items.size(), size_t(10));
    QCOMPARE(lib.items[0]->Id, 44);
    QVERIFY(!lib.items[0]->HasThumbnail());
    QVERIFY(lib.items[0]->Template->LibMaterialName().isEmpty());
    QVERIFY(!lib.materials.Find(QStringLiteral("mat44")));
}

// Only names inside TextureFolder may be used. "../secret.png" would lead to the file in the
// temporary root and must give nothing. A path with a drive and folders is cut down to cat.png,
// and ".." gives nothing.
void TestObjectLibrary::pictureNamesAreBare()
{
    Library lib;
    // A picture outside the texture folder must not be reached.
    SavePicture(lib.dir.path() + QStringLiteral("/secret.png"), 8, 8, Qt::black);
    SavePicture(lib.builder.TextureFolder + QStringLiteral("cat.png"), 8, 8, Qt::white);
    lib.WriteList(LandmarkList({{1, 0, QStringLiteral("Up"), QStringLiteral("../secret.png"), QString()},
                                {2, 0, QStringLiteral("Cat"), QStringLiteral("C:\\pics\\cat.png"), QString()},
                                {3, 0, QStringLiteral("Dots"), QStringLiteral(".."), QString()}}));
    lib.builder.Build();
    // Three landmarks plus nine arrows make 12.
    QCOMPARE(lib.items.size(), size_t(12));
    QVERIFY(!lib.items[0]->HasThumbnail());
    QVERIFY(lib.items[0]->Template->LibMaterialName().isEmpty());
    QCOMPARE(lib.items[1]->ThumbnailImage().size(), QSize(8, 8));  // the folder is dropped
    QVERIFY(!lib.items[2]->HasThumbnail());
}

// Stretched items are 70 pixels high, and the picture's front half fills a 66 by 66 square
// (2-pixel margins). A 512 by 256 picture is therefore decoded at 132 by 66, or in device pixels
// at 264 by 132 when the ratio is 2. A 64 by 32 picture, already smaller, is kept as it is.
void TestObjectLibrary::picturesDecodedWhenFirstShown_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QSize>("decoded");
    // Items of 70 pixels: the picture is shown at 2 x 66 by 66.
    QTest::newRow("large picture, decoded at its shown size") << QSize(512, 256) << true << 1.0 << QSize(132, 66);
    QTest::newRow("two device pixels a pixel") << QSize(512, 256) << true << 2.0 << QSize(264, 132);
    QTest::newRow("small picture, kept at its own size") << QSize(64, 32) << true << 1.0 << QSize(64, 32);
    QTest::newRow("damaged picture: caption alone") << QSize(512, 256) << false << 1.0 << QSize(0, 0);
}

void TestObjectLibrary::picturesDecodedWhenFirstShown()
{
    QFETCH(QSize, picture);
    QFETCH(bool, readable);
    QFETCH(qreal, ratio);
    QFETCH(QSize, decoded);
    Library lib;
    const QString file = lib.builder.TextureFolder + QStringLiteral("lion.png");
    // Front red, back blue.
    QImage img(picture, QImage::Format_ARGB32);
    img.fill(Qt::blue);
    QPainter(&img).fillRect(0, 0, picture.width() / 2, picture.height(), Qt::red);
    QVERIFY(img.save(file));
    if (!readable) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        // Cut to 40 bytes, so the file cannot be decoded.
        f.resize(40);  // the header survives, the pixels do not
    }
    lib.WriteList(LandmarkList({{12, 0, QStringLiteral("Lion"), QStringLiteral("lion.png"), QString()}}));
    lib.builder.Build();
    const TKVLibObject &lion = *lib.items[0];
    // Nothing is decoded while the library is built.
    QVERIFY(lion.Thumbnail.isNull());
    const kscene::LibMaterial *m = lib.materials.Find(QStringLiteral("mat12"));
    QVERIFY(m && m->TexturePending());

    // The canvas is sized in device pixels (600 by 140 at ratio 2), and setDevicePixelRatio lets
    // the painter keep working in the logical 300 by 70.
    QImage canvas(QSize(300, 70) * ratio, QImage::Format_ARGB32);
    canvas.setDevicePixelRatio(ratio);
    canvas.fill(Qt::white);
    {
        QPainter p(&canvas);
        DrawLibItemStretched(lion, p, TRectI{0, 0, 300, 70});
    }
    QCOMPARE(lion.Thumbnail.size(), decoded);
    // The middle of the front square is at x = 2 + 33, y = 35, scaled to device pixels: (70, 70)
    // at ratio 2.
    const QRgb front = canvas.pixel(QPoint(2 + 33, 35) * ratio);
    if (readable) {
        QCOMPARE(front, qRgba(255, 0, 0, 255));
        // Shown again at the same size: the decoded picture is kept.
        const qint64 key = lion.Thumbnail.cacheKey();
        QPainter p(&canvas);
        DrawLibItemStretched(lion, p, TRectI{0, 0, 300, 70});
        QCOMPARE(lion.Thumbnail.cacheKey(), key);
    } else {
        // With an unreadable picture only the caption is drawn, and it lies right of the square,
        // so this spot stays white.
        QCOMPARE(front, qRgba(255, 255, 255, 255));
    }
    // The texture is still waiting for the scene to show the landmark; asked
    // for, it is the whole picture.
    QVERIFY(m->TexturePending());
    // Asking for the texture decodes the whole picture at full size, whatever size the thumbnail
    // has, and clears the pending state even when decoding fails.
    QCOMPARE(m->TextureImage().size(), readable ? picture : QSize(0, 0));
    QVERIFY(!m->TexturePending());
}

// Each row gives the file bytes and how many leading landmarks must survive. The records have ids
// 5 and 6, which badRecords checks as 5 + i.
void TestObjectLibrary::badRecords_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("landmarks");
    const std::vector<Record> two = {{5, 1, QStringLiteral("Bee"), QStringLiteral("b.png"), QString()},
                                     {6, 2, QStringLiteral("Ant"), QStringLiteral("a.png"), QString()}};
    const QByteArray good = LandmarkList(two);
    QTest::newRow("good") << good << 2;
    QTest::newRow("empty file") << QByteArray() << 0;
    // Two bytes cut the four-byte count, so no landmark is read.
    QTest::newRow("cut in the count") << good.left(2) << 0;
    // Dropping the last 3 bytes cuts the second record's last string; the first record is kept and
    // the second is dropped whole.
    QTest::newRow("cut in the second record") << good.left(good.size() - 3) << 1;
    // A count larger than the data: reading stops at the end and keeps the two records that are
    // there.
    QTest::newRow("count larger than the records") << LandmarkList(two, 1000000) << 2;
    QTest::newRow("negative count") << LandmarkList(two, -5) << 0;
    // One good record, then a partial one: id 9, kind 0, and a name length of 0x7FFFFFFF with no
    // string bytes after it.
    QByteArray hugeString = LandmarkList({two[0]});
    QBuffer b(&hugeString);
    b.open(QIODevice::Append);
    TStreamWriter w(b);
    w.WriteInt32(9);
    w.WriteByte(0);
    w.WriteInt32(0x7FFFFFFF);  // a name longer than the file
    b.close();
    QByteArray fixed = hugeString;
    // Overwrites the leading four-byte count with 2, so the reader tries the partial record. Only
    // the first record may come out.
    qToLittleEndian<int32_t>(2, fixed.data());
    QTest::newRow("impossible string length") << fixed << 1;
    QByteArray negative = LandmarkList({two[0]});
    QBuffer nb(&negative);
    nb.open(QIODevice::Append);
    TStreamWriter nw(nb);
    nw.WriteInt32(9);
    nw.WriteByte(0);
    // The same shape with a name length of -1.
    nw.WriteInt32(-1);
    nb.close();
    qToLittleEndian<int32_t>(2, negative.data());
    QTest::newRow("negative string length") << negative << 1;
}

void TestObjectLibrary::badRecords()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, landmarks);
    Library lib;
    lib.WriteList(bytes);
    // Whatever the bytes, Build must return normally and keep every record read before the damage.
    lib.builder.Build();  // never throws
    QCOMPARE(int(lib.items.size()), landmarks + 9);
    for (int i = 0; i < landmarks; ++i)
        QCOMPARE(lib.items[size_t(i)]->Id, 5 + i);
    // The arrows follow the surviving landmarks directly, always ids 600 to 608.
    QCOMPARE(lib.items[size_t(landmarks)]->Id, 600);
    QCOMPARE(lib.items.back()->Id, 608);
}

// Reads the count by hand and then one record through TLandMark::LoadFromStream. This shows the
// field order matches LandmarkList's and that exactly its bytes are consumed.
void TestObjectLibrary::landmarkRecordFields()
{
    QByteArray bytes = LandmarkList({{77, 19, QStringLiteral("Crab"), QStringLiteral("crab.jpg"), QStringLiteral("e")}});
    QBuffer buf(&bytes);
    buf.open(QIODevice::ReadOnly);
    TStreamReader r(buf);
    QCOMPARE(r.ReadInt32(), 1);
    TLandMark lm;
    lm.LoadFromStream(r);
    QCOMPARE(lm.Id, 77);
    QCOMPARE(lm.Kind, uint8_t(19));
    QCOMPARE(lm.Name, QStringLiteral("Crab"));
    QCOMPARE(lm.Picture, QStringLiteral("crab.jpg"));
    QCOMPARE(lm.Extra, QStringLiteral("e"));
    QCOMPARE(r.BytesLeft(), 0);
    // With no bytes left, a further read throws EReadError.
    QVERIFY_THROWS_EXCEPTION(EReadError, lm.LoadFromStream(r));
}

// A record with an empty picture name still gets a board of 7 by 7 by 0.2, whose half extents are
// 3.5, 3.5 and 0.1.
void TestObjectLibrary::landmarkBoardSizes()
{
    Library lib;
    lib.WriteList(LandmarkList({{8, 0, QStringLiteral("Box"), QString(), QString()}}));
    lib.builder.Build();
    auto *board = dynamic_cast<TGLLandmark *>(lib.items[0]->Template.get());
    QVERIFY(board);
    QCOMPARE(board->CubeWidth(), 7.0f);
    QCOMPARE(board->CubeHeight(), 7.0f);
    QCOMPARE(board->CubeDepth(), 0.2f);
    QCOMPARE(board->AxisAlignedDimensions(), QVector3D(3.5f, 3.5f, 0.1f));
}

void TestObjectLibrary::placeholderDefaults()
{
    TGLPlaceholder p;
    // The default is a unit cube, so each half extent is 0.5; after the assignments below they
    // become 3 / 2, 0.5 / 2 and 1 / 2.
    QCOMPARE(p.AxisAlignedDimensions(), QVector3D(0.5f, 0.5f, 0.5f));
    QVERIFY(!p.HasGeometry());
    p.Width = 3;
    p.Height = 0.5f;
    p.Depth = 1;
    QCOMPARE(p.AxisAlignedDimensions(), QVector3D(1.5f, 0.25f, 0.5f));
}

void TestObjectLibrary::labelPlane()
{
    kscene::MaterialLibrary lib;
    lib.Add(QStringLiteral("A"));
    // A square plane of side 1.5 that lies in x and z, so its half height in y is 0.
    auto plane = CreateLabelPlane(&lib, QStringLiteral("A"), 1.5f);
    QCOMPARE(plane->Width(), 1.5f);
    QCOMPARE(plane->Height(), 1.5f);
    QCOMPARE(plane->LibMaterialName(), QStringLiteral("A"));
    QCOMPARE(plane->AxisAlignedDimensions(), QVector3D(0.75f, 0, 0.75f));
}

void TestObjectLibrary::renderLabelText()
{
    QImage bmp(32, 32, QImage::Format_ARGB32);
    bmp.fill(Qt::red);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(30);
    font.setBold(true);
    RenderLabelText(bmp, QStringLiteral("B"), font, Qt::white);
    // The red fill is replaced: both corners come out opaque black.
    QCOMPARE(bmp.pixel(0, 0), qRgba(0, 0, 0, 255));
    QCOMPARE(bmp.pixel(31, 31), qRgba(0, 0, 0, 255));
    // The letter sits in the middle: white pixels on both sides of the centre.
    int left = 0, right = 0;
    // Counts near-white pixels on each side of column 16. Requiring blue above 200 keeps any red
    // background pixel out of the count.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if (qRed(bmp.pixel(x, y)) > 200 && qBlue(bmp.pixel(x, y)) > 200)
                (x < 16 ? left : right)++;
    QVERIFY(left > 10 && right > 10);
    // The sides must be roughly balanced. For example, left 60 and right 40 differ by 20, which is
    // under half of 100, so the check passes.
    QVERIFY(std::abs(left - right) < (left + right) / 2);
}

void TestObjectLibrary::drawStretched()
{
    TKVLibObject e;
    e.Caption = QStringLiteral("Lion");
    e.Thumbnail = QImage(64, 32, QImage::Format_ARGB32);
    e.Thumbnail.fill(Qt::red);
    QImage canvas(300, 70, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    {
        QPainter p(&canvas);
        DrawLibItemStretched(e, p, TRectI{0, 0, 300, 70});
    }
    // h is the square's side, 66. The front sample is at x = 35 (red); the back sample at 2 + 66 +
    // 33 = 101 must be white because the back half is not drawn.
    const int h = 70 - 4;
    // Front half as an h x h square, the back half whited out.
    QCOMPARE(canvas.pixel(2 + h / 2, 35), qRgba(255, 0, 0, 255));
    QCOMPARE(canvas.pixel(2 + h + h / 2, 35), qRgba(255, 255, 255, 255));
    // The caption starts right of the square.
    int firstDark = -1;
    // Scans columns from x = 68 for the first dark pixel; the caption must begin at x of 76 or
    // more, leaving a gap after the square.
    for (int x = 2 + h; x < 300 && firstDark < 0; ++x)
        for (int y = 0; y < 70; ++y)
            if (qGray(canvas.pixel(x, y)) < 100) {
                firstDark = x;
                break;
            }
    QVERIFY(firstDark >= 10 + h);
    // Without a picture: the caption alone, centred.
    TKVLibObject bare;
    bare.Caption = QStringLiteral("Lion");
    canvas.fill(Qt::white);
    {
        QPainter p(&canvas);
        DrawLibItemStretched(bare, p, TRectI{0, 0, 300, 70});
    }
    int minX = 300, maxX = -1;
    for (int x = 0; x < 300; ++x)
        for (int y = 0; y < 70; ++y)
            if (qGray(canvas.pixel(x, y)) < 100) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
            }
    QVERIFY(maxX > minX);
    // With no picture, the midpoint of the dark span must lie within 3 pixels of the canvas
    // centre, 150.
    QVERIFY(std::abs((minX + maxX) / 2 - 150) <= 3);
}

void TestObjectLibrary::drawNatural_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("picture");
    QTest::addColumn<int>("pictureLeft");
    // A 40 by 20 picture in a 200-wide rect: with no caption it is centred at (200 - 40) / 2 = 80;
    // with a caption it starts 5 pixels in from the left.
    QTest::newRow("arrow: picture centred") << QString() << true << (200 - 40) / 2;
    QTest::newRow("picture and caption") << QStringLiteral("Arrow") << true << 5;
}

void TestObjectLibrary::drawNatural()
{
    QFETCH(QString, caption);
    QFETCH(bool, picture);
    QFETCH(int, pictureLeft);
    TKVLibObject e;
    e.Caption = caption;
    if (picture) {
        e.Thumbnail = QImage(40, 20, QImage::Format_ARGB32);
        e.Thumbnail.fill(Qt::blue);
    }
    QImage canvas(200, 30, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    {
        QPainter p(&canvas);
        DrawLibItemNatural(e, p, TRectI{0, 0, 200, 30});
    }
    // Finds the top-left pixel of the pure-blue picture.
    int minX = 200, minY = 30;
    for (int x = 0; x < 200; ++x)
        for (int y = 0; y < 30; ++y)
            if (canvas.pixel(x, y) == qRgba(0, 0, 255, 255)) {
                minX = std::min(minX, x);
                minY = std::min(minY, y);
            }
    QCOMPARE(minX, pictureLeft);
    QCOMPARE(minY, 5);  // centred vertically: (30 - 20) / 2
}

void TestObjectLibrary::placedObjectRoundTrip()
{
    Library lib;
    lib.builder.Build();
    TKVMat mat;
    // Records a placed object with tag 605, tag float 1 and position point (3.5, 0, -7, w 1); item
    // 5 below is arrow 605.
    TKVSceneObject *placed = mat.AddSceneObject(605, 1, TVector(3.5f, 0, -7, 1));
    // The proxy shares the library entry's template as its master rather than owning a copy.
    auto proxy = MakeLibraryProxy(*lib.items[5], placed->Position);
    // TagObject links the proxy back to its mat entry.
    proxy->TagObject = placed;
    QCOMPARE(proxy->Tag, 605);
    QCOMPARE(proxy->TagFloat, 1.0f);
    QCOMPARE(proxy->Master(), lib.items[5]->Template.get());
    QCOMPARE(proxy->Position(), QVector3D(3.5f, 0, -7));
    // A turn in the scene is written back to the mat.
    proxy->SetDirection(kscene::RotateVector(proxy->Direction(), proxy->Up(), float(M_PI / 4)));
    proxy->SetPosition(7, 0, 0);
    const TNodeSceneObjectRef ref(*proxy);
    // Copies the proxy's position and orientation back into the mat entry. Position keeps w 1 as a
    // point; up keeps w 0 as a direction.
    mat.UpdateSceneObject(&ref);
    QCOMPARE(placed->Position, TVector(7, 0, 0, 1));
    QVERIFY(std::fabs(placed->Direction.X - std::sqrt(0.5f)) < 1e-5f);
    QCOMPARE(placed->Up, TVector(0, 1, 0, 0));
}

QTEST_MAIN(TestObjectLibrary)
#include "tst_objectlibrary.moc"
