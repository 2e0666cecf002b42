// The command list's pictures: which picture a line gets, and the shipped set.

#include "kv_StrConstants.h"
#include "uKVListPics.h"

#include <QtTest>

class TestListPics : public QObject {
    Q_OBJECT
private slots:
    void pictureIndex_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("index");
        QTest::newRow("forward") << rsMoveForward << 0;
        QTest::newRow("back") << rsMoveBack << 1;
        QTest::newRow("right") << rsTurnRight << 2;
        QTest::newRow("left") << rsTurnLeft << 3;
        QTest::newRow("pause") << rsPause << 4;
        QTest::newRow("no caption") << QStringLiteral("Jump") << 4;
        QTest::newRow("case differs") << rsMoveForward.toUpper() << 4;
    }
    void pictureIndex()
    {
        QFETCH(QString, text);
        QFETCH(int, index);
        QCOMPARE(ListPictureIndex(text), index);
    }

    void shippedPictures()
    {
        const std::vector<QPixmap> pics = LoadListPics(QStringLiteral(KIVO_PROGRAM_DIR "/"));
        QCOMPARE(pics.size(), size_t(5));
        for (const QPixmap &p : pics)
            QCOMPARE(p.size(), QSize(20, 20));
    }

    void missingFolderGivesNone() { QVERIFY(LoadListPics(QStringLiteral("/nonexistent/")).empty()); }
};

QTEST_MAIN(TestListPics)
#include "tst_listpics.moc"
