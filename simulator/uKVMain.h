#pragma once
// The simulator's main window.
//
// Its routines are split by concern: uKVMain.cpp (start-up, folders,
// "Kivo.ini", close), uKVMain_Controls.cpp (menus, toolbars, panels and their
// captions), uKVMain_Files.cpp (mat lists, the work file, the File menu),
// uKVMain_Pages.cpp (index and activity pages), uKVMain_Scene.cpp (the mat
// scene) and uKVMain_Robot.cpp (the robot model and its shell).

#include "common/program/NFListbox.h"
#include "simulator/uKVCommandList.h"
#include "common/board/uBoardFrm.h"
#include "designers/shelldesigner/uKVDesignerHost.h"
#include "common/model/uKVCommands.h"
#include "common/model/uFileUtils.h"
#include "simulator/uMatThumbnails.h"

#include <QDialog>
#include <QHash>
#include <QPixmap>
#include <QPointer>
#include <functional>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QActionGroup;
class QComboBox;
class QPainter;
class QDockWidget;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QTimer;
class QToolBar;
class QToolButton;
class QWidget;
class THtmlView;
class TWrapBar;
class TMediaPlayer;
class TKVColorScheme;
class TSplashFrm;
class TButtonImages;


#include "simulator/run/uKVRunPose.h"
#include "simulator/run/uKVRunState.h"

// Where the window finds its files.
struct TKivoStartup {
    QString ProgramFolder;  // the folder of the program and its shipped files
    QStringList Arguments;  // the command line without the program name
};

class TKivoFrm : public TBoardFrm {
    Q_OBJECT
public:
    explicit TKivoFrm(const TKivoStartup &startup, QWidget *parent = nullptr);
    ~TKivoFrm() override;

    // ---- Fields the simulator's routines share (start values as set up).
    // The run of the command list; the list box shows its counter.
    TRunState Run;
    TRunPose RunPose;
    float Speed = 10.0f;
    float TurnSpeed = 100.0f;
    QString TextureFolder;
    QString HtmlFolder;
    QString IndexPage;
    int32_t CurrentMatId = -1;
    uint8_t FileState = 0;
    QString WorkFileName;
    // The work file as this window last read or saved it.
    TFileStamp WorkFileStamp;
    QString ExtraMatsFile;
    float PauseTime = 1.0f;
    TVector HeldObjectStart;
    bool ObjectHeld = false;
    QString PrintUserName;
    QString WorkFolder;
    bool cmdNoWarning = false;
    bool DefaultShell = true;
    std::unique_ptr<TKVColorScheme> ColorScheme;
    bool CameraFitPending = true;
    QString TempPicture;
    uint8_t MediaState = 0;
    bool ProjectorMode = false;
    int32_t DockHeight = 300;
    int32_t DockWidth = 210;
    bool showinfo = false;
    bool WhatsNewPending = false;
    int32_t IndexTab = 0;
    uint32_t ViewBackground = 0;

    QString ProgramFolder; // with a trailing "/"
    // Called once when the window is first shown (the splash goes then).
    std::function<void()> OnFirstShow;
    QStringList CommandLine;
    // The shell designer: made at its first use and kept for the whole run,
    // so it keeps the user's work between uses. Tests may put their own.
    IKivoDesigner *Designer = nullptr;
    std::unique_ptr<QDialog> KVDesignFrm;
    void CreateDesigner();

    // ---- Start-up and shutdown.
    void FormCreate();
    void InitFolders();
    // The close question; True when the window may close.
    bool FormCloseQuery() override;
    void FormClose() override;
    QLabel *HintLabel() const override { return StatusLabel; }
    void Exit1Click();
    void FreeBtnClick(QAction *sender);
    void IndexBtnClick();
    void ActInfoBtnClick();
    void InfoDPClose(QDockWidget *panel);
    // Shows or hides the activity panel. Before the window is first shown
    // the panel stays in the layout and is hidden once the window is laid
    // out, so that when it comes back it has the height it starts with.
    void SetActivityPanelVisible(bool visible);

