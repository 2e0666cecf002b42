// Making a mat current and the scene options of the main window: grid,
// labels, markers and background colour.

#include "simulator/uKVMain.h"

#include "platform/files/kivo_files.h"

#include "common/strings/kv_StrConstants.h"
#include "platform/ui/kivo_ui.h"
#include "common/model/uFileUtils.h"

#include <QAction>
#include <QColorDialog>
#include <QDockWidget>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QToolBar>

#include "platform/scene/kivo_scene.h"
#include "platform/scene/kivo_viewer.h"

// A click in the 3D viewer gives it the keyboard focus.
void TKivoFrm::CreateScene()
{
    CreateBoardScene();
    connect(GLViewer, &kscene::SceneViewer::Clicked, this, [this] { GLViewer->setFocus(); });
}

void TKivoFrm::DestroyScene()
{
    DestroyBoardScene();
}

// Searches the list in order and returns the first mat with the id; null when there is no list or
// no match.
TKVMat *TKivoFrm::FindMat(int32_t id) const
{
    if (!MatList)
        return nullptr;
    for (const auto &m : *MatList)
        if (m->Id == id)
            return m.get();
    return nullptr;
}

// The run is stopped and the reward hidden before the look-up, so even an id with no mat leaves
// the robot still and the picture gone.
void TKivoFrm::SelectMat(int32_t id)
{
    // 1.
    if (!MatList || MatList->empty())
        return;
    // 2.
    MouseMode = -1;
    StopAnimation();
    HideReward();
    // 3.
    TKVMat *mat = FindMat(id);
    if (!mat) {
        // Nothing is rebuilt: one more frame lets the mouse in again.
        if (GLViewer)
            GLViewer->RequestFrame();
        return;
    }
    // 4.
    mat->ShowAxes = ShowAxes1->isChecked();
    // 5.
    SetActivityPanelVisible(mat->ActivityCount() > 0 && !ActInfoBtn->isVisible());
    // 6.
    CurrentMatId = id;
    // The handler is called directly with the button as sender, so the free mode is set up as if
    // the button had been clicked.
    FreeBtn->setChecked(true);
    FreeBtnClick(FreeBtn);
    HomeBtn->setEnabled(false);
    // 7.
    LoadMatScene(mat, false);
    // 8.
    FillCommandList();
    // Enabling follows filling the list because the enabled states depend on the mat's command
    // count and on the selected row.
    EnableControls(true);
    UpdateCommandStatus();
    // 9.
    UpdateScoreLabel();
}

// The score shows once at least one activity is completed; otherwise the label holds a single
// space.
void TKivoFrm::UpdateScoreLabel()
{
    const TKVMat *mat = CurrentMat();
    if (mat && mat->CompletedCount() > 0)
        ScoreLabel->setText(QString::asprintf(rsScoreNN.toUtf8().constData(), int(mat->CompletedCount()),
                                              int(mat->ActivityCount())));
    else
        ScoreLabel->setText(QStringLiteral(" "));
}

void TKivoFrm::ShowAxes(bool show)
{
    if (AxisLabels)
        AxisLabels->SetVisible(show);
}

void TKivoFrm::SetMarkerButtonEnabled(bool enabled)
{
    btnMarker->setEnabled(enabled);
}

// Clears only the held flag and the object buttons; HeldObject and the pick box are left as they
// are.
void TKivoFrm::ResetPickState()
{
    ObjectHeld = false;
    DeleteObjBtn->setEnabled(false);
    RotateObjBtn->setEnabled(false);
    FlipBtn->setEnabled(false);
}

void TKivoFrm::ClearObjectSelection()
{
    HeldObject = nullptr;
    ObjectHeld = false;
    if (PickBox)
        PickBox->SetVisible(false);
}

void TKivoFrm::btnMarkerClick()
{
    if (MarkerDC)
        MarkerDC->SetVisible(btnMarker->isChecked());
}

