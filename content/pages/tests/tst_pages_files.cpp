// The shipped pictures, button images and cursors: present under the names
// the programs look for, at the sizes they rely on.

#include "common/model/uFileUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSet>
#include <QTextStream>
#include <QtTest>

namespace {

const QString programDir = QStringLiteral(KIVO_PROGRAM_DIR);

// Lines of a shipped list file without comments and blank lines.
QStringList listLines(const QString &relative)
{
    QStringList lines;
    QFile f(programDir + QLatin1Char('/') + relative);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return lines;
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        lines << line;
    }
    return lines;
}

// How many distinct colours a picture has, up to a limit: a picture of one
// flat colour is not a picture.
int colourCount(const QImage &img, int limit = 50)
{
    QSet<QRgb> seen;
    for (int y = 0; y < img.height(); y += 2)
        for (int x = 0; x < img.width(); x += 2) {
            seen.insert(img.pixel(x, y));
            if (seen.size() >= limit)
                return limit;
        }
    return int(seen.size());
}

double opaqueShare(const QImage &img)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += qAlpha(img.pixel(x, y)) > 128;
    return double(n) / (img.width() * img.height());
}

} // namespace

class TestPagesFiles : public QObject {
    Q_OBJECT
private slots:
    void pictures_data();
    void pictures();
    void buttonLists_data();
    void buttonLists();
    void fixedListPositions_data();
    void fixedListPositions();
    void everyButtonHasAllSizes();
    void cursors();
};

// Every picture a window or page loads by name, with the size it must have
// (0 when any size will do).
void TestPagesFiles::pictures_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("splash (splash window, About box)") << "html/images/splash.png" << 500 << 333;
    QTest::newRow("40-command warning") << "HTML/images/Kivo1.png" << 0 << 0;
    QTest::newRow("exit dialog work file") << "html/images/screen64.png" << 64 << 64;
    QTest::newRow("reward") << "HTML/images/welldone.png" << 346 << 96;
    for (const char *c : {"forward", "back", "right", "left", "pause"})
        QTest::newRow(c) << QStringLiteral("HTML/images/%1.png").arg(QLatin1String(c)) << 32 << 32;
}

void TestPagesFiles::pictures()
{
    QFETCH(QString, file);
    QFETCH(int, width);
    QFETCH(int, height);
    const QString path = FindShippedFile(programDir, file);
    QVERIFY2(QFileInfo::exists(path), qPrintable(file));
    const QImage img(path);
    QVERIFY2(!img.isNull(), qPrintable(file + " is not a readable picture"));
    if (width) {
        QCOMPARE(img.width(), width);
        QCOMPARE(img.height(), height);
    }
    QVERIFY2(colourCount(img) > 10, qPrintable(file + " is nearly one colour"));
}

void TestPagesFiles::buttonLists_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("minimumCount");
    QTest::newRow("simulator 48-pixel list") << "buttons/DataMod48.txt" << 57;
    QTest::newRow("editor 24-pixel list") << "buttons/EditorDataMod24.txt" << 12;
    QTest::newRow("command list pictures") << "buttons/ListPics20.txt" << 5;
}

// Each list is long enough for the indices the windows use, and names only
// images that exist at every size.
void TestPagesFiles::buttonLists()
{
    QFETCH(QString, list);
    QFETCH(int, minimumCount);
    const QStringList names = listLines(list);
    QVERIFY2(names.size() >= minimumCount, qPrintable(list));
    for (const QString &n : names)
        for (int size : {20, 24, 48})
            QVERIFY2(QFileInfo::exists(QStringLiteral("%1/buttons/%2/%3.png").arg(programDir).arg(size).arg(n.trimmed())),
                     qPrintable(list + ": " + n));
}

