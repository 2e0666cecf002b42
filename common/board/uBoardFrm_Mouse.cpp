// Placed objects under the mouse, shared by both main windows: the pick
// box, the board limits and snapping, the ground point under the pointer,
// turning, flipping and deleting the held object, the robot-overlap test and
// the toolbar presses on the rotate and flip buttons.

#include "common/board/uBoardFrm.h"

#include "common/library/KV_Library.h"
#include "common/strings/kv_StrConstants.h"
#include "platform/scene/kivo_scene.h"
#include "platform/scene/kivo_viewer.h"

#include <QAction>
#include <QEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QToolBar>
#include <cmath>
#include <numbers>

using namespace kscene;

namespace {

// Passes the presses on the rotate or the flip button to the window. The
// buttons have no click action of their own: the press does the work. A
// left press on an enabled button still goes on to the button (it shows
// itself pressed); any other left or right press ends here, so that it is
// not passed on to the toolbar as well. The context menu that follows a
// right press ends here too: the press has done its work, and the window's
// menu of panels is not opened over the button.
class TObjectButtonFilter : public QObject {
public:
    TObjectButtonFilter(TBoardFrm *owner, QWidget *button, QAction *action)
        : QObject(button), m_owner(owner), m_action(action)
    {
        button->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ContextMenu) {
            event->accept();
            return true;
        }
        if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick)
            return false;
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() != Qt::LeftButton && me->button() != Qt::RightButton)
            return false;
        m_owner->ObjectButtonPress(m_action, me->button());
        const auto *widget = qobject_cast<QWidget *>(watched);
        return !(me->button() == Qt::LeftButton && widget && widget->isEnabled());
    }

private:
    TBoardFrm *m_owner;
    QAction *m_action;
};

} // namespace

void TBoardFrm::BoardHalfExtent(float &hx, float &hz) const
{
    hx = hz = SquareSize;
    if (!MatList || MatList->empty())
        return;
    const TKVMat *mat = BoardMat();
    if (!mat)
        return;
    // The board as it is drawn (grids beyond 1..10 are shown clamped).
    hx = float(ShownGridSize(mat->Cols) + 1) * SquareSize * 0.5f;
    hz = float(ShownGridSize(mat->Rows) + 1) * SquareSize * 0.5f;
}

void TBoardFrm::ClampToBoard(TVector &p) const
{
    float hx, hz;
    BoardHalfExtent(hx, hz);
    if (p.X < -hx)
        p.X = -hx;
    else if (p.X > hx)
        p.X = hx;
    if (p.Z < -hz)
        p.Z = -hz;
    else if (p.Z > hz)
        p.Z = hz;
}

void TBoardFrm::SnapToGrid(TVector &p)
{
    // Rounded to the nearest whole number of half squares, halves to even,
    // in single precision; + 0.0f turns a rounded -0 into 0, as a whole
    // number would be.
    const float half = SquareSize * 0.5f;
    const float qx = 2.0f * p.X / SquareSize, qz = 2.0f * p.Z / SquareSize;
    if (std::isfinite(qx))
        p.X = (std::nearbyint(qx) + 0.0f) * half;
    if (std::isfinite(qz))
        p.Z = (std::nearbyint(qz) + 0.0f) * half;
}

void TBoardFrm::MakePickBox()
{
    if (!PickBox)
        return;
    PickBox->SetScale(QVector3D(1.01f, 1.01f, 1.01f));
    PickBox->LineWidth = 2.0f;
    PickBox->Antialiased = true;
    PickBox->Segments = false;
    PickBox->LineColor = QVector4D(1, 0, 0, 1);
    PickBox->SetNodes(std::vector<QVector3D>(16, QVector3D(0, 0, 0)));
}

std::array<QVector3D, 8> TBoardFrm::BoxCorners(const AABB &box)
{
    const QVector3D &a = box.Min, &b = box.Max;
    return {QVector3D(b.x(), b.y(), b.z()), QVector3D(b.x(), a.y(), b.z()), QVector3D(b.x(), a.y(), a.z()),
            QVector3D(b.x(), b.y(), a.z()), QVector3D(a.x(), b.y(), b.z()), QVector3D(a.x(), a.y(), b.z()),
            QVector3D(a.x(), a.y(), a.z()), QVector3D(a.x(), b.y(), a.z())};
}

