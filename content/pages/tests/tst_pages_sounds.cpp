// The shipped sounds: every sound a window plays is there, is a real MP3
// stream of sensible length, and is not silent.

#include "common/model/uFileUtils.h"
#include "common/model/uMatListFile.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextStream>
#include <QtTest>

namespace {

// Both folders come from compile definitions: programDir holds the built audio folder and the
// shipped mat lists, and sourceDir holds the text lists of sound names.
const QString programDir = QStringLiteral(KIVO_PROGRAM_DIR);
const QString sourceDir = QStringLiteral(KIVO_SOURCE_DIR);

// An empty error means the stream passed; seconds adds up each frame's play time, and sampleRate
// is taken from the first frame so later frames can be checked against it.
struct Mp3Info {
    QString error;
    int frames = 0;
    double seconds = 0;
    int sampleRate = 0;
};

// Walks the MPEG audio frames after an optional ID3v2 tag, as a player does.
Mp3Info scanMp3(const QByteArray &data)
{
    Mp3Info info;
    qsizetype pos = 0;
    // The ID3v2 size is stored in four bytes that use only 7 bits each and leaves out the 10-byte
    // header. Example: size bytes 00 00 02 01 give 2<<7 | 1 = 257, so the first frame starts at
    // 267.
    if (data.size() >= 10 && data.startsWith("ID3")) {
        const auto b = [&](int i) { return uint32_t(uint8_t(data[i])); };
        pos = 10 + ((b(6) & 0x7f) << 21 | (b(7) & 0x7f) << 14 | (b(8) & 0x7f) << 7 | (b(9) & 0x7f));
    }
    static const int bitrates[2][16] = {
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},  // MPEG 1 layer III
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}};     // MPEG 2 and 2.5 layer III
    static const int rates[3][3] = {{44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};
    // Each pass needs the four header bytes. A tag with nothing after it leaves pos at the end, so
    // the loop never runs and the result is "no frames".
    while (pos + 4 <= data.size()) {
        const uint8_t h1 = uint8_t(data[pos + 1]), h2 = uint8_t(data[pos + 2]);
        // A frame starts with eleven set sync bits. Junk is an error only before the first frame;
        // after that it ends the scan without an error.
        if (uint8_t(data[pos]) != 0xff || (h1 & 0xe0) != 0xe0) {
            if (info.frames == 0)
                info.error = QStringLiteral("no frame header at %1").arg(pos);
            break; // trailing tag or junk after the last frame
        }
        const int versionBits = (h1 >> 3) & 3; // 3 MPEG 1, 2 MPEG 2, 0 MPEG 2.5
        const int layerBits = (h1 >> 1) & 3;   // 1 layer III
        const int bitrateIndex = h2 >> 4, rateIndex = (h2 >> 2) & 3, padding = (h2 >> 1) & 1;
        if (versionBits == 1 || layerBits != 1 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3) {
            info.error = QStringLiteral("bad frame header at %1").arg(pos);
            return info;
        }
        const bool mpeg1 = versionBits == 3;
        const int rate = rates[mpeg1 ? 0 : versionBits == 2 ? 1 : 2][rateIndex];
        const int kbps = bitrates[mpeg1 ? 0 : 1][bitrateIndex];
        const int samples = mpeg1 ? 1152 : 576;
        // Example: MPEG 1 at 128 kbps and 44100 Hz with no padding gives 144 * 128000 / 44100 =
        // 417 bytes after integer division.
        const int length = (mpeg1 ? 144 : 72) * kbps * 1000 / rate + padding;
        if (info.sampleRate && rate != info.sampleRate) {
            info.error = QStringLiteral("sample rate changes at %1").arg(pos);
            return info;
        }
        info.sampleRate = rate;
        ++info.frames;
        // Example: an MPEG 1 frame at 44100 Hz plays for 1152 / 44100, about 0.026 s.
        info.seconds += double(samples) / rate;
        pos += length;
    }
    if (info.frames == 0 && info.error.isEmpty())
        info.error = QStringLiteral("no frames");
    return info;
}

