// The object library panel of the main window: the categories, the list and
// its item heights, the drawn items, the cursors, which drags are accepted,
// and dropping an object on the 3D view (by the handlers and by a real drag).

#include "tests/support/EventsDrained.h"
#include "tests/support/WindowFocus.h"
#include "simulator/tests/LibraryTestFolder.h"
#include "tests/support/KivoTestWindow.h"

#include "common/library/KV_Library.h"
#include "common/strings/kv_StrConstants.h"
#include "platform/media/kivo_media.h"
#include "platform/scene/kivo_scene.h"
#include "platform/scene/kivo_viewer.h"
#include "platform/ui/kivo_ui.h"
#include "simulator/uKVMain.h"
#include "common/model/uKVStream.h"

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

// Checks the main window's object library panel through the window's own handlers and through real
// Qt events. Every test builds a fresh window over a TLibraryFolder, so no state carries between
// tests.
class TestLibrary : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls initTestCase once, before the first test function.
    void initTestCase() { kt::TWindowTest::InitTestCase(); }
    // QtTest calls init before each test function, so each one starts from the shared window-test
    // setup with the KeepSettings option.
    void init() { kt::TWindowTest::Init(kt::TWindowTest::KeepSettings); }

    // Makes one row per library category. The row's number is both the combo position and the item
    // data expected there.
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
        // The bound of 26 matches the length of names, and each name doubles as the row's tag.
        for (int i = 0; i < 26; ++i)
            QTest::newRow(names[i]) << i << QString::fromLatin1(names[i]);
    }
    void categories()
    {
        QFETCH(int, number);
        QFETCH(QString, name);
        TLibraryFolder folder;
        auto w = MakeWindow(folder);
        // 26 entries with maxVisibleItems of 26 means the whole category list drops open without a
        // scroll bar.
        QCOMPARE(w->LibCombo->count(), 26);
        QCOMPARE(w->LibCombo->itemText(number), name);
        // The item data equals the position, so FillLibraryList and ChooseCategory can work from
        // the index or the data alike.
        QCOMPARE(w->LibCombo->itemData(number).toInt(), number);
        // At start-up the first category, African Wildlife, is chosen. Since the combo is not
        // editable, only the listed names can be picked.
        QCOMPARE(w->LibCombo->currentIndex(), 0);
        QCOMPARE(w->LibCombo->maxVisibleItems(), 26);
        QVERIFY(!w->LibCombo->isEditable());
    }

    void panelLooks()
    {
        TLibraryFolder folder;
        auto w = MakeWindow(folder);
        // The two members have different widget types, so both are cast to QWidget for the braced
        // list to have one element type.
        for (QWidget *c : {static_cast<QWidget *>(w->LibCombo), static_cast<QWidget *>(w->LibListBox)}) {
            QCOMPARE(c->font().family(), QStringLiteral("Comic Sans MS"));
            QCOMPARE(c->font().pixelSize(), 16);
        }
        QCOMPARE(w->LibListBox->toolTip(), rsClickAndDragToAddToTheBoard);
        // Cursor 100 over the list: the shipped flat hand with its hot spot.
        if (QFileInfo(folder.Path() + QStringLiteral("cursors/cursors.txt")).isFile()) {
            // Only checked when the test folder ships a cursor list. The flat hand over the list
            // has its hot spot at (16, 4), and the grabbing hand used while dragging has it at
            // (16, 12).
            const QCursor c = w->LibListBox->viewport()->cursor();
            QCOMPARE(c.shape(), Qt::BitmapCursor);
            QCOMPARE(c.hotSpot(), QPoint(16, 4));
            QCOMPARE(w->HandGrabCursor.hotSpot(), QPoint(16, 12));
        }
    }

    void withoutLandmarksOnlyTheArrows()
    {
        // Built from a folder without landmarks, which leaves a library of nine entries.
        TLibraryFolder folder(false);
        auto w = MakeWindow(folder);
        QCOMPARE(int(w->ObjectLibrary->size()), 9);
        // Start-up shows category 0: empty without landmarks.
        QCOMPARE(w->LibListBox->count(), 0);
        // Category 25 is Arrows, and the nine entries are ids 600 to 608 in file order.
        ChooseCategory(*w, 25);
        QCOMPARE(Ids(*w), (QList<int>{600, 601, 602, 603, 604, 605, 606, 607, 608}));
        // Arrow rows are 30 high, while landmark categories use 70.
        QCOMPARE(w->LibItemHeight(), 30);
        w->show();
        // Tab 2 is brought forward and the window is exposed before visualItemRect is read, so the
        // heights come from a laid-out list.
        w->ShowIndexTab(2);
        QVERIFY(kt::WaitExposed(w.get()));
        for (int i = 0; i < w->LibListBox->count(); ++i) {
            // Arrows carry no caption; they are drawn only from their thumbnails.
            QCOMPARE(w->LibListBox->item(i)->text(), QString());
            QCOMPARE(w->LibListBox->visualItemRect(w->LibListBox->item(i)).height(), 30);
        }
        // With no landmarks, all of categories 0 to 24 are empty.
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
        // The entries are not sorted: Lion is first because it comes first in the library file.
        QCOMPARE(w->LibListBox->item(0)->text(), QStringLiteral("Lion"));
        // Category 3 is Birds: ids 12 and 13, with Owl second.
        ChooseCategory(*w, 3);
        QCOMPARE(Ids(*w), (QList<int>{12, 13}));
        QCOMPARE(w->LibListBox->item(1)->text(), QStringLiteral("Owl"));
        // A category without entries gives an empty list.
        ChooseCategory(*w, 1);
        QCOMPARE(w->LibListBox->count(), 0);
        // The empty category leaves the height at 70, the value set by the Birds category before
        // it.
        QCOMPARE(w->LibItemHeight(), 70);
    }

    void itemHeightsFollowTheCategory()
    {
        TLibraryFolder folder;
        auto w = MakeWindow(folder);
        w->show();
        w->ShowIndexTab(2);
        QVERIFY(kt::WaitExposed(w.get()));
        w->activateWindow();
        QVERIFY(ActivateTestWindow(w.get()));
        // Focus is put on the 3D view first. The later hasFocus check then proves that choosing a
        // category moves focus to the list.
        w->GLViewer->setFocus();
        // Start-up: category 0, 70 high.
        QCOMPARE(w->LibListBox->count(), 2);
        QCOMPARE(w->LibListBox->visualItemRect(w->LibListBox->item(0)).height(), 70);
        ChooseCategory(*w, 25);
        QCOMPARE(w->LibListBox->visualItemRect(w->LibListBox->item(0)).height(), 30);
        // Rows are stacked with no gap: the ninth arrow, index 8, starts at 8 × 30 = 240.
        QCOMPARE(w->LibListBox->visualItemRect(w->LibListBox->item(8)).top(), 8 * 30);
        // Choosing makes the list the active control.
        QTRY_VERIFY(w->LibListBox->hasFocus());
        ChooseCategory(*w, 3);
        QCOMPARE(w->LibListBox->count(), 2);
        QCOMPARE(w->LibListBox->visualItemRect(w->LibListBox->item(0)).height(), 70);
        // Back to Birds, the second row starts at 70, right under the first one.
        QCOMPARE(w->LibListBox->visualItemRect(w->LibListBox->item(1)).top(), 70);
    }

    void emptyLibraryLeavesTheList()
    {
        TLibraryFolder folder;
        auto w = MakeWindow(folder);
        QCOMPARE(w->LibListBox->count(), 2);
        // Without entries the list is left as it was (and the height too).
        std::vector<std::unique_ptr<TKVLibObject>> keep;
        // Swapping with an empty vector makes FillLibraryList see a library with no entries,
        // without destroying them.
        std::swap(keep, *w->ObjectLibrary);
        w->FillLibraryList(25);
        QCOMPARE(w->LibListBox->count(), 2);
        QCOMPARE(w->LibItemHeight(), 70);
        // Swapping back gives the window its own entries again before it is destroyed.
        std::swap(keep, *w->ObjectLibrary);
    }

    void drawnItems()
    {
        TLibraryFolder folder;
        auto w = MakeWindow(folder);
        w->show();
        w->ShowIndexTab(2);
        QVERIFY(kt::WaitExposed(w.get()));
        ChooseCategory(*w, 3);
        QListWidget *list = w->LibListBox;
        list->clearSelection();
        // The list's layout and repaints, queued, have run.
        kt::DrainEvents();
        // Converting to RGB32 drops alpha, so pixel() can be compared with opaque colours.
        QImage img = list->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // Robin: the front half of its picture stretched into a 66 x 66
        // square at (2, 2), white where the back half would be; no blue.
        const QRect robin = list->visualItemRect(list->item(0));
        // The picture square is the row height less a 2-pixel margin on each side: 70 − 4 = 66.
        const int h = robin.height() - 4;
        QCOMPARE(h, 66);
        // The margin pixels at (0, 0) and (1, 1) of the row stay pure white.
        QVERIFY(SameColour(img.pixel(robin.left(), robin.top()), Qt::white, 0));
        QVERIFY(SameColour(img.pixel(robin.left() + 1, robin.top() + 1), Qt::white, 0));
        // The picture's centre lies at (2 + 33, 2 + 33) and must be the red of the front half.
        QVERIFY(SameColour(img.pixel(robin.left() + 2 + h / 2, robin.top() + 2 + h / 2), QColor(255, 0, 0)));
        // At x = 2 + 66 + 3 = 71, just right of the square, the row is white again.
        QVERIFY(SameColour(img.pixel(robin.left() + 2 + h + 3, robin.top() + h / 2), Qt::white, 0));
        // A count of zero blue pixels over the whole row shows that nothing of the back half is
        // drawn.
        QCOMPARE(CountColour(img, robin, QColor(0, 0, 255)), 0);
        // Its caption is drawn in black right of the picture.
        QVERIFY(CountColour(img, QRect(robin.left() + 10 + h, robin.top(), robin.width() - 10 - h, robin.height()),
                            Qt::black, 60) > 10);
        // Owl has no picture: only its caption, centred.
        const QRect owl = list->visualItemRect(list->item(1));
        // Owl has no picture, so not one red pixel appears in its row.
        QCOMPARE(CountColour(img, owl, QColor(255, 0, 0)), 0);
        // An 80-pixel band around the row's centre holds the caption. More than 10 near-black
        // pixels, within a tolerance of 60, show that text is there.
        QVERIFY(CountColour(img, QRect(owl.center().x() - 40, owl.top(), 80, owl.height()), Qt::black, 60) > 10);
        // The left 20 columns are entirely white: 20 × 70 = 1400 pixels for a 70-high row.
        QCOMPARE(CountColour(img, QRect(owl.left(), owl.top(), 20, owl.height()), Qt::white, 0), 20 * owl.height());

        // An arrow: its 40 x 16 thumbnail at its natural size, centred.
        ChooseCategory(*w, 25);
        list->clearSelection();
        kt::DrainEvents();
        img = list->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRect arrow = list->visualItemRect(list->item(4));
        // The thumbnail is centred without scaling. Its top is (30 − 16) / 2 = 7, and its left is
        // half of the row width minus 40.
        const int left = arrow.left() + (arrow.width() - 40) / 2, top = arrow.top() + (30 - 16) / 2;
        // All 640 pixels of the 40 × 16 box are green within a tolerance of 8.
        QCOMPARE(CountColour(img, QRect(left, top, 40, 16), QColor(0, 200, 0), 8), 40 * 16);
        // The whole row holds exactly 640 green pixels too, so nothing green falls outside the box
        // and the thumbnail is not stretched.
        QCOMPARE(CountColour(img, arrow, QColor(0, 200, 0), 8), 40 * 16);
        // The pixels just left of and just above the thumbnail are white, which pins its position
        // to the pixel.
        QVERIFY(SameColour(img.pixel(left - 1, top + 8), Qt::white, 0));
        QVERIFY(SameColour(img.pixel(left + 8, top - 1), Qt::white, 0));
    }

    void drawHandlerFillsWhite()
    {
        TLibraryFolder folder;
        auto w = MakeWindow(folder);
        // The canvas is first filled red, so any pixel the handler paints white can be told apart.
        QImage canvas(120, 40, QImage::Format_RGB32);
        canvas.fill(Qt::red);
        QPainter p(&canvas);
        // An index without an entry is only filled.
        w->LibListboxDrawItem(99, TRectI{10, 5, 110, 35}, p);
        p.end();
        // Every one of the 100 × 30 = 3000 pixels inside the area turns white.
        QCOMPARE(CountColour(canvas, QRect(10, 5, 100, 30), Qt::white, 0), 100 * 30);
        // (9, 5), just left of the area, and (110, 34), on its right bound, stay red. The right
        // and bottom bounds are therefore exclusive.
        QVERIFY(SameColour(canvas.pixel(9, 5), Qt::red, 0));
        QVERIFY(SameColour(canvas.pixel(110, 34), Qt::red, 0));
    }

    // Each list line holds the name, the picture file, then the x and y of the hot spot, separated
    // by tabs.
    void shippedCursor_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QPoint>("hotSpot");
        QTest::newRow("found") << "HANDFLAT\thand.png\t3\t5\n" << true << QPoint(3, 5);
        // The name is matched without regard to case.
        QTest::newRow("name without case") << "handflat\thand.png\t3\t5\n" << true << QPoint(3, 5);
        // A line starting with # and lines for other cursor names are passed over until HANDFLAT
        // is found.
        QTest::newRow("comment and other names") << "# x\nHANDGRAB\thand.png\t1\t1\nHANDFLAT\thand.png\t7\t2\n"
                                                 << true << QPoint(7, 2);
        // Even with folder parts in the picture name, the 32 × 32 hand from Cursors is still
        // expected.
        QTest::newRow("folder in the picture name") << "HANDFLAT\t../../hand.png\t3\t5\n" << true << QPoint(3, 5);
        QTest::newRow("missing picture") << "HANDFLAT\tnone.png\t3\t5\n" << false << QPoint();
        // The picture is 32 pixels wide, so x = 32 lies outside it (0 to 31 are valid) and the
        // line is refused.
        QTest::newRow("hot spot outside") << "HANDFLAT\thand.png\t32\t5\n" << false << QPoint();
        QTest::newRow("negative hot spot") << "HANDFLAT\thand.png\t-1\t5\n" << false << QPoint();
        QTest::newRow("not a number") << "HANDFLAT\thand.png\tx\t5\n" << false << QPoint();
        // A line with three fields has no y value and is refused.
        QTest::newRow("short line") << "HANDFLAT\thand.png\t3\n" << false << QPoint();
        QTest::newRow("not listed") << "HANDGRAB\thand.png\t3\t5\n" << false << QPoint();
        // A null list means no cursors.txt is written at all.
        QTest::newRow("no list") << QString() << false << QPoint();
    }
    void shippedCursor()
    {
        QFETCH(QString, list);
        QFETCH(bool, found);
        QFETCH(QPoint, hotSpot);
        QTemporaryDir dir;
        const QString p = dir.path() + QLatin1Char('/');
        // QImage::save does not create folders, so the Cursors folder is made before the hand
        // picture is saved.
        QDir().mkpath(p + QStringLiteral("Cursors"));
        QImage img(32, 32, QImage::Format_ARGB32);
        img.fill(Qt::white);
        img.save(p + QStringLiteral("Cursors/hand.png"));
        if (!list.isNull())
            WriteText(p + QStringLiteral("Cursors/cursors.txt"), list);
        // The loader is static. It takes the folder, the cursor name and the cursor to return when
        // no valid line is found.
        const QCursor c = TBoardFrm::LoadShippedCursor(p, QStringLiteral("HANDFLAT"), QCursor(Qt::OpenHandCursor));
        if (found) {
            QCOMPARE(c.shape(), Qt::BitmapCursor);
            QCOMPARE(c.hotSpot(), hotSpot);
            QCOMPARE(c.pixmap().size(), QSize(32, 32));
        } else {
            // In every failing row the given fallback, OpenHandCursor, comes back unchanged.
            QCOMPARE(c.shape(), Qt::OpenHandCursor);
        }
    }

    void acceptedDrags()
    {
        TLibraryFolder folder;
        auto w = MakeWindow(folder);
        // NewLibraryDragData hands the caller a new QMimeData, which unique_ptr owns here.
        std::unique_ptr<QMimeData> own(w->NewLibraryDragData());
        // A null source and the library list itself are both accepted as origins of the window's
        // own data.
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
        // This data has the library's mime type but a payload the window did not make, and it is
        // refused.
        forged.setData(TBoardFrm::LibraryDragMimeType, QByteArrayLiteral("1:deadbeef"));
        QVERIFY(!w->GLViewerDragOver(&forged, nullptr));
        auto other = MakeWindow(folder);
        std::unique_ptr<QMimeData> otherData(other->NewLibraryDragData());
        // Data made by a second window over the same folder is refused too, so acceptance is tied
        // to the window that made the data.
        QVERIFY(!w->GLViewerDragOver(otherData.get(), nullptr));
        // Null data is refused rather than read.
        QVERIFY(!w->GLViewerDragOver(nullptr, nullptr));

        // The viewer's drag events: the library's data is accepted as a copy,
        // anything else refused.
        w->show();
        QVERIFY(kt::WaitExposed(w.get()));
        // A drag of plain text entering the viewer is left unaccepted.
        QDragEnterEvent refused(QPoint(10, 10), Qt::CopyAction, &text, Qt::LeftButton, {});
        QCoreApplication::sendEvent(w->GLViewer, &refused);
        QVERIFY(!refused.isAccepted());
        // The drag offers both copy and move; the viewer accepts it and picks copy.
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction | Qt::MoveAction, own.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(w->GLViewer, &enter);
        QVERIFY(enter.isAccepted());
        QCOMPARE(enter.dropAction(), Qt::CopyAction);
        QDragMoveEvent move(QPoint(12, 12), Qt::CopyAction, own.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(w->GLViewer, &move);
        QVERIFY(move.isAccepted());
        // The list takes the library's drags over itself too.
        w->ShowIndexTab(2);
        // Drag events of a QListWidget arrive at its viewport, so they are sent there.
        QWidget *viewport = w->LibListBox->viewport();
        QDragEnterEvent textOverList(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, {});
        QCoreApplication::sendEvent(viewport, &textOverList);
        QVERIFY(!textOverList.isAccepted());
        QDragEnterEvent overList(QPoint(5, 5), Qt::CopyAction, own.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(viewport, &overList);
        QVERIFY(overList.isAccepted());
    }

    void snappedDrop_data()
    {
        QTest::addColumn<bool>("snap");
        QTest::addColumn<QVector3D>("at");
        QTest::addColumn<QVector3D>("expected");
        // The expected points are multiples of 3.5. With snapping, x 4.9 goes to 3.5 (4.9 / 3.5 =
        // 1.4) and z −1.6 goes to 0.
        QTest::newRow("snapped") << true << QVector3D(4.9f, 0, -1.6f) << QVector3D(3.5f, 0, 0.0f);
        // Here x 5.3 goes to 7 (5.3 / 3.5 ≈ 1.51). z 1.75, exactly half of 3.5, is still expected
        // at 0.
        QTest::newRow("snapped up") << true << QVector3D(5.3f, 0, 1.75f) << QVector3D(7.0f, 0, 0.0f);
        QTest::newRow("not snapped") << false << QVector3D(4.9f, 0, -1.6f) << QVector3D(4.9f, 0, -1.6f);
    }
    void snappedDrop()
    {
        QFETCH(bool, snap);
        QFETCH(QVector3D, at);
        QFETCH(QVector3D, expected);
        TLibraryFolder folder;
        // The numbers are the category and the selected list row, as droppedProxy shows with row 2
        // of Arrows giving id 602.
        auto w = DropWindow(folder, 3, 0);
        QVERIFY(w);
        w->SnapBtn->setChecked(snap);
        TKVMat *mat = w->CurrentMat();
        const int before = int(mat->SceneObjects.size());
        const QPointF p = ViewerPoint(*w, at);
        // GLViewerDragDrop takes the drop point in viewer pixels as floats.
        w->GLViewerDragDrop(float(p.x()), float(p.y()));
        Node *placed = LastPlaced(*w);
        QVERIFY(placed);
        // Snapped points must match almost exactly. Free points only need to come within 0.02,
        // since the test turns board coordinates into pixels and the viewer turns them back.
        QVERIFY2(Near(placed->Position(), expected, snap ? 1e-4f : 0.02f), qPrintable(QString("%1 %2 %3")
                     .arg(placed->Position().x()).arg(placed->Position().y()).arg(placed->Position().z())));
        // Free play: the mat's own list has it, where the proxy stands.
        QCOMPARE(int(mat->SceneObjects.size()), before + 1);
        const TKVSceneObject *stored = mat->SceneObjects.back().get();
        // TagObject links the node in the scene to the record stored with the mat.
        QCOMPARE(placed->TagObject, static_cast<const void *>(stored));
        QCOMPARE(stored->Id, 12);
        // Flat is 0 for a landmark; droppedProxy shows an arrow stored with 1.
        QCOMPARE(stored->Flat, 0);
        QVERIFY(Near(stored->Position, placed->Position()));
    }

    void droppedProxy()
    {
        TLibraryFolder folder;
        auto w = DropWindow(folder, 25, 2);
        QVERIFY(w);
        const TKVLibObject *entry = w->LibItemEntry(2);
        QCOMPARE(entry->Id, 602);
        // ExtraDC holds the placed objects, so its child count grows by one per drop.
        const int before = w->ExtraDC->Count();
        const QPointF p = ViewerPoint(*w, QVector3D(7, 0, 7));
        w->GLViewerDragDrop(float(p.x()), float(p.y()));
        QCOMPARE(w->ExtraDC->Count(), before + 1);
        auto *proxy = dynamic_cast<Proxy *>(LastPlaced(*w));
        QVERIFY(proxy);
        // The proxy's master is the library entry's template itself, the same pointer, and it
        // takes the template's scale.
        QCOMPARE(proxy->Master(), entry->Template.get());
        QCOMPARE(proxy->Tag, 602);
        // Tag holds the library id, and TagFloat starts at 1.0.
        QCOMPARE(proxy->TagFloat, 1.0f);
        QCOMPARE(proxy->Scale(), entry->Template->Scale());
        QCOMPARE(w->CurrentMat()->SceneObjects.back()->Flat, 1);
        // Picked and ready to be moved.
        QCOMPARE(w->HeldObject, static_cast<Node *>(proxy));
        QVERIFY(w->PickBox->Visible());
        QVERIFY(Near(w->PickBox->Position(), proxy->Position()));
        QVERIFY(w->DeleteObjBtn->isEnabled());
        QVERIFY(w->RotateObjBtn->isEnabled());
        QVERIFY(w->FlipBtn->isEnabled());
        QTRY_VERIFY(w->GLViewer->hasFocus());
    }

    void dropOnTheRobot_data()
    {
        QTest::addColumn<int>("category");
        QTest::addColumn<QVector3D>("robot");
        QTest::addColumn<QVector3D>("dropAt");
        QTest::addColumn<QVector3D>("expected");
        // A landmark goes one square from the robot towards the middle.
        QTest::newRow("landmark, robot at x 0") << 3 << QVector3D(0, 0, 7) << QVector3D(0, 0, 7) << QVector3D(7, 0, 7);
        QTest::newRow("landmark, robot at x 3.5") << 3 << QVector3D(3.5f, 0, -3.5f) << QVector3D(3.5f, 0, -3.5f)
                                                  << QVector3D(-3.5f, 0, -3.5f);
        QTest::newRow("landmark, robot at x -14") << 0 << QVector3D(-14, 0, 14) << QVector3D(-14, 0, 14)
                                                  << QVector3D(-7, 0, 14);
        // A drop 1.5 away from the robot still counts as a drop on it.
        QTest::newRow("landmark beside the robot") << 3 << QVector3D(0, 0, 7) << QVector3D(1.5f, 0, 7)
                                                   << QVector3D(7, 0, 7);
        // A flat arrow stays where it was dropped.
        QTest::newRow("arrow") << 25 << QVector3D(0, 0, 7) << QVector3D(0, 0, 7) << QVector3D(0, 0, 7);
        // Away from the robot nothing moves.
        QTest::newRow("landmark away") << 3 << QVector3D(0, 0, 7) << QVector3D(0, 0, -7) << QVector3D(0, 0, -7);
    }
    void dropOnTheRobot()
    {
        QFETCH(int, category);
        QFETCH(QVector3D, robot);
        QFETCH(QVector3D, dropAt);
        QFETCH(QVector3D, expected);
        TLibraryFolder folder;
        auto w = DropWindow(folder, category, 0);
        QVERIFY(w);
        w->SnapBtn->setChecked(false);
        // In the first activity: it receives the object, the mat does not.
        w->NextActClick();
        TKVMat *mat = w->CurrentMat();
        QCOMPARE(mat->ActivityIndex, 0);
        const int matOwn = int(mat->SceneObjects.size());
        // The robot is set from a TVector whose fourth component is 1, facing 0. The next check
        // confirms KivoDC stands there.
        w->PlaceRobot(TVector(robot.x(), 0, robot.z(), 1), 0);
        QVERIFY(Near(w->KivoDC->Position(), robot));
        const QPointF p = ViewerPoint(*w, dropAt);
        w->GLViewerDragDrop(float(p.x()), float(p.y()));
        Node *placed = LastPlaced(*w);
        QVERIFY(placed);
        QVERIFY2(Near(placed->Position(), expected, 0.02f), qPrintable(QString("%1 %2 %3")
                     .arg(placed->Position().x()).arg(placed->Position().y()).arg(placed->Position().z())));
        const TActivity *activity = mat->GetActivity(0);
        // The activity now holds the single dropped object, while the mat's own count stays as it
        // was.
        QCOMPARE(int(activity->SceneObjects.size()), 1);
        QVERIFY(Near(activity->SceneObjects.back()->Position, placed->Position()));
        QCOMPARE(placed->TagObject, static_cast<const void *>(activity->SceneObjects.back().get()));
        QCOMPARE(int(mat->SceneObjects.size()), matOwn);
    }

    void freePlayObjectsStayWithTheMat()
    {
        TLibraryFolder folder;
        auto w = DropWindow(folder, 25, 0);
        QVERIFY(w);
        TKVMat *mat = w->CurrentMat();
        // An ActivityIndex of −1 is free play.
        QCOMPARE(mat->ActivityIndex, -1);
        const QPointF p = ViewerPoint(*w, QVector3D(7, 0, -7));
        w->GLViewerDragDrop(float(p.x()), float(p.y()));
        // The mat already held one object before the drop, so the drop brings it to 2.
        QCOMPARE(int(mat->SceneObjects.size()), 2);
        QCOMPARE(w->ExtraDC->Count(), 2);
        // The first activity shows its own objects (none) instead.
        w->NextActClick();
        // Activity 0 shows only its own, empty, list. Going back to free play shows the mat's two
        // objects again, with the dropped arrow, id 600, as child 1.
        QCOMPARE(w->ExtraDC->Count(), 0);
        QCOMPARE(int(mat->GetActivity(0)->SceneObjects.size()), 0);
        w->PrevActClick();
        QCOMPARE(w->ExtraDC->Count(), 2);
        QCOMPARE(w->ExtraDC->Child(1)->Tag, 600);
        QVERIFY(Near(w->ExtraDC->Child(1)->Position(), QVector3D(7, 0, -7)));
    }

    void dropMarksTheWorkChanged()
    {
        TLibraryFolder folder;
        auto w = DropWindow(folder, 25, 0);
        QVERIFY(w);
        // FileState goes from 0, unchanged, to 1 after a drop, and the save button follows it.
        QCOMPARE(int(w->FileState), 0);
        QVERIFY(!w->FileSaveBtn->isEnabled());
        const QPointF p = ViewerPoint(*w, QVector3D(0, 0, 0));
        w->GLViewerDragDrop(float(p.x()), float(p.y()));
        QCOMPARE(int(w->FileState), 1);
        QVERIFY(w->FileSaveBtn->isEnabled());
    }

    void dropsThatDoNothing_data()
    {
        QTest::addColumn<QString>("why");
        QTest::newRow("no selected item") << "selection";
        QTest::newRow("no current mat") << "mat";
    }
    void dropsThatDoNothing()
    {
        QFETCH(QString, why);
        TLibraryFolder folder;
        auto w = DropWindow(folder, 3, 0);
        QVERIFY(w);
        // The mat pointer is taken before CurrentMatId is cleared, so its list can still be
        // checked afterwards.
        TKVMat *mat = w->CurrentMat();
        if (why == QLatin1String("selection"))
            w->LibListBox->clearSelection();
        else
            w->CurrentMatId = -1;
        const int shown = w->ExtraDC->Count();
        const size_t own = mat->SceneObjects.size();
        Node *held = w->HeldObject;
        const QPointF p = ViewerPoint(*w, QVector3D(7, 0, 0));
        w->GLViewerDragDrop(float(p.x()), float(p.y()));
        // Neither case adds a node or a record, changes the held object, or marks the work
        // changed.
        QCOMPARE(w->ExtraDC->Count(), shown);
        QCOMPARE(mat->SceneObjects.size(), own);
        QCOMPARE(w->HeldObject, held);
        QCOMPARE(int(w->FileState), 0);
        QVERIFY(!w->FileSaveBtn->isEnabled());
    }

    void dropPointMissesOrLeavesTheBoard()
    {
        TLibraryFolder folder;
        auto w = DropWindow(folder, 25, 0);
        QVERIFY(w);
        w->SnapBtn->setChecked(false);
        // A camera looking almost level: the top of the view sees the sky.
        w->SceneBase->SetPosition(0, 0, 0);
        // The camera is 3 up and 100 back, looking almost level, so a point 2 pixels from the top
        // of the view looks at the sky.
        w->GLCamera->SetPosition(0, 3, 100);
        const float top = 2, middle = float(w->GLViewer->height()) / 2;
        QVector3D hit;
        // The intersection takes y measured from the bottom, hence height − top. It finds no hit
        // on the XZ plane.
        QVERIFY(!w->GLViewer->ScreenVectorIntersectWithPlaneXZ(
            QVector3D(float(w->GLViewer->width()) / 2, float(w->GLViewer->height()) - top, 0), 0, hit));
        w->GLViewerDragDrop(float(w->GLViewer->width()) / 2, top);
        // When the view ray misses the board, the object is placed at the origin.
        QVERIFY(Near(LastPlaced(*w)->Position(), QVector3D(0, 0, 0)));
        QVERIFY(Near(w->CurrentMat()->SceneObjects.back()->Position, QVector3D(0, 0, 0)));
        // Beyond the board's edge: held half a square outside a 5 x 5 board.
        w->GLCamera->SetPosition(0, 100, 150);
        const float right = float(w->GLViewer->width()) - 2;
        QVERIFY(w->GLViewer->ScreenVectorIntersectWithPlaneXZ(
            QVector3D(right, float(w->GLViewer->height()) - middle, 0), 0, hit));
        QVERIFY(hit.x() > 21.0f);
        w->GLViewerDragDrop(right, middle);
        // The drop is clamped to exactly 21. On a 5 × 5 board of 7-wide squares that is the
        // half-width of 17.5 plus half a square, 3.5.
        QCOMPARE(LastPlaced(*w)->Position().x(), 21.0f);
    }

    void dropEventOnTheViewer()
    {
        TLibraryFolder folder;
        // Row 3 of Arrows is id 603.
        auto w = DropWindow(folder, 25, 3);
        QVERIFY(w);
        const int before = w->ExtraDC->Count();
        QMimeData text;
        text.setText(QStringLiteral("603"));
        const QPointF p = ViewerPoint(*w, QVector3D(-7, 0, 0));
        // Other data is refused on entering (Qt then sends it no drop).
        QDragEnterEvent foreignEnter(p.toPoint(), Qt::CopyAction, &text, Qt::LeftButton, {});
        QCoreApplication::sendEvent(w->GLViewer, &foreignEnter);
        QVERIFY(!foreignEnter.isAccepted());
        QCOMPARE(w->ExtraDC->Count(), before);
        // As a drag delivers them: entering, then the drop.
        std::unique_ptr<QMimeData> own(w->NewLibraryDragData());
        QDragEnterEvent enter(p.toPoint(), Qt::CopyAction, own.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(w->GLViewer, &enter);
        QVERIFY(enter.isAccepted());
        // QDropEvent takes the point as a QPointF, while the enter event takes a QPoint.
        QDropEvent drop(p, Qt::CopyAction, own.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(w->GLViewer, &drop);
        QVERIFY(drop.isAccepted());
        // The drop event places the object just as GLViewerDragDrop does, at the point under the
        // pointer.
        QCOMPARE(w->ExtraDC->Count(), before + 1);
        QCOMPARE(LastPlaced(*w)->Tag, 603);
        QVERIFY(Near(LastPlaced(*w)->Position(), QVector3D(-7, 0, 0)));
    }

    void realDragFromTheList()
    {
        // The press on an item starts Qt's drag; the timer, run by the drag's
        // own loop, moves the pointer onto the 3D view and lets go there.
        TLibraryFolder folder;
        auto w = DropWindow(folder, 3, 0);
        QVERIFY(w);
        // The test waits until the viewer's mouse mode is back at 0 before pressing.
        QTRY_COMPARE(w->MouseMode, 0);
        QListWidget *list = w->LibListBox;
        list->clearSelection();
        const QPoint itemPoint = list->visualItemRect(list->item(1)).center();
        bool dropped = false;
        QPointF dropAt;
        // The viewer's Drop signal records where Qt delivered the drop.
        connect(w->GLViewer, &SceneViewer::Drop, this, [&](QDropEvent *e) {
            dropped = true;
            dropAt = e->position();
        });
        // 99 is a marker: it is overwritten only if the timer actually runs during the drag.
        int modeDuringDrag = 99;
        QImage dragCursor;
        const QPoint target = ViewerPoint(*w, QVector3D(7, 0, -7)).toPoint();
        QTimer::singleShot(100, this, [&] {
            modeDuringDrag = w->MouseMode;
            QWidget *viewer = w->GLViewer;
            // Moving first to a point 20 pixels off and then onto the target gives the drag a real
            // move across the viewer.
            QTest::mouseMove(viewer, target - QPoint(20, 20));
            QTest::mouseMove(viewer, target);
            // Qt shows the drag cursor as an override cursor, so its picture can be read here.
            if (const QCursor *c = QGuiApplication::overrideCursor())
                dragCursor = c->pixmap().toImage();
            QTest::mouseRelease(viewer, Qt::LeftButton, {}, target);
        });
        // mousePress returns only after the drag loop ends, so everything the timer does has
        // finished by the next line.
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, itemPoint);
        QVERIFY(dropped);
        QCOMPARE(dropAt.toPoint(), target);
        // Pressing on the cleared list makes the pressed row, Owl, current.
        QCOMPARE(list->currentRow(), 1);
        // The mouse mode is −1 while the drag is running.
        QCOMPARE(modeDuringDrag, -1);
        // Over the 3D view the pointer was cursor 101, the grabbing hand, with
        // its hot spot (16, 12) in the middle of the picture.
        const QImage grab = w->HandGrabCursor.pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(grab.size(), QSize(32, 32));
        // The drag cursor is 8 rows taller than the grabbing hand. Its rows 8 to 39 equal the hand
        // picture.
        QCOMPARE(dragCursor.size(), QSize(32, 40));
        QCOMPARE(dragCursor.convertToFormat(QImage::Format_ARGB32).copy(0, 8, 32, 32), grab);
        // The owl stands at the drop point, snapped, and belongs to the mat.
        Node *placed = LastPlaced(*w);
        QVERIFY(placed);
        QCOMPARE(placed->Tag, 13);
        QVERIFY(Near(placed->Position(), QVector3D(7, 0, -7)));
        QCOMPARE(w->CurrentMat()->SceneObjects.back()->Id, 13);
        // As with the handler-driven drop, the real drop leaves the placed owl held.
        QCOMPARE(w->HeldObject, placed);
        // The 3D view hears its mouse again once the scene has been drawn.
        QTRY_COMPARE(w->MouseMode, 0);
    }

    void cancelledDragGivesTheMouseBack()
    {
        TLibraryFolder folder;
        auto w = DropWindow(folder, 3, 0);
        QVERIFY(w);
        QTRY_COMPARE(w->MouseMode, 0);
        QListWidget *list = w->LibListBox;
        const int before = w->ExtraDC->Count();
        QTimer::singleShot(100, this, [&] {
            // Let go over the list itself: dropping there does nothing.
            QTest::mouseMove(list->viewport(), QPoint(20, 100));
            QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, QPoint(20, 100));
        });
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
        // No object is added, the work is not marked changed, and the mouse mode still returns to
        // 0.
        QCOMPARE(w->ExtraDC->Count(), before);
        QCOMPARE(int(w->FileState), 0);
        QTRY_COMPARE(w->MouseMode, 0);
    }
};

// QTEST_MAIN builds the application and runs each private slot. The moc file is included because
// the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestLibrary)
#include "tst_gl_library.moc"
