// The main window's menus, toolbars and docked panels, with the captions and
// hints of the string table.

#include "simulator/uKVMain.h"
#include "common/program/uNamedControls.h"

#include "common/program/uButtonImages.h"

#include "common/program/NFListbox.h"

#include "platform/html/kivo_htmlview.h"
#include "platform/ui/kivo_wrapbar.h"
#include "common/strings/kv_StrConstants.h"
#include "common/model/uFileUtils.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDockWidget>
#include <QFile>
#include <QGridLayout>
#include <QLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QResizeEvent>
#include <QStatusBar>
#include <QTextStream>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <algorithm>

namespace {

// A docked panel that reports its close button.
class TDockPanel : public QDockWidget {
public:
    TDockPanel(const QString &name, QWidget *parent) : QDockWidget(parent) { setObjectName(name); }
    // An empty OnClose makes closing do nothing extra.
    std::function<void()> OnClose;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        // The base handler runs first, so OnClose fires only for a close that was accepted, not
        // for one that was ignored.
        QDockWidget::closeEvent(event);
        if (event->isAccepted() && OnClose)
            OnClose();
    }
};

} // namespace

QIcon TKivoFrm::ButtonIcon(const QString &control) const
{
    // The image is looked up under "TKivoFrm." plus the control's name, so "MoveFwdBtn" becomes
    // "TKivoFrm.MoveFwdBtn". m_buttonImages must already exist, which CreateControls ensures
    // before building anything.
    return m_buttonImages->Icon(QStringLiteral("TKivoFrm.") + control);
}

namespace {
// The menu bar places its corner widget only when it is resized; a new score
// text asks for a new layout, and gets it here.
class TCornerRelayout : public QObject {
public:
    // Parented to the bar, the filter is destroyed with it.
    explicit TCornerRelayout(QMenuBar *bar) : QObject(bar), m_bar(bar) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_bar && event->type() == QEvent::LayoutRequest) {
            // A resize with equal old and new sizes makes the bar place its corner widget again
            // without changing its size. The event is then passed on, never swallowed.
            QResizeEvent resize(m_bar->size(), m_bar->size());
            QCoreApplication::sendEvent(m_bar, &resize);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QMenuBar *m_bar;
};

// Keeps the command toolbar's three buttons at a third of its width each,
// whenever the toolbar is shown, resized or restyled.
class TCommandToolbarFitter : public QObject {
public:
    explicit TCommandToolbarFitter(TKivoFrm *owner) : QObject(owner), m_owner(owner) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Resize:
        case QEvent::FontChange:
        case QEvent::StyleChange:
            // FitCommandButtons changes the tool button style and the fixed widths, which can
            // raise more of these events during the call. The flag stops the fitting from
            // re-entering itself.
            if (!m_fitting) {
                m_fitting = true;
                m_owner->FitCommandButtons();
                m_fitting = false;
            }
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TKivoFrm *m_owner;
    bool m_fitting = false;
};
} // namespace

void TKivoFrm::FitCommandButtons()
{
    QList<QWidget *> buttons;
    for (QAction *a : {EditBtn, DeleteBtn, InsertBtn})
        if (QWidget *b = CommandTB->widgetForAction(a))
            buttons << b;
    // Nothing is done until all three actions have widgets on the toolbar.
    if (buttons.size() != 3)
        return;
    // The room is the contents width less the layout's side margins and the two gaps between three
    // buttons. For a width of 300, margins of 4 and 4 and spacing 6, room is 280 and each third is
    // 93.
    int room = CommandTB->contentsRect().width();
    if (QLayout *layout = CommandTB->layout()) {
        const QMargins m = layout->contentsMargins();
        room -= m.left() + m.right() + 2 * layout->spacing();
    }
    // The max keeps the width at least 1 when the toolbar is narrower than its margins and gaps.
    const int third = std::max(1, room / 3);
    // The text goes beside the picture while the three fit that way, under
    // it when the panel is too narrow for that.
    CommandTB->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bool beside = true;
    for (QWidget *b : buttons)
        beside = beside && b->sizeHint().width() <= third;
    if (!beside)
        CommandTB->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    for (QWidget *b : buttons)
        b->setFixedWidth(third);
}

