// The shell designer's layout and life, the 3D preview of the robot, its
// colours and picture, and the shells it hands out and stores.

#include "designers/shelldesigner/uKVDesign.h"

#include "designers/shelldesigner/uKVDesignLoad.h"

#include "common/strings/kv_StrConstants.h"
#include "common/program/uButtonImages.h"
#include "common/board/uCameraMoves.h"
#include "common/model/uFileUtils.h"
#include "common/dialogs/uSharedDialogs.h"
#include "designers/patterns/uBezierPatterns.h"
#include "designers/shelldesigner/uColors.h"
#include "designers/shelldesigner/uKVCanvasView.h"
#include "designers/shells/uKVRobotDress.h"
#include "platform/base/kivo_resample.h"
#include "platform/help/kivo_help.h"
#include "platform/scene/kivo_scene.h"
#include "platform/scene/kivo_viewer.h"
#include "platform/ui/kivo_colorpalette.h"
#include "platform/ui/kivo_ui.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScopeGuard>
#include <QShortcut>
#include <QSlider>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>
#include <QWidgetAction>
#include <QtMath>
#include <cmath>
#include <QDir>

using namespace kscene;

namespace {

// A note in a word-wrapped line or more that takes the height its text needs
// at its width as its own minimum, without asking the layout for a height
// for the width: a page with such a request would make the tab control ask
// for its preferred height as its least, more than the left panel under the
// fixed preview has, and the tab bar would slide under the preview.
class TNoteLabel : public QLabel {
public:
    using QLabel::QLabel;
    // Reporting no height-for-width leaves the layout with only the size hints below.
    bool hasHeightForWidth() const override { return false; }
    // The minimum height is the text's wrapped height at the current width, so the note never
    // shrinks below its text.
    QSize minimumSizeHint() const override { return {QLabel::minimumSizeHint().width(), heightForWidth(width())}; }
    QSize sizeHint() const override { return {QLabel::sizeHint().width(), heightForWidth(width())}; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        // Only a change of width alters the wrapped height, so only then are the hints refreshed.
        if (event->size().width() != event->oldSize().width())
            updateGeometry();
    }
};

} // namespace

// Starting stays true until the first show; while it is, the 3D mouse handlers and the Enter
// filter ignore input.
TKVDesignFrm::TKVDesignFrm(QWidget *owner, const QString &programFolder, TSharedDialogs *dialogs)
    : QDialog(owner), m_programFolder(programFolder), m_dialogs(dialogs ? dialogs : &TSharedDialogs::Program())
{
    // FormCreate.
    Starting = true;
    setObjectName(QStringLiteral("TKVDesignFrm"));
    setWindowTitle(rsKivoShellDesigner);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setSizeGripEnabled(true);
    // The robot model and the built-in pictures are read, and the older
    // picture library imported, on helper threads while the controls are made.
    bool importRan = false;
    // The import callback sets importRan through a reference; CreateUserLibrary reads it only
    // after load.Finish() below.
    TDesignerLoad load(m_programFolder, [this, &importRan] { importRan = ImportOldLibrary(UserTextureFolder()); });
    // The scene must exist before BuildLayout, because the viewer is handed GLScene1 and GLCamera
    // there.
    BuildScene();
    BuildLayout();
    // TakeRobot fills the library and mesh that BuildScene made.
    LoadRobotModel(load);
    InitCanvas();
    FillGalleryGrid(load.Pictures());
    WarpBtn->setEnabled(false);
    RemoveTexBtn->setEnabled(false);
    ApplyTextureBtn->setEnabled(false);
    load.Finish();
    CreateUserLibrary(importRan);
    UpdateThumbnailButtons();
    // Cleared after setup, so the freshly built canvas does not count as an unstored drawing,
    // whatever the steps above set.
    Pic.DrawingChanged = false;
    GalleryPC->setCurrentIndex(0);
    UpdateToolButtons();
    ApplyBtn->setEnabled(false);
    ResetKivoBtn->setEnabled(false);
    SaveBtn->setEnabled(false);
    PrintRepeat = 6;
    resize(914, 644);
}

TKVDesignFrm::~TKVDesignFrm()
{
    // The viewer is detached from the scene before either is deleted, and it is deleted first, so
    // it never refers to a freed scene.
    if (GLViewer) {
        GLViewer->SetScene(nullptr);
        delete GLViewer;
        GLViewer = nullptr;
    }
    delete GLScene1;
    // The library is deleted after the scene, whose mesh was given it.
    delete KivoLib;
    delete m_penCursor;
    delete m_fillCursor;
}

// ---------------------------------------------------------------- layout

