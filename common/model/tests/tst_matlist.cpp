// Mat-list files: the container, the version check, the atomic writer and
// reads that fail without touching what the caller holds.

#include "tests/support/FileSizeLimit.h"
#include "tests/support/MatFixtures.h"

#include "common/strings/kv_StrConstants.h"
#include "common/model/uMatListFile.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace fx;

namespace {

const QString SimulatorMessage = QStringLiteral("Not a valid file");
const QString EditorMessage = QStringLiteral("Not a valid Kivo mat file");

QByteArray Written(const TMatList &mats)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    WriteMatList(buffer, mats);
    return bytes;
}

TMatList ReadBytes(const QByteArray &bytes, const QString &message = SimulatorMessage)
{
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    return ReadMatList(buffer, message);
}

bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A list the caller already holds, to see that failed reads leave it alone.
TMatList CallerList()
{
    TMatList list;
    list.push_back(FullMat());
    list.push_back(std::make_unique<TKVMat>());
    list.back()->Name = QStringLiteral("Kept");
    return list;
}

bool IsCallerList(const TMatList &list)
{
    const TMatList expected = CallerList();
    return SameList(list, expected, SameMat);
}

// What a read gives: the mats, or the error.
template <typename Read>
QString Outcome(Read read)
{
    try {
        const TMatList mats = read();
        return QStringLiteral("read %1: ").arg(mats.size()) + QString::fromLatin1(Written(mats).toHex());
    } catch (const EKivoError &e) {
        return QStringLiteral("error: ") + e.Message();
    }
}

// The bytes of a list (of the size a file of them claims to be) read in
// file order through a device in blocks, as files are read; and read in
// parts with the mats decoded on threads.
QString InBlocks(const QByteArray &bytes, qint64 claimed = -1)
{
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    TStreamReader stream(buffer, claimed < 0 ? buffer.size() : claimed, TStreamReader::MinBufferBytes + 3);
    return Outcome([&] {
        const int32_t version = stream.ReadInt32();
        if (!IsMatRecordVersion(version))
            throw EBadFile(QStringLiteral("bad version"));
        return ReadMatRecords(stream, version);
    });
}

QString OnThreads(const QByteArray &bytes, int threads, qint64 partBytes, qint64 claimed = -1)
{
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    return Outcome([&] {
        TStreamReader head(buffer);
        const int32_t version = head.ReadInt32();
        if (!IsMatRecordVersion(version))
            throw EBadFile(QStringLiteral("bad version"));
        return ReadMatRecordsOnThreads(buffer, (claimed < 0 ? buffer.size() : claimed) - 4, version, threads, partBytes);
    });
}

// count mat records of the version: full mats (the current activity set in
// some) between empty ones, of every kind, with identities the oldest
// version renumbers.
QByteArray MixedRecords(int32_t version, int count)
{
    QByteArray records;
    for (int i = 0; i < count; ++i) {
        const uint8_t kind = uint8_t(i % 4);
        const int32_t id = (i * 397) % 2600 - 3;
        records += i % 3 == 1 ? DefaultMatBytes(id, kind) : FullMatBytes(version, id, kind, i % 2 - 1);
    }
    return records;
}

// Mats of every size, up to at least minBytes of records of 27903 in all.
TMatList VariedMats(qint64 minBytes)
{
    TMatList mats;
    qint64 bytes = 0;
    for (int i = 0; bytes < minBytes; ++i) {
        auto m = FullMat();
        m->Id = 1000 + i;
        m->Name = QStringLiteral("Mat %1 ").arg(i) + QString(i % 37, QChar(u'\u00e9'));
        for (int a = 0; a < i % 5; ++a) {
            auto act = FullActivity();
            act->SetText(QString(i % 300, QLatin1Char('t')));
            for (int o = 0; o < (i + a) % 9; ++o)
                act->AddSceneObject(600 + o, o % 2, TVector(float(o), 0.02f, -float(i), 1));
            m->AddActivity(std::move(act));
        }
        bytes += Saved(*m, false).size();
        mats.push_back(std::move(m));
    }
    return mats;
}

// Where the fields of a mat record of the version, as FullMatBytes makes
// it, lie.
struct TMatOffsets {
    int name = 48, commands = 0, objects = 0, activities = 0, activityText = 0, squares = 0;
    explicit TMatOffsets(int32_t version)
    {
        commands = name + int(Str(QStringLiteral("Pond"), version).size() +
                              Str(QStringLiteral("pond.jpg"), version).size() + Str(QString(), version).size()) + 87;
        objects = commands + 4 + 3;
        activities = objects + 4 + SceneObjectRecordSize;
        activityText = activities + 4;
        squares = activityText +
                  int(Str(QStringLiteral("Hi"), version).size() + Str(QStringLiteral("a.wma"), version).size()) +
                  (version >= 27902 ? 37 : 36);
    }
};

} // namespace

