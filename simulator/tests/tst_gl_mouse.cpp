// The 3D view under the mouse in the shown main window: the mouse gate,
// what a press starts, turning and shifting the camera, zoom and wheel, the
// three views, and placed objects picked up, moved, snapped, kept off the
// robot, turned, flipped and deleted with real mouse events and keys.

#include "MouseTestWindow.h"

#include "KV_Library.h"
#include "kv_StrConstants.h"
#include "media/kivo_media.h"
#include "scene/kivo_scene.h"
#include "scene/kivo_viewer.h"
#include "ui/kivo_ui.h"
#include "uKVMain.h"

#include <QAction>
#include <QListWidget>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>
#include <QtTest>
#include <cmath>

using namespace kt;
using namespace kscene;
using namespace mt;

namespace {

// Builds a wheel event at the centre of GLViewer with no pixel delta and only a vertical angle
// delta, then delivers it synchronously with sendEvent. Because delivery finishes before the call
// returns, isAccepted() afterwards shows whether the viewer's handler took the event. When
// accepted is null, that result is dropped.
void Wheel(TKivoFrm &w, int delta, bool *accepted = nullptr)
{
    // The centre is kept in floating point, so an odd width such as 601 gives 300.5 rather than
    // being truncated.
    const QPointF at(w.GLViewer->width() / 2.0, w.GLViewer->height() / 2.0);
    QWheelEvent e(at, w.GLViewer->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(w.GLViewer, &e);
    if (accepted)
        *accepted = e.isAccepted();
}

// Splits a packed colour into its channels with the library's ColorRed/Green/Blue helpers. The
// result can then be compared with GLViewer->BackgroundColor(), which returns a QColor. Alpha
// stays at the QColor default.
QColor ColourOf(uint32_t c)
{
    return QColor(ColorRed(c), ColorGreen(c), ColorBlue(c));
}

} // namespace

// A Qt Test class: each private slot is a test function, and a slot ending in _data supplies the
// rows that its namesake reads with QFETCH, one run per row.
class TestMouse : public QObject {
    Q_OBJECT
private slots:
    // Runs once before any test. Prompts go through UiScript, so the tests can queue answers and
    // read the messages shown. Media players come from the fake factory, so windows built here
    // never use a real player.
    void initTestCase()
    {
        UiScript::Enable();
        SetMediaPlayerFactory([] { return std::make_unique<TFakeMediaPlayer>(); });
    }
    // Runs before every test function and every data row, so queued answers and recorded messages
    // from an earlier test cannot leak in.
    void init() { UiScript::Reset(); }
    // Runs after each test and fails it if a queued answer was never used. A test that queues an
    // answer must therefore trigger the prompt that consumes it.
    void cleanup() { QCOMPARE(UiScript::Pending(), 0); }

    // The mouse is ignored until a rebuilt scene has been drawn once.
    void mouseGate()
    {
        TProgramFolder folder;
        LinkContent(folder);
        auto w = MakeWindow(folder.Path());
        // Before the first draw the window reports -1, the gated state in which presses are
        // ignored.
        QCOMPARE(w->MouseMode, -1);
        QVERIFY(ShowAndDraw(*w));
        // FixCamera sets a known camera pose, so ScreenOf projects world points to predictable
        // pixels.
        FixCamera(*w);
        Node *object = Place(*w, LandmarkId(*w), 0, TVector(7, 0, -7, 1));
        QVERIFY(object);
        const QPoint at = ScreenOf(*w, GripOf(object));
        // Checks that picking at the projected grip point finds the placed object before the gate
        // is tested.
        QCOMPARE(w->ObjectAt(at.x(), at.y()), object);
        // Selecting a mat rebuilds the scene, which closes the mouse gate again until the rebuilt
        // scene is drawn.
        w->SelectMat(12);
        QCOMPARE(w->MouseMode, -1);
        FixCamera(*w);
        // The rebuilt scene has its own nodes, so the placed object is fetched again as the last
        // child of ExtraDC instead of reusing the earlier pointer.
        object = w->ExtraDC->Child(w->ExtraDC->Count() - 1);
        const QPoint again = ScreenOf(*w, GripOf(object));
        // While the gate is closed, a press on the object holds nothing and leaves MouseMode at
        // -1.
        QTest::mousePress(w->GLViewer, Qt::LeftButton, {}, again);
        QVERIFY(!w->HeldObject);
        QVERIFY(!w->ObjectHeld);
        QCOMPARE(w->MouseMode, -1);
        QTest::mouseRelease(w->GLViewer, Qt::LeftButton, {}, again);
        // A release does not open the gate either; only a draw of the rebuilt scene does.
        QCOMPARE(w->MouseMode, -1);
        // QTRY_COMPARE keeps the event loop running and polls until the pending draw resets
        // MouseMode to 0, or the default timeout fails the test.
        QTRY_COMPARE(w->MouseMode, 0);
        QTest::mousePress(w->GLViewer, Qt::LeftButton, {}, again);
        QCOMPARE(w->HeldObject, object);
        // Once the gate is open, the same press holds the object and MouseMode 2 marks an object
        // drag.
        QCOMPARE(w->MouseMode, 2);
        QTest::mouseRelease(w->GLViewer, Qt::LeftButton, {}, again);
        QCOMPARE(w->MouseMode, 0);
        // A mat that is not there rebuilds nothing; the mouse comes back all the same.
        w->SelectMat(99999);
        // Even when no rebuild takes place, the gate closes and then opens again on the next draw.
        QCOMPARE(w->MouseMode, -1);
        QTRY_COMPARE(w->MouseMode, 0);
    }

