// The editor window's menus, toolbars, dock panels and status bar, their
// captions and hints, and what their items call.

#include "editor/uKVEditMain.h"
#include "common/program/uNamedControls.h"
#include "common/program/NFListbox.h"

#include "common/strings/kv_StrConstants.h"
#include "common/program/uButtonImages.h"
#include "platform/ui/kivo_colorpalette.h"

#include "platform/scene/kivo_viewer.h"

#include <QAction>
#include <QActionGroup>
#include <QBoxLayout>
#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

const char *const TKVEditFrm::kWantedEnabled = "wantedEnabled";

// Looks the icon up under the control name prefixed with "TKVEditFrm.", so "SaveBtn" becomes the
// key "TKVEditFrm.SaveBtn". It uses m_buttonImages, which CreateControls creates before any
// toolbar or panel asks for an icon.
QIcon TKVEditFrm::ButtonIcon(const QString &control) const
{
    return m_buttonImages->Icon(QStringLiteral("TKVEditFrm.") + control);
}

// Builds every control, then connects them. The order matters: the image store must exist before
// the toolbars and panels fetch icons, and the connections are made only once all the actions and
// lists they refer to exist.
void TKVEditFrm::CreateControls()
{
    m_buttonImages = std::make_unique<TButtonImages>(ProgramFolder);
    // AllowNestedDocks lets CreatePanels stack two panels vertically in the same side area with
    // splitDockWidget.
    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowNestedDocks);
    // 744 x 596 client pixels as designed; the settings or the default
    // rectangle place it.
    resize(744, 596);
    CreateMenus();
    CreateToolbars();
    CreatePanels();
    CreateActivityControls();

    // The label holds a single space rather than an empty string. Its stretch of 1 makes it fill
    // the width the status bar has left.
    StatusLabel = new QLabel(QStringLiteral(" "), statusBar());
    StatusLabel->setObjectName(QStringLiteral("StatusLabel"));
    statusBar()->setObjectName(QStringLiteral("SpTBXStatusBar1"));
    statusBar()->addWidget(StatusLabel, 1);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // The timer is only configured here, to fire every 100 ms into Timer1Timer. Nothing in this
    // method starts it.
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, &TKVEditFrm::Timer1Timer);
    // ConnectControls runs last because it connects to actions from the menus and toolbars and to
    // TopicListbox from the panels.
    ConnectControls();
    ConnectActivityControls();
}

// Fills the menu bar left to right in the order the menus are added. The items get only object
// names here; their visible texts come later from LoadCaptions.
void TKVEditFrm::CreateMenus()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("SpTBXToolbar1"));

    Filemenu = NamedMenu(this, QStringLiteral("Filemenu"));
    bar->addMenu(Filemenu);
    Openfile1 = AddNamedAction(Filemenu, this, QStringLiteral("Openfile1"));
    Openfile1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    // sep1 is the only separator kept in a member; the other separators are not stored.
    sep1 = Filemenu->addSeparator();
    sep1->setObjectName(QStringLiteral("sep1"));
    Save1 = AddNamedAction(Filemenu, this, QStringLiteral("Save1"));
    Save1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    Saveas1 = AddNamedAction(Filemenu, this, QStringLiteral("Saveas1"));
    ImportMat = AddNamedAction(Filemenu, this, QStringLiteral("ImportMat"));
    btnCopyViewSettings = AddNamedAction(Filemenu, this, QStringLiteral("btnCopyViewSettings"));
    btnApplyToCurrent = AddNamedAction(Filemenu, this, QStringLiteral("btnApplyToCurrent"));
    btnApplyToAll = AddNamedAction(Filemenu, this, QStringLiteral("btnApplyToAll"));
    Filemenu->addSeparator();
    Exit1 = AddNamedAction(Filemenu, this, QStringLiteral("Exit1"));

    Edit1 = NamedMenu(this, QStringLiteral("Edit1"));
    bar->addMenu(Edit1);
    NewVornellMat = AddNamedAction(Edit1, this, QStringLiteral("NewVornellMat"));
    NewMat1 = AddNamedAction(Edit1, this, QStringLiteral("NewMat1"));
    NewMat1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    NewCollageMat1 = AddNamedAction(Edit1, this, QStringLiteral("NewCollageMat1"));
    NewAct1 = AddNamedAction(Edit1, this, QStringLiteral("NewAct1"));
    NewAct1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    Edit1->addSeparator();
    DeleteMat2 = AddNamedAction(Edit1, this, QStringLiteral("DeleteMat2"));
    EditMatImage = AddNamedAction(Edit1, this, QStringLiteral("EditMatImage"));

    // Theme1 gets no items in this method, only its title from LoadCaptions.
    Theme1 = NamedMenu(this, QStringLiteral("Theme1"));
    bar->addMenu(Theme1);

    SpTBXSubmenuItem3 = NamedMenu(this, QStringLiteral("SpTBXSubmenuItem3"));
    bar->addMenu(SpTBXSubmenuItem3);
    // Index1 and Contents1 both lead to Index1Click, which receives the triggering action so it
    // can tell them apart.
    Index1 = AddNamedAction(SpTBXSubmenuItem3, this, QStringLiteral("Index1"));
    Contents1 = AddNamedAction(SpTBXSubmenuItem3, this, QStringLiteral("Contents1"));
    SpTBXSubmenuItem3->addSeparator();
    About1 = AddNamedAction(SpTBXSubmenuItem3, this, QStringLiteral("About1"));
    OpenGL1 = AddNamedAction(SpTBXSubmenuItem3, this, QStringLiteral("OpenGL1"));
}

