/*
 * Builds and runs the collage mat maker, a dialog that shows one picture split into a grid of
 * equal squares and lets the user fill, clear, copy, paste, swap or label a square or crop a
 * picture into it. The constructor builds the toolbars, the picture panel and the context menu.
 * SetupNew or SetupFromFile must then make the bitmap and the TCollage model; until one of them
 * has run, every square action returns early and Apply gives no picture. Each action first edits
 * the pixels of CollagePic's bitmap, calls Changed, then updates the matching square of the model,
 * so the two stay in step. PanelResize fits the view into the panel and sets ViewScale, which
 * SquareAt and PaintGrid use to map between view pixels and bitmap pixels.
 */
#include "designers/collage/uCollageMain.h"
#include "common/model/uFileUtils.h"

#include "common/strings/kv_StrConstants.h"
#include "platform/base/kivo_bitmap.h"
#include "platform/base/kivo_resample.h"
#include "platform/ui/kivo_colorpalette.h"
#include "platform/ui/kivo_ui.h"
#include "designers/collage/uAddText.h"
#include "common/program/uButtonImages.h"
#include "designers/collage/uLoadPicture.h"
#include "common/dialogs/uSharedDialogs.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPainter>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace collage;

namespace collage {

void TCollageView::mousePressEvent(QMouseEvent *e)
{
    if (OnPress)
        OnPress(e);
}

void TCollageView::mouseReleaseEvent(QMouseEvent *e)
{
    if (OnRelease)
        OnRelease(e);
}

void TCollageView::keyPressEvent(QKeyEvent *e)
{
    if (OnKeyDown)
        OnKeyDown(e);
    // Control combinations stop here once OnKeyDown has seen them, so Ctrl+C and Ctrl+V reach only
    // the maker's own copy and paste, not the image view's key handling.
    if (e->modifiers() & Qt::ControlModifier) {
        e->accept();
        return;
    }
    TImageView::keyPressEvent(e);
}

void TCollageView::contextMenuEvent(QContextMenuEvent *e)
{
    if (OnPopup)
        OnPopup(e->globalPos());
}

} // namespace collage

namespace {

inline int Nearest(double v)
{
    // Under the default rounding mode, halves go to the even neighbour, so 2.5 gives 2 and 3.5
    // gives 4.
    return int(std::nearbyint(v));
}

} // namespace

TCollageMainFrm::TCollageMainFrm(QWidget *owner, const QString &programFolder, TBuild build,
                                 std::function<void(const QString &)> playHelpSound, TSharedDialogs *dialogs)
    : QDialog(owner), m_programFolder(programFolder), m_build(build), m_playHelpSound(std::move(playHelpSound)),
      m_dialogs(dialogs ? dialogs : &TSharedDialogs::Program())
{
    const TButtonImages images(programFolder);
    setWindowFlag(Qt::Tool, true);
    setSizeGripEnabled(true);
    setMinimumSize(500, 500);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    CreateTopToolbar(images, layout);
    CreatePicturePanel(layout);
    CreateBottomToolbar(images, layout);
    CreatePicturePopup();
    // The captions are set only once every toolbar and menu exists, since SetTexts touches actions
    // from both; signals are connected last because btnSound exists only in some builds.
    SetTexts();
    ConnectSignals();

    UpdatePasteButton();
    PlaceOnScreen();
}

int TCollageMainFrm::IconSize() const
{
    // The editor build uses 24-pixel icons and the simulator 48; both toolbars and every button
    // take their size from here.
    return m_build == TBuild::Editor ? 24 : 48;
}

QToolButton *TCollageMainFrm::AddToolButton(QToolBar *bar, const TButtonImages &images, const char *name)
{
    QToolButton *b = MakeToolButton(bar, images, name);
    bar->addWidget(b);
    return b;
}

QToolButton *TCollageMainFrm::MakeToolButton(QWidget *parent, const TButtonImages &images, const char *name)
{
    const int iconSize = IconSize();
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    // The icon key is the form's name plus the button's, for example "TCollageMainFrm.btnCopy".
    b->setIcon(images.Icon(QStringLiteral("TCollageMainFrm.") + QLatin1String(name)));
    b->setIconSize(QSize(iconSize, iconSize));
    return b;
}