// The windows take these images by position: the home-square dialog's rotate,
// OK and Cancel buttons, the gallery's Delete and the command-list pictures
// by command code.
void TestPagesFiles::fixedListPositions_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("icon");
    QTest::newRow("48: Cancel") << "buttons/DataMod48.txt" << 13 << "cancel";
    QTest::newRow("48: rotate clockwise") << "buttons/DataMod48.txt" << 17 << "rotatecw";
    QTest::newRow("48: OK") << "buttons/DataMod48.txt" << 19 << "ok";
    QTest::newRow("48: rotate anticlockwise") << "buttons/DataMod48.txt" << 20 << "rotateacw";
    QTest::newRow("48: Delete") << "buttons/DataMod48.txt" << 56 << "delete";
    QTest::newRow("editor 24: Cancel") << "buttons/EditorDataMod24.txt" << 3 << "cancel";
    QTest::newRow("editor 24: OK") << "buttons/EditorDataMod24.txt" << 5 << "ok";
    QTest::newRow("editor 24: rotate anticlockwise") << "buttons/EditorDataMod24.txt" << 10 << "rotateacw";
    QTest::newRow("editor 24: rotate clockwise") << "buttons/EditorDataMod24.txt" << 11 << "rotatecw";
    const char *codes[] = {"forward", "back", "right", "left", "pause"};
    for (int c = 0; c < 5; ++c)
        QTest::newRow(qPrintable(QStringLiteral("command %1").arg(c))) << "buttons/ListPics20.txt" << c << codes[c];
}

void TestPagesFiles::fixedListPositions()
{
    QFETCH(QString, list);
    QFETCH(int, index);
    QFETCH(QString, icon);
    const QStringList names = listLines(list);
    QVERIFY(index < names.size());
    QCOMPARE(names[index].trimmed(), icon);
}

// Every button of the control list has an image at 20, 24 and 48 pixels, of
// exactly that size, with a transparent background around a drawn picture.
void TestPagesFiles::everyButtonHasAllSizes()
{
    const QStringList controls = listLines(QStringLiteral("buttons/controls.txt"));
    QVERIFY(controls.size() > 150);
    QSet<QString> icons;
    QSet<QString> controlNames;
    for (const QString &line : controls) {
        const QStringList parts = line.split(QLatin1Char('\t'));
        QCOMPARE(parts.size(), 2);
        QVERIFY2(parts[0].contains(QLatin1Char('.')), qPrintable(line));
        QVERIFY2(!controlNames.contains(parts[0]), qPrintable("listed twice: " + parts[0]));
        controlNames.insert(parts[0]);
        icons.insert(parts[1]);
    }
    for (const QString &icon : std::as_const(icons))
        for (int size : {20, 24, 48}) {
            const QString path = QStringLiteral("%1/buttons/%2/%3.png").arg(programDir).arg(size).arg(icon);
            const QImage img(path);
            QVERIFY2(!img.isNull(), qPrintable(path));
            QCOMPARE(img.size(), QSize(size, size));
            QVERIFY2(img.hasAlphaChannel(), qPrintable(path));
            const double share = opaqueShare(img);
            QVERIFY2(share > 0.04 && share < 0.98, qPrintable(QStringLiteral("%1: %2 opaque").arg(path).arg(share)));
        }
}

// The cursors the programs register: a picture each and a hot spot inside it.
void TestPagesFiles::cursors()
{
    const QStringList lines = listLines(QStringLiteral("cursors/cursors.txt"));
    QSet<QString> names;
    for (const QString &line : lines) {
        const QStringList p = line.split(QLatin1Char('\t'));
        QCOMPARE(p.size(), 4);
        names.insert(p[0]);
        const QImage img(programDir + QStringLiteral("/cursors/") + p[1]);
        QVERIFY2(!img.isNull(), qPrintable(p[1]));
        QCOMPARE(img.size(), QSize(32, 32));
        bool okX = false, okY = false;
        const int x = p[2].toInt(&okX), y = p[3].toInt(&okY);
        QVERIFY(okX && okY);
        QVERIFY2(x >= 0 && x < 32 && y >= 0 && y < 32, qPrintable(line));
        // The hot spot lies on the drawing, or right beside it.
        bool near = false;
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx)
                if (img.valid(x + dx, y + dy) && qAlpha(img.pixel(x + dx, y + dy)) > 128)
                    near = true;
        QVERIFY2(near, qPrintable("hot spot off the picture: " + line));
    }
    for (const char *n : {"HANDFLAT", "HANDGRAB", "yellowpencil", "floodfill"})
        QVERIFY2(names.contains(QLatin1String(n)), n);
}

QTEST_GUILESS_MAIN(TestPagesFiles)
#include "tst_pages_files.moc"
