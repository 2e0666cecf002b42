// Start-up and shutdown of the editor's window: folders, "Kivo.ini" and the
// editor mode, the order of the start-up steps, the start-up prompt, the
// close question, the keys and help.

#include "editor/uKVEditMain.h"
#include "common/dialogs/uSharedDialogs.h"

#include "platform/help/kivo_help.h"
#include "common/strings/kv_StrConstants.h"
#include "platform/system/kivo_inifile.h"
#include "common/program/uButtonImages.h"
#include "common/model/uFileUtils.h"
#include "editor/uIntro.h"
#include "editor/uSoundRecord.h"
#include "platform/ui/kivo_ui.h"

#include "platform/scene/kivo_scene.h"
#include "platform/scene/kivo_viewer.h"

#include <QAction>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QShortcut>
#include <QTimer>
#include <QToolBar>

TKVEditFrm::TKVEditFrm(const QString &programFolder, QWidget *parent) : TBoardFrm(parent)
{
    ProgramFolder = AddTrailingBackslash(QDir::cleanPath(programFolder));
    BeginRobotRead(ProgramFolder);
    setObjectName(QStringLiteral("KVEditFrm"));
    CreateControls();
    FormCreate();
}

TKVEditFrm::~TKVEditFrm()
{
    // FormDestroy: the placed objects on screen, the mats and the library,
    // then the settings.
    if (Timer1)
        Timer1->stop();
    // The mat list goes after the board: nothing it says then may reach it.
    if (TopicListbox)
        TopicListbox->blockSignals(true);
    DestroyBoardScene();
    MatList.reset();
    // A window that was closed wrote them then; one destroyed without a
    // close writes them now.
    if (!m_closing)
        SaveSettings();
}

uint8_t TKVEditFrm::ModeOfShowMenu(int showMenu)
{
    if (showMenu == 0)
        return 0;
    return showMenu <= 1 ? 1 : 2;
}

void TKVEditFrm::FormCreate()
{
    // 1.
    MouseMode = -1;
    // 2. The named mutex was never tested by anything: a second editor
    // starts normally, so there is nothing to make.
    // 3.
    MatsFolder = FindShippedFile(ProgramFolder, QStringLiteral("mats")) + QLatin1Char('/');
    AudioFolder = FindShippedFile(ProgramFolder, QStringLiteral("audio")) + QLatin1Char('/');
    TextureFolder = FindShippedFile(ProgramFolder, QStringLiteral("texture")) + QLatin1Char('/');
    UserFolder.clear();
    // 4. The viewer fills the space between the docks (the central widget);
    // the status bar shows the hints (AppHint).
    CreateBoardScene();
    GLViewer->setToolTip(rsLeftMouseButtonToRotateRightMouseButtonToPanMo);
    GLViewer->setStatusTip(rsLeftMouseButtonToRotateRightMouseButtonToPanMo);
    connect(GLViewer, &kscene::SceneViewer::Clicked, this, &TKVEditFrm::GLViewerClick);
    GLViewer->installEventFilter(this);
    ConnectViewerMouse();
    // 5.
    LoadCaptions();
    LoadRobotModel();
    BuildLabelMaterials();
    InitFolders();
    // Takes that a recording left when its editor stopped without closing
    // the dialog (a crash).
    for (TMatKind kind : {mkBuiltIn, mkCommon})
        RemoveStaleTakes(AudioFolderOfKind(kind));
    // 6.
    BuildObjectLibrary();
    FillLibraryList(0);
    FillLibraryCategories();
    // 7. The hand cursors, the list's drawing and the drag and drop.
    ConnectLibraryPanel();
    // 8.
    MakePickBox();
    ConnectObjectToolbar();
    // 9.
    MatList = std::make_unique<TMatList>();
    MatSound->setEnabled(false);
    // 10. A current file that cannot be read is reported with its name and
    // the empty board shown; the file itself is left alone until a save,
    // which keeps it aside first.
    bool shown = false;
    if (QFileInfo(MatFileName).isFile()) {
        try {
            LoadMatFile(MatFileName);
        } catch (const std::exception &e) {
            StartupError = FileErrorText(e, MatFileName);
            UnreadableMatFile = QFileInfo(MatFileName).absoluteFilePath();
        }
        shown = !MatList->empty();
    }
    if (!shown)
        ShowEmptyBoard(5, 5, true);
    // 11.
    UpdateButtons();
    // 12.
    if (!LoadSettings())
        SetDefaultBounds();
    // 13. The mats panel first in the left dock, a third of the window
    // high; the object library half of it.
    resizeDocks({MatDP, ThreeDP}, {LeftDockWanted, LeftDockWidth}, Qt::Horizontal);
    resizeDocks({MatDP, ThreeDP}, {height() / 3, height() / 2}, Qt::Vertical);
    // 14. The media player is made when a sound is first played (MediaPlayer()).
    // 15.
    BuildAppearanceMenu();
    // 16.
    SetCommandEnabled(NewCollageMat, EditorMode == 0);
    UpdateCaption();
}

