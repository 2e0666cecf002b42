// Making and changing the mats of the list: new picture, maker's and
// collage mats, their pictures, names, identities and start squares, the
// stored camera views with the built-in ones, and the grid settings.

#include "editor/uKVEditMain.h"

#include "common/strings/kv_StrConstants.h"
#include "designers/collage/uCollageMain.h"
#include "common/dialogs/uEditHome.h"
#include "common/model/uFileUtils.h"
#include "editor/uNewImage.h"
#include "designers/newmat/uNewMat.h"
#include "editor/uNewVornellMat.h"
#include "editor/uRenameMat.h"
#include "designers/collage/uSizeDlg.h"
#include "platform/ui/kivo_colorpalette.h"
#include "platform/ui/kivo_ui.h"

#include "platform/scene/kivo_scene.h"
#include "platform/scene/kivo_viewer.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QSpinBox>

namespace {

// Copies the X, Y and Z parts into a Qt vector for the scene calls; W is dropped.
QVector3D Q3(const TVector &v)
{
    return QVector3D(v.X, v.Y, v.Z);
}

// Builds a TVector from a scene position with W set to 1, the same W that DefaultView gives its
// stored positions.
TVector V4(const QVector3D &v)
{
    return TVector(v.x(), v.y(), v.z(), 1.0f);
}

// One built-in camera pair per board size: the camera and scene-base Y and Z for the perspective
// view, then the same four for the plan view. X is always 0 in DefaultView.
struct TBuiltInView {
    float PerspCameraY, PerspCameraZ, PerspBaseY, PerspBaseZ;
    float PlanCameraY, PlanCameraZ, PlanBaseY, PlanBaseZ;
};

// 4 x 4, 5 x 4 and 5 x 5 boards.
constexpr TBuiltInView BuiltInViews[3] = {
    {36.65f, 18.42f, 0.0f, -1.74f, 49.2f, 1.23f, 0.0f, -0.1f},
    {41.14f, 18.05f, 0.8f, -1.5f, 49.2f, 1.23f, 0.0f, -0.16f},
    {45.61f, 23.93f, 0.8f, -2.05f, 61.78f, 1.54f, 0.0f, -0.24f},
};

} // namespace

// ---------------------------------------------------------------- identities and views

int32_t TKVEditFrm::NextMatID(const TMatList &mats, int32_t base)
{
    // Starts at base and moves one past every Id at or above it. Example: base 1000 with Ids 5 and
    // 1002 gives 1003; with Ids 5 and 7 it stays 1000. Null entries are skipped, and an empty list
    // returns base.
    int32_t candidate = base;
    for (const auto &m : mats)
        if (m && m->Id >= candidate)
            candidate = m->Id + 1;
    return candidate;
}

int32_t TKVEditFrm::NextMatID(int32_t base) const
{
    // With no mat list loaded there is nothing to clash with, so base itself is returned.
    return MatList ? NextMatID(*MatList, base) : base;
}

TStoredView TKVEditFrm::DefaultView(int kind, int sizeIndex)
{
    // Any index outside 0 to 2 falls back to the 5 x 5 entry, so a bad index still gives a usable
    // view.
    const TBuiltInView &v = BuiltInViews[sizeIndex >= 0 && sizeIndex <= 2 ? sizeIndex : 2];
    // Kind 0 is the perspective view; any other kind gives the plan view.
    if (kind == 0)
        return TStoredView{TVector(0, v.PerspCameraY, v.PerspCameraZ, 1), TVector(0, v.PerspBaseY, v.PerspBaseZ, 1)};
    return TStoredView{TVector(0, v.PlanCameraY, v.PlanCameraZ, 1), TVector(0, v.PlanBaseY, v.PlanBaseZ, 1)};
}

// Only exact matches count: 4 columns by 5 rows gives -1, just like 6 x 6.
int TKVEditFrm::DefaultViewIndex(int32_t cols, int32_t rows)
{
    if (cols == 4 && rows == 4)
        return 0;
    if (cols == 5 && rows == 4)
        return 1;
    if (cols == 5 && rows == 5)
        return 2;
    return -1;
}