    // ---- Mat lists and the work file.
    void LoadDefaultMats();
    void LoadMatList(const QString &fileName);
    void LoadExtraMatList(const QString &fileName, bool clearList);
    void MergeExtraMats(const QString &fileName);
    bool MatExists(int32_t id) const;
    void LoadWorkFile(const QString &fileName);
    // False when the file changed on disk since this window read or saved
    // it and the user chose to keep it (nothing written).
    bool SaveWorkFile(const QString &fileName);
    void OpenWorkFile(const QString &fileName);
    bool QuerySave();
    void SetModified();
    void UpdateCaption();
    void LoadMRU();
    void SaveMRU();
    void AddToMRU(const QString &fileName);
    QStringList MRUFiles() const { return m_mru; }
    void FileNew1Click();
    // Opens the work file the user chose, with the hourglass; a file that
    // cannot be read is named in a message and changes nothing.
    void OpenChosenWorkFile(const QString &fileName);
    void MRUListClick(const QString &fileName);
    void Open1Click();
    // False when the user cancelled the Save-as dialog.
    bool SaveAs1Click();
    bool Save1Click();
    void File1Click();
    void ShowUserMatsTab();

    // ---- The user's own mats (uKVMain_UserMats.cpp).
    // The identities own mats take.
    static constexpr int32_t UserMatIdFirst = 2000, UserMatIdLast = 2999;
    // The identity of the next own mat: from 2000, raised by every mat of
    // MatList (in list order) whose identity is at least the candidate;
    // when that one is in use, the first free one up to 2999, then from
    // 2000. -1 when 2000 to 2999 are all in use.
    static int32_t NextUserMatId(const TMatList &mats);
    int32_t NextUserMatId() const;
    // A new own mat of cols × rows squares with its home square and the two
    // stored views for a screen screenHeight pixels high; no picture yet.
    static std::unique_ptr<TKVMat> NewUserMat(int32_t id, const QString &name, int32_t cols, int32_t rows,
                                              int screenHeight);
    void actNewMatExecute();
    void AddPictureMat();
    void actNewCollageExecute();
    void AddCollageMat(const QImage &picture, int32_t cols, const QString &name, int32_t rows);
    void actEditMatExecute();
    void actDeleteMatExecute();
    void DeleteUserMat();
    // The mat of a list entry (nullptr for none).
    TKVMat *UserListMat(int row) const;
    void UserListboxClick();
    void UserListboxDrawItem(QPainter &canvas, int index, QRect &rect);
    void UserListboxKeyDown(int key);
    void UserListboxMouseMove(const QPoint &pos);
    // The height of the whole screen the window is on, in pixels.
    int ScreenHeight() const;
    // The collage windows' help sounds.
    std::function<void(const QString &)> HelpSoundPlayer();

    // The file dialogs; tests replace them. Empty = cancelled.
    std::function<QString(const QString &folder)> GetOpenFileName;
    std::function<QString(const QString &folder)> GetSaveFileName;
    // The folder the open and save dialogs of the work file start in.
    QString WorkDialogFolder() const;

    // ---- Scene.
    TKVMat *FindMat(int32_t id) const;
    // The mat shown when the program starts.
    static constexpr int32_t FirstMatId = 4028;
    // The shipped list of extra mats, read at the start after the default one.
    QString ShippedExtraMatList() const;
    // Begins decoding the first mat's picture while the window is made.
    void BeginFirstMatPictureRead();
    TKVMat *CurrentMat() const { return FindMat(CurrentMatId); }
    void SelectMat(int32_t id);
    void LoadMatScene(TKVMat *mat, bool keepCamera);
    void ShowAxes(bool show);
    void LoadActivityScene(TKVMat *mat);
    void UpdateScoreLabel();
    void btnMarkerClick();
    void ShowAxes1Click(QObject *sender);
    void BackColorClick(QAction *sender);
    void Background3DClick();

