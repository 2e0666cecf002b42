// The shell gallery and its file, and that a gallery file that could not be
// read is never overwritten.

#include "tests/support/FileSizeLimit.h"
#include "designers/shells/kvDesignerObj.h"
#include "common/strings/kv_StrConstants.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

namespace {

// Builds a path under the test data folder of the source tree, whose location KIVO_SOURCE_DIR
// gives at build time. The fixtures are only read there, never written.
QString FixturePath(const char *name)
{
    return QStringLiteral(KIVO_SOURCE_DIR "/designers/shells/tests/data/") + QLatin1String(name);
}

// Gives an empty array when the file cannot be opened, so a missing file compares equal to an
// empty one.
QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

// Replaces the whole contents of the file. A failure to open stops the run, because every later
// check would otherwise compare the wrong bytes.
void WriteAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    f.write(bytes);
}

// These shells differ only in body colour, which the tests use as a shell's identity when they
// check order and contents.
std::unique_ptr<TKVColorScheme> Scheme(TColor body)
{
    auto s = std::make_unique<TKVColorScheme>();
    s->Body = body;
    return s;
}

// A shell with a 64 x 64 thumbnail: its record is 23 + 16438 bytes.
constexpr qsizetype ThumbnailRecord = 23 + 16438;
// The thumbnail makes each record long. A cut can then land well inside a record: with three
// shells, 8 + 2 * ThumbnailRecord + 100 ends 100 bytes into the third.
std::unique_ptr<TKVColorScheme> SchemeWithThumbnail(TColor body)
{
    auto s = Scheme(body);
    QImage thumbnail(64, 64, QImage::Format_ARGB32);
    thumbnail.fill(0xFF102030u);
    s->SetThumbnail(thumbnail);
    return s;
}

} // namespace

// Each private slot runs as a separate test. m_dir is one temporary folder shared by all of them
// and removed with the object, so tests that must not collide use different file names.
class TestShellGallery : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString Temp(const char *name) const { return m_dir.filePath(QLatin1String(name)); }