void TKivoFrm::CreateControls()
{
    // The button images come first because menus, toolbars and panels all call ButtonIcon.
    m_buttonImages = std::make_unique<TButtonImages>(ProgramFolder);
    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowNestedDocks);
    // Menus are built before the toolbars, which put NewPicMat1 and NewCollageMat1 into the
    // new-mat button's menu.
    CreateMenus();
    CreateToolbars();
    CreatePanels();

    auto *status = statusBar();
    StatusLabel = new QLabel(QStringLiteral(" "), status);
    StatusLabel->setObjectName(QStringLiteral("StatusLabel"));
    // Stretch 1 lets the label fill the status bar.
    status->addWidget(StatusLabel, 1);
    // The score sits at the right end of the menu bar, in the children's font.
    ScoreLabel = new QLabel(QStringLiteral(" "), menuBar());
    ScoreLabel->setObjectName(QStringLiteral("ScoreLabel"));
    // Only the family is changed, so the score keeps the menu bar's font size.
    QFont scoreFont = menuBar()->font();
    scoreFont.setFamilies({QStringLiteral("Comic Sans MS")});
    ScoreLabel->setFont(scoreFont);
    ScoreLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ScoreLabel->setContentsMargins(8, 0, 8, 0);
    menuBar()->setCornerWidget(ScoreLabel, Qt::TopRightCorner);
    // Without this filter a longer score text would not move the corner widget until the bar was
    // resized.
    menuBar()->installEventFilter(new TCornerRelayout(menuBar()));

    // The timer is created but not started here. Its ticks go to Timer1Timer.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    connect(Timer1, &QTimer::timeout, this, &TKivoFrm::Timer1Timer);
}