    // A press on no placed object moves the camera, by button and mode.
    void pressStartsCameraMove_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("projector");
        QTest::addColumn<bool>("pan");  // PanBtn checked instead of RotateBtn
        QTest::addColumn<bool>("eye");  // the robot's-eye view
        // The expected MouseMode after the press: 1 for a camera move, 0 for no move.
        QTest::addColumn<int>("mode");
        // The expected CameraMode: 1 turns, 2 shifts, 0 leaves the camera as it is.
        QTest::addColumn<int>("cameraMode");
        QTest::newRow("left turns") << int(Qt::LeftButton) << false << false << false << 1 << 1;
        QTest::newRow("right shifts") << int(Qt::RightButton) << false << false << false << 1 << 2;
        QTest::newRow("middle keeps") << int(Qt::MiddleButton) << false << false << false << 1 << 0;
        // In projector mode the left button follows the Rotate/Pan toggle; the next row shows that
        // PanBtn turns it into a shift.
        QTest::newRow("projector, rotate") << int(Qt::LeftButton) << true << false << false << 1 << 1;
        QTest::newRow("projector, pan") << int(Qt::LeftButton) << true << true << false << 1 << 2;
        QTest::newRow("projector, right") << int(Qt::RightButton) << true << false << false << 1 << 2;
        // In the robot's-eye view a press starts nothing, so both modes stay 0.
        QTest::newRow("robot's eye") << int(Qt::LeftButton) << false << false << true << 0 << 0;
    }
    void pressStartsCameraMove()
    {
        QFETCH(int, button);
        QFETCH(bool, projector);
        QFETCH(bool, pan);
        QFETCH(bool, eye);
        QFETCH(int, mode);
        QFETCH(int, cameraMode);
        TProgramFolder folder;
        auto w = MakeWindow(folder.Path());
        QVERIFY(ShowAndDraw(*w));
        w->ProjectorMode = projector;
        (pan ? w->PanBtn : w->RotateBtn)->setChecked(true);
        // Setting one of the two buttons must leave exactly one checked, otherwise the pan column
        // would be ambiguous.
        QVERIFY(w->RotateBtn->isChecked() != w->PanBtn->isChecked());
        // Switches to the robot's-eye view before the camera is fixed and the press is made.
        if (eye)
            w->ViewBtn->trigger();
        FixCamera(*w);
        // The middle of the board, or the sky of the robot's eye.
        const QPoint at = eye ? QPoint(5, 5) : ScreenOf(*w, QVector3D(0, 0, 0));
        QTest::mousePress(w->GLViewer, Qt::MouseButton(button), {}, at);
        QCOMPARE(w->MouseMode, mode);
        QCOMPARE(w->CameraMode, cameraMode);
        QVERIFY(!w->HeldObject);
        // A camera press must not show the pick outline or enable object deletion.
        QVERIFY(!w->PickBox->Visible());
        QVERIFY(!w->DeleteObjBtn->isEnabled());
        QTest::mouseRelease(w->GLViewer, Qt::MouseButton(button), {}, at);
        // Release ends every kind of camera move and resets both modes to 0.
        QCOMPARE(w->MouseMode, 0);
        QCOMPARE(w->CameraMode, 0);
    }

    // The robot (tag 1) is never picked up: a press on it turns the camera.
    void robotIsNeverPicked()
    {
        TProgramFolder folder;
        LinkContent(folder);
        auto w = MakeWindow(folder.Path());
        QVERIFY(ShowAndDraw(*w));
        FixCamera(*w);
        // Without robot geometry there is nothing to click on, so the test is skipped rather than
        // failed.
        if (w->KivoFF->TriangleCount() == 0)
            QSKIP("The robot model is not in the build's content");
        // The centre of the robot's local bounding box is moved into world space with its absolute
        // matrix.
        const QVector3D centre = w->KivoFF->AbsoluteMatrix().map(w->KivoFF->BoundingBox(false).Center());
        const QVector3D s = w->GLViewer->WorldToScreen(centre);
        // WorldToScreen measures y from the bottom of the view, while Qt widgets measure it from
        // the top, so y is flipped against the height. For example, with a height of 600 and s.y()
        // of 400, the widget y is 200.
        const QPoint at(int(s.x()), int(float(w->GLViewer->height()) - s.y()));
        const Node *under = w->ObjectAt(at.x(), at.y());
        QVERIFY(under);
        // Tag 1 identifies the robot node that ObjectAt returns.
        QCOMPARE(under->Tag, 1);
        QTest::mousePress(w->GLViewer, Qt::LeftButton, {}, at);
        QVERIFY(!w->HeldObject);
        QVERIFY(!w->ObjectHeld);
        // Instead of a hold, the press starts an ordinary camera turn (MouseMode 1, CameraMode 1).
        QCOMPARE(w->MouseMode, 1);
        QCOMPARE(w->CameraMode, 1);
        QTest::mouseMove(w->GLViewer, at + QPoint(30, 0));
        // The 30-pixel drag must have moved the camera away from the pose FixCamera set at (0, 20,
        // 100).
        QVERIFY(!Near(w->GLCamera->Position(), QVector3D(0, 20, 100)));
        QTest::mouseRelease(w->GLViewer, Qt::LeftButton, {}, at + QPoint(30, 0));
    }

