#pragma once
// The editor's main window: the mats of one mat-list file in a list on the
// left, the selected mat on the 3D board in the middle, the object library
// and the activity information on the right.
//
// Its routines are split by concern: uKVEditMain.cpp (start-up, folders and
// modes, the close, keys, help), uKVEditMain_Controls.cpp (menus, toolbars,
// panels, captions, button states), uKVEditMain_Activities.cpp (the
// activity list and the spoken instructions), uKVEditMain_Files.cpp (reading and
// writing mat lists, the File menu), uKVEditMain_Settings.cpp (the stored
// per-user settings), uKVEditMain_Mats.cpp (making and changing mats, the
// views and the grid), uKVEditMain_Mouse.cpp (the 3D view's mouse).

#include "common/board/uBoardFrm.h"
#include "common/model/uFileUtils.h"
#include "common/model/uKVCommands.h"
#include "platform/media/kivo_media.h"

#include <QString>
#include <functional>
#include <memory>

class QAction;
class QActionGroup;
class QComboBox;
class QDockWidget;
class QLabel;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QTimer;
class QToolBar;
class QToolButton;
class TButtonImages;
class TColorPalette;

class TKVEditFrm : public TBoardFrm {
    Q_OBJECT
public:
    // programFolder: the folder of the program and its shipped files.
    explicit TKVEditFrm(const QString &programFolder, QWidget *parent = nullptr);
    ~TKVEditFrm() override;

    // ---- Fields (start values as set up).
    float LastMouseY = 0, LastMouseX = 0;
    // The mats differ from the current file.
    bool Modified = false;
    // Full path of the current mat-list file.
    QString MatFileName;
    // The current file as this window last read or saved it.
    TFileStamp MatFileStamp;
    // The current file when this window could not read it at start-up
    // (absolute path; '' when it could): a save keeps it aside first.
    QString UnreadableMatFile;
    // True: the start-up prompt is not shown.
    bool ShowInfo = false;
    QString TextureFolder;
    bool ObjectHeld = false;
    TVector DragPoint, HeldObjectStart;
    // 0 the user's common extra mats, 1 the shipped default list, 2 the
    // shipped extra list.
    uint8_t EditorMode = 0;
    QString ExtraMatsFile;
    QString ProgramFolder; // with a trailing "/"

    // The editor mode a "showmenu" value gives: 0 for 0, 1 for 1 or any
    // negative value, 2 for 2 or more.
    static uint8_t ModeOfShowMenu(int showMenu);

    // ---- Start-up and shutdown.
    void FormCreate();
    void InitFolders();
    void LoadCaptions();
    void LoadRobotModel();
    void FormShow();
    void Timer1Timer();
    // The close question; True when the window may close.
    bool FormCloseQuery() override;
    void FormClose() override;
    void Exit1Click();
    void GLViewerClick();
    QLabel *HintLabel() const override { return StatusLabel; }
    // The error of reading the current file at start-up ('' when it was read).
    QString StartupError;

    // ---- Stored settings (uKVEditMain_Settings.cpp). True when a stored
    // position was applied.
    bool LoadSettings();
    // Writes them; False when they could not be written (the user is told,
    // once a run, and the settings file stays as it was).
    bool SaveSettings();

    // ---- Help, appearance, About and OpenGL information.
    void InitHelp() override;
    void Index1Click(QAction *sender);
    void About1Click();
    void OpenGL1Click();
    QMenu *AppearanceMenu() const override { return Theme1; }

    // ---- Button states and the caption.
    void UpdateButtons();
    void UpdateCaption();
    // The step every editing operation ends with.
    void MarkModified();

