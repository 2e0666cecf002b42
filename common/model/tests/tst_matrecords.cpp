// The stored records of mats, activities, squares, placed objects and
// commands, compared byte for byte with hand-written golden bytes.

#include "tests/support/MatFixtures.h"

#include <QtTest>

using namespace fx;

namespace {

// Reads a record of the given kind from bytes and checks that exactly all
// bytes were used.
template <typename T, typename... Args>
void LoadAll(T &item, const QByteArray &bytes, Args... args)
{
    // QBuffer needs a pointer to a non-const QByteArray, so the const input is copied first. The
    // buffer is opened read-only, so the copy is never changed.
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    TStreamReader r(buffer);
    item.LoadFromStream(r, args...);
    // A reader that stops early is reported as std::runtime_error, not EReadError. The catch
    // blocks below catch only EReadError, so this error escapes and fails the test instead of
    // passing as an expected read error.
    if (r.BytesLeft() != 0)
        throw std::runtime_error("bytes left after the record");
}

} // namespace

// Each private slot is one Qt test function. A slot with a _data partner runs once per row that
// partner adds, and QFETCH reads the row's columns by name.
class TestMatRecords : public QObject {
    Q_OBJECT
private slots:
    void defaultMatIs159Bytes();
    void defaultActivity();
    void square_data();
    void square();
    void sceneObjectIs56Bytes();
    void commandIsOneByte();
    void fullMatWrittenAsGolden();
    void keepCurrent_data();
    void keepCurrent();
    void versionMatrix_data();
    void versionMatrix();
    void absentFieldsKeepTheirValue();
    void renumbering_data();
    void renumbering();
    void ansiStrings();
    void stringSizes_data();
    void stringSizes();
    void readingReplacesContent();
    void thumbnailIsKeptAndNeverStored();
    void failedReadLeavesMatUnchanged();
    void impossibleCountsAndLengths_data();
    void impossibleCountsAndLengths();
    void roundTripEveryFieldValue();
};

// An empty mat is written with false, so the current activity is not kept. The output must match
// the 159 golden bytes exactly, and reading them back under each of the four known versions must
// give an equal mat.
void TestMatRecords::defaultMatIs159Bytes()
{
    TKVMat m;
    const QByteArray bytes = Saved(m, false);
    QCOMPARE(bytes.size(), 159);
    QCOMPARE(bytes.toHex(), Hex(DefaultMatHex).toHex());

    for (int32_t version : {27900, 27901, 27902, 27903}) {
        TKVMat read;
        read.Id = 55;
        LoadAll(read, bytes, version);
        QVERIFY(SameMat(read, m));
    }
}

void TestMatRecords::defaultActivity()
{
    TActivity a;
    const QByteArray bytes = Saved(a);
    QCOMPARE(bytes.size(), 57);
    QCOMPARE(bytes.toHex(), Hex(DefaultActivity27903Hex).toHex());
    QCOMPARE(Hex(DefaultActivity27901Hex).size(), 56);
    // The activity record is one byte longer from 27902 on. That matches MatKind, which
    // versionMatrix shows is read only from 27902 on.
    QCOMPARE(ActivityRecordMinSize(27903), 57);
    QCOMPARE(ActivityRecordMinSize(27902), 57);
    QCOMPARE(ActivityRecordMinSize(27901), 56);
    QCOMPARE(ActivityRecordMinSize(27900), 56);

    // 27900 and 27901 read the 56-byte golden. 27902 reads the 57-byte 27903 golden because both
    // versions use the same activity layout.
    for (int32_t version : {27900, 27901}) {
        TActivity read;
        LoadAll(read, Hex(DefaultActivity27901Hex), version);
        QVERIFY(SameActivity(read, a));
    }
    TActivity read;
    LoadAll(read, Hex(DefaultActivity27903Hex), 27902);
    QVERIFY(SameActivity(read, a));
}