    // ---- Views, camera and mouse (uKVMain_Mouse.cpp).
    // The robot's own camera, on its head looking ahead.
    kscene::Camera *KivoCamera = nullptr;
    // The pointer at the last press or move, in viewer pixels.
    float LastMouseX = 0, LastMouseY = 0;
    // The board point under the pointer at the last press or move of a held
    // object; the zero vector when none was found.
    TVector DragPoint;
    // What a drag with no held object does: 0 nothing, 1 turn the camera,
    // 2 shift the view. Set by a press, cleared by the release.
    int32_t CameraMode = 0;
    void SetPlanView(int32_t id);
    void ZoomInBtnClick(QAction *sender);
    // The viewer's mouse: the pressed button, the buttons held during a move,
    // and positions in viewer pixels from the top left.
    void GLViewerMouseDown(Qt::MouseButton button, float x, float y);
    void GLViewerMouseMove(Qt::MouseButtons buttons, float x, float y);
    void GLViewerMouseUp(float x, float y);
    // True when the wheel turn was used.
    bool GLViewerMouseWheel(int delta);
    void DeleteObjBtnClick();
    // The hook overrides of the board for its mouse routines.
    TKVMat *BoardMat() const override { return CurrentMat(); }
    void ObjectChanged() override;
    QToolBar *ObjectToolbar() const override { return MainToolbar; }
    QAction *DeleteObjButton() const override { return DeleteObjBtn; }
    QAction *RotateObjButton() const override { return RotateObjBtn; }
    QAction *FlipObjButton() const override { return FlipBtn; }
    QAction *SnapObjButton() const override { return SnapBtn; }

    // ---- Pages.
    void ShowIndexTab(int tab);
    void DoTabButtonChange(QAction *sender);
    void ShowIndexPicsClick();
    void IndexBeforeNavigate(const QUrl &url, bool &cancel);
    void InfoBeforeNavigate(const QUrl &url, bool &cancel);
    void InfoEWBDocumentComplete();
    void ShowActivityText();
    void ShowWhatsNew();
    void Timer1Timer();

