// The work file: golden bytes, the version matrix, round trips with and
// without a shell, damaged files and commands a run could not finish.

#include "tests/support/FileSizeLimit.h"
#include "tests/support/MatFixtures.h"

#include "designers/shells/kvDesignerObj.h"
#include "common/strings/kv_StrConstants.h"
#include "simulator/uWorkFile.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QtTest>

using namespace fx;

namespace {

// Tests the work file format. Written and Read run WriteWorkFile and ReadWorkFile over an
// in-memory QBuffer, passing a shell callback that saves or loads a TKVColorScheme, and OneMat
// builds a one-mat list from the FullMat fixture. The slots compare written bytes with hand-built
// expected bytes and map each accepted work-file version to its record version. They check that
// bad versions, cut files and impossible counts are refused, and that WriteWorkFileToFile leaves
// the previous file in place when a save fails. The last slot checks RemoveUnknownCommands on a
// mat and on one of its activities.
QByteArray Written(const TMatList &mats, int32_t current, const TKVColorScheme *scheme)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    WriteWorkFile(buffer, mats, current, scheme == nullptr, [&](QIODevice &d) { scheme->SaveToStream(d); });
    return bytes;
}

TWorkFile Read(const QByteArray &bytes, TKVColorScheme *scheme = nullptr)
{
    // QBuffer needs a non-const byte array, so the input is copied.
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    return ReadWorkFile(buffer, [&](QIODevice &d) {
        // With no scheme given, a file that holds a shell record fails the read instead of being
        // taken silently.
        if (!scheme)
            throw EReadError(QStringLiteral("unexpected shell record"));
        scheme->LoadFromStream(d);
    });
}

TMatList OneMat(int32_t activityIndex)
{
    TMatList mats;
    mats.push_back(FullMat());
    mats.back()->ActivityIndex = activityIndex;
    return mats;
}

} // namespace

class TestWorkFile : public QObject {
    Q_OBJECT
private slots:
    void goldenBytes()
    {
        // Version 3647, one mat with its current activity kept, the current
        // mat, and the default-shell byte as the very last byte.
        const QByteArray expected = I32(3647) + I32(1) + FullMatBytes(27903, 1005, 1, 0) + I32(1005) + U8(1);
        // A null scheme passes true as the default-shell flag, which the expected U8(1) at the end
        // reflects.
        QCOMPARE(Written(OneMat(0), 1005, nullptr), expected);
    }

    void emptyGolden()
    {
        QCOMPARE(Written(TMatList(), 4028, nullptr), Hex("3f0e0000 00000000 bc0f0000 01"));
    }

    void versionMatrix_data()
    {
        QTest::addColumn<int>("workVersion");
        QTest::addColumn<int>("recordVersion");
        QTest::newRow("3645 holds 27900 records") << 3645 << 27900;
        QTest::newRow("3646 holds 27902 records") << 3646 << 27902;
        QTest::newRow("3647 holds 27903 records") << 3647 << 27903;
    }
    void versionMatrix()
    {
        QFETCH(int, workVersion);
        QFETCH(int, recordVersion);
        // Each accepted work-file version reads one record version; a file is then built with that
        // record version and read back.
        QCOMPARE(WorkFileRecordVersion(workVersion), recordVersion);
        const QByteArray file = I32(workVersion) + I32(1) + FullMatBytes(recordVersion, 1005, 1, 0) + I32(1005) + U8(1);
        const TWorkFile work = Read(file);
        QCOMPARE(work.Mats.size(), size_t(1));
        const TKVMat &m = *work.Mats[0];
        QCOMPARE(m.Name, QStringLiteral("Pond"));
        QCOMPARE(m.ActivityIndex, 0);
        QCOMPARE(m.ActivityCount(), 1);
        QCOMPARE(m.GetActivity(0)->Text, QStringLiteral("Hi"));
        QCOMPARE(m.Commands.size(), size_t(3));
        QCOMPARE(work.CurrentMatId, 1005);
        // The trailing byte 1 reads back as the default shell.
        QVERIFY(work.DefaultShell);
        // Saved again, it is always the newest version.
        QCOMPARE(Written(work.Mats, work.CurrentMatId, nullptr).left(4), I32(3647));
    }

