// The font list read on a helper thread at start: text laid out while it is
// read finds the same fonts, at the same sizes, as a program that reads the
// list itself when its first text is laid out. Each way runs in a program
// of its own (this test started again), as the font list is read once per
// program.

#include "platform/ui/kivo_fontlist.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QProcess>
#include <QtTest>

#include <cstdio>

namespace {

// Lays out text in the fonts the programs ask for, at once, and prints what
// was found: one line a font, then the number of families.
int FontsChild(int argc, char **argv, bool readAhead)
{
    QApplication app(argc, argv);
    QFont::insertSubstitution(QStringLiteral("Comic Sans MS"), QStringLiteral("Comic Neue"));
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans"));
    std::future<void> read;
    if (readAhead)
        read = BeginFontListRead();
    if (readAhead && !read.valid())
        return 2;
    QStringList out;
    for (const char *family : {"", "Comic Sans MS", "Arial", "Tahoma", "Liberation Serif", "No Such Family"}) {
        for (const bool bold : {false, true}) {
            QFont font = QApplication::font();
            if (*family)
                font.setFamilies({QString::fromLatin1(family)});
            font.setBold(bold);
            font.setPointSize(bold ? 14 : 9);
            const QFontInfo info(font);
            const QFontMetrics metrics(font);
            QLabel label(QStringLiteral("Kivo moves forward 3 squares"));
            label.setFont(font);
            out << QStringLiteral("%1|%2|%3|%4|%5|%6|%7x%8")
                       .arg(QLatin1String(family), info.family(), info.styleName())
                       .arg(info.pixelSize())
                       .arg(metrics.height())
                       .arg(metrics.horizontalAdvance(label.text()))
                       .arg(label.sizeHint().width())
                       .arg(label.sizeHint().height());
        }
    }
    if (read.valid())
        read.wait();
    out << QString::number(QFontDatabase::families().size());
    std::fputs(qPrintable(out.join(QLatin1Char('\n')) + QLatin1Char('\n')), stdout);
    return 0;
}

} // namespace

class TestFontList : public QObject {
    Q_OBJECT
private slots:
    void sameFontsAsReadAtFirstText()
    {
        auto run = [](const char *mode) {
            QProcess p;
            p.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(mode)});
            if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
                return QByteArray("failed: ") + p.readAllStandardError();
            return p.readAllStandardOutput();
        };
        const QByteArray ahead = run("--fonts-read-ahead"), atFirstText = run("--fonts-at-first-text");
        QVERIFY2(!ahead.startsWith("failed"), ahead.constData());
        QVERIFY2(!atFirstText.startsWith("failed"), atFirstText.constData());
        QCOMPARE(ahead.count('\n'), 13);
        QCOMPARE(ahead, atFirstText);
        // Fonts were found at all.
        QVERIFY(ahead.trimmed().split('\n').last().toInt() > 0);
    }

    void aReadEndsWithTheListThere()
    {
        // Read again in a program whose list is there already: it ends.
        std::future<void> read = BeginFontListRead();
        QVERIFY(read.valid());
        read.wait();
        QVERIFY(!QFontDatabase::families().isEmpty());
    }

    void nothingReadWithoutAnApplication()
    {
        QProcess p;
        p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--no-application")});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
    }
};

int main(int argc, char **argv)
{
    if (argc >= 2 && QByteArray(argv[1]) == "--no-application")
        return BeginFontListRead().valid() ? 1 : 0;
    if (argc >= 2 && (QByteArray(argv[1]) == "--fonts-read-ahead" || QByteArray(argv[1]) == "--fonts-at-first-text"))
        return FontsChild(1, argv, QByteArray(argv[1]) == "--fonts-read-ahead");
    QApplication app(argc, argv);
    TestFontList test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_fontlist.moc"
