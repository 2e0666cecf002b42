// The index pages generator: reading the shipped mats' list and writing the
// pages of the two index tabs.

#include "indexpages.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <stdexcept>

namespace {
QString writeList(const QTemporaryDir &dir, const QByteArray &text)
{
    const QString path = dir.filePath(QStringLiteral("mats.txt"));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(text);
    return path;
}
} // namespace

class TestPagesIndex : public QObject {
    Q_OBJECT
private slots:
    void readsList();
    void rejectsBadLines_data();
    void rejectsBadLines();
    void tabs_data();
    void tabs();
    void picturesAndNames();
    void emptyTab();
};

void TestPagesIndex::readsList()
{
    QTemporaryDir dir;
    const QString path = writeList(dir, "# comment\n\n7\tFarm & Fields\tfarm.jpg\n4028\tTown\tpics/../town.jpg\textra\n");
    const auto mats = gen::readMatIndex(path);
    QCOMPARE(mats.size(), size_t(2));
    QCOMPARE(mats[0].id, 7);
    QCOMPARE(mats[0].name, QStringLiteral("Farm & Fields"));
    QCOMPARE(mats[1].picture, QStringLiteral("town.jpg")); // bare names only
}

void TestPagesIndex::rejectsBadLines_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("id not a number") << QByteArray("x7\tFarm\tfarm.jpg\n");
    QTest::newRow("no picture") << QByteArray("7\tFarm\n");
    QTest::newRow("spaces, not tabs") << QByteArray("7 Farm farm.jpg\n");
}

// A broken list stops the build instead of shipping pages with missing mats.
void TestPagesIndex::rejectsBadLines()
{
    QFETCH(QByteArray, text);
    QTemporaryDir dir;
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, gen::readMatIndex(writeList(dir, text)));
}

void TestPagesIndex::tabs_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("photos");
    QTest::addColumn<bool>("maps");
    QTest::newRow("shipped mat") << 5 << true << false;
    QTest::newRow("editor mat") << 1000 << false << false;
    QTest::newRow("user mat") << 2999 << false << false;
    QTest::newRow("first photo mat") << 3000 << true << false;
    QTest::newRow("last photo mat") << 3999 << true << false;
    QTest::newRow("first map mat") << 4000 << false << true;
    QTest::newRow("start mat") << 4028 << false << true;
}

// Mats made in the editor or by the user are on the Extra mats tab, never on
// the shipped index pages.
void TestPagesIndex::tabs()
{
    QFETCH(int, id);
    QFETCH(bool, photos);
    QFETCH(bool, maps);
    const std::vector<gen::MatEntry> mats{{id, QStringLiteral("Mat"), QStringLiteral("m.jpg")}};
    const QString link = QStringLiteral("href=\"!%1\"").arg(id);
    for (bool pictures : {true, false}) {
        QCOMPARE(gen::buildIndexPage(mats, false, pictures).contains(link), photos);
        QCOMPARE(gen::buildIndexPage(mats, true, pictures).contains(link), maps);
    }
}

void TestPagesIndex::picturesAndNames()
{
    const std::vector<gen::MatEntry> mats{{1, QStringLiteral("Cats & <Dogs>"), QStringLiteral("a b.jpg")},
                                          {2, QStringLiteral("Two"), QStringLiteral("two.jpg")},
                                          {3, QStringLiteral("Three"), QStringLiteral("three.jpg")}};
    const QString withPics = gen::buildIndexPage(mats, false, true);
    QVERIFY(withPics.contains(QStringLiteral("src=\"../mats/a b.jpg\"")));
    QVERIFY(withPics.contains(QStringLiteral("Cats &amp; &lt;Dogs&gt;")));
    QVERIFY(!withPics.contains(QStringLiteral("<Dogs>")));
    QCOMPARE(withPics.count(QStringLiteral("<tr>")), 2); // two to a row; the odd one out gets an empty cell
    QVERIFY(withPics.contains(QStringLiteral("<td width=\"50%\">&nbsp;</td>")));
    const QString names = gen::buildIndexPage(mats, false, false);
    QVERIFY(!names.contains(QStringLiteral("<img src=\"../mats/")));
    QCOMPARE(names.count(QStringLiteral("href=\"!")), 3);
}

void TestPagesIndex::emptyTab()
{
    const QString html = gen::buildIndexPage({}, true, true);
    QVERIFY(!html.contains(QStringLiteral("href=\"!")));
    QVERIFY(html.contains(QStringLiteral("</html>")));
}

QTEST_GUILESS_MAIN(TestPagesIndex)
#include "tst_pages_index.moc"
