// The 3D view under the mouse in the shown main window: the mouse gate,
// what a press starts, turning and shifting the camera, zoom and wheel, the
// three views and the help key. One window serves every test.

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
#include <QWheelEvent>
#include <QtTest>
#include <cmath>

using namespace kt;
using namespace kscene;
using namespace mt;

namespace {

// Sends a vertical wheel event to the view and reports through accepted, when given, whether the
// view took it; from the zoom rows, a delta d multiplies the camera distance by 1.05^(d/120).
void Wheel(TKivoFrm &w, int delta, bool *accepted = nullptr)
{
    // The middle of the view in widget pixels; the global point is mapped from it.
    const QPointF at(w.GLViewer->width() / 2.0, w.GLViewer->height() / 2.0);
    // No pixel delta, only an angle delta of (0, delta), not inverted.
    QWheelEvent e(at, w.GLViewer->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(w.GLViewer, &e);
    if (accepted)
        *accepted = e.isAccepted();
}

// Builds an opaque QColor from the channel helpers, so a stored colour value can be compared with
// the viewer's background.
QColor ColourOf(uint32_t c)
{
    return QColor(ColorRed(c), ColorGreen(c), ColorBlue(c));
}

} // namespace

// One window, made in initTestCase, serves every test; init puts it back in the 3D view with the
// default camera, and a test that adds an object to the mat removes it before it ends.
class TestMouseView : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        kt::TWindowTest::InitTestCase();
        // The folder is kept for the whole run because the window is made from its path.
        m_folder = std::make_unique<TProgramFolder>();
        LinkContent(*m_folder);
        m_w = MakeWindow(m_folder->Path());
        QCOMPARE(m_w->MouseMode, -1); // nothing drawn yet
        QVERIFY(ShowAndDraw(*m_w));
    }
    void cleanupTestCase()
    {
        // The window goes before the folder it was made from.
        m_w.reset();
        m_folder.reset();
    }
    // Every test starts in the 3D view of the farm mat, camera at its default.
    void init()
    {
        kt::TWindowTest::Init(kt::TWindowTest::KeepSettings);
        TMouseFrm *w = m_w.get();
        // Triggered only when unchecked, so a test that left the robot's eye or top view returns
        // to the 3D view.
        if (!w->FreeBtn->isChecked())
            w->FreeBtn->trigger();
        w->ProjectorMode = false;
        w->RotateBtn->setChecked(true);
        // Rebuilding the scene from the current mat closes the mouse gate until it is drawn again.
        w->BuildSceneObjects(w->CurrentMat());
        FixCamera(*w);
        // Cleared so helpKey sees only the topics its own keys add.
        w->Topics.clear();
        // Waits until the rebuilt scene has been drawn and the mouse is taken again.
        QTRY_COMPARE(w->MouseMode, 0);
    }
    void cleanup() { kt::TWindowTest::Cleanup(); }

    // The mouse is ignored until a rebuilt scene has been drawn once.
    void mouseGate()
    {
        TMouseFrm *w = m_w.get();
        FixCamera(*w);
        Node *object = Place(*w, LandmarkId(*w), 0, TVector(7, 0, -7, 1));
        QVERIFY(object);
        const QPoint at = ScreenOf(*w, GripOf(object));
        QCOMPARE(w->ObjectAt(at.x(), at.y()), object);
        // Changing mat rebuilds the scene and closes the gate at once.
        w->SelectMat(12);
        QCOMPARE(w->MouseMode, -1);
        FixCamera(*w);
        // After the rebuild the object is taken again from ExtraDC, as its last child.
        object = w->ExtraDC->Child(w->ExtraDC->Count() - 1);
        const QPoint again = ScreenOf(*w, GripOf(object));
        // While the gate is closed, neither press nor release picks or starts anything.
        QTest::mousePress(w->GLViewer, Qt::LeftButton, {}, again);
        QVERIFY(!w->HeldObject);
        QVERIFY(!w->ObjectHeld);
        QCOMPARE(w->MouseMode, -1);
        QTest::mouseRelease(w->GLViewer, Qt::LeftButton, {}, again);
        QCOMPARE(w->MouseMode, -1);
        QTRY_COMPARE(w->MouseMode, 0);
        QTest::mousePress(w->GLViewer, Qt::LeftButton, {}, again);
        QCOMPARE(w->HeldObject, object);
        QCOMPARE(w->MouseMode, 2);
        QTest::mouseRelease(w->GLViewer, Qt::LeftButton, {}, again);
        QCOMPARE(w->MouseMode, 0);
        // A mat that is not there rebuilds nothing; the mouse comes back all the same.
        w->SelectMat(99999);
        QCOMPARE(w->MouseMode, -1);
        QTRY_COMPARE(w->MouseMode, 0);
        // Removes the placed record so later tests in the shared window start without it.
        w->CurrentMat()->DeleteSceneObject(Placed(object));
    }

    // A press on no placed object moves the camera, by button and mode.
    void pressStartsCameraMove_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("projector");
        QTest::addColumn<bool>("pan");  // PanBtn checked instead of RotateBtn
        QTest::addColumn<bool>("eye");  // the robot's-eye view
        // 1 means a camera move has started, 0 nothing; cameraMode 1 turns, 2 shifts, 0 leaves the
        // camera alone.
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("cameraMode");
        QTest::newRow("left turns") << int(Qt::LeftButton) << false << false << false << 1 << 1;
        QTest::newRow("right shifts") << int(Qt::RightButton) << false << false << false << 1 << 2;
        QTest::newRow("middle keeps") << int(Qt::MiddleButton) << false << false << false << 1 << 0;
        // In projector mode the left button follows whichever of the rotate and pan buttons is
        // checked.
        QTest::newRow("projector, rotate") << int(Qt::LeftButton) << true << false << false << 1 << 1;
        QTest::newRow("projector, pan") << int(Qt::LeftButton) << true << true << false << 1 << 2;
        QTest::newRow("projector, right") << int(Qt::RightButton) << true << false << false << 1 << 2;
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
        TMouseFrm *w = m_w.get();
        w->ProjectorMode = projector;
        (pan ? w->PanBtn : w->RotateBtn)->setChecked(true);
        // Exactly one of the two buttons must be checked for the left button's choice to be clear.
        QVERIFY(w->RotateBtn->isChecked() != w->PanBtn->isChecked());
        // The robot's-eye view; the next init returns through FreeBtn.
        if (eye)
            w->ViewBtn->trigger();
        FixCamera(*w);
        // The middle of the board, or the sky of the robot's eye.
        const QPoint at = eye ? QPoint(5, 5) : ScreenOf(*w, QVector3D(0, 0, 0));
        QTest::mousePress(w->GLViewer, Qt::MouseButton(button), {}, at);
        QCOMPARE(w->MouseMode, mode);
        QCOMPARE(w->CameraMode, cameraMode);
        QVERIFY(!w->HeldObject);
        QVERIFY(!w->PickBox->Visible());
        QVERIFY(!w->DeleteObjBtn->isEnabled());
        QTest::mouseRelease(w->GLViewer, Qt::MouseButton(button), {}, at);
        // Release ends both the mouse move and the camera move.
        QCOMPARE(w->MouseMode, 0);
        QCOMPARE(w->CameraMode, 0);
    }

    // The robot (tag 1) is never picked up: a press on it turns the camera.
    void robotIsNeverPicked()
    {
        TMouseFrm *w = m_w.get();
        FixCamera(*w);
        // Without triangles the robot has nothing to hit.
        if (w->KivoFF->TriangleCount() == 0)
            QSKIP("The robot model is not in the build's content");
        // The middle of the robot's bounding box, moved into world coordinates.
        const QVector3D centre = w->KivoFF->AbsoluteMatrix().map(w->KivoFF->BoundingBox(false).Center());
        const QVector3D s = w->GLViewer->WorldToScreen(centre);
        // The screen y is counted from the bottom, so it is turned round by the view's height to
        // give a widget row.
        const QPoint at(int(s.x()), int(float(w->GLViewer->height()) - s.y()));
        const Node *under = w->ObjectAt(at.x(), at.y());
        QVERIFY(under);
        // Tag 1 is the robot, so the pick code sees it under the point.
        QCOMPARE(under->Tag, 1);
        QTest::mousePress(w->GLViewer, Qt::LeftButton, {}, at);
        QVERIFY(!w->HeldObject);
        QVERIFY(!w->ObjectHeld);
        QCOMPARE(w->MouseMode, 1);
        QCOMPARE(w->CameraMode, 1);
        QTest::mouseMove(w->GLViewer, at + QPoint(30, 0));
        // The camera has left its default place, so the press turned the view instead of picking.
        QVERIFY(!Near(w->GLCamera->Position(), QVector3D(0, 20, 100)));
        QTest::mouseRelease(w->GLViewer, Qt::LeftButton, {}, at + QPoint(30, 0));
    }

    // Turning: the pointer's travel in pixels is the turn in degrees about
    // the target; dragging right takes the camera left, dragging down lifts it.
    void orbit_data()
    {
        QTest::addColumn<QPoint>("travel");
        QTest::addColumn<QVector3D>("camera");
        // From the default (0, 20, 100), 30 degrees about the vertical gives (-100 sin 30, 20, 100
        // cos 30) = (-50, 20, 86.6025).
        QTest::newRow("30 right") << QPoint(30, 0) << QVector3D(-50.0f, 20.0f, 86.6025f);
        // Distance about 101.98 and elevation 11.31 degrees, raised by 20 to 31.31: y = 101.98 x
        // 0.5199, about 53.0, and z = 101.98 x 0.8544, about 87.13.
        QTest::newRow("20 down") << QPoint(0, 20) << QVector3D(0.0f, 52.9945f, 87.1271f);
    }
    void orbit()
    {
        QFETCH(QPoint, travel);
        QFETCH(QVector3D, camera);
        TMouseFrm *w = m_w.get();
        FixCamera(*w);
        const QPoint at = ScreenOf(*w, QVector3D(0, 0, 0));
        QTest::mousePress(w->GLViewer, Qt::LeftButton, {}, at);
        QTest::mouseMove(w->GLViewer, at + travel);
        QTest::mouseRelease(w->GLViewer, Qt::LeftButton, {}, at + travel);
        QVERIFY2(Near(w->GLCamera->Position(), camera, 1e-2f), qPrintable(QStringLiteral("%1 %2 %3")
            .arg(w->GLCamera->Position().x()).arg(w->GLCamera->Position().y()).arg(w->GLCamera->Position().z())));
        // The stored 3D camera follows the turn, and the scene base is not shifted.
        QCOMPARE(V(w->CameraPos3D), w->GLCamera->Position());
        QCOMPARE(w->SceneBase->Position(), QVector3D(0, 0, 0));
        // The top view and back: the turned 3D view returns.
        w->PerpBtn->trigger();
        QVERIFY(Near(w->GLCamera->Position(), QVector3D(0, 70.15f, 1.76f)));
        w->FreeBtn->trigger();
        // Leaving the top view brings the turned camera back, not the default one.
        QVERIFY(Near(w->GLCamera->Position(), camera, 1e-2f));
    }

    // Shifting: k = distance x 0.12 / focal length per pixel, along the
    // camera's right and up.
    void pan()
    {
        TMouseFrm *w = m_w.get();
        FixCamera(*w);
        const QPoint at = ScreenOf(*w, QVector3D(0, 0, 0));
        QTest::mousePress(w->GLViewer, Qt::RightButton, {}, at);
        QTest::mouseMove(w->GLViewer, at + QPoint(10, -5));
        QTest::mouseRelease(w->GLViewer, Qt::RightButton, {}, at + QPoint(10, -5));
        // Distance about 101.98 and focal length 200 give k of about 0.0612 scene units per pixel.
        const float k = std::sqrt(20.0f * 20 + 100 * 100) * 0.12f / 200.0f;
        const QVector3D up = QVector3D(0, 100, -20).normalized();
        // 10 pixels right along x, and 5 pixels up (screen y of -5) along the camera's up, which
        // is at right angles to its view of (0, -20, -100).
        const QVector3D expected = QVector3D(10 * k, 0, 0) + up * (5 * k);
        QVERIFY(Near(w->SceneBase->Position(), expected, 1e-4f));
        QCOMPARE(V(w->SceneBasePos), w->SceneBase->Position());
        // Shifting moves the scene base, not the camera.
        QCOMPARE(w->GLCamera->Position(), QVector3D(0, 20, 100));
        // The robot's eye sets the base back to the origin; the 3D view restores the shift.
        w->ViewBtn->trigger();
        QCOMPARE(w->SceneBase->Position(), QVector3D(0, 0, 0));
        w->FreeBtn->trigger();
        QVERIFY(Near(w->SceneBase->Position(), expected, 1e-4f));
    }

    // Zoom buttons and the wheel multiply the distance to the target.
    void zoomAndWheel_data()
    {
        QTest::addColumn<QString>("action"); // in, out or a wheel delta
        QTest::addColumn<bool>("top");
        QTest::addColumn<double>("factor");
        // 0.8638376 is 1 / 1.05^3 and 1.157625 is 1.05^3, the same as three wheel notches.
        QTest::newRow("zoom in") << "in" << false << 0.8638376;
        QTest::newRow("zoom out") << "out" << false << 1.157625;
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
        TMouseFrm *w = m_w.get();
        FixCamera(*w);
        if (top)
            w->PerpBtn->trigger();
        const float before = w->GLCamera->DistanceToTarget();
        const TVector stored = w->CameraPos3D;
        // Starts true so the button rows pass the acceptance check below.
        bool accepted = true;
        if (action == QLatin1String("in"))
            w->ZoomInBtn->trigger();
        else if (action == QLatin1String("out"))
            w->ZoomOutBtn->trigger();
        else
            Wheel(*w, action.toInt(), &accepted);
        QVERIFY(accepted);
        QVERIFY(qAbs(w->GLCamera->DistanceToTarget() / before - factor) < 1e-5);
        // In the top view the stored 3D camera is left as it was; in the 3D view it follows the
        // zoom.
        if (top)
            QCOMPARE(w->CameraPos3D, stored);
        else
            QCOMPARE(V(w->CameraPos3D), w->GLCamera->Position());
    }

    // The robot's eye cannot be zoomed, turned or shifted.
    void eyeViewTurnsNothing()
    {
        TMouseFrm *w = m_w.get();
        FixCamera(*w);
        w->ViewBtn->trigger();
        QVERIFY(!w->ZoomInBtn->isEnabled());
        QVERIFY(!w->ZoomOutBtn->isEnabled());
        const QVector3D camera = w->GLCamera->Position(), eye = w->KivoCamera->Position();
        // Called directly, past the disabled action, to show the robot's eye ignores it all the
        // same.
        w->ZoomInBtnClick(w->ZoomInBtn);
        bool accepted = true;
        Wheel(*w, 120, &accepted);
        // The wheel is refused in this view.
        QVERIFY(!accepted);
        const QPoint at(w->GLViewer->width() / 2, w->GLViewer->height() / 2);
        for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton}) {
            QTest::mousePress(w->GLViewer, b, {}, at);
            // Neither button starts a move in the robot's eye.
            QCOMPARE(w->MouseMode, 0);
            QTest::mouseMove(w->GLViewer, at + QPoint(40, 25));
            QTest::mouseRelease(w->GLViewer, b, {}, at + QPoint(40, 25));
        }
        QCOMPARE(w->GLCamera->Position(), camera);
        QCOMPARE(w->KivoCamera->Position(), eye);
        QCOMPARE(w->SceneBase->Position(), QVector3D(0, 0, 0));
    }

    // The three views: camera, scenery, light and background, and the 3D
    // view's own camera and background coming back.
    void viewSwitching()
    {
        TMouseFrm *w = m_w.get();
        FixCamera(*w);
        // Stored values set directly; they take effect only once the 3D view is applied again
        // below.
        w->CameraPos3D = TVector(10, 30, 80, 1);
        w->SceneBasePos = TVector(1, 0, -2, 1);
        w->BackColorClick(w->Blue3D);
        Node *object = w->ExtraDC->Child(0);
        // An object held now is dropped by the switch to the robot's eye.
        w->PickObject(object);
        w->ViewBtn->trigger();
        QVERIFY(!w->HeldObject);
        QVERIFY(!w->PickBox->Visible());
        QCOMPARE(w->GLViewer->GetCamera(), w->KivoCamera);
        QCOMPARE(w->GLViewer->BackgroundColor(), QColor(Qt::white));
        QVERIFY(w->SkyDome->Visible());
        QVERIFY(w->Ground->Visible());
        QVERIFY(w->MainLight->Shining);
        QCOMPARE(w->SceneBase->Position(), QVector3D(0, 0, 0));
        QCOMPARE(w->KivoCamera->Parent(), static_cast<Node *>(w->KivoDC));
        // The eye camera sits on the robot and looks along x with focal length 60.
        QCOMPARE(w->KivoCamera->Position(), QVector3D(-0.5f, 3.2f, 0));
        QCOMPARE(w->KivoCamera->Direction(), QVector3D(1, 0, 0));
        QCOMPARE(w->KivoCamera->FocalLength, 60.0f);
        // Applied again in the same view, the other views' colour stays.
        w->ApplyView();
        // Applying the same view again leaves the stored background at 0x843D00, the value the top
        // and 3D views then draw.
        QCOMPARE(w->ViewBackground, 0x843D00u);
        w->PerpBtn->trigger();
        QCOMPARE(w->GLViewer->GetCamera(), w->GLCamera);
        QVERIFY(Near(w->GLCamera->Position(), QVector3D(0, 70.15f, 1.76f)));
        QCOMPARE(w->SceneBase->Position(), QVector3D(0, 0, 0));
        QCOMPARE(w->GLViewer->BackgroundColor(), ColourOf(0x843D00));
        QVERIFY(!w->SkyDome->Visible());
        QVERIFY(!w->Ground->Visible());
        // The top view hides the sky and ground and turns the main light off.
        QVERIFY(!w->MainLight->Shining);
        QVERIFY(w->ZoomInBtn->isEnabled());
        // The top view leaves the stored 3D camera alone, so the 3D view can bring it back.
        QCOMPARE(w->CameraPos3D, TVector(10, 30, 80, 1));
        w->FreeBtn->trigger();
        QCOMPARE(w->GLCamera->Position(), QVector3D(10, 30, 80));
        QCOMPARE(w->SceneBase->Position(), QVector3D(1, 0, -2));
        QCOMPARE(w->GLViewer->BackgroundColor(), ColourOf(0x843D00));
        // Black chosen in the 3D view survives a visit to the top view.
        w->BackColorClick(w->Black3D);
        w->PerpBtn->trigger();
        w->FreeBtn->trigger();
        QCOMPARE(w->GLViewer->BackgroundColor(), QColor(Qt::black));
    }

    void helpKey()
    {
        TMouseFrm *w = m_w.get();
        KeysTo(*w, w->GLViewer);
        // F1 in the 3D view and again in the list box; each adds the same topic, and init cleared
        // the list, so exactly two entries are expected.
        QTest::keyClick(w->GLViewer, Qt::Key_F1);
        KeysTo(*w, w->Listbox);
        QTest::keyClick(w->Listbox, Qt::Key_F1);
        QCOMPARE(w->Topics, (QStringList{QStringLiteral("screen"), QStringLiteral("screen")}));
    }

private:
    std::unique_ptr<TProgramFolder> m_folder;
    // Declared after the folder, so by default the window is destroyed first, the same order
    // cleanupTestCase uses.
    std::unique_ptr<TMouseFrm> m_w;
};

// QTEST_MAIN supplies main; the moc include is needed for the Q_OBJECT class in this file.
QTEST_MAIN(TestMouseView)
#include "tst_gl_mouseview.moc"
