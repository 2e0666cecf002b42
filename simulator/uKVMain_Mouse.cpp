// The main window's views (3D, top, the robot's eye), zooming, and the 3D
// viewer's mouse: turning and shifting the view, picking up, moving and
// dropping placed objects; the object keys.

#include "simulator/uKVMain.h"

#include "common/library/KV_Library.h"
#include "common/board/uCameraMoves.h"
#include "platform/scene/kivo_scene.h"
#include "platform/scene/kivo_viewer.h"

#include <QAction>
#include <QActionGroup>
#include <QMouseEvent>
#include <QShortcut>
#include <QTimer>
#include <QToolBar>
#include <QWheelEvent>
#include <cmath>

using namespace kscene;

namespace {

QColor FromWindowsColour(uint32_t c)
{
    return QColor(ColorRed(c), ColorGreen(c), ColorBlue(c));
}

uint32_t ToWindowsColour(const QColor &c)
{
    return RGBColor(uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue()));
}

bool IsZero(const TVector &v)
{
    return v.X == 0 && v.Y == 0 && v.Z == 0 && v.W == 0;
}

} // namespace

void TKivoFrm::ConnectViewControls()
{
    // The robot's own camera rides on its head, looking ahead.
    KivoCamera = KivoDC->AddNew<Camera>();
    KivoCamera->Name = QStringLiteral("KivoCamera");
    KivoCamera->SetPosition(-0.5f, 3.2f, 0.0f);
    KivoCamera->SetDirection(QVector3D(1, 0, 0));
    KivoCamera->FocalLength = 60;
    KivoCamera->DepthOfView = 500;

    SnapBtn->setChecked(true);
    MouseGroup = new QActionGroup(this);
    MouseGroup->addAction(RotateBtn);
    MouseGroup->addAction(PanBtn);
    RotateBtn->setChecked(true);

    connect(GLViewer, &SceneViewer::MouseDown, this, [this](QMouseEvent *e) {
        GLViewerMouseDown(e->button(), float(e->position().x()), float(e->position().y()));
    });
    connect(GLViewer, &SceneViewer::MouseMove, this, [this](QMouseEvent *e) {
        GLViewerMouseMove(e->buttons(), float(e->position().x()), float(e->position().y()));
    });
    connect(GLViewer, &SceneViewer::MouseUp, this, [this](QMouseEvent *e) {
        GLViewerMouseUp(float(e->position().x()), float(e->position().y()));
    });
    connect(GLViewer, &SceneViewer::MouseWheel, this, [this](QWheelEvent *e) {
        if (GLViewerMouseWheel(e->angleDelta().y()))
            e->accept();
    });
    connect(ZoomInBtn, &QAction::triggered, this, [this] { ZoomInBtnClick(ZoomInBtn); });
    connect(ZoomOutBtn, &QAction::triggered, this, [this] { ZoomInBtnClick(ZoomOutBtn); });
    connect(DeleteObjBtn, &QAction::triggered, this, &TKivoFrm::DeleteObjBtnClick);
    ConnectObjectToolbar();

    // Delete acts only while the 3D view has the keyboard; F1 anywhere in
    // the window. Both keys are used up.
    auto *del = new QShortcut(QKeySequence(Qt::Key_Delete), GLViewer);
    del->setContext(Qt::WidgetShortcut);
    connect(del, &QShortcut::activated, this, &TKivoFrm::DeleteObjBtnClick);
    auto *help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, [this] { ShowHelpTopic(QStringLiteral("screen")); });
}

// ---------------------------------------------------------------- views

void TKivoFrm::ApplyView()
{
    MainLight->SetShining(ViewBtn->isChecked());
    // Nothing stays picked or held across a change of view.
    PickObject(nullptr);
    ObjectHeld = false;
    if (ViewBtn->isChecked()) {
        SceneBase->SetPosition(0, 0, 0);
        // The colour of the other views, kept once: the robot's eye shows white.
        if (GLViewer->GetCamera() != KivoCamera)
            ViewBackground = ToWindowsColour(GLViewer->BackgroundColor());
        GLViewer->SetCamera(KivoCamera);
        SkyDome->SetVisible(true);
        Ground->SetVisible(true);
        GLViewer->SetBackgroundColor(Qt::white);
        ZoomInBtn->setEnabled(false);
        ZoomOutBtn->setEnabled(false);
        return;
    }
    GLViewer->SetCamera(GLCamera);
    if (PerpBtn->isChecked()) {
        SetPlanView(CurrentMatId);
    } else {
        GLCamera->SetPosition(ToScene(CameraPos3D));
        SceneBase->SetPosition(ToScene(SceneBasePos));
    }
    SkyDome->SetVisible(false);
    Ground->SetVisible(false);
    GLViewer->SetBackgroundColor(FromWindowsColour(ViewBackground));
    ZoomInBtn->setEnabled(true);
    ZoomOutBtn->setEnabled(true);
}

void TKivoFrm::SetPlanView(int32_t id)
{
    const TKVMat *mat = FindMat(id);
    if (!mat)
        return;
    GLCamera->SetPosition(ToScene(mat->PlanCamera(ViewerRect())));
    SceneBase->SetPosition(ToScene(mat->PlanView.SceneBasePosition));
}