// The button helper creates a named action with its icon and appends it to MainToolbar, so the
// toolbar shows the buttons in the order the calls are made.
void TKVEditFrm::CreateToolbars()
{
    MainToolbar = addToolBar(QString());
    MainToolbar->setObjectName(QStringLiteral("MainToolbar"));
    MainToolbar->setIconSize(QSize(24, 24));
    MainToolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    MainToolbar->setMovable(false);
    auto button = [&](const QString &name, bool checkable = false) {
        QAction *a = NamedAction(this, name, checkable);
        a->setIcon(ButtonIcon(name));
        MainToolbar->addAction(a);
        return a;
    };
    SaveBtn = button(QStringLiteral("SaveBtn"));
    MainToolbar->addSeparator();

    // The grid drop-down: show grid, the grid colour, show axes.
    TopicGridMenu = NamedMenu(this, QStringLiteral("TopicGridMenu"));
    // The third argument makes the action checkable, so the grid and axes entries work as on/off
    // toggles.
    TopicGridVisible = NamedAction(this, QStringLiteral("TopicGridVisible"), true);
    TopicGridMenu->addAction(TopicGridVisible);
    SpTBXSubmenuItem4 = NamedMenu(this, QStringLiteral("SpTBXSubmenuItem4"));
    GridColours = NewStandardPalette(SpTBXSubmenuItem4);
    GridColours->setObjectName(QStringLiteral("GridPalette"));
    // GridColours and GridPalette point to the same palette widget.
    GridPalette = GridColours;
    // The QWidgetAction puts the palette widget itself inside the submenu as the submenu's
    // content.
    auto *paletteItem = new QWidgetAction(SpTBXSubmenuItem4);
    paletteItem->setDefaultWidget(GridColours);
    SpTBXSubmenuItem4->addAction(paletteItem);
    // A picked colour closes the drop-down.
    connect(GridColours, &TColorPalette::CellPressed, this, [this] {
        SpTBXSubmenuItem4->close();
        TopicGridMenu->close();
    });
    TopicGridMenu->addMenu(SpTBXSubmenuItem4);
    ShowAxes = NamedAction(this, QStringLiteral("ShowAxes"), true);
    TopicGridMenu->addAction(ShowAxes);
    TopicGrid = button(QStringLiteral("TopicGrid"));
    // widgetForAction only returns a button once the action is on the toolbar, so this lookup must
    // follow button(). With InstantPopup, a click opens the menu at once instead of triggering the
    // action. The cast guards against a null result.
    TopicGrid->setMenu(TopicGridMenu);
    if (auto *b = qobject_cast<QToolButton *>(MainToolbar->widgetForAction(TopicGrid)))
        b->setPopupMode(QToolButton::InstantPopup);

    // The group is exclusive by default, so checking btn3d or btnPlanview unchecks the other.
    // btn3d starts checked.
    ViewGroup = new QActionGroup(this);
    btn3d = button(QStringLiteral("btn3d"), true);
    btnPlanview = button(QStringLiteral("btnPlanview"), true);
    ViewGroup->addAction(btn3d);
    ViewGroup->addAction(btnPlanview);
    btn3d->setChecked(true);

    ViewDefaultsMenu = NamedMenu(this, QStringLiteral("ViewDefaultsMenu"));
    Perspective1 = NamedAction(this, QStringLiteral("Perspective1"));
    Plan1 = NamedAction(this, QStringLiteral("Plan1"));
    ViewDefaultsMenu->addAction(Perspective1);
    ViewDefaultsMenu->addAction(Plan1);
    ViewDefaults1 = button(QStringLiteral("ViewDefaults1"));
    ViewDefaults1->setMenu(ViewDefaultsMenu);
    if (auto *b = qobject_cast<QToolButton *>(MainToolbar->widgetForAction(ViewDefaults1)))
        b->setPopupMode(QToolButton::InstantPopup);
    MainToolbar->addSeparator();

    RotateObjBtn = button(QStringLiteral("RotateObjBtn"));
    FlipBtn = button(QStringLiteral("FlipBtn"));
    DeleteObjBtn = button(QStringLiteral("DeleteObjBtn"));
    SnapBtn = button(QStringLiteral("SnapBtn"), true);
    SnapBtn->setChecked(true);
    // The three object commands start disabled through setEnabled directly, so unlike
    // SetCommandEnabled no kWantedEnabled property is recorded for them.
    for (QAction *a : {RotateObjBtn, FlipBtn, DeleteObjBtn})
        a->setEnabled(false);
    MainToolbar->addSeparator();
    MatIDLabel = new QLabel(QStringLiteral(" "), MainToolbar);
    MatIDLabel->setObjectName(QStringLiteral("MatIDLabel"));
    MatIDLabel->setContentsMargins(8, 0, 8, 0);
    // QToolBar shows or hides a widget added this way through the returned action, which is why
    // that action is kept.
    MatIDLabelAction = MainToolbar->addWidget(MatIDLabel);
    MatIDLabelAction->setObjectName(QStringLiteral("MatIDLabelAction"));
    // The main toolbar cannot be closed: it has no entry in the panel menu.
    MainToolbar->toggleViewAction()->setVisible(false);
}