void TKivoFrm::CreateMenus()
{
    QMenuBar *bar = menuBar();

    File1 = AddNamedMenu(bar, QStringLiteral("File1"));
    FileNew1 = AddNamedAction(File1, this, QStringLiteral("FileNew1"));
    FileNew1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    ReOpen1 = AddNamedMenu(File1, QStringLiteral("MRUList"));
    Open1 = AddNamedAction(File1, this, QStringLiteral("Open1"));
    Open1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    SaveAs1 = AddNamedAction(File1, this, QStringLiteral("SaveAs1"));
    Save1 = AddNamedAction(File1, this, QStringLiteral("Save1"));
    Save1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    File1->addSeparator();
    Print1 = AddNamedMenu(File1, QStringLiteral("Print1"));
    PrintMat1 = AddNamedAction(Print1, this, QStringLiteral("PrintMat1"));
    PrintCmdAct1 = AddNamedAction(Print1, this, QStringLiteral("PrintCmdAct1"));
    PrintCmdMat1 = AddNamedAction(Print1, this, QStringLiteral("PrintCmdMat1"));
    PrintKivo1 = AddNamedAction(Print1, this, QStringLiteral("PrintKivo1"));
    PrinterSetup1 = AddNamedAction(File1, this, QStringLiteral("PrinterSetup1"));
    File1->addSeparator();
    Exit1 = AddNamedAction(File1, this, QStringLiteral("Exit1"));

    Edit1 = AddNamedMenu(bar, QStringLiteral("Edit1"));
    CopyKivo1 = AddNamedAction(Edit1, this, QStringLiteral("CopyKivo1"));
    CopyKivo1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));

    Options1 = AddNamedMenu(bar, QStringLiteral("Options1"));
    Theme1 = AddNamedMenu(Options1, QStringLiteral("Theme1"));
    Steps1 = AddNamedAction(Options1, this, QStringLiteral("Steps1"), true);
    SetHome1 = AddNamedAction(Options1, this, QStringLiteral("SetHome1"));
    SetSpeed1 = AddNamedAction(Options1, this, QStringLiteral("SetSpeed1"));
    SetPause1 = AddNamedAction(Options1, this, QStringLiteral("SetPause1"));
    Background3D = AddNamedMenu(Options1, QStringLiteral("Background3D"));
    Black3D = AddNamedAction(Background3D, this, QStringLiteral("Black3D"), true);
    Blue3D = AddNamedAction(Background3D, this, QStringLiteral("Blue3D"), true);
    BackColor = AddNamedAction(Background3D, this, QStringLiteral("BackColor"), true);
    Grid1 = AddNamedMenu(Options1, QStringLiteral("Grid1"));
    Grid2 = AddNamedAction(Grid1, this, QStringLiteral("Grid2"), true);
    // The grid starts shown.
    Grid2->setChecked(true);
    GridColour1 = AddNamedMenu(Grid1, QStringLiteral("GridColour1"));
    {
        // The grid colour palette: sixteen colours.
        auto *palette = new QWidget(GridColour1);
        palette->setObjectName(QStringLiteral("GridColorPalette"));
        auto *grid = new QGridLayout(palette);
        grid->setSpacing(2);
        // Sixteen entries, laid out four per row by i / 4 and i % 4.
        static const TColor colours[16] = {0x000000, 0x808080, 0xC0C0C0, 0xFFFFFF, 0x0000FF, 0x00FFFF,
                                           0x00FF00, 0xFFFF00, 0xFF0000, 0xFF00FF, 0x000080, 0x008080,
                                           0x008000, 0x808000, 0x800000, 0x800080};
        for (int i = 0; i < 16; ++i) {
            auto *b = new QToolButton(palette);
            const TColor c = colours[i];
            b->setObjectName(QStringLiteral("GridColour%1").arg(i));
            b->setFixedSize(18, 18);
            b->setStyleSheet(QStringLiteral("background-color: rgb(%1,%2,%3)")
                                 .arg(ColorRed(c)).arg(ColorGreen(c)).arg(ColorBlue(c)));
            // Each button keeps its own colour by capturing c. The colour is stored on the
            // palette, and ShowAxes1Click gets the palette as its sender to read it.
            // GridColorPalette is read at click time, after the assignment below the loop. Both
            // menus are closed by hand because the click lands on a button inside the widget, not
            // on a menu action.
            connect(b, &QToolButton::clicked, this, [this, c] {
                GridColorPalette->setProperty("colour", uint(c));
                ShowAxes1Click(GridColorPalette);
                GridColour1->close();
                Options1->close();
            });
            grid->addWidget(b, i / 4, i % 4);
        }
        auto *wa = new QWidgetAction(GridColour1);
        wa->setDefaultWidget(palette);
        GridColour1->addAction(wa);
        GridColorPalette = palette;
        // Until a colour is clicked the property holds 0.
        GridColorPalette->setProperty("colour", uint(0));
    }
    ShowAxes1 = AddNamedAction(Options1, this, QStringLiteral("ShowAxes1"), true);
    sndWelldone = AddNamedAction(Options1, this, QStringLiteral("sndWelldone"), true);
    sndWelldone->setChecked(true);
    ShowIndexPics = AddNamedAction(Options1, this, QStringLiteral("ShowIndexPics"), true);
    ShowIndexPics->setChecked(true);
    // This text is set here, and LoadCaptions does not replace it.
    ShowIndexPics->setText(QStringLiteral("Show index pictures"));

    Toolbars1 = AddNamedMenu(bar, QStringLiteral("Toolbars1"));
    // The group makes Top and Bottom exclusive, with Top checked at the start.
    auto *tbGroup = new QActionGroup(this);
    TBTop1 = AddNamedAction(Toolbars1, this, QStringLiteral("TBTop1"), true);
    TBBottom1 = AddNamedAction(Toolbars1, this, QStringLiteral("TBBottom1"), true);
    tbGroup->addAction(TBTop1);
    tbGroup->addAction(TBBottom1);
    TBTop1->setChecked(true);

    Mat1 = AddNamedMenu(bar, QStringLiteral("Mat1"));
    NewPicMat1 = AddNamedAction(Mat1, this, QStringLiteral("NewPicMat1"));
    NewCollageMat1 = AddNamedAction(Mat1, this, QStringLiteral("NewCollageMat1"));
    EditMatPic1 = AddNamedAction(Mat1, this, QStringLiteral("EditMatPic1"));
    DeleteMat1 = AddNamedAction(Mat1, this, QStringLiteral("DeleteMat1"));
    // The pictures of the four mat actions.
    NewPicMat1->setProperty("control", QStringLiteral("actNewMat"));
    NewCollageMat1->setProperty("control", QStringLiteral("actNewCollage"));
    EditMatPic1->setProperty("control", QStringLiteral("actEditMat"));
    DeleteMat1->setProperty("control", QStringLiteral("actDeleteMat"));
    for (QAction *a : {NewPicMat1, NewCollageMat1, EditMatPic1, DeleteMat1})
        a->setIcon(ButtonIcon(a->property("control").toString()));

    Help1 = AddNamedMenu(bar, QStringLiteral("Help1"));
    Contents1 = AddNamedAction(Help1, this, QStringLiteral("Contents1"));
    Search1 = AddNamedAction(Help1, this, QStringLiteral("Search"));
    ShellDesigner1 = AddNamedAction(Help1, this, QStringLiteral("ShellDesigner"));
    VideoTutorial1 = AddNamedAction(Help1, this, QStringLiteral("VideoTutorial"));
    Help1->addSeparator();
    About1 = AddNamedAction(Help1, this, QStringLiteral("About1"));
    Opengl1 = AddNamedAction(Help1, this, QStringLiteral("Opengl1"));

    // These menus run their handlers just before they open.
    connect(File1, &QMenu::aboutToShow, this, &TKivoFrm::File1Click);
    connect(Options1, &QMenu::aboutToShow, this, &TKivoFrm::Options1Click);
    // One handler serves both entries and is told which action was chosen.
    connect(TBTop1, &QAction::triggered, this, [this] { TBTop1Click(TBTop1); });
    connect(TBBottom1, &QAction::triggered, this, [this] { TBTop1Click(TBBottom1); });
    connect(FileNew1, &QAction::triggered, this, &TKivoFrm::FileNew1Click);
    connect(Open1, &QAction::triggered, this, &TKivoFrm::Open1Click);
    // The lambdas call Save1Click and SaveAs1Click with no arguments, leaving out the signal's
    // checked flag.
    connect(SaveAs1, &QAction::triggered, this, [this] { SaveAs1Click(); });
    connect(Save1, &QAction::triggered, this, [this] { Save1Click(); });
    connect(Exit1, &QAction::triggered, this, &TKivoFrm::Exit1Click);
    connect(ShowIndexPics, &QAction::triggered, this, &TKivoFrm::ShowIndexPicsClick);
    // ShowAxes1, Grid2 and the colour palette all go to ShowAxes1Click, which tells them apart by
    // its argument.
    connect(ShowAxes1, &QAction::triggered, this, [this] { ShowAxes1Click(ShowAxes1); });
    connect(Grid2, &QAction::triggered, this, [this] { ShowAxes1Click(Grid2); });
    connect(Background3D, &QMenu::aboutToShow, this, &TKivoFrm::Background3DClick);
    for (QAction *a : {Black3D, Blue3D, BackColor})
        connect(a, &QAction::triggered, this, [this, a] { BackColorClick(a); });
    connect(NewPicMat1, &QAction::triggered, this, &TKivoFrm::actNewMatExecute);
    connect(NewCollageMat1, &QAction::triggered, this, &TKivoFrm::actNewCollageExecute);
    connect(EditMatPic1, &QAction::triggered, this, &TKivoFrm::actEditMatExecute);
    connect(DeleteMat1, &QAction::triggered, this, &TKivoFrm::actDeleteMatExecute);
}