    // Turning: the pointer's travel in pixels is the turn in degrees about
    // the target; dragging right takes the camera left, dragging down lifts it.
    void orbit_data()
    {
        QTest::addColumn<QPoint>("travel");
        QTest::addColumn<QVector3D>("camera");
        // Starting at (0, 20, 100) with the target at the origin, 30 pixels right turns the camera
        // 30 degrees about the vertical axis. That gives x = -100 sin 30 = -50, z = 100 cos 30 =
        // 86.6025, and y unchanged at 20.
        QTest::newRow("30 right") << QPoint(30, 0) << QVector3D(-50.0f, 20.0f, 86.6025f);
        // The distance is sqrt(20² + 100²) ≈ 101.98 at an elevation of atan(20/100) ≈ 11.31
        // degrees. Twenty pixels down raises that to 31.31 degrees, giving y ≈ 101.98 × 0.5198 ≈
        // 52.99 and z ≈ 101.98 × 0.8544 ≈ 87.13.
        QTest::newRow("20 down") << QPoint(0, 20) << QVector3D(0.0f, 52.9945f, 87.1271f);
    }
    void orbit()
    {
        QFETCH(QPoint, travel);
        QFETCH(QVector3D, camera);
        TProgramFolder folder;
        auto w = MakeWindow(folder.Path());
        QVERIFY(ShowAndDraw(*w));
        FixCamera(*w);
        const QPoint at = ScreenOf(*w, QVector3D(0, 0, 0));
        QTest::mousePress(w->GLViewer, Qt::LeftButton, {}, at);
        QTest::mouseMove(w->GLViewer, at + travel);
        QTest::mouseRelease(w->GLViewer, Qt::LeftButton, {}, at + travel);
        // On failure, the message prints the actual camera position so the miss can be read
        // directly.
        QVERIFY2(Near(w->GLCamera->Position(), camera, 1e-2f), qPrintable(QStringLiteral("%1 %2 %3")
            .arg(w->GLCamera->Position().x()).arg(w->GLCamera->Position().y()).arg(w->GLCamera->Position().z())));
        // V converts the stored TVector to a QVector3D. The stored 3D camera must follow the live
        // camera after a turn.
        QCOMPARE(V(w->CameraPos3D), w->GLCamera->Position());
        // A turn moves only the camera; the scenery base stays at the origin.
        QCOMPARE(w->SceneBase->Position(), QVector3D(0, 0, 0));
        // The top view and back: the turned 3D view returns.
        w->PerpBtn->trigger();
        // The top view puts the camera at its own fixed pose, whatever the turn was.
        QVERIFY(Near(w->GLCamera->Position(), QVector3D(0, 70.15f, 1.76f)));
        w->FreeBtn->trigger();
        // FreeBtn must bring back the turned pose taken from CameraPos3D, not the pose FixCamera
        // set.
        QVERIFY(Near(w->GLCamera->Position(), camera, 1e-2f));
    }

    // Shifting: k = distance x 0.12 / focal length per pixel, along the
    // camera's right and up.
    void pan()
    {
        TProgramFolder folder;
        auto w = MakeWindow(folder.Path());
        QVERIFY(ShowAndDraw(*w));
        FixCamera(*w);
        const QPoint at = ScreenOf(*w, QVector3D(0, 0, 0));
        QTest::mousePress(w->GLViewer, Qt::RightButton, {}, at);
        // Screen y grows downward, so the -5 moves the pointer 5 pixels up.
        QTest::mouseMove(w->GLViewer, at + QPoint(10, -5));
        QTest::mouseRelease(w->GLViewer, Qt::RightButton, {}, at + QPoint(10, -5));
        // With the camera at (0, 20, 100) and 200 as FixCamera's focal length, k = 101.98 × 0.12 /
        // 200 ≈ 0.0612 world units per pixel.
        const float k = std::sqrt(20.0f * 20 + 100 * 100) * 0.12f / 200.0f;
        // The camera's up vector is perpendicular to its view direction (0, -20, -100) within the
        // vertical plane, which is (0, 100, -20) normalised ≈ (0, 0.981, -0.196).
        const QVector3D up = QVector3D(0, 100, -20).normalized();
        // Ten pixels right moves along camera right (+x) and five up moves along up. The result is
        // about (0.612, 0.300, -0.060).
        const QVector3D expected = QVector3D(10 * k, 0, 0) + up * (5 * k);
        QVERIFY(Near(w->SceneBase->Position(), expected, 1e-4f));
        QCOMPARE(V(w->SceneBasePos), w->SceneBase->Position());
        // A shift moves SceneBase, not the camera, which stays at its fixed pose.
        QCOMPARE(w->GLCamera->Position(), QVector3D(0, 20, 100));
        w->ViewBtn->trigger();
        // The eye view puts the scenery back at the origin; FreeBtn then restores the shift from
        // SceneBasePos.
        QCOMPARE(w->SceneBase->Position(), QVector3D(0, 0, 0));
        w->FreeBtn->trigger();
        QVERIFY(Near(w->SceneBase->Position(), expected, 1e-4f));
    }