void TKVEditFrm::InitFolders()
{
    // 1.
    ExtraMatsFile = rsExtraMatsKvm;
    // 2. and 3.
    QString dataDir;
    int showMenu = 0;
    const QString iniPath = FindShippedFile(ProgramFolder, QStringLiteral("Kivo.ini"));
    if (QFileInfo(iniPath).isFile()) {
        const TIniFile ini(iniPath);
        dataDir = ini.ReadString(QStringLiteral("programdata"), QStringLiteral("dir"), QString());
        const QString extra = ini.ReadString(QStringLiteral("ExtraMats"), QStringLiteral("filename"), QString());
        if (!extra.isEmpty())
            ExtraMatsFile = ExtraMatsName(extra);
        // A value that is not a number gives 0.
        showMenu = ini.ReadInteger(QStringLiteral("filemenu"), QStringLiteral("showmenu"), 0);
    }
    CommonFolder = CommonDataFolder(dataDir);
    // 4.
    CommonFolder = MakeCommonFolders(CommonFolder);
    // 5.
    EditorMode = ModeOfShowMenu(showMenu);
    switch (EditorMode) {
    case 0:
        HideModeZeroItems();
        MatFileName = CommonFolder + ExtraMatsFile;
        break;
    case 1:
        MatFileName = FindShippedFile(MatsFolder, QStringLiteral("default.kvm"));
        break;
    default:
        MatFileName = FindShippedFile(MatsFolder, rsKV4ExtraMatsEnKvm);
        break;
    }
    // 6.
    LeftDockWanted = EditorMode != 0 ? LeftDockWideWidth : LeftDockWidth;
}

void TKVEditFrm::HideModeZeroItems()
{
    for (QAction *a : {Openfile1, Save1, Saveas1, sep1, ImportMat, MatID, MatIDLabelAction, btnCopyViewSettings,
                       btnApplyToCurrent, btnApplyToAll, btnChangeImageFile, NewVornellMat})
        a->setVisible(false);
    Openfile1->setShortcut(QKeySequence());
    // Save keeps its key while its menu item is hidden.
    auto *save = new QShortcut(Save1->shortcut(), this);
    save->setObjectName(QStringLiteral("Save1Shortcut"));
    connect(save, &QShortcut::activated, this, [this] { SaveBtnClick(); });
}

void TKVEditFrm::LoadRobotModel()
{
    LoadBoardRobot(ProgramFolder, 0.9f);
}

void TKVEditFrm::showEvent(QShowEvent *event)
{
    TBoardFrm::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    FormShow();
}

void TKVEditFrm::FormShow()
{
    // 1.
    QApplication::restoreOverrideCursor();
    // 2. The current file that could not be read is reported once the
    // window is there, and the start-up prompt comes only after that box,
    // never over it.
    const bool prompt = !ShowInfo && EditorMode == 0;
    Timer1->setInterval(100);
    if (!StartupError.isEmpty())
        QTimer::singleShot(0, this, [this, prompt] {
            MessageDlg(StartupError, TMsgDlgType::mtError, mbOK, this);
            if (prompt)
                Timer1->start();
        });
    else if (prompt)
        Timer1->start();
    // The panel sizes once the window has its size.
    resizeDocks({MatDP, ThreeDP}, {LeftDockWanted, LeftDockWidth}, Qt::Horizontal);
    resizeDocks({MatDP, ThreeDP}, {height() / 3, height() / 2}, Qt::Vertical);
    // 3.
    InitHelp();
    UpdateCaption();
    // 4.
    if (TopicListbox->count() > 0) {
        SelectMatRow(0);
    }
}

void TKVEditFrm::Timer1Timer()
{
    Timer1->stop();
    TIntroFrm dlg(this, ProgramFolder);
    const int r = ShowModal(&dlg);
    ShowInfo = dlg.NoShowChk->isChecked();
    // After Yes a new picture mat (item 0) or collage mat (item 1) is
    // started; both come with the mat commands.
    if (r == mrOk) {
        QAction *start = dlg.MatItem() == 1 ? NewCollageMat : TopicNew;
        if (start->isEnabled())
            start->trigger();
    }
}

bool TKVEditFrm::FormCloseQuery()
{
    if (Modified) {
        const int r = MessageDlg(rsTheCurrentFileHasChangesDoYouWantToSaveTheChan, TMsgDlgType::mtConfirmation,
                                 mbYesNoCancel, this);
        if (r == mrYes)
            return SaveBtnClick();
        return r == mrNo;
    }
    return MessageDlg(rsCloseProgram, TMsgDlgType::mtConfirmation, mbYesNo, this) == mrYes;
}

