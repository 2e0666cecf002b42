// Start-up and shutdown of the main window: folders, "Kivo.ini", the order
// of the start-up steps, the close question and what the close releases.

#include "simulator/uKVMain.h"
#include "common/dialogs/uSharedDialogs.h"

#include <QDialog>

#include "common/program/uButtonImages.h"

#include "platform/html/kivo_htmlview.h"
#include "common/strings/kv_StrConstants.h"
#include "platform/media/kivo_media.h"
#include "platform/scene/kivo_viewer.h"
#include "platform/system/kivo_inifile.h"
#include "platform/ui/kivo_ui.h"
#include "common/model/uFileUtils.h"
#include "simulator/uKVShell.h"
#include "common/program/UserNameUtils.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QStandardPaths>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>

#include <algorithm>

TKivoFrm *KivoFrm = nullptr;

TKivoFrm::TKivoFrm(const TKivoStartup &startup, QWidget *parent) : TBoardFrm(parent)
{
    ProgramFolder = AddTrailingBackslash(QDir::cleanPath(startup.ProgramFolder));
    BeginRobotRead(ProgramFolder);
    CommandLine = startup.Arguments;
    setObjectName(QStringLiteral("KivoFrm"));
    if (!KivoFrm)
        KivoFrm = this;
    CreateControls();
    FormCreate();
}

TKivoFrm::~TKivoFrm()
{
    // FormDestroy: the designer, the placed objects on screen, then what the
    // window owns.
    Designer = nullptr;
    KVDesignFrm.reset();
    DestroyScene();
    MatThumbnails->ForgetAll();
    MatList.reset();
    ColorScheme.reset();
    if (KivoFrm == this)
        KivoFrm = nullptr;
}

