// The object library panel of the main window: the categories, the list and
// its item heights, the drawn items, the cursors, which drags are accepted,
// and dropping an object on the 3D view (by the handlers and by a real drag).

#include "KivoTestFolder.h"

#include "KV_Library.h"
#include "kv_StrConstants.h"
#include "media/kivo_media.h"
#include "scene/kivo_scene.h"
#include "scene/kivo_viewer.h"
#include "ui/kivo_ui.h"
#include "uKVMain.h"
#include "uKVStream.h"

#include <QAction>
#include <QBuffer>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QListWidget>
#include <QMimeData>
#include <QPainter>
#include <QTimer>
#include <QtTest>

using namespace kt;
using namespace kscene;

namespace {

struct LandmarkRecord {
    int32_t Id;
    uint8_t Kind;
    QString Name, Picture;
};

void WriteLandmarks(const QString &file, const std::vector<LandmarkRecord> &records)
{
    QDir().mkpath(QFileInfo(file).path());
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    TStreamWriter w(f);
    w.WriteInt32(int32_t(records.size()));
    for (const LandmarkRecord &r : records) {
        w.WriteInt32(r.Id);
        w.WriteByte(r.Kind);
        w.WriteString(r.Name);
        w.WriteString(r.Picture);
        w.WriteString(QString());
    }
}

// A landmark picture: the front half red, the back half blue.
void WriteFrontBack(const QString &file)
{
    QImage img(64, 32, QImage::Format_ARGB32);
    img.fill(QColor(0, 0, 255));
    QPainter p(&img);
    p.fillRect(0, 0, 32, 32, QColor(255, 0, 0));
    p.end();
    QVERIFY(img.save(file));
}

// The program folder of the tests, with its own landmarks (two birds, one of
// them without a picture, and two African animals), arrow thumbnails of
// 40 x 16 green pixels and the shipped cursors.
struct TLibraryFolder : TProgramFolder {
    explicit TLibraryFolder(bool landmarks = true)
    {
        const QString p = Path();
        QDir().mkpath(p + QStringLiteral("Texture"));
        QDir().mkpath(p + QStringLiteral("IndexPics"));
        for (int i = 1; i <= 9; ++i) {
            QImage thumb(40, 16, QImage::Format_ARGB32);
            thumb.fill(QColor(0, 200, 0));
            thumb.save(p + QStringLiteral("IndexPics/arrow%1.png").arg(i));
        }
        if (landmarks) {
            WriteFrontBack(p + QStringLiteral("Texture/robin.png"));
            WriteFrontBack(p + QStringLiteral("Texture/lion.png"));
            WriteFrontBack(p + QStringLiteral("Texture/zebra.png"));
            WriteLandmarks(p + QStringLiteral("landmarks/landmarks.ldmk"),
                           {{12, 3, QStringLiteral("Robin"), QStringLiteral("robin.png")},
                            {20, 0, QStringLiteral("Lion"), QStringLiteral("lion.png")},
                            {13, 3, QStringLiteral("Owl"), QStringLiteral("owl.png")},
                            {21, 0, QStringLiteral("Zebra"), QStringLiteral("zebra.png")}});
        }
        const QString cursors = QStringLiteral(KIVO_PROGRAM_DIR "/cursors");
        if (QFileInfo(cursors).isDir())
            QFile::link(cursors, p + QStringLiteral("cursors"));
    }
};

std::unique_ptr<TKivoFrm> MakeWindow(const TProgramFolder &folder)
{
    TKivoStartup s;
    s.ProgramFolder = folder.Path();
    auto w = std::make_unique<TKivoFrm>(s);
    w->resize(1280, 900);
    w->Cadencer->SetInterval(1000000);
    return w;
}

QList<int> Ids(const TKivoFrm &w)
{
    QList<int> ids;
    for (int i = 0; i < w.LibListBox->count(); ++i)
        ids << (w.LibItemEntry(i) ? w.LibItemEntry(i)->Id : -1);
    return ids;
}

// Chooses a category as the user does: the combo box's activation.
void ChooseCategory(TKivoFrm &w, int index)
{
    w.LibCombo->setCurrentIndex(index);
    emit w.LibCombo->activated(index);
}

bool SameColour(QRgb a, QColor b, int tolerance = 8)
{
    return std::abs(qRed(a) - b.red()) <= tolerance && std::abs(qGreen(a) - b.green()) <= tolerance &&
           std::abs(qBlue(a) - b.blue()) <= tolerance;
}

int CountColour(const QImage &img, const QRect &r, QColor c, int tolerance = 40)
{
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += SameColour(img.pixel(x, y), c, tolerance) ? 1 : 0;
    return n;
}

} // namespace