class TestMatList : public QObject {
    Q_OBJECT
private slots:
    void init();
    void committedFixtures_data();
    void committedFixtures();
    void writtenFileStartsWithVersionAndCount();
    void activityIndexReadsBackAsMinusOne();
    void roundTrip();
    void readsEveryVersion_data();
    void readsEveryVersion();
    void renumbering27900();
    void emptyList();
    void refusedVersions_data();
    void refusedVersions();
    void truncatedAtEveryByte();
    void impossibleCounts_data();
    void impossibleCounts();
    void trailingBytesAreIgnored();
    void readsFromAnyDevice();
    void bufferAndDeviceReadAlike();
    void blockReaderReadsAlike_data();
    void blockReaderReadsAlike();
    void threadsReadAlike_data();
    void threadsReadAlike();
    void threadsFailAlike_data();
    void threadsFailAlike();
    void filesOnThreadsReadAlike();
    void largeFilesReadAlike_data();
    void largeFilesReadAlike();
    void largeFileFailsAlike();
    void missingFileNamesIt();
    void writeFileReplacesAtomically();
    void writeFailureNamesTheFile();
    void fullDiskKeepsPreviousFile();
    void readsOnlyRegularFilesOfSaneSize();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestMatList::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestMatList::committedFixtures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("default") << "default_mat_27903.kvm" << MatListBytes(27903, 1, DefaultMatBytes());
    QTest::newRow("empty") << "empty_27903.kvm" << MatListBytes(27903, 0, QByteArray());
    for (int32_t v : {27901, 27902, 27903})
        QTest::addRow("full %d", v) << QStringLiteral("full_%1.kvm").arg(v)
                                    << MatListBytes(v, 2, FullMatBytes(v) + DefaultMatBytes());
    QTest::newRow("full 27900") << "full_27900.kvm"
                                << MatListBytes(27900, 2, FullMatBytes(27900, 5, 1) + DefaultMatBytes(7, 2));
}

void TestMatList::committedFixtures()
{
    // The small files beside the tests (and the fuzz seeds) hold the golden bytes.
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QCOMPARE(FixtureFile(name).toHex(), bytes.toHex());
    QFile seed(QStringLiteral(KIVO_SOURCE_DIR "/fuzz/seeds/matlist/") + name);
    QVERIFY(seed.open(QIODevice::ReadOnly));
    QCOMPARE(seed.readAll().toHex(), bytes.toHex());
}

void TestMatList::writtenFileStartsWithVersionAndCount()
{
    TMatList mats;
    mats.push_back(std::make_unique<TKVMat>());
    mats.push_back(std::make_unique<TKVMat>());
    mats.push_back(std::make_unique<TKVMat>());
    const QString path = m_dir->filePath(QStringLiteral("three.kvm"));
    WriteMatListFile(path, mats);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    QCOMPARE(bytes.left(8).toHex(), QByteArray("ff6c000003000000"));
    QCOMPARE(bytes.size(), 8 + 3 * 159);

    TMatList one;
    one.push_back(std::make_unique<TKVMat>());
    QCOMPARE(Written(one).toHex(), FixtureFile(QStringLiteral("default_mat_27903.kvm")).toHex());
}

void TestMatList::activityIndexReadsBackAsMinusOne()
{
    TMatList mats;
    mats.push_back(FullMat());
    mats[0]->Activities.push_back(std::make_unique<TActivity>());
    mats[0]->Activities.push_back(std::make_unique<TActivity>());
    mats[0]->ActivityIndex = 2;
    const TMatList read = ReadBytes(Written(mats));
    QCOMPARE(read.size(), size_t(1));
    QCOMPARE(read[0]->ActivityIndex, -1);
    QCOMPARE(mats[0]->ActivityIndex, 2); // the writer changes nothing
}

void TestMatList::roundTrip()
{
    TMatList mats;
    mats.push_back(FullMat());
    mats.push_back(std::make_unique<TKVMat>());
    mats.back()->Name = QString::fromUtf8("Caf\u00e9 \u20ac \U0001F600");
    mats.back()->Kind = mkUser;
    const QString path = m_dir->filePath(QStringLiteral("list.kvm"));
    WriteMatListFile(path, mats);
    const TMatList read = ReadMatListFile(path, EditorMessage);
    QVERIFY(SameList(read, mats, SameMat));
}

void TestMatList::readsEveryVersion_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("matKind");
    QTest::addColumn<int>("value");
    QTest::newRow("27903") << "full_27903.kvm" << 1 << 7;
    QTest::newRow("27902: squares get value 0") << "full_27902.kvm" << 1 << 0;
    QTest::newRow("27901: activities keep kind 0") << "full_27901.kvm" << 0 << 0;
}