// The square tools, with the square colour's drop-down (and the help sound
// in the simulator's build).
void TCollageMainFrm::CreateTopToolbar(const TButtonImages &images, QVBoxLayout *layout)
{
    const bool editor = m_build == TBuild::Editor;
    const int iconSize = IconSize();
    TopToolbar = new QToolBar(this);
    TopToolbar->setObjectName(QStringLiteral("TopToolbar"));
    TopToolbar->setIconSize(QSize(iconSize, iconSize));
    // In the editor the bar is held at 34 pixels, room for a 24-pixel icon and its frame.
    if (editor)
        TopToolbar->setFixedHeight(34);
    btnAddImage = AddToolButton(TopToolbar, images, "btnAddImage");
    btnAddText = AddToolButton(TopToolbar, images, "btnAddText");
    btnFillColor = AddToolButton(TopToolbar, images, "btnFillColor");
    TopToolbar->addSeparator();
    btnCopy = AddToolButton(TopToolbar, images, "btnCopy");
    btnPaste = AddToolButton(TopToolbar, images, "btnPaste");
    btnClear = AddToolButton(TopToolbar, images, "btnClear");
    // btnSound is created only outside the editor build and otherwise stays null, which
    // ConnectSignals checks.
    if (!editor) {
        TopToolbar->addSeparator();
        btnSound = AddToolButton(TopToolbar, images, "btnSound");
    }
    ColorPalette2 = NewStandardPalette(this);
    ColorPalette2->setObjectName(QStringLiteral("ColorPalette2"));
    // Choices in ColorPalette2 reach FillSquare through its Change signal; MoreColors, added under
    // the palette, opens the colour dialog instead.
    QMenu *fillDrop = PaletteDropDown(ColorPalette2, btnFillColor);
    MoreColors = fillDrop->addAction(QString());
    MoreColors->setObjectName(QStringLiteral("MoreColors"));
    btnFillColor->setMenu(fillDrop);
    // InstantPopup makes a click open the menu at once; btnFillColor has no clicked handler of its
    // own.
    btnFillColor->setPopupMode(QToolButton::InstantPopup);
    layout->addWidget(TopToolbar);
}

// The grey panel round the white picture panel, which holds the collage.
void TCollageMainFrm::CreatePicturePanel(QVBoxLayout *layout)
{
    Panel = new QWidget(this);
    Panel->setObjectName(QStringLiteral("Panel"));
    Panel->setAutoFillBackground(true);
    {
        QPalette p = Panel->palette();
        p.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
        Panel->setPalette(p);
    }
    PicPanel = new QWidget(Panel);
    PicPanel->setObjectName(QStringLiteral("PicPanel"));
    PicPanel->setAutoFillBackground(true);
    {
        QPalette p = PicPanel->palette();
        p.setColor(QPalette::Window, Qt::white);
        PicPanel->setPalette(p);
    }
    CollagePic = new TCollageView(PicPanel);
    CollagePic->setObjectName(QStringLiteral("CollagePic"));
    // Stretch mode draws the bitmap to whatever geometry PanelResize gives the view.
    CollagePic->SetScaleMode(TImageView::TScaleMode::Stretch);
    CollagePic->setFocusPolicy(Qt::ClickFocus);
    // Panel resizes are caught here so that eventFilter can call PanelResize and refit the
    // picture.
    Panel->installEventFilter(this);
    layout->addWidget(Panel, 1);
}

// OK and Cancel, right-aligned, their captions beside their pictures.
void TCollageMainFrm::CreateBottomToolbar(const TButtonImages &images, QVBoxLayout *layout)
{
    const bool editor = m_build == TBuild::Editor;
    const int iconSize = IconSize();
    BottomToolbar = new QToolBar(this);
    BottomToolbar->setObjectName(QStringLiteral("BottomToolbar"));
    BottomToolbar->setIconSize(QSize(iconSize, iconSize));
    BottomToolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    if (editor)
        BottomToolbar->setFixedHeight(34);
    {
        QFont f(editor ? QStringLiteral("Tahoma") : QStringLiteral("Comic Sans MS"));
        f.setPixelSize(editor ? 13 : 16);
        BottomToolbar->setFont(f);
    }
    auto *spacer = new QWidget(BottomToolbar);
    // The expanding spacer pushes OK and Cancel to the right end of the bar.
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    BottomToolbar->addWidget(spacer);
    btnOK = MakeToolButton(BottomToolbar, images, "btnOK");
    btnCancel = MakeToolButton(BottomToolbar, images, "btnCancel");
    btnOK->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btnCancel->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    AddOkCancelRow(BottomToolbar, btnOK, btnCancel);
    layout->addWidget(BottomToolbar);
}