    void badVersion_data()
    {
        QTest::addColumn<int>("version");
        QTest::newRow("3644") << 3644;
        QTest::newRow("3648") << 3648;
        // 27903 is a mat record version, not a work-file version, so it must be refused as well.
        QTest::newRow("a mat list (27903)") << 27903;
        QTest::newRow("zero") << 0;
        QTest::newRow("negative") << -3647;
    }
    void badVersion()
    {
        QFETCH(int, version);
        QCOMPARE(WorkFileRecordVersion(version), -1);
        // Count zero, current id 1 and the shell byte make up the rest of a valid file, so only
        // the version can cause the refusal.
        const QByteArray file = I32(version) + I32(0) + I32(1) + U8(1);
        try {
            Read(file);
            QFAIL("accepted");
        } catch (const EBadFile &e) {
            // Only EBadFile is caught; any other exception escapes and fails the test.
            QCOMPARE(e.Message(), rsNotAValidFile);
        }
    }

    void roundTripWithShell()
    {
        TKVColorScheme scheme;
        scheme.Body = 0x0000FF;
        scheme.Stripe = 0x00FF00;
        scheme.Head = 0xFF0000;
        scheme.ButtonsVisible = false;
        QImage texture(16, 16, QImage::Format_ARGB32);
        texture.fill(Qt::magenta);
        scheme.SetTexture(texture);
        scheme.BodyTextured = true;
        TMatList mats = OneMat(0);
        // The second mat carries only an id and a kind, so it is checked by id alone.
        mats.push_back(std::make_unique<TKVMat>());
        mats.back()->Id = 2001;
        mats.back()->Kind = mkUser;
        // Passing a scheme clears the default-shell flag, so the shell record is written and later
        // loaded into read.
        const QByteArray bytes = Written(mats, 2001, &scheme);
        TKVColorScheme read;
        const TWorkFile work = Read(bytes, &read);
        QCOMPARE(work.Mats.size(), size_t(2));
        QVERIFY(SameMat(*work.Mats[0], *mats[0]));
        QCOMPARE(work.Mats[1]->Id, 2001);
        QCOMPARE(work.CurrentMatId, 2001);
        QVERIFY(!work.DefaultShell);
        QCOMPARE(read.Body, scheme.Body);
        QCOMPARE(read.Head, scheme.Head);
        QVERIFY(!read.ButtonsVisible);
        QVERIFY(read.BodyTextured);
        QVERIFY(read.Texture && read.Texture->size() == QSize(16, 16));
        // Saving what was read gives the same bytes again.
        QCOMPARE(Written(work.Mats, work.CurrentMatId, &read), bytes);
    }

    void everyTruncationFails()
    {
        TKVColorScheme scheme;
        const QByteArray bytes = Written(OneMat(0), 1005, &scheme);
        // Every prefix, from empty up to one byte short, must throw; the test accepts an
        // EKivoError of any kind.
        for (qsizetype n = 0; n < bytes.size(); ++n) {
            TKVColorScheme read;
            try {
                Read(bytes.left(n), &read);
                QFAIL(qPrintable(QStringLiteral("a file cut at %1 bytes was accepted").arg(n)));
            } catch (const EKivoError &) {
            }
        }
    }

    void hugeCountIsRefused()
    {
        // A count no file of this size can hold: refused before allocating.
        const QByteArray file = I32(3647) + I32(0x7fffffff) + I32(1) + U8(1);
        // 0x7fffffff mats cannot fit in the few bytes that follow the count.
        QVERIFY_THROWS_EXCEPTION(EReadError, Read(file));
    }

