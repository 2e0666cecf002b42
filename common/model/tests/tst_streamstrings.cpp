// A string record is read by one routine wherever it lies: every kind of
// reader, a walk over the record and a mat's own name field take the same
// bytes, give the same text and refuse the same bytes with the same words.

#include "common/model/uKVCommands.h"
#include "common/model/uKVCommands_Records.h"
#include "tests/support/MatFixtures.h"

#include <QBuffer>
#include <QtTest>

#include <functional>
#include <optional>

namespace {

// What reading gave: the text, or the error's detail.
struct TOutcome {
    std::optional<QString> Text;
    QString Error;
};

TOutcome Outcome(const std::function<QString()> &read)
{
    TOutcome o;
    try {
        o.Text = read();
    } catch (const EReadError &e) {
        o.Error = e.Detail();
    }
    return o;
}

// After the string: a number that must be read next.
constexpr int32_t Marker = 0x5EED5EED;

} // namespace

class TestStreamStrings : public QObject {
    Q_OBJECT
private slots:
    void everyReaderAgrees_data();
    void everyReaderAgrees();
};

void TestStreamStrings::everyReaderAgrees_data()
{
    QTest::addColumn<QByteArray>("bytes"); // the string record alone
    QTest::addColumn<bool>("ansi");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("text");

    QTest::newRow("empty") << fx::I32(0) << false << true << QString();
    QTest::newRow("empty, Windows-1252") << fx::I32(0) << true << true << QString();
    QTest::newRow("UTF-16") << (fx::I32(3) + fx::Hex("4b00 6900 ac20")) << false << true << QStringLiteral("Ki€");
    QTest::newRow("Windows-1252") << (fx::I32(3) + fx::Hex("4b 80 e9")) << true << true
                                  << QStringLiteral("K€é");
    QTest::newRow("a unit past the end") << (fx::I32(2) + fx::Hex("4b00")) << false << false << QString();
    QTest::newRow("a byte past the end") << (fx::I32(3) + fx::Hex("4b80")) << true << false << QString();
    QTest::newRow("negative length") << fx::I32(-1) << false << false << QString();
    QTest::newRow("huge length") << (fx::I32(0x7FFFFFFF) + fx::Hex("4b00")) << false << false << QString();
    QTest::newRow("the count cut short") << fx::Hex("0300") << false << false << QString();
}

void TestStreamStrings::everyReaderAgrees()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, ansi);
    QFETCH(bool, accepted);
    QFETCH(QString, text);

    // The string, then the marker: a reader that took too few or too many
    // bytes reads another number.
    const QByteArray data = accepted ? bytes + fx::I32(Marker) : bytes;
    auto thenMarker = [&](TStreamReader &r, QString s) {
        if (r.ReadInt32() != Marker)
            return QStringLiteral("<moved wrongly>");
        return s;
    };

    const TOutcome onMemory = Outcome([&] {
        TStreamReader r(data.constData(), data.size());
        return thenMarker(r, r.ReadString(ansi));
    });
    QBuffer device;
    device.setData(data);
    QVERIFY(device.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    const TOutcome onDevice = Outcome([&] {
        TStreamReader r(device);
        return thenMarker(r, r.ReadString(ansi));
    });
    QVERIFY(device.seek(0));
    const TOutcome buffered = Outcome([&] {
        TStreamReader r(device, data.size(), TStreamReader::MinBufferBytes);
        return thenMarker(r, r.ReadString(ansi));
    });
    const TOutcome skipped = Outcome([&] {
        TStreamReader r(data.constData(), data.size());
        r.SkipString(ansi);
        return thenMarker(r, text);
    });

    for (const TOutcome *o : {&onMemory, &onDevice, &buffered, &skipped}) {
        QCOMPARE(o->Text.has_value(), accepted);
        if (accepted)
            QCOMPARE(*o->Text, text);
        else
            QCOMPARE(o->Error, onMemory.Error);
    }
    if (!accepted)
        QVERIFY(!onMemory.Error.isEmpty());

    // A mat's name field, in a record of 27900 (Windows-1252 texts) or
    // 27903, read and walked over.
    const QByteArray def = fx::Hex(fx::DefaultMatHex);
    QByteArray record = def.left(48) + bytes;
    if (accepted)
        record += def.mid(52);
    const int32_t version = ansi ? 27900 : 27903;
    const TOutcome mat = Outcome([&] {
        TStreamReader r(record.constData(), record.size());
        TKVMat m;
        m.LoadFromStream(r, version);
        return r.BytesLeft() == 0 ? m.Name : QStringLiteral("<bytes left>");
    });
    const TOutcome walked = Outcome([&] {
        TStreamReader r(record.constData(), record.size());
        SkipMatRecord(r, version);
        return r.BytesLeft() == 0 ? text : QStringLiteral("<bytes left>");
    });
    for (const TOutcome *o : {&mat, &walked}) {
        QCOMPARE(o->Text.has_value(), accepted);
        if (accepted)
            QCOMPARE(*o->Text, text);
        else
            QCOMPARE(o->Error, onMemory.Error);
    }
}

QTEST_GUILESS_MAIN(TestStreamStrings)
#include "tst_streamstrings.moc"