void TestMatList::readsEveryVersion()
{
    QFETCH(QString, name);
    QFETCH(int, matKind);
    QFETCH(int, value);
    const TMatList read = ReadMatListFile(FixturePath(name), SimulatorMessage);
    QCOMPARE(read.size(), size_t(2));
    auto expected = FullMat();
    expected->Activities[0]->MatKind = TMatKind(matKind);
    expected->Activities[0]->Squares[0]->Value = value;
    QVERIFY(SameMat(*read[0], *expected));
    QVERIFY(SameMat(*read[1], TKVMat()));
}

void TestMatList::renumbering27900()
{
    const TMatList read = ReadMatListFile(FixturePath(QStringLiteral("full_27900.kvm")), SimulatorMessage);
    QCOMPARE(read.size(), size_t(2));
    QCOMPARE(read[0]->Id, 905);  // common mat 5
    QCOMPARE(read[1]->Id, 2007); // own mat 7
    QCOMPARE(read[0]->Name, QStringLiteral("Pond"));
    QCOMPARE(read[0]->Activities[0]->Audio, QStringLiteral("a.wma"));

    // Every mat of the file is renumbered.
    QByteArray records;
    const int32_t ids[] = {5, 7, 2500, -1, 1005, 5};
    const uint8_t kinds[] = {1, 2, 2, 2, 1, 0};
    for (int i = 0; i < 6; ++i)
        records += DefaultMatBytes(ids[i], kinds[i]);
    const TMatList many = ReadBytes(MatListBytes(27900, 6, records));
    const int32_t expected[] = {905, 2007, 2000, 2000, 1005, 5};
    QCOMPARE(many.size(), size_t(6));
    for (int i = 0; i < 6; ++i)
        QCOMPARE(many[size_t(i)]->Id, expected[i]);
}

void TestMatList::emptyList()
{
    QVERIFY(ReadMatListFile(FixturePath(QStringLiteral("empty_27903.kvm")), SimulatorMessage).empty());
    TMatList list = CallerList();
    ReadMatListFile(FixturePath(QStringLiteral("empty_27903.kvm")), SimulatorMessage, list);
    QVERIFY(list.empty());
    QCOMPARE(Written(TMatList()).toHex(), QByteArray("ff6c000000000000"));
}

void TestMatList::refusedVersions_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("message");
    QTest::newRow("27904 simulator") << 27904 << SimulatorMessage;
    QTest::newRow("27904 editor") << 27904 << EditorMessage;
    QTest::newRow("work file 3647") << 3647 << SimulatorMessage;
    QTest::newRow("27899") << 27899 << EditorMessage;
    QTest::newRow("0") << 0 << SimulatorMessage;
    QTest::newRow("-1") << -1 << SimulatorMessage;
}

void TestMatList::refusedVersions()
{
    QFETCH(int, version);
    QFETCH(QString, message);
    // A valid list after the version: refused before any mat is read.
    QByteArray data = FixtureFile(QStringLiteral("full_27903.kvm"));
    data.replace(0, 4, I32(version));
    {
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        try {
            ReadMatList(buffer, message);
            QFAIL("accepted");
        } catch (const EBadFile &e) {
            QCOMPARE(e.Message(), message);
        }
        QCOMPARE(buffer.pos(), qint64(4)); // nothing after the version was read
    }
    const QString path = m_dir->filePath(QStringLiteral("bad.kvm"));
    QVERIFY(WriteFile(path, data));
    TMatList list = CallerList();
    QVERIFY_THROWS_EXCEPTION(EBadFile, ReadMatListFile(path, message, list));
    QVERIFY(IsCallerList(list));
}

void TestMatList::truncatedAtEveryByte()
{
    for (const char *name : {"full_27903.kvm", "full_27900.kvm"}) {
        const QByteArray full = FixtureFile(QString::fromLatin1(name));
        QVERIFY(!full.isEmpty());
        const QString path = m_dir->filePath(QStringLiteral("cut.kvm"));
        for (int n = 0; n < full.size(); ++n) {
            QVERIFY(WriteFile(path, full.left(n)));
            TMatList list = CallerList();
            try {
                ReadMatListFile(path, SimulatorMessage, list);
                QFAIL(qPrintable(QStringLiteral("%1 cut at %2 bytes was read").arg(name).arg(n)));
            } catch (const EReadError &e) {
                QVERIFY2(e.Message().contains(QStringLiteral("cut.kvm")), qPrintable(e.Message()));
            }
            QVERIFY2(IsCallerList(list), qPrintable(QStringLiteral("list changed at %1").arg(n)));
        }
        QVERIFY(WriteFile(path, full));
        TMatList list = CallerList();
        ReadMatListFile(path, SimulatorMessage, list);
        QCOMPARE(list.size(), size_t(2));
    }
}

