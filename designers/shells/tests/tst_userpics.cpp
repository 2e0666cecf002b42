// The user's picture library: its file byte by byte, the identity numbers,
// the older form, damaged files, the one-time import of the older library,
// the grid places and names that are not bare.

#include "designers/shells/kvUserPicObjects.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <limits>

#include <sys/stat.h>

namespace {

// Returns an empty array when the file cannot be opened.
QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    f.write(bytes);
}

// Four little-endian bytes. The tests build every field of the library file from these.
QByteArray Int(int32_t v)
{
    QByteArray b(4, 0);
    qToLittleEndian(v, b.data());
    return b;
}

// A 16 x 16 PNG of one colour is enough for QImage to load back as non-null. A failed save stops
// the run.
void WritePng(const QString &path, QRgb colour = 0xFF2080C0)
{
    QImage img(16, 16, QImage::Format_ARGB32);
    img.fill(colour);
    if (!img.save(path, "PNG"))
        qFatal("cannot write %s", qPrintable(path));
}

// Settings kept in memory only: nothing is read from or written to disk.
bool ReadNothing(QIODevice &, QSettings::SettingsMap &) { return true; }
bool WriteNothing(QIODevice &, const QSettings::SettingsMap &) { return true; }
// The function-local static registers the format only once. Its reader and writer do nothing, so
// values set on such settings live only in the object.
QSettings::Format MemoryFormat()
{
    static const QSettings::Format f = QSettings::registerFormat(QStringLiteral("memtest"), ReadNothing, WriteNothing);
    return f;
}

// Each call gives new, empty settings. The named file is never created, because the format's
// writer does nothing.
std::unique_ptr<QSettings> MemorySettings(const QString &dir)
{
    return std::make_unique<QSettings>(dir + QStringLiteral("/never.memtest"), MemoryFormat());
}

} // namespace

class TestUserPics : public QObject {
    Q_OBJECT
private slots:
    // In an empty library NextID is 0, so the first picture is mykivo0.png with ID 0. The file has
    // four 4-byte fields (the current form value, count 1, ID 0, length 11) and then 11 UTF-16LE
    // characters: 16 + 22 = 38 bytes.
    void goldenFile()
    {
        QTemporaryDir dir;
        TUserTextureLib lib;
        TUserPicInfo *p = lib.Add(QStringLiteral("mykivo%1.png").arg(lib.NextID()), lib.NextID());
        QCOMPARE(p->ID, 0);
        QCOMPARE(p->FileName, QStringLiteral("mykivo0.png"));
        const QString file = dir.filePath(UserLibFileName);
        lib.SaveToFile(file);
        QByteArray expected = QByteArray::fromHex("68F00000" "01000000" "00000000" "0B000000");
        for (QChar c : QStringLiteral("mykivo0.png")) {
            // Each UTF-16 unit is written low byte first.
            expected.append(char(c.unicode() & 0xFF));
            expected.append(char(c.unicode() >> 8));
        }
        QCOMPARE(expected.size(), 38);
        QCOMPARE(ReadAll(file), expected);
    }

    void nextId_data()
    {
        // before is NextID after the IDs are added; after is NextID once the item at removeIndex
        // is removed (-1 means none). For 0, 5, 2 the answer is one past the largest, 6; without 5
        // it is 3. Negative IDs are ignored.
        QTest::addColumn<QList<int>>("ids");
        QTest::addColumn<int>("removeIndex");
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        QTest::newRow("empty") << QList<int>{} << -1 << 0 << 0;
        QTest::newRow("0,5,2 then drop 5") << QList<int>{0, 5, 2} << 1 << 6 << 3;
        QTest::newRow("only negatives") << QList<int>{-4, -1} << -1 << 0 << 0;
        QTest::newRow("one 7") << QList<int>{7} << 0 << 8 << 0;
        // A stored file may hold the largest ID there is: the next one is
        // then the smallest unused from 0, never an overflow.
        QTest::newRow("largest ID") << QList<int>{std::numeric_limits<int>::max()} << -1 << 0 << 0;
        // The largest int cannot be followed, so the smallest unused ID from 0 is taken: for 1,
        // max, 0, 3 that is 2. After max is removed the largest is 3, so the answer is 4.
        QTest::newRow("0, 1, 3 and the largest") << QList<int>{1, std::numeric_limits<int>::max(), 0, 3} << 1 << 2 << 4;
    }
    void nextId()
    {
        QFETCH(QList<int>, ids);
        QFETCH(int, removeIndex);
        QFETCH(int, before);
        QFETCH(int, after);
        TUserTextureLib lib;
        for (int id : ids)
            lib.Add(QStringLiteral("mykivo%1.png").arg(id), id);
        QCOMPARE(lib.NextID(), before);
        if (removeIndex >= 0)
            QVERIFY(lib.Remove(lib.Items(removeIndex)));
        QCOMPARE(lib.NextID(), after);
    }