void TKivoFrm::CreateToolbars()
{
    MainToolbar = new QToolBar(this);
    MainToolbar->setObjectName(QStringLiteral("MainToolbar"));
    MainToolbar->setIconSize(QSize(24, 24));
    addToolBar(Qt::TopToolBarArea, MainToolbar);
    // Each call makes a named action with the picture of the same name and appends it, so the
    // order of these calls is the order on the toolbar.
    auto button = [&](const QString &name, bool checkable = false) {
        QAction *a = NamedAction(this, name, checkable);
        a->setIcon(ButtonIcon(name));
        MainToolbar->addAction(a);
        return a;
    };
    FileOpenBtn = button(QStringLiteral("FileOpenBtn"));
    FileSaveBtn = button(QStringLiteral("FileSaveBtn"));
    CmdPrintBtn = button(QStringLiteral("CmdPrintBtn"));
    MainToolbar->addSeparator();
    HomeBtn = button(QStringLiteral("HomeBtn"));
    ExecuteBtn = button(QStringLiteral("ExecuteBtn"));
    StopBtn = button(QStringLiteral("StopBtn"));
    // StepBtn's checked state decides whether a new command is run at once in the command
    // handlers.
    StepBtn = button(QStringLiteral("StepBtn"), true);
    MainToolbar->addSeparator();
    KVColorBtn = button(QStringLiteral("KVColorBtn"));
    GalleryBtn = button(QStringLiteral("GalleryBtn"));
    KivoReset = button(QStringLiteral("KivoReset"));
    NewMatBtn = button(QStringLiteral("NewMatBtn"));
    MainToolbar->addSeparator();
    // The view buttons form one exclusive group, with Free checked at the start.
    ViewGroup = new QActionGroup(this);
    FreeBtn = button(QStringLiteral("FreeBtn"), true);
    PerpBtn = button(QStringLiteral("PerpBtn"), true);
    ViewBtn = button(QStringLiteral("ViewBtn"), true);
    for (QAction *a : {FreeBtn, PerpBtn, ViewBtn})
        ViewGroup->addAction(a);
    FreeBtn->setChecked(true);
    FreeBtn->setProperty("wasChecked", true);
    ZoomOutBtn = button(QStringLiteral("ZoomOutBtn"));
    ZoomInBtn = button(QStringLiteral("ZoomInBtn"));
    // The separator before Rotate and Pan is kept as a member and named.
    PRSeparator = MainToolbar->addSeparator();
    PRSeparator->setObjectName(QStringLiteral("PRSeparator"));
    RotateBtn = button(QStringLiteral("RotateBtn"), true);
    PanBtn = button(QStringLiteral("PanBtn"), true);
    MainToolbar->addSeparator();
    DeleteObjBtn = button(QStringLiteral("DeleteObjBtn"));
    RotateObjBtn = button(QStringLiteral("RotateObjBtn"));
    FlipBtn = button(QStringLiteral("FlipBtn"));
    SnapBtn = button(QStringLiteral("SnapBtn"), true);
    ActInfoBtn = button(QStringLiteral("ActInfoBtn"));
    // Delete-object and Rotate-object start disabled.
    for (QAction *a : {DeleteObjBtn, RotateObjBtn})
        a->setEnabled(false);

    IndexTB = new QToolBar(this);
    IndexTB->setObjectName(QStringLiteral("IndexTB"));
    addToolBar(Qt::TopToolBarArea, IndexTB);
    IndexBtn = NamedAction(this, QStringLiteral("IndexBtn"));
    IndexBtn->setIcon(ButtonIcon(QStringLiteral("IndexBtn")));
    IndexTB->addAction(IndexBtn);

    // Toolbars cannot be closed: they have no entry in the panel menu.
    MainToolbar->toggleViewAction()->setVisible(false);
    IndexTB->toggleViewAction()->setVisible(false);

    connect(FileOpenBtn, &QAction::triggered, this, &TKivoFrm::Open1Click);
    connect(FileSaveBtn, &QAction::triggered, this, [this] { Save1Click(); });
    // All three view buttons go to FreeBtnClick through their group.
    connect(ViewGroup, &QActionGroup::triggered, this, &TKivoFrm::FreeBtnClick);
    connect(IndexBtn, &QAction::triggered, this, &TKivoFrm::IndexBtnClick);
    connect(ActInfoBtn, &QAction::triggered, this, &TKivoFrm::ActInfoBtnClick);
    connect(KivoReset, &QAction::triggered, this, &TKivoFrm::KivoResetClick);

    // The new-mat button: a click makes a picture mat, its drop-down offers
    // both kinds of new mat.
    auto *newMatMenu = new QMenu(this);
    newMatMenu->setObjectName(QStringLiteral("NewMatMenu"));
    newMatMenu->addAction(NewPicMat1);
    newMatMenu->addAction(NewCollageMat1);
    NewMatBtn->setMenu(newMatMenu);
    // The button exists because NewMatBtn is already on the toolbar. MenuButtonPopup splits it:
    // the main part triggers the action, and the arrow opens the menu.
    if (auto *b = qobject_cast<QToolButton *>(MainToolbar->widgetForAction(NewMatBtn)))
        b->setPopupMode(QToolButton::MenuButtonPopup);
    // A plain click does the same as the menu's NewPicMat1 entry.
    connect(NewMatBtn, &QAction::triggered, this, &TKivoFrm::actNewMatExecute);
}