void TKivoFrm::FormCreate()
{
    // 1.
    DockWidth = 210;
    DockHeight = 300;
    CameraFitPending = true;
    MouseMode = -1;
    // 2. The named mutex of the original start-up was never tested by
    // anything; there is no single-instance logic, so there is none here.
    // 3. The status bar shows the hints (see event()).
    // 4.
    DefaultShell = true;
    ColorScheme = std::make_unique<TKVColorScheme>();
    // 5.
    HtmlFolder = FindShippedFile(ProgramFolder, QStringLiteral("HTML")) + QLatin1Char('/');
    TextureFolder = FindShippedFile(ProgramFolder, QStringLiteral("Texture")) + QLatin1Char('/');
    MatsFolder = FindShippedFile(ProgramFolder, QStringLiteral("mats")) + QLatin1Char('/');
    AudioFolder = FindShippedFile(ProgramFolder, QStringLiteral("audio")) + QLatin1Char('/');
    // 6.
    LoadDefaultMats();
    // 7.
    InitFolders();
    BeginFirstMatPictureRead();
    // 8.
    UpdateCaption();
    // 9. and 10.
    CreateScene();
    // The listed mats' thumbnails are made once the first frame is on
    // screen.
    connect(GLViewer, &kscene::SceneViewer::frameSwapped, MatThumbnails.get(), &TMatThumbnails::Start,
            Qt::SingleShotConnection);
    BuildLabelMaterials();
    LoadRobotModel();
    BuildObjectLibrary();
    FillLibraryList(0);
    FillLibraryCategories();
    MakePickBox();
    ConnectViewControls();
    // 11.
    for (QAction *a : {ExecuteBtn, FlipBtn, StopBtn, EditBtn, DeleteBtn, InsertBtn})
        a->setEnabled(false);
    ClearListBtn->setEnabled(false);
    Execute2btn->setEnabled(false);
    ActInfoBtn->setVisible(false);
    IndexTB->setVisible(false);
    Speed = 10.0f;
    TurnSpeed = 10 * Speed;
    LoadMRU();
    PauseTime = 1.0f;
    // 12.
    resizeDocks({InfoDP, IndexDP}, {DockWidth, DockWidth}, Qt::Horizontal);
    resizeDocks({InfoDP}, {DockHeight}, Qt::Vertical);
    resizeDocks({NavDP, CommandDP}, {210, 210}, Qt::Horizontal);
    LibListBox->setVisible(false);
    UserListbox->setVisible(false);
    // 13. The hand cursors, the list's drawing and the drag and drop.
    ConnectLibraryPanel();
    // 14.
    FileSaveBtn->setEnabled(false);
    InitHelp();
    CmdPrintBtn->setEnabled(false);
    // 15.
    if (!LoadSettings())
        SetDefaultBounds();
    // 16.
    ShowIndexTab(0);
    // 17.
    const QString shippedExtra = ShippedExtraMatList();
    if (QFile::exists(shippedExtra))
        LoadExtraMatList(shippedExtra, true);
    if (QFile::exists(CommonFolder + ExtraMatsFile))
        LoadExtraMatList(CommonFolder + ExtraMatsFile, false);
    // 18.
    CurrentMatId = -1;
    SelectMat(FirstMatId);
    ShowUserMatsTab();
    // 19.
    HomeBtn->setEnabled(false);
    LoadCaptions();
    ConnectRunControls();
    ConnectHelpMenu();
    ConnectShellButtons();
    ConnectPrintMenu();
    // 20.
    const QString printPage = FindShippedFile(ProgramFolder, QStringLiteral("html/print.html"));
    if (QFile::exists(printPage))
        PrintEWB->Navigate(printPage);
    // 21.
    RotateBtn->setVisible(ProjectorMode);
    PanBtn->setVisible(ProjectorMode);
    PRSeparator->setVisible(ProjectorMode);
    if (ProjectorMode) {
        centralWidget()->setToolTip(rsUseTheMouseToRotateOrPanTheView);
        centralWidget()->setStatusTip(rsUseTheMouseToRotateOrPanTheView);
        PanBtn->setToolTip(rsUseTheMouseToPanThe3dView);
        PanBtn->setStatusTip(rsUseTheMouseToPanThe3dView);
        RotateBtn->setToolTip(rsUseTheMouseToRotateThe3dView);
        RotateBtn->setStatusTip(rsUseTheMouseToRotateThe3dView);
    } else {
        centralWidget()->setToolTip(rsLeftMouseButtonToRotateRightMouseButtonToPanMo);
        centralWidget()->setStatusTip(rsLeftMouseButtonToRotateRightMouseButtonToPanMo);
    }
    // 22. The media player is made when a sound is first played; the dialog
    // filter is rsWorkFileFilter.
    KivoReset->setEnabled(false);
    // 23. What the import has to say waits for the window: no box stands
    // over the splash, holding the start up.
    try {
        m_startMessages << ImportShellFiles();
    } catch (const std::exception &e) {
        m_startMessages << QString::fromUtf8(e.what());
    }
    // 24.
    if (Speed < 2.0f)
        Speed = 2.0f;
    TurnSpeed = 10 * Speed;
    // 25.
    BuildAppearanceMenu();
    // 26. All arguments joined with single blanks name a work file; a file
    // that cannot be read is told with the import's messages, once the
    // window is up.
    const QString workFile = CommandLine.join(QLatin1Char(' '));
    if (!workFile.isEmpty() && QFileInfo(workFile).isFile()) {
        try {
            OpenWorkFile(workFile);
        } catch (const std::exception &e) {
            m_startMessages << FileErrorText(e, workFile);
            MouseMode = 0;
        }
    }
    // 27. The marker group follows the markers button (uKVMain_Scene.cpp).
    btnMarkerClick();
    // The right dock shares its height out by what the panels hold: the
    // index panel is measured again now that the start-up has settled
    // which of its lists show (a size taken earlier still counts them all).
    IndexDP->widget()->updateGeometry();
}

void TKivoFrm::InitFolders()
{
    // 1.
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty())
        documents = QDir::homePath();
    documents = QDir::cleanPath(documents);
    UserFolder = documents + QLatin1Char('/') + rsUserSubFolder + QLatin1Char('/');
    DocTextureFolder = documents + QStringLiteral("/kivo/texture/");
    DocKivoFolder = documents + QStringLiteral("/kivo/");
    TempPicture = documents + QStringLiteral("/kivotemp.png");
    ExtraMatsFile = rsExtraMatsKvm;
    NamePrompt = 0;
    // 2.
    CommonFolder = CommonDataFolder(QString());
    // 3.
    ReadIni();
    // 4.
    if (NamePrompt == 0)
        PrintUserName = CurrentUserName();
    // 5. and 6. Failures to make a folder are not reported.
    CommonFolder = MakeCommonFolders(CommonFolder);
    QDir().mkpath(UserFolder.chopped(1));
    QDir().mkpath(UserFolder + QStringLiteral("mats"));
    QDir().mkpath(UserFolder + QStringLiteral("texture"));
    QDir().mkpath(UserFolder + QStringLiteral("gallery"));
    // Pages and their pictures come only from the program's own folders, the
    // user's mats and the print picture.
    THtmlView::SetAllowedLocations({ProgramFolder, CommonFolder, UserFolder + QStringLiteral("mats"), TempPicture});
}