void TKVDesignFrm::BuildScene()
{
    // The library is made first so that the mesh can be given it as soon as the mesh exists.
    KivoLib = new MaterialLibrary();
    GLScene1 = new Scene();
    Node *root = GLScene1->Root();
    // RootDC is the camera's target and SceneBase sits below it; the right-button drag moves
    // SceneBase, so panning shifts the robot without moving the target.
    RootDC = root->AddNew<DummyCube>();
    RootDC->Name = QStringLiteral("RootDC");
    SceneBase = RootDC->AddNew<DummyCube>();
    SceneBase->Name = QStringLiteral("SceneBase");
    KivoFF = SceneBase->AddNew<FreeFormMesh>();
    KivoFF->Name = QStringLiteral("KivoFF");
    KivoFF->SetMaterialLibrary(KivoLib);
    GLCamera = root->AddNew<Camera>();
    GLCamera->Name = QStringLiteral("GLCamera");
    GLCamera->TargetObject = RootDC;
    GLCamera->FocalLength = 200;
    GLCamera->DepthOfView = 1000;
    // The light is a child of the camera, so it follows the camera around the robot.
    CameraLight = GLCamera->AddNew<Light>();
    CameraLight->Name = QStringLiteral("CameraLight");
    CameraLight->Diffuse = QVector4D(0.95f, 0.95f, 0.95f, 1);
    CameraLight->Specular = QVector4D(0.5f, 0.5f, 0.5f, 1);
    // showEvent calls this again after the robot has been loaded, when its bounds are known.
    ResetCamera();
}

namespace {
QColor ToQColor(TColor c)
{
    // Only red, green and blue are passed, so the colour is opaque.
    return QColor(ColorRed(c), ColorGreen(c), ColorBlue(c));
}
} // namespace