// The square's context menu, with its own square colour palette.
void TCollageMainFrm::CreatePicturePopup()
{
    PicPopup = new QMenu(this);
    PicPopup->setObjectName(QStringLiteral("PicPopup"));
    AddImage = PicPopup->addAction(QString());
    AddImage->setObjectName(QStringLiteral("AddImage"));
    // The popup has its own palette, separate from the toolbar's ColorPalette2; both end in
    // FillSquare.
    ColorPalette = NewStandardPalette(this);
    ColorPalette->setObjectName(QStringLiteral("ColorPalette"));
    FillColor = PaletteDropDown(ColorPalette, PicPopup);
    FillColor->setObjectName(QStringLiteral("FillColor"));
    MoreColors2 = FillColor->addAction(QString());
    MoreColors2->setObjectName(QStringLiteral("MoreColors2"));
    PicPopup->addMenu(FillColor);
    CopySquare = PicPopup->addAction(QString());
    CopySquare->setObjectName(QStringLiteral("CopySquare"));
    PasteSquare = PicPopup->addAction(QString());
    PasteSquare->setObjectName(QStringLiteral("PasteSquare"));
    AddText = PicPopup->addAction(QString());
    AddText->setObjectName(QStringLiteral("AddText"));
    PicPopup->addSeparator();
    ClearSquare = PicPopup->addAction(QString());
    ClearSquare->setObjectName(QStringLiteral("ClearSquare"));
}

// Captions and hints.
void TCollageMainFrm::SetTexts()
{
    setWindowTitle(rsCollageMatMaker);
    AddImage->setText(rsChooseAPictureForThisSquare);
    btnAddImage->setToolTip(rsChooseAPictureForTheSelectedSquare);
    FillColor->setTitle(rsSquareColour);
    btnFillColor->setToolTip(rsSquareColour);
    MoreColors->setText(rsMoreColours);
    MoreColors2->setText(rsMoreColours);
    CopySquare->setText(rsCopySquare);
    btnCopy->setToolTip(rsCopySelectedSquare);
    PasteSquare->setText(rsPasteSquare);
    btnPaste->setToolTip(rsPasteIntoSelectedSquare);
    ClearSquare->setText(rsClearSquare);
    btnClear->setToolTip(rsClearSelectedSquare);
    AddText->setText(rsAddOrEditText);
    btnAddText->setToolTip(rsAddOrEditTextInSelectedSquare);
    CollagePic->setToolTip(rsClickToSelectASquareControlClickToDragASquare);
    btnOK->setText(rsApply);
    btnCancel->setText(rsCancel);
}