class TestLibrary : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        UiScript::Enable();
        SetMediaPlayerFactory([] { return std::make_unique<TFakeMediaPlayer>(); });
    }
    void init() { UiScript::Reset(); }

    void categories_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("name");
        const char *names[] = {"African Wildlife", "Australian Adventure", "Baby Animals", "Birds",
                               "Bridges & Structures", "British Wildlife", "Famous Buildings",
                               "Forest Adventure", "Fruit", "In The Garden", "Getting Around",
                               "Going on Holiday", "In The Kitchen", "Minibeasts", "Musical Instruments",
                               "New & Old Toys", "On the Water", "People Who Help Us",
                               "Reptiles & Amphibians", "Sea Life", "Sports Equipment", "The Four Seasons",
                               "Up In The Air", "Vegetables", "The Weather", "Arrows"};
        for (int i = 0; i < 26; ++i)
            QTest::newRow(names[i]) << i << QString::fromLatin1(names[i]);
    }
    void categories()
    {
        QFETCH(int, number);
        QFETCH(QString, name);
        TLibraryFolder folder;
        auto w = MakeWindow(folder);
        QCOMPARE(w->LibCombo->count(), 26);
        QCOMPARE(w->LibCombo->itemText(number), name);
        QCOMPARE(w->LibCombo->itemData(number).toInt(), number);
        QCOMPARE(w->LibCombo->currentIndex(), 0);
        QCOMPARE(w->LibCombo->maxVisibleItems(), 26);
        QVERIFY(!w->LibCombo->isEditable());
    }

    void panelLooks()
    {
        TLibraryFolder folder;
        auto w = MakeWindow(folder);
        for (QWidget *c : {static_cast<QWidget *>(w->LibCombo), static_cast<QWidget *>(w->LibListBox)}) {
            QCOMPARE(c->font().family(), QStringLiteral("Comic Sans MS"));
            QCOMPARE(c->font().pixelSize(), 16);
        }
        QCOMPARE(w->LibListBox->toolTip(), rsClickAndDragToAddToTheBoard);
        // Cursor 100 over the list: the shipped flat hand with its hot spot.
        if (QFileInfo(folder.Path() + QStringLiteral("cursors/cursors.txt")).isFile()) {
            const QCursor c = w->LibListBox->viewport()->cursor();
            QCOMPARE(c.shape(), Qt::BitmapCursor);
            QCOMPARE(c.hotSpot(), QPoint(16, 4));
            QCOMPARE(w->HandGrabCursor.hotSpot(), QPoint(16, 12));
        }
    }

    void withoutLandmarksOnlyTheArrows()
    {
        TLibraryFolder folder(false);
        auto w = MakeWindow(folder);
        QCOMPARE(int(w->ObjectLibrary->size()), 9);
        // Start-up shows category 0: empty without landmarks.
        QCOMPARE(w->LibListBox->count(), 0);
        ChooseCategory(*w, 25);
        QCOMPARE(Ids(*w), (QList<int>{600, 601, 602, 603, 604, 605, 606, 607, 608}));
        QCOMPARE(w->LibItemHeight(), 30);
        w->show();
        w->ShowIndexTab(2);
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        for (int i = 0; i < w->LibListBox->count(); ++i) {
            QCOMPARE(w->LibListBox->item(i)->text(), QString());
            QCOMPARE(w->LibListBox->visualItemRect(w->LibListBox->item(i)).height(), 30);
        }
        for (int c = 0; c < 25; ++c) {
            ChooseCategory(*w, c);
            QCOMPARE(w->LibListBox->count(), 0);
        }
    }

    void listInLibraryOrder()
    {
        TLibraryFolder folder;
        auto w = MakeWindow(folder);
        // Start-up: category 0, the African animals in the order of the file.
        QCOMPARE(Ids(*w), (QList<int>{20, 21}));
        QCOMPARE(w->LibListBox->item(0)->text(), QStringLiteral("Lion"));
        ChooseCategory(*w, 3);
        QCOMPARE(Ids(*w), (QList<int>{12, 13}));
        QCOMPARE(w->LibListBox->item(1)->text(), QStringLiteral("Owl"));
        // A category without entries gives an empty list.
        ChooseCategory(*w, 1);
        QCOMPARE(w->LibListBox->count(), 0);
        QCOMPARE(w->LibItemHeight(), 70);
    }

    void itemHeightsFollowTheCategory()
    {
        TLibraryFolder folder;
        auto w = MakeWindow(folder);
        w->show();
        w->ShowIndexTab(2);
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        w->GLViewer->setFocus();
        ChooseCategory(*w, 25);
        QCOMPARE(w->LibListBox->visualItemRect(w->LibListBox->item(0)).height(), 30);
        QCOMPARE(w->LibListBox->visualItemRect(w->LibListBox->item(8)).top(), 8 * 30);
        // Choosing makes the list the active control.
        QTRY_VERIFY(w->LibListBox->hasFocus());
        ChooseCategory(*w, 3);
        QCOMPARE(w->LibListBox->count(), 2);
        QCOMPARE(w->LibListBox->visualItemRect(w->LibListBox->item(0)).height(), 70);
        QCOMPARE(w->LibListBox->visualItemRect(w->LibListBox->item(1)).top(), 70);
    }

    void emptyLibraryLeavesTheList()
    {
        TLibraryFolder folder;
        auto w = MakeWindow(folder);
        QCOMPARE(w->LibListBox->count(), 2);
        // Without entries the list is left as it was (and the height too).
        std::vector<std::unique_ptr<TKVLibObject>> keep;
        std::swap(keep, *w->ObjectLibrary);
        w->FillLibraryList(25);
        QCOMPARE(w->LibListBox->count(), 2);
        QCOMPARE(w->LibItemHeight(), 70);
        std::swap(keep, *w->ObjectLibrary);
    }

    void drawnItems()
    {
        TLibraryFolder folder;
        auto w = MakeWindow(folder);
        w->show();
        w->ShowIndexTab(2);
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        ChooseCategory(*w, 3);
        QListWidget *list = w->LibListBox;
        list->clearSelection();
        QTest::qWait(20);
        QImage img = list->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // Robin: the front half of its picture stretched into a 66 x 66
        // square at (2, 2), white where the back half would be; no blue.
        const QRect robin = list->visualItemRect(list->item(0));
        const int h = robin.height() - 4;
        QCOMPARE(h, 66);
        QVERIFY(SameColour(img.pixel(robin.left(), robin.top()), Qt::white, 0));
        QVERIFY(SameColour(img.pixel(robin.left() + 1, robin.top() + 1), Qt::white, 0));
        QVERIFY(SameColour(img.pixel(robin.left() + 2 + h / 2, robin.top() + 2 + h / 2), QColor(255, 0, 0)));
        QVERIFY(SameColour(img.pixel(robin.left() + 2 + h + 3, robin.top() + h / 2), Qt::white, 0));
        QCOMPARE(CountColour(img, robin, QColor(0, 0, 255)), 0);
        // Its caption is drawn in black right of the picture.
        QVERIFY(CountColour(img, QRect(robin.left() + 10 + h, robin.top(), robin.width() - 10 - h, robin.height()),
                            Qt::black, 60) > 10);
        // Owl has no picture: only its caption, centred.
        const QRect owl = list->visualItemRect(list->item(1));
        QCOMPARE(CountColour(img, owl, QColor(255, 0, 0)), 0);
        QVERIFY(CountColour(img, QRect(owl.center().x() - 40, owl.top(), 80, owl.height()), Qt::black, 60) > 10);
        QCOMPARE(CountColour(img, QRect(owl.left(), owl.top(), 20, owl.height()), Qt::white, 0), 20 * owl.height());

        // An arrow: its 40 x 16 thumbnail at its natural size, centred.
        ChooseCategory(*w, 25);
        list->clearSelection();
        QTest::qWait(20);
        img = list->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRect arrow = list->visualItemRect(list->item(4));
        const int left = arrow.left() + (arrow.width() - 40) / 2, top = arrow.top() + (30 - 16) / 2;
        QCOMPARE(CountColour(img, QRect(left, top, 40, 16), QColor(0, 200, 0), 8), 40 * 16);
        QCOMPARE(CountColour(img, arrow, QColor(0, 200, 0), 8), 40 * 16);
        QVERIFY(SameColour(img.pixel(left - 1, top + 8), Qt::white, 0));
        QVERIFY(SameColour(img.pixel(left + 8, top - 1), Qt::white, 0));
    }

    void drawHandlerFillsWhite()
    {
        TLibraryFolder folder;
        auto w = MakeWindow(folder);
        QImage canvas(120, 40, QImage::Format_RGB32);
        canvas.fill(Qt::red);
        QPainter p(&canvas);
        // An index without an entry is only filled.
        w->LibListboxDrawItem(99, TRectI{10, 5, 110, 35}, p);
        p.end();
        QCOMPARE(CountColour(canvas, QRect(10, 5, 100, 30), Qt::white, 0), 100 * 30);
        QVERIFY(SameColour(canvas.pixel(9, 5), Qt::red, 0));
        QVERIFY(SameColour(canvas.pixel(110, 34), Qt::red, 0));
    }

    void shippedCursor_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QPoint>("hotSpot");
        QTest::newRow("found") << "HANDFLAT\thand.png\t3\t5\n" << true << QPoint(3, 5);
        QTest::newRow("name without case") << "handflat\thand.png\t3\t5\n" << true << QPoint(3, 5);
        QTest::newRow("comment and other names") << "# x\nHANDGRAB\thand.png\t1\t1\nHANDFLAT\thand.png\t7\t2\n"
                                                 << true << QPoint(7, 2);
        QTest::newRow("folder in the picture name") << "HANDFLAT\t../../hand.png\t3\t5\n" << true << QPoint(3, 5);
        QTest::newRow("missing picture") << "HANDFLAT\tnone.png\t3\t5\n" << false << QPoint();
        QTest::newRow("hot spot outside") << "HANDFLAT\thand.png\t32\t5\n" << false << QPoint();
        QTest::newRow("negative hot spot") << "HANDFLAT\thand.png\t-1\t5\n" << false << QPoint();
        QTest::newRow("not a number") << "HANDFLAT\thand.png\tx\t5\n" << false << QPoint();
        QTest::newRow("short line") << "HANDFLAT\thand.png\t3\n" << false << QPoint();
        QTest::newRow("not listed") << "HANDGRAB\thand.png\t3\t5\n" << false << QPoint();
        QTest::newRow("no list") << QString() << false << QPoint();
    }
    void shippedCursor()
    {
        QFETCH(QString, list);
        QFETCH(bool, found);
        QFETCH(QPoint, hotSpot);
        QTemporaryDir dir;
        const QString p = dir.path() + QLatin1Char('/');
        QDir().mkpath(p + QStringLiteral("Cursors"));
        QImage img(32, 32, QImage::Format_ARGB32);
        img.fill(Qt::white);
        img.save(p + QStringLiteral("Cursors/hand.png"));
        if (!list.isNull())
            WriteText(p + QStringLiteral("Cursors/cursors.txt"), list);
        const QCursor c = TBoardFrm::LoadShippedCursor(p, QStringLiteral("HANDFLAT"), QCursor(Qt::OpenHandCursor));
        if (found) {
            QCOMPARE(c.shape(), Qt::BitmapCursor);
            QCOMPARE(c.hotSpot(), hotSpot);
            QCOMPARE(c.pixmap().size(), QSize(32, 32));
        } else {
            QCOMPARE(c.shape(), Qt::OpenHandCursor);
        }
    }

    void acceptedDrags()
    {
        TLibraryFolder folder;
        auto w = MakeWindow(folder);
        std::unique_ptr<QMimeData> own(w->NewLibraryDragData());
        QVERIFY(w->IsLibraryDrag(own.get(), nullptr));
        QVERIFY(w->IsLibraryDrag(own.get(), w->LibListBox));
        QVERIFY(w->GLViewerDragOver(own.get(), w->LibListBox));
        QVERIFY(w->LibListboxDragOver(own.get(), w->LibListBox));
        // From another control, of another type, or of another list.
        QVERIFY(!w->GLViewerDragOver(own.get(), w->UserListbox));
        QMimeData text;
        text.setText(QStringLiteral("600"));
        QVERIFY(!w->GLViewerDragOver(&text, nullptr));
        QMimeData forged;
        forged.setData(TBoardFrm::LibraryDragMimeType, QByteArrayLiteral("1:deadbeef"));
        QVERIFY(!w->GLViewerDragOver(&forged, nullptr));
        auto other = MakeWindow(folder);
        std::unique_ptr<QMimeData> otherData(other->NewLibraryDragData());
        QVERIFY(!w->GLViewerDragOver(otherData.get(), nullptr));
        QVERIFY(!w->GLViewerDragOver(nullptr, nullptr));

        // The viewer's drag events: the library's data is accepted as a copy,
        // anything else refused.
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction | Qt::MoveAction, own.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(w->GLViewer, &enter);
        QVERIFY(enter.isAccepted());
        QCOMPARE(enter.dropAction(), Qt::CopyAction);
        QDragEnterEvent refused(QPoint(10, 10), Qt::CopyAction, &text, Qt::LeftButton, {});
        QCoreApplication::sendEvent(w->GLViewer, &refused);
        QVERIFY(!refused.isAccepted());
        QDragMoveEvent move(QPoint(12, 12), Qt::CopyAction, own.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(w->GLViewer, &move);
        QVERIFY(move.isAccepted());
        // The list takes the library's drags over itself too.
        QDragMoveEvent overList(QPoint(5, 5), Qt::CopyAction, own.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(w->LibListBox->viewport(), &overList);
        QVERIFY(overList.isAccepted());
        QDragMoveEvent textOverList(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, {});
        QCoreApplication::sendEvent(w->LibListBox->viewport(), &textOverList);
        QVERIFY(!textOverList.isAccepted());
    }

    void realDragFromTheList()
    {
        TLibraryFolder folder;
        auto w = MakeWindow(folder);
        w->show();
        w->ShowIndexTab(2);
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        w->SelectMat(12);
        QTRY_COMPARE(w->MouseMode, 0);
        QListWidget *list = w->LibListBox;
        const QPoint itemPoint = list->visualItemRect(list->item(1)).center();
        bool dropped = false;
        QPointF dropAt;
        connect(w->GLViewer, &SceneViewer::Drop, this, [&](QDropEvent *e) {
            dropped = true;
            dropAt = e->position();
        });
        int modeDuringDrag = 99;
        const QPoint target = w->GLViewer->rect().center();
        QTimer::singleShot(100, this, [&] {
            modeDuringDrag = w->MouseMode;
            QWidget *viewer = w->GLViewer;
            QTest::mouseMove(viewer, target - QPoint(20, 20));
            QTest::mouseMove(viewer, target);
            QTest::mouseRelease(viewer, Qt::LeftButton, {}, target);
        });
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, itemPoint);
        QVERIFY(dropped);
        QCOMPARE(dropAt.toPoint(), target);
        QCOMPARE(list->currentRow(), 1);
        QCOMPARE(modeDuringDrag, -1);
    }
};

QTEST_MAIN(TestLibrary)
#include "tst_gl_library.moc"