// Lines that start with '#' or have no tab are skipped, and the first tab field is cut down to its
// file name. Text lists or mat lists that are missing are skipped without an error.
QStringList soundNames()
{
    QStringList names;
    for (const QString &list : {sourceDir + QStringLiteral("/content/pages/sounds.txt"),
                                sourceDir + QStringLiteral("/content/mats/audio-names.txt")}) {
        QFile f(list);
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        QTextStream in(&f);
        while (!in.atEnd()) {
            const QString line = in.readLine();
            if (line.startsWith(QLatin1Char('#')) || !line.contains(QLatin1Char('\t')))
                continue;
            names << line.section(QLatin1Char('\t'), 0, 0).section(QLatin1Char('/'), -1);
        }
    }
    // Every sound a shipped mat or activity names, so no spoken instruction
    // is missing when a child presses Play.
    for (const char *list : {"/mats/default.kvm", "/mats/KV4ExtraMats_en.kvm"}) {
        const QString file = programDir + QLatin1String(list);
        if (!QFileInfo::exists(file))
            continue;
        for (const auto &m : ReadMatListFile(file, QStringLiteral("Not a valid file"))) {
            if (!m->Audio.isEmpty())
                names << BareFileName(m->Audio);
            for (const auto &a : m->Activities)
                if (!a->Audio.isEmpty())
                    names << BareFileName(a->Audio);
        }
    }
    // Dropping duplicates keeps one data row per sound file.
    names.removeDuplicates();
    return names;
}

} // namespace

class TestPagesSounds : public QObject {
    Q_OBJECT
private slots:
    void scannerRejectsNonMp3_data();
    void scannerRejectsNonMp3();
    void namedSoundsAreListed();
    void sounds_data();
    void sounds();
};

// Covers empty input, a header from another format, a tag with no frames, and a valid sync word on
// the wrong layer.
void TestPagesSounds::scannerRejectsNonMp3_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("wave file") << QByteArray("RIFF\x24\0\0\0WAVEfmt ", 16);
    QTest::newRow("ID3 tag only") << QByteArray("ID3\x03\0\0\0\0\0\0", 10);
    QTest::newRow("layer I header") << QByteArray("\xff\xfe\x90\x00", 4);
}

// The frame scanner below is the judge of the real files, so it must say no
// to what is not an MP3 stream.
void TestPagesSounds::scannerRejectsNonMp3()
{
    QFETCH(QByteArray, data);
    QVERIFY(!scanMp3(data).error.isEmpty());
}

// The sounds the windows play by name are made by the build.
void TestPagesSounds::namedSoundsAreListed()
{
    const QStringList names = soundNames();
    // These are the sounds the windows play by fixed name. A failed check shows the missing name.
    for (const char *n : {"welldone.mp3", "closedialog-1.mp3", "closedialog-2.mp3", "closedialog-3.mp3",
                          "closedialog-4.mp3", "add-mat-1.mp3", "add-mat-2.mp3", "add-mat-3.mp3", "set-grid.mp3",
                          "add-pictures.mp3"})
        QVERIFY2(names.contains(QLatin1String(n)), n);
}

void TestPagesSounds::sounds_data()
{
    QTest::addColumn<QString>("name");
    // There is one row per named sound, so if every list is missing the sounds test gets no rows.
    for (const QString &n : soundNames())
        QTest::newRow(qPrintable(n)) << n;
}

void TestPagesSounds::sounds()
{
    QFETCH(QString, name);
    // Sounds are looked up by their bare file name in the built audio folder.
    const QString path = programDir + QStringLiteral("/audio/") + name;
    QFile f(path);
    QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(path));
    const Mp3Info info = scanMp3(f.readAll());
    QVERIFY2(info.error.isEmpty(), qPrintable(info.error));
    // A length of 0.5 s or less, or 30 s or more, fails.
    QVERIFY2(info.seconds > 0.5 && info.seconds < 30, qPrintable(QString::number(info.seconds)));

    // Loud enough to hear: sox decodes it and measures the level.
    const QString sox = QStandardPaths::findExecutable(QStringLiteral("sox"));
    // Without sox the test fails instead of being skipped.
    QVERIFY2(!sox.isEmpty(), "sox is needed to check the sounds");
    QProcess p;
    // With "-n" sox decodes the file into a null output, and "stats" prints its figures to
    // standard error, which is why standard error is read below.
    p.start(sox, {path, QStringLiteral("-n"), QStringLiteral("stats")});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
    const QString out = QString::fromLocal8Bit(p.readAllStandardError());
    // The capture is either a dB number or "-inf", which sox reports for pure silence.
    static const QRegularExpression rms(QStringLiteral("RMS lev dB\\s+(-?[0-9.]+|-inf)"));
    const auto m = rms.match(out);
    QVERIFY2(m.hasMatch(), qPrintable(out));
    // Silence and anything with an RMS level at or below -35 dB fail.
    QVERIFY2(m.captured(1) != QLatin1String("-inf") && m.captured(1).toDouble() > -35.0, qPrintable(m.captured(0)));
}

QTEST_GUILESS_MAIN(TestPagesSounds)
#include "tst_pages_sounds.moc"