void TCollageMainFrm::ConnectSignals()
{
    if (btnSound)
        connect(btnSound, &QToolButton::clicked, this, &TCollageMainFrm::btnSoundClick);
    // Each mouse event is passed on with its button, modifiers and position in view pixels.
    CollagePic->OnPress = [this](QMouseEvent *e) { CollagePicMouseDown(e->button(), e->modifiers(), e->position()); };
    CollagePic->OnRelease = [this](QMouseEvent *e) { CollagePicMouseUp(e->button(), e->modifiers(), e->position()); };
    CollagePic->OnKeyDown = [this](QKeyEvent *e) { CollagePicKeyDown(e); };
    // Paste's enabled state is refreshed before the menu appears; aboutToShow also runs
    // PicPopupPopup, which only sets the same state again.
    CollagePic->OnPopup = [this](const QPoint &at) {
        PicPopupPopup();
        PicPopup->popup(at);
    };
    connect(btnAddImage, &QToolButton::clicked, this, &TCollageMainFrm::AddImageClick);
    connect(AddImage, &QAction::triggered, this, &TCollageMainFrm::AddImageClick);
    connect(ColorPalette2, &TColorPalette::Change, this, &TCollageMainFrm::FillSquare);
    connect(ColorPalette, &TColorPalette::Change, this, &TCollageMainFrm::FillSquare);
    connect(MoreColors, &QAction::triggered, this, &TCollageMainFrm::MoreColorsClick);
    connect(MoreColors2, &QAction::triggered, this, &TCollageMainFrm::MoreColorsClick);
    connect(btnCopy, &QToolButton::clicked, this, &TCollageMainFrm::CopySquareClick);
    connect(CopySquare, &QAction::triggered, this, &TCollageMainFrm::CopySquareClick);
    connect(btnPaste, &QToolButton::clicked, this, &TCollageMainFrm::PasteSquareClick);
    connect(PasteSquare, &QAction::triggered, this, &TCollageMainFrm::PasteSquareClick);
    connect(btnClear, &QToolButton::clicked, this, &TCollageMainFrm::ClearSquareClick);
    connect(ClearSquare, &QAction::triggered, this, &TCollageMainFrm::ClearSquareClick);
    connect(btnAddText, &QToolButton::clicked, this, &TCollageMainFrm::AddTextClick);
    connect(AddText, &QAction::triggered, this, &TCollageMainFrm::AddTextClick);
    connect(PicPopup, &QMenu::aboutToShow, this, &TCollageMainFrm::PicPopupPopup);
    // OK and Cancel both go through btnOKClick, which decides the dialog's result.
    connect(btnOK, &QToolButton::clicked, this, [this] { btnOKClick(true); });
    connect(btnCancel, &QToolButton::clicked, this, [this] { btnOKClick(false); });
}

// 800 x 800 where the screen has room, in the middle of it.
void TCollageMainFrm::PlaceOnScreen()
{
    QSize start(800, 800);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect avail = screen->availableGeometry();
        // For example, with 1280 x 720 available, 800 x 800 is bounded to 1240 x 660, giving 800 x
        // 660, then raised to at least the 500 x 500 minimum.
        start = start.boundedTo(avail.size() - QSize(40, 60)).expandedTo(minimumSize());
        resize(start);
        move(avail.center() - rect().center());
    } else {
        resize(start);
    }
}

TCollageMainFrm::~TCollageMainFrm() = default;

void TCollageMainFrm::SetupNew(int cols, int rows, uint32_t backColour)
{
    // A grid with no columns or rows leaves the form unset, so every action stays a no-op.
    if (cols < 1 || rows < 1)
        return;
    Cols = cols;
    Rows = rows;
    // New mats always use 512-pixel squares, so a 4 x 3 grid makes a 2048 x 1536 bitmap; the model
    // is given SquareSize / 10, which is 51 here by integer division.
    SquareSize = 512;
    CollageModel = std::make_unique<TCollage>(Cols, Rows, SquareSize / 10);
    BackgroundColor = WinColorToArgb(backColour);
    CollagePic->SetBitmap(NewBitmap32(Cols * SquareSize, Rows * SquareSize, BackgroundColor));
    SetupGrid();
}

void TCollageMainFrm::SetupFromFile(int cols, int rows, const QString &fileName)
{
    if (cols < 1 || rows < 1)
        throw EReadError(rsThePictureIsTooSmallForTheGrid);
    QString error;
    QImage picture = LoadUserPicture(fileName, &error);
    if (picture.isNull())
        throw EReadError(error);
    // Squares are square and lie inside the picture; the pixels right of and
    // below the grid stay as they are.
    const int32_t side = std::min(picture.width() / cols, picture.height() / rows);
    // side is 0 when the picture has fewer pixels than the grid has squares across or down, for
    // example a picture 3 pixels wide for 4 columns.
    if (side < 1)
        throw EReadError(rsThePictureIsTooSmallForTheGrid);
    Cols = cols;
    Rows = rows;
    SquareSize = side;
    CollageModel = std::make_unique<TCollage>(Cols, Rows, SquareSize / 10);
    // Loaded pictures use opaque white as the background, which Clear paints and DrawIntoSquare
    // receives.
    BackgroundColor = 0xFFFFFFFFu;
    CollagePic->SetBitmap(picture);
    SetupGrid();
}