void TKivoFrm::CreatePanels()
{
    // The docks take their places in the order they are added.
    CreateNavigationPanel();
    // Navigation and Commands both go to the left area, and Activity and Index to the right.
    // ConnectPanels runs last because it uses widgets from all of them.
    CreateCommandPanel();
    CreateActivityPanel();
    CreateIndexPanel();
    CreatePrintPage();
    ConnectPanels();
}

// The navigation panel: the robot's own buttons.
void TKivoFrm::CreateNavigationPanel()
{
    NavDP = new TDockPanel(QStringLiteral("NavDP"), this);
    // The navigation panel can be moved and floated but not closed, and it has no entry in the
    // panel menu.
    NavDP->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    NavDP->toggleViewAction()->setVisible(false);
    auto *nav = new QWidget(NavDP);
    auto *navGrid = new QGridLayout(nav);
    auto navButton = [&](const QString &name, int row, int col, int colSpan = 1) {
        auto *b = new QToolButton(nav);
        b->setObjectName(name);
        b->setIcon(ButtonIcon(name));
        b->setIconSize(QSize(48, 48));
        b->setAutoRaise(true);
        // Forward sits above, the two turns and Pause in the middle row, Back below, and Clear and
        // Execute at the corners of the bottom row.
        navGrid->addWidget(b, row, col, 1, colSpan, Qt::AlignCenter);
        return b;
    };
    MoveFwdBtn = navButton(QStringLiteral("MoveFwdBtn"), 0, 1);
    TurnLeftBtn = navButton(QStringLiteral("TurnLeftBtn"), 1, 0);
    PauseBtn = navButton(QStringLiteral("PauseBtn"), 1, 1);
    TurnRightBtn = navButton(QStringLiteral("TurnRightBtn"), 1, 2);
    MoveBackBtn = navButton(QStringLiteral("MoveBackBtn"), 2, 1);
    ClearListBtn = navButton(QStringLiteral("ClearListBtn"), 3, 0);
    Execute2btn = navButton(QStringLiteral("Execute2btn"), 3, 2);
    NavDP->setWidget(nav);
    addDockWidget(Qt::LeftDockWidgetArea, NavDP);
}

// The command panel: the command list under its tool bar.
void TKivoFrm::CreateCommandPanel()
{
    CommandDP = new TDockPanel(QStringLiteral("CommandDP"), this);
    CommandDP->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    CommandDP->toggleViewAction()->setVisible(false);
    auto *cmd = new QWidget(CommandDP);
    auto *cmdLayout = new QVBoxLayout(cmd);
    cmdLayout->setContentsMargins(0, 0, 0, 0);
    CommandTB = new QToolBar(cmd);
    CommandTB->setObjectName(QStringLiteral("CommandTB"));
    // This is only the starting style; the fitter switches it as the panel's width changes.
    CommandTB->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    EditBtn = NamedAction(this, QStringLiteral("EditBtn"));
    DeleteBtn = NamedAction(this, QStringLiteral("DeleteBtn"));
    InsertBtn = NamedAction(this, QStringLiteral("InsertBtn"));
    for (QAction *a : {EditBtn, DeleteBtn, InsertBtn}) {
        a->setIcon(ButtonIcon(a->objectName()));
        CommandTB->addAction(a);
    }
    CommandTB->setMovable(false);
    // The fitter is parented to the window but watches the toolbar's events.
    CommandTB->installEventFilter(new TCommandToolbarFitter(this));
    Listbox = new TCommandListbox(cmd);
    Listbox->SetItemHeight(24);
    Listbox->setObjectName(QStringLiteral("Listbox"));
    cmdLayout->addWidget(CommandTB);
    cmdLayout->addWidget(Listbox);
    CommandDP->setWidget(cmd);
    addDockWidget(Qt::LeftDockWidgetArea, CommandDP);
}

