// Dropping library objects on a screen of two device pixels per pixel: the
// drop point the viewer receives is cast into the scene in the viewer's own
// pixels, so an object lands under the pointer whatever the screen's scale.

#include "simulator/tests/LibraryTestFolder.h"
#include "tests/support/KivoTestWindow.h"

#include "platform/media/kivo_media.h"
#include "platform/ui/kivo_ui.h"

#include <QApplication>
#include <QDockWidget>
#include <QDropEvent>
#include <QTimer>

using namespace kt;
using namespace kscene;

class TestLibraryDpi : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { kt::TWindowTest::InitTestCase(); }
    void init() { kt::TWindowTest::Init(kt::TWindowTest::KeepSettings); }

    void dropLandsUnderThePointer_data()
    {
        QTest::addColumn<QVector3D>("at");
        QTest::newRow("right back") << QVector3D(7, 0, -7);
        QTest::newRow("left front") << QVector3D(-10.5f, 0, 7);
        QTest::newRow("middle") << QVector3D(0, 0, 0);
    }
    void dropLandsUnderThePointer()
    {
        QFETCH(QVector3D, at);
        TLibraryFolder folder;
        // The screen is 640 x 512 of these pixels: the left panels make room.
        auto w = DropWindow(folder, 25, 0, QSize(620, 480));
        QVERIFY(w);
        w->NavDP->hide();
        w->CommandDP->hide();
        QTRY_VERIFY(w->GLViewer->width() > 200);
        QCOMPARE(w->GLViewer->devicePixelRatio(), 2.0);
        QTRY_COMPARE(w->MouseMode, 0);
        QListWidget *list = w->LibListBox;
        const QPoint target = ViewerPoint(*w, at).toPoint();
        QVERIFY2(w->GLViewer->rect().contains(target), qPrintable(QStringLiteral("%1,%2 in %3x%4").arg(target.x()).arg(target.y()).arg(w->GLViewer->width()).arg(w->GLViewer->height())));
        QTimer::singleShot(100, this, [&] {
            QTest::mouseMove(w->GLViewer, target - QPoint(10, 10));
            QTest::mouseMove(w->GLViewer, target);
            QTest::mouseRelease(w->GLViewer, Qt::LeftButton, {}, target);
        });
        const int before = w->ExtraDC->Count();
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(4)).center());
        QCOMPARE(w->ExtraDC->Count(), before + 1);
        Node *placed = LastPlaced(*w);
        QCOMPARE(placed->Tag, 604);
        // Snapped to the half square the pointer was over.
        QVERIFY2(Near(placed->Position(), at), qPrintable(QStringLiteral("%1 %2 %3").arg(placed->Position().x())
                                                              .arg(placed->Position().y()).arg(placed->Position().z())));
        QVERIFY(Near(w->CurrentMat()->SceneObjects.back()->Position, at));
    }
};

int main(int argc, char **argv)
{
    // Every window of this test on a screen scaled by two.
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestLibraryDpi test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_gl_librarydpi.moc"