void TCollageMainFrm::SetupGrid()
{
    // Every setup starts with the top-left square selected, nothing copied and no drag under way.
    SelCol = SelRow = 0;
    CopyCol = CopyRow = -1;
    Dragging = false;
    // The grid layer is added only once, so a second setup does not draw the grid twice.
    if (!GridLayer)
        GridLayer = CollagePic->AddPaintLayer([this](QImage &buffer) { PaintGrid(buffer); });
    UpdatePasteButton();
    PanelResize();
}

TSquare *TCollageMainFrm::SelectedSquare() const
{
    return CollageModel ? CollageModel->GetSquare(SelIndex()) : nullptr;
}

QRect TCollageMainFrm::SelRect() const
{
    return SquareRect(SelCol, SelRow, SquareSize);
}

void TCollageMainFrm::Repaint()
{
    CollagePic->Invalidate();
}

void TCollageMainFrm::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    PanelResize();
}

bool TCollageMainFrm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Panel && event->type() == QEvent::Resize)
        PanelResize();
    return QDialog::eventFilter(watched, event);
}

void TCollageMainFrm::PanelResize()
{
    if (!CollageModel || SquareSize < 1)
        return;
    // The picture panel keeps a 4-pixel margin on each side of the grey panel.
    const int w = Panel->width() - 8, h = Panel->height() - 8;
    if (w < 1 || h < 1)
        return;
    // The cell is first sized to fill the width; if the grid is then too tall, it is sized to the
    // height instead. For example, with an 800 x 600 area and a 3 x 3 grid, 266.7 gives H = 800 >
    // 600, so the cell becomes 200, W = 600 and H = 600.
    float cell = float(w) / float(Cols);
    int W = Nearest(Cols * cell), H = Nearest(Rows * cell);
    if (h < H) {
        cell = float(h) / float(Rows);
        H = h;
        W = Nearest(Cols * cell);
    }
    // ViewScale maps bitmap pixels to view pixels; 200-pixel cells over 512-pixel squares give
    // 0.390625.
    ViewScale = cell / float(SquareSize);
    const QImage &bmp = CollagePic->Bitmap();
    // The view covers the whole scaled bitmap, so pixels of a loaded picture right of or below the
    // grid lie outside PicPanel, which is sized to the grid alone and clips them.
    CollagePic->setGeometry(0, 0, std::max(1, Nearest(bmp.width() * double(ViewScale))),
                            std::max(1, Nearest(bmp.height() * double(ViewScale))));
    PicPanel->setGeometry(4 + (w - W) / 2, 4 + (h - H) / 2, W, H);
    Repaint();
}

void TCollageMainFrm::PaintGrid(QImage &buffer)
{
    if (!CollageModel)
        return;
    // c is one square's side in view pixels; lines are placed by rounding multiples of c so they
    // meet the squares SquareAt reports.
    const double c = SquareSize * double(ViewScale);
    {
        QPainter p(&buffer);
        // A pen of width 0 draws one-pixel cosmetic lines.
        p.setPen(QPen(QColor::fromRgba(GridColor), 0));
        const int right = Nearest(Cols * c), bottom = Nearest(Rows * c);
        // Rows + 1 horizontal and Cols + 1 vertical lines draw the outer edges as well as the
        // inner ones.
        for (int i = 0; i <= Rows; ++i)
            p.drawLine(0, Nearest(i * c), right, Nearest(i * c));
        for (int j = 0; j <= Cols; ++j)
            p.drawLine(Nearest(j * c), 0, Nearest(j * c), bottom);
    }
    if (SelCol < Cols && SelRow < Rows) {
        const int side = Nearest(c), x = Nearest(SelCol * c), y = Nearest(SelRow * c);
        // Two nested frames make the selection two pixels thick.
        FrameRect(buffer, x, y, x + side, y + side, 0xFF000000u);
        FrameRect(buffer, x + 1, y + 1, x + side - 1, y + side - 1, 0xFF000000u);
    }
}