void TestMatList::impossibleCounts_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("huge mat count") << MatListBytes(27903, 0x7fffffff, DefaultMatBytes());
    QTest::newRow("one mat too many") << MatListBytes(27903, 2, DefaultMatBytes());
    QTest::newRow("negative mat count") << MatListBytes(27903, -1, QByteArray());
    QTest::newRow("most negative mat count") << MatListBytes(27903, INT32_MIN, DefaultMatBytes());
    QByteArray longName = DefaultMatBytes();
    longName.replace(48, 4, I32(0x7ffffff0));
    QTest::newRow("huge name") << MatListBytes(27900, 1, longName);
    QByteArray manyCommands = DefaultMatBytes();
    manyCommands.replace(147, 4, I32(0x7fffffff));
    QTest::newRow("huge command count") << MatListBytes(27903, 1, manyCommands);
    QByteArray manyActivities = DefaultMatBytes();
    manyActivities.replace(155, 4, I32(3)); // three activities need 171 bytes
    QTest::newRow("activities past the end") << MatListBytes(27903, 1, manyActivities + QByteArray(170, '\0'));
}

void TestMatList::impossibleCounts()
{
    QFETCH(QByteArray, bytes);
    const QString path = m_dir->filePath(QStringLiteral("huge.kvm"));
    QVERIFY(WriteFile(path, bytes));
    TMatList list = CallerList();
    QVERIFY_THROWS_EXCEPTION(EReadError, ReadMatListFile(path, EditorMessage, list));
    QVERIFY(IsCallerList(list));
    QVERIFY_THROWS_EXCEPTION(EReadError, ReadBytes(bytes));
}

void TestMatList::trailingBytesAreIgnored()
{
    const TMatList read = ReadBytes(MatListBytes(27903, 1, DefaultMatBytes() + QByteArray("junk")));
    QCOMPARE(read.size(), size_t(1));
}