private slots:
    // An empty gallery saves as an 8-byte file. Loading that file into a gallery that held one
    // shell leaves it empty, so a load replaces the contents instead of appending.
    void emptyGallery()
    {
        TKVGallery g;
        QCOMPARE(g.Count(), 0);
        g.SaveToFile(Temp("empty.ksg"));
        QCOMPARE(ReadAll(Temp("empty.ksg")), QByteArray::fromHex("460C000000000000"));
        TKVGallery r;
        r.Add(Scheme(1));
        r.LoadFromFile(Temp("empty.ksg"));
        QCOMPARE(r.Count(), 0);
    }

    // The fixture holds one shell with no images and one with a 2 x 2 thumbnail and a texture.
    // Saving what was loaded must give the fixture byte for byte, so any change to field order or
    // encoding shows here.
    void goldenGalleryRoundTrip()
    {
        const QByteArray golden = ReadAll(FixturePath("gallery_two.ksg"));
        TKVGallery g;
        g.LoadFromFile(FixturePath("gallery_two.ksg"));
        QCOMPARE(g.Count(), 2);
        QCOMPARE(g.Items(0)->Body, KivoYellow);
        QVERIFY(!g.Items(0)->Thumbnail);
        QVERIFY(!g.Items(0)->Texture);
        QCOMPARE(g.Items(1)->Stripe, TColor(0x00BB00AA));
        QCOMPARE(g.Items(1)->Thumbnail->size(), QSize(2, 2));
        QCOMPARE(g.Items(1)->Texture->pixel(2, 1), qRgba(200, 100, 50, 7));
        g.SaveToFile(Temp("copy.ksg"));
        QCOMPARE(ReadAll(Temp("copy.ksg")), golden);
    }

    // The first 4 bytes are overwritten with 77 and both shells still load, so the reader must not
    // reject a file because of that field.
    void firstFieldIsNotChecked()
    {
        QByteArray bytes = ReadAll(FixturePath("gallery_two.ksg"));
        qToLittleEndian<int32_t>(77, bytes.data());
        WriteAll(Temp("other.ksg"), bytes);
        TKVGallery g;
        g.LoadFromFile(Temp("other.ksg"));
        QCOMPARE(g.Count(), 2);
    }

    // Items answers null outside 0 to Count()-1 instead of failing. With two shells, -1 and 2 are
    // both outside.
    void itemsOutOfRange()
    {
        TKVGallery g;
        g.Add(Scheme(1));
        g.Add(Scheme(2));
        QVERIFY(!g.Items(-1));
        QVERIFY(!g.Items(2));
        QCOMPARE(g.Items(1)->Body, TColor(2));
    }

    // Remove ignores null and a shell the gallery does not hold. Removing the middle one of three
    // closes the gap and keeps 1 then 3 in order.
    void removeKeepsOrder()
    {
        TKVGallery g;
        for (TColor c : {1u, 2u, 3u})
            g.Add(Scheme(c));
        g.Remove(nullptr);
        TKVColorScheme stranger;
        g.Remove(&stranger);
        QCOMPARE(g.Count(), 3);
        g.Remove(g.Items(1));
        QCOMPARE(g.Count(), 2);
        QCOMPARE(g.Items(0)->Body, TColor(1));
        QCOMPARE(g.Items(1)->Body, TColor(3));
    }

    // Each row gives a stored count and the number of 23-byte records that really follow. No row
    // is consistent: a negative count, each int32 extreme, or 3 claimed against 2 present.
    void badCounts_data()
    {
        QTest::addColumn<int32_t>("count");
        QTest::addColumn<int>("records"); // records of 23 bytes that follow
        QTest::newRow("negative") << int32_t(-1) << 2;
        QTest::newRow("most negative") << int32_t(INT32_MIN) << 0;
        QTest::newRow("huge") << int32_t(INT32_MAX) << 1;
        QTest::newRow("one more than stored") << int32_t(3) << 2;
    }

    // A failed load must throw EReadError and leave the gallery as it was, here the one shell with
    // body 5. A reader that cleared the gallery first, or appended as it read, would fail this
    // test.
    void badCounts()
    {
        QFETCH(int32_t, count);
        QFETCH(int, records);
        // The header is the version and then the count, each 4 bytes little-endian.
        QByteArray bytes(8, '\0');
        qToLittleEndian<int32_t>(GalleryFileVersion, bytes.data());
        qToLittleEndian<int32_t>(count, bytes.data() + 4);
        for (int i = 0; i < records; ++i)
            bytes += QByteArray::fromHex("FFDB1300FFDB130000000000000001" "0000000000000000");
        WriteAll(Temp("count.ksg"), bytes);
        TKVGallery g;
        g.Add(Scheme(5));
        QVERIFY_THROWS_EXCEPTION(EReadError, g.LoadFromFile(Temp("count.ksg")));
        QCOMPARE(g.Count(), 1);
        QCOMPARE(g.Items(0)->Body, TColor(5));
    }

    // A gallery cut at any byte fails to read, keeps what the gallery held,
    // and the gallery then refuses to write over that file.
    void truncatedGalleryIsNeverOverwritten()
    {
        const QByteArray golden = ReadAll(FixturePath("gallery_two.ksg"));
        const QString path = Temp("user.ksg");
        // Every prefix from 0 bytes up to one byte short of the file is tried, so every field
        // boundary and every byte inside a field is covered.
        for (int n = 0; n < golden.size(); ++n) {
            const QByteArray cut = golden.left(n);
            WriteAll(path, cut);
            TKVGallery g;
            g.Add(Scheme(7));
            try {
                g.LoadFromFile(path);
                QFAIL(qPrintable(QStringLiteral("no error at length %1").arg(n)));
            } catch (const EReadError &e) {
                // The message must name the file, so the user can tell which gallery failed.
                QVERIFY(e.Message().contains(QStringLiteral("user.ksg")));
            }
            QCOMPARE(g.Count(), 1);
            QCOMPARE(g.Items(0)->Body, TColor(7));
            // What the designer's Save does next: append and write back.
            g.Add(Scheme(8));
            // The gallery remembers the path it failed to read and refuses to replace that file.
            // The shells the file still holds would otherwise be lost, so the cut bytes must stay
            // as they were.
            QVERIFY_THROWS_EXCEPTION(EWriteError, g.SaveToFile(path));
            QCOMPARE(ReadAll(path), cut);
            // Another file can still be written.
            g.SaveToFile(Temp("elsewhere.ksg"));
            TKVGallery back;
            back.LoadFromFile(Temp("elsewhere.ksg"));
            QCOMPARE(back.Count(), 2);
        }
    }

    // A 7-byte file is too short to read, and saving over it is refused. After a good file has
    // replaced it and loaded, UnreadableFile is empty and saving there works again, giving the
    // fixture's two shells plus shell 9.
    void repairedFileCanBeWrittenAgain()
    {
        const QString path = Temp("repaired.ksg");
        WriteAll(path, QByteArray::fromHex("460C0000010000"));
        TKVGallery g;
        QVERIFY_THROWS_EXCEPTION(EReadError, g.LoadFromFile(path));
        QVERIFY(!g.UnreadableFile().isEmpty());
        QVERIFY_THROWS_EXCEPTION(EWriteError, g.SaveToFile(path));
        QFile::copy(FixturePath("gallery_two.ksg"), Temp("good.ksg"));
        QFile::remove(path);
        // QFile::copy does not overwrite an existing file, so the damaged one is removed first.
        QFile::copy(FixturePath("gallery_two.ksg"), path);
        g.LoadFromFile(path);
        QVERIFY(g.UnreadableFile().isEmpty());
        g.Add(Scheme(9));
        g.SaveToFile(path);
        TKVGallery back;
        back.LoadFromFile(path);
        QCOMPARE(back.Count(), 3);
    }

    // A file that does not exist is also a read error. Unlike a damaged file it does not block a
    // later save, since no unread shells can be lost; one shell then gives 8 + 23 bytes.
    void missingFile()
    {
        TKVGallery g;
        const QString path = Temp("missing.ksg");
        try {
            g.LoadFromFile(path);
            QFAIL("no error");
        } catch (const EReadError &e) {
            QVERIFY(e.Message().contains(QStringLiteral("missing.ksg")));
        }
        // Nothing was there to lose: the file may be created.
        g.Add(Scheme(1));
        g.SaveToFile(path);
        QCOMPARE(ReadAll(path).size(), 8 + 23);
    }

    void unwritablePlace()
    {
        TKVGallery g;
        // SaveToFile does not create folders: a path through missing folders throws EWriteError.
        QVERIFY_THROWS_EXCEPTION(EWriteError, g.SaveToFile(Temp("no/such/folder/g.ksg")));
    }

    // TFileSizeLimit caps the size of a file the process may write at 10 bytes more than the old
    // file, while 22 shells need far more. The save must throw with the file name in its message
    // and leave the previous bytes in place. A save that truncated the target before writing would
    // fail this test.
    void fullDiskKeepsPreviousFile()
    {
        const QString path = Temp("full.ksg");
        QFile::copy(FixturePath("gallery_two.ksg"), path);
        // The owner gets read and write permission on the copied fixture, so that the save fails
        // only at the size limit and not on permissions.
        QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        const QByteArray previous = ReadAll(path);
        TKVGallery g;
        g.LoadFromFile(path);
        for (int i = 0; i < 20; ++i)
            g.Add(Scheme(TColor(i)));
        try {
            // The limit holds while this object lives, to the end of the try block. Active
            // confirms it was set, because without it the save would succeed.
            TFileSizeLimit limit(previous.size() + 10);
            QVERIFY(limit.Active());
            g.SaveToFile(path);
            QFAIL("a save that could not be written was reported as done");
        } catch (const EWriteError &e) {
            QVERIFY2(e.Message().contains(QStringLiteral("full.ksg")), qPrintable(e.Message()));
        }
        QCOMPARE(ReadAll(path), previous);
    }

    // The shells read from a damaged user gallery before the damage are kept
    // by the gallery through later loads of that file, ahead of what the file
    // holds by then, also past a save that failed, until a save succeeds.
    void rescuedShellsStayUntilSaved()
    {
        // A separate folder means usergallery.ksg does not exist before the test.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("usergallery.ksg"));
        // Lists the body colours in gallery order, which is how these checks tell the shells
        // apart.
        auto bodies = [](const TKVGallery &g) {
            QList<TColor> out;
            for (int i = 0; i < g.Count(); ++i)
                out << g.Items(i)->Body;
            return out;
        };
        {
            TKVGallery three;
            for (TColor b : {1, 2, 3})
                three.Add(SchemeWithThumbnail(b));
            three.SaveToFile(path);
        }
        // Keeps the header, two whole records and 100 bytes of the third, so the read gets exactly
        // two shells before it fails.
        WriteAll(path, ReadAll(path).left(8 + 2 * ThumbnailRecord + 100));
        TKVGallery g;
        // LoadUserGallery returns a message for the user instead of throwing. Its first line says
        // how many shells were recovered, and afterwards the damaged file no longer exists at that
        // path.
        const QString message = g.LoadUserGallery(path);
        QCOMPARE(message.section(QLatin1Char('\n'), 0, 0), rsShellGalleryFirstShellsRead.arg(2));
        QCOMPARE(bodies(g), (QList<TColor>{1, 2}));
        QVERIFY(!QFile::exists(path));
        // Loaded again, with no file or with a new one: they come first.
        QVERIFY(g.LoadUserGallery(path).isEmpty());
        QCOMPARE(bodies(g), (QList<TColor>{1, 2}));
        {
            TKVGallery other;
            other.Add(Scheme(9));
            other.SaveToFile(path);
        }
        // The new file's shell 9 follows the rescued shells 1 and 2.
        QVERIFY(g.LoadUserGallery(path).isEmpty());
        QCOMPARE(bodies(g), (QList<TColor>{1, 2, 9}));
        // A save that fails keeps them; another file's save too.
        g.Add(Scheme(4));
        {
            // One thumbnail record's worth of bytes is far less than the gallery needs, so the
            // save to the user file fails and the rescued shells must stay.
            TFileSizeLimit limit(ThumbnailRecord);
            QVERIFY(limit.Active());
            QVERIFY_THROWS_EXCEPTION(EWriteError, g.SaveToFile(path));
        }
        // A save to another path does not count as writing the rescued shells. Reloading still
        // puts them first, and shell 4, never written to the user file, is gone.
        g.SaveToFile(dir.filePath(QStringLiteral("elsewhere.ksg")));
        QVERIFY(g.LoadUserGallery(path).isEmpty());
        QCOMPARE(bodies(g), (QList<TColor>{1, 2, 9}));
        // Once written they are the file's.
        g.Add(Scheme(4));
        g.SaveToFile(path);
        TKVGallery back;
        back.LoadFromFile(path);
        QCOMPARE(bodies(back), (QList<TColor>{1, 2, 9, 4}));
        // The file is changed through another gallery. Reloading gives 2, 9, 4, so saved shells
        // are no longer put in front.
        back.Remove(back.Items(0));
        back.SaveToFile(path);
        QVERIFY(g.LoadUserGallery(path).isEmpty());
        QCOMPARE(bodies(g), (QList<TColor>{2, 9, 4}));
    }

    // The first line says what could be read: one shell, several, or none.
    void damagedGalleryTellsWhatWasRead_data()
    {
        // whole is the number of complete records before the cut; headline is the expected first
        // line of the message.
        QTest::addColumn<int>("whole");
        QTest::addColumn<QString>("headline");
        QTest::newRow("none") << 0 << rsShellGalleryDamaged;
        QTest::newRow("one") << 1 << rsShellGalleryFirstShellRead;
        QTest::newRow("three") << 3 << rsShellGalleryFirstShellsRead.arg(3);
    }
    void damagedGalleryTellsWhatWasRead()
    {
        QFETCH(int, whole);
        QFETCH(QString, headline);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("usergallery.ksg"));
        {
            TKVGallery four;
            for (TColor b : {1, 2, 3, 4})
                four.Add(SchemeWithThumbnail(b));
            four.SaveToFile(path);
        }
        // Cuts half-way into the record after the whole ones, so the read stops inside a shell.
        // For whole = 1 the length is 8 + ThumbnailRecord + ThumbnailRecord / 2.
        WriteAll(path, ReadAll(path).left(8 + whole * ThumbnailRecord + ThumbnailRecord / 2));
        TKVGallery g;
        const QString message = g.LoadUserGallery(path);
        QCOMPARE(message.section(QLatin1Char('\n'), 0, 0), headline);
        QCOMPARE(g.Count(), whole);
        // When shells were recovered, the message must not use the wording of a gallery that could
        // not be read at all.
        if (whole > 0)
            QVERIFY2(!message.contains(QStringLiteral("cannot be read")), qPrintable(message));
    }

    // Saving fewer shells over a longer file must leave only the new contents: a header with count
    // 1 and the first shell's 23 bytes, with nothing left of the old second record.
    void savingReplacesTheWholeFile()
    {
        const QString path = Temp("replace.ksg");
        QFile::copy(FixturePath("gallery_two.ksg"), path);
        QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        TKVGallery g;
        g.LoadFromFile(path);
        g.Remove(g.Items(1));
        g.SaveToFile(path);
        QCOMPARE(ReadAll(path), QByteArray::fromHex("460C000001000000" "FFDB1300FFDB130000000000000001" "0000000000000000"));
    }
};

// The Qt macro supplies a main that needs no GUI and runs every private slot of the test object.
QTEST_GUILESS_MAIN(TestShellGallery)
#include "tst_shellgallery.moc"
