// The 3D view under the mouse on a screen of two device pixels per pixel:
// a press where an object shows picks it, and a drag moves it by what the
// pointer crossed on the board.

#include "simulator/tests/MouseTestWindow.h"
#include "tests/support/KivoTestWindow.h"

#include "platform/media/kivo_media.h"
#include "platform/ui/kivo_ui.h"

#include <QApplication>
#include <QtTest>

using namespace mt;

class TestMouseHighDpi : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { kt::TWindowTest::InitTestCase(); }

    void pickAndDrag()
    {
        TProgramFolder folder;
        LinkContent(folder);
        auto w = MakeWindow(folder.Path());
        QVERIFY(ShowAndDraw(*w));
        QCOMPARE(w->GLViewer->devicePixelRatio(), 2.0);
        FixCamera(*w, Steep);
        Node *object = Place(*w, LandmarkId(*w), 0, TVector(7, 0, -7, 1));
        QVERIFY(object);
        const QPoint at = ScreenOf(*w, GripOf(object));
        QCOMPARE(w->ObjectAt(float(at.x()), float(at.y())), object);
        // The same numbers taken as device pixels point elsewhere.
        QVERIFY(w->ObjectAt(float(2 * at.x()), float(2 * at.y())) != object);
        // The picture itself is drawn in device pixels.
        const QImage shot = w->GLViewer->Snapshot();
        QCOMPARE(shot.width(), 2 * w->GLViewer->width());
        Drag(*w, object, QVector3D(7.2f, 0, 3.3f));
        QVERIFY2(Near(object->Position(), QVector3D(14, 0, -3.5f)), qPrintable(QStringLiteral("%1 %2 %3")
            .arg(object->Position().x()).arg(object->Position().y()).arg(object->Position().z())));
        QCOMPARE(V(Placed(object)->Position), object->Position());
        QVERIFY(!w->ObjectHeld);
        w->FileState = 0;
    }
};

int main(int argc, char **argv)
{
    // Before the application exists: every window of the test has two
    // device pixels per pixel.
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    TestMouseHighDpi test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_gl_mousehidpi.moc"
