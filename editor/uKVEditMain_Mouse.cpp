// The editor's 3D view under the mouse: turning, shifting and zooming the
// view, and picking up, moving and putting down the placed objects of the
// selected mat or its current activity.

#include "editor/uKVEditMain.h"

#include "common/library/KV_Library.h"
#include "common/board/uCameraMoves.h"

#include "platform/scene/kivo_scene.h"
#include "platform/scene/kivo_viewer.h"

#include <QAction>
#include <QMouseEvent>
#include <QTimer>
#include <QWheelEvent>

using namespace kscene;

namespace {

bool IsZero(const TVector &v)
{
    return v.X == 0 && v.Y == 0 && v.Z == 0 && v.W == 0;
}

} // namespace

void TKVEditFrm::ConnectViewerMouse()
{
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
    connect(DeleteObjBtn, &QAction::triggered, this, &TKVEditFrm::DeleteObjBtnClick);
}

void TKVEditFrm::GLViewerMouseDown(Qt::MouseButton button, float x, float y)
{
    if (MouseMode == -1)
        return;
    LastMouseX = x;
    LastMouseY = y;
    HeldObject = ObjectAt(x, y);
    if (button == Qt::LeftButton && HeldObject && HeldObject->Tag >= 2) {
        // The point taken at the press is not held to the board; the moves
        // and the release are.
        if (!UnclampedGroundPoint(x, y, DragPoint))
            return;
        PickObject(HeldObject);
        HeldObjectStart = FromScene(HeldObject->Position(), 1.0f);
        ObjectHeld = true;
        MouseMode = 2;
        return;
    }
    PickObject(nullptr);
    ObjectHeld = false;
    MouseMode = 1;
}

void TKVEditFrm::GLViewerMouseMove(Qt::MouseButtons buttons, float x, float y)
{
    if (MouseMode == -1)
        return;
    if (MouseMode == 1) {
        if (buttons & Qt::LeftButton) {
            GLCamera->MoveAroundTarget(LastMouseY - y, LastMouseX - x);
        } else if (buttons & Qt::RightButton) {
            const QVector3D shift = CameraPanOffset(GLCamera->Position(), GLCamera->DistanceToTarget(),
                                                    GLCamera->FocalLength, x - LastMouseX, LastMouseY - y);
            SceneBase->SetPosition(SceneBase->Position() + shift);
        }
        LastMouseX = x;
        LastMouseY = y;
        return;
    }
    if (MouseMode == 2 && (buttons & Qt::LeftButton)) {
        // The board limit holds the object's own place, not the point
        // under the pointer: an object held away from its middle stops at
        // the edge like any other.
        TVector p;
        if (!HeldObject || IsZero(DragPoint) || !UnclampedGroundPoint(x, y, p))
            return;
        DragHeldObjectTo(p, DragPoint, true);
        return;
    }
    // Idle: a hand over a placed object.
    ShowHoverCursor(x, y);
}

void TKVEditFrm::GLViewerMouseUp(float x, float y)
{
    if (MouseMode == -1)
        return;
    TVector p;
    if (MouseMode == 2 && HeldObject && !IsZero(DragPoint) && UnclampedGroundPoint(x, y, p)) {
        DragHeldObjectTo(p, DragPoint, true);
        TVector q = FromScene(HeldObject->Position(), 1.0f);
        if (SnapChecked()) {
            SnapToGrid(q);
            HeldObject->SetPosition(ToScene(q));
        }
        // Never left standing on the robot: back to where it was picked up.
        if (RobotOverlaps(*HeldObject))
            HeldObject->SetPosition(ToScene(HeldObjectStart));
        PickBox->SetPosition(HeldObject->Position());
        DragPoint = q;
        ObjectHeld = false;
        StoreHeldObject();
        MarkModified();
    }
    MouseMode = 0;
}

bool TKVEditFrm::GLViewerMouseWheel(int delta)
{
    if (MouseMode == -1)
        return false;
    GLCamera->AdjustDistanceToTarget(WheelZoomFactor(delta));
    return true;
}

void TKVEditFrm::DeleteObjBtnClick()
{
    if (SelectedMat())
        DeleteHeldObject();
}