void TKVEditFrm::ApplyDefaultViewsTo(TKVMat &mat, const TRectI &viewRect)
{
    // The view rectangle is set even for sizes with no built-in view; those mats keep the views
    // they already store.
    mat.ViewRect = viewRect;
    const int index = DefaultViewIndex(mat.Cols, mat.Rows);
    if (index < 0)
        return;
    mat.PerspectiveView = DefaultView(0, index);
    mat.PlanView = DefaultView(1, index);
}

QString TKVEditFrm::ViewSettingsText(int32_t cols, int32_t rows, const TVector &camera, const TVector &sceneBase)
{
    // The default QLocale follows the user's settings, so 36.654 becomes "36.65" or "36,65"
    // depending on that locale.
    const QLocale locale;
    auto n = [&](float v) { return locale.toString(double(v), 'f', 2); };
    // Three lines joined by CR LF: the board size, then the camera position, then the scene-base
    // position, each number with two decimals.
    return rsSizeDXD.arg(cols).arg(rows) + QStringLiteral("\r\n") +
           rsCameraPositionLine.arg(n(camera.X), n(camera.Y), n(camera.Z)) + QStringLiteral("\r\n") +
           rsSceneBasePositionLine.arg(n(sceneBase.X), n(sceneBase.Y), n(sceneBase.Z));
}

TActivity *TKVEditFrm::SelectedActivity() const
{
    TKVMat *mat = SelectedMat();
    // Row 0 of the activity list is not an activity, so row r maps to activity r - 1. No mat, no
    // list, no selection (-1) or row 0 each give null.
    const int r = ActivityLB ? ActivityLB->currentRow() : -1;
    if (!mat || r < 1)
        return nullptr;
    return mat->GetActivity(r - 1);
}

// ---------------------------------------------------------------- new mats

void TKVEditFrm::AppendMat(std::unique_ptr<TKVMat> mat)
{
    // The raw pointer is taken before the move, since the unique_ptr is empty afterwards. MatList
    // must be loaded because it is dereferenced without a check.
    TKVMat *raw = mat.get();
    MatList->push_back(std::move(mat));
    {
        // The blocker keeps addItem from sending list signals while the row is only half set up.
        // The new row is then selected explicitly, so the selection code runs once for the
        // finished mat.
        const QSignalBlocker block(TopicListbox);
        TopicListbox->addItem(raw->Name);
    }
    SelectMatRow(TopicListbox->count() - 1);
    MarkModified();
}

void TKVEditFrm::TopicNewClick()
{
    // Mode 0 makes a mat from the user's own picture; any other mode makes one of the maker's
    // mats.
    if (EditorMode == 0)
        NewPictureMat();
    else
        NewMakerMat();
    SetCommandEnabled(MatSound, true);
}

void TKVEditFrm::NewVornellMatClick()
{
    // In mode 0 this command does nothing.
    if (EditorMode != 0)
        NewMakerMat();
}

void TKVEditFrm::NewPictureMat()
{
    TNewMatFrm wizard(this, ProgramFolder, TBuild::Editor);
    if (ShowModal(&wizard) != mrOk)
        return;
    // Both EKivoError and out-of-memory end in a message box, and nothing is added to the list.
    try {
        const QImage picture = wizard.GetMatBitmap();
        if (picture.isNull())
            throw EReadError(rsNoPictureForNewMat);
        auto mat = std::make_unique<TKVMat>();
        mat->ViewRect = ViewerRect();
        mat->ShowAxes = true;
        mat->Name = wizard.MatName;
        mat->Kind = mkCommon;
        // Picture mats take the first free Id from 1000 upward.
        mat->Id = NextMatID(1000);
        mat->Cols = wizard.Cols;
        mat->Rows = wizard.Rows;
        // The start square is placed from the screen's pixel height.
        SetNewMatStart(*mat, ScreenPixelHeight());
        const QString folder = CommonFolder + QStringLiteral("mats/");
        // mkpath creates the mats folder and any missing parents, and does nothing if the folder
        // already exists.
        QDir().mkpath(folder);
        // UniqueFileName picks an unused name in that folder, so an existing picture is not
        // overwritten.
        mat->Picture = UniqueFileName(folder, QStringLiteral("staffmat"), QStringLiteral("jpg"));
        // The picture first: a mat whose picture could not be stored is not
        // added at all.
        SaveMatPicture(picture, *mat);
        AppendMat(std::move(mat));
    } catch (const EKivoError &e) {
        MessageDlg(e.Message(), TMsgDlgType::mtError, mbOK, this);
    } catch (const std::bad_alloc &) {
        MessageDlg(rsNotEnoughMemoryForMatPicture, TMsgDlgType::mtError, mbOK,
                   this);
    }
}

