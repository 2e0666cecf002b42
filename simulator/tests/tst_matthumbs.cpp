// The listed mats' thumbnails made on the thread pool: each mat is given the
// picture TKVMat::MakeThumbnail would give it, from its file as it is when
// the picture is made; a mat forgotten, asked for again or renamed meanwhile
// gets only what it would get made on the spot.

#include "common/model/uKVCommands.h"
#include "simulator/uMatThumbnails.h"
#include "common/strings/kv_StrConstants.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QImage Filled(int w, int h, QRgb colour)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(colour);
    return img;
}

// A common mat (its picture in CommonFolder + "mats/").
std::unique_ptr<TKVMat> CommonMat(const QString &picture)
{
    auto m = std::make_unique<TKVMat>();
    m->Id = 1000;
    m->Kind = mkCommon;
    m->Picture = picture;
    return m;
}

// The thumbnail made on the spot, for comparison.
QImage MadeOnTheSpot(const TKVMat &mat, const QImage &before = QImage())
{
    TKVMat copy;
    copy.Kind = mat.Kind;
    copy.Picture = mat.Picture;
    copy.Thumbnail = before;
    copy.MakeThumbnail(96);
    return copy.Thumbnail;
}

} // namespace

class TestMatThumbnails : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(m_common.isValid());
        CommonFolder = m_common.path() + QStringLiteral("/");
        QVERIFY(QDir().mkpath(CommonFolder + QStringLiteral("mats")));
    }

    // Many mats, queued before Start and made while the event loop runs:
    // each is what MakeThumbnail makes; a missing or unreadable file leaves
    // the thumbnail as it was.
    void manyMatsAsMadeOnTheSpot_data()
    {
        QTest::addColumn<bool>("finish");
        QTest::newRow("event loop") << false;
        QTest::newRow("finish") << true;
    }
    void manyMatsAsMadeOnTheSpot()
    {
        QFETCH(bool, finish);
        const QString folder = CommonFolder + QStringLiteral("mats/");
        std::vector<std::unique_ptr<TKVMat>> mats;
        const QImage old = Filled(10, 10, qRgb(1, 2, 3));
        for (int i = 0; i < 120; ++i) {
            const QString name = QStringLiteral("m%1.png").arg(i);
            if (i % 10 == 3) {
                // No file.
                QFile::remove(folder + name);
            } else if (i % 10 == 7) {
                QFile f(folder + name);
                QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                f.write("not a picture");
            } else {
                QVERIFY(Filled(40 + i, 30 + (i * 7) % 50, qRgb(i * 2, 255 - i * 2, (i * 37) % 256))
                            .save(folder + name));
            }
            mats.push_back(CommonMat(name));
            if (i % 2)
                mats.back()->Thumbnail = old;
        }
        TMatThumbnails thumbs;
        QSignalSpy ready(&thumbs, &TMatThumbnails::Ready);
        for (auto &m : mats)
            thumbs.Request(m.get(), 96);
        QCOMPARE(thumbs.Waiting(), 120);
        // Nothing is made before Start.
        QCoreApplication::processEvents();
        QCOMPARE(thumbs.Waiting(), 120);
        QCOMPARE(ready.count(), 0);
        if (finish) {
            thumbs.Finish();
        } else {
            thumbs.Start();
            QTRY_COMPARE_WITH_TIMEOUT(thumbs.Waiting(), 0, 120000);
        }
        QVERIFY(ready.count() >= 1);
        for (int i = 0; i < 120; ++i) {
            const QImage expected = MadeOnTheSpot(*mats[i], i % 2 ? old : QImage());
            QCOMPARE(mats[i]->Thumbnail, expected);
            if (i % 10 != 3 && i % 10 != 7)
                QCOMPARE(mats[i]->Thumbnail.height(), 96);
        }
    }

    // A thumbnail made on the spot while the file's is queued or being made
    // is kept; so is a mat forgotten before it is freed.
    void forgottenMatsKeepTheirs()
    {
        const QString folder = CommonFolder + QStringLiteral("mats/");
        QVERIFY(Filled(64, 48, qRgb(200, 0, 0)).save(folder + QStringLiteral("f.png")));
        auto a = CommonMat(QStringLiteral("f.png"));
        auto b = CommonMat(QStringLiteral("f.png"));
        auto c = CommonMat(QStringLiteral("f.png"));
        TMatThumbnails thumbs;
        thumbs.Start();
        thumbs.Request(a.get(), 96);
        thumbs.Request(b.get(), 96);
        thumbs.Request(c.get(), 96);
        const QImage own = Filled(5, 5, qRgb(0, 0, 250));
        thumbs.Forget(a.get());
        a->Thumbnail = own;
        thumbs.Forget(b.get());
        b.reset();
        thumbs.Finish();
        QCOMPARE(thumbs.Waiting(), 0);
        QCOMPARE(a->Thumbnail, own);
        QCOMPARE(c->Thumbnail.size(), QSize(128, 96));
        // All forgotten: nothing is given.
        thumbs.Request(c.get(), 96);
        c->Thumbnail = own;
        thumbs.ForgetAll();
        thumbs.Finish();
        QCOMPARE(c->Thumbnail, own);
    }

    // Asked again after the file changed: the mat gets the latest file's
    // picture; a mat whose picture was renamed is made from the new file.
    void latestFileWins()
    {
        const QString folder = CommonFolder + QStringLiteral("mats/");
        QVERIFY(Filled(64, 48, qRgb(200, 0, 0)).save(folder + QStringLiteral("g.png")));
        auto m = CommonMat(QStringLiteral("g.png"));
        TMatThumbnails thumbs;
        thumbs.Request(m.get(), 96);
        QVERIFY(Filled(96, 96, qRgb(0, 200, 0)).save(folder + QStringLiteral("g.png")));
        thumbs.Request(m.get(), 96);
        QCOMPARE(thumbs.Waiting(), 1);
        thumbs.Finish();
        QCOMPARE(m->Thumbnail.size(), QSize(96, 96));
        QCOMPARE(m->Thumbnail.pixel(40, 40), qRgb(0, 200, 0));

        QVERIFY(Filled(48, 96, qRgb(0, 0, 200)).save(folder + QStringLiteral("h.png")));
        thumbs.Request(m.get(), 96);
        m->Picture = QStringLiteral("h.png");
        thumbs.Finish();
        QCOMPARE(m->Thumbnail.size(), QSize(48, 96));
        QCOMPARE(m->Thumbnail.pixel(20, 40), qRgb(0, 0, 200));
    }

    // The object goes while pictures are being made: nothing is given, and
    // nothing is touched afterwards (the sanitizers' runs check that).
    void goneWhileMaking()
    {
        const QString folder = CommonFolder + QStringLiteral("mats/");
        QVERIFY(Filled(640, 480, qRgb(9, 9, 9)).save(folder + QStringLiteral("big.png")));
        std::vector<std::unique_ptr<TKVMat>> mats;
        for (int i = 0; i < 20; ++i)
            mats.push_back(CommonMat(QStringLiteral("big.png")));
        {
            TMatThumbnails thumbs;
            for (auto &m : mats)
                thumbs.Request(m.get(), 96);
            thumbs.Start();
        }
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        for (auto &m : mats)
            QVERIFY(m->Thumbnail.isNull());
    }

    // A long list fills on every thread of the pool at once, whatever the
    // pool's size: as it starts, each thread takes a picture.
    void everyPoolThreadMakesOne_data()
    {
        QTest::addColumn<int>("threads");
        QTest::newRow("3 threads") << 3;
        QTest::newRow("12 threads") << 12;
    }
    void everyPoolThreadMakesOne()
    {
        QFETCH(int, threads);
        QThreadPool *pool = QThreadPool::globalInstance();
        pool->waitForDone();
        const int kept = pool->maxThreadCount();
        pool->setMaxThreadCount(threads);
        const QString file = CommonFolder + QStringLiteral("mats/many.jpg");
        // A grain over the whole picture: each decode takes long enough
        // that none is done before the start returns.
        QImage grain(1200, 1200, QImage::Format_RGB32);
        uint32_t h = 12345;
        for (int y = 0; y < grain.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(grain.scanLine(y));
            for (int x = 0; x < grain.width(); ++x) {
                h = h * 1664525u + 1013904223u;
                line[x] = h >> 8;
            }
        }
        QVERIFY(grain.save(file, "JPG", 95));
        std::vector<std::unique_ptr<TKVMat>> mats;
        for (int i = 0; i < 2 * threads; ++i)
            mats.push_back(CommonMat(QStringLiteral("many.jpg")));
        QCOMPARE(TMatThumbnails::MostAtOnce(), threads);
        int most = 0;
        {
            TMatThumbnails thumbs;
            for (auto &m : mats)
                thumbs.Request(m.get(), 96);
            thumbs.Start();
            // Right after the start every thread has a picture of the list.
            most = pool->activeThreadCount();
            QTRY_COMPARE_WITH_TIMEOUT(thumbs.Waiting(), 0, 120000);
        }
        pool->setMaxThreadCount(kept);
        QCOMPARE(most, threads);
        const QImage expected = MadeOnTheSpot(*mats.front());
        for (auto &m : mats)
            QCOMPARE(m->Thumbnail, expected);
    }

private:
    QTemporaryDir m_common;
};

QTEST_GUILESS_MAIN(TestMatThumbnails)
#include "tst_matthumbs.moc"