    // Zoom buttons and the wheel multiply the distance to the target.
    void zoomAndWheel_data()
    {
        // A wheel action is an angle delta, read with toInt; positive values move the camera away
        // from the target.
        QTest::addColumn<QString>("action"); // in, out or a wheel delta
        QTest::addColumn<bool>("top");
        QTest::addColumn<double>("factor");
        // The zoom buttons match three wheel notches inward: 1 / 1.05³ = 1 / 1.157625 ≈ 0.8638376.
        QTest::newRow("zoom in") << "in" << false << 0.8638376;
        QTest::newRow("zoom out") << "out" << false << 1.157625;
        // Each 120 units of delta multiply the distance by 1.05, so the factor is
        // 1.05^(delta/120). For -240 that is 1.05⁻² = 1 / 1.1025, and for 60 it is √1.05.
        QTest::newRow("one notch") << "120" << false << 1.05;
        QTest::newRow("two notches back") << "-240" << false << 1.0 / 1.1025;
        QTest::newRow("half a notch") << "60" << false << std::sqrt(1.05);
        QTest::newRow("zoom in, top view") << "in" << true << 0.8638376;
        QTest::newRow("wheel, top view") << "120" << true << 1.05;
    }
    void zoomAndWheel()
    {
        QFETCH(QString, action);
        QFETCH(bool, top);
        QFETCH(double, factor);
        TProgramFolder folder;
        auto w = MakeWindow(folder.Path());
        QVERIFY(ShowAndDraw(*w));
        FixCamera(*w);
        if (top)
            w->PerpBtn->trigger();
        const float before = w->GLCamera->DistanceToTarget();
        const TVector stored = w->CameraPos3D;
        // Starts as true so the button rows, which send no wheel event, still pass the check
        // below.
        bool accepted = true;
        if (action == QLatin1String("in"))
            w->ZoomInBtn->trigger();
        else if (action == QLatin1String("out"))
            w->ZoomOutBtn->trigger();
        else
            Wheel(*w, action.toInt(), &accepted);
        QVERIFY(accepted);
        // The ratio of distances is compared, not the positions, so the check does not depend on
        // the camera's direction.
        QVERIFY(qAbs(w->GLCamera->DistanceToTarget() / before - factor) < 1e-5);
        if (top)
            QCOMPARE(w->CameraPos3D, stored);
        else
            QCOMPARE(V(w->CameraPos3D), w->GLCamera->Position());
    }