void TestMatRecords::square_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("value");
    // Only 27903 carries the square's Value, adding four bytes (42 to 46). Every other number,
    // including an unknown one, reads the 42-byte layout, and the fresh Value of 0 stays.
    QTest::newRow("27903") << 27903 << 46 << 7;
    QTest::newRow("27902") << 27902 << 42 << 0;
    QTest::newRow("27901") << 27901 << 42 << 0;
    QTest::newRow("27900") << 27900 << 42 << 0;
    QTest::newRow("other version") << 12345 << 42 << 0;
}

void TestMatRecords::square()
{
    QFETCH(int, version);
    QFETCH(int, size);
    QFETCH(int, value);
    QCOMPARE(SquareRecordSize(version), size);
    const QByteArray golden = SquareBytes(version);
    QCOMPARE(golden.size(), size);

    TSquare read;
    LoadAll(read, golden, version);
    auto expected = FullSquare();
    // The expected Value is whatever the layout can hold: 7 from the 27903 golden, otherwise the
    // untouched default of 0.
    expected->Value = value;
    QVERIFY(SameSquare(read, *expected));

    // Always written in 27903.
    QCOMPARE(Saved(*FullSquare()).toHex(), SquareBytes(27903).toHex());
}

// A scene object is a fixed 56-byte record. A fresh object has Up (0,1,0,0) and Direction
// (0,0,1,0).
void TestMatRecords::sceneObjectIs56Bytes()
{
    const QByteArray bytes = Saved(*FullObject());
    QCOMPARE(bytes.size(), 56);
    QCOMPARE(bytes.toHex(), Hex(ObjectHex).toHex());
    TKVSceneObject read;
    LoadAll(read, bytes);
    QVERIFY(SameObject(read, *FullObject()));

    TKVSceneObject fresh;
    QCOMPARE(fresh.Up, TVector(0, 1, 0, 0));
    QCOMPARE(fresh.Direction, TVector(0, 0, 1, 0));
}

void TestMatRecords::commandIsOneByte()
{
    // A command is a single stored byte, so the golden holds exactly one byte.
    const QByteArray bytes = Saved(TKVCommand(ccTurnLeft));
    QCOMPARE(bytes.toHex(), Hex(CommandHex).toHex());
    TKVCommand read;
    LoadAll(read, Hex("07"));
    QCOMPARE(int(read.Code), 7); // taken as stored
}

void TestMatRecords::fullMatWrittenAsGolden()
{
    // The full mat is written only in the newest layout, so its bytes are compared with the 27903
    // golden.
    const QByteArray bytes = Saved(*FullMat(), false);
    QCOMPARE(bytes.toHex(), FullMatBytes(27903).toHex());
}

void TestMatRecords::keepCurrent_data()
{
    QTest::addColumn<bool>("keepCurrent");
    QTest::addColumn<int>("stored");
    QTest::newRow("mat-list file") << false << -1;
    QTest::newRow("work file") << true << 0;
}

// With ActivityIndex 0, a work file (true) stores 0 and a mat-list file (false) stores -1 in its
// place. Reading gives back whatever was stored, not the index the mat had when saved.
void TestMatRecords::keepCurrent()
{
    QFETCH(bool, keepCurrent);
    QFETCH(int, stored);
    auto m = FullMat();
    m->ActivityIndex = 0;
    const QByteArray bytes = Saved(*m, keepCurrent);
    QCOMPARE(bytes.toHex(), FullMatBytes(27903, 1005, 1, stored).toHex());
    TKVMat read;
    LoadAll(read, bytes, 27903);
    QCOMPARE(read.ActivityIndex, stored);
}

void TestMatRecords::versionMatrix_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("recordVersion"); // how the golden bytes are laid out
    QTest::addColumn<bool>("hasMatKind");
    QTest::addColumn<bool>("hasValue");
    // 27900 and 27901 differ in string encoding: ansiStrings shows that 27900 reads single-byte
    // Windows-1252 text, and later versions read UTF-16.
    QTest::newRow("27900") << 27900 << 27900 << false << false;
    QTest::newRow("27901") << 27901 << 27901 << false << false;
    QTest::newRow("27902") << 27902 << 27902 << true << false;
    QTest::newRow("27903") << 27903 << 27903 << true << true;
    // Any other number reads UTF-16 strings without both optional fields.
    QTest::newRow("27904") << 27904 << 27901 << false << false;
    QTest::newRow("0") << 0 << 27901 << false << false;
    QTest::newRow("-27903") << -27903 << 27901 << false << false;
}