// One handler serves the axes, grid and grid-colour items; each change is stored on the current
// mat, and any sender marks the work modified.
void TKivoFrm::ShowAxes1Click(QObject *sender)
{
    TKVMat *mat = CurrentMatId == -1 ? nullptr : CurrentMat();
    if (!mat)
        return;
    SceneBase->BeginUpdate();
    if (sender == ShowAxes1) {
        ShowAxes(ShowAxes1->isChecked());
        mat->ShowAxes = ShowAxes1->isChecked();
    } else if (sender == Grid2) {
        mat->GridVisible = Grid2->isChecked();
        Grid->SetVisible(mat->GridVisible);
    } else if (sender == GridColorPalette) {
        const TColor c = GridColorPalette->property("colour").toUInt();
        // The palette keeps the colour packed in its "colour" property; each channel is scaled to
        // 0..1, so a red of 255 gives 1.0 and 51 gives 0.2.
        mat->GridColour = TVector(ColorRed(c) / 255.0f, ColorGreen(c) / 255.0f, ColorBlue(c) / 255.0f, 1.0f);
        Grid->LineColor = QVector4D(mat->GridColour.X, mat->GridColour.Y, mat->GridColour.Z, 1.0f);
        // Setting LineColor is followed by StructureChanged so the grid takes up the new colour.
        Grid->StructureChanged();
    }
    SceneBase->EndUpdate();
    SetModified();
    UpdateCaption();
    UpdateFileButtons();
}

namespace {
QColor FromWindowsColour(uint32_t c)
{
    return QColor(ColorRed(c), ColorGreen(c), ColorBlue(c));
}
} // namespace

void TKivoFrm::Background3DClick()
{
    // The ticks follow what the viewer shows (the robot's-eye view has a
    // background of its own), not the stored colour.
    uint32_t colour = ViewBackground;
    if (GLViewer) {
        const QColor c = GLViewer->BackgroundColor();
        colour = RGBColor(uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue()));
    }
    Black3D->setChecked(colour == 0x000000);
    Blue3D->setChecked(colour == 0x843D00);
    // BackColor is ticked for every colour other than the two presets, so exactly one of the three
    // items is ticked.
    BackColor->setChecked(colour != 0x000000 && colour != 0x843D00);
}

// The two presets set the colour directly; any other sender opens a colour dialog seeded with the
// stored colour, and cancelling it changes nothing.
void TKivoFrm::BackColorClick(QAction *sender)
{
    uint32_t colour = ViewBackground;
    if (sender == Blue3D) {
        colour = 0x843D00;
    } else if (sender == Black3D) {
        colour = 0;
    } else {
        QColorDialog dlg(FromWindowsColour(ViewBackground), this);
        dlg.setObjectName(QStringLiteral("ColorDlg"));
        if (ShowModal(&dlg) != mrOk)
            return;
        const QColor c = dlg.currentColor();
        colour = RGBColor(uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue()));
    }
    ViewBackground = colour;
    // Both the stored colour and the viewer's colour are updated, so a later Background3DClick
    // ticks the right item.
    GLViewer->SetBackgroundColor(FromWindowsColour(colour));
}

// Refits the camera to the current mat only while a fit is pending, then clears the flag so later
// resizes keep the user's camera.
void TKivoFrm::FormResize()
{
    if (!CameraFitPending)
        return;
    const TKVMat *mat = FindMat(CurrentMatId);
    if (!mat)
        return;
    // With a zero-sized viewer the flag stays set and the fit waits for the next resize.
    if (!GLViewer || GLViewer->width() <= 0 || GLViewer->height() <= 0)
        return;
    CameraPos3D = mat->PerspectiveCamera(ViewerRect());
    GLCamera->SetPosition(CameraPos3D.X, CameraPos3D.Y, CameraPos3D.Z);
    SceneBase->SetPosition(SceneBasePos.X, SceneBasePos.Y, SceneBasePos.Z);
    CameraFitPending = false;
}