void TKVDesignFrm::BuildLayout()
{
    const TButtonImages images(m_programFolder);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Top toolbar.
    Toolbar = new QToolBar(this);
    Toolbar->setObjectName(QStringLiteral("Toolbar"));
    Toolbar->setIconSize(QSize(48, 48));
    // Icons are looked up by the class-qualified object name, for example TKVDesignFrm.SaveBtn.
    auto button = [&](QToolBar *bar, const QString &name, const QString &hint) {
        auto *b = new QToolButton(bar);
        b->setObjectName(name);
        b->setToolTip(hint);
        b->setIcon(images.Icon(QStringLiteral("TKVDesignFrm.") + name));
        b->setIconSize(QSize(48, 48));
        b->setAutoRaise(true);
        bar->addWidget(b);
        return b;
    };
    SaveBtn = button(Toolbar, QStringLiteral("SaveBtn"), rsAddKivosColourSchemeToTheShellGallery);
    ResetKivoBtn = button(Toolbar, QStringLiteral("ResetKivoBtn"), rsResetKivosColoursToDefault);
    Toolbar->addSeparator();
    ApplyTextureBtn = button(Toolbar, QStringLiteral("ApplyTextureBtn"), rsApplyTexture);
    RemoveTexBtn = button(Toolbar, QStringLiteral("RemoveTexBtn"), rsRemoveTexture);
    KVColorBtn = button(Toolbar, QStringLiteral("KVColorBtn"), rsChooseKivossColours);
    Toolbar->addSeparator();
    bzPatternBtn = button(Toolbar, QStringLiteral("bzPatternBtn"), rsPatternGenerator);
    WarpBtn = button(Toolbar, QStringLiteral("WarpBtn"), rsWarpThePicture);
    AddPicBtn = button(Toolbar, QStringLiteral("AddPicBtn"), rsAddYourOwnPicture);
    Clear1 = button(Toolbar, QStringLiteral("Clear1"), rsStartANewBlankPicture);
    UndoBtn = button(Toolbar, QStringLiteral("UndoBtn"), rsUndoLastChange);
    TileBtn = button(Toolbar, QStringLiteral("TileBtn"), rsTileThePicture);
    Toolbar->addSeparator();
    OptionsBtn = button(Toolbar, QStringLiteral("OptionsBtn"), QString());
    OptionsBtn->setText(rsOptions);
    OptionsBtn->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    PrintBtn = button(Toolbar, QStringLiteral("PrintBtn"), rsPrintAShellForKivo);
    HelpBtn = button(Toolbar, QStringLiteral("HelpBtn"), rsHelp2);

    // Clear1 offers white or any palette colour; both routes reach ClearCanvas with an opaque
    // colour.
    auto *clearMenu = new QMenu(Clear1);
    ClearBtn = clearMenu->addAction(rsWhite);
    ClearBtn->setObjectName(QStringLiteral("ClearBtn"));
    ClearPalette = NewStandardPalette(this);
    ClearPalette->setObjectName(QStringLiteral("ClearPalette"));
    auto *paletteAction = new QWidgetAction(clearMenu);
    paletteAction->setDefaultWidget(ClearPalette);
    clearMenu->addAction(paletteAction);
    Clear1->setMenu(clearMenu);
    Clear1->setPopupMode(QToolButton::InstantPopup);
    connect(ClearBtn, &QAction::triggered, this, [this] { ClearCanvas(0xFFFFFFFFu); });
    connect(ClearPalette, &TColorPalette::Change, this, [this, clearMenu](uint32_t c) {
        // The menu holding the palette is closed first, since choosing in the embedded widget does
        // not close it.
        clearMenu->close();
        // The palette's TColor is rebuilt as a QRgb with an alpha of 0xFF, the form the canvas
        // uses.
        ClearCanvas(0xFF000000u | qRgb(ColorRed(c), ColorGreen(c), ColorBlue(c)));
    });

    auto *tileMenu = new QMenu(TileBtn);
    Tile2x2 = tileMenu->addAction(QStringLiteral("2 x 2"));
    tile4x4 = tileMenu->addAction(QStringLiteral("4 x 4"));
    Tile8x8 = tileMenu->addAction(QStringLiteral("8 x 8"));
    Tile2x2->setObjectName(QStringLiteral("Tile2x2"));
    tile4x4->setObjectName(QStringLiteral("tile4x4"));
    Tile8x8->setObjectName(QStringLiteral("Tile8x8"));
    TileBtn->setMenu(tileMenu);
    TileBtn->setPopupMode(QToolButton::InstantPopup);
    // Each entry passes its n to TilePicture, giving tiles of 128, 64 or 32 pixels.
    connect(Tile2x2, &QAction::triggered, this, [this] { TilePicture(2); });
    connect(tile4x4, &QAction::triggered, this, [this] { TilePicture(4); });
    connect(Tile8x8, &QAction::triggered, this, [this] { TilePicture(8); });

    auto *optionsMenu = new QMenu(OptionsBtn);
    ShowButtons = optionsMenu->addAction(rsShowKivosButtons);
    ShowButtons->setObjectName(QStringLiteral("ShowButtons"));
    ShowButtons->setCheckable(true);
    ShowButtons->setChecked(true);
    OptionsBtn->setMenu(optionsMenu);
    OptionsBtn->setPopupMode(QToolButton::InstantPopup);
    // The action's new check state is passed on as the visibility.
    connect(ShowButtons, &QAction::triggered, this, [this](bool on) { ShowRobotButtons(on); });

    auto *undo = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z), this);
    connect(undo, &QShortcut::activated, this, [this] {
        // Ctrl+Z follows the button's enabled state, so it does nothing while undo is off.
        if (UndoBtn->isEnabled())
            PopUndo();
    });
    connect(UndoBtn, &QToolButton::clicked, this, &TKVDesignFrm::PopUndo);
    connect(SaveBtn, &QToolButton::clicked, this, &TKVDesignFrm::SaveBtnClick);
    connect(ResetKivoBtn, &QToolButton::clicked, this, &TKVDesignFrm::ResetKivoBtnClick);
    // The two texture buttons share one handler and are told apart by the button passed in.
    connect(ApplyTextureBtn, &QToolButton::clicked, this, [this] { TextureBtnClick(ApplyTextureBtn); });
    connect(RemoveTexBtn, &QToolButton::clicked, this, [this] { TextureBtnClick(RemoveTexBtn); });
    connect(KVColorBtn, &QToolButton::clicked, this, &TKVDesignFrm::KVColorBtnClick);
    connect(bzPatternBtn, &QToolButton::clicked, this, &TKVDesignFrm::bzPatternBtnClick);
    connect(WarpBtn, &QToolButton::clicked, this, &TKVDesignFrm::WarpBtnClick);
    connect(AddPicBtn, &QToolButton::clicked, this, &TKVDesignFrm::AddPicBtnClick);
    connect(PrintBtn, &QToolButton::clicked, this, &TKVDesignFrm::PrintBtnClick);
    connect(HelpBtn, &QToolButton::clicked, this, &TKVDesignFrm::HelpBtnClick);
    layout->addWidget(Toolbar);

    // Left panel, canvas, right panel.
    auto *middle = new QHBoxLayout();
    middle->setContentsMargins(4, 4, 4, 4);
    middle->setSpacing(6);
    middle->addWidget(BuildLeftPanel(images));
    pic = new TKVCanvasView(this);
    pic->setObjectName(QStringLiteral("pic"));
    // The canvas takes all the spare width, since both side panels have fixed widths.
    middle->addWidget(pic, 1);
    middle->addWidget(BuildRightPanel(images));
    layout->addLayout(middle, 1);

    // Bottom toolbar, kept centred.
    auto *bottom = new QHBoxLayout();
    bottom->addStretch(1);
    BottomToolbar = new QToolBar(this);
    BottomToolbar->setObjectName(QStringLiteral("BottomToolbar"));
    BottomToolbar->setIconSize(QSize(48, 48));
    BottomToolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ApplyBtn = button(BottomToolbar, QStringLiteral("ApplyBtn"), rsApplyColoursToKivo);
    ApplyBtn->setText(rsApply);
    ApplyBtn->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    CancelBtn = button(BottomToolbar, QStringLiteral("CancelBtn"), rsCloseTheDesignerWithoutMakingAnyChanges);
    CancelBtn->setText(rsClose);
    CancelBtn->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    QFont big = ApplyBtn->font();
    big.setPointSizeF(big.pointSizeF() * 1.3);
    big.setBold(true);
    ApplyBtn->setFont(big);
    CancelBtn->setFont(big);
    // Apply and Close share one handler and are told apart by the button passed in.
    connect(ApplyBtn, &QToolButton::clicked, this, [this] { ApplyBtnClick(ApplyBtn); });
    connect(CancelBtn, &QToolButton::clicked, this, [this] { ApplyBtnClick(CancelBtn); });
    bottom->addWidget(BottomToolbar);
    bottom->addStretch(1);
    layout->addLayout(bottom);

    // ConnectCanvas wires pic's callbacks, so it must come after pic has been made above.
    ConnectCanvas();
}