void TKVEditFrm::NewMakerMat()
{
    TNewVornellMatFrm dlg(this);
    if (ShowModal(&dlg) != mrOk)
        return;
    // Type 1 or 2 gives an extra mat numbered from MatIdBase[2] or MatIdBase[3]. Type 0, or
    // anything else, gives a built-in mat numbered from 0.
    TMatKind kind = mkBuiltIn;
    int32_t base = 0;
    switch (dlg.MatType()) {
    case 1:
        kind = mkExtra;
        base = MatIdBase[2];
        break;
    case 2:
        kind = mkExtra;
        base = MatIdBase[3];
        break;
    default:
        break;
    }
    auto mat = std::make_unique<TKVMat>();
    mat->Kind = kind;
    mat->Id = NextMatID(base);
    // The spin boxes allow 2 to 10 squares each way.
    mat->Cols = dlg.XSqSE->value();
    mat->Rows = dlg.YSqSE->value();
    mat->Name = dlg.MatEdit->text();
    // A file of the program's mat folder, named as a bare name.
    mat->Picture = BareFileName(dlg.FileEdit->text());
    // Only 4 x 4, 5 x 4 and 5 x 5 boards get built-in camera views; other sizes only get the
    // viewer rectangle.
    ApplyDefaultViewsTo(*mat, ViewerRect());
    AppendMat(std::move(mat));
}

void TKVEditFrm::actNewCollageExecute()
{
    // The maker calls back with columns, name and rows in that order, and the lambda passes them
    // on unchanged.
    NewCollageMatInMaker(this, ProgramFolder, TBuild::Editor,
                         [this](const QImage &picture, int32_t cols, const QString &name, int32_t rows) {
                             AddCollageMat(picture, cols, name, rows);
                         });
}

void TKVEditFrm::AddCollageMat(const QImage &picture, int32_t cols, const QString &name, int32_t rows)
{
    try {
        // The picture is copied before use, so the mat's file is written from this copy. A null
        // result is refused below.
        const QImage copy = picture.copy();
        if (copy.isNull())
            throw EReadError(rsNoPictureForNewMat);
        auto mat = std::make_unique<TKVMat>();
        mat->Name = name;
        mat->Kind = mkCommon;
        mat->Id = NextMatID(1000);
        mat->Cols = cols;
        mat->Rows = rows;
        // Collage mats start with a black grid shown, which picture mats do not set.
        mat->GridVisible = true;
        mat->GridColour = TVector(0, 0, 0, 1);
        SetNewMatStart(*mat, ScreenPixelHeight());
        const QString folder = CommonFolder + QStringLiteral("mats/");
        QDir().mkpath(folder);
        mat->Picture = UniqueFileName(folder, QStringLiteral("staffmat"), QStringLiteral("jpg"));
        SaveMatPicture(copy, *mat);
        AppendMat(std::move(mat));
    } catch (const EKivoError &e) {
        // Errors here are shown with ShowMessage, not MessageDlg.
        ShowMessage(e.Message(), this);
    } catch (const std::bad_alloc &) {
        ShowMessage(rsNotEnoughMemoryForMatPicture, this);
    }
}