    void savedAtomically()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("work.kv4"));
        // OneMat(-1) has no current activity; with the default shell no writer is needed.
        WriteWorkFileToFile(path, OneMat(-1), 1005, true, nullptr);
        const TWorkFile first = ReadWorkFileFromFile(path, nullptr);
        QCOMPARE(first.Mats.size(), size_t(1));
        // A write that fails (the shell writer throws) leaves the old file.
        QVERIFY_THROWS_EXCEPTION(EWriteError, WriteWorkFileToFile(path, TMatList(), 7, false, [](QIODevice &) {
            throw EWriteError(QStringLiteral("disk full"));
        }));
        QCOMPARE(ReadWorkFileFromFile(path, nullptr).Mats.size(), size_t(1));
        // A folder that does not exist is a write error naming the file.
        QVERIFY_THROWS_EXCEPTION(EWriteError,
                                 WriteWorkFileToFile(dir.filePath(QStringLiteral("no/such/w.kv4")), TMatList(), 1,
                                                     true, nullptr));
    }

    // A work file grown past 64 MiB is saved and opened again whole.
    void largeWorkFileOpensAgain()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("work.kv4"));
        TMatList mats = OneMat(0);
        const QString text(36 * 1024 * 1024, QLatin1Char('k')); // 72 MiB as UTF-16
        mats.front()->Activities.front()->Text = text;
        WriteWorkFileToFile(path, mats, 1005, true, nullptr);
        // The file must exceed the 72 MiB of text, which puts it past 64 MiB.
        QVERIFY(QFileInfo(path).size() > qint64(72) * 1024 * 1024);
        const TWorkFile read = ReadWorkFileFromFile(path, nullptr);
        QCOMPARE(read.Mats.size(), size_t(1));
        QVERIFY(read.Mats.front()->Activities.front()->Text == text);
        QCOMPARE(read.CurrentMatId, 1005);
    }

    void fullDiskKeepsPreviousFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("work.kv4"));
        WriteWorkFileToFile(path, TMatList(), 1, true, nullptr);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray previous = f.readAll();
        f.close();
        try {
            // The limit sits just above the empty file's size, so the one-mat save exceeds it and
            // must fail with EFBIG; being scoped to the try block, it is gone before the old file
            // is read back.
            TFileSizeLimit limit(previous.size() + 8);
            // If the limit could not be set, the save would succeed and the test would fail for
            // the wrong reason.
            QVERIFY(limit.Active());
            WriteWorkFileToFile(path, OneMat(-1), 1005, true, nullptr);
            QFAIL("a save that could not be written was reported as done");
        } catch (const EWriteError &e) {
            QVERIFY2(e.Message().contains(QStringLiteral("work.kv4")), qPrintable(e.Message()));
            // The message must name both the file and the system's text for EFBIG.
            QVERIFY2(e.Message().contains(QString::fromLocal8Bit(strerror(EFBIG))), qPrintable(e.Message()));
        }
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), previous);
    }

    void unknownCommandsAreRemoved()
    {
        TMatList mats = OneMat(-1);
        TKVMat &m = *mats[0];
        m.Commands.clear();
        // Codes 7, 255 and 5 are dropped from the mat and 9 from its first activity, four in all;
        // 0, 4 and 3 remain in their order.
        for (int c : {0, 7, 4, 255, 3, 5})
            m.Commands.push_back(std::make_unique<TKVCommand>(TCommandCode(c)));
        m.GetActivity(0)->Commands.push_back(std::make_unique<TKVCommand>(TCommandCode(9)));
        QCOMPARE(RemoveUnknownCommands(mats), 4);
        QCOMPARE(m.CommandCount(), 3);
        QCOMPARE(int(m.Commands[0]->Code), 0);
        QCOMPARE(int(m.Commands[1]->Code), 4);
        QCOMPARE(int(m.Commands[2]->Code), 3);
        QCOMPARE(m.GetActivity(0)->Commands.size(), size_t(2)); // 2 and 4 of the fixture
    }
};

// The tests need no window, so a GUI-less application runs them.
QTEST_GUILESS_MAIN(TestWorkFile)
#include "tst_workfile.moc"