QWidget *TKVDesignFrm::BuildLeftPanel(const TButtonImages &images)
{
    LeftPanel = new QWidget(this);
    LeftPanel->setObjectName(QStringLiteral("LeftPanel"));
    // The panel is exactly as wide as the square preview.
    LeftPanel->setFixedWidth(PreviewSize);
    auto *l = new QVBoxLayout(LeftPanel);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(4);

    GLViewer = new SceneViewer(LeftPanel);
    GLViewer->setObjectName(QStringLiteral("GLViewer"));
    GLViewer->setFixedSize(PreviewSize, PreviewSize);
    GLViewer->SetAntiAliasing(4);
    // The context is made on a helper thread while the rest of the window
    // is built.
    GLViewer->MakeContextAhead();
    GLViewer->SetScene(GLScene1);
    GLViewer->SetCamera(GLCamera);
    // The same angle that ResetCamera uses to frame the robot.
    GLViewer->SetFieldOfView(51.98f);
    GLViewer->SetBackgroundColor(ToQColor(ViewBackground));
    GLViewer->setToolTip(rsUseTheLeftMouseButtonToRotateAndTheRightMouseB);
    GLViewer->setMouseTracking(true);
    // The form filters the viewer's events so that, once Starting is over, entering the viewer
    // gives it focus.
    GLViewer->installEventFilter(this);
    connect(GLViewer, &SceneViewer::MouseDown, this,
            [this](QMouseEvent *e) { GLViewerMouseDown(float(e->position().x()), float(e->position().y())); });
    connect(GLViewer, &SceneViewer::MouseMove, this, [this](QMouseEvent *e) {
        GLViewerMouseMove(e->buttons(), float(e->position().x()), float(e->position().y()));
    });
    connect(GLViewer, &SceneViewer::MouseWheel, this, [this](QWheelEvent *e) {
        GLViewerMouseWheel(e->angleDelta().y());
        // Accepting the wheel keeps it from also reaching the dialog's parents.
        e->accept();
    });
    // A click gives the viewer focus, so keys go to it.
    connect(GLViewer, &SceneViewer::Clicked, this, [this] { GLViewer->setFocus(); });
    l->addWidget(GLViewer);

    GalleryPC = new QTabWidget(LeftPanel);
    GalleryPC->setObjectName(QStringLiteral("GalleryPC"));
    GalleryTab = new QWidget(GalleryPC);
    GalleryTab->setObjectName(QStringLiteral("GalleryTab"));
    MyTexuresTab = new QWidget(GalleryPC);
    MyTexuresTab->setObjectName(QStringLiteral("MyTexuresTab"));
    // The last argument marks the user grid; only there does a selected empty cell stay white.
    grid = MakePictureGrid(GalleryTab, QStringLiteral("grid"), this, false);
    UserGrid = MakePictureGrid(MyTexuresTab, QStringLiteral("UserGrid"), this, true);
    for (auto [tab, g] : {std::pair{GalleryTab, grid}, std::pair{MyTexuresTab, UserGrid}}) {
        auto *tl = new QVBoxLayout(tab);
        tl->setContentsMargins(0, 0, 0, 0);
        tl->addWidget(g);
        g->setToolTip(rsDoubleClickToAddThePictureToTheDrawingArea);
    }
    // The note sits under the user grid and stays hidden until something shows it.
    LibraryNote = new TNoteLabel(MyTexuresTab);
    LibraryNote->setObjectName(QStringLiteral("LibraryNote"));
    LibraryNote->setWordWrap(true);
    LibraryNote->setMargin(2);
    SetNoteLook(LibraryNote);
    LibraryNote->hide();
    MyTexuresTab->layout()->addWidget(LibraryNote);
    GalleryPC->addTab(GalleryTab, rsTexures);
    GalleryPC->addTab(MyTexuresTab, rsMyTextures);
    l->addWidget(GalleryPC, 1);

    tnToolbar = new QToolBar(LeftPanel);
    tnToolbar->setObjectName(QStringLiteral("tnToolbar"));
    tnToolbar->setIconSize(QSize(24, 24));
    auto tb = [&](const QString &name, const QString &hint) {
        auto *b = new QToolButton(tnToolbar);
        b->setObjectName(name);
        b->setToolTip(hint);
        b->setIcon(images.Icon(QStringLiteral("TKVDesignFrm.") + name));
        b->setIconSize(QSize(24, 24));
        b->setAutoRaise(true);
        tnToolbar->addWidget(b);
        return b;
    };
    tnAddToPic = tb(QStringLiteral("tnAddToPic"), rsAddTheSelectedPictureToTheDrawingArea);
    tnAddTexBtn = tb(QStringLiteral("tnAddTexBtn"), rsAddSelectedPictureToKivo);
    tnAddFromPic = tb(QStringLiteral("tnAddFromPic"), rsAddTheCurrentPictureToTheGallery);
    TnDelete = tb(QStringLiteral("TnDelete"), rsDeleteTheSelectedThumbnail);
    l->addWidget(tnToolbar);

    UserGridPUM = new QMenu(this);
    UserGridPUM->setObjectName(QStringLiteral("UserGridPUM"));
    AddTNPic = UserGridPUM->addAction(rsAddToDrawingArea);
    AddTNasTexture = UserGridPUM->addAction(rsAddToKivo);
    DeleteThumbnail1 = UserGridPUM->addAction(rsDeleteSelectedThumbnail);
    connect(UserGridPUM, &QMenu::aboutToShow, this, &TKVDesignFrm::UserGridPUMPopup);

    connect(tnAddToPic, &QToolButton::clicked, this, &TKVDesignFrm::tnAddToPicClick);
    connect(AddTNPic, &QAction::triggered, this, &TKVDesignFrm::tnAddToPicClick);
    connect(tnAddTexBtn, &QToolButton::clicked, this, &TKVDesignFrm::tnAddTexBtnClick);
    connect(AddTNasTexture, &QAction::triggered, this, &TKVDesignFrm::tnAddTexBtnClick);
    connect(tnAddFromPic, &QToolButton::clicked, this, &TKVDesignFrm::tnAddFromPicClick);
    connect(TnDelete, &QToolButton::clicked, this, &TKVDesignFrm::DeleteSelectedPicture);
    connect(DeleteThumbnail1, &QAction::triggered, this, &TKVDesignFrm::DeleteSelectedPicture);
    // Switching tabs, like a change of selection below, refreshes the thumbnail buttons.
    connect(GalleryPC, &QTabWidget::currentChanged, this, &TKVDesignFrm::UpdateThumbnailButtons);
    // Both grids share the context menu and the double-click handling.
    for (QTableWidget *g : {grid, UserGrid}) {
        g->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(g, &QWidget::customContextMenuRequested, this,
                [this, g](const QPoint &pos) { UserGridPUM->popup(g->viewport()->mapToGlobal(pos)); });
        connect(g, &QTableWidget::cellDoubleClicked, this,
                [this, g](int row, int col) { LoadGridPicture(g == UserGrid, col, row); });
        connect(g, &QTableWidget::itemSelectionChanged, this, &TKVDesignFrm::UpdateThumbnailButtons);
    }
    return LeftPanel;
}