    // Remove returns false and changes nothing for null or for a picture that another library
    // owns. Items answers null outside 0 to Count()-1.
    void itemsAndRemove()
    {
        TUserTextureLib lib, other;
        lib.Add(QStringLiteral("a.png"), 0);
        TUserPicInfo *stranger = other.Add(QStringLiteral("b.png"), 1);
        QVERIFY(!lib.Items(-1));
        QVERIFY(!lib.Items(1));
        QVERIFY(!lib.Remove(stranger));
        QVERIFY(!lib.Remove(nullptr));
        QCOMPARE(lib.Count(), 1);
    }

    // The older 0xF067 form stores each name as Windows-1252 bytes with a byte count, and reading
    // turns it into Unicode. Saving always writes the current 0xF068 form, with UTF-16LE names and
    // a count of characters, 8 here.
    void olderFormReadAndWrittenBack()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(UserLibFileName);
        // "café.png" in Windows-1252: é is the byte E9.
        const QByteArray name("caf\xE9.png");
        // The fields are the form, count 2, then for each picture its ID, the name's byte length
        // and the name bytes.
        WriteAll(file, Int(0xF067) + Int(2) + Int(3) + Int(name.size()) + name + Int(9) + Int(5) + QByteArray("x.png"));
        TUserTextureLib lib;
        lib.LoadFromFile(file);
        QCOMPARE(lib.Count(), 2);
        QCOMPARE(lib.Items(0)->ID, 3);
        QCOMPARE(lib.Items(0)->FileName, QString::fromUtf8("caf\xC3\xA9.png"));
        QCOMPARE(lib.Items(1)->FileName, QStringLiteral("x.png"));
        lib.SaveToFile(file);
        const QByteArray bytes = ReadAll(file);
        QCOMPARE(bytes.left(8), Int(0xF068) + Int(2));
        QCOMPARE(bytes.mid(8, 8), Int(3) + Int(8));
        // The name as UTF-16LE: c a f é . p n g
        QCOMPARE(bytes.mid(16, 16), QByteArray::fromHex("630061006600E9002E0070006E006700"));
        TUserTextureLib again;
        again.LoadFromFile(file);
        QCOMPARE(again.Items(0)->FileName, lib.Items(0)->FileName);
    }

    void damagedFileChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("magic 0") << (Int(0) + Int(0));
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("count only") << Int(0xF068).left(3);
        QTest::newRow("truncated record") << (Int(0xF068) + Int(1) + Int(0) + Int(11) + QByteArray(4, 'a'));
        QTest::newRow("huge count") << (Int(0xF068) + Int(0x7FFFFFFF) + Int(0) + Int(0));
        QTest::newRow("negative name length") << (Int(0xF068) + Int(1) + Int(0) + Int(-3));
        QTest::newRow("name longer than file") << (Int(0xF067) + Int(1) + Int(0) + Int(1000000) + QByteArray("ab"));
    }
    // The load must throw EBadLibFile, keep the one picture with ID 4, and leave the file on disk
    // unchanged.
    void damagedFileChangesNothing()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString file = dir.filePath(UserLibFileName);
        WriteAll(file, bytes);
        TUserTextureLib lib;
        lib.Add(QStringLiteral("mykivo4.png"), 4);
        QVERIFY_THROWS_EXCEPTION(EBadLibFile, lib.LoadFromFile(file));
        QCOMPARE(lib.Count(), 1);
        QCOMPARE(lib.Items(0)->ID, 4);
        QCOMPARE(ReadAll(file), bytes);
    }

    // A pipe or a folder where the library should be, or a file far larger
    // than any library, is refused without blocking or reading it whole.
    void onlyRegularFilesOfSaneSize_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("named pipe") << QStringLiteral("fifo");
        QTest::newRow("folder") << QStringLiteral("dir");
        QTest::newRow("over the size cap") << QStringLiteral("huge");
    }
    // Each kind must raise an EKivoError and leave the library as it was. A pipe would block an
    // ordinary read, so the kind and size of the file matter before any bytes are read.
    void onlyRegularFilesOfSaneSize()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString file = dir.filePath(UserLibFileName);
        if (kind == QLatin1String("fifo")) {
            // mkfifo from sys/stat.h creates a named pipe and returns 0 on success.
            QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
        } else if (kind == QLatin1String("dir")) {
            QVERIFY(QDir().mkpath(file));
        } else {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(Int(0xF068) + Int(0));
            // The file gets a valid header and count 0 and is then extended to one byte past
            // MaxUserLibBytes. Only the size can cause the refusal.
            QVERIFY(f.resize(MaxUserLibBytes + 1));
        }
        TUserTextureLib lib;
        lib.Add(QStringLiteral("mykivo4.png"), 4);
        QVERIFY_THROWS_EXCEPTION(EKivoError, lib.LoadFromFile(file));
        QCOMPARE(lib.Count(), 1);
        QCOMPARE(lib.Items(0)->ID, 4);
    }

    void wrongMagicMessage()
    {
        // LoadFromStream reads from any QIODevice, here an in-memory buffer of eight zero bytes.
        QBuffer b;
        b.setData(Int(0) + Int(0));
        b.open(QIODevice::ReadOnly);
        TUserTextureLib lib;
        try {
            lib.LoadFromStream(b);
            QFAIL("no exception");
        } catch (const EBadLibFile &e) {
            QCOMPARE(e.Message(), QStringLiteral("Not a valid texure library file"));
        }
    }

    // With ReadOnly set, SaveToFile throws EWriteError and any existing file, even a damaged one,
    // keeps its bytes.
    void readOnlyLibraryIsNeverWritten()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(UserLibFileName);
        WriteAll(file, QByteArray("damaged"));
        TUserTextureLib lib;
        lib.ReadOnly = true;
        lib.Add(QStringLiteral("mykivo0.png"), 0);
        QVERIFY_THROWS_EXCEPTION(EWriteError, lib.SaveToFile(file));
        QCOMPARE(ReadAll(file), QByteArray("damaged"));
    }

    void saveIntoMissingFolderFails()
    {
        QTemporaryDir dir;
        TUserTextureLib lib;
        // SaveToFile does not create the missing folders, so the save fails with EWriteError.
        QVERIFY_THROWS_EXCEPTION(EWriteError, lib.SaveToFile(dir.filePath(QStringLiteral("no/such/") + UserLibFileName)));
    }

    void bareNames_data()
    {
        // A bare name is non-empty, has no separator of either kind and no drive prefix, and is
        // not "..".
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("bare");
        QTest::newRow("plain") << QStringLiteral("mykivo3.png") << true;
        QTest::newRow("slash") << QStringLiteral("sub/mykivo3.png") << false;
        QTest::newRow("backslash") << QStringLiteral("..\\..\\x.png") << false;
        QTest::newRow("drive") << QStringLiteral("C:x.png") << false;
        QTest::newRow("dotdot") << QStringLiteral("..") << false;
        QTest::newRow("absolute") << QStringLiteral("/etc/passwd") << false;
        QTest::newRow("empty") << QString() << false;
    }
    void bareNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, bare);
        TUserTextureLib lib;
        lib.Folder = QStringLiteral("/tmp/lib/");
        TUserPicInfo *p = lib.Add(name, 0);
        QCOMPARE(p->HasBareName(), bare);
        // PathOf gives an empty string exactly when the name is not bare, so a caller can test its
        // result alone.
        QCOMPARE(lib.PathOf(*p).isEmpty(), !bare);
    }

    // Pictures 0 to 5 are added, with no file for picture 2, and a seventh whose name leaves the
    // folder. A picture gets a cell only if its file exists and its name is bare, and its place
    // follows its library index in rows of four. Picture 2 leaves (2, 0) empty and picture 4, at
    // index 4, lands at (0, 1).
    void gridPlaces()
    {
        QTemporaryDir dir;
        TUserTextureLib lib;
        lib.Folder = dir.path() + QLatin1Char('/');
        for (int i = 0; i < 6; ++i) {
            lib.Add(QStringLiteral("mykivo%1.png").arg(i), i);
            if (i != 2)
                WritePng(lib.Folder + QStringLiteral("mykivo%1.png").arg(i));
        }
        // A picture outside the folder is never shown, even when it exists.
        WritePng(dir.filePath(QStringLiteral("outside.png")));
        QDir(dir.path()).mkdir(QStringLiteral("sub"));
        // The name goes up one level and back into the same folder, so the file exists, but the
        // name is not bare and gets no cell.
        lib.Add(QStringLiteral("../") + QDir(dir.path()).dirName() + QStringLiteral("/outside.png"), 6);
        // Rows are the count divided by four, rounded up: 7 pictures give 2 rows, 4 give 1 and 0
        // give none.
        QCOMPARE(UserGridRows(lib.Count()), 2);
        QCOMPARE(UserGridRows(4), 1);
        QCOMPARE(UserGridRows(5), 2);
        QCOMPARE(UserGridRows(0), 0);
        const auto cells = UserGridLayout(lib);
        QCOMPARE(int(cells.size()), 5);
        QList<QPoint> places;
        for (const auto &c : cells)
            places << QPoint(c.Col, c.Row);
        QCOMPARE(places, (QList<QPoint>{{0, 0}, {1, 0}, {3, 0}, {0, 1}, {1, 1}}));
        QCOMPARE(cells[3].Pic->ID, 4);
        QCOMPARE(cells[3].Path, lib.Folder + QStringLiteral("mykivo4.png"));
        // Deleting from the middle moves the later pictures one cell back.
        QVERIFY(lib.Remove(lib.Items(1)));
        const auto after = UserGridLayout(lib);
        QCOMPARE(after[1].Pic->ID, 3);
        QCOMPARE(QPoint(after[1].Col, after[1].Row), QPoint(2, 0));
        QCOMPARE(QPoint(after[2].Col, after[2].Row), QPoint(3, 0));
        QCOMPARE(after[2].Pic->ID, 4);
    }

    void importMatrix_data()
    {
        // In every setup the flag ends up set. An old folder that is missing, or that has no
        // library file, still counts as imported and copies nothing, and a picture that no library
        // names is never copied.
        QTest::addColumn<int>("setup"); // 0 no old folder, 1 folder without library, 2 library with pictures, 3 flag set
        QTest::addColumn<bool>("copied");
        QTest::newRow("no old folder") << 0 << false;
        QTest::newRow("no library file") << 1 << false;
        QTest::newRow("library with pictures") << 2 << true;
        QTest::newRow("flag already set") << 3 << false;
    }
    void importMatrix()
    {
        QFETCH(int, setup);
        QFETCH(bool, copied);
        QTemporaryDir dir;
        const QString oldFolder = dir.filePath(QStringLiteral("kivo/texture/"));
        const QString newFolder = dir.filePath(QStringLiteral("MyKivo/texture/"));
        QDir().mkpath(newFolder);
        if (setup >= 1)
            QDir().mkpath(oldFolder);
        if (setup == 1)
            WritePng(oldFolder + QStringLiteral("stray.png"));
        if (setup >= 2) {
            TUserTextureLib old;
            old.Add(QStringLiteral("mykivo0.png"), 0);
            old.Add(QStringLiteral("mykivo1.png"), 1);
            old.SaveToFile(oldFolder + UserLibFileName);
            WritePng(oldFolder + QStringLiteral("mykivo0.png"));
            WritePng(oldFolder + QStringLiteral("mykivo1.png"));
            // An older file of the same name is replaced.
            WriteAll(newFolder + QStringLiteral("mykivo1.png"), "old");
        }
        auto settings = MemorySettings(dir.path());
        if (setup == 3)
            settings->setValue(TextureImportedKey(), 1);
        // When the flag is already set, ImportOldTextures is not called and nothing is copied.
        const bool imported = IsTextureImported(*settings);
        QCOMPARE(imported, setup == 3);
        if (!imported)
            QVERIFY(ImportOldTextures(*settings, oldFolder, newFolder));
        QVERIFY(IsTextureImported(*settings));
        QCOMPARE(QFile::exists(newFolder + UserLibFileName), copied);
        QCOMPARE(QFile::exists(newFolder + QStringLiteral("mykivo0.png")), copied);
        if (copied) {
            QCOMPARE(ReadAll(newFolder + UserLibFileName), ReadAll(oldFolder + UserLibFileName));
            QVERIFY(!QImage(newFolder + QStringLiteral("mykivo1.png")).isNull());
        }
        QVERIFY(!QFile::exists(newFolder + QStringLiteral("stray.png")));
    }

    // The new folder's path is a regular file, so nothing can be copied into it. ImportOldTextures
    // returns false and leaves the flag unset, so a caller that checks IsTextureImported first
    // will try again.
    void failedImportLeavesTheFlagUnset()
    {
        QTemporaryDir dir;
        const QString oldFolder = dir.filePath(QStringLiteral("kivo/texture/"));
        QDir().mkpath(oldFolder);
        WriteAll(oldFolder + UserLibFileName, Int(0xF068) + Int(0));
        WritePng(oldFolder + QStringLiteral("mykivo0.png"));
        // The new folder is a file: nothing can be copied into it.
        const QString blocked = dir.filePath(QStringLiteral("blocked"));
        WriteAll(blocked, "x");
        auto settings = MemorySettings(dir.path());
        QVERIFY(!ImportOldTextures(*settings, oldFolder, blocked + QStringLiteral("/")));
        QVERIFY(!IsTextureImported(*settings));
    }
};

QTEST_GUILESS_MAIN(TestUserPics)
#include "tst_userpics.moc"
