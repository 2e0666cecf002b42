// The button pictures: the list of controls and the three sizes of each
// picture, as a button draws them.

#include "common/program/uButtonImages.h"
#include "common/model/uFileUtils.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

namespace {

// The icon as the three files added to one icon make it: what a button
// drew before its pictures were decoded on demand.
QIcon AllThreeAdded(const QString &programFolder, const QString &picture)
{
    // Adds each of buttons/20, 24 and 48/<picture>.png that exists, at its own size. Files that do
    // not exist are skipped, so the icon is null when none of them exists.
    QIcon icon;
    for (const int size : {20, 24, 48}) {
        const QString f = programFolder + QStringLiteral("/buttons/%1/%2.png").arg(size).arg(picture);
        if (QFile::exists(f))
            icon.addFile(f, QSize(size, size));
    }
    return icon;
}

// Puts both images in one format, so they are compared by their pixels rather than by how each
// pixmap stores them.
QImage Argb(const QPixmap &pm)
{
    return pm.toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

class TestButtonImages : public QObject {
    Q_OBJECT
    QTemporaryDir m_program;

private slots:
    void initTestCase()
    {
        // Builds a program folder: run at all three sizes in red, green and blue; stop at 20 and
        // 48 only; shaded at all three sizes; and torn with broken files at the two larger sizes.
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
            // A picture with a gradient and a see-through edge, so that
            // scaling and the disabled look show.
            QImage shaded(s.size, s.size, QImage::Format_ARGB32);
            shaded.fill(Qt::transparent);
            // Pixels from 2 inside the edge inward get a colour from their position, while the
            // 2-pixel border stays fully transparent.
            for (int y = 2; y < s.size - 2; ++y)
                for (int x = 2; x < s.size - 2; ++x)
                    shaded.setPixel(x, y, qRgba(x * 255 / s.size, y * 255 / s.size, 128, 255));
            QVERIFY(shaded.save(p + QStringLiteral("%1/shaded.png").arg(s.size)));
        }
        // The 24 of "torn" cannot be decoded, the 48 is no picture at all.
        QImage red(20, 20, QImage::Format_ARGB32);
        red.fill(Qt::red);
        QVERIFY(red.save(p + QStringLiteral("20/torn.png")));
        QByteArray png;
        {
            QBuffer b(&png);
            QVERIFY(b.open(QIODevice::WriteOnly));
            QVERIFY(red.scaled(24, 24).save(&b, "PNG"));
        }
        // 24/torn.png holds the first 60 bytes of a real PNG, and 48/torn.png holds plain text.
        for (const auto &[file, bytes] : {std::pair{QStringLiteral("24/torn.png"), png.left(60)},
                                          std::pair{QStringLiteral("48/torn.png"), QByteArray("no picture")}}) {
            QFile f(p + file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(bytes), bytes.size());
        }
        QFile list(p + QStringLiteral("controls.txt"));
        QVERIFY(list.open(QIODevice::WriteOnly));
        // Each line of the list gives a control and a picture name separated by a tab, and the
        // first line starts with #. Gone names a picture that has no files.
        list.write("# control\tpicture\nTKivoFrm.ExecuteBtn\trun\nTKivoFrm.StopBtn\tstop\nTKivoFrm.Gone\tmissing\n"
                   "TKivoFrm.ShadedBtn\tshaded\nTKivoFrm.TornBtn\ttorn\n");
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
        // Stop has no 24 file, so a 24 pixmap comes from the blue 48 file scaled down, and only
        // two sizes are listed.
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
        // The centre pixel shows which file was drawn.
        QCOMPARE(QColor(drawn.pixel(size / 2, size / 2)), colour);
    }

    void withoutPicture()
    {
        const TButtonImages images(m_program.path());
        // A control that is listed without files and one that is not listed both give a null icon,
        // while the picture name is still read from the list. A folder with no buttons folder
        // gives null as well.
        QVERIFY(images.Icon(QStringLiteral("TKivoFrm.Gone")).isNull());
        QVERIFY(images.Icon(QStringLiteral("TKivoFrm.NotListed")).isNull());
        QCOMPARE(images.PictureName(QStringLiteral("TKivoFrm.StopBtn")), QStringLiteral("stop"));
        const TButtonImages none(m_program.path() + QStringLiteral("/nowhere"));
        QVERIFY(none.Icon(QStringLiteral("TKivoFrm.ExecuteBtn")).isNull());
    }

    // Asked for any size, in any mode and state, an icon gives what the
    // three files added to one icon give, picture for picture.
    void sameAsAllThreeAdded_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("control");
        // KIVO_PROGRAM_DIR names the shipped program folder. Its controls get a row only if its
        // list names them.
        const QString shipped = QStringLiteral(KIVO_PROGRAM_DIR);
        for (const char *c : {"ShadedBtn", "StopBtn", "TornBtn"})
            QTest::newRow(c) << m_program.path() << QStringLiteral("TKivoFrm.") + QLatin1String(c);
        const TButtonImages images(shipped);
        for (const char *c : {"TKivoFrm.ExecuteBtn", "TKVEditFrm.SaveBtn", "TKivoFrm.HomeBtn"})
            if (!images.PictureName(QLatin1String(c)).isEmpty())
                QTest::newRow(c) << shipped << QString::fromLatin1(c);
    }
    void sameAsAllThreeAdded()
    {
        QFETCH(QString, folder);
        QFETCH(QString, control);
        const TButtonImages images(folder);
        const QIcon before = AllThreeAdded(folder, images.PictureName(control));
        // Asked in a shuffled order, so that a size decoded first does not
        // hide a wrong choice.
        const QList<QSize> sizes{QSize(32, 32), QSize(0, 0),   QSize(16, 16), QSize(48, 48), QSize(20, 20),
                                 QSize(24, 24), QSize(22, 22), QSize(64, 64), QSize(24, 40), QSize(1, 1)};
        const QIcon icon = images.Icon(control);
        QCOMPARE(icon.isNull(), before.isNull());
        QCOMPARE(icon.availableSizes(), before.availableSizes());
        for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected})
            for (const QIcon::State state : {QIcon::Off, QIcon::On}) {
                QCOMPARE(icon.availableSizes(mode, state), before.availableSizes(mode, state));
                for (const QSize &size : sizes) {
                    const QByteArray where = QStringLiteral("mode %1, state %2, %3 x %4")
                                                 .arg(mode).arg(state).arg(size.width()).arg(size.height())
                                                 .toLatin1();
                    // For every mode, state and size, actualSize and the drawn pixels must match
                    // the reference, and a failure names where.
                    QVERIFY2(icon.actualSize(size, mode, state) == before.actualSize(size, mode, state), where);
                    const QImage a = Argb(icon.pixmap(size, 1.0, mode, state));
                    const QImage b = Argb(before.pixmap(size, 1.0, mode, state));
                    QVERIFY2(a == b, where);
                }
            }
        // Checked again after all the drawing, so decoding pictures on demand must not change the
        // sizes or the nullness the icon reports.
        QCOMPARE(icon.availableSizes(), before.availableSizes());
        QCOMPARE(icon.isNull(), before.isNull());
    }

    // Each picture is the file a lookup of that shipped file finds, ignoring
    // case in the folders' and the file's names, the exact name first.
    void sameFilesAsEachLookup_data()
    {
        QTest::addColumn<QString>("control");
        QTest::newRow("other case than listed") << "T.Upper";
        QTest::newRow("exact name beside another case") << "T.Exact";
        QTest::newRow("listed in another case than both") << "T.Neither";
        QTest::newRow("only at one size") << "T.One";
        QTest::newRow("a folder of that name") << "T.Folder";
        QTest::newRow("no file at all") << "T.None";
    }
    void sameFilesAsEachLookup()
    {
        QFETCH(QString, control);
        QTemporaryDir program;
        // The folder is named Buttons while the lookup asks for buttons, so the folder name must
        // be matched without case.
        const QString p = program.path() + QStringLiteral("/Buttons/");
        int shade = 0;
        // Each picture gets a colour from a counter that rises on every call, and its folder is
        // created first.
        auto picture = [&](const QString &file) {
            QImage img(48, 48, QImage::Format_ARGB32);
            img.fill(QColor(10 + 20 * shade++, 100, 200));
            QVERIFY(QDir().mkpath(QFileInfo(file).path()));
            QVERIFY(img.save(file, "PNG"));
        };
        for (const char *folder : {"20", "24", "48"}) {
            const QString d = p + QLatin1String(folder) + QLatin1Char('/');
            // Each size folder holds UPPER.PNG, Exact.png beside exact.png, and NEITHER.png beside
            // neither.PNG. one.png exists only at 24, and 48/folder.png is a folder.
            picture(d + QStringLiteral("UPPER.PNG"));
            picture(d + QStringLiteral("Exact.png"));
            picture(d + QStringLiteral("exact.png"));
            picture(d + QStringLiteral("NEITHER.png"));
            picture(d + QStringLiteral("neither.PNG"));
        }
        picture(p + QStringLiteral("24/one.png"));
        QVERIFY(QDir().mkpath(p + QStringLiteral("48/folder.png")));
        QFile list(p + QStringLiteral("controls.txt"));
        QVERIFY(list.open(QIODevice::WriteOnly));
        // The list names pictures in cases other than the files': upper for UPPER.PNG, and Neither
        // for both of its spellings.
        list.write("T.Upper\tupper\nT.Exact\tExact\nT.Neither\tNeither\nT.One\tOne\nT.Folder\tfolder\nT.None\tnone\n");
        list.close();
        const TButtonImages images(program.path());
        const QString name = images.PictureName(control);
        QVERIFY(!name.isEmpty());
        QList<QSize> sizes;
        QList<QRgb> colours;
        for (const int size : {20, 24, 48}) {
            // The expected sizes and colours come from FindShippedFile at each size, skipping
            // anything that does not exist or does not decode, such as the folder.
            const QString f =
                FindShippedFile(program.path(), QStringLiteral("buttons/%1/%2.png").arg(size).arg(name));
            if (!QFile::exists(f))
                continue;
            const QImage img(f);
            if (img.isNull())
                continue;
            sizes << QSize(size, size);
            colours << img.pixel(0, 0);
        }
        const QIcon icon = images.Icon(control);
        // The icon must list just those sizes, be null when there are none, and draw each size
        // from the same file the lookup found.
        QCOMPARE(icon.availableSizes(), sizes);
        QCOMPARE(icon.isNull(), sizes.isEmpty());
        for (qsizetype i = 0; i < sizes.size(); ++i)
            QCOMPARE(icon.pixmap(sizes[i], 1.0).toImage().pixel(2, 2), colours[i]);
    }

    // The buttons of a tool bar, enabled and disabled, at each icon size the
    // programs use: the same pixels as with the three files added.
    void toolBarDrawsTheSame_data()
    {
        QTest::addColumn<int>("iconSize");
        QTest::addColumn<bool>("enabled");
        for (const int size : {20, 24, 32, 48})
            for (const bool enabled : {true, false})
                QTest::addRow("%d %s", size, enabled ? "enabled" : "disabled") << size << enabled;
    }
    void toolBarDrawsTheSame()
    {
        QFETCH(int, iconSize);
        QFETCH(bool, enabled);
        const QString shipped = QStringLiteral(KIVO_PROGRAM_DIR);
        const TButtonImages images(shipped), ours(m_program.path());
        const QStringList controls{QStringLiteral("TKivoFrm.ExecuteBtn"), QStringLiteral("TKivoFrm.StopBtn"),
                                   QStringLiteral("TKivoFrm.ShadedBtn")};
        QToolBar now, before;
        // now gets its icons from TButtonImages and before gets icons with the three files added.
        // Shaded comes from the test's folder and the other controls from the shipped one.
        for (QToolBar *bar : {&now, &before}) {
            bar->setIconSize(QSize(iconSize, iconSize));
            for (const QString &c : controls) {
                const bool fixture = c == QLatin1String("TKivoFrm.ShadedBtn");
                const TButtonImages &from = fixture ? ours : images;
                const QString folder = fixture ? m_program.path() : shipped;
                QAction *a = bar->addAction(bar == &now ? from.Icon(c) : AllThreeAdded(folder, from.PictureName(c)),
                                            c);
                a->setEnabled(enabled);
            }
            bar->resize(bar->sizeHint());
        }
        // The two bars must have the same size and the same pixels when grabbed.
        QCOMPARE(now.size(), before.size());
        const QImage a = now.grab().toImage(), b = before.grab().toImage();
        QVERIFY(!a.isNull());
        QCOMPARE(a, b);
        // Something was drawn: the buttons differ from an empty bar.
        QToolBar empty;
        // An empty bar of the same size must look different, so the comparison cannot pass with
        // nothing drawn.
        empty.resize(now.size());
        QVERIFY(empty.grab().toImage() != a);
    }
};

QTEST_MAIN(TestButtonImages)
#include "tst_buttonimages.moc"
