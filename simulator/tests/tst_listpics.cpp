// The command list's pictures: which picture a line gets, and the shipped set.

#include "common/strings/kv_StrConstants.h"
#include "simulator/uKVListPics.h"

#include <QPainter>
#include <QtTest>

// Qt Test case: each private slot is a test, and a slot ending in _data fills the rows that QFETCH
// reads in the test of the same name, which runs once per row.
class TestListPics : public QObject {
    Q_OBJECT
private slots:
    // The five known captions give indexes 0 to 4 in order, and any other text also gives 4. An
    // upper-cased caption counts as other text, so the match is case-sensitive.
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
        // The macro is joined to "/" at compile time, so the folder passed ends in a separator.
        const std::vector<QPixmap> pics = LoadListPics(QStringLiteral(KIVO_PROGRAM_DIR "/"));
        // There is one picture for each index that ListPictureIndex can return, and each is 20 x
        // 20.
        QCOMPARE(pics.size(), size_t(5));
        for (const QPixmap &p : pics)
            QCOMPARE(p.size(), QSize(20, 20));
    }

    // Rows give the caption, the picture index it should get, and the line rect's top and height.
    // The odd height checks rounding: (2*10+25)/2-10 = 22-10 = 12.
    void drawingALine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("picture");
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("height");
        QTest::newRow("forward, first line") << rsMoveForward << 0 << 0 << 24;
        QTest::newRow("left, third line") << rsTurnLeft << 3 << 48 << 24;
        QTest::newRow("unknown text") << QStringLiteral("Jump") << 4 << 24 << 24;
        QTest::newRow("odd height") << rsTurnRight << 2 << 10 << 25;
    }
    void drawingALine()
    {
        QFETCH(QString, text);
        QFETCH(int, picture);
        QFETCH(int, top);
        QFETCH(int, height);
        std::vector<QPixmap> pics;
        // The red channel is 20, 60, 100, 140 or 180, so the colour read back shows which picture
        // was drawn.
        for (int i = 0; i < 5; ++i) {
            QPixmap p(20, 20);
            p.fill(QColor(40 * i + 20, 200, 100));
            pics.push_back(p);
        }
        QImage img(120, 100, QImage::Format_RGB32);
        img.fill(Qt::white);
        QRect rect(5, top, 100, height);
        {
            // The painter is scoped so that it ends before the image's pixels are read.
            QPainter painter(&img);
            DrawCommandLine(painter, pics, text, rect);
        }
        // At x = left + 2, y = (top + bottom) / 2 - 10 with bottom = top + height.
        const int x = 5 + 2, y = (2 * top + height) / 2 - 10;
        // Each fake picture is one solid colour, so its top-left pixel stands for all of it.
        const QColor want = pics[size_t(picture)].toImage().pixelColor(0, 0);
        // For "forward, first line" the position is x = 7 and y = 24/2-10 = 2, so the picture
        // covers x 7..26 and y 2..21. This line and the next check its two opposite corners.
        QCOMPARE(img.pixelColor(x, y), want);
        QCOMPARE(img.pixelColor(x + 19, y + 19), want);
        // White just outside the left, top and right edges shows the picture was drawn at exactly
        // this spot and size.
        QCOMPARE(img.pixelColor(x - 1, y), QColor(Qt::white));
        QCOMPARE(img.pixelColor(x, y - 1), QColor(Qt::white));
        QCOMPARE(img.pixelColor(x + 20, y), QColor(Qt::white));
        // The rect is passed by reference and comes back with its left edge moved 30 pixels right
        // (5 to 35). Its right edge stays at 104, and its top and height are unchanged.
        QCOMPARE(rect, QRect(35, top, 70, height));
    }

    // A folder that does not exist gives an empty vector, not five null pixmaps.
    void missingFolderGivesNone() { QVERIFY(LoadListPics(QStringLiteral("/nonexistent/")).empty()); }
};

// The .moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestListPics)
#include "tst_listpics.moc"