    // The robot's eye cannot be zoomed, turned or shifted.
    void eyeViewTurnsNothing()
    {
        TProgramFolder folder;
        auto w = MakeWindow(folder.Path());
        QVERIFY(ShowAndDraw(*w));
        FixCamera(*w);
        w->ViewBtn->trigger();
        // Entering the eye view disables both zoom actions.
        QVERIFY(!w->ZoomInBtn->isEnabled());
        QVERIFY(!w->ZoomOutBtn->isEnabled());
        const QVector3D camera = w->GLCamera->Position(), eye = w->KivoCamera->Position();
        // Calls the slot directly, skipping the disabled action, to show that the handler itself
        // also refuses to zoom in this view.
        w->ZoomInBtnClick(w->ZoomInBtn);
        bool accepted = true;
        Wheel(*w, 120, &accepted);
        // The viewer leaves the wheel event unaccepted in the eye view, so it can reach other
        // widgets.
        QVERIFY(!accepted);
        const QPoint at(w->GLViewer->width() / 2, w->GLViewer->height() / 2);
        for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton}) {
            QTest::mousePress(w->GLViewer, b, {}, at);
            // Neither button starts a camera move in the eye view.
            QCOMPARE(w->MouseMode, 0);
            QTest::mouseMove(w->GLViewer, at + QPoint(40, 25));
            QTest::mouseRelease(w->GLViewer, b, {}, at + QPoint(40, 25));
        }
        QCOMPARE(w->GLCamera->Position(), camera);
        QCOMPARE(w->KivoCamera->Position(), eye);
        // The eye view holds SceneBase at the origin whatever the drag did.
        QCOMPARE(w->SceneBase->Position(), QVector3D(0, 0, 0));
    }

    // The three views: camera, scenery, light and background, and the 3D
    // view's own camera and background coming back.
    void viewSwitching()
    {
        TProgramFolder folder;
        auto w = MakeWindow(folder.Path());
        QVERIFY(ShowAndDraw(*w));
        FixCamera(*w);
        // Non-default stored values, so the test can tell whether the 3D view later restores
        // exactly these.
        w->CameraPos3D = TVector(10, 30, 80, 1);
        w->SceneBasePos = TVector(1, 0, -2, 1);
        // Chooses the blue background for the non-eye views.
        w->BackColorClick(w->Blue3D);
        Node *object = w->ExtraDC->Child(0);
        // Holds an object first, so the test can check that switching views drops it.
        w->PickObject(object);
        w->ViewBtn->trigger();
        QVERIFY(!w->HeldObject);
        QVERIFY(!w->PickBox->Visible());
        QCOMPARE(w->GLViewer->GetCamera(), w->KivoCamera);
        // The eye view uses its own white background, with sky, ground and main light on, no
        // matter which colour was chosen.
        QCOMPARE(w->GLViewer->BackgroundColor(), QColor(Qt::white));
        QVERIFY(w->SkyDome->Visible());
        QVERIFY(w->Ground->Visible());
        QVERIFY(w->MainLight->Shining);
        QCOMPARE(w->SceneBase->Position(), QVector3D(0, 0, 0));
        // The eye camera is attached to the robot node at a fixed local pose and focal length, so
        // it moves with the robot.
        QCOMPARE(w->KivoCamera->Parent(), static_cast<Node *>(w->KivoDC));
        QCOMPARE(w->KivoCamera->Position(), QVector3D(-0.5f, 3.2f, 0));
        QCOMPARE(w->KivoCamera->Direction(), QVector3D(1, 0, 0));
        QCOMPARE(w->KivoCamera->FocalLength, 60.0f);
        // Applied again in the same view, the other views' colour stays.
        w->ApplyView();
        // ViewBackground still holds the value chosen by Blue3D and is not replaced by the eye
        // view's white.
        QCOMPARE(w->ViewBackground, 0x843D00u);
        w->PerpBtn->trigger();
        // The top view switches back to GLCamera and its fixed pose, and hides sky, ground and
        // light.
        QCOMPARE(w->GLViewer->GetCamera(), w->GLCamera);
        QVERIFY(Near(w->GLCamera->Position(), QVector3D(0, 70.15f, 1.76f)));
        QCOMPARE(w->SceneBase->Position(), QVector3D(0, 0, 0));
        QCOMPARE(w->GLViewer->BackgroundColor(), ColourOf(0x843D00));
        QVERIFY(!w->SkyDome->Visible());
        QVERIFY(!w->Ground->Visible());
        QVERIFY(!w->MainLight->Shining);
        QVERIFY(w->ZoomInBtn->isEnabled());
        // Visiting the top view leaves the stored 3D camera untouched.
        QCOMPARE(w->CameraPos3D, TVector(10, 30, 80, 1));
        w->FreeBtn->trigger();
        // FreeBtn restores both stored values preset above.
        QCOMPARE(w->GLCamera->Position(), QVector3D(10, 30, 80));
        QCOMPARE(w->SceneBase->Position(), QVector3D(1, 0, -2));
        QCOMPARE(w->GLViewer->BackgroundColor(), ColourOf(0x843D00));
        // Black chosen in the 3D view survives a visit to the top view.
        w->BackColorClick(w->Black3D);
        w->PerpBtn->trigger();
        w->FreeBtn->trigger();
        // The colour chosen in the 3D view is carried through the top view and back.
        QCOMPARE(w->GLViewer->BackgroundColor(), QColor(Qt::black));
    }

    // With snapping on, a moved object lands on the nearest half square;
    // without, where it was let go.
    void dragSnaps_data()
    {
        QTest::addColumn<bool>("snap");
        QTest::addColumn<QVector3D>("delta");
        QTest::addColumn<QVector3D>("expected");
        // Starting from (7, 0, -7), the raw position is (14.3, 0, -6.6). Rounding each to the
        // nearest multiple of 3.5 gives 14.3 / 3.5 ≈ 4.09 → 14 and -6.6 / 3.5 ≈ -1.89 → -7.
        QTest::newRow("snapped") << true << QVector3D(7.3f, 0, 0.4f) << QVector3D(14, 0, -7);
        // (3.8, 0, -10.7) snaps to 3.8 / 3.5 ≈ 1.09 → 3.5 and -10.7 / 3.5 ≈ -3.06 → -10.5.
        QTest::newRow("snapped to a line") << true << QVector3D(-3.2f, 0, -3.7f) << QVector3D(3.5f, 0, -10.5f);
        // A raw x of 47 lies past the board; it is first held inside the board and then snapped,
        // ending at 21.
        QTest::newRow("clamped and snapped") << true << QVector3D(40, 0, 0) << QVector3D(21, 0, -7);
        // Without snapping the object stays at the raw (14.3, 0, -6.1), within pixel rounding.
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
        // Snapping is on by default; this checks that before the row's setting changes it.
        QVERIFY(w->SnapBtn->isChecked());
        w->SnapBtn->setChecked(snap);
        Node *object = Place(*w, LandmarkId(*w), 0, TVector(7, 0, -7, 1));
        QVERIFY(object);
        Drag(*w, object, delta);
        // An unsnapped end point depends on how the target rounds to whole pixels, so a looser
        // tolerance applies. Snapped results are exact multiples of 3.5.
        const float eps = snap ? 1e-4f : 0.15f;
        QVERIFY2(Near(object->Position(), expected, eps), qPrintable(QStringLiteral("%1 %2 %3")
            .arg(object->Position().x()).arg(object->Position().y()).arg(object->Position().z())));
        // Placed returns the mat record behind the node; release must copy the node's final
        // position into it.
        QCOMPARE(V(Placed(object)->Position), object->Position());
        QCOMPARE(w->PickBox->Position(), object->Position());
        QVERIFY(w->PickBox->Visible());
        QVERIFY(!w->ObjectHeld);
        QCOMPARE(w->MouseMode, 0);
        // FileState 1 marks unsaved work after a move, which enables Save.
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
        // HeldObjectStart stores where the object was picked up, the spot it can be sent back to.
        QCOMPARE(w->HeldObjectStart, TVector(7, 0, -7, 1));
        QVERIFY(w->PickBox->Visible());
        QCOMPARE(w->PickBox->Position(), object->Position());
        // While an object is held, delete, rotate and flip are all enabled.
        for (QAction *a : {w->DeleteObjBtn, w->RotateObjBtn, w->FlipBtn})
            QVERIFY(a->isEnabled());
        // The outline stands on the board around the landmark.
        QVERIFY(Near(w->PickBox->Nodes[0], QVector3D(3.5f, 7, 0.1f)));
        // DragPoint is the board point that was grabbed. Moving the pointer to that point plus 3
        // in z should move the object by the same 3.
        const QVector3D grip(w->DragPoint.X, 0, w->DragPoint.Z);
        QTest::mouseMove(w->GLViewer, ScreenOf(*w, grip + QVector3D(0, 0, 3)));
        // During the move the object follows without snapping: -7 + 3 = -4.
        QVERIFY(Near(object->Position(), QVector3D(7, 0, -4), 0.15f));
        QCOMPARE(w->PickBox->Position(), object->Position());
        QCOMPARE(Placed(object)->Position, TVector(7, 0, -7, 1)); // stored on release
        QVERIFY(w->ObjectHeld);
        QTest::mouseRelease(w->GLViewer, Qt::LeftButton, {}, ScreenOf(*w, grip + QVector3D(0, 0, 3)));
        // On release, z = -4 snaps to -4 / 3.5 ≈ -1.14 → -1 × 3.5 = -3.5.
        QVERIFY(Near(object->Position(), QVector3D(7, 0, -3.5f)));
        QCOMPARE(V(Placed(object)->Position), object->Position());

        // Turned by the rotate button: left 45 degrees one way, right back.
        w->FileState = 2;
        // Gets the toolbar's button widget so the right mouse button can be pressed on it;
        // triggering the action alone could not carry a button.
        QWidget *rotate = w->MainToolbar->widgetForAction(w->RotateObjBtn);
        QWidget *flip = w->MainToolbar->widgetForAction(w->FlipBtn);
        const float s = std::sqrt(0.5f);
        QTest::mousePress(rotate, Qt::LeftButton);
        QTest::mouseRelease(rotate, Qt::LeftButton);
        // From (0, 0, 1), a left-click turns the facing 45 degrees to (√½, 0, √½), on the node and
        // in the mat record alike.
        QVERIFY(Near(object->Direction(), QVector3D(s, 0, s)));
        QVERIFY(Near(V(Placed(object)->Direction), QVector3D(s, 0, s)));
        QCOMPARE(w->FileState, uint8_t(3));
        // A right-click turns by the same amount the other way, back to (0, 0, 1).
        QTest::mousePress(rotate, Qt::RightButton);
        QTest::mouseRelease(rotate, Qt::RightButton);
        QVERIFY(Near(object->Direction(), QVector3D(0, 0, 1)));
        QVERIFY(Near(V(Placed(object)->Direction), QVector3D(0, 0, 1)));
        // Flipped onto its back and stood up again.
        QTest::mousePress(flip, Qt::LeftButton);
        QTest::mouseRelease(flip, Qt::LeftButton);
        // The first flip lays the object down so that up points along -z, and raises it 0.1 above
        // the board.
        QVERIFY(Near(object->Up(), QVector3D(0, 0, -1)));
        QVERIFY(qAbs(object->Position().y() - 0.1f) < 1e-5f);
        QVERIFY(qAbs(Placed(object)->Position.Y - 0.1f) < 1e-5f);
        QTest::mousePress(flip, Qt::LeftButton);
        QTest::mouseRelease(flip, Qt::LeftButton);
        // The second flip stands it up again; facing is kept and the height returns to 0.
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
        // Object id 602 placed with 1 as the next argument is the flat object this row uses.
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
        // The flat object starts slightly above the board, and that height is expected again after
        // the drop.
        const TVector start(7, flat ? 0.02f : 0.0f, -7, 1);
        Node *object = Place(*w, flat ? 602 : LandmarkId(*w), flat ? 1 : 0, start);
        QVERIFY(object);
        const QPoint at = ScreenOf(*w, GripOf(object));
        QCOMPARE(w->ObjectAt(at.x(), at.y()), object);
        const QVector3D robot = w->KivoDC->Position();
        // The delta carries the object from its start to the robot's x and z.
        Drag(*w, object, QVector3D(robot.x(), 0, robot.z()) - V(start));
        // A flat object may stay on top of the robot at its start height; any other object returns
        // to its pickup spot.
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
        // The extra point is a release far above the widget, which the drag plane cannot project
        // onto the board.
        Drag(*w, object, QVector3D(-2.2f, 0, 0), QPoint(300, -4000));
        QVERIFY(!w->ObjectHeld);
        QCOMPARE(w->MouseMode, 0);
        // The earlier move of -2.2 took x from 7 to 4.8. Since the release could not be placed, no
        // snap is applied.
        QVERIFY(Near(object->Position(), QVector3D(4.8f, 0, -7), 0.15f)); // where the move put it, not snapped
        // Snapping would have pulled 4.8 to 3.5, so staying more than 0.5 away shows that no snap
        // happened.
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
        // Moves the grip 4.6 left, so the object should go from x 7 to 2.4.
        const QPoint to = ScreenOf(*w, grip + QVector3D(-4.6f, 0, 0));
        QTest::mouseMove(w->GLViewer, to);
        // A right press during the hold ends it and starts a camera shift at once (MouseMode 1,
        // CameraMode 2).
        QTest::mousePress(w->GLViewer, Qt::RightButton, {}, to);
        QVERIFY(!w->ObjectHeld);
        QCOMPARE(w->MouseMode, 1);
        QCOMPARE(w->CameraMode, 2);
        QCOMPARE(V(Placed(object)->Position), object->Position());
        // The hold ends where the object stands, without a snap; 2.4 is not a multiple of 3.5.
        QVERIFY(Near(object->Position(), QVector3D(2.4f, 0, -7), 0.15f));
        QTest::mouseRelease(w->GLViewer, Qt::RightButton, {}, to);
        // The left release after the hold has ended changes nothing in the mat record.
        QTest::mouseRelease(w->GLViewer, Qt::LeftButton, {}, to);
        QCOMPARE(w->MouseMode, 0);
        QCOMPARE(V(Placed(object)->Position), object->Position());
    }

    // Delete removes the held object from the current activity (or the mat
    // in free play); the work then asks to be saved.
    void deleteObject_data()
    {
        QTest::addColumn<int>("activity");
        QTest::addColumn<bool>("key");
        // Activity -1 means free play, where objects belong to the mat's own list.
        QTest::newRow("free play, button") << -1 << false;
        QTest::newRow("free play, Delete key") << -1 << true;
        QTest::newRow("activity, Delete key") << 0 << true;
    }
    void deleteObject()
    {
        QFETCH(int, activity);
        QFETCH(bool, key);
        TProgramFolder folder;
        LinkContent(folder);
        auto w = MakeWindow(folder.Path());
        QVERIFY(ShowAndDraw(*w));
        FixCamera(*w, Steep);
        TKVMat *mat = w->CurrentMat();
        // Set before placing, so the new object goes into this activity's list or, for -1, into
        // the mat's own.
        mat->ActivityIndex = activity;
        Node *object = Place(*w, LandmarkId(*w), 0, TVector(7, 0, -7, 1));
        QVERIFY(object);
        const TKVSceneObject *placed = Placed(object);
        const int ownBefore = int(mat->SceneObjects.size());
        const QPoint at = ScreenOf(*w, GripOf(object));
        // A click is a press plus a release; it holds the object, and the test checks that the
        // viewer has keyboard focus so the Delete key reaches it.
        QTest::mouseClick(w->GLViewer, Qt::LeftButton, {}, at);
        QCOMPARE(w->HeldObject, object);
        QVERIFY(w->GLViewer->hasFocus());
        const int shown = w->ExtraDC->Count();
        if (key)
            QTest::keyClick(w->GLViewer, Qt::Key_Delete);
        else
            w->DeleteObjBtn->trigger();
        // Deletion removes exactly one node from the shown objects.
        QCOMPARE(w->ExtraDC->Count(), shown - 1);
        QVERIFY(!w->HeldObject);
        QVERIFY(!w->PickBox->Visible());
        QVERIFY(!w->DeleteObjBtn->isEnabled());
        // The record must be gone from the list it was added to, whichever that is.
        const TSceneObjectList &list = activity == -1 ? mat->SceneObjects : mat->GetActivity(activity)->SceneObjects;
        for (const auto &o : list)
            QVERIFY(o.get() != placed);
        if (activity == -1)
            QCOMPARE(int(mat->SceneObjects.size()), ownBefore - 1);
        else
            QCOMPARE(int(mat->SceneObjects.size()), ownBefore);
        QCOMPARE(w->FileState, uint8_t(1));
        // Answers the save prompt with Cancel, so close() returns false and the window stays open.
        // cleanup then confirms the answer was used.
        UiScript::QueueAnswer(mrCancel);
        QVERIFY(!w->close());
        // The first message shown is the save question, caused by the unsaved deletion.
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
        w->Listbox->setFocus();
        // The key goes to the list box, which has focus, so the held object is neither deleted nor
        // dropped.
        QTest::keyClick(w->Listbox, Qt::Key_Delete);
        QCOMPARE(w->HeldObject, object);
        QCOMPARE(object->Parent(), static_cast<Node *>(w->ExtraDC));
        QCOMPARE(w->FileState, uint8_t(1)); // from the click's release only
    }

    void helpKey()
    {
        TProgramFolder folder;
        auto w = MakeWindow(folder.Path());
        QVERIFY(ShowAndDraw(*w));
        QTest::keyClick(w->GLViewer, Qt::Key_F1);
        QTest::keyClick(w->Listbox, Qt::Key_F1);
        // F1 opens the same help topic, "screen", from the viewer and from the list box, and each
        // press is recorded in Topics.
        QCOMPARE(w->Topics, (QStringList{QStringLiteral("screen"), QStringLiteral("screen")}));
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
        // Calls the viewer's move handler directly with no button down, the hover case.
        w->GLViewerMouseMove(Qt::NoButton, float(at.x()), float(at.y()));
        // QTRY_COMPARE lets the event loop run until the cursor changes, or times out.
        QTRY_COMPARE(w->GLViewer->cursor().shape(), Qt::PointingHandCursor);
        const QPoint board = ScreenOf(*w, QVector3D(-7, 0, -7));
        // A point on the bare board, away from the object, should bring back the arrow.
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
        QTest::mousePress(w->GLViewer, Qt::LeftButton, {}, ScreenOf(*w, GripOf(object)));
        QVERIFY(w->ObjectHeld);
        // The pause length and the two PauseBtn clicks set up the run that ExecuteBtnClick starts.
        w->PauseTime = 5.0f;
        w->PauseBtn->click();
        w->PauseBtn->click();
        w->ExecuteBtnClick();
        // Puts the held object on the robot so the next cadencer step sees a collision.
        object->SetPosition(w->KivoDC->Position());
        w->Cadencer->Progress(0.01);
        QVERIFY(w->Running());
        // The run goes on, and the held object is sent back to its pickup spot, (7, 0, -7).
        QCOMPARE(object->Position(), QVector3D(7, 0, -7));
        QTest::mouseRelease(w->GLViewer, Qt::LeftButton, {}, ScreenOf(*w, GripOf(object)));
        QVERIFY(!w->ObjectHeld);
        // The same collision after release counts as an obstacle, and the run stops.
        object->SetPosition(w->KivoDC->Position());
        w->Cadencer->Progress(0.01);
        QVERIFY(!w->Running());
    }

    // On a shipped mat: an object added to it is picked, moved, snapped,
    // turned with both buttons and deleted with real mouse events and keys.
    void shippedMat()
    {
        // Uses the shipped program folder instead of a temporary one, so the real mats and content
        // are loaded.
        auto w = MakeWindow(QStringLiteral(KIVO_PROGRAM_DIR "/"));
        QVERIFY(ShowAndDraw(*w, -1));
        TKVMat *mat = w->CurrentMat();
        QVERIFY(mat);
        const int id = LandmarkId(*w);
        QVERIFY(id >= 0);
        mat->ActivityIndex = -1;
        // Free play with an empty list, so the object placed below is the only record, at index 0.
        mat->ClearSceneObjects();
        const int32_t cols = mat->Cols, rows = mat->Rows;
        QVERIFY(cols >= 3 && rows >= 3);
        // Puts the robot on square (0, 0), well away from the object's square near the far corner.
        w->PlaceRobot(SquareToWorld(cols, rows, 0, 0), 0);
        TVector start = SquareToWorld(cols, rows, cols - 1, rows - 2);
        // SquareToWorld gives a square's point on the board; y is set to 0 so the object stands on
        // the board.
        start.Y = 0;
        Node *object = Place(*w, id, 0, start);
        QVERIFY(object);
        const QPoint at = ScreenOf(*w, GripOf(object));
        QCOMPARE(w->ObjectAt(at.x(), at.y()), object);
        const int before = w->FileState;
        Drag(*w, object, QVector3D(-7.4f, 0, 0.3f));
        // A move of -7.4 in x and 0.3 in z snaps back to exactly one square (7) left, at the same
        // z.
        const QVector3D expected(start.X - 7.0f, 0, start.Z);
        QVERIFY2(Near(object->Position(), expected), qPrintable(QStringLiteral("%1 %2 %3")
            .arg(object->Position().x()).arg(object->Position().y()).arg(object->Position().z())));
        QCOMPARE(V(mat->SceneObjects[0]->Position), expected);
        QVERIFY(w->FileState != before);
        QWidget *rotate = w->MainToolbar->widgetForAction(w->RotateObjBtn);
        const float s = std::sqrt(0.5f);
        QTest::mousePress(rotate, Qt::LeftButton);
        QTest::mouseRelease(rotate, Qt::LeftButton);
        QVERIFY(Near(V(mat->SceneObjects[0]->Direction), QVector3D(s, 0, s)));
        QTest::mousePress(rotate, Qt::RightButton);
        QTest::mouseRelease(rotate, Qt::RightButton);
        QTest::mousePress(rotate, Qt::RightButton);
        QTest::mouseRelease(rotate, Qt::RightButton);
        // From (√½, 0, √½), two right turns of 45 degrees each pass through (0, 0, 1) and end at
        // (-√½, 0, √½).
        QVERIFY(Near(object->Direction(), QVector3D(-s, 0, s)));
        QVERIFY(Near(V(mat->SceneObjects[0]->Direction), QVector3D(-s, 0, s)));
        w->GLViewer->setFocus();
        QTest::keyClick(w->GLViewer, Qt::Key_Delete);
        // Delete removes the record from the mat and the node from the shown scene.
        QCOMPARE(mat->SceneObjectCount(), 0);
        QCOMPARE(w->ExtraDC->Count(), 0);
        w->FileState = 0; // nothing to save at the end of the test
    }
};

// Creates the Qt application, runs every TestMouse slot and returns the result. The .moc include
// is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestMouse)
#include "tst_gl_mouse.moc"