void TBoardFrm::SetPickBox(const std::array<QVector3D, 8> &corners)
{
    if (!PickBox)
        return;
    std::array<QVector3D, 8> c = corners;
    const float d = (c[0].y() - c[1].y()) * 0.5f;
    for (QVector3D &v : c)
        v.setY(v.y() + d);
    // One line through all twelve edges.
    static constexpr int order[16] = {0, 1, 2, 3, 0, 4, 5, 6, 7, 4, 7, 3, 2, 6, 5, 1};
    std::vector<QVector3D> nodes;
    nodes.reserve(16);
    for (int i : order)
        nodes.push_back(c[size_t(i)]);
    PickBox->SetNodes(nodes);
}

bool TBoardFrm::GroundPoint(float x, float y, TVector &p)
{
    if (!UnclampedGroundPoint(x, y, p))
        return false;
    ClampToBoard(p);
    return true;
}

void TBoardFrm::DragHeldObjectTo(const TVector &p, TVector &dragPoint, bool keepOnBoard)
{
    if (!HeldObject)
        return;
    QVector3D moved = HeldObject->Position() + QVector3D(p.X - dragPoint.X, p.Y - dragPoint.Y, p.Z - dragPoint.Z);
    dragPoint = p;
    if (keepOnBoard) {
        TVector place = FromScene(moved, 1.0f);
        ClampToBoard(place);
        // The object keeps its distance from the pointer: once the pointer
        // comes back over the board, the object follows it from the edge as
        // it was held.
        dragPoint.X += place.X - moved.x();
        dragPoint.Z += place.Z - moved.z();
        moved = QVector3D(place.X, moved.y(), place.Z);
    }
    HeldObject->SetPosition(moved);
    if (PickBox)
        PickBox->SetPosition(moved);
}

bool TBoardFrm::UnclampedGroundPoint(float x, float y, TVector &p)
{
    p = TVector();
    if (!HeldObject || !GLViewer || !SceneBase)
        return false;
    const QVector3D base = SceneBase->Position();
    const float planeY = HeldObject->Position().y() + base.y();
    QVector3D hit;
    if (!GLViewer->ScreenVectorIntersectWithPlaneXZ(QVector3D(x, float(GLViewer->height()) - y, 0.0f), planeY, hit))
        return false;
    if (!std::isfinite(hit.x()) || !std::isfinite(hit.z()))
        return false;
    p = TVector(hit.x() - base.x(), 0.0f, hit.z() - base.z(), 1.0f);
    return true;
}

bool TBoardFrm::RobotOverlaps(const Node &object)
{
    if (object.TagFloat > 0)
        return false;
    if (!KivoFF || !KivoDC)
        return false;
    if (!KivoFF->HasOctree())
        KivoFF->BuildOctree(3);
    if (KivoFF->IntersectsNodeBox(object, true))
        return true;
    const QVector3D robot = KivoDC->Position(), at = object.Position();
    return WithinContactSquare(robot.x(), robot.z(), at.x(), at.z());
}

Node *TBoardFrm::ObjectAt(float x, float y) const
{
    if (!GLViewer || !(x >= 0.0f && y >= 0.0f && x < float(GLViewer->width()) && y < float(GLViewer->height())))
        return nullptr;
    return GLViewer->PickedObject(int(std::floor(x)), int(std::floor(y)));
}

bool TBoardFrm::SnapChecked() const
{
    const QAction *b = SnapObjButton();
    return b && b->isChecked();
}

void TBoardFrm::EnableObjectButtons(bool enable)
{
    for (QAction *a : {DeleteObjButton(), RotateObjButton(), FlipObjButton()})
        if (a)
            a->setEnabled(enable);
}

void TBoardFrm::PickObject(Node *object)
{
    HeldObject = object;
    if (PickBox) {
        PickBox->ResetRotations();
        if (object) {
            SetPickBox(BoxCorners(object->BoundingBox(true)));
            PickBox->SetPosition(object->Position());
            PickBox->SetUp(object->Up());
            PickBox->SetDirection(object->Direction());
        }
        PickBox->SetVisible(object != nullptr);
    }
    EnableObjectButtons(object != nullptr);
}

void TBoardFrm::StoreHeldObject()
{
    if (!HeldObject)
        return;
    if (TKVMat *mat = BoardMat()) {
        const TNodeSceneObjectRef ref(*HeldObject);
        mat->UpdateSceneObject(&ref);
    }
}