    // ---- Controls (names as the routines use them).
    QMenu *File1 = nullptr, *ReOpen1 = nullptr, *Print1 = nullptr, *Edit1 = nullptr, *Options1 = nullptr,
          *Theme1 = nullptr, *Background3D = nullptr, *Grid1 = nullptr, *GridColour1 = nullptr, *Toolbars1 = nullptr,
          *Mat1 = nullptr, *Help1 = nullptr;
    QAction *FileNew1 = nullptr, *Open1 = nullptr, *SaveAs1 = nullptr, *Save1 = nullptr, *PrintMat1 = nullptr,
            *PrintCmdAct1 = nullptr, *PrintCmdMat1 = nullptr, *PrintKivo1 = nullptr, *PrinterSetup1 = nullptr,
            *Exit1 = nullptr, *CopyKivo1 = nullptr, *Steps1 = nullptr, *SetHome1 = nullptr, *SetSpeed1 = nullptr,
            *SetPause1 = nullptr, *Black3D = nullptr, *Blue3D = nullptr, *BackColor = nullptr, *Grid2 = nullptr,
            *ShowAxes1 = nullptr, *sndWelldone = nullptr, *ShowIndexPics = nullptr, *TBTop1 = nullptr,
            *TBBottom1 = nullptr, *NewPicMat1 = nullptr, *NewCollageMat1 = nullptr, *EditMatPic1 = nullptr,
            *DeleteMat1 = nullptr, *Contents1 = nullptr, *Search1 = nullptr, *ShellDesigner1 = nullptr,
            *About1 = nullptr, *Opengl1 = nullptr, *VideoTutorial1 = nullptr;
    QWidget *GridColorPalette = nullptr;
    QToolBar *MainToolbar = nullptr, *IndexTB = nullptr, *CommandTB = nullptr;
    // The panels' own bars wrap their buttons into more rows rather than
    // hide any of them.
    TWrapBar *ActivityTB = nullptr, *TabDock = nullptr;
    QAction *FileOpenBtn = nullptr, *FileSaveBtn = nullptr, *CmdPrintBtn = nullptr, *HomeBtn = nullptr,
            *ExecuteBtn = nullptr, *StopBtn = nullptr, *KVColorBtn = nullptr, *GalleryBtn = nullptr,
            *KivoReset = nullptr, *NewMatBtn = nullptr, *FreeBtn = nullptr, *PerpBtn = nullptr, *ViewBtn = nullptr,
            *ZoomOutBtn = nullptr, *ZoomInBtn = nullptr, *StepBtn = nullptr, *DeleteObjBtn = nullptr,
            *RotateObjBtn = nullptr, *FlipBtn = nullptr, *SnapBtn = nullptr, *ActInfoBtn = nullptr,
            *RotateBtn = nullptr, *PanBtn = nullptr, *PRSeparator = nullptr, *IndexBtn = nullptr;
    QActionGroup *ViewGroup = nullptr, *TabGroup = nullptr;
    QAction *btnMats = nullptr, *btnMaps = nullptr, *btn3DObjects = nullptr, *btnExtraMats = nullptr;
    QAction *NextAct = nullptr, *PrevAct = nullptr, *ResetAct = nullptr, *sndPlay = nullptr, *sndPause = nullptr,
            *sndStop = nullptr, *btnMarker = nullptr;
    QAction *EditBtn = nullptr, *DeleteBtn = nullptr, *InsertBtn = nullptr;
    QDockWidget *NavDP = nullptr, *CommandDP = nullptr, *InfoDP = nullptr, *IndexDP = nullptr;
    QToolButton *MoveFwdBtn = nullptr, *MoveBackBtn = nullptr, *TurnLeftBtn = nullptr, *TurnRightBtn = nullptr,
                *PauseBtn = nullptr, *ClearListBtn = nullptr, *Execute2btn = nullptr;
    TCommandListbox *Listbox = nullptr;
    TNFListbox *UserListbox = nullptr;
    // The listed mats' thumbnails, made from their files off the start.
    const std::unique_ptr<TMatThumbnails> MatThumbnails = std::make_unique<TMatThumbnails>();
    QListWidget *LibListBox = nullptr;
    QComboBox *LibCombo = nullptr;
    QWidget *IndexPanel = nullptr, *TabPanel = nullptr;
    THtmlView *IndexEWB = nullptr, *InfoEWB = nullptr, *PrintEWB = nullptr;
    QLabel *StatusLabel = nullptr, *ScoreLabel = nullptr;
    QTimer *Timer1 = nullptr;

    TMediaPlayer *MediaPlayer();

    // Sets every caption and hint from the string table.
    void LoadCaptions();
    // Each button of the command toolbar a third of its width, so that none
    // goes behind its overflow button.
    void FitCommandButtons();