    // ---- Mat lists and the File menu (uKVEditMain_Files.cpp).
    // Writes MatList to the file; throws EWriteError (the previous file is
    // left as it was and Modified stays as it is). When the file changed on
    // disk since this window read or saved it, asks first; false when the
    // user keeps the file as it is (nothing written). The current file this
    // window could not read is kept aside under a dated name first, which
    // the teacher is told; when it cannot be moved, nothing is written.
    bool SaveMatFile(const QString &fileName);
    // Replaces MatList and the mat rows with the file's mats once the whole
    // file was read; throws EBadFile or EReadError and changes nothing.
    void LoadMatFile(const QString &fileName);
    // Lets the user choose one mat of the file and appends a copy of it.
    void ImportMatFile(const QString &fileName);
    void Openfile1Click();
    // False when the save failed (it was reported) or there is no file.
    bool SaveBtnClick();
    void Saveas1Click();
    void ImportMatClick();
    // The name Save As writes: the extension of the last path component
    // replaced by ".kvm", or ".kvm" added when it has none.
    static QString KvmFileName(const QString &chosen);
    // The file dialogs; tests replace them. Empty = cancelled.
    std::function<QString(const QString &folder)> GetOpenFileName;
    std::function<QString(const QString &folder)> GetSaveFileName;

    // ---- The mat on the board.
    TKVMat *SelectedMat() const;
    void TopicListboxClick();
    // Selects the row and shows its mat (once).
    void SelectMatRow(int row);
    void ShowMat(TKVMat *mat);
    // The same with the mat's picture already read (a null picture: none).
    void ShowMat(TKVMat *mat, const QImage &picture);
    void ShowEmptyBoard(int32_t cols, int32_t rows, bool gridVisible);
    // No mat selected: the empty 5 x 5 board, and no activities, activity
    // information or mat identity left from the mat shown before.
    void ShowNoMat();
    // Moves the selected mat up (matMoveUpBtn) or down (matMoveDnBtn).
    void matMoveUpBtnClick(QAction *sender);
    // Deletes the selected mat after the question "Delete mat".
    void DeleteMat();

    // ---- Making and changing mats, views and the grid (uKVEditMain_Mats.cpp).
    // The first identity from base on above every identity of MatList.
    int32_t NextMatID(int32_t base) const;
    static int32_t NextMatID(const TMatList &mats, int32_t base);
    // The built-in views: kind 0 perspective, 1 plan; size index 0 (4 x 4),
    // 1 (5 x 4), 2 (5 x 5), any other index as 2.
    static TStoredView DefaultView(int kind, int sizeIndex);
    // The size index of the built-in views for a grid, -1 when it has none.
    static int DefaultViewIndex(int32_t cols, int32_t rows);
    // Both views of the mat := the built-in ones of its grid (when it has
    // them); ViewRect := viewRect in any case.
    static void ApplyDefaultViewsTo(TKVMat &mat, const TRectI &viewRect);
    // The three lines of the view settings for a grid, a camera and a scene
    // base position (two decimals, the user's decimal separator).
    static QString ViewSettingsText(int32_t cols, int32_t rows, const TVector &camera, const TVector &sceneBase);
    void TopicNewClick();
    void NewVornellMatClick();
    void NewPictureMat();
    void NewMakerMat();
    void actNewCollageExecute();
    void AddCollageMat(const QImage &picture, int32_t cols, const QString &name, int32_t rows);
    void EditMatImageClick();
    void btnChangeImageFileClick();
    void RenameBtnClick();
    void MatIDClick();
    void TopicHomeClick();
    // The start square of the mat through the home-square dialog.
    void SetMatHome(TKVMat *mat);
    void btn3dClick(QAction *sender);
    void Perspective1Click(QAction *sender);
    void btnCopyViewSettingsClick();
    void btnApplyToAllClick();
    void btnApplyToCurrentClick();
    void ApplyDefaultViews();
    void TopicGridClick();
    void TopicGridVisibleClick(QAction *sender);
    void GridPaletteChange(uint32_t colour);
    // The activity of the selected row of ActivityLB (row r: activity r - 1),
    // nullptr for row 0, no row or no mat.
    TActivity *SelectedActivity() const;
    // The grid colour palette of the grid drop-down.
    TColorPalette *GridColours = nullptr;
    // The view button that is ticked (btn3d or btnPlanview).
    QAction *m_viewTicked = nullptr;
    // Connects the mat commands (once the controls exist).
    void ConnectMatCommands();
    // Appends the mat to MatList and a row for it, selects and shows it.
    void AppendMat(std::unique_ptr<TKVMat> mat);