void TestMatRecords::versionMatrix()
{
    QFETCH(int, version);
    QFETCH(int, recordVersion);
    QFETCH(bool, hasMatKind);
    QFETCH(bool, hasValue);

    // Id 1005 with kind 1 is one of the renumbering rows that 27900 leaves unchanged, so the
    // expected Id from FullMat holds in every row.
    const QByteArray bytes = FullMatBytes(recordVersion, 1005, 1);
    TKVMat read;
    LoadAll(read, bytes, version); // throws when a field is read that is not there

    auto expected = FullMat();
    TActivity &a = *expected->Activities[0];
    // Fields missing from the layout keep the fresh defaults: mkBuiltIn for MatKind and 0 for
    // Value.
    if (!hasMatKind)
        a.MatKind = mkBuiltIn;
    if (!hasValue)
        a.Squares[0]->Value = 0;
    QVERIFY(SameMat(read, *expected));
    QCOMPARE(read.Activities[0]->MatKind == mkCommon, hasMatKind);
    QCOMPARE(read.Activities[0]->Squares[0]->Value == 7, hasValue);
}

// Reading does not reset fields that the layout lacks. Value 9 survives a 27902 read, and mkUser
// survives a 27901 read.
void TestMatRecords::absentFieldsKeepTheirValue()
{
    TSquare s;
    s.Value = 9;
    LoadAll(s, SquareBytes(27902), 27902);
    QCOMPARE(s.Value, 9);

    TActivity a;
    a.MatKind = mkUser;
    QByteArray bytes = Hex(DefaultActivity27901Hex);
    LoadAll(a, bytes, 27901);
    QCOMPARE(a.MatKind, mkUser);
}

void TestMatRecords::renumbering_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("expected");
    // Only 27900 renumbers. Kind 1 ids up to 999 shift by 900 (5 to 905, -3 to 897), while 1005
    // stays. Kind 2 ids from 0 to 1999 shift by 2000 (7 to 2007), and 2000, 2500 and -1 all become
    // 2000. Kinds 0, 3 and 9 never change.
    QTest::newRow("common 5") << 27900 << 1 << 5 << 905;
    QTest::newRow("common 999") << 27900 << 1 << 999 << 1899;
    QTest::newRow("common 1005 stays") << 27900 << 1 << 1005 << 1005;
    QTest::newRow("common -3") << 27900 << 1 << -3 << 897;
    QTest::newRow("own 7") << 27900 << 2 << 7 << 2007;
    QTest::newRow("own 0") << 27900 << 2 << 0 << 2000;
    QTest::newRow("own 1999") << 27900 << 2 << 1999 << 3999;
    QTest::newRow("own 2500") << 27900 << 2 << 2500 << 2000;
    QTest::newRow("own 2000") << 27900 << 2 << 2000 << 2000;
    QTest::newRow("own -1") << 27900 << 2 << -1 << 2000;
    QTest::newRow("built-in 5") << 27900 << 0 << 5 << 5;
    QTest::newRow("extra 5") << 27900 << 3 << 5 << 5;
    QTest::newRow("kind 9") << 27900 << 9 << 5 << 5;
    QTest::newRow("27901 common 5") << 27901 << 1 << 5 << 5;
    QTest::newRow("27902 own 7") << 27902 << 2 << 7 << 7;
    QTest::newRow("27903 own -1") << 27903 << 2 << -1 << -1;
}

void TestMatRecords::renumbering()
{
    QFETCH(int, version);
    QFETCH(int, kind);
    QFETCH(int, id);
    QFETCH(int, expected);
    TKVMat m;
    // The kind is stored as one byte, so 9 can be written even though no named kind has that
    // value.
    LoadAll(m, FullMatBytes(version, id, uint8_t(kind)), version);
    QCOMPARE(m.Id, expected);
    QCOMPARE(int(m.Kind), kind);
    // Nothing else changes: the activity of an old record keeps kind 0.
    QCOMPARE(m.Activities[0]->MatKind, version >= 27902 ? mkCommon : mkBuiltIn);
}