void TKivoFrm::ReadIni()
{
    const QString iniPath = FindShippedFile(ProgramFolder, QStringLiteral("Kivo.ini"));
    if (!QFileInfo(iniPath).isFile())
        return;
    const TIniFile ini(iniPath);
    const QString userDir = ini.ReadString(QStringLiteral("userdir"), QStringLiteral("dir"), QString());
    if (!userDir.isEmpty())
        WorkFolder = userDir;
    const bool showSteps = ini.ReadInteger(QStringLiteral("options"), QStringLiteral("showstep"), 1) == 1;
    StepBtn->setVisible(showSteps);
    Steps1->setVisible(showSteps);
    NamePrompt = ini.ReadInteger(QStringLiteral("printing"), QStringLiteral("nameprompt"), 0);
    btnMarker->setChecked(ini.ReadInteger(QStringLiteral("options"), QStringLiteral("showmarkers"), 1) == 1);
    const QString dataDir = ini.ReadString(QStringLiteral("programdata"), QStringLiteral("dir"), QString());
    if (!dataDir.isEmpty())
        CommonFolder = CommonDataFolder(dataDir);
    const QString extra = ini.ReadString(QStringLiteral("ExtraMats"), QStringLiteral("filename"), QString());
    if (!extra.isEmpty())
        ExtraMatsFile = ExtraMatsName(extra);
    ProjectorMode = ini.ReadInteger(QStringLiteral("projector"), QStringLiteral("buttons"), 0) > 0;
    DockHeight = ini.ReadInteger(QStringLiteral("defsize"), QStringLiteral("height"), 300);
    DockWidth = ini.ReadInteger(QStringLiteral("defsize"), QStringLiteral("width"), 225);
}

bool TKivoFrm::FormCloseQuery()
{
    bool close = false;
    if (Designer && Designer->HasUnsavedWork()) {
        bool saveFile = false;
        const int r = ShowExitDialog(FileState == 1 || FileState == 3, saveFile);
        if (r == mrYes)
            close = !saveFile || Save1Click();
        else
            close = r == mrNo;
    } else if (FileState == 1 || FileState == 3) {
        const int r = MessageDlg(rsDoYouWantToSaveYourWork, TMsgDlgType::mtInformation, mbYesNoCancel, this);
        // A Save-as that the user cancels keeps the window open: the work
        // would otherwise be lost without having been saved.
        if (r == mrYes)
            close = Save1Click();
        else
            close = r == mrNo;
    } else {
        close = MessageDlg(rsExitProgram, TMsgDlgType::mtConfirmation, mbYesNo, this) == mrYes;
    }
    if (close && MediaState != 0) {
        if (m_player)
            m_player->Stop();
        MediaState = 0;
    }
    return close;
}

void TKivoFrm::FormClose()
{
    // Also takes the reward picture, a window of its own, off the screen.
    HideReward();
    StopAnimation();
    SaveMRU();
    // Writes the settings file, the recent files with it; a failure is told.
    SaveSettings();
    QFile::remove(TempPicture);
}

void TKivoFrm::showEvent(QShowEvent *event)
{
    TBoardFrm::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    // The window is laid out: an activity panel kept for the layout goes.
    if (m_hideInfoOnShow) {
        m_hideInfoOnShow = false;
        InfoDP->setVisible(false);
    }
    if (OnFirstShow)
        OnFirstShow();
    // FormShow: the main block's splash window goes when the window shows.
    QApplication::restoreOverrideCursor();
    // The start-up's messages once the window is on the screen.
    if (!m_startMessages.isEmpty() && windowHandle())
        windowHandle()->installEventFilter(this);
    if (showinfo) {
        WhatsNewPending = true;
        Timer1->setInterval(100);
        Timer1->start();
    }
}