QWidget *TKVDesignFrm::BuildRightPanel(const TButtonImages &images)
{
    RightPanel = new QWidget(this);
    RightPanel->setObjectName(QStringLiteral("RightPanel"));
    RightPanel->setFixedWidth(196);
    auto *l = new QVBoxLayout(RightPanel);
    l->setContentsMargins(4, 0, 4, 0);

    mbColorPalette = new TColorPalette(RightPanel);
    mbColorPalette->setObjectName(QStringLiteral("mbColorPalette"));
    mbColorPalette->SetColors(TbzPatternFrm::PaletteColors());
    mbColorPalette->SetCellSize(18);
    mbColorPalette->SetSpacing(0, 1);
    mbColorPalette->setFixedSize(180, 180);
    mbColorPalette->setToolTip(rsClickToSetTheColour);
    connect(mbColorPalette, &TColorPalette::CellPressed, this,
            [this](uint32_t c, Qt::MouseButton) { ColorPaletteMouseDown(c); });
    l->addWidget(mbColorPalette, 0, Qt::AlignHCenter);

    auto *tools = new QHBoxLayout();
    // Each tool button points at the colour field it shows, so after the field changes a repaint
    // is enough.
    sdPenBtn = new TSwatchToolButton(RightPanel, &PenColor32);
    sdFillBtn = new TSwatchToolButton(RightPanel, &FillColor32);
    sdPenBtn->setObjectName(QStringLiteral("sdPenBtn"));
    sdFillBtn->setObjectName(QStringLiteral("sdFillBtn"));
    sdPenBtn->setToolTip(rsDrawLines);
    sdFillBtn->setToolTip(rsFillWithColour);
    for (QToolButton *b : {sdPenBtn, sdFillBtn}) {
        b->setIcon(images.Icon(QStringLiteral("TKVDesignFrm.") + b->objectName()));
        b->setIconSize(QSize(48, 48));
        b->setCheckable(true);
        // Checkable siblings that are auto-exclusive act as a radio pair, so either the pen or the
        // fill is chosen.
        b->setAutoExclusive(true);
        b->setFixedSize(72, 72);
        tools->addWidget(b);
    }
    sdPenBtn->setChecked(true);
    l->addLayout(tools);

    SDPenSizeTB = new QSlider(Qt::Horizontal, RightPanel);
    SDPenSizeTB->setObjectName(QStringLiteral("SDPenSizeTB"));
    // Pen widths run from 1 to 20, starting at 2.
    SDPenSizeTB->setRange(1, 20);
    SDPenSizeTB->setValue(2);
    SDPenSizeTB->setToolTip(rsSetLineWidth);
    l->addWidget(SDPenSizeTB);
    sdLinePic = new QLabel(RightPanel);
    sdLinePic->setObjectName(QStringLiteral("sdLinePic"));
    sdLinePic->setFixedSize(180, 28);
    l->addWidget(sdLinePic, 0, Qt::AlignHCenter);

    sdCheck = new QCheckBox(rsUseSymmetricalDrawing, RightPanel);
    sdCheck->setObjectName(QStringLiteral("sdCheck"));
    sdCheck->setChecked(true);
    l->addWidget(sdCheck);
    sdGroupBox = new QGroupBox(RightPanel);
    sdGroupBox->setObjectName(QStringLiteral("sdGroupBox"));
    auto *gl = new QVBoxLayout(sdGroupBox);
    SDStepTB = new QSlider(Qt::Horizontal, sdGroupBox);
    SDStepTB->setObjectName(QStringLiteral("SDStepTB"));
    // 3 to 8 copies about the centre, starting at 6.
    SDStepTB->setRange(3, 8);
    SDStepTB->setValue(6);
    SDStepTB->setToolTip(rsSetSymmetry);
    gl->addWidget(SDStepTB);
    sdSymPic = new QLabel(sdGroupBox);
    sdSymPic->setObjectName(QStringLiteral("sdSymPic"));
    sdSymPic->setFixedSize(90, 90);
    gl->addWidget(sdSymPic, 0, Qt::AlignHCenter);
    l->addWidget(sdGroupBox);
    l->addStretch(1);

    connect(SDPenSizeTB, &QSlider::valueChanged, this, &TKVDesignFrm::DrawPenPreview);
    connect(SDStepTB, &QSlider::valueChanged, this, &TKVDesignFrm::DrawSymmetryPreview);
    // The symmetry settings are hidden while symmetric drawing is off.
    connect(sdCheck, &QCheckBox::toggled, this, [this](bool on) { sdGroupBox->setVisible(on); });
    return RightPanel;
}

