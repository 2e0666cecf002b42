// The index pages generator: reading the shipped mats' list and writing the
// pages of the two index tabs.

#include "content/pages/gen/indexpages.h"
#include "common/model/uMatListFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <stdexcept>

namespace {
std::unique_ptr<TKVMat> mat(int id, const QString &name, const QString &picture)
{
    auto m = std::make_unique<TKVMat>();
    m->Id = id;
    m->Name = name;
    m->Picture = picture;
    m->Cols = m->Rows = 4;
    return m;
}
} // namespace

class TestPagesIndex : public QObject {
    Q_OBJECT
private slots:
    void readsList();
    void rejectsBadLists_data();
    void rejectsBadLists();
    void tabs_data();
    void tabs();
    void picturesAndNames();
    void emptyTab();
};

// The pages take the mats from the shipped mat lists, in file order, and
// skip a list that is not there.
void TestPagesIndex::readsList()
{
    QTemporaryDir dir;
    TMatList first, second;
    first.push_back(mat(7, QStringLiteral("Farm & Fields"), QStringLiteral("farm.jpg")));
    second.push_back(mat(4028, QStringLiteral("Town"), QStringLiteral("town.jpg")));
    second.push_back(mat(3001, QStringLiteral("Zoo"), QStringLiteral("zoo.jpg")));
    WriteMatListFile(dir.filePath(QStringLiteral("a.kvm")), first);
    WriteMatListFile(dir.filePath(QStringLiteral("b.kvm")), second);
    const auto mats = gen::readMatLists({dir.filePath(QStringLiteral("a.kvm")), dir.filePath(QStringLiteral("missing.kvm")),
                                         dir.filePath(QStringLiteral("b.kvm"))});
    QCOMPARE(mats.size(), size_t(3));
    QCOMPARE(mats[0].id, 7);
    QCOMPARE(mats[0].name, QStringLiteral("Farm & Fields"));
    QCOMPARE(mats[1].id, 4028);
    QCOMPARE(mats[2].picture, QStringLiteral("zoo.jpg"));
}

void TestPagesIndex::rejectsBadLists_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("not a mat list") << QByteArray("hello world, not mats");
    QTest::newRow("cut short") << QByteArray("\xff\x6c\0\0\x02\0\0\0", 8);
}

// A broken mat list stops the build instead of shipping pages with missing mats.
void TestPagesIndex::rejectsBadLists()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.kvm"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    QVERIFY_THROWS_EXCEPTION(EKivoError, gen::readMatLists({path}));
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