    // ---- The 3D view's mouse (uKVEditMain_Mouse.cpp).
    void GLViewerMouseDown(Qt::MouseButton button, float x, float y);
    void GLViewerMouseMove(Qt::MouseButtons buttons, float x, float y);
    void GLViewerMouseUp(float x, float y);
    // True when the wheel was used (the event is then handled).
    bool GLViewerMouseWheel(int delta);
    void DeleteObjBtnClick();
    void ConnectViewerMouse();

    // ---- Controls (names as the routines use them).
    QMenu *Filemenu = nullptr, *Edit1 = nullptr, *Theme1 = nullptr, *SpTBXSubmenuItem3 = nullptr,
          *TopicGridMenu = nullptr, *SpTBXSubmenuItem4 = nullptr, *ViewDefaultsMenu = nullptr,
          *NewMatMenu = nullptr, *MatSoundMenu = nullptr, *Sound1Menu = nullptr, *DeletePUM = nullptr;
    QAction *Openfile1 = nullptr, *sep1 = nullptr, *Save1 = nullptr, *Saveas1 = nullptr, *ImportMat = nullptr,
            *btnCopyViewSettings = nullptr, *btnApplyToCurrent = nullptr, *btnApplyToAll = nullptr,
            *Exit1 = nullptr;
    QAction *NewVornellMat = nullptr, *NewMat1 = nullptr, *NewCollageMat1 = nullptr, *NewAct1 = nullptr,
            *DeleteMat2 = nullptr, *EditMatImage = nullptr;
    QAction *Index1 = nullptr, *Contents1 = nullptr, *About1 = nullptr, *OpenGL1 = nullptr;
    QAction *SaveBtn = nullptr, *TopicGrid = nullptr, *TopicGridVisible = nullptr, *ShowAxes = nullptr,
            *btn3d = nullptr, *btnPlanview = nullptr, *ViewDefaults1 = nullptr, *Perspective1 = nullptr,
            *Plan1 = nullptr, *RotateObjBtn = nullptr, *FlipBtn = nullptr, *DeleteObjBtn = nullptr,
            *SnapBtn = nullptr, *MatIDLabelAction = nullptr;
    QActionGroup *ViewGroup = nullptr;
    QAction *btnNewMat = nullptr, *TopicNew = nullptr, *NewCollageMat = nullptr, *TopicHome = nullptr,
            *RenameBtn = nullptr, *DeleteMatBtn = nullptr, *matMoveUpBtn = nullptr, *matMoveDnBtn = nullptr,
            *MatSound = nullptr, *MatID = nullptr, *btnChangeImageFile = nullptr, *DeleteMat1 = nullptr;
    QAction *NewActBtn = nullptr, *ActEdit = nullptr, *ActHomeBtn = nullptr, *DeleteActBtn = nullptr,
            *ActMoveUp = nullptr, *ActMoveDn = nullptr, *Sound1 = nullptr;
    QToolBar *SpTBXToolbar1 = nullptr, *MainToolbar = nullptr, *MatTB = nullptr, *ActTB = nullptr;
    QDockWidget *MatDP = nullptr, *ActivityDP = nullptr, *ThreeDP = nullptr, *TaskDP = nullptr;
    QListWidget *TopicListbox = nullptr, *ActivityLB = nullptr, *TaskListbox = nullptr, *LibListbox = nullptr;
    QComboBox *LibCombo = nullptr;
    QPlainTextEdit *ActivityMemo = nullptr;
    QWidget *GridPalette = nullptr;
    QLabel *MatIDLabel = nullptr, *StatusLabel = nullptr;
    QTimer *Timer1 = nullptr;