// ---------------------------------------------------------------- changing a mat

void TKVEditFrm::EditMatImageClick()
{
    TKVMat *mat = SelectedMat();
    if (!mat)
        return;
    // Only mkCommon mats have a picture the user made, so extra and built-in mats are refused.
    if (mat->Kind != mkCommon) {
        MessageDlg(rsYouCanOnlyEditYourOwnMats, TMsgDlgType::mtInformation, mbOK, this);
        return;
    }
    try {
        // The picture is always the one of the common mats folder, whatever
        // name the list file holds.
        if (EditMatPictureInMaker(this, ProgramFolder, TBuild::Editor, *mat).isNull())
            return;
        // MouseMode -1 makes the viewer's mouse handlers ignore input until the mode is set again.
        MouseMode = -1;
        // The mat is shown again with its new picture. The list is not marked modified here.
        ShowMat(mat);
    } catch (const EKivoError &e) {
        MessageDlg(e.Message(), TMsgDlgType::mtError, mbOK, this);
    }
}

void TKVEditFrm::btnChangeImageFileClick()
{
    TKVMat *mat = SelectedMat();
    if (!mat)
        return;
    TNewImageFrm dlg(this);
    // The field shows only the bare file name of the current picture.
    dlg.Edit1->setText(BareFileName(mat->Picture));
    if (ShowModal(&dlg) != mrOk)
        return;
    // Only a name in the mat's own folder: a path typed into the field
    // keeps its file-name part.
    const QString name = BareFileName(dlg.Edit1->text());
    if (name.isEmpty())
        return;
    // A file of that name that is no picture the board can show is refused
    // with the reader's reason: the mat keeps its picture. A name with no
    // file yet is taken; the board is plain until the file is there.
    const QString path = PictureFolderOfKind(mat->Kind) + name;
    QImage picture;
    if (QFileInfo::exists(path)) {
        QString error;
        picture = LoadUserPicture(path, &error);
        if (picture.isNull()) {
            MessageDlg(error, TMsgDlgType::mtError, mbOK, this);
            return;
        }
    }
    // The new name is stored only after the checks above. Example: a typed "C:/x/board.png" is
    // stored as "board.png".
    mat->Picture = name;
    MouseMode = -1;
    // The picture just read is passed in; it is null when the file does not exist yet.
    ShowMat(mat, picture);
    MarkModified();
}

void TKVEditFrm::RenameBtnClick()
{
    TKVMat *mat = SelectedMat();
    if (!mat)
        return;
    TNameEdit dlg(this);
    dlg.Edit1->setText(mat->Name);
    if (ShowModal(&dlg) != mrOk)
        return;
    // An empty name is accepted as typed; the list row follows the mat's new name.
    mat->Name = dlg.Edit1->text();
    if (QListWidgetItem *item = TopicListbox->currentItem())
        item->setText(mat->Name);
    MarkModified();
}

void TKVEditFrm::MatIDClick()
{
    TKVMat *mat = SelectedMat();
    if (!mat)
        return;
    TInputBox box(this, rsMatIDCaption, QString::number(mat->Id), QString());
    if (ShowModal(&box) != mrOk)
        return;
    // Example: " 42 " becomes 42. Blank text or anything toInt rejects, such as "4x", leaves the
    // Id as it was. The Id is not checked against other mats' Ids.
    const QString answer = box.Edit->text().trimmed();
    if (answer.isEmpty())
        return;
    bool ok = false;
    const int32_t id = answer.toInt(&ok);
    if (!ok)
        return;
    mat->Id = id;
    MarkModified();
}

void TKVEditFrm::TopicHomeClick()
{
    SetMatHome(SelectedMat());
}