void TKivoFrm::ZoomInBtnClick(QAction *sender)
{
    if (!FreeBtn->isChecked() && !PerpBtn->isChecked())
        return;
    GLCamera->AdjustDistanceToTarget(ButtonZoomFactor(sender == ZoomInBtn));
    if (FreeBtn->isChecked())
        CameraPos3D = FromScene(GLCamera->Position(), CameraPos3D.W);
}

bool TKivoFrm::GLViewerMouseWheel(int delta)
{
    if (MouseMode == -1 || ViewBtn->isChecked())
        return false;
    GLCamera->AdjustDistanceToTarget(WheelZoomFactor(delta));
    if (FreeBtn->isChecked())
        CameraPos3D = FromScene(GLCamera->Position(), CameraPos3D.W);
    return true;
}

// ---------------------------------------------------------------- mouse

void TKivoFrm::GLViewerMouseDown(Qt::MouseButton button, float x, float y)
{
    if (MouseMode == -1)
        return;
    // A second button pressed during a drag ends the drag first, so that the
    // placed object keeps the place it is shown at.
    if (MouseMode == 2 && ObjectHeld)
        EndObjectHold();
    LastMouseX = x;
    LastMouseY = y;
    HeldObject = ObjectAt(x, y);
    if (button == Qt::LeftButton && HeldObject && HeldObject->Tag >= 2) {
        if (!GroundPoint(x, y, DragPoint))
            return;
        PickObject(HeldObject);
        HeldObjectStart = FromScene(HeldObject->Position(), 1.0f);
        ObjectHeld = true;
        MouseMode = 2;
        return;
    }
    PickObject(nullptr);
    ObjectHeld = false;
    if (ViewBtn->isChecked()) {
        // The robot's-eye view cannot be turned or shifted.
        MouseMode = 0;
        return;
    }
    MouseMode = 1;
    if (ProjectorMode && button == Qt::LeftButton) {
        if (RotateBtn->isChecked())
            CameraMode = 1;
        else if (PanBtn->isChecked())
            CameraMode = 2;
    } else if (button == Qt::LeftButton) {
        CameraMode = 1;
    } else if (button == Qt::RightButton) {
        CameraMode = 2;
    }
}

void TKivoFrm::GLViewerMouseMove(Qt::MouseButtons buttons, float x, float y)
{
    if (MouseMode == -1)
        return;
    if (MouseMode == 1) {
        bool moved = false;
        if (CameraMode == 1) {
            GLCamera->MoveAroundTarget(LastMouseY - y, LastMouseX - x);
            moved = true;
        } else if (CameraMode == 2) {
            const QVector3D shift = CameraPanOffset(GLCamera->Position(), GLCamera->DistanceToTarget(),
                                              GLCamera->FocalLength, x - LastMouseX, LastMouseY - y);
            SceneBase->SetPosition(SceneBase->Position() + shift);
            moved = true;
        }
        if (moved && FreeBtn->isChecked()) {
            CameraPos3D = FromScene(GLCamera->Position(), CameraPos3D.W);
            SceneBasePos = FromScene(SceneBase->Position(), SceneBasePos.W);
        }
        LastMouseX = x;
        LastMouseY = y;
        return;
    }
    if (MouseMode == 2 && (buttons & Qt::LeftButton)) {
        if (!HeldObject || IsZero(DragPoint))
            return;
        TVector p;
        if (!GroundPoint(x, y, p))
            return;
        ClampToBoard(p);
        DragHeldObjectTo(p, DragPoint);
        return;
    }
    // Idle: a hand over a placed object.
    ShowHoverCursor(x, y);
}

void TKivoFrm::GLViewerMouseUp(float x, float y)
{
    if (MouseMode == -1) {
        // The scene is being rebuilt: the release is not used, but it still
        // ends a hold that began before.
        if (ObjectHeld)
            EndObjectHold();
        return;
    }
    const bool holding = MouseMode == 2 && HeldObject != nullptr;
    TVector p;
    if (holding && ObjectHeld && !IsZero(DragPoint) && GroundPoint(x, y, p)) {
        ClampToBoard(p);
        QVector3D pos = HeldObject->Position() + QVector3D(p.X - DragPoint.X, p.Y - DragPoint.Y, p.Z - DragPoint.Z);
        TVector q = FromScene(pos, 1.0f);
        if (SnapChecked()) {
            SnapToGrid(q);
            HeldObject->SetPosition(ToScene(q));
        } else {
            HeldObject->SetPosition(pos);
        }
        EndObjectHold();
        DragPoint = q;
    } else if (holding && ObjectHeld) {
        // A release the drag plane cannot take still ends the hold, with the
        // object where the last move put it.
        EndObjectHold();
    }
    MouseMode = 0;
    CameraMode = 0;
}

void TKivoFrm::EndObjectHold()
{
    ObjectHeld = false;
    if (!HeldObject)
        return;
    // Never left standing on the robot: back to where it was picked up.
    if (RobotOverlaps(*HeldObject))
        HeldObject->SetPosition(ToScene(HeldObjectStart));
    PickBox->SetPosition(HeldObject->Position());
    ObjectChanged();
    StoreHeldObject();
}

void TKivoFrm::ObjectChanged()
{
    SetModified();
    UpdateCaption();
}

void TKivoFrm::DeleteObjBtnClick()
{
    DeleteHeldObject();
}