// The activity panel: the activity's tool bar over its page.
void TKivoFrm::CreateActivityPanel()
{
    // The local TDockPanel pointer is kept for OnClose below. InfoDP gets no setFeatures call, so
    // unlike Navigation and Commands it keeps Qt's default features, closing included.
    auto *info = new TDockPanel(QStringLiteral("InfoDP"), this);
    InfoDP = info;
    InfoDP->toggleViewAction()->setVisible(false);
    auto *infoW = new QWidget(InfoDP);
    auto *infoLayout = new QVBoxLayout(infoW);
    infoLayout->setContentsMargins(0, 0, 0, 0);
    ActivityTB = new TWrapBar(infoW);
    ActivityTB->setObjectName(QStringLiteral("ActivityTB"));
    auto actButton = [&](const QString &name, bool checkable = false) {
        QAction *a = NamedAction(this, name, checkable);
        a->setIcon(ButtonIcon(name));
        ActivityTB->addAction(a);
        return a;
    };
    PrevAct = actButton(QStringLiteral("PrevAct"));
    NextAct = actButton(QStringLiteral("NextAct"));
    ResetAct = actButton(QStringLiteral("ResetAct"));
    ActivityTB->addSeparator();
    sndPlay = actButton(QStringLiteral("sndPlay"));
    sndPause = actButton(QStringLiteral("sndPause"));
    sndStop = actButton(QStringLiteral("sndStop"));
    // Pause and Stop start disabled.
    sndPause->setEnabled(false);
    sndStop->setEnabled(false);
    ActivityTB->addSeparator();
    btnMarker = actButton(QStringLiteral("btnMarker"), true);
    btnMarker->setChecked(true);
    InfoEWB = new THtmlView(infoW);
    InfoEWB->setObjectName(QStringLiteral("InfoEWB"));
    infoLayout->addWidget(ActivityTB);
    infoLayout->addWidget(InfoEWB);
    InfoDP->setWidget(infoW);
    addDockWidget(Qt::RightDockWidgetArea, InfoDP);
    // The close of the activity panel is reported to InfoDPClose with the panel itself.
    info->OnClose = [this] { InfoDPClose(InfoDP); };
}

// The index panel: its tabs over the index page, the 3D object library and
// the "Extra mats" list.
void TKivoFrm::CreateIndexPanel()
{
    auto *index = new TDockPanel(QStringLiteral("IndexDP"), this);
    IndexDP = index;
    IndexDP->toggleViewAction()->setVisible(false);
    auto *indexW = new QWidget(IndexDP);
    auto *indexLayout = new QVBoxLayout(indexW);
    indexLayout->setContentsMargins(0, 0, 0, 0);
    // TabPanel is created here and must exist before it is added to the layout below.
    CreateIndexTabs(indexW);
    IndexPanel = new QWidget(indexW);
    IndexPanel->setObjectName(QStringLiteral("IndexPanel"));
    auto *ip = new QVBoxLayout(IndexPanel);
    ip->setContentsMargins(0, 0, 0, 0);
    IndexEWB = new THtmlView(IndexPanel);
    IndexEWB->setObjectName(QStringLiteral("IndexEWB"));
    ip->addWidget(IndexEWB);
    LibCombo = new QComboBox(indexW);
    LibCombo->setObjectName(QStringLiteral("LibCombo"));
    LibListBox = new QListWidget(indexW);
    LibListBox->setObjectName(QStringLiteral("LibListBox"));
    UserListbox = new TNFListbox(indexW);
    UserListbox->setObjectName(QStringLiteral("UserListbox"));
    UserListbox->SetItemHeight(130);
    indexLayout->addWidget(TabPanel);
    // The page and the two lists get stretch 1. The tabs and the combo keep their natural heights.
    indexLayout->addWidget(IndexPanel, 1);
    indexLayout->addWidget(LibCombo);
    indexLayout->addWidget(LibListBox, 1);
    indexLayout->addWidget(UserListbox, 1);
    // Of the index widgets, only the combo is hidden at the start.
    LibCombo->setVisible(false);
    IndexDP->setWidget(indexW);
    addDockWidget(Qt::RightDockWidgetArea, IndexDP);
    // Both docks are already in the right area, so the index panel is split off below the activity
    // panel.
    splitDockWidget(InfoDP, IndexDP, Qt::Vertical);
    // Both closable panels report to the same handler, each passing itself.
    index->OnClose = [this] { InfoDPClose(IndexDP); };
}