void TKVEditFrm::SetMatHome(TKVMat *mat)
{
    // A mat whose picture file is missing cannot get a start square, because the dialog needs the
    // picture to click on.
    if (!mat || !QFileInfo(mat->PicturePath()).isFile())
        return;
    // The robot image is passed to the dialog, which uses it to draw the start square.
    const QImage robot(FindShippedFile(ProgramFolder, QStringLiteral("bitmaps/kivotop.png")));
    TEditHomeFrm dlg(this, mat, -1, robot, TBuild::Editor);
    dlg.setWindowTitle(rsClickOnThePictureToSetTheStartSquare);
    if (dlg.Run() != mrOk)
        return;
    // The robot is placed at the mat's HomePos and Heading as they are after the dialog closes.
    PlaceRobot(mat->HomePos, mat->Heading);
    MarkModified();
}

// ---------------------------------------------------------------- views

void TKVEditFrm::btn3dClick(QAction *sender)
{
    TKVMat *mat = SelectedMat();
    // Clicking the view that is already shown, or clicking with no mat selected, changes nothing
    // but the tick.
    if (sender == m_viewTicked || !mat) {
        // The group keeps the view that is shown ticked.
        if (m_viewTicked)
            m_viewTicked->setChecked(true);
        return;
    }
    MouseMode = -1;
    // The ticked action decides which stored view is used: btnPlanview uses PlanView, and any
    // other sender uses PerspectiveView.
    m_viewTicked = sender;
    sender->setChecked(true);
    const TStoredView &view = sender == btnPlanview ? mat->PlanView : mat->PerspectiveView;
    // Begin and End bracket both moves so the scene is updated once; the frame is then requested
    // explicitly.
    SceneBase->BeginUpdate();
    GLCamera->SetPosition(Q3(view.CameraPosition));
    SceneBase->SetPosition(Q3(view.SceneBasePosition));
    SceneBase->EndUpdate();
    GLViewer->RequestFrame();
}

void TKVEditFrm::Perspective1Click(QAction *sender)
{
    TKVMat *mat = SelectedMat();
    if (!mat)
        return;
    // The current camera and scene-base positions are stored with W set to 1. Plan1 writes the
    // plan view and any other sender writes the perspective view.
    const TStoredView view{V4(GLCamera->Position()), V4(SceneBase->Position())};
    if (sender == Plan1)
        mat->PlanView = view;
    else
        mat->PerspectiveView = view;
    // The viewer rectangle is saved with the view, because the stored view goes with that
    // rectangle.
    mat->ViewRect = ViewerRect();
    MarkModified();
}

void TKVEditFrm::btnApplyToCurrentClick()
{
    TKVMat *mat = SelectedMat();
    if (!mat)
        return;
    // The camera is not moved here; the mat only stores the new views.
    MouseMode = -1;
    ApplyDefaultViewsTo(*mat, ViewerRect());
    MarkModified();
}

void TKVEditFrm::ApplyDefaultViews()
{
    if (!MatList)
        return;
    const TRectI rect = ViewerRect();
    // Null entries are skipped. Unlike the two buttons, this does not mark the list modified.
    for (const auto &m : *MatList)
        if (m)
            ApplyDefaultViewsTo(*m, rect);
}

void TKVEditFrm::btnApplyToAllClick()
{
    ApplyDefaultViews();
    MarkModified();
}

void TKVEditFrm::btnCopyViewSettingsClick()
{
    const TKVMat *mat = SelectedMat();
    if (!mat)
        return;
    QGuiApplication::clipboard()->setText(
        ViewSettingsText(mat->Cols, mat->Rows, V4(GLCamera->Position()), V4(SceneBase->Position())));
}

// ---------------------------------------------------------------- the grid

void TKVEditFrm::TopicGridClick()
{
    // Runs as the grid menu opens, so the tick always shows the selected mat's grid flag.
    if (const TKVMat *mat = SelectedMat())
        TopicGridVisible->setChecked(mat->GridVisible);
}