void TKVEditFrm::FormClose()
{
    Timer1->stop();
    // Written at the close, so a failure is told while the window is there.
    SaveSettings();
    // The help window goes with the main window.
    if (QWidget *help = THelpRouter::Instance().Window())
        help->close();
}

void TKVEditFrm::Exit1Click()
{
    close();
}

void TKVEditFrm::GLViewerClick()
{
    GLViewer->setFocus();
}

bool TKVEditFrm::eventFilter(QObject *watched, QEvent *event)
{
    // The activity row under a press, before the press selects another.
    if (event->type() == QEvent::MouseButtonPress && ActivityLB && watched == ActivityLB->viewport())
        m_activityPressRow = ActivityLB->currentRow();
    // Key preview: the window sees Delete and F1 before its controls.
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_F1) {
            ShowHelpTopic(QStringLiteral("screen"));
            return true;
        }
        if (key->key() == Qt::Key_Delete && watched == TopicListbox) {
            if (SelectedMat())
                DeleteMat();
            return true;
        }
        if (key->key() == Qt::Key_Delete && watched == GLViewer) {
            if (ObjectHeld || HeldObject)
                DeleteObjBtnClick();
            return true;
        }
    }
    return TBoardFrm::eventFilter(watched, event);
}

void TKVEditFrm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1) {
        ShowHelpTopic(QStringLiteral("screen"));
        event->accept();
        return;
    }
    TBoardFrm::keyPressEvent(event);
}

// ---------------------------------------------------------------- help

void TKVEditFrm::InitHelp()
{
    const bool available = SetUpHelp(ProgramFolder + QStringLiteral("Help/KVEditor.chm"));
    Index1->setEnabled(available);
    Contents1->setEnabled(available);
}

void TKVEditFrm::Index1Click(QAction *sender)
{
    if (sender == Contents1)
        THelpRouter::Instance().ShowContents();
    else
        THelpRouter::Instance().ShowIndex();
}

void TKVEditFrm::About1Click()
{
    ShowAbout(ProgramFolder);
}

void TKVEditFrm::OpenGL1Click()
{
    ShowOpenGLInformation();
}

// ---------------------------------------------------------------- states

TKVMat *TKVEditFrm::SelectedMat() const
{
    const int i = TopicListbox ? TopicListbox->currentRow() : -1;
    if (i < 0 || !MatList || i >= int(MatList->size()) || !TopicListbox->currentItem() ||
        !TopicListbox->currentItem()->isSelected())
        return nullptr;
    return (*MatList)[size_t(i)].get();
}

void TKVEditFrm::UpdateButtons()
{
    const int rows = TopicListbox->count();
    const bool selected = rows > 0 && TopicListbox->currentRow() >= 0 && TopicListbox->currentItem() &&
                          TopicListbox->currentItem()->isSelected();
    const int i = selected ? TopicListbox->currentRow() : -1;
    const int r = ActivityLB->currentRow();
    // "Mat ID" and "Change image file" act on the selected mat, so they are
    // off while no mat is selected, like the others that do.
    for (QAction *a : {TopicGrid, ViewDefaults1, NewAct1, DeleteMat2, DeleteMatBtn, RenameBtn, DeleteMat1, MatID,
                       btnChangeImageFile})
        SetCommandEnabled(a, selected);
    const TKVMat *mat = SelectedMat();
    SetCommandEnabled(TopicHome, selected && r < 1 && mat && mat->Id != 13 && mat->Id != 14);
    SetCommandEnabled(matMoveUpBtn, i >= 1);
    SetCommandEnabled(matMoveDnBtn, i >= 0 && i < rows - 1);
    SaveBtn->setEnabled(Modified);
    Save1->setEnabled(Saveas1->isEnabled());
    UpdateActivityButtons();
}

void TKVEditFrm::UpdateCaption()
{
    setWindowTitle(rsKivoMatEditor + (Modified ? QStringLiteral(" - *") : QStringLiteral(" - ")) + MatFileName);
}

void TKVEditFrm::MarkModified()
{
    Modified = true;
    UpdateButtons();
    UpdateCaption();
}

void TKVEditFrm::ResetPickState()
{
    ObjectHeld = false;
    DeleteObjBtn->setEnabled(false);
    RotateObjBtn->setEnabled(false);
    FlipBtn->setEnabled(false);
}

// ---------------------------------------------------------------- the board

void TKVEditFrm::SelectMatRow(int row)
{
    {
        const QSignalBlocker block(TopicListbox);
        TopicListbox->setCurrentRow(row);
    }
    TopicListboxClick();
}

