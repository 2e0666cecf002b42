// Placed objects under the mouse in the shown main window: picked up,
// moved, snapped, kept off the robot, turned and flipped with real mouse
// events.

#include "simulator/tests/MouseTestWindow.h"
#include "tests/support/KivoTestWindow.h"

#include "common/library/KV_Library.h"
#include "common/strings/kv_StrConstants.h"
#include "platform/media/kivo_media.h"
#include "platform/scene/kivo_scene.h"
#include "platform/scene/kivo_viewer.h"
#include "platform/ui/kivo_ui.h"
#include "simulator/uKVMain.h"

#include <QAction>
#include <QListWidget>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>
#include <cmath>

using namespace kt;
using namespace kscene;
using namespace mt;

class TestMouseObjects : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { kt::TWindowTest::InitTestCase(); }
    void init() { kt::TWindowTest::Init(kt::TWindowTest::KeepSettings); }
    void cleanup() { kt::TWindowTest::Cleanup(); }

    // With snapping on, a moved object lands on the nearest half square;
    // without, where it was let go.
    void dragSnaps_data()
    {
        QTest::addColumn<bool>("snap");
        QTest::addColumn<QVector3D>("delta");
        QTest::addColumn<QVector3D>("expected");
        QTest::newRow("snapped") << true << QVector3D(7.3f, 0, 0.4f) << QVector3D(14, 0, -7);
        QTest::newRow("snapped to a line") << true << QVector3D(-3.2f, 0, -3.7f) << QVector3D(3.5f, 0, -10.5f);
        QTest::newRow("clamped and snapped") << true << QVector3D(40, 0, 0) << QVector3D(21, 0, -7);
        QTest::newRow("not snapped") << false << QVector3D(7.3f, 0, 0.9f) << QVector3D(14.3f, 0, -6.1f);
    }
    void dragSnaps()
    {
        QFETCH(bool, snap);
        QFETCH(QVector3D, delta);
        QFETCH(QVector3D, expected);
        TProgramFolder folder;
        LinkContent(folder);
        auto w = MakeWindow(folder.Path());
        QVERIFY(ShowAndDraw(*w));
        FixCamera(*w, Steep);
        QVERIFY(w->SnapBtn->isChecked());
        w->SnapBtn->setChecked(snap);
        Node *object = Place(*w, LandmarkId(*w), 0, TVector(7, 0, -7, 1));
        QVERIFY(object);
        Drag(*w, object, delta);
        const float eps = snap ? 1e-4f : 0.15f;
        QVERIFY2(Near(object->Position(), expected, eps), qPrintable(QStringLiteral("%1 %2 %3")
            .arg(object->Position().x()).arg(object->Position().y()).arg(object->Position().z())));
        QCOMPARE(V(Placed(object)->Position), object->Position());
        QCOMPARE(w->PickBox->Position(), object->Position());
        QVERIFY(w->PickBox->Visible());
        QVERIFY(!w->ObjectHeld);
        QCOMPARE(w->MouseMode, 0);
        QCOMPARE(w->FileState, uint8_t(1));
        QVERIFY(w->FileSaveBtn->isEnabled());
    }

    // The whole hold: while moving the object follows and is held; the
    // object buttons work on it.
    void holdMoveTurnFlip()
    {
        TProgramFolder folder;
        LinkContent(folder);
        auto w = MakeWindow(folder.Path());
        QVERIFY(ShowAndDraw(*w));
        FixCamera(*w, Steep);
        Node *object = Place(*w, LandmarkId(*w), 0, TVector(7, 0, -7, 1));
        QVERIFY(object);
        const QPoint at = ScreenOf(*w, GripOf(object));
        QTest::mousePress(w->GLViewer, Qt::LeftButton, {}, at);
        QCOMPARE(w->HeldObject, object);
        QVERIFY(w->ObjectHeld);
        QCOMPARE(w->MouseMode, 2);
        QCOMPARE(w->HeldObjectStart, TVector(7, 0, -7, 1));
        QVERIFY(w->PickBox->Visible());
        QCOMPARE(w->PickBox->Position(), object->Position());
        for (QAction *a : {w->DeleteObjBtn, w->RotateObjBtn, w->FlipBtn})
            QVERIFY(a->isEnabled());
        // The outline stands on the board around the landmark.
        QVERIFY(Near(w->PickBox->Nodes[0], QVector3D(3.5f, 7, 0.1f)));
        const QVector3D grip(w->DragPoint.X, 0, w->DragPoint.Z);
        QTest::mouseMove(w->GLViewer, ScreenOf(*w, grip + QVector3D(0, 0, 3)));
        QVERIFY(Near(object->Position(), QVector3D(7, 0, -4), 0.15f));
        QCOMPARE(w->PickBox->Position(), object->Position());
        QCOMPARE(Placed(object)->Position, TVector(7, 0, -7, 1)); // stored on release
        QVERIFY(w->ObjectHeld);
        QTest::mouseRelease(w->GLViewer, Qt::LeftButton, {}, ScreenOf(*w, grip + QVector3D(0, 0, 3)));
        QVERIFY(Near(object->Position(), QVector3D(7, 0, -3.5f)));
        QCOMPARE(V(Placed(object)->Position), object->Position());

        // Turned by the rotate button: left 45 degrees one way, right back.
        w->FileState = 2;
        QWidget *rotate = w->MainToolbar->widgetForAction(w->RotateObjBtn);
        QWidget *flip = w->MainToolbar->widgetForAction(w->FlipBtn);
        const float s = std::sqrt(0.5f);
        QTest::mousePress(rotate, Qt::LeftButton);
        QTest::mouseRelease(rotate, Qt::LeftButton);
        QVERIFY(Near(object->Direction(), QVector3D(s, 0, s)));
        QVERIFY(Near(V(Placed(object)->Direction), QVector3D(s, 0, s)));
        QCOMPARE(w->FileState, uint8_t(3));
        QTest::mousePress(rotate, Qt::RightButton);
        QTest::mouseRelease(rotate, Qt::RightButton);
        QVERIFY(Near(object->Direction(), QVector3D(0, 0, 1)));
        QVERIFY(Near(V(Placed(object)->Direction), QVector3D(0, 0, 1)));
        // Flipped onto its back and stood up again.
        QTest::mousePress(flip, Qt::LeftButton);
        QTest::mouseRelease(flip, Qt::LeftButton);
        QVERIFY(Near(object->Up(), QVector3D(0, 0, -1)));
        QVERIFY(qAbs(object->Position().y() - 0.1f) < 1e-5f);
        QVERIFY(qAbs(Placed(object)->Position.Y - 0.1f) < 1e-5f);
        QTest::mousePress(flip, Qt::LeftButton);
        QTest::mouseRelease(flip, Qt::LeftButton);
        QCOMPARE(object->Up(), QVector3D(0, 1, 0));
        QVERIFY(Near(object->Direction(), QVector3D(0, 0, 1)));
        QCOMPARE(object->Position().y(), 0.0f);
        QCOMPARE(Placed(object)->Up, TVector(0, 1, 0, 0));
    }

    // An object let go on the robot goes back to where it was picked up; a
    // flat one may lie there.
    void releaseOntoRobot_data()
    {
        QTest::addColumn<bool>("flat");
        QTest::newRow("landmark") << false;
        QTest::newRow("arrow") << true;
    }
    void releaseOntoRobot()
    {
        QFETCH(bool, flat);
        TProgramFolder folder;
        LinkContent(folder);
        auto w = MakeWindow(folder.Path());
        QVERIFY(ShowAndDraw(*w));
        FixCamera(*w, Steep);
        const TVector start(7, flat ? 0.02f : 0.0f, -7, 1);
        Node *object = Place(*w, flat ? 602 : LandmarkId(*w), flat ? 1 : 0, start);
        QVERIFY(object);
        const QPoint at = ScreenOf(*w, GripOf(object));
        QCOMPARE(w->ObjectAt(at.x(), at.y()), object);
        const QVector3D robot = w->KivoDC->Position();
        Drag(*w, object, QVector3D(robot.x(), 0, robot.z()) - V(start));
        const QVector3D expected = flat ? QVector3D(robot.x(), start.Y, robot.z()) : V(start);
        QVERIFY2(Near(object->Position(), expected), qPrintable(QStringLiteral("%1 %2 %3")
            .arg(object->Position().x()).arg(object->Position().y()).arg(object->Position().z())));
        QCOMPARE(V(Placed(object)->Position), object->Position());
        QCOMPARE(w->PickBox->Position(), object->Position());
        QCOMPARE(w->FileState, uint8_t(1)); // still marked as changed
        QVERIFY(!w->ObjectHeld);
    }

    // A release the drag plane cannot take (far above the view) still ends
    // the hold, and the mat keeps what is shown.
    void releaseNotProjected()
    {
        TProgramFolder folder;
        LinkContent(folder);
        auto w = MakeWindow(folder.Path());
        QVERIFY(ShowAndDraw(*w));
        FixCamera(*w, Steep);
        Node *object = Place(*w, LandmarkId(*w), 0, TVector(7, 0, -7, 1));
        QVERIFY(object);
        Drag(*w, object, QVector3D(-2.2f, 0, 0), QPoint(300, -4000));
        QVERIFY(!w->ObjectHeld);
        QCOMPARE(w->MouseMode, 0);
        QVERIFY(Near(object->Position(), QVector3D(4.8f, 0, -7), 0.15f)); // where the move put it, not snapped
        QVERIFY(qAbs(object->Position().x() - 3.5f) > 0.5f);
        QCOMPARE(V(Placed(object)->Position), object->Position());
        QCOMPARE(w->PickBox->Position(), object->Position());
        QCOMPARE(w->FileState, uint8_t(1));
        // A run through it now stops at it: nothing is held.
        QVERIFY(!w->ObjectHeld);
    }

    // Another button pressed during a drag ends the hold where the object
    // stands, then moves the camera.
    void secondButtonEndsHold()
    {
        TProgramFolder folder;
        LinkContent(folder);
        auto w = MakeWindow(folder.Path());
        QVERIFY(ShowAndDraw(*w));
        FixCamera(*w, Steep);
        Node *object = Place(*w, LandmarkId(*w), 0, TVector(7, 0, -7, 1));
        QVERIFY(object);
        const QPoint at = ScreenOf(*w, GripOf(object));
        QTest::mousePress(w->GLViewer, Qt::LeftButton, {}, at);
        const QVector3D grip(w->DragPoint.X, 0, w->DragPoint.Z);
        const QPoint to = ScreenOf(*w, grip + QVector3D(-4.6f, 0, 0));
        QTest::mouseMove(w->GLViewer, to);
        QTest::mousePress(w->GLViewer, Qt::RightButton, {}, to);
        QVERIFY(!w->ObjectHeld);
        QCOMPARE(w->MouseMode, 1);
        QCOMPARE(w->CameraMode, 2);
        QCOMPARE(V(Placed(object)->Position), object->Position());
        QVERIFY(Near(object->Position(), QVector3D(2.4f, 0, -7), 0.15f));
        QTest::mouseRelease(w->GLViewer, Qt::RightButton, {}, to);
        QTest::mouseRelease(w->GLViewer, Qt::LeftButton, {}, to);
        QCOMPARE(w->MouseMode, 0);
        QCOMPARE(V(Placed(object)->Position), object->Position());
    }
};

QTEST_MAIN(TestMouseObjects)
#include "tst_gl_mouseobjects.moc"