QPoint TCollageMainFrm::SquareAt(const QPointF &viewPos) const
{
    // Before the first PanelResize, ViewScale gives no mapping, so the point lies outside every
    // square.
    if (SquareSize < 1 || ViewScale <= 0)
        return QPoint(-1, -1);
    // floor keeps positions left of or above the grid negative instead of rounding them to 0. For
    // example, x = 450 at scale 0.390625 gives 450 / 512 / 0.390625 = 2.25, so column 2.
    return QPoint(int(std::floor(viewPos.x() / SquareSize / ViewScale)),
                  int(std::floor(viewPos.y() / SquareSize / ViewScale)));
}

void TCollageMainFrm::CollagePicMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers mods, const QPointF &pos)
{
    if (!CollageModel)
        return;
    // A press on the view's last pixel, or beside the grid, takes the
    // nearest square: the selection always names a square of the grid.
    const QPoint at = SquareAt(pos);
    SelCol = std::clamp(at.x(), 0, Cols - 1);
    SelRow = std::clamp(at.y(), 0, Rows - 1);
    Repaint();
    CollagePic->setFocus(Qt::MouseFocusReason);
    UpdatePasteButton();
    Dragging = false;
    // Only a Ctrl+left press starts a drag, and it drags from the square just selected.
    if ((mods & Qt::ControlModifier) && button == Qt::LeftButton) {
        DragCol = SelCol;
        DragRow = SelRow;
        Dragging = true;
        CollagePic->setCursor(Qt::DragMoveCursor);
    }
}

void TCollageMainFrm::CollagePicMouseUp(Qt::MouseButton, Qt::KeyboardModifiers mods, const QPointF &pos)
{
    CollagePic->unsetCursor();
    const bool dragged = Dragging;
    Dragging = false;
    // A drag swaps only if Ctrl is still held on release; letting go of Ctrl first cancels it.
    if (dragged && (mods & Qt::ControlModifier))
        SwapSquares(pos);
}

void TCollageMainFrm::SwapSquares(const QPointF &pos)
{
    if (!CollageModel)
        return;
    const QPoint target = SquareAt(pos);
    // Releasing outside the grid, or on the starting square, swaps nothing.
    if (target.x() < 0 || target.x() >= Cols || target.y() < 0 || target.y() >= Rows)
        return;
    if (target.x() == DragCol && target.y() == DragRow)
        return;
    SwapSquarePixels(CollagePic->Bitmap(), SquareRect(DragCol, DragRow, SquareSize),
                     SquareRect(target.x(), target.y(), SquareSize));
    CollagePic->Changed();
    // The model's squares are exchanged too, so picture names and text follow their pixels.
    CollageModel->Exchange(CollageModel->IndexOf(DragCol, DragRow), CollageModel->IndexOf(target.x(), target.y()));
}

void TCollageMainFrm::CollagePicKeyDown(QKeyEvent *e)
{
    if (!(e->modifiers() & Qt::ControlModifier))
        return;
    // Paste by key needs a copied square, just as the paste button does.
    if (e->key() == Qt::Key_C)
        CopySquareClick();
    else if (e->key() == Qt::Key_V && CopyCol >= 0)
        PasteSquareClick();
}

void TCollageMainFrm::AddImageClick()
{
    if (!CollageModel)
        return;
    const QString file = m_dialogs->OpenPicDlg.Execute(this);
    // An empty path means the open dialog was cancelled.
    if (!file.isEmpty())
        AddImageFromFile(file);
}

void TCollageMainFrm::AddImageFromFile(const QString &fileName)
{
    if (!CollageModel)
        return;
    std::unique_ptr<TLoadPicFrm> crop;
    // A file the crop dialog cannot load is reported in an error box, and the square is left as it
    // was.
    try {
        crop = TLoadPicFrm::CreateForFile(nullptr, fileName, m_build);
    } catch (const EKivoError &e) {
        MessageDlg(e.Message(), TMsgDlgType::mtError, mbOK, this);
        return;
    }
    if (ShowModal(crop.get()) != mrOk)
        return;
    DrawIntoSquare(CollagePic->Bitmap(), SelRect(), crop->Bitmap(), BackgroundColor);
    CollagePic->Changed();
    // The model records which file the square came from; ClearSquareClick empties it again.
    CollageModel->SetPictureName(SelIndex(), fileName);
    UpdatePasteButton();
}