void TKVEditFrm::TopicListboxClick()
{
    TKVMat *mat = SelectedMat();
    if (!mat)
        return;
    MouseMode = -1;
    ShowMat(mat);
    FillActivityList(mat);
    if (ActivityLB->count() > 0)
        SelectActivityRow(0);
    ShowActivity(mat, ActivityLB->currentRow() - 1);
    UpdateButtons();
    SetCommandEnabled(MatSound, true);
    MatIDLabel->setText(QString::asprintf(rsMatIDN.toUtf8().constData(), int(mat->Id)));
}

void TKVEditFrm::ShowMat(TKVMat *mat)
{
    if (mat)
        ShowMat(mat, ReadMatPicture(mat->PicturePath()));
}

void TKVEditFrm::ShowMat(TKVMat *mat, const QImage &picture)
{
    if (!mat)
        return;
    // 1. The picture cut into the squares' materials. A picture that is
    // missing or cannot be read leaves no material of the mat shown before:
    // the board is plain.
    BuildSquareMaterials(picture, picture.isNull() ? nullptr : mat);
    // 2. The board, in the mat's perspective view as stored.
    BuildBoard(mat, true);
    if (MatLib->Count() <= 1)
        BoardBase->SetParts(kscene::Cube::AllParts);
    GLCamera->SetPosition(mat->PerspectiveView.CameraPosition.X, mat->PerspectiveView.CameraPosition.Y,
                          mat->PerspectiveView.CameraPosition.Z);
    SceneBase->SetPosition(mat->PerspectiveView.SceneBasePosition.X, mat->PerspectiveView.SceneBasePosition.Y,
                           mat->PerspectiveView.SceneBasePosition.Z);
    m_cameraPlaced = true;
    // 3. and 4.
    mat->ActivityIndex = -1;
    PlaceRobot(mat->HomePos, mat->Heading);
    // 5. The mat's own placed objects; no markers.
    BuildSceneObjects(mat);
    BuildMarkers(mat, nullptr);
    // 6.
    Grid->SetVisible(mat->GridVisible);
    Grid->LineColor = QVector4D(mat->GridColour.X, mat->GridColour.Y, mat->GridColour.Z, mat->GridColour.W);
    if (AxisLabels)
        AxisLabels->SetVisible(mat->ShowAxes);
    TopicGridVisible->setChecked(mat->GridVisible);
    ShowAxes->setChecked(mat->ShowAxes);
    GLViewer->RequestFrame();
}

void TKVEditFrm::ShowEmptyBoard(int32_t cols, int32_t rows, bool gridVisible)
{
    TKVMat board;
    board.Cols = cols;
    board.Rows = rows;
    board.GridVisible = gridVisible;
    board.GridColour = TVector(1, 1, 1, 1);
    // Seen from above and in front, the whole board in view.
    board.PerspectiveView.CameraPosition = TVector(0, 80, 86, 1);
    // The tiles refer to no texture: the board is plain, the top of the
    // base board showing. The camera stays where it is, except before
    // anything was shown.
    BuildSquareMaterials(QImage(), nullptr);
    BuildBoard(&board, m_cameraPlaced);
    BoardBase->SetParts(kscene::Cube::AllParts);
    m_cameraPlaced = true;
    if (ExtraDC)
        ExtraDC->DeleteChildren();
    if (MarkerDC)
        MarkerDC->DeleteChildren();
    PlaceRobot(TVector(0, 0, 0, 0), 0);
}

void TKVEditFrm::ShowNoMat()
{
    PickObject(nullptr);
    ShowEmptyBoard(5, 5, true);
    FillActivityList(nullptr);
    TaskListbox->clear();
    ActivityMemo->clear();
    if (SoundLabel)
        SoundLabel->clear();
    MatIDLabel->setText(QStringLiteral(" "));
}

void TKVEditFrm::matMoveUpBtnClick(QAction *sender)
{
    const int i = SelectedMat() ? TopicListbox->currentRow() : -1;
    const int last = TopicListbox->count() - 1;
    const int j = sender == matMoveUpBtn ? i - 1 : i + 1;
    if (i < 0 || j < 0 || j > last)
        return;
    std::swap((*MatList)[size_t(i)], (*MatList)[size_t(j)]);
    FillTopicListbox();
    SelectMatRow(j);
    MarkModified();
}

void TKVEditFrm::DeleteMat()
{
    if (!SelectedMat())
        return;
    const int i = TopicListbox->currentRow();
    if (MessageDlg(rsDeleteMat, TMsgDlgType::mtConfirmation, mbYesNo, this) != mrYes)
        return;
    // The placed objects on screen refer to the mat's objects: they go first.
    PickObject(nullptr);
    if (ExtraDC)
        ExtraDC->DeleteChildren();
    MatList->erase(MatList->begin() + i);
    FillTopicListbox();
    if (TopicListbox->count() > 0) {
        SelectMatRow(i > 0 ? i - 1 : 0);
    } else {
        // The board keeps no texture of the deleted mat.
        ShowNoMat();
    }
    MarkModified();
}