bool TKivoFrm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == windowHandle() && event->type() == QEvent::Expose && windowHandle()->isExposed()) {
        windowHandle()->removeEventFilter(this);
        QTimer::singleShot(0, this, [this] {
            if (m_startMessages.isEmpty())
                return;
            const QString text = m_startMessages.join(QStringLiteral("\n\n"));
            m_startMessages.clear();
            MessageDlg(text, TMsgDlgType::mtError, mbOK, this);
        });
    }
    return TBoardFrm::eventFilter(watched, event);
}

void TKivoFrm::resizeEvent(QResizeEvent *event)
{
    TBoardFrm::resizeEvent(event);
    FormResize();
}

void TKivoFrm::Exit1Click()
{
    close();
}

void TKivoFrm::Timer1Timer()
{
    if (WhatsNewPending) {
        WhatsNewPending = false;
        Timer1->stop();
        Timer1->setInterval(1500);
        ShowWhatsNew();
        return;
    }
    Timer1->stop();
    HideReward();
}

void TKivoFrm::FreeBtnClick(QAction *sender)
{
    if (!sender || (sender->isChecked() && sender->property("wasChecked").toBool()))
        return;
    for (QAction *a : {FreeBtn, PerpBtn, ViewBtn}) {
        a->setChecked(a == sender);
        a->setProperty("wasChecked", a == sender);
    }
    ApplyView();
}

void TKivoFrm::IndexBtnClick()
{
    IndexDP->show();
    IndexTB->hide();
}

void TKivoFrm::ActInfoBtnClick()
{
    InfoDP->show();
    ActInfoBtn->setVisible(false);
}

void TKivoFrm::SetActivityPanelVisible(bool visible)
{
    // A dock panel hidden before its window was ever laid out comes back
    // at its smallest height: it took no part in the layout that spread
    // the right dock's height over the panels.
    if (!m_shown) {
        m_hideInfoOnShow = !visible;
        InfoDP->setVisible(true);
        return;
    }
    InfoDP->setVisible(visible);
}

void TKivoFrm::InfoDPClose(QDockWidget *panel)
{
    if (panel == InfoDP)
        ActInfoBtn->setVisible(true);
    else if (panel == IndexDP)
        IndexTB->setVisible(true);
}

TMediaPlayer *TKivoFrm::MediaPlayer()
{
    if (!m_player)
        m_player = CreateMediaPlayer();
    return m_player.get();
}

void TKivoFrm::FillCommandList()
{
    const TKVMat *mat = CurrentMat();
    std::vector<TCommandCode> codes;
    if (mat) {
        codes.reserve(size_t(std::max(mat->CommandCount(), 0)));
        for (int32_t i = 0; i < mat->CommandCount(); ++i)
            codes.push_back(mat->GetCommand(i)->Code);
    }
    Listbox->SetLines(std::move(codes));
    if (Listbox->count() > 0)
        Listbox->setCurrentRow(0);
}

void TKivoFrm::NextActClick()
{
    ActivityButtonClick(NextAct);
}

void TKivoFrm::PrevActClick()
{
    ActivityButtonClick(PrevAct);
}

void TKivoFrm::ResetActClick()
{
    ActivityButtonClick(ResetAct);
}

// The three activity buttons: the next or previous activity, or back to
// the mat itself; the index never leaves -1 .. ActivityCount - 1.
void TKivoFrm::ActivityButtonClick(const QAction *sender)
{
    TKVMat *mat = CurrentMat();
    if (!mat)
        return;
    const int32_t i = mat->ActivityIndex;
    const int32_t last = mat->ActivityCount() - 1;
    int32_t j = -1;
    if (sender == NextAct)
        j = last > i ? i + 1 : i;
    else if (sender == PrevAct)
        j = i > -1 ? i - 1 : i;
    if (j != i) {
        mat->ActivityIndex = j;
        LoadActivityScene(mat);
        BuildSceneObjects(mat);
        ResetRun();
    }
    UpdateActivityButtons(mat);
    if (MediaState != 0) {
        if (m_player)
            m_player->Stop();
        MediaState = 0;
    }
}
