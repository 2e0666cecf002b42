// The button pictures: the list of controls and the three sizes of each
// picture, as a button draws them.

#include "uButtonImages.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>
#include <QtTest>

class TestButtonImages : public QObject {
    Q_OBJECT
    QTemporaryDir m_program;

private slots:
    void initTestCase()
    {
        const QString p = m_program.path() + QStringLiteral("/buttons/");
        const struct {
            int size;
            QColor colour;
        } sizes[] = {{20, Qt::red}, {24, Qt::green}, {48, Qt::blue}};
        for (const auto &s : sizes) {
            QVERIFY(QDir().mkpath(p + QString::number(s.size)));
            QImage img(s.size, s.size, QImage::Format_ARGB32);
            img.fill(s.colour);
            QVERIFY(img.save(p + QStringLiteral("%1/run.png").arg(s.size)));
            if (s.size != 24)
                QVERIFY(img.save(p + QStringLiteral("%1/stop.png").arg(s.size)));
        }
        QFile list(p + QStringLiteral("controls.txt"));
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write("# control\tpicture\nTKivoFrm.ExecuteBtn\trun\nTKivoFrm.StopBtn\tstop\nTKivoFrm.Gone\tmissing\n");
    }

    void drawnAtEachSize_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("size");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QList<QSize>>("sizes");
        const QList<QSize> all{QSize(20, 20), QSize(24, 24), QSize(48, 48)};
        const QList<QSize> two{QSize(20, 20), QSize(48, 48)};
        QTest::newRow("20") << "TKivoFrm.ExecuteBtn" << 20 << QColor(Qt::red) << all;
        QTest::newRow("24") << "TKivoFrm.ExecuteBtn" << 24 << QColor(Qt::green) << all;
        QTest::newRow("48") << "TKivoFrm.ExecuteBtn" << 48 << QColor(Qt::blue) << all;
        QTest::newRow("a size not shipped: the next larger") << "TKivoFrm.StopBtn" << 24 << QColor(Qt::blue) << two;
    }
    void drawnAtEachSize()
    {
        QFETCH(QString, control);
        QFETCH(int, size);
        QFETCH(QColor, colour);
        QFETCH(QList<QSize>, sizes);
        const TButtonImages images(m_program.path());
        const QIcon icon = images.Icon(control);
        QCOMPARE(icon.availableSizes(), sizes);
        const QImage drawn = icon.pixmap(QSize(size, size), 1.0).toImage();
        QCOMPARE(drawn.size(), QSize(size, size));
        QCOMPARE(QColor(drawn.pixel(size / 2, size / 2)), colour);
    }

    void withoutPicture()
    {
        const TButtonImages images(m_program.path());
        QVERIFY(images.Icon(QStringLiteral("TKivoFrm.Gone")).isNull());
        QVERIFY(images.Icon(QStringLiteral("TKivoFrm.NotListed")).isNull());
        QCOMPARE(images.PictureName(QStringLiteral("TKivoFrm.StopBtn")), QStringLiteral("stop"));
        const TButtonImages none(m_program.path() + QStringLiteral("/nowhere"));
        QVERIFY(none.Icon(QStringLiteral("TKivoFrm.ExecuteBtn")).isNull());
    }
};

QTEST_MAIN(TestButtonImages)
#include "tst_buttonimages.moc"