void TKVDesignFrm::showEvent(QShowEvent *e)
{
    // FormShow.
    Starting = false;
    // The previews and the camera framing are done at show time, after the robot has been loaded
    // in the constructor.
    DrawPenPreview();
    DrawSymmetryPreview();
    ResetCamera();
    unsetCursor();
    QDialog::showEvent(e);
    if (!PendingLibraryMessage.isEmpty()) {
        // The message is copied and cleared first, so a later show does not repeat it.
        const QString text = PendingLibraryMessage;
        PendingLibraryMessage.clear();
        // Queued so that the box opens after the dialog is on screen, not from within showEvent.
        QMetaObject::invokeMethod(this, [this, text] { MessageDlg(text, TMsgDlgType::mtWarning, mbOK, this); },
                                  Qt::QueuedConnection);
    }
}

void TKVDesignFrm::resizeEvent(QResizeEvent *e)
{
    QDialog::resizeEvent(e);
}

bool TKVDesignFrm::eventFilter(QObject *watched, QEvent *event)
{
    // While Starting, Enter is ignored.
    if (event->type() == QEvent::Enter && !Starting) {
        if (watched == GLViewer)
            GLViewer->setFocus();
    }
    return QDialog::eventFilter(watched, event);
}

int TKVDesignFrm::ShowDesigner()
{
    return ShowModal(this);
}

void TKVDesignFrm::reject()
{
    // Closing the window, or Escape, is "Close".
    done(mrCancel);
}

// ---------------------------------------------------------------- robot

void TKVDesignFrm::LoadRobotModel(TDesignerLoad &load)
{
    load.TakeRobot(*KivoLib, *KivoFF);
    KivoFF->SetPosition(0, -1.354f, 0);
    // Every material is set to Modulate, so a texture is combined with the material's colour
    // instead of replacing it.
    for (int i = 0; i < KivoLib->Count(); ++i)
        KivoLib->At(i)->Mode = TextureMode::Modulate;
}