void TestMatRecords::ansiStrings()
{
    // Windows-1252: 0xE9 is e acute, 0x80 the euro sign.
    QByteArray bytes = DefaultMatBytes();
    const QByteArray name = I32(5) + QByteArray("Caf\xE9\x80");
    // Bytes 48 to 51 hold the name length, which is zero for the empty default name. Replacing
    // them with length 5 followed by five single bytes inserts the name, since in 27900 the length
    // counts bytes.
    bytes.replace(48, 4, name);
    TKVMat m;
    LoadAll(m, bytes, 27900);
    QCOMPARE(m.Name, QString::fromUtf8("Caf\u00e9\u20ac"));
}

void TestMatRecords::stringSizes_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("one") << QStringLiteral("a");
    QTest::newRow("accented") << QString::fromUtf8("P\u00e2t\u00e9 & \u20ac");
    QTest::newRow("surrogates") << QString::fromUtf8("\U0001F600 smile");
}

void TestMatRecords::stringSizes()
{
    QFETCH(QString, text);
    TKVMat m;
    m.Name = text;
    const QByteArray bytes = Saved(m, false);
    // In 27903 each UTF-16 unit takes two bytes, and the length counts units. An emoji is a
    // surrogate pair, so "\U0001F600 smile" has 8 units and gives 159 + 16 = 175 bytes.
    QCOMPARE(bytes.size(), 159 + 2 * text.size());
    QCOMPARE(bytes.mid(48, 4), I32(int32_t(text.size())));
    TKVMat read;
    LoadAll(read, bytes, 27903);
    QCOMPARE(read.Name, text);
}

// The extra command, object and activities must all be gone after the read. This shows that
// reading clears the lists instead of appending to them.
void TestMatRecords::readingReplacesContent()
{
    TKVMat m;
    m.AddCommand(std::make_unique<TKVCommand>(ccPause));
    m.AddSceneObject(601, 1, TVector());
    m.AddActivity(std::make_unique<TActivity>());
    m.AddActivity(std::make_unique<TActivity>());
    LoadAll(m, FullMatBytes(27903), 27903);
    QVERIFY(SameMat(m, *FullMat()));
}

// The thumbnail adds nothing to the 159 bytes, and reading a full mat leaves it in place.
void TestMatRecords::thumbnailIsKeptAndNeverStored()
{
    TKVMat m;
    m.Thumbnail = QImage(8, 6, QImage::Format_ARGB32);
    QCOMPARE(Saved(m, false).size(), 159);
    LoadAll(m, FullMatBytes(27903), 27903);
    QCOMPARE(m.Thumbnail.size(), QSize(8, 6));
}

void TestMatRecords::failedReadLeavesMatUnchanged()
{
    const QByteArray bytes = FullMatBytes(27903);
    auto before = FullMat();
    before->Name = QStringLiteral("Before");
    before->Activities[0]->Squares[0]->Value = 99;
    // Every prefix shorter than the record, including the empty one, must raise EReadError. The
    // mat must also still equal before, whose Name and Value differ from the stored ones, so any
    // partly applied read would show.
    for (int n = 0; n < bytes.size(); ++n) {
        TKVMat m;
        m.Assign(before.get());
        bool threw = false;
        try {
            LoadAll(m, bytes.left(n), 27903);
        } catch (const EReadError &) {
            threw = true;
        }
        QVERIFY2(threw, qPrintable(QStringLiteral("no read error at %1 bytes").arg(n)));
        QVERIFY2(SameMat(m, *before), qPrintable(QStringLiteral("changed at %1 bytes").arg(n)));
    }
}