    // ---- Activities and spoken instructions (uKVEditMain_Activities.cpp).
    // Rows "none" (the mat itself) and "Activity %d"; the row of the mat's
    // ActivityIndex selected.
    void FillActivityList(TKVMat *mat);
    // The activity of that index (-1 the mat itself) in the information
    // panel, its markers in the scene, the robot on its start square.
    void ShowActivity(TKVMat *mat, int index);
    void ActivityLBClick();
    // New (NewActBtn, NewAct1), edit (ActEdit), start square (ActHomeBtn).
    void NewActBtnClick(QAction *sender);
    void NewActivity(TKVMat *mat);
    void EditActivity(TKVMat *mat);
    void SetActivityHome(TKVMat *mat);
    void DeleteActBtnClick();
    // Moves the selected activity up (ActMoveUp) or down (ActMoveDn).
    void ActMoveUpClick(QAction *sender);
    void Sound1Click();
    void AddSoundFileClick();
    void RecordSoundFileClick();
    void PlaySoundClick();
    void DeleteAudioClick();
    void MatSoundClick();
    void MatAddSoundfileClick();
    void MatRecordSoundClick();
    void MatPlaySoundClick();
    void MatDeleteSoundClick();
    // The activity buttons' states (part of UpdateButtons).
    void UpdateActivityButtons();
    // The window's media player, made when first needed.
    TMediaPlayer *MediaPlayer();
    // The audio folder of the mat's kind, where its and its activities'
    // spoken instructions are kept.
    static QString MatAudioFolder(const TKVMat *mat);
    // The robot seen from above, for the picture dialogs.
    QImage RobotPicture() const;
    QAction *AddSoundFile = nullptr, *RecordSound = nullptr, *PlaySound = nullptr, *DeleteAudio = nullptr,
            *MatAddSoundfile = nullptr, *MatRecordSound = nullptr, *MatPlaySound = nullptr,
            *MatDeleteSound = nullptr;
    QLabel *SoundLabel = nullptr;

    // The hook overrides of the board for its mouse routines.
    TKVMat *BoardMat() const override { return SelectedMat(); }
    void ObjectChanged() override { MarkModified(); }
    QToolBar *ObjectToolbar() const override { return MainToolbar; }
    QAction *DeleteObjButton() const override { return DeleteObjBtn; }
    QAction *RotateObjButton() const override { return RotateObjBtn; }
    QAction *FlipObjButton() const override { return FlipBtn; }
    QAction *SnapObjButton() const override { return SnapBtn; }

    // Sets the state the button table gives; the property kWantedEnabled
    // records it beside the action's own state.
    static void SetCommandEnabled(QAction *action, bool enabled);
    static const char *const kWantedEnabled;

    // The width of the left dock in modes 1 and 2.
    static constexpr int LeftDockWideWidth = 320;
    static constexpr int LeftDockWidth = 250;
    // The left dock's wanted width (250, or 320 in modes 1 and 2).
    int LeftDockWanted = LeftDockWidth;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    void CreateControls();
    void CreateMenus();
    void CreateToolbars();
    void CreatePanels();
    void ConnectControls();
    QIcon ButtonIcon(const QString &control) const;
    // Hides the items mode 0 does not offer.
    void HideModeZeroItems();

    void ResetPickState() override;
    QComboBox *LibraryCategoryBox() const override { return LibCombo; }
    QListWidget *LibraryListBox() const override { return LibListbox; }
    QString LibraryTextureFolder() const override { return TextureFolder; }
    QString LibraryProgramFolder() const override { return ProgramFolder; }

private:
    // Writes the list to the file in one checked, atomic save.
    static void WriteListFile(const QString &fileName, const TMatList &mats);
    // Shows the list's mats as the rows of the mat list.
    void FillTopicListbox();
    bool m_shown = false;
    bool m_cameraPlaced = false;
    std::unique_ptr<TButtonImages> m_buttonImages;
    // Activities.
    void CreateActivityControls();
    void ConnectActivityControls();
    void SelectActivityRow(int row);
    std::unique_ptr<TMediaPlayer> m_mediaPlayer;
    // The selected activity row when the mouse was last pressed on the list.
    int m_activityPressRow = -2;
};