void TKVDesignFrm::ResetCamera()
{
    // Looking from the front right and above, at (9.23, 10.02, 21.74) for a
    // robot of the first model's size; a robot of another size is framed at
    // the same angle so that it fills about two thirds of the view.
    const QVector3D home(9.23f, 10.02f, 21.74f);
    QVector3D position = home;
    const kscene::AABB box = KivoFF->BoundingBox();
    // With an empty box the camera stays at the home position.
    if (!box.Empty) {
        const float radius = box.HalfExtents().length();
        // The distance at which a sphere of that radius fits half the 51.98-degree field, with a
        // quarter more as room: radius 5 gives 5 / tan(25.99°) × 1.25, about 12.8.
        const float fit = radius / std::tan(qDegreesToRadians(51.98f / 2)) * 1.25f;
        // A near-zero distance would put the camera on its target, so the home position is kept
        // instead.
        if (fit > 0.01f)
            position = home.normalized() * fit;
    }
    GLCamera->SetPosition(position);
    // Any pan made with the right button is undone.
    SceneBase->SetPosition(0, 0, 0);
}

void TKVDesignFrm::UpdatePreview()
{
    // Until Look is dressed there is no scheme to show.
    if (!Look.Dressed)
        return;
    const auto scheme = Look.GetColorScheme();
    ApplySchemeToRobot(*KivoLib, *KivoFF, *scheme);
}

void TKVDesignFrm::UpdateSchemeButtons()
{
    SaveBtn->setEnabled(Look.SaveEnabled());
}

void TKVDesignFrm::SetRobotColours(TColor body, TColor stripe, TColor head)
{
    Look.SetRobotColours(body, stripe, head);
    UpdatePreview();
    // Any colour change makes the robot differ from before, so Apply and Reset become available.
    ApplyBtn->setEnabled(true);
    ResetKivoBtn->setEnabled(true);
    UpdateSchemeButtons();
}

void TKVDesignFrm::LayTexture(const QImage &picture)
{
    Look.ApplyTexture(picture);
    UpdatePreview();
    RemoveTexBtn->setEnabled(true);
    ResetKivoBtn->setEnabled(true);
    UpdateSchemeButtons();
}

void TKVDesignFrm::ApplyTextureBitmap(const QImage &picture)
{
    LayTexture(picture);
    // LayTexture leaves Apply alone, so the callers that should enable it do so themselves.
    ApplyBtn->setEnabled(true);
}

void TKVDesignFrm::ApplyCanvasTexture()
{
    // The whole canvas, whatever its size, is laid on the robot as the texture.
    LayTexture(Pic.Bitmap);
}

void TKVDesignFrm::RemoveTexture()
{
    Look.RemoveTexture();
    UpdatePreview();
    RemoveTexBtn->setEnabled(false);
    UpdateSchemeButtons();
}

void TKVDesignFrm::ShowRobotButtons(bool visible)
{
    Look.SetButtonsVisible(visible);
    // Guarded so that a call from code keeps the menu's tick in step without setting it to the
    // value it already has.
    if (ShowButtons->isChecked() != visible)
        ShowButtons->setChecked(visible);
    UpdatePreview();
    ApplyBtn->setEnabled(true);
}

void TKVDesignFrm::TextureBtnClick(QToolButton *sender)
{
    if (sender == RemoveTexBtn) {
        RemoveTexture();
        // The kept copy of the texture is dropped as well, so Apply goes off and Apply Texture
        // comes back on.
        Look.TextureCopy.reset();
        ApplyTextureBtn->setEnabled(true);
        ApplyBtn->setEnabled(false);
    } else {
        ApplyCanvasTexture();
        ApplyBtn->setEnabled(true);
    }
}

void TKVDesignFrm::ResetKivoBtnClick()
{
    // The canvas tools follow the canvas's own state: undo follows the list, and tile, warp and
    // apply-texture follow HasDrawing().
    UndoBtn->setEnabled(!Pic.UndoList.empty());
    TileBtn->setEnabled(HasDrawing());
    WarpBtn->setEnabled(HasDrawing());
    Look.Reset();
    UpdatePreview();
    ApplyTextureBtn->setEnabled(HasDrawing());
    // Reset removes the texture, so Remove Texture goes off.
    RemoveTexBtn->setEnabled(false);
    ResetCamera();
    // The canvas stays as it is, and so does whether it holds a drawing not
    // yet stored: the exit still offers it.
    ApplyBtn->setEnabled(false);
    ResetKivoBtn->setEnabled(false);
    UpdateSchemeButtons();
}

void TKVDesignFrm::KVColorBtnClick()
{
    TKVColorFrm dlg(this, m_programFolder, m_dialogs);
    dlg.SetColors(Look.BodyColor, Look.StripeColor, Look.HeadColor);
    // Any result other than mrOk leaves the robot untouched.
    if (ShowModal(&dlg) != mrOk)
        return;
    TColor body, stripe, head;
    dlg.GetColors(body, stripe, head);
    SetRobotColours(body, stripe, head);
}

void TKVDesignFrm::ApplyBtnClick(QToolButton *sender)
{
    if (sender == ApplyBtn) {
        ApplyBtn->setEnabled(false);
        // Apply ends with mrOk, Close with mrCancel, the same code that reject() uses.
        done(mrOk);
    } else {
        done(mrCancel);
    }
}