    // ---- Hooks that later parts of the simulator fill in. The window works
    // without them.
    // The stored per-user settings; True when they held a window position.
    virtual bool LoadSettings();
    // Writes them; False when they could not be written (the user is told,
    // once a run, and the settings file stays as it was).
    virtual bool SaveSettings();
    // Shows the command list of the current mat.
    virtual void FillCommandList();
    virtual void EnableControls(bool enable);
    virtual void UpdateCommandStatus();
    virtual void StopAnimation();
    virtual void HideReward();
    virtual void ApplyView();
    virtual void ClearObjectSelection();
    virtual void NextActClick();
    virtual void PrevActClick();
    virtual void ResetActClick();
    void ActivityButtonClick(const QAction *sender);
    // The one-time import of the older single-shell files into the user's
    // gallery; the messages it has for the user: a damaged gallery set
    // aside, the files that could not be read (passed over). Throws when the
    // gallery cannot be written (the import then runs again at the next
    // start).
    QStringList ImportShellFiles();
    void KVCustomiserBtnClick();
    void ConnectShellButtons();
    void GalleryBtnClick();
    // Puts a shell from the designer or the gallery on the robot and keeps
    // it as the work's shell; markModified says whether the work changed.
    void TakeShell(const TKVColorScheme &scheme, bool markModified);
    // The exit dialog when the designer holds unsaved work: 6 save and close,
    // 7 close without saving, anything else stays; saveFile says whether the
    // work file is to be saved first.
    virtual int ShowExitDialog(bool workChanged, bool &saveFile);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    void CreateControls();
    void CreateMenus();
    void CreateToolbars();
    void CreatePanels();
    void CreateNavigationPanel();
    void CreateCommandPanel();
    void CreateActivityPanel();
    void CreateIndexPanel();
    void CreateIndexTabs(QWidget *indexW);
    void CreatePrintPage();
    void ConnectPanels();
    QIcon ButtonIcon(const QString &control) const;
    // The "Extra mats" list's drawing, keys and pointer.
    void ConnectUserListbox();
    // Appends the picture as a new own mat; the JPEG is written first, so a
    // failure adds nothing. Throws EKivoError.
    void AddUserMat(const QImage &picture, int32_t cols, const QString &name, int32_t rows);

    // Scene and robot: uKVMain_Scene.cpp, uKVMain_Robot.cpp.
    void CreateScene();
    void LoadRobotModel();
    void FormResize();
    void DestroyScene();

    void SetMarkerButtonEnabled(bool enabled) override;
    void ResetPickState() override;
    // The object library panel's controls and folders.
    QComboBox *LibraryCategoryBox() const override { return LibCombo; }
    QListWidget *LibraryListBox() const override { return LibListBox; }
    QString LibraryTextureFolder() const override { return TextureFolder; }
    QString LibraryProgramFolder() const override { return ProgramFolder; }
    // Views, the viewer's mouse, zooming, the object keys (uKVMain_Mouse.cpp).
    void ConnectViewControls();
    // Ends the hold of a placed object where it stands (off the robot) and
    // stores it.
    void EndObjectHold();
    QActionGroup *MouseGroup = nullptr;

public:
    // The robot's look: a shell, or the default colours.
    void ApplyColorScheme(const TKVColorScheme &scheme);
    void ResetRobotColours();
    void KivoResetClick();
    // The mesh objects that are the robot's buttons (6..12 and 18..21).
    static bool IsButtonMesh(int index);

public:
    // ---- The command list (uKVMain_Commands.cpp).
    void MoveFwdBtnClick(QObject *sender);
    void InsertBtnClick();
    void InsertCommand(int code);
    void EditBtnClick();
    void DeleteBtnClick();
    void ClearListBtnClick();
    void ClearCommands();
    // The 40-command warning; its modal result.
    int ConfirmCommandLimit();
    void ListboxClick();
    // Edit, Delete and Insert: enabled while the command panel is and a
    // line is selected.
    void UpdateLineButtons();
    // Draws line index's picture and moves the rectangle past it.
    void ListboxDrawItem(QPainter &painter, int index, QRect &rect);
    // The 20 x 20 command pictures of the list.
    std::vector<QPixmap> ListPics;
    void Steps1Click();
    // The navigation button of a command key (keypad 8, 2, 6, 4, with Num
    // Lock on or off, and Pause), nullptr for any other key.
    QToolButton *CommandKeyButton(int key, Qt::KeyboardModifiers modifiers) const;
    // Turns a command key into its button click while the navigation panel
    // is enabled; True when the key was one.
    bool CommandKey(int key, Qt::KeyboardModifiers modifiers);

