// A mat picture decoded ahead on the thread pool and taken when the mat is
// shown: the picture taken is always that of the file as it is when taken.

#include "common/board/uBoardFrm.h"

#include "common/model/uKVStream.h"

#include <QFile>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

namespace {

QImage Solid(int w, int h, QColor colour)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(colour);
    return img;
}

// The colour and size of a picture, as the test compares them.
QString Looks(const QImage &img)
{
    if (img.isNull())
        return QStringLiteral("none");
    return QStringLiteral("%1x%2 %3").arg(img.width()).arg(img.height()).arg(QColor(img.pixel(0, 0)).name());
}

} // namespace

class TestMatPictureRead : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString File(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)); }

private slots:
    void init()
    {
        QVERIFY(Solid(8, 8, Qt::red).save(File("a.png")));
        QVERIFY(Solid(4, 4, Qt::blue).save(File("b.png")));
        QFile::remove(File("gone.png"));
    }

    void takes_data()
    {
        QTest::addColumn<QString>("located"); // what the read ahead finds
        QTest::addColumn<QString>("change");  // what happens to a.png after its read
        QTest::addColumn<QString>("taken");   // the file the mat shows
        QTest::addColumn<QString>("looks");
        QTest::newRow("the picture read ahead") << "a.png" << "" << "a.png" << "8x8 #ff0000";
        QTest::newRow("another mat shown: its own picture") << "a.png" << "" << "b.png" << "4x4 #0000ff";
        QTest::newRow("written over after the read") << "a.png" << "rewrite" << "a.png" << "6x6 #00ff00";
        QTest::newRow("removed after the read") << "a.png" << "remove" << "a.png" << "none";
        QTest::newRow("nothing located: read when shown") << "" << "" << "a.png" << "8x8 #ff0000";
        QTest::newRow("located file missing") << "gone.png" << "" << "gone.png" << "none";
        QTest::newRow("locating failed: read when shown") << "throw" << "" << "a.png" << "8x8 #ff0000";
        QTest::newRow("a folder of the picture's name") << "." << "" << "." << "none";
    }
    void takes()
    {
        QFETCH(QString, located);
        QFETCH(QString, change);
        QFETCH(QString, taken);
        QFETCH(QString, looks);
        const QString dir = m_dir.path() + QLatin1Char('/');
        TBoardFrm board;
        board.BeginMatPictureRead([located, dir]() -> QString {
            if (located == QLatin1String("throw"))
                throw EKivoError(QStringLiteral("no list"));
            return located.isEmpty() ? QString() : located == QLatin1String(".") ? dir : dir + located;
        });
        // The read has ended before the file changes.
        QThreadPool::globalInstance()->waitForDone();
        if (change == QLatin1String("rewrite"))
            QVERIFY(Solid(6, 6, Qt::green).save(File("a.png")));
        else if (change == QLatin1String("remove"))
            QVERIFY(QFile::remove(File("a.png")));
        QCOMPARE(Looks(board.TakeMatPicture(taken == QLatin1String(".") ? dir : dir + taken)), looks);
    }

    // The read ahead is what is taken: a file changed in a way its size and
    // time do not show still gives the picture read ahead. A second take reads
    // the file again.
    void readAheadTakenOnce()
    {
        TBoardFrm board;
        // Uncompressed: the blue picture is as long as the red one.
        const QString a = File("a.bmp");
        QVERIFY(Solid(8, 8, Qt::red).save(a));
        board.BeginMatPictureRead([a] { return a; });
        QThreadPool::globalInstance()->waitForDone();
        const QFileInfo before(a);
        const QDateTime time = before.lastModified();
        QVERIFY(Solid(8, 8, Qt::blue).save(a));
        {
            QFile f(a);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(time, QFileDevice::FileModificationTime));
        }
        QCOMPARE(QFileInfo(a).size(), before.size());
        QCOMPARE(Looks(board.TakeMatPicture(a)), QStringLiteral("8x8 #ff0000"));
        QCOMPARE(Looks(board.TakeMatPicture(a)), QStringLiteral("8x8 #0000ff"));
    }

    // A window that never takes its read is closed while the read runs: the
    // read goes on to its end and leaves the closed window alone. The window
    // lives in memory of the test's own, overwritten as soon as it is gone.
    void closedBeforeTaking()
    {
        alignas(TBoardFrm) unsigned char memory[sizeof(TBoardFrm)];
        auto *board = new (memory) TBoardFrm;
        const QString a = File("a.png");
        QSemaphore reading, closed;
        std::atomic<bool> closedWhileReading = false;
        board->BeginMatPictureRead([&, a] {
            reading.release();
            // (Bounded only so that a window that waits for its read cannot
            // hold the test for ever.)
            closedWhileReading = closed.tryAcquire(1, 60000);
            return a;
        });
        reading.acquire();
        board->~TBoardFrm();
        std::memset(memory, 0xA5, sizeof memory);
        closed.release();
        QThreadPool::globalInstance()->waitForDone();
        QVERIFY(closedWhileReading);
        const auto written = std::find_if(std::begin(memory), std::end(memory),
                                          [](unsigned char b) { return b != 0xA5; });
        QVERIFY2(written == std::end(memory),
                 qPrintable(QStringLiteral("byte %1 written after the window closed").arg(written - memory)));
    }
};

QTEST_MAIN(TestMatPictureRead)
#include "tst_matpictureread.moc"