void TKVDesignFrm::HelpBtnClick()
{
    THelpRouter::Instance().ShowTopic(QStringLiteral("Shell_designer"));
}

void TKVDesignFrm::SaveBtnClick()
{
    try {
        // The gallery folder is made if it is missing; a failure from the save arrives as
        // EKivoError and is shown instead of being passed on.
        QDir().mkpath(UserFolder + QStringLiteral("gallery"));
        SaveSchemeToGallery(UserFolder + QStringLiteral("gallery/usergallery.ksg"));
    } catch (const EKivoError &e) {
        MessageDlg(e.Message(), TMsgDlgType::mtError, mbOK, this);
    }
}

std::unique_ptr<TKVColorScheme> TKVDesignFrm::GetColorScheme() const
{
    // Each call makes a fresh scheme, owned by the caller.
    return Look.GetColorScheme();
}

void TKVDesignFrm::SaveSchemeToGallery(const QString &fileName)
{
    // The program's gallery of the user's shells, which holds any shells
    // rescued from a damaged file until a save writes them. A damaged
    // gallery is kept aside under a new name and a new one started, as the
    // gallery dialog does; when it cannot be kept aside, the save below
    // refuses to overwrite it.
    TKVGallery &gallery = TKVGallery::User();
    // The shared user gallery is emptied on every way out, exceptions included, so it holds
    // nothing between saves.
    const auto emptied = qScopeGuard([&gallery] { gallery.Clear(); });
    const QString damage = gallery.LoadUserGallery(fileName);
    // A non-empty message reports damage; while the dialog is hidden the warning gets no parent.
    if (!damage.isEmpty())
        MessageDlg(damage, TMsgDlgType::mtWarning, mbOK, isVisible() ? this : nullptr);
    std::unique_ptr<TKVColorScheme> scheme = GetColorScheme();
    // The thumbnail is taken from the current view before the scheme goes into the gallery.
    scheme->SetThumbnail(MakeThumbnail());
    gallery.Add(std::move(scheme));
    gallery.SaveToFile(fileName);
    // Only reached when SaveToFile did not throw, so after a failed save the button stays as it
    // was.
    Look.SchemeSaved();
    SaveBtn->setEnabled(false);
}

QImage TKVDesignFrm::MakeThumbnail() const
{
    QImage shot;
    // Without a rendering context nothing is rendered, and the drawn picture below is used.
    if (GLViewer && GLViewer->HasRenderingContext())
        shot = GLViewer->RenderToImage(PreviewSize, PreviewSize);
    if (!shot.isNull()) {
        // Scaled to 64 x 64 with Lanczos; if resampling fails, the code falls through to the drawn
        // picture.
        const QImage small = LanczosResample(shot.convertToFormat(QImage::Format_ARGB32), 64, 64);
        if (!small.isNull())
            return small;
    }
    // No picture of the view: the robot's three colours on the background.
    QImage img(64, 64, QImage::Format_ARGB32);
    img.fill(ToQColor(ViewBackground));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ToQColor(Look.BodyColor));
    // The body is a rounded box with the stripe across it from y 36 to 42, and the head is an
    // ellipse above it.
    p.drawRoundedRect(QRectF(8, 24, 48, 32), 10, 10);
    p.setBrush(ToQColor(Look.StripeColor));
    p.drawRect(QRectF(8, 36, 48, 6));
    p.setBrush(ToQColor(Look.HeadColor));
    p.drawEllipse(QRectF(20, 6, 24, 22));
    return img;
}

void TKVDesignFrm::SetDrawingChanged(bool changed)
{
    Pic.DrawingChanged = changed;
}

// ---------------------------------------------------------------- 3D mouse

void TKVDesignFrm::GLViewerMouseDown(float x, float y)
{
    // The press point starts the drag, and the first move is measured from it.
    LastX = x;
    LastY = y;
}

void TKVDesignFrm::GLViewerMouseMove(Qt::MouseButtons buttons, float x, float y)
{
    // The camera does not move while Starting.
    if (Starting)
        return;
    if (buttons & Qt::LeftButton) {
        // Vertical motion goes into the first argument and horizontal motion into the second, each
        // as the last position minus the new one.
        GLCamera->MoveAroundTarget(LastY - y, LastX - x);
    } else if (buttons & Qt::RightButton) {
        // A right drag pans SceneBase by an offset worked out from the camera's position, distance
        // and focal length; y is inverted because screen y grows downwards.
        SceneBase->SetPosition(SceneBase->Position() + CameraPanOffset(GLCamera->Position(),
                                                                       GLCamera->DistanceToTarget(),
                                                                       GLCamera->FocalLength, x - LastX, LastY - y));
    }
    // Stored after every move, so each move is measured from the one before.
    LastX = x;
    LastY = y;
}

void TKVDesignFrm::GLViewerMouseWheel(int delta)
{
    // The wheel scales the camera's distance to its target; the field of view stays fixed.
    GLCamera->AdjustDistanceToTarget(WheelZoomFactor(delta));
}