void TestMatList::readsFromAnyDevice()
{
    // Straight from a file device, as very large files are read.
    QFile file(FixturePath(QStringLiteral("full_27903.kvm")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const TMatList read = ReadMatList(file, SimulatorMessage);
    QCOMPARE(read.size(), size_t(2));
    QVERIFY(SameMat(*read[0], *FullMat()));

    const QByteArray full = FixtureFile(QStringLiteral("full_27903.kvm"));
    const QString path = m_dir->filePath(QStringLiteral("cut.kvm"));
    for (int n = 0; n < full.size(); n += 7) {
        QVERIFY(WriteFile(path, full.left(n)));
        QFile cut(path);
        QVERIFY(cut.open(QIODevice::ReadOnly));
        QVERIFY_THROWS_EXCEPTION(EReadError, ReadMatList(cut, SimulatorMessage));
    }
}

// Bytes in a buffer are read in place, a file through its device: the two
// give the same mats, the same errors at every cut and leave the device at
// the end of the list.
void TestMatList::bufferAndDeviceReadAlike()
{
    for (const char *name : {"full_27903.kvm", "full_27900.kvm"}) {
        const QByteArray full = FixtureFile(QString::fromLatin1(name));
        QVERIFY(!full.isEmpty());
        const QString path = m_dir->filePath(QStringLiteral("alike.kvm"));
        auto outcome = [](QIODevice &device) {
            try {
                const TMatList mats = ReadMatList(device, SimulatorMessage);
                return QStringLiteral("read %1 at %2: ").arg(mats.size()).arg(device.pos()) +
                       QString::fromLatin1(Written(mats).toHex());
            } catch (const EKivoError &e) {
                return QStringLiteral("error: ") + e.Message();
            }
        };
        for (int n = 0; n <= full.size() + 4; ++n) {
            // The whole list and a few bytes after it, or the list cut at n.
            const QByteArray bytes = n <= full.size() ? full.left(n) : full + QByteArray(n - full.size(), 'x');
            QVERIFY(WriteFile(path, bytes));
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QByteArray data = QByteArray("head") + bytes;
            QBuffer buffer(&data);
            QVERIFY(buffer.open(QIODevice::ReadOnly));
            QVERIFY(buffer.seek(4));
            const QString fromFile = outcome(file);
            QString fromBuffer = outcome(buffer);
            // The buffer holds four bytes before the list.
            if (fromBuffer.startsWith(QStringLiteral("read ")))
                fromBuffer.replace(QStringLiteral(" at %1:").arg(buffer.pos()),
                                   QStringLiteral(" at %1:").arg(buffer.pos() - 4));
            QCOMPARE(fromBuffer, fromFile);
            if (n >= full.size())
                QVERIFY2(fromFile.startsWith(QStringLiteral("read 2 at %1:").arg(full.size())), qPrintable(fromFile));
        }
    }
}

void TestMatList::blockReaderReadsAlike_data()
{
    QTest::addColumn<qint64>("blockBytes");
    QTest::newRow("smallest block") << TStreamReader::MinBufferBytes;
    QTest::newRow("odd block") << qint64(131);
    QTest::newRow("block of 200") << qint64(200);
    QTest::newRow("block larger than the files") << qint64(1 << 20);
}

// A file read in blocks gives the same mats and the same errors as its bytes
// read in place, wherever the blocks end: fixed parts, texts and lists that
// straddle two blocks, and texts longer than a block.
void TestMatList::blockReaderReadsAlike()
{
    QFETCH(qint64, blockBytes);
    TMatList longTexts;
    longTexts.push_back(FullMat());
    longTexts.back()->Name = QString(300, QChar(u'\u00e9'));
    longTexts.back()->Activities[0]->SetText(QString(5000, QLatin1Char('t')) + QStringLiteral("<b>end</b>"));
    longTexts.push_back(FullMat());
    for (int i = 0; i < 40; ++i)
        longTexts.back()->AddSceneObject(600 + i, i % 2, TVector(float(i), 0.02f, -float(i), 1));
    const QList<QByteArray> files = {FixtureFile(QStringLiteral("full_27903.kvm")),
                                     FixtureFile(QStringLiteral("full_27900.kvm")), Written(longTexts)};
    const QString path = m_dir->filePath(QStringLiteral("blocks.kvm"));
    // What a read of the stream gives: the mats and the bytes left, or the error.
    auto readOf = [](TStreamReader &stream) {
        try {
            const int32_t version = stream.ReadInt32();
            if (!IsMatRecordVersion(version))
                return QStringLiteral("bad version");
            const TMatList mats = ReadMatRecords(stream, version);
            return QStringLiteral("read %1, %2 left: ").arg(mats.size()).arg(stream.BytesLeft()) +
                   QString::fromLatin1(Written(mats).toHex());
        } catch (const EKivoError &e) {
            return QStringLiteral("error: ") + e.Message();
        }
    };
    auto inBlocks = [&](const QByteArray &bytes) {
        if (!WriteFile(path, bytes))
            return QStringLiteral("not written");
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("not opened");
        TStreamReader stream(file, file.size(), blockBytes);
        return readOf(stream);
    };
    auto inPlace = [&](const QByteArray &bytes) {
        TStreamReader stream(bytes.constData(), bytes.size());
        return readOf(stream);
    };
    for (const QByteArray &full : files) {
        QVERIFY(!full.isEmpty());
        // Every cut of the small files; for the long one, every cut near the
        // block ends and the text ends, and a stride elsewhere.
        for (int n = 0; n <= full.size() + 3; ++n) {
            const bool nearEnd = n % blockBytes < 8 || n % blockBytes > blockBytes - 8;
            if (full.size() > 1000 && !nearEnd && n % 97 != 0 && n < full.size() - 200)
                continue;
            const QByteArray bytes = n <= full.size() ? full.left(n) : full + QByteArray(n - full.size(), 'x');
            const QString expected = inPlace(bytes);
            QCOMPARE(inBlocks(bytes), expected);
            if (n >= full.size())
                QVERIFY2(expected.startsWith(QStringLiteral("read 2, %1 left").arg(n - full.size())), qPrintable(expected));
        }
    }
    // And the mats themselves, not only their bytes.
    const TMatList read = ReadBytes(Written(longTexts));
    QVERIFY(SameList(read, longTexts, SameMat));
}

void TestMatList::threadsReadAlike_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("count");
    for (int32_t v : MatFileVersion)
        for (int count : {0, 1, 2, 3, 7, 16, 61})
            QTest::addRow("%d, %d mats", v, count) << int(v) << count;
}

// Mats read in parts and decoded on threads, whatever the number of threads
// and however the parts split the records: field for field the mats of a
// read in file order (the oldest version's renumbering and texts included).
void TestMatList::threadsReadAlike()
{
    QFETCH(int, version);
    QFETCH(int, count);
    const QByteArray bytes = MatListBytes(version, count, MixedRecords(version, count)) + QByteArray("tail");
    QByteArray data = bytes;
    QBuffer buffer(&data);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    TStreamReader blocks(buffer, buffer.size(), TStreamReader::MinBufferBytes);
    QCOMPARE(blocks.ReadInt32(), version);
    const TMatList expected = ReadMatRecords(blocks, version);
    QCOMPARE(expected.size(), size_t(count));
    for (int threads : {1, 2, 3, 8}) {
        for (qint64 partBytes : {qint64(TStreamReader::MinBufferBytes), qint64(201), qint64(1000), bytes.size()}) {
            QVERIFY(buffer.seek(4));
            const TMatList read = ReadMatRecordsOnThreads(buffer, bytes.size() - 4, version, threads, partBytes);
            QVERIFY2(SameList(read, expected, SameMat),
                     qPrintable(QStringLiteral("%1 threads, parts of %2 bytes").arg(threads).arg(partBytes)));
        }
    }
}

void TestMatList::threadsFailAlike_data()
{
    QTest::addColumn<int>("version");
    for (int32_t v : MatFileVersion)
        QTest::addRow("%d", v) << int(v);
}

// A list cut anywhere, a file that gives fewer bytes than its size, or an
// impossible count or length in a late mat (or in two): read in parts on
// threads, the error of a read in file order, the first in file order.
void TestMatList::threadsFailAlike()
{
    QFETCH(int, version);
    const int count = 7;
    const QByteArray full = MatListBytes(version, count, MixedRecords(version, count));
    // Every cut on three threads in parts of 128 bytes; every seventh, and
    // every fault, on two to eight threads in parts of two sizes too.
    auto compare = [&](const QByteArray &bytes, const QString &what, qint64 claimed = -1, bool all = true) {
        const QString expected = InBlocks(bytes, claimed);
        for (int threads : {3, 2, 8})
            for (qint64 partBytes : {128, 300}) {
                if (!all && (threads != 3 || partBytes != 128))
                    continue;
                const QString got = OnThreads(bytes, threads, partBytes, claimed);
                if (got != expected)
                    return QStringLiteral("%1, %2 threads, parts of %3: %4 for %5")
                        .arg(what).arg(threads).arg(partBytes).arg(got, expected);
            }
        return QString();
    };
    for (int n = 0; n <= full.size(); ++n) {
        QString differs = compare(full.left(n), QStringLiteral("cut at %1").arg(n), -1, n % 7 == 0);
        QVERIFY2(differs.isEmpty(), qPrintable(differs));
        if (n % 5 == 0 && n >= 4) {
            differs = compare(full.left(n), QStringLiteral("%1 bytes of %2").arg(n).arg(full.size()), full.size(), false);
            QVERIFY2(differs.isEmpty(), qPrintable(differs));
        }
    }
    QVERIFY(InBlocks(full).startsWith(QStringLiteral("read 7: ")));

    // Mats 5 and 6 are full ones.
    const int fifth = 8 + int(MixedRecords(version, 5).size());
    const int sixth = 8 + int(MixedRecords(version, 6).size());
    const TMatOffsets at(version);
    const struct {
        const char *what;
        int offset;
        int32_t value;
    } faults[] = {
        {"negative name length", at.name, -2},
        {"name past the end", at.name, 0x7ffffff0},
        {"long name", at.name, 5000},
        {"command count past the end", at.commands, 0x7fffffff},
        {"negative command count", at.commands, -1},
        {"placed objects past the end", at.objects, 1 << 20},
        {"activities past the end", at.activities, 40},
        {"negative activity count", at.activities, INT32_MIN},
        {"activity text past the end", at.activityText, 1 << 24},
        {"squares past the end", at.squares, 1 << 16},
    };
    for (const auto &f : faults) {
        QByteArray late = full;
        late.replace(sixth + f.offset, 4, I32(f.value));
        QVERIFY2(InBlocks(late).startsWith(QStringLiteral("error: ")), f.what);
        QString differs = compare(late, QString::fromLatin1(f.what));
        QVERIFY2(differs.isEmpty(), qPrintable(differs));
        // The same fault in mat 6 and another in mat 5: mat 5's is reported.
        QByteArray two = late;
        two.replace(fifth + at.commands, 4, I32(-77));
        QCOMPARE(InBlocks(two), QStringLiteral("error: The file is damaged or incomplete, so it cannot be read.\n\n"
                                                "Details: a negative count -77"));
        differs = compare(two, QStringLiteral("%1 after another").arg(QString::fromLatin1(f.what)));
        QVERIFY2(differs.isEmpty(), qPrintable(differs));
    }
}

// A file is read in parts at their offsets, on several threads at once:
// whole, cut anywhere, or shorter than the size it was opened at, the mats
// or the error of a read in file order.
void TestMatList::filesOnThreadsReadAlike()
{
    const int32_t version = MatFileVersion[3];
    const QByteArray full = MatListBytes(version, 61, MixedRecords(version, 61)) + QByteArray("tail");
    const QString path = m_dir->filePath(QStringLiteral("parts.kvm"));
    auto onFile = [&](const QByteArray &bytes, qint64 claimed, int threads, qint64 partBytes) {
        if (!WriteFile(path, bytes))
            return QStringLiteral("not written");
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("not opened");
        return Outcome([&] {
            TStreamReader head(file);
            if (head.ReadInt32() != version)
                throw EBadFile(QStringLiteral("bad version"));
            return ReadMatRecordsOnThreads(file, claimed - 4, version, threads, partBytes);
        });
    };
    QVERIFY(InBlocks(full).startsWith(QStringLiteral("read 61: ")));
    for (qint64 n = 4; n <= full.size(); n += n < 64 ? 1 : 251) {
        const QByteArray bytes = full.left(n);
        for (qint64 claimed : {n, qint64(full.size())}) {
            const QString expected = InBlocks(bytes, claimed);
            for (int threads : {3, 8})
                for (qint64 partBytes : {128, 1000, 1 << 16}) {
                    const QString got = onFile(bytes, claimed, threads, partBytes);
                    QVERIFY2(got == expected, qPrintable(QStringLiteral("%1 of %2 bytes, %3 threads, parts of %4: %5 for %6")
                                                             .arg(n).arg(claimed).arg(threads).arg(partBytes)
                                                             .arg(got.left(80), expected.left(80))));
                }
        }
    }
    // Cut right after a mat longer than a part, where a part ends: the next
    // mat would begin at the end of the file, past the last part.
    int cuts = 0;
    for (int mats = 1; mats < 61; ++mats) {
        const qint64 before = 8 + MixedRecords(version, mats - 1).size();
        const qint64 n = 8 + MixedRecords(version, mats).size();
        const QByteArray bytes = full.left(n);
        const QString expected = InBlocks(bytes);
        for (qint64 partBytes = TStreamReader::MinBufferBytes; partBytes < n - before; ++partBytes) {
            if ((n - 4) % partBytes != 0)
                continue;
            ++cuts;
            QCOMPARE(onFile(bytes, n, 3, partBytes), expected);
            QCOMPARE(OnThreads(bytes, 3, partBytes), expected);
        }
    }
    QVERIFY(cuts > 0);
}

void TestMatList::largeFilesReadAlike_data()
{
    QTest::addColumn<qint64>("bytes");
    // About the size from which a file is read on threads, and larger.
    for (qint64 kib : {900, 1030, 1100, 3000})
        QTest::addRow("%lld KiB", kib) << kib * 1024;
}

// Large files give the mats they hold, field for field.
void TestMatList::largeFilesReadAlike()
{
    QFETCH(qint64, bytes);
    const TMatList mats = VariedMats(bytes);
    const QString path = m_dir->filePath(QStringLiteral("large.kvm"));
    QVERIFY(WriteFile(path, Written(mats) + QByteArray("tail")));
    TMatList list = CallerList();
    ReadMatListFile(path, EditorMessage, list);
    QVERIFY(SameList(list, mats, SameMat));
}

// A file large enough to be read on threads, cut anywhere or with a fault
// in a late mat, fails as a file read in blocks fails, with its name, and
// leaves the caller's list as it was.
void TestMatList::largeFileFailsAlike()
{
    const TMatList mats = VariedMats(3 << 20);
    const QByteArray full = Written(mats);
    const QString path = m_dir->filePath(QStringLiteral("late fault.kvm"));
    auto check = [&](const QByteArray &bytes, const QString &what) {
        const QString expected = InBlocks(bytes);
        if (!expected.startsWith(QStringLiteral("error: ")))
            return QStringLiteral("%1 was read in blocks").arg(what);
        if (!WriteFile(path, bytes))
            return QStringLiteral("not written");
        TMatList list = CallerList();
        try {
            ReadMatListFile(path, SimulatorMessage, list);
            return QStringLiteral("%1 was read").arg(what);
        } catch (const EReadError &e) {
            // The same words, with the file named after what happened.
            const QString body = expected.mid(7);
            const qsizetype line = body.indexOf(QLatin1Char('\n'));
            const QString shown = QDir::toNativeSeparators(path);
            const QString want = line < 0 ? body + QLatin1Char('\n') + shown
                                          : body.left(line) + QLatin1Char('\n') + shown + body.mid(line);
            if (e.Message() != want)
                return QStringLiteral("%1: %2 for %3").arg(what, e.Message(), want);
        }
        return IsCallerList(list) ? QString() : QStringLiteral("%1 changed the list").arg(what);
    };
    for (qint64 n : {qint64(1 << 20), qint64(full.size() / 2 + 13), qint64(full.size() - 301), qint64(full.size() - 1)}) {
        const QString differs = check(full.left(n), QStringLiteral("cut at %1").arg(n));
        QVERIFY2(differs.isEmpty(), qPrintable(differs));
    }
    // The last mat is a full one but for its name: its commands follow its
    // three texts and 87 fixed bytes.
    const int start = int(full.size() - Saved(*mats.back(), false).size());
    const int commands = start + 48 + 4 + int(mats.back()->Name.size()) * 2 + 4 + 16 + 4 + 87;
    QCOMPARE(full.mid(commands, 7).toHex(), QByteArray("03000000000103"));
    for (int32_t value : {-1, 1 << 30}) {
        QByteArray late = full;
        late.replace(commands, 4, I32(value));
        const QString differs = check(late, QStringLiteral("command count %1").arg(value));
        QVERIFY2(differs.isEmpty(), qPrintable(differs));
    }
    // A bad version is refused before anything else.
    QByteArray bad = full;
    bad.replace(0, 4, I32(27904));
    QVERIFY(WriteFile(path, bad));
    TMatList list = CallerList();
    try {
        ReadMatListFile(path, EditorMessage, list);
        QFAIL("accepted");
    } catch (const EBadFile &e) {
        QCOMPARE(e.Message(), EditorMessage);
    }
    QVERIFY(IsCallerList(list));
}

void TestMatList::missingFileNamesIt()
{
    const QString path = m_dir->filePath(QStringLiteral("no such file.kvm"));
    TMatList list = CallerList();
    try {
        ReadMatListFile(path, SimulatorMessage, list);
        QFAIL("read a missing file");
    } catch (const EReadError &e) {
        QVERIFY2(e.Message().contains(QStringLiteral("no such file.kvm")), qPrintable(e.Message()));
    }
    QVERIFY(IsCallerList(list));
    // A folder is no file either.
    QVERIFY_THROWS_EXCEPTION(EReadError, ReadMatListFile(m_dir->path(), SimulatorMessage));
}

void TestMatList::writeFileReplacesAtomically()
{
    const QString path = m_dir->filePath(QStringLiteral("mats.kvm"));
    QVERIFY(WriteFile(path, QByteArray(5000, 'x')));
    TMatList mats = CallerList();
    WriteMatListFile(path, mats);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), Written(mats)); // replaced from the start, nothing left over
    f.close();
    // No scratch file stays behind.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{QStringLiteral("mats.kvm")});
}