void TKVEditFrm::TopicGridVisibleClick(QAction *sender)
{
    TKVMat *mat = SelectedMat();
    if (!mat)
        return;
    SceneBase->BeginUpdate();
    // The grid flag belongs to the mat. The axes flag goes to the current activity when there is
    // one, and otherwise to the mat.
    if (sender == TopicGridVisible) {
        mat->GridVisible = !mat->GridVisible;
        TopicGridVisible->setChecked(mat->GridVisible);
        Grid->SetVisible(mat->GridVisible);
    } else {
        const bool shown = ShowAxes->isChecked();
        if (AxisLabels)
            AxisLabels->SetVisible(shown);
        if (TActivity *a = mat->CurrentActivity())
            a->ShowAxes = shown;
        else
            mat->ShowAxes = shown;
    }
    SceneBase->EndUpdate();
    GLViewer->RequestFrame();
    MarkModified();
}

void TKVEditFrm::GridPaletteChange(uint32_t colour)
{
    TKVMat *mat = SelectedMat();
    if (!mat)
        return;
    // The low byte goes to X, the next byte to Y and the third to Z; the top byte is ignored.
    // Example: 0x0000FF gives (1, 0, 0, 1).
    const TVector c(float(colour & 0xFF) / 255.0f, float((colour >> 8) & 0xFF) / 255.0f,
                    float((colour >> 16) & 0xFF) / 255.0f, 1.0f);
    mat->GridColour = c;
    SceneBase->BeginUpdate();
    Grid->LineColor = QVector4D(c.X, c.Y, c.Z, c.W);
    // StructureChanged makes the grid rebuild with its new line colour.
    Grid->StructureChanged();
    SceneBase->EndUpdate();
    GLViewer->RequestFrame();
    MarkModified();
}

// ---------------------------------------------------------------- connections

void TKVEditFrm::ConnectMatCommands()
{
    for (QAction *a : {TopicNew, NewMat1})
        connect(a, &QAction::triggered, this, &TKVEditFrm::TopicNewClick);
    connect(NewVornellMat, &QAction::triggered, this, &TKVEditFrm::NewVornellMatClick);
    for (QAction *a : {NewCollageMat, NewCollageMat1})
        connect(a, &QAction::triggered, this, &TKVEditFrm::actNewCollageExecute);
    connect(EditMatImage, &QAction::triggered, this, &TKVEditFrm::EditMatImageClick);
    connect(btnChangeImageFile, &QAction::triggered, this, &TKVEditFrm::btnChangeImageFileClick);
    connect(RenameBtn, &QAction::triggered, this, &TKVEditFrm::RenameBtnClick);
    connect(MatID, &QAction::triggered, this, &TKVEditFrm::MatIDClick);
    connect(TopicHome, &QAction::triggered, this, &TKVEditFrm::TopicHomeClick);
    // The perspective view starts ticked, so a first click on btn3d only keeps the tick.
    m_viewTicked = btn3d;
    // These lambdas pass the action itself, because each handler serves two actions and tells them
    // apart by the sender.
    connect(btn3d, &QAction::triggered, this, [this] { btn3dClick(btn3d); });
    connect(btnPlanview, &QAction::triggered, this, [this] { btn3dClick(btnPlanview); });
    connect(Perspective1, &QAction::triggered, this, [this] { Perspective1Click(Perspective1); });
    connect(Plan1, &QAction::triggered, this, [this] { Perspective1Click(Plan1); });
    connect(btnCopyViewSettings, &QAction::triggered, this, &TKVEditFrm::btnCopyViewSettingsClick);
    connect(btnApplyToCurrent, &QAction::triggered, this, &TKVEditFrm::btnApplyToCurrentClick);
    connect(btnApplyToAll, &QAction::triggered, this, &TKVEditFrm::btnApplyToAllClick);
    connect(TopicGridMenu, &QMenu::aboutToShow, this, &TKVEditFrm::TopicGridClick);
    connect(TopicGridVisible, &QAction::triggered, this, [this] { TopicGridVisibleClick(TopicGridVisible); });
    connect(ShowAxes, &QAction::triggered, this, [this] { TopicGridVisibleClick(ShowAxes); });
    // The palette is connected only when it exists.
    if (GridColours)
        connect(GridColours, &TColorPalette::Change, this, &TKVEditFrm::GridPaletteChange);
}