void TKVEditFrm::CreatePanels()
{
    // Each panel is a dock holding a plain widget with a vertical layout that has 2-pixel margins
    // and spacing. The helper returns both the dock and the layout, so callers can stack a toolbar
    // and a list into it.
    auto panel = [&](const QString &name, Qt::DockWidgetArea area) {
        auto *dock = new QDockWidget(this);
        dock->setObjectName(name);
        // DockWidgetClosable is left out, so a panel can be moved or floated but not closed from
        // its title bar.
        dock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
        addDockWidget(area, dock);
        auto *w = new QWidget(dock);
        auto *box = new QVBoxLayout(w);
        box->setContentsMargins(2, 2, 2, 2);
        box->setSpacing(2);
        dock->setWidget(w);
        return std::pair{dock, box};
    };
    // The toolbar helper does not add the toolbar to the window; the caller places it in the
    // panel's layout.
    auto toolbar = [&](QWidget *parent, const QString &name) {
        auto *tb = new QToolBar(parent);
        tb->setObjectName(name);
        tb->setIconSize(QSize(20, 20));
        return tb;
    };
    auto button = [&](QToolBar *tb, const QString &name) {
        QAction *a = NamedAction(this, name);
        a->setIcon(ButtonIcon(name));
        tb->addAction(a);
        return a;
    };

    // The left dock: mats above, activities below.
    auto [mats, matBox] = panel(QStringLiteral("MatDP"), Qt::LeftDockWidgetArea);
    MatDP = mats;
    MatTB = toolbar(MatDP->widget(), QStringLiteral("MatTB"));
    NewMatMenu = NamedMenu(this, QStringLiteral("NewMatMenu"));
    // TopicNew and NewCollageMat get icons but appear only in NewMatMenu, which drops down from
    // btnNewMat.
    TopicNew = NamedAction(this, QStringLiteral("TopicNew"));
    TopicNew->setIcon(ButtonIcon(QStringLiteral("TopicNew")));
    NewCollageMat = NamedAction(this, QStringLiteral("NewCollageMat"));
    NewCollageMat->setIcon(ButtonIcon(QStringLiteral("NewCollageMat")));
    NewMatMenu->addAction(TopicNew);
    NewMatMenu->addAction(NewCollageMat);
    btnNewMat = button(MatTB, QStringLiteral("btnNewMat"));
    btnNewMat->setMenu(NewMatMenu);
    if (auto *b = qobject_cast<QToolButton *>(MatTB->widgetForAction(btnNewMat)))
        b->setPopupMode(QToolButton::InstantPopup);
    TopicHome = button(MatTB, QStringLiteral("TopicHome"));
    RenameBtn = button(MatTB, QStringLiteral("RenameBtn"));
    DeleteMatBtn = button(MatTB, QStringLiteral("DeleteMatBtn"));
    matMoveUpBtn = button(MatTB, QStringLiteral("matMoveUpBtn"));
    matMoveDnBtn = button(MatTB, QStringLiteral("matMoveDnBtn"));
    MatSoundMenu = NamedMenu(this, QStringLiteral("MatSoundMenu"));
    // MatSoundMenu and Sound1Menu get no items in this method.
    MatSound = button(MatTB, QStringLiteral("MatSound"));
    MatSound->setMenu(MatSoundMenu);
    MatID = button(MatTB, QStringLiteral("MatID"));
    btnChangeImageFile = button(MatTB, QStringLiteral("btnChangeImageFile"));
    matBox->addWidget(MatTB);
    // The mat selected stays selected whatever the mouse does on the list:
    // the board always shows the selected mat.
    TopicListbox = new TNFListbox(MatDP->widget());
    TopicListbox->setObjectName(QStringLiteral("TopicListbox"));
    // With CustomContextMenu, a right-click emits customContextMenuRequested, which
    // ConnectControls uses to pop up DeletePUM.
    TopicListbox->setContextMenuPolicy(Qt::CustomContextMenu);
    // A stretch of 1 gives the list all the height left after the toolbar.
    matBox->addWidget(TopicListbox, 1);
    DeletePUM = NamedMenu(this, QStringLiteral("DeletePUM"));
    DeleteMat1 = NamedAction(this, QStringLiteral("DeleteMat1"));
    DeletePUM->addAction(DeleteMat1);

    auto [acts, actBox] = panel(QStringLiteral("ActivityDP"), Qt::LeftDockWidgetArea);
    ActivityDP = acts;
    ActTB = toolbar(ActivityDP->widget(), QStringLiteral("ActTB"));
    NewActBtn = button(ActTB, QStringLiteral("NewActBtn"));
    ActEdit = button(ActTB, QStringLiteral("ActEdit"));
    ActHomeBtn = button(ActTB, QStringLiteral("ActHomeBtn"));
    DeleteActBtn = button(ActTB, QStringLiteral("DeleteActBtn"));
    ActMoveUp = button(ActTB, QStringLiteral("ActMoveUp"));
    ActMoveDn = button(ActTB, QStringLiteral("ActMoveDn"));
    Sound1Menu = NamedMenu(this, QStringLiteral("Sound1Menu"));
    Sound1 = button(ActTB, QStringLiteral("Sound1"));
    Sound1->setMenu(Sound1Menu);
    actBox->addWidget(ActTB);
    ActivityLB = new QListWidget(ActivityDP->widget());
    ActivityLB->setObjectName(QStringLiteral("ActivityLB"));
    actBox->addWidget(ActivityLB, 1);
    // Places ActivityDP under MatDP in the left area.
    splitDockWidget(MatDP, ActivityDP, Qt::Vertical);

    // The right dock: the object library above, the activity information below.
    auto [three, threeBox] = panel(QStringLiteral("ThreeDP"), Qt::RightDockWidgetArea);
    ThreeDP = three;
    LibCombo = new QComboBox(ThreeDP->widget());
    LibCombo->setObjectName(QStringLiteral("LibCombo"));
    LibListbox = new QListWidget(ThreeDP->widget());
    LibListbox->setObjectName(QStringLiteral("LibListbox"));
    threeBox->addWidget(LibCombo);
    // Only the library list stretches; the combo box keeps its natural height.
    threeBox->addWidget(LibListbox, 1);

    auto [task, taskBox] = panel(QStringLiteral("TaskDP"), Qt::RightDockWidgetArea);
    TaskDP = task;
    TaskListbox = new QListWidget(TaskDP->widget());
    TaskListbox->setObjectName(QStringLiteral("TaskListbox"));
    ActivityMemo = new QPlainTextEdit(TaskDP->widget());
    ActivityMemo->setObjectName(QStringLiteral("ActivityMemo"));
    ActivityMemo->setReadOnly(true);
    // The instructions, the target squares under them, the audio last.
    taskBox->addWidget(ActivityMemo, 1);
    // Both widgets have a stretch of 1, so they share the panel's height equally.
    taskBox->addWidget(TaskListbox, 1);
    // Places TaskDP under ThreeDP in the right area.
    splitDockWidget(ThreeDP, TaskDP, Qt::Vertical);
}

