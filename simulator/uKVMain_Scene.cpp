// Making a mat current and the scene options of the main window: grid,
// labels, markers and background colour.

#include "uKVMain.h"

#include "system/kivo_files.h"

#include "kv_StrConstants.h"
#include "ui/kivo_ui.h"
#include "uFileUtils.h"

#include <QAction>
#include <QColorDialog>
#include <QDockWidget>
#include <QFileInfo>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QToolBar>

#if __has_include("scene/kivo_scene.h")
#include "scene/kivo_scene.h"
#include "scene/kivo_viewer.h"
#define KIVO_HAVE_SCENE 1
#endif

void TKivoFrm::CreateScene()
{
    CreateBoardScene();
#ifdef KIVO_HAVE_SCENE
    MatLib->TexturePath = MatsFolder;
    // Smooth edges where OpenGL offers multisampling: four samples.
    if (kscene::SceneViewer::MultisampleAvailable())
        GLViewer->SetAntiAliasing(4);
    SkyDome->SetVisible(false);
    Ground->SetVisible(false);
    connect(GLViewer, &kscene::SceneViewer::Clicked, this, [this] { GLViewer->setFocus(); });
#endif
}

void TKivoFrm::DestroyScene()
{
    DestroyBoardScene();
}

TKVMat *TKivoFrm::FindMat(int32_t id) const
{
    if (!MatList)
        return nullptr;
    for (const auto &m : *MatList)
        if (m->Id == id)
            return m.get();
    return nullptr;
}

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
#ifdef KIVO_HAVE_SCENE
        // Nothing is rebuilt: one more frame lets the mouse in again.
        if (GLViewer)
            GLViewer->update();
#endif
        return;
    }
    // 4.
    mat->ShowAxes = ShowAxes1->isChecked();
    // 5.
    InfoDP->setVisible(mat->ActivityCount() > 0 && !ActInfoBtn->isVisible());
    // 6.
    CurrentMatId = id;
    FreeBtn->setChecked(true);
    FreeBtnClick(FreeBtn);
    HomeBtn->setEnabled(false);
    // 7.
    LoadMatScene(mat, false);
    // 8.
    FillCommandList();
    EnableControls(true);
    UpdateCommandStatus();
    // 9.
    UpdateScoreLabel();
}

void TKivoFrm::UpdateScoreLabel()
{
    const TKVMat *mat = CurrentMat();
    if (mat && mat->CompletedCount() > 0)
        ScoreLabel->setText(QString::asprintf(rsScoreNN.toUtf8().constData(), int(mat->CompletedCount()),
                                              int(mat->ActivityCount())));
    else
        ScoreLabel->setText(QStringLiteral(" "));
}

void TKivoFrm::BuildMatBoard(TKVMat *mat, bool keepCamera)
{
    // Large pictures are decoded at most once per mat change.
    QFile file;
    if (!OpenRegularFile(mat->PicturePath(), file).isEmpty())
        return;
    QImageReader reader(&file);
    reader.setAutoTransform(false);
    QImage picture = reader.read();
    if (picture.isNull())
        return;
    BuildSquareMaterials(picture, mat);
    picture = QImage();
    BuildBoard(mat, keepCamera);
    BuildSceneObjects(mat);
    BuildMarkers(mat, mat->CurrentActivity());
}

void TKivoFrm::ShowAxes(bool show)
{
#ifdef KIVO_HAVE_SCENE
    if (AxisLabels)
        AxisLabels->SetVisible(show);
#else
    Q_UNUSED(show);
#endif
}

void TKivoFrm::SetMarkerButtonEnabled(bool enabled)
{
    btnMarker->setEnabled(enabled);
}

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
#ifdef KIVO_HAVE_SCENE
    if (PickBox)
        PickBox->SetVisible(false);
#endif
}

void TKivoFrm::btnMarkerClick()
{
#ifdef KIVO_HAVE_SCENE
    if (MarkerDC)
        MarkerDC->SetVisible(btnMarker->isChecked());
#endif
}

void TKivoFrm::ShowAxes1Click(QObject *sender)
{
    TKVMat *mat = CurrentMatId == -1 ? nullptr : CurrentMat();
    if (!mat)
        return;
#ifdef KIVO_HAVE_SCENE
    SceneBase->BeginUpdate();
#endif
    if (sender == ShowAxes1) {
        ShowAxes(ShowAxes1->isChecked());
        mat->ShowAxes = ShowAxes1->isChecked();
    } else if (sender == Grid2) {
        mat->GridVisible = Grid2->isChecked();
#ifdef KIVO_HAVE_SCENE
        Grid->SetVisible(mat->GridVisible);
#endif
    } else if (sender == GridColorPalette) {
        const TColor c = GridColorPalette->property("colour").toUInt();
        mat->GridColour = TVector(ColorRed(c) / 255.0f, ColorGreen(c) / 255.0f, ColorBlue(c) / 255.0f, 1.0f);
#ifdef KIVO_HAVE_SCENE
        Grid->LineColor = QVector4D(mat->GridColour.X, mat->GridColour.Y, mat->GridColour.Z, 1.0f);
        Grid->StructureChanged();
#endif
    }
#ifdef KIVO_HAVE_SCENE
    SceneBase->EndUpdate();
#endif
    SetModified();
    UpdateCaption();
}

namespace {
QColor FromWindowsColour(uint32_t c)
{
    return QColor(ColorRed(c), ColorGreen(c), ColorBlue(c));
}
} // namespace

void TKivoFrm::Background3DClick()
{
    Black3D->setChecked(ViewBackground == 0x000000);
    Blue3D->setChecked(ViewBackground == 0x843D00);
    BackColor->setChecked(ViewBackground != 0x000000 && ViewBackground != 0x843D00);
}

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
#ifdef KIVO_HAVE_SCENE
    GLViewer->SetBackgroundColor(FromWindowsColour(colour));
#endif
}

void TKivoFrm::FormResize()
{
    if (!CameraFitPending)
        return;
    const TKVMat *mat = FindMat(CurrentMatId);
    if (!mat)
        return;
#ifdef KIVO_HAVE_SCENE
    if (!GLViewer || GLViewer->width() <= 0 || GLViewer->height() <= 0)
        return;
    CameraPos3D = mat->PerspectiveCamera(ViewerRect());
    GLCamera->SetPosition(CameraPos3D.X, CameraPos3D.Y, CameraPos3D.Z);
    SceneBase->SetPosition(SceneBasePos.X, SceneBasePos.Y, SceneBasePos.Z);
#endif
    CameraFitPending = false;
}