// The index panel's tab buttons, one group; the mats' tab is chosen and the
// extra mats' hidden at first.
void TKivoFrm::CreateIndexTabs(QWidget *indexW)
{
    TabPanel = new QWidget(indexW);
    TabPanel->setObjectName(QStringLiteral("TabPanel"));
    auto *tabLayout = new QVBoxLayout(TabPanel);
    tabLayout->setContentsMargins(0, 0, 0, 0);
    TabDock = new TWrapBar(TabPanel);
    TabDock->setObjectName(QStringLiteral("TabDock"));
    TabDock->setToolButtonStyle(Qt::ToolButtonTextOnly);
    tabLayout->addWidget(TabDock);
    TabGroup = new QActionGroup(this);
    int tag = 0;
    // The slot list and the names array must stay in the same order. tag indexes the names and is
    // stored as each action's data: 0 mats, 1 maps, 2 3D objects, 3 extra mats.
    for (QAction **slot : {&btnMats, &btnMaps, &btn3DObjects, &btnExtraMats}) {
        static const char *names[] = {"btnMats", "btnMaps", "btn3DObjects", "btnExtraMats"};
        QAction *a = NamedAction(this, QLatin1String(names[tag]), true);
        a->setData(tag);
        TabGroup->addAction(a);
        TabDock->addAction(a);
        *slot = a;
        ++tag;
    }
    btnMats->setChecked(true);
    // The tab group is exclusive, so Mats is the chosen tab, and the extra-mats tab is not offered
    // at first.
    btnExtraMats->setVisible(false);
}

// The print page: loaded, never shown.
void TKivoFrm::CreatePrintPage()
{
    PrintEWB = new THtmlView(this);
    PrintEWB->setObjectName(QStringLiteral("PrintEWB"));
    // A zero size and hidden state keep the page out of the window's layout.
    PrintEWB->setGeometry(0, 0, 0, 0);
    PrintEWB->setVisible(false);
}

// The panels' pages and buttons to their handlers.
void TKivoFrm::ConnectPanels()
{
    connect(TabGroup, &QActionGroup::triggered, this, &TKivoFrm::DoTabButtonChange);
    // The page callbacks take a cancel flag by reference, through which the handlers can stop a
    // navigation.
    IndexEWB->BeforeNavigate = [this](const QUrl &url, bool &cancel) { IndexBeforeNavigate(url, cancel); };
    InfoEWB->BeforeNavigate = [this](const QUrl &url, bool &cancel) { InfoBeforeNavigate(url, cancel); };
    InfoEWB->DocumentComplete = [this] { InfoEWBDocumentComplete(); };
    connect(btnMarker, &QAction::triggered, this, &TKivoFrm::btnMarkerClick);
    connect(NextAct, &QAction::triggered, this, &TKivoFrm::NextActClick);
    connect(PrevAct, &QAction::triggered, this, &TKivoFrm::PrevActClick);
    connect(ResetAct, &QAction::triggered, this, &TKivoFrm::ResetActClick);
    ConnectUserListbox();
}