void TestMatList::writeFailureNamesTheFile()
{
    // The folder does not exist: nothing is written, the error names the file.
    const QString path = m_dir->filePath(QStringLiteral("missing/mats.kvm"));
    try {
        WriteMatListFile(path, CallerList());
        QFAIL("wrote into a missing folder");
    } catch (const EWriteError &e) {
        QVERIFY2(e.Message().contains(QStringLiteral("mats.kvm")), qPrintable(e.Message()));
    }
    QVERIFY(!QFile::exists(path));

    // A path that is a folder: refused, the folder is left alone.
    const QString folder = m_dir->filePath(QStringLiteral("taken.kvm"));
    QVERIFY(QDir().mkdir(folder));
    QVERIFY_THROWS_EXCEPTION(EWriteError, WriteMatListFile(folder, CallerList()));
    QVERIFY(QFileInfo(folder).isDir());
}

void TestMatList::fullDiskKeepsPreviousFile()
{
    const QString path = m_dir->filePath(QStringLiteral("full.kvm"));
    WriteMatListFile(path, TMatList());
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray previous = f.readAll();
    f.close();
    TMatList mats = CallerList();
    QVERIFY(Written(mats).size() > 64);
    try {
        TFileSizeLimit limit(previous.size() + 16);
        QVERIFY(limit.Active());
        WriteMatListFile(path, mats);
        QFAIL("a save that could not be written was reported as done");
    } catch (const EWriteError &e) {
        QVERIFY2(e.Message().contains(QStringLiteral("full.kvm")), qPrintable(e.Message()));
        QVERIFY2(e.Message().contains(QString::fromLocal8Bit(strerror(EFBIG))), qPrintable(e.Message()));
    }
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), previous);
    QCOMPARE(QDir(m_dir->path()).entryList({QStringLiteral("full*")}, QDir::Files), QStringList{QStringLiteral("full.kvm")});
}