void TestMatRecords::impossibleCountsAndLengths_data()
{
    // Offsets in the full mat record (27903).
    const QByteArray full = FullMatBytes(27903);
    const int name = 48;
    // This is worked from the field sizes: 48 + 12 + 20 + 4 = 84. That gives commands at 171,
    // objects at 178 (past the count and three one-byte commands), activities at 238 (past one
    // 56-byte object), and squares at 301.
    const int afterStrings = 48 + (4 + 8) + (4 + 16) + 4;
    const int commands = afterStrings + 87;
    const int objects = commands + 4 + 3;
    const int activities = objects + 4 + 56;
    const int squares = activities + 4 + (4 + 4) + (4 + 10) + 37;

    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("what");
    // The helper overwrites one 4-byte integer in place, so the record length never changes.
    auto patched = [&](int at, int32_t v) {
        QByteArray b = full;
        b.replace(at, 4, I32(v));
        return b;
    };
    // These checks confirm that the computed offsets land on the known counts of 3 commands and 1
    // square before any row relies on them.
    QCOMPARE(full.mid(commands, 4), I32(3)); // the offsets above are right
    QCOMPARE(full.mid(squares, 4), I32(1));
    QTest::newRow("negative name length") << patched(name, -1) << "negative";
    QTest::newRow("huge name length") << patched(name, 0x7fffffff) << "longer";
    QTest::newRow("name past the end") << patched(name, int32_t(full.size())) << "longer";
    QTest::newRow("negative command count") << patched(commands, -5) << "negative";
    QTest::newRow("huge command count") << patched(commands, 0x7fffffff) << "count";
    // The expression is the number of 56-byte objects that fit in the remaining bytes, so one more
    // cannot fit. This makes the row test a count that is barely too large, not only huge ones.
    QTest::newRow("object count past the end") << patched(objects, 1 + (full.size() - objects) / 56) << "count";
    QTest::newRow("huge activity count") << patched(activities, 0x40000000) << "count";
    QTest::newRow("negative square count") << patched(squares, INT32_MIN) << "negative";
    QTest::newRow("huge square count") << patched(squares, 0x7fffffff) << "count";
}

void TestMatRecords::impossibleCountsAndLengths()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, what);
    TKVMat m;
    try {
        LoadAll(m, bytes, 27903);
        QFAIL("no read error");
    } catch (const EReadError &e) {
        QVERIFY2(e.Message().contains(what), qPrintable(e.Message()));
    }
    // A rejected record must leave the mat equal to a fresh one, and the error message must
    // contain the row's keyword.
    QVERIFY(SameMat(m, TKVMat()));
}

void TestMatRecords::roundTripEveryFieldValue()
{
    // Values at the edges of each field survive a round trip unchanged.
    TKVMat m;
    m.Id = INT32_MIN;
    m.HomePos = TVector(-0.0f, 1e-30f, 3.4e38f, -1);
    m.Heading = INT32_MAX;
    m.Cols = -1;
    m.Rows = 255;
    m.ViewRect = TRectI{-1, -2, INT32_MAX, INT32_MIN};
    // A NUL and a lone surrogate must survive, so 27903 names are length-prefixed and stored as
    // raw UTF-16 units without validation.
    m.Name = QString(QChar(0xFFFF)) + QChar(0) + QChar(0xD800);
    m.Kind = TMatKind(255);
    m.GridVisible = false;
    m.ActivityIndex = 12;
    m.Commands.push_back(std::make_unique<TKVCommand>(TCommandCode(200)));
    auto a = std::make_unique<TActivity>();
    a->ActivityType = TActivityType(250);
    a->Squares.push_back(std::make_unique<TSquare>());
    a->Squares[0]->Action = TSquareAction(99);
    a->Squares[0]->Marker = TMarkerShape(98);
    m.Activities.push_back(std::move(a));
    const QByteArray bytes = Saved(m, true);
    TKVMat read;
    LoadAll(read, bytes, 27903);
    QVERIFY(SameMat(read, m));
    // A by-value compare can treat -0.0 and 0.0 as equal. Writing the read mat again and comparing
    // bytes catches any field that reads back equal but encodes differently.
    QCOMPARE(Saved(read, true), bytes);
}

// The Q_OBJECT class is defined in this .cpp, so the moc output included below is needed for its
// slots to be found. The GUI-less main runs every slot in declaration order.
QTEST_GUILESS_MAIN(TestMatRecords)
#include "tst_matrecords.moc"