// Stores the requested state as the kWantedEnabled dynamic property and also applies it. The
// wanted state can then be read back from the action even if its enabled state is later changed
// directly. The action must not be null.
void TKVEditFrm::SetCommandEnabled(QAction *action, bool enabled)
{
    action->setProperty(kWantedEnabled, enabled);
    action->setEnabled(enabled);
}

// Every control is dereferenced here, so this must run after CreateControls. Some strings serve
// several controls: rsAddANewMat is both btnNewMat's hint and NewMat1's text, and
// rsDeleteSelectedMat labels both DeleteMat1 and DeleteMat2.
void TKVEditFrm::LoadCaptions()
{
    setWindowTitle(rsKivoMatEditor);
    SetHint(btnNewMat, rsAddANewMat);
    TopicNew->setText(rsNewPictureMat);
    NewCollageMat->setText(rsNewCollageMat);
    NewCollageMat1->setText(rsNewCollageMat);
    SetHint(TopicGrid, rsSetGridOptions);
    SetHint(TopicHome, rsSetTheHomeSquareForTheMat);
    SetHint(DeleteMatBtn, rsDeleteTheCurrentMat);
    SetHint(RotateObjBtn, rsRotateSelectedObjectBy45Degrees);
    SetHint(FlipBtn, rsFlipVertical);
    SetHint(DeleteObjBtn, rsDeleteSelectedObject);
    SetHint(SnapBtn, rsSnapObjectsToTheGrid);
    // GLViewer may be null, unlike the controls created above, so its tip and status tip are set
    // only when it exists.
    if (GLViewer) {
        GLViewer->setToolTip(rsLeftMouseButtonToRotateRightMouseButtonToPanMo);
        GLViewer->setStatusTip(rsLeftMouseButtonToRotateRightMouseButtonToPanMo);
    }
    SetHint(RenameBtn, rsReNameTheSelectedMat);
    SetHint(matMoveUpBtn, rsMoveTheSelectedMatUpTheList);
    SetHint(matMoveDnBtn, rsMoveTheSelectedMatDownTheList);
    Filemenu->setTitle(rsFile);
    Exit1->setText(rsExit);
    Edit1->setTitle(rsEdit2);
    NewMat1->setText(rsAddANewMat);
    DeleteMat2->setText(rsDeleteSelectedMat);
    Theme1->setTitle(rsAppearance);
    SpTBXSubmenuItem3->setTitle(rsHelp);
    Index1->setText(rsHelpIndex);
    Contents1->setText(rsHelpContents);
    About1->setText(rsAbout);
    OpenGL1->setText(rsOpenGLInfo);
    SaveBtn->setText(rsSave);
    // SaveBtn, MatID, btn3d and btnPlanview get the same string both as text and as hint.
    SetHint(SaveBtn, rsSave);
    TopicGridVisible->setText(rsShowGrid);
    SpTBXSubmenuItem4->setTitle(rsGridColour);
    ShowAxes->setText(rsShowAxes);
    ViewDefaults1->setText(rsViewDefaults);
    Perspective1->setText(rsUseCurrentViewForPerspectiveView);
    Plan1->setText(rsUseCurrentViewForPlanView);
    MatDP->setWindowTitle(rsMats);
    EditMatImage->setText(rsEditMatPicture);
    // The activity items.
    SetHint(NewActBtn, rsCreateANewActivity);
    NewAct1->setText(rsCreateANewActivity);
    SetHint(ActEdit, rsEditSelectedActivity);
    SetHint(ActHomeBtn, rsSetTheHomeSquareForTheSelectedActivity);
    SetHint(DeleteActBtn, rsDeleteTheSelectedActivity);
    SetHint(ActMoveUp, rsMoveTheSelectedActivityUpTheList);
    SetHint(ActMoveDn, rsMoveTheSelectedActivityDownTheList);
    // The activity and mat sound buttons share the same hint text.
    SetHint(Sound1, rsAddAudioInstructions);
    SetHint(MatSound, rsAddAudioInstructions);
    // The texts of the form.
    Openfile1->setText(rsOpen);
    Save1->setText(rsSave);
    Saveas1->setText(rsSaveAs2);
    ImportMat->setText(rsImportMat);
    btnCopyViewSettings->setText(rsCopyViewSettings);
    btnApplyToCurrent->setText(rsApplyDefaultSettingsToCurrentMat);
    btnApplyToAll->setText(rsApplyDefaultSettingsToAllMats);
    NewVornellMat->setText(rsAddNewVornellMat);
    TopicHome->setText(rsHome);
    MatID->setText(rsMatID);
    SetHint(MatID, rsMatID);
    SetHint(btnChangeImageFile, rsChangeImageFile);
    btn3d->setText(rs3DView);
    SetHint(btn3d, rs3DView);
    btnPlanview->setText(rsPlanView2);
    SetHint(btnPlanview, rsPlanView2);
    DeleteMat1->setText(rsDeleteSelectedMat);
    ActivityDP->setWindowTitle(rsActivities);
    ThreeDP->setWindowTitle(rs_3DObjects);
    TaskDP->setWindowTitle(rsActivityInformation);
    SetHint(LibListbox, rsClickAndDragToAddToTheBoard);
}