// Every control named here must already exist, so this runs after CreateControls.
void TKivoFrm::LoadCaptions()
{
    // Menus.
    File1->setTitle(rsFile);
    FileNew1->setText(rsNew);
    ReOpen1->setTitle(rsReOpen);
    Open1->setText(rsOpen);
    SaveAs1->setText(rsSaveAs);
    Save1->setText(rsSave);
    Print1->setTitle(rsPrint);
    PrintMat1->setText(rsMat2);
    PrintCmdAct1->setText(rsCommandListActivity);
    PrintCmdMat1->setText(rsCommandListMat);
    PrintKivo1->setText(rsKivo);
    PrinterSetup1->setText(rsPrinterSetup);
    Exit1->setText(rsExit);
    Edit1->setTitle(rsEdit2);
    CopyKivo1->setText(rsCopy3DDisplay);
    Options1->setTitle(rsOptions2);
    Theme1->setTitle(rsAppearance);
    Steps1->setText(rsShowSteps);
    SetHome1->setText(rsSetHomeSquare);
    SetSpeed1->setText(rsSetSpeed);
    SetPause1->setText(rsSetPauseTime);
    Background3D->setTitle(rsBackgroundColour);
    Black3D->setText(rsBlack);
    Blue3D->setText(rsBlue);
    BackColor->setText(rsOther);
    Grid1->setTitle(rsGrid);
    Grid2->setText(rsShowGrid);
    GridColour1->setTitle(rsColour);
    ShowAxes1->setText(rsShowAxes);
    sndWelldone->setText(rsPlayWellDoneSound);
    Toolbars1->setTitle(rsToolbars);
    TBTop1->setText(rsToolbarsAtTop);
    TBBottom1->setText(rsToolbarsAtBottom);
    Mat1->setTitle(rsMat);
    NewPicMat1->setText(rsNewPictureMat);
    NewCollageMat1->setText(rsNewCollageMat);
    EditMatPic1->setText(rsEditMatPicture);
    DeleteMat1->setText(rsDeleteMat);
    Help1->setTitle(rsHelp);
    Contents1->setText(rsHelpContents);
    Search1->setText(rsHelpIndex);
    ShellDesigner1->setText(rsKivoShellDesigner);
    VideoTutorial1->setText(rsOnLineVideoTutorials);
    About1->setText(rsAbout);
    Opengl1->setText(rsOpenGLInfo);

    // Panels and tab buttons.
    InfoDP->setWindowTitle(rsActivity);
    IndexDP->setWindowTitle(rsIndex);
    CommandDP->setWindowTitle(rsCommands);
    NavDP->setWindowTitle(rsNavigation);
    MainToolbar->setWindowTitle(rsToolbars);
    btnMats->setText(rsPhotoMats);
    btnMaps->setText(rsMaps);
    btn3DObjects->setText(rs_3DObjects);
    btnExtraMats->setText(rsExtraMats);

    // Captions with hints.
    KVColorBtn->setText(rsShellDesigner);
    SetHint(KVColorBtn, rsChangeKivosColours);
    GalleryBtn->setText(rsShellGallery);
    SetHint(GalleryBtn, rsChooseAShellForKivo);
    DeleteBtn->setText(rsDelete);
    SetHint(DeleteBtn, rsDeleteTheSelectedCommand);
    InsertBtn->setText(rsInsert);
    SetHint(InsertBtn, rsInsertACommandBeforeTheSelectedCommand);
    EditBtn->setText(rsEdit);
    SetHint(EditBtn, rsEditTheSelectedCommand);
    NewMatBtn->setText(rsNewPictureMat);
    // The new-mat button shows the same string as its text and its hint.
    SetHint(NewMatBtn, rsNewPictureMat);

    // Main toolbar hints.
    const std::pair<QAction *, QString> mainHints[] = {
        {FileOpenBtn, rsOpenAFile}, {FileSaveBtn, rsSaveTheCurrentFile},
        {CmdPrintBtn, rsPrintCommandListAndActivity}, {HomeBtn, rsReturnToStart},
        {ExecuteBtn, rsDoAllTheCommandsInTheList}, {StopBtn, rsStop},
        {KivoReset, rsResetKivosColoursToDefault}, {FreeBtn, rsShowA3DView},
        {PerpBtn, rsShowATopView}, {ViewBtn, rsShowKivosEyeView},
        {ZoomOutBtn, rsZoomOut}, {ZoomInBtn, rsZoomIn},
        {StepBtn, rsShowSteps}, {DeleteObjBtn, rsDeleteSelectedObject},
        {RotateObjBtn, rsRotateSelectedObjectBy45Degrees}, {FlipBtn, rsFlipVertical},
        {SnapBtn, rsSnapObjectsToTheGrid}, {ActInfoBtn, rsShowIntructionsForTheActivity},
        {IndexBtn, rsShowTheIndex}, {RotateBtn, rsUseTheMouseToRotateThe3dView},
        {PanBtn, rsUseTheMouseToPanThe3dView},
        // Activity toolbar.
        {NextAct, rsNextActivity}, {PrevAct, rsPreviousActivity}, {ResetAct, rsResetToStart},
        {sndPlay, rsPlayAudioInstructions}, {sndPause, rsPause}, {sndStop, rsStop},
        {btnMarker, rsShowMarkers},
    };
    for (const auto &[a, hint] : mainHints) {
        // A text already set, by the code above or when the action was created, is kept. Only an
        // action without one takes its hint as its text.
        if (a->text().isEmpty())
            a->setText(hint);
        SetHint(a, hint);
    }
    // Navigation panel hints.
    const std::pair<QToolButton *, QString> navHints[] = {
        {MoveFwdBtn, rsMoveForward}, {MoveBackBtn, rsMoveBack}, {TurnLeftBtn, rsTurnLeft},
        {TurnRightBtn, rsTurnRight}, {PauseBtn, rsPause}, {ClearListBtn, rsDeleteAllTheCommandsInTheList},
        {Execute2btn, rsDoAllTheCommandsInTheList},
    };
    for (const auto &[b, hint] : navHints) {
        SetHint(b, hint);
        // Every navigation button gets its hint, and a button whose picture failed to load shows
        // the hint as its text instead.
        if (b->icon().isNull())
            b->setText(hint);
    }
    SetHint(centralWidget(), rsLeftMouseButtonToRotateRightMouseButtonToPanMo);
    // The library list's hint tells the user to drag items onto the board.
    SetHint(LibListBox, rsClickAndDragToAddToTheBoard);
}
