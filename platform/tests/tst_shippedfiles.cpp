// The case-insensitive lookup of shipped files and the reader of the shipped
// tab-separated lists, against a temporary program folder.

#include "platform/base/kivo_shippedfiles.h"
#include "platform/system/kivo_tablist.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

// Makes every missing parent folder first, so nested names can be written into the fresh temporary
// folder. A failed check here records the failure and returns from this helper only, so the
// calling test goes on.
void Write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    // Each call replaces the file whole, so readsTabList can rewrite the same list.txt for every
    // row without keeping the tail of a longer earlier text.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

} // namespace

// One temporary program folder is built in initTestCase and shared by every test. m_dir lives as
// long as the test object and removes the folder with it.
class TestShippedFiles : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // If the temporary folder could not be made, every path below would point nowhere, so
        // nothing else is written.
        QVERIFY(m_dir.isValid());
        // The stored spellings mix cases (HTML upper, 3ds lower, Kivo mixed), so the lookups can
        // ask for each part in a case other than the one on disk; the contents only need to exist.
        Write(m_dir.filePath(QStringLiteral("HTML/images/Splash.png")), "png");
        Write(m_dir.filePath(QStringLiteral("3ds/Kivo.3ds")), "3ds");
        Write(m_dir.filePath(QStringLiteral("Help/Kivo4/contexts.txt")), "a\tb.html\n");
    }

    void findsIgnoringCase_data()
    {
        QTest::addColumn<QString>("relative");
        // The expected value is joined onto the folder's own path before the compare, so a hit
        // must come back in the spelling stored on disk.
        QTest::addColumn<QString>("expected"); // below the folder; "" for not found
        QTest::newRow("as spelt") << "HTML/images/Splash.png" << "HTML/images/Splash.png";
        QTest::newRow("every part in another case") << "html/IMAGES/splash.PNG" << "HTML/images/Splash.png";
        // Backslashes count as separators, as in paths written for another system.
        QTest::newRow("backslashes") << "html\\images\\splash.png" << "HTML/images/Splash.png";
        QTest::newRow("a folder") << "HTML" << "HTML";
        QTest::newRow("model") << "3DS/kivo.3ds" << "3ds/Kivo.3ds";
        QTest::newRow("missing file") << "html/none.png" << "";
        QTest::newRow("missing folder") << "pages/splash.png" << "";
        // Any ".." part is refused, even when the path would land back inside the folder on an
        // existing file, as the next row shows.
        QTest::newRow("never above the folder") << "../x" << "";
        QTest::newRow("nor back into it") << "HTML/../3ds/Kivo.3ds" << "";
    }
    void findsIgnoringCase()
    {
        QFETCH(QString, relative);
        QFETCH(QString, expected);
        const QString found = FindIgnoringCase(m_dir.path(), relative);
        // For example, "html/IMAGES/splash.PNG" must give the folder path plus
        // "/HTML/images/Splash.png".
        QCOMPARE(found, expected.isEmpty() ? QString() : m_dir.filePath(expected));
        // On a case-sensitive file system this proves the returned spelling names a real entry.
        if (!found.isEmpty())
            QVERIFY(QFileInfo::exists(found));
    }

    void entryAndPath()
    {
        // Looks up one name in one folder, not a path.
        QCOMPARE(FindEntryIgnoringCase(m_dir.path(), QStringLiteral("html")), m_dir.filePath(QStringLiteral("HTML")));
        QCOMPARE(FindEntryIgnoringCase(m_dir.path(), QStringLiteral("nothing")), QString());
        // A path whose existing start stays as it is, the rest found.
        QCOMPARE(ResolveIgnoringCase(m_dir.filePath(QStringLiteral("help/KIVO4"))),
                 m_dir.filePath(QStringLiteral("Help/Kivo4")));
        // Fails because the last part is missing, even though "help" exists under another case.
        QCOMPARE(ResolveIgnoringCase(m_dir.filePath(QStringLiteral("help/none"))), QString());
        QCOMPARE(ResolveIgnoringCase(QString()), QString());
    }

    void readsTabList_data()
    {
        QTest::addColumn<QByteArray>("text");
        // Each row's fields are joined with "|", so one string compare covers both the field count
        // and the field text.
        QTest::addColumn<QStringList>("rows"); // fields joined by "|"
        QTest::newRow("two fields") << QByteArray("TKivoFrm.GoBtn\tgo\n") << QStringList{"TKivoFrm.GoBtn|go"};
        // Spaces around fields are kept: the reader does not trim.
        QTest::newRow("four fields, kept as written")
            << QByteArray("hand\t hand.png\t4 \t2\n") << QStringList{"hand| hand.png|4 |2"};
        // Lines starting with "#" and empty lines are dropped, and a last line without a newline
        // is still read.
        QTest::newRow("comments and blank lines")
            << QByteArray("# cursors\n\nA\t1\n#B\t2\n\nC\t3") << QStringList{"A|1", "C|3"};
        QTest::newRow("CRLF") << QByteArray("A\t1\r\nB\t2\r\n") << QStringList{"A|1", "B|2"};
        QTest::newRow("no tab") << QByteArray("lonely\n") << QStringList{"lonely"};
        // An empty file still reads as a success, with no rows.
        QTest::newRow("empty") << QByteArray() << QStringList{};
    }
    void readsTabList()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, rows);
        const QString file = m_dir.filePath(QStringLiteral("list.txt"));
        Write(file, text);
        QList<QStringList> read;
        QVERIFY(ReadTabList(file, read));
        QStringList joined;
        for (const QStringList &r : read)
            joined << r.join(QLatin1Char('|'));
        QCOMPARE(joined, rows);
    }

    void tabListOnlyFromRegularFiles()
    {
        // The list starts non-empty to show that a failed read clears it.
        QList<QStringList> rows{{QStringLiteral("stale")}};
        QVERIFY(!ReadTabList(m_dir.filePath(QStringLiteral("none.txt")), rows));
        QVERIFY(rows.isEmpty());
        QVERIFY(!ReadTabList(m_dir.filePath(QStringLiteral("HTML")), rows));
        QVERIFY(!ReadTabList(QString(), rows));
        // A named pipe would block the reader: it is refused unopened.
        const QString fifo = m_dir.filePath(QStringLiteral("pipe.txt"));
        QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        // No writer ever opens the pipe, so a reader that opened it would hang here instead of
        // returning false.
        QVERIFY(!ReadTabList(fifo, rows));
        QVERIFY(rows.isEmpty());
    }

private:
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(TestShippedFiles)
#include "tst_shippedfiles.moc"