void TCollageMainFrm::FillSquare(uint32_t colour)
{
    if (!CollageModel)
        return;
    // The palettes and the colour dialog give Windows colours; they are turned into ARGB once, for
    // both the pixels and the model.
    const QRgb argb = WinColorToArgb(colour);
    FillSquarePixels(CollagePic->Bitmap(), SelRect(), argb);
    CollagePic->Changed();
    CollageModel->ClearSquare(SelIndex(), argb);
    UpdatePasteButton();
}

void TCollageMainFrm::MoreColorsClick()
{
    if (!CollageModel)
        return;
    TColorDlg &dlg = m_dialogs->ColorDlg;
    if (dlg.Execute(this))
        FillSquare(dlg.Color());
}

void TCollageMainFrm::ClearSquareClick()
{
    if (!CollageModel)
        return;
    // Clearing paints BackgroundColor: the chosen colour for a new mat, white for a loaded
    // picture.
    FillSquarePixels(CollagePic->Bitmap(), SelRect(), BackgroundColor);
    CollagePic->Changed();
    CollageModel->SetPictureName(SelIndex(), QString());
    UpdatePasteButton();
}

void TCollageMainFrm::CopySquareClick()
{
    if (!CollageModel)
        return;
    // Copy records only the square's position, so a paste takes the source square's pixels as they
    // are at paste time, not as they were when copied.
    CopyCol = SelCol;
    CopyRow = SelRow;
    UpdatePasteButton();
}

void TCollageMainFrm::PasteSquareClick()
{
    if (!CollageModel || CopyCol < 0 || CopyRow < 0)
        return;
    CopySquarePixels(CollagePic->Bitmap(), SquareRect(CopyCol, CopyRow, SquareSize), SelRect());
    CollagePic->Changed();
    CollageModel->CopySquare(CollageModel->IndexOf(CopyCol, CopyRow), SelIndex());
    UpdatePasteButton();
}

void TCollageMainFrm::AddTextClick()
{
    // There is no selected square until a setup has made the model.
    TSquare *square = SelectedSquare();
    if (!square)
        return;
    auto dlg = TAddTextFrm::CreateWithSquare(nullptr, square, m_programFolder, m_build);
    if (ShowModal(dlg.get()) != mrOk)
        return;
    const QFont font = dlg->MemoFont();
    square->Text = dlg->Memo->toPlainText();
    square->FontName = font.family();
    // The size is the font's pixel size, as MemoFont sets it; the text colour keeps the dialog's
    // value as is, while the background is turned into ARGB.
    square->FontSize = font.pixelSize();
    square->FontStyle = dlg->MemoFontStyle();
    square->TextColor = dlg->MemoFontColor();
    square->BackColor = WinColorToArgb(dlg->MemoColor());
    DrawTextInSquare();
}

void TCollageMainFrm::DrawTextInSquare()
{
    const TSquare *square = SelectedSquare();
    if (!square)
        return;
    // The rendered square replaces the selected square's pixels; Source mode writes them, alpha
    // included, instead of blending them over the old content.
    const QImage text = RenderText(*square, SquareSize);
    {
        QPainter p(&CollagePic->Bitmap());
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(SelRect().topLeft(), text);
    }
    CollagePic->Changed();
    UpdatePasteButton();
}

void TCollageMainFrm::UpdatePasteButton()
{
    // Paste is enabled once any square has been copied; SetupGrid clears the copy, which disables
    // it again.
    btnPaste->setEnabled(CopyCol >= 0);
}

void TCollageMainFrm::PicPopupPopup()
{
    PasteSquare->setEnabled(CopyCol >= 0);
}

void TCollageMainFrm::btnSoundClick()
{
    // Without a sound callback, the button does nothing.
    if (m_playHelpSound)
        m_playHelpSound(QStringLiteral("add-pictures.mp3"));
}

void TCollageMainFrm::btnOKClick(bool ok)
{
    // A window that was never set up has no picture to give.
    done(ok && CollageModel ? 1 : 2);
}