void TKVEditFrm::ConnectControls()
{
    connect(Openfile1, &QAction::triggered, this, &TKVEditFrm::Openfile1Click);
    // Save1 and SaveBtn go through lambdas because SaveBtnClick returns a bool and the triggered
    // signal carries a checked flag. The lambda drops both.
    connect(Save1, &QAction::triggered, this, [this] { SaveBtnClick(); });
    connect(SaveBtn, &QAction::triggered, this, [this] { SaveBtnClick(); });
    connect(Saveas1, &QAction::triggered, this, &TKVEditFrm::Saveas1Click);
    connect(ImportMat, &QAction::triggered, this, &TKVEditFrm::ImportMatClick);
    connect(Exit1, &QAction::triggered, this, &TKVEditFrm::Exit1Click);
    connect(Index1, &QAction::triggered, this, [this] { Index1Click(Index1); });
    connect(Contents1, &QAction::triggered, this, [this] { Index1Click(Contents1); });
    connect(About1, &QAction::triggered, this, &TKVEditFrm::About1Click);
    connect(OpenGL1, &QAction::triggered, this, &TKVEditFrm::OpenGL1Click);
    // FillTopicListbox and ImportMatFile block this signal while they change the list. It
    // therefore fires only for other selection changes, and a null SelectedMat() takes the no-mat
    // branch.
    connect(TopicListbox, &QListWidget::itemSelectionChanged, this, [this] {
        if (SelectedMat()) {
            TopicListboxClick();
        } else {
            // The board leaves editing with the selection: nothing on it
            // belongs to a mat whose edits would be kept.
            ShowNoMat();
            UpdateButtons();
        }
    });
    // Both move buttons call matMoveUpBtnClick, which receives the action pressed to pick the
    // direction.
    connect(matMoveUpBtn, &QAction::triggered, this, [this] { matMoveUpBtnClick(matMoveUpBtn); });
    connect(matMoveDnBtn, &QAction::triggered, this, [this] { matMoveUpBtnClick(matMoveDnBtn); });
    // The Edit menu entry, the list's popup entry and the panel button all delete through the same
    // DeleteMat.
    for (QAction *a : {DeleteMat1, DeleteMat2, DeleteMatBtn})
        connect(a, &QAction::triggered, this, &TKVEditFrm::DeleteMat);
    connect(TopicListbox, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { DeletePUM->popup(TopicListbox->viewport()->mapToGlobal(p)); });
    // Events for the mat list pass through this window's eventFilter before the list handles them.
    TopicListbox->installEventFilter(this);
    ConnectMatCommands();
}
