// Placed objects under the mouse in the shown main window: deleted with the
// button and the key, the hand over them, a run passing a held one, and the
// whole round on a shipped mat.

#include "simulator/tests/MouseTestWindow.h"
#include "tests/support/KivoTestWindow.h"

#include "common/library/KV_Library.h"
#include "common/strings/kv_StrConstants.h"
#include "platform/media/kivo_media.h"
#include "platform/scene/kivo_cadencer.h"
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

// Every test makes its own program folder or directory and its own window, so no window is shared
// between tests; init and cleanup frame each test row through TWindowTest with settings kept.
class TestMouseEdit : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { kt::TWindowTest::InitTestCase(); }
    // QtTest calls this before every row of a data-driven test, so each of the three deleteObject
    // rows starts afresh.
    void init() { kt::TWindowTest::Init(kt::TWindowTest::KeepSettings); }
    void cleanup() { kt::TWindowTest::Cleanup(); }

    // Delete removes the held object from the current activity (or the mat
    // in free play); the work then asks to be saved.
    void deleteObject_data()
    {
        // -1 is free play, where a placed object goes into the mat's own list; 0 puts it into the
        // list of activity 0, as the checks after the delete show.
        QTest::addColumn<int>("activity");
        QTest::addColumn<bool>("key");
        QTest::newRow("free play, button") << -1 << false;
        QTest::newRow("free play, Delete key") << -1 << true;
        QTest::newRow("activity, Delete key") << 0 << true;
    }
    void deleteObject()
    {
        QFETCH(int, activity);
        QFETCH(bool, key);
        TProgramFolder folder;
        // Content is linked into the folder before the window is made from that folder's path.
        LinkContent(folder);
        auto w = MakeWindow(folder.Path());
        QVERIFY(ShowAndDraw(*w));
        // With the camera set the same way each time, the grip's screen point computed below is
        // where the click lands.
        FixCamera(*w, Steep);
        TKVMat *mat = w->CurrentMat();
        // Set before Place so the new object is stored in the list that the later checks search.
        mat->ActivityIndex = activity;
        Node *object = Place(*w, LandmarkId(*w), 0, TVector(7, 0, -7, 1));
        QVERIFY(object);
        // Kept before the delete so the list can be searched for this record by address;
        // afterwards it is only compared, never read through.
        const TKVSceneObject *placed = Placed(object);
        // In free play this count drops by one; inside an activity it stays, because the object
        // lived in the activity's list instead.
        const int ownBefore = int(mat->SceneObjects.size());
        const QPoint at = ScreenOf(*w, GripOf(object));
        QTest::mouseClick(w->GLViewer, Qt::LeftButton, {}, at);
        QCOMPARE(w->HeldObject, object);
        // Nodes shown under ExtraDC before the delete; exactly one must go.
        const int shown = w->ExtraDC->Count();
        // The Delete key acts only while the 3D view has the keyboard, as deleteKeyElsewhere
        // checks.
        KeysTo(*w, w->GLViewer);
        if (key)
            QTest::keyClick(w->GLViewer, Qt::Key_Delete);
        else
            w->DeleteObjBtn->trigger();
        QCOMPARE(w->ExtraDC->Count(), shown - 1);
        QVERIFY(!w->HeldObject);
        // Once nothing is held, the outline is hidden and the delete button is disabled.
        QVERIFY(!w->PickBox->Visible());
        QVERIFY(!w->DeleteObjBtn->isEnabled());
        const TSceneObjectList &list = activity == -1 ? mat->SceneObjects : mat->GetActivity(activity)->SceneObjects;
        for (const auto &o : list)
            QVERIFY(o.get() != placed);
        if (activity == -1)
            QCOMPARE(int(mat->SceneObjects.size()), ownBefore - 1);
        else
            QCOMPARE(int(mat->SceneObjects.size()), ownBefore);
        // 1 marks unsaved work, so closing asks whether to save.
        QCOMPARE(w->FileState, uint8_t(1));
        // The queued Cancel answers that question, so close is refused and returns false.
        UiScript::QueueAnswer(mrCancel);
        QVERIFY(!w->close());
        // value(0) yields an empty message when none was shown, so the comparison fails instead of
        // reading past the list.
        QCOMPARE(UiScript::Messages().value(0).Text, rsDoYouWantToSaveYourWork);
    }

    // Delete only while the 3D view has the keyboard.
    void deleteKeyElsewhere()
    {
        TProgramFolder folder;
        LinkContent(folder);
        auto w = MakeWindow(folder.Path());
        QVERIFY(ShowAndDraw(*w));
        FixCamera(*w, Steep);
        Node *object = Place(*w, LandmarkId(*w), 0, TVector(7, 0, -7, 1));
        QVERIFY(object);
        QTest::mouseClick(w->GLViewer, Qt::LeftButton, {}, ScreenOf(*w, GripOf(object)));
        QCOMPARE(w->HeldObject, object);
        // Keys now go to the list box, so Delete there must leave the held object in place and
        // still under ExtraDC.
        KeysTo(*w, w->Listbox);
        QTest::keyClick(w->Listbox, Qt::Key_Delete);
        QCOMPARE(w->HeldObject, object);
        QCOMPARE(object->Parent(), static_cast<Node *>(w->ExtraDC));
        QCOMPARE(w->FileState, uint8_t(1)); // from the click's release only
    }

    // The pointer shows a hand over a placed object.
    void handOverObjects()
    {
        TProgramFolder folder;
        LinkContent(folder);
        auto w = MakeWindow(folder.Path());
        QVERIFY(ShowAndDraw(*w));
        FixCamera(*w, Steep);
        Node *object = Place(*w, LandmarkId(*w), 0, TVector(7, 0, -7, 1));
        QVERIFY(object);
        const QPoint at = ScreenOf(*w, GripOf(object));
        // Called directly with float coordinates and no button, as a hover rather than a drag.
        w->GLViewerMouseMove(Qt::NoButton, float(at.x()), float(at.y()));
        // QTRY_COMPARE retries until the shape changes or the wait runs out.
        QTRY_COMPARE(w->GLViewer->cursor().shape(), Qt::PointingHandCursor);
        // A bare board point with the object's z, away from the object, where the arrow must come
        // back.
        const QPoint board = ScreenOf(*w, QVector3D(-7, 0, -7));
        w->GLViewerMouseMove(Qt::NoButton, float(board.x()), float(board.y()));
        QTRY_COMPARE(w->GLViewer->cursor().shape(), Qt::ArrowCursor);
    }

    // A held object bumped by a run goes back; once let go, the robot stops at it.
    void heldObjectAndRun()
    {
        TProgramFolder folder;
        LinkContent(folder);
        auto w = MakeWindow(folder.Path());
        QVERIFY(ShowAndDraw(*w));
        FixCamera(*w, Steep);
        Node *object = Place(*w, LandmarkId(*w), 0, TVector(7, 0, -7, 1));
        QVERIFY(object);
        // A press with no release keeps the object held through the whole run.
        QTest::mousePress(w->GLViewer, Qt::LeftButton, {}, ScreenOf(*w, GripOf(object)));
        QVERIFY(w->ObjectHeld);
        w->PauseTime = 5.0f;
        w->PauseBtn->click();
        w->PauseBtn->click();
        w->ExecuteBtnClick();
        // Putting the object on the robot's position places it in the robot's way.
        object->SetPosition(w->KivoDC->Position());
        w->Cadencer->Progress(0.01);
        QVERIFY(w->Running());
        // While held, the bumped object is put back at its start and the run goes on.
        QCOMPARE(object->Position(), QVector3D(7, 0, -7));
        QTest::mouseRelease(w->GLViewer, Qt::LeftButton, {}, ScreenOf(*w, GripOf(object)));
        QVERIFY(!w->ObjectHeld);
        // The same placement after release now stops the run.
        object->SetPosition(w->KivoDC->Position());
        w->Cadencer->Progress(0.01);
        QVERIFY(!w->Running());
    }

    // On a shipped mat: an object added to it is picked, moved, snapped,
    // turned with both buttons and deleted with real mouse events and keys.
    void shippedMat()
    {
        auto w = MakeWindow(QStringLiteral(KIVO_PROGRAM_DIR "/"));
        QVERIFY(ShowAndDraw(*w, -1));
        TKVMat *mat = w->CurrentMat();
        QVERIFY(mat);
        const int id = LandmarkId(*w);
        QVERIFY(id >= 0);
        // Free play with no objects, so the one placed below is SceneObjects[0].
        mat->ActivityIndex = -1;
        mat->ClearSceneObjects();
        const int32_t cols = mat->Cols, rows = mat->Rows;
        // The squares used below need at least three columns and three rows.
        QVERIFY(cols >= 3 && rows >= 3);
        // Robot on square (0, 0), object on (cols - 1, rows - 2), so the object sits away from the
        // robot.
        w->PlaceRobot(SquareToWorld(cols, rows, 0, 0), 0);
        TVector start = SquareToWorld(cols, rows, cols - 1, rows - 2);
        start.Y = 0;
        Node *object = Place(*w, id, 0, start);
        QVERIFY(object);
        const QPoint at = ScreenOf(*w, GripOf(object));
        QCOMPARE(w->ObjectAt(at.x(), at.y()), object);
        const int before = w->FileState;
        // The stray -0.4 in x and 0.3 in z are expected to be snapped away, leaving a move of
        // exactly -7 in x and none in z.
        Drag(*w, object, QVector3D(-7.4f, 0, 0.3f));
        const QVector3D expected(start.X - 7.0f, 0, start.Z);
        QVERIFY2(Near(object->Position(), expected), qPrintable(QStringLiteral("%1 %2 %3")
            .arg(object->Position().x()).arg(object->Position().y()).arg(object->Position().z())));
        QCOMPARE(V(mat->SceneObjects[0]->Position), expected);
        QVERIFY(w->FileState != before);
        // The toolbar's button widget is pressed directly, because only real mouse events tell the
        // left button from the right.
        QWidget *rotate = w->MainToolbar->widgetForAction(w->RotateObjBtn);
        // s is about 0.7071, each component of a unit vector turned 45 degrees.
        const float s = std::sqrt(0.5f);
        QTest::mousePress(rotate, Qt::LeftButton);
        QTest::mouseRelease(rotate, Qt::LeftButton);
        QVERIFY(Near(V(mat->SceneObjects[0]->Direction), QVector3D(s, 0, s)));
        // Each right click turns 45 degrees the other way: (s, 0, s) to (0, 0, 1), then to (-s, 0,
        // s).
        QTest::mousePress(rotate, Qt::RightButton);
        QTest::mouseRelease(rotate, Qt::RightButton);
        QTest::mousePress(rotate, Qt::RightButton);
        QTest::mouseRelease(rotate, Qt::RightButton);
        QVERIFY(Near(object->Direction(), QVector3D(-s, 0, s)));
        QVERIFY(Near(V(mat->SceneObjects[0]->Direction), QVector3D(-s, 0, s)));
        KeysTo(*w, w->GLViewer);
        QTest::keyClick(w->GLViewer, Qt::Key_Delete);
        QCOMPARE(mat->SceneObjectCount(), 0);
        QCOMPARE(w->ExtraDC->Count(), 0);
        w->FileState = 0; // nothing to save at the end of the test
    }
};

// QTEST_MAIN supplies main; the moc include is needed because the Q_OBJECT class is declared in
// this source file.
QTEST_MAIN(TestMouseEdit)
#include "tst_gl_mouseedit.moc"