void TBoardFrm::RotateHeldObject(float angle)
{
    if (!HeldObject)
        return;
    if (HeldObject->Up().y() == 1.0f) {
        // Standing upright: turned about its up vector.
        const QVector3D d = RotateVector(HeldObject->Direction(), HeldObject->Up(), angle);
        HeldObject->SetDirection(d);
        if (PickBox)
            PickBox->SetDirection(d);
    } else {
        // Lying: turned about its direction, which points up or down.
        const QVector3D u = RotateVector(HeldObject->Up(), HeldObject->Direction(), angle);
        HeldObject->SetUp(u);
        if (PickBox)
            PickBox->SetUp(u);
    }
    StoreHeldObject();
    ObjectChanged();
}

void TBoardFrm::FlipHeldObject(int sign)
{
    if (!HeldObject)
        return;
    const QVector3D u = HeldObject->Up(), d = HeldObject->Direction();
    QVector3D up, direction;
    float h = 0.0f;
    if (u.y() == 1.0f) {
        up = sign == 1 ? -d : d;
        direction = sign == 1 ? QVector3D(0, 1, 0) : QVector3D(0, -1, 0);
        // Raised by half its thickness, so that it rests on the board.
        const std::array<QVector3D, 8> c = BoxCorners(HeldObject->BoundingBox(true));
        h = std::fabs((c[0].z() - c[3].z()) * 0.5f);
    } else {
        direction = d.y() == 1.0f ? -u : u;
        up = QVector3D(0, 1, 0);
    }
    QVector3D pos = HeldObject->Position();
    pos.setY(h);
    HeldObject->SetPosition(pos);
    HeldObject->SetUp(up);
    HeldObject->SetDirection(direction);
    if (PickBox) {
        QVector3D boxPos = PickBox->Position();
        boxPos.setY(h);
        PickBox->SetPosition(boxPos);
        PickBox->SetUp(up);
        PickBox->SetDirection(direction);
    }
    StoreHeldObject();
    ObjectChanged();
}

void TBoardFrm::DeleteHeldObject()
{
    if (!HeldObject || !ExtraDC || HeldObject->Parent() != ExtraDC)
        return;
    if (TKVMat *mat = BoardMat())
        mat->DeleteSceneObject(static_cast<TKVSceneObject *>(HeldObject->TagObject));
    Node *object = HeldObject;
    HeldObject = nullptr;
    ExtraDC->DeleteChild(object);
    EnableObjectButtons(false);
    ResetPickState();
    if (PickBox)
        PickBox->SetVisible(false);
    ObjectChanged();
}

bool TBoardFrm::MainToolbarMouseDown(Qt::MouseButton button, int x, int y)
{
    QToolBar *bar = ObjectToolbar();
    if (!bar)
        return false;
    for (QAction *a : {RotateObjButton(), FlipObjButton()}) {
        const QWidget *w = a ? bar->widgetForAction(a) : nullptr;
        if (w && w->geometry().contains(x, y)) {
            ObjectButtonPress(a, button);
            return true;
        }
    }
    return false;
}

void TBoardFrm::ObjectButtonPress(const QAction *action, Qt::MouseButton button)
{
    if (!action || (button != Qt::LeftButton && button != Qt::RightButton))
        return;
    const bool left = button == Qt::LeftButton;
    if (action == RotateObjButton())
        RotateHeldObject(float(left ? std::numbers::pi / 4 : -std::numbers::pi / 4));
    else if (action == FlipObjButton())
        FlipHeldObject(left ? 1 : -1);
}

void TBoardFrm::ConnectObjectToolbar()
{
    QToolBar *bar = ObjectToolbar();
    if (!bar)
        return;
    for (QAction *a : {RotateObjButton(), FlipObjButton()})
        if (QWidget *w = a ? bar->widgetForAction(a) : nullptr)
            new TObjectButtonFilter(this, w, a);
}

void TBoardFrm::ShowHoverCursor(float x, float y)
{
    // The pick draws the scene once: a burst of moves asks only for the
    // last position.
    m_hoverX = x;
    m_hoverY = y;
    if (m_hoverPickPending)
        return;
    m_hoverPickPending = true;
    QTimer::singleShot(0, this, [this] {
        m_hoverPickPending = false;
        if (MouseMode == -1 || MouseMode == 1 || !GLViewer)
            return;
        const Node *under = ObjectAt(m_hoverX, m_hoverY);
        if (under && under->Tag >= 2)
            GLViewer->setCursor(Qt::PointingHandCursor);
        else
            GLViewer->unsetCursor();
    });
}