    // ---- The run: collisions, the activity check, the reward and the
    // speed dialogs (uKVMain_Run.cpp).
    TRunPose PoseAfter(int32_t n) const;
    void ShowPoseAfterCommand(int32_t n);
    void ExecuteBtnClick();
    void StopBtnClick();
    void HomeBtnClick();
    void ResetRun();
    void CadencerProgress(double deltaTime);
    void UpdateFileButtons();
    void UpdateActivityButtons(const TKVMat *mat);
    bool Running() const;
    void StartAnimation();
    void CheckCollision();
    void CheckActivity();
    void ShowReward(bool show);
    void Speed1Click();
    void Pause1Click();
    void SetHome1Click();
    // Speed and pause time as read from the stored settings, brought into
    // the dialogs' ranges (at least 2 for the speed); what is not a finite
    // number gives the start value.
    void ApplyStoredRunSettings(double speed, double pauseTime);
    // The reward picture over the 3D view.
    QLabel *RewardPic = nullptr;
    // Connects the run and command controls (once, after the controls exist).
    void ConnectRunControls();

    // ---- Settings, skins, toolbar placement, the Options menu
    // (uKVMain_Settings.cpp).
    // The skins are the board window's (uBoardFrm_Settings.cpp).
    QMenu *AppearanceMenu() const override { return Theme1; }
    void TBTop1Click(QAction *sender);
    bool ToolbarsAtTop() const;
    void Options1Click();
    // ---- Help, the information boxes, copying the view, sounds
    // (uKVMain_Help.cpp).
    void InitHelp() override;
    void ConnectHelpMenu();
    void Contents1Click();
    void SearchClick();
    void ShellDesignerClick();
    void Help1Click();
    void VideoTutorialClick();
    static QString VideoTutorialsAddress();
    void About1Click();
    void Opengl1Click();
    void CopyKivo1Click();
    // Plays a spoken help sound of the audio folder (a bare name); a missing
    // file plays nothing.
    void PlayHelpSound(const QString &name);
    // The audio of the mat's current activity, or of the mat itself when no
    // activity is current; empty when there is none or its file is missing.
    static QString ActivityAudioFile(const TKVMat *mat);
    void sndPlayClick();
    void sndPauseClick();
    void sndStopClick();
    void MediaPlayerNotify();
    void SetAudioButtons(bool playing);

    // The stored form of a double setting: its 8 bytes, little-endian.
    // Anything else read back gives no value. (The window rectangle's form
    // is the board window's RectBytes.)
    static QByteArray DoubleBytes(double value);
    static std::optional<double> BytesDouble(const QVariant &stored);

    // ---- Printing and print previews (uKVMain_Print.cpp).
    void ConnectPrintMenu();
    void Print1Click();
    void PrintMap1Click();
    void PrintList1Click();
    void PrintMapList1Click();
    void PrintKV1Click();
    void PrinterSetUp1Click();
    // Asks for the name that titles prints when NamePrompt wants it; False
    // means the print is abandoned.
    bool AskPrintName();
    // One picture on one page, fitted and centred, with the title.
    void PrintBitmap(const QImage &bitmap, const QString &title);
    // The mat picture with the current activity's markers, the robot on its
    // start square and the grid; null when the picture file does not exist.
    // Throws EReadError when the file cannot be read as a picture.
    QImage RenderMatPicture(const TKVMat *mat) const;
    void DrawMatGrid(QImage &bitmap, const TKVMat *mat) const;
    // RenderMatPicture stored as a PNG file; False (and no file left there)
    // when the mat has no picture. Throws EWriteError.
    bool SaveMatPicturePng(const TKVMat *mat, const QString &fileName) const;
    void PrintCommandList(TKVMat *mat, bool NoPicture);
    QIcon PrintButtonIcon(const QString &form, const QString &control) const;

private:
    void ReadIni();
    QStringList m_mru;
    bool m_shown = false;
    bool m_hideInfoOnShow = false;
    // What the start-up has to tell the user (the shell import's failures,
    // a work file on the command line that cannot be read), shown in one
    // box once the window is up.
    QStringList m_startMessages;
    std::unique_ptr<TMediaPlayer> m_player;
    std::unique_ptr<TButtonImages> m_buttonImages;
};

// The main window of the running program; nullptr before it is made.
extern TKivoFrm *KivoFrm;