void TestMatList::readsOnlyRegularFilesOfSaneSize()
{
    // A named pipe where the list is expected: refused at once, never waited on.
    const QString pipe = m_dir->filePath(QStringLiteral("ExtraMats.kvm"));
    QCOMPARE(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    TMatList list = CallerList();
    try {
        ReadMatListFile(pipe, SimulatorMessage, list);
        QFAIL("read a named pipe");
    } catch (const EReadError &e) {
        QVERIFY2(e.Message().contains(QStringLiteral("ExtraMats.kvm")), qPrintable(e.Message()));
    }
    QVERIFY(IsCallerList(list));
    QVERIFY_THROWS_EXCEPTION(EReadError, ReadMatListFile(QStringLiteral("/dev/zero"), SimulatorMessage));
    // A file beyond any real mat list is reported, not read.
    const QString huge = m_dir->filePath(QStringLiteral("huge.kvm"));
    {
        QFile f(huge);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(Written(CallerList()));
        QVERIFY(f.resize(MaxMatListFileBytes + 1)); // sparse: costs no disk
    }
    try {
        ReadMatListFile(huge, SimulatorMessage, list);
        QFAIL("read a file of more than the limit");
    } catch (const EReadError &e) {
        QVERIFY2(e.Message().contains(QStringLiteral("huge.kvm")), qPrintable(e.Message()));
        QVERIFY2(e.Message().contains(QStringLiteral("too large")), qPrintable(e.Message()));
    }
    QVERIFY(IsCallerList(list));
}

QTEST_GUILESS_MAIN(TestMatList)
#include "tst_matlist.moc"
