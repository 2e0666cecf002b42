/*
 * Runs a dialog for building a pattern from Bézier shapes repeated around a centre, and reports
 * how it was closed. One pattern object, m_pattern, holds the shapes, the selected index, the
 * symmetry count and the pen width. Every other part reads or changes it: the square preview with
 * draggable handles, the list of thumbnails, the two colour palettes and the two sliders. List
 * rows hold no data, so row i always stands for shape i, and each edit of the pattern is mirrored
 * on the rows with signals blocked. The constructor's build order matters: the widgets must exist
 * before StartPattern draws into them and before ConnectSignals wires them.
 */
#include "designers/patterns/uBezierPatterns.h"

#include "platform/ui/kivo_picturebox.h"
#include "common/program/uButtonImages.h"
#include "common/strings/kv_StrConstants.h"
#include "platform/base/kivo_bitmap.h"
#include "platform/ui/kivo_colorpalette.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QWidgetAction>

#include <algorithm>
#include <cmath>

// Global pointer to the open form; the destructor resets it only when it still points at that
// form.
TbzPatternFrm *bzPatternFrm = nullptr;

namespace {

// Opaque dark grey used for the one-pixel frames around every drawn picture and around the
// background swatch.
constexpr QRgb FrameColour = 0xFF3F3F3Fu;
constexpr int ClientWidth = 790;
constexpr int ClientHeight = 544;
constexpr int RowHeight = 64;
constexpr int BottomHeight = 40;
// Height left for the panels above the result bar: 544 - 40 = 504 pixels.
constexpr int BodyHeight = ClientHeight - BottomHeight;
// The left edge of the tools right of the preview.
constexpr int ToolsLeft = 118 + TbzPatternFrm::PreviewSize + 6;

// Windows colour names of the palette.
constexpr uint32_t clBlack = 0x000000, clGray = 0x808080, clSilver = 0xC0C0C0, clWhite = 0xFFFFFF,
                   clYellow = 0x00FFFF;

// Rows of the shape list: one thumbnail per shape, painted by the window.
class TShapeRowDelegate : public QStyledItemDelegate {
public:
    // Rows are painted by the form, not from item data, so the delegate only keeps the form
    // pointer.
    TShapeRowDelegate(TbzPatternFrm *form, QObject *parent) : QStyledItemDelegate(parent), m_form(form) {}
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The row number is passed as the shape index, which is why rows and shapes must stay in
        // the same order.
        m_form->ListboxDrawItem(*painter, index.row(), option.rect, option.state.testFlag(QStyle::State_Selected));
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        // Every row is RowHeight (64) high whatever its content, matching the size hint set in
        // AddListItem.
        return QSize(option.rect.width(), RowHeight);
    }

private:
    TbzPatternFrm *m_form;
};

// The shipped picture of a control, or the style's when none is shipped.
QIcon ButtonIcon(const TButtonImages &images, QWidget *control, QStyle::StandardPixmap fallback)
{
    // The lookup key is "TbzPatternFrm." plus the object name, so the name must be set before this
    // is called, as PlaceButton does.
    const QIcon icon = images.Icon(QStringLiteral("TbzPatternFrm.") + control->objectName());
    return icon.isNull() ? control->style()->standardIcon(fallback) : icon;
}

void PlaceButton(const TButtonImages &images, QToolButton *b, const char *name, QStyle::StandardPixmap icon,
                 int iconSize)
{
    b->setObjectName(name);
    // setObjectName above must run first, because ButtonIcon builds its lookup key from the name.
    b->setIcon(ButtonIcon(images, b, icon));
    b->setIconSize(QSize(iconSize, iconSize));
    b->setAutoRaise(true);
}

} // namespace

const std::vector<uint32_t> &TbzPatternFrm::PaletteColors()
{
    // Built once on first call and shared by the main palette and the background drop-down, so
    // both offer the same cells.
    static const std::vector<uint32_t> colours = {
        clBlack,   0x004F4F50, 0x006F7070, clGray,     0x00909090, 0x00A0AFAF, clSilver,   0x00DFDFDF, 0x00F0F0F0,
        clWhite,   0x00700F30, 0x00DF8F00, 0x004F9000, clYellow,   0x00003FEF, 0x00702FEF, 0x00704FA0, 0x000080F0,
        0x009F9FFF, 0x005F6070, 0x00D0B0BF, 0x00B08090, 0x00B07060, 0x009F5F70, 0x0090707F, 0x007F504F, 0x005F4F50,
        0x00806F60, 0x00C07000, 0x00F0BF60, 0x00BFAF90, 0x00908070, 0x006F6F5F, 0x004F4040, 0x00605F40, 0x006F702F,
        0x007F7F50, 0x00809020, 0x006F9020, 0x00C0AF00, 0x00A08F20, 0x00A0AF90, 0x00CFDFAF, 0x00A0C060, 0x007F8F70,
        0x006F8F70, 0x006FB090, 0x0080B090, 0x0030C06F, 0x007FDFAF, 0x00C0FFE1, 0x00606F70, 0x007F9090, 0x006F9090,
        0x0060C0C0, 0x0070FFFF, 0x009FFFFF, 0x00C0FFFF, 0x00E1FFFF, 0x005F80C0, 0x0060A0C0, 0x00307FF0, 0x003FA0FF,
        0x0060C0FF, 0x0000CFFF, 0x008FCFFF, 0x004F6070, 0x00405F90, 0x00316FC0, 0x00507FF0, 0x007F9FFF, 0x00B0CFFF,
        0x006F6F9F, 0x00606FC0, 0x00706FC0, 0x003F3FEF, 0x006F7FF0, 0x00605FF0, 0x008080C0, 0x005F5070, 0x006F5F90,
        0x00BF9FFF, 0x009F80C0, 0x008F809F, 0x00AFA0C0, 0x008060A0, 0x008F50C0, 0x00A070C0, 0x009F7FA0, 0x00BF8FC0,
        0x005F5060, 0x007F6080, 0x009F6090, 0x0070209F, 0x00704080, 0x008F4070, 0x006F4F6F, 0x006363AB, 0x002E5871,
        0x002F0229};
    return colours;
}

TbzPatternFrm::TbzPatternFrm(QWidget *owner, const QString &programFolder) : QDialog(owner)
{
    // Widget order matters: StartPattern needs the preview, the symmetry slider, the palette and
    // the saved background-button image. SetTexts draws the small previews, and ConnectSignals
    // runs last so that set-up changes trigger no handlers.
    const TButtonImages images(programFolder);
    setFixedSize(ClientWidth, ClientHeight);
    CreateShapeList(images);
    CreatePreview();
    CreateTools(images);
    CreateResultButtons(images);
    StartPattern();
    SetTexts();
    PlaceResultButtons();
    ConnectSignals();

    // Centres the fixed-size dialog on the primary screen; with no screen it keeps its default
    // place.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// Left: the list with its small toolbar.
void TbzPatternFrm::CreateShapeList(const TButtonImages &images)
{
    LeftPanel = new QWidget(this);
    LeftPanel->setObjectName("LeftPanel");
    LeftPanel->setGeometry(0, 0, 112, BodyHeight);
    ListToolbar = new QWidget(LeftPanel);
    ListToolbar->setObjectName("ListToolbar");
    ListToolbar->setGeometry(0, 0, 112, 32);
    MoveUp = new QToolButton(ListToolbar);
    PlaceButton(images, MoveUp, "MoveUp", QStyle::SP_ArrowUp, 24);
    MoveDn = new QToolButton(ListToolbar);
    PlaceButton(images, MoveDn, "MoveDn", QStyle::SP_ArrowDown, 24);
    DeleteBtn = new QToolButton(ListToolbar);
    PlaceButton(images, DeleteBtn, "DeleteBtn", QStyle::SP_DialogDiscardButton, 24);
    int x = 4;
    // Three 30-pixel buttons at x = 4, 38 and 72, each 34 apart.
    for (QToolButton *b : {MoveUp, MoveDn, DeleteBtn}) {
        b->setGeometry(x, 2, 30, 28);
        x += 34;
    }
    Listbox = new QListWidget(LeftPanel);
    Listbox->setObjectName("Listbox");
    // The list fills what is left under the 32-pixel toolbar: 504 - 32 = 472 pixels.
    Listbox->setGeometry(0, 32, 112, BodyHeight - 32);
    Listbox->setSelectionMode(QAbstractItemView::SingleSelection);
    Listbox->setUniformItemSizes(true);
    // The delegate is parented to the list, so the list owns and deletes it.
    Listbox->setItemDelegate(new TShapeRowDelegate(this, Listbox));
}

// Middle: the preview.
void TbzPatternFrm::CreatePreview()
{
    SpTBXLabel2 = new QLabel(this);
    SpTBXLabel2->setObjectName("SpTBXLabel2");
    // Preview column starts at x = 118, just right of the 112-wide left panel; ToolsLeft adds
    // PreviewSize and a 6-pixel gap after it.
    SpTBXLabel2->setGeometry(118, 6, PreviewSize, 20);
    SpTBXLabel2->setAlignment(Qt::AlignCenter);
    pic = new TPictureBox(this);
    pic->setObjectName("pic");
    pic->setGeometry(118, 28, PreviewSize, PreviewSize);
}

// Right: palette, toolbar, line width and symmetry.
void TbzPatternFrm::CreateTools(const TButtonImages &images)
{
    ColorPalette = new TColorPalette(this);
    ColorPalette->setObjectName("ColorPalette");
    ColorPalette->SetColors(PaletteColors());
    RightToolbar = new QWidget(this);
    RightToolbar->setObjectName("RightToolbar");
    RightToolbar->setGeometry(ToolsLeft, 212, 210, 60);
    NewBtn = new QToolButton(RightToolbar);
    PlaceButton(images, NewBtn, "NewBtn", QStyle::SP_FileIcon, 48);
    BgndBtn = new QToolButton(RightToolbar);
    PlaceButton(images, BgndBtn, "BgndBtn", QStyle::SP_DesktopIcon, 48);
    ClearBtn = new QToolButton(RightToolbar);
    PlaceButton(images, ClearBtn, "ClearBtn", QStyle::SP_TrashIcon, 48);
    int x = 4;
    // Three 56-pixel buttons at x = 4, 70 and 136 inside the 210-wide toolbar.
    for (QToolButton *b : {NewBtn, BgndBtn, ClearBtn}) {
        b->setGeometry(x, 2, 56, 56);
        x += 66;
    }
    // The background colour drops down from its button.
    auto *bgndMenu = new QMenu(BgndBtn);
    // The background palette lives inside a menu; InstantPopup below makes a press on BgndBtn open
    // the menu instead of emitting clicked.
    BgndPalette = new TColorPalette(bgndMenu);
    BgndPalette->setObjectName("BgndPalette");
    BgndPalette->SetColors(PaletteColors());
    BgndPalette->SetCellSize(20);
    BgndPalette->setFixedSize(200, 200);
    auto *bgndAction = new QWidgetAction(bgndMenu);
    bgndAction->setDefaultWidget(BgndPalette);
    bgndMenu->addAction(bgndAction);
    BgndBtn->setMenu(bgndMenu);
    BgndBtn->setPopupMode(QToolButton::InstantPopup);

    LineGroup = new QGroupBox(this);
    LineGroup->setObjectName("LineGroup");
    LineGroup->setGeometry(ToolsLeft, 278, 210, 100);
    LinePic = new TPictureBox(LineGroup);
    LinePic->setObjectName("LinePic");
    LinePic->setGeometry(57, 16, 96, 23);
    LinePic->SetBitmapSize(96, 23, 0xFFFFFFFFu);
    bzPenTB = new QSlider(Qt::Horizontal, LineGroup);
    bzPenTB->setObjectName("bzPenTB");
    bzPenTB->setGeometry(8, 50, 194, 36);
    // Pen width runs 1 to 10 with single steps; a page step of 1 makes clicks in the groove move
    // by one.
    bzPenTB->setRange(1, 10);
    bzPenTB->setValue(1);
    bzPenTB->setPageStep(1);
    bzPenTB->setTickPosition(QSlider::TicksBelow);

    SymGroup = new QGroupBox(this);
    SymGroup->setObjectName("SymGroup");
    SymGroup->setGeometry(ToolsLeft, 384, 210, 112);
    SymPic = new TPictureBox(SymGroup);
    SymPic->setObjectName("SymPic");
    SymPic->setGeometry(85, 14, 40, 40);
    SymPic->SetBitmapSize(40, 40, 0xFFFFFFFFu);
    bzTB = new QSlider(Qt::Horizontal, SymGroup);
    bzTB->setObjectName("bzTB");
    bzTB->setGeometry(8, 64, 194, 36);
    // Symmetry count runs from 3 to 10 and starts at 6, which StartPattern uses for the first
    // shape.
    bzTB->setRange(3, 10);
    bzTB->setValue(6);
    bzTB->setPageStep(1);
    bzTB->setTickPosition(QSlider::TicksBelow);
}

// Bottom: the three results.
void TbzPatternFrm::CreateResultButtons(const TButtonImages &images)
{
    BottomToolbar = new QWidget(this);
    BottomToolbar->setObjectName("BottomToolbar");
    BottomToolbar->setGeometry(0, BodyHeight, ClientWidth, BottomHeight);
    QFont comic(QStringLiteral("Comic Sans MS"));
    comic.setPixelSize(16);
    CancelBtn = new QPushButton(BottomToolbar);
    CancelBtn->setObjectName("CancelBtn");
    OKBtn = new QPushButton(BottomToolbar);
    OKBtn->setObjectName("OKBtn");
    OKBgndBtn = new QPushButton(BottomToolbar);
    OKBgndBtn->setObjectName("OKBgndBtn");
    for (QPushButton *b : {CancelBtn, OKBtn, OKBgndBtn}) {
        b->setFont(comic);
        b->setAutoDefault(false);
        b->setIconSize(QSize(24, 24));
    }
    CancelBtn->setIcon(ButtonIcon(images, CancelBtn, QStyle::SP_DialogCancelButton));
    OKBtn->setIcon(ButtonIcon(images, OKBtn, QStyle::SP_DialogOkButton));
    OKBgndBtn->setIcon(ButtonIcon(images, OKBgndBtn, QStyle::SP_DialogApplyButton));
    // Saves the button's plain image before UpdateBgndBtn replaces the icon. Each swatch is then
    // painted over this original, not over the previous swatch.
    m_bgndImage = BgndBtn->icon();
}

// The first pattern: one shape, the colours, and the preview drawn.
void TbzPatternFrm::StartPattern()
{
    // 1. No drag.
    m_dragKind = -1;
    // 2. The preview picture.
    pic->SetBitmapSize(PreviewSize, PreviewSize, 0xFFFFFFFFu);
    // 3. The pattern, with one shape of the symmetry bar's count.
    m_pattern.Size = pic->Bitmap().width();
    // Size must be read after SetBitmapSize above; RenderTo later scales by target width / Size.
    m_pattern.AddShape(bzTB->value());
    AddListItem();
    // Highlight(0) matches the one row just added for the one shape.
    Highlight(0);
    // 4. Colours; the palette is 200 wide in 20-pixel cells.
    m_currentLineColor = 0xFF000000u;
    m_backgroundColor = 0xFFFFFFFFu;
    ColorPalette->setGeometry(ToolsLeft + 5, 6, 200, 200);
    ColorPalette->SetCellSize(20);
    // UpdateBgndBtn needs m_backgroundColor set just above.
    UpdateBgndBtn();
    // 5.
    Redraw(true);
    UpdateButtons();
}

// Caption, hints and the two small previews.
void TbzPatternFrm::SetTexts()
{
    setWindowTitle(rsPatternGenerator);
    SpTBXLabel2->setText(rsDragTheSmallBlueBoxesToCreateThePattern);
    MoveUp->setToolTip(rsMoveUpInTheList);
    MoveDn->setToolTip(rsMoveDownInTheList);
    DeleteBtn->setToolTip(rsDeleteSelectedShape);
    NewBtn->setToolTip(rsAddANewShape);
    ClearBtn->setToolTip(rsDeleteAllShapes);
    ColorPalette->setToolTip(rsLeftClickForLineColourRightClickForFillColour);
    BgndBtn->setToolTip(rsChangeTheBackgroundColour);
    bzTB->setToolTip(rsSetTheSymmetry);
    bzPenTB->setToolTip(rsSetTheLineWidth);
    Listbox->setToolTip(rsClickToEditOrDeleteAShape);
    CancelBtn->setText(rsCancel);
    OKBtn->setText(rsPatternOnly);
    OKBgndBtn->setText(rsPatternBackground);
    // Both small previews read the sliders, so they are drawn only after the sliders exist.
    DrawLinePreview();
    DrawSymmetryPreview();
}

// Three result buttons of equal width.
void TbzPatternFrm::PlaceResultButtons()
{
    // Splits the bar into thirds: with a 790-wide contents rectangle, each button is 263 wide, at
    // x = 0, 263 and 526.
    const int bw = BottomToolbar->contentsRect().width() / 3;
    int x = 0;
    for (QPushButton *b : {CancelBtn, OKBtn, OKBgndBtn}) {
        b->setGeometry(x, 4, bw, BottomHeight - 8);
        x += bw;
    }
}

void TbzPatternFrm::ConnectSignals()
{
    // The preview reports mouse events through callback members rather than signals.
    pic->OnMouseDown = [this](Qt::MouseButton b, int px, int py) { picMouseDown(b, px, py); };
    pic->OnMouseMove = [this](Qt::MouseButtons b, int px, int py) { picMouseMove(b, px, py); };
    pic->OnMouseUp = [this](Qt::MouseButton b, int px, int py) { picMouseUp(b, px, py); };
    connect(ColorPalette, &TColorPalette::CellPressed, this, &TbzPatternFrm::ColorPaletteMouseDown);
    QMenu *bgndMenu = BgndBtn->menu();
    // The menu is closed before the colour is applied, so it does not stay open over the dialog.
    connect(BgndPalette, &TColorPalette::CellPressed, this, [this, bgndMenu](uint32_t c, Qt::MouseButton) {
        bgndMenu->close();
        BgndPaletteChange(c);
    });
    connect(NewBtn, &QToolButton::clicked, this, &TbzPatternFrm::NewBtnClick);
    connect(DeleteBtn, &QToolButton::clicked, this, &TbzPatternFrm::DeleteBtnClick);
    connect(MoveUp, &QToolButton::clicked, this, &TbzPatternFrm::MoveUpClick);
    // Both move buttons share one slot, which tells the direction by sender().
    connect(MoveDn, &QToolButton::clicked, this, &TbzPatternFrm::MoveUpClick);
    connect(ClearBtn, &QToolButton::clicked, this, &TbzPatternFrm::ClearBtnClick);
    // Fires only on user changes, because every code-driven row change is made under a
    // QSignalBlocker.
    connect(Listbox, &QListWidget::currentRowChanged, this, [this] { ListboxClick(); });
    connect(bzTB, &QSlider::valueChanged, this, &TbzPatternFrm::bzTBChange);
    connect(bzPenTB, &QSlider::valueChanged, this, &TbzPatternFrm::bzPenTBChange);
    // All three result buttons share one slot, which picks the result code by sender().
    for (QPushButton *b : {CancelBtn, OKBtn, OKBgndBtn})
        connect(b, &QPushButton::clicked, this, &TbzPatternFrm::CancelBtnClick);
}

TbzPatternFrm::~TbzPatternFrm()
{
    // Clears the global only when it still refers to this form, so another open form is left
    // alone.
    if (bzPatternFrm == this)
        bzPatternFrm = nullptr;
}

// ---- List rows

void TbzPatternFrm::AddListItem()
{
    // A blank row; its picture comes from the delegate and the shape of the same index.
    auto *item = new QListWidgetItem(Listbox);
    item->setSizeHint(QSize(Listbox->viewport()->width(), RowHeight));
}

void TbzPatternFrm::Highlight(int row)
{
    // Blocking signals keeps currentRowChanged from calling ListboxClick while the code moves the
    // highlight.
    const QSignalBlocker block(Listbox);
    Listbox->setCurrentRow(row);
    // setCurrentRow(-1) alone may leave a selection shown, so it is cleared explicitly.
    if (row < 0)
        Listbox->clearSelection();
    RepaintList();
}

int TbzPatternFrm::Highlighted() const
{
    // Returns -1 when no row is current.
    return Listbox->currentRow();
}

void TbzPatternFrm::RepaintList()
{
    Listbox->viewport()->update();
}

void TbzPatternFrm::ListboxDrawItem(QPainter &painter, int index, const QRect &rect, bool selected)
{
    painter.save();
    painter.fillRect(rect, palette().color(QPalette::Window));
    if (selected) {
        painter.setPen(QPen(Qt::red, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
    }
    // The thumbnail box: (left + 2, top + 2) to (left + height - 2, bottom - 2).
    const int h = rect.height();
    // A square box inset 2 pixels: a 64-pixel row gives a 60 × 60 box.
    const QRectF box(rect.left() + 2, rect.top() + 2, h - 4, h - 4);
    const TFloatRect b = m_pattern.GetBounds(index);
    // A shape squeezed to no height has no thumbnail.
    if (b.Height > 0 && std::isfinite(b.Height)) {
        // Only the height is fitted. For example, a shape 120 high is drawn at s = 0.5, and a
        // wider shape is cut off by the clip to the row.
        const double s = box.height() / b.Height;
        painter.setClipRect(rect);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(s, s);
        // Translation is in scaled units, so point (b.X, b.Y) lands on the box's top-left corner.
        painter.translate(box.left() / s - b.X, box.top() / s - b.Y);
        m_pattern.DrawShape(painter, index);
    }
    painter.restore();
}

// ---- Pictures

void TbzPatternFrm::Redraw(bool showHandles)
{
    QImage &bmp = pic->Bitmap();
    // The whole preview is repainted from scratch on each call; with no shapes only the background
    // and frame show.
    bmp.fill(m_backgroundColor);
    if (m_pattern.Count() > 0) {
        QPainter p(&bmp);
        p.setRenderHint(QPainter::Antialiasing);
        m_pattern.DrawAll(p, showHandles);
    }
    FrameRect(bmp, 0, 0, bmp.width(), bmp.height(), FrameColour);
    pic->update();
}

void TbzPatternFrm::RenderTo(QImage &target, bool clearFirst)
{
    // Nothing is drawn for an empty pattern, a null image or a non-positive Size, which would
    // divide by zero below.
    if (m_pattern.Count() == 0 || target.isNull() || m_pattern.Size <= 0)
        return;
    if (clearFirst)
        target.fill(m_backgroundColor);
    QPainter p(&target);
    p.setRenderHint(QPainter::Antialiasing);
    // Scales pattern coordinates to the target. For example, a Size of 300 drawn into a 900-wide
    // image gives k = 3. Handles are never drawn here.
    const qreal k = qreal(target.width()) / m_pattern.Size;
    p.scale(k, k);
    m_pattern.DrawAll(p, false);
}

void TbzPatternFrm::DrawLinePreview()
{
    QImage &bmp = LinePic->Bitmap();
    bmp.fill(0xFFFFFFFFu);
    const int w = bmp.width(), h = bmp.height();
    const int width = bzPenTB->value();
    const int c = h / 2;
    // A width of 1 draws the single middle row, c = h / 2 (11 for a height of 23).
    if (width == 1) {
        for (int x = 0; x < w; ++x)
            bmp.setPixel(x, c, m_currentLineColor);
    } else {
        // Wider pens fill rows c - width/2 up to but not including c + width/2, clamped to the
        // image. For example, width 4 with c = 11 fills rows 9 to 12.
        const int top = std::max(c - width / 2, 0), bottom = std::min(c + width / 2, h);
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < w; ++x)
                bmp.setPixel(x, y, m_currentLineColor);
    }
    FrameRect(bmp, 0, 0, w, h, FrameColour);
    LinePic->update();
}

void TbzPatternFrm::DrawSymmetryPreview()
{
    QImage &bmp = SymPic->Bitmap();
    bmp.fill(0xFFFFFFFFu);
    const int w = bmp.width(), h = bmp.height();
    const int n = bzTB->value();
    const QPoint centre(w / 2, h / 2);
    // Spoke length: 40 / 2 - 2 = 18 pixels, leaving a 2-pixel margin inside the frame.
    const double r = w / 2 - 2;
    {
        QPainter p(&bmp);
        p.setPen(QPen(QColor::fromRgba(0xFF000000u), 1));
        // The loop runs n + 1 times; the last spoke, at 2π, lies on the first. For example, n = 6
        // gives spokes every 60 degrees.
        for (int i = 0; i <= n; ++i) {
            const double a = i * 2 * M_PI / n;
            const QPoint end(int(std::nearbyint(centre.x() + r * std::cos(a))),
                             int(std::nearbyint(centre.y() + r * std::sin(a))));
            p.drawLine(centre, end);
        }
    }
    FrameRect(bmp, 0, 0, w, h, FrameColour);
    SymPic->update();
}

void TbzPatternFrm::UpdateBgndBtn()
{
    // The button's image with a 34 × 34 swatch of the background colour on it.
    const int side = BgndBtn->iconSize().width();
    QPixmap image(side, side);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.drawPixmap(0, 0, m_bgndImage.pixmap(side, side));
        // Centres the swatch on the icon: with a 48-pixel icon the offset is (48 - 34) / 2 = 7.
        const int o = (side - 34) / 2;
        p.fillRect(o, o, 34, 34, QColor::fromRgba(m_backgroundColor));
        p.setPen(QColor::fromRgba(FrameColour));
        p.drawRect(o, o, 33, 33);
    }
    BgndBtn->setIcon(QIcon(image));
}

void TbzPatternFrm::UpdateButtons()
{
    // Selected is compared with the count, so out-of-range values disable the row buttons. For
    // example, with 3 shapes and 2 selected, delete and up are on and down is off.
    const int sel = m_pattern.Selected, count = m_pattern.Count();
    DeleteBtn->setEnabled(sel >= 0 && sel < count);
    MoveUp->setEnabled(sel >= 1 && sel < count);
    MoveDn->setEnabled(sel >= 0 && sel < count - 1);
    ClearBtn->setEnabled(count > 0);
    OKBtn->setEnabled(count > 0);
    OKBgndBtn->setEnabled(count > 0);
}

// ---- Mouse on the preview

void TbzPatternFrm::picMouseDown(Qt::MouseButton, int x, int y)
{
    // HitTest gives a handle index or a negative value for a miss; that result is the drag state
    // until mouse-up.
    m_dragKind = m_pattern.HitTest(float(x), float(y));
    // The pointer stays inside the preview, 5 pixels from its edges, while a
    // handle is held.
    m_confined = m_dragKind >= 0;
}

void TbzPatternFrm::picMouseMove(Qt::MouseButtons, int x, int y)
{
    // Both axes use the width, since the preview is square. Points are held to [5, width - 6]
    // during a drag.
    if (m_confined) {
        const int w = pic->width();
        x = std::clamp(x, 5, w - 6);
        y = std::clamp(y, 5, w - 6);
    }
    // The cursor tracks handles under the pointer even when no drag is active.
    if (m_pattern.HitTest(float(x), float(y)) >= 0)
        pic->setCursor(Qt::PointingHandCursor);
    else
        pic->unsetCursor();
    if (m_dragKind >= 0) {
        // Only the preview is redrawn while dragging; the list thumbnails wait for mouse-up.
        m_pattern.DragHandle(float(x), float(y), m_dragKind);
        Redraw(true);
    }
}

void TbzPatternFrm::picMouseUp(Qt::MouseButton, int, int)
{
    m_dragKind = -1;
    m_confined = false;
    // Thumbnails are refreshed once, after a drag ends.
    RepaintList();
}

// ---- Colours

void TbzPatternFrm::ColorPaletteMouseDown(uint32_t color, Qt::MouseButton button)
{
    // Palette cells are stored in the palette's colour order and converted before use.
    const QRgb c = WinColorToArgb(color);
    if (button == Qt::LeftButton) {
        // Left-click sets the line colour, which later new shapes also take; any other button sets
        // the fill.
        m_currentLineColor = c;
        m_pattern.SetColor(c, false);
        DrawLinePreview();
    } else {
        m_pattern.SetColor(c, true);
    }
    Redraw(true);
    RepaintList();
}

void TbzPatternFrm::BgndPaletteChange(uint32_t color)
{
    m_backgroundColor = WinColorToArgb(color);
    UpdateBgndBtn();
    Redraw(true);
}

// ---- Shapes and the list

void TbzPatternFrm::NewBtnClick()
{
    // New shapes use the symmetry slider's count and the current line colour.
    TBzInfo *shape = m_pattern.AddShape(bzTB->value());
    shape->LineColor = m_currentLineColor;
    Redraw(true);
    AddListItem();
    // The highlight follows m_pattern.Selected as AddShape leaves it.
    Highlight(m_pattern.Selected);
    UpdateButtons();
}

void TbzPatternFrm::ListboxClick()
{
    const int row = Highlighted();
    // Redraws only when the row is valid and differs from the selected shape; the buttons are
    // updated either way.
    if (row >= 0 && row < m_pattern.Count() && row != m_pattern.Selected) {
        m_pattern.Selected = row;
        Redraw(true);
    }
    UpdateButtons();
}

void TbzPatternFrm::DeleteBtnClick()
{
    const int i = Highlighted();
    if (i < 0 || i >= m_pattern.Count())
        return;
    // The shape is removed first, then its row, so the indices stay paired.
    m_pattern.Delete(i);
    {
        const QSignalBlocker block(Listbox);
        delete Listbox->takeItem(i);
    }
    if (m_pattern.Count() > 0) {
        // Selection moves to the row above, or to row 0. For example, deleting row 2 of 3 selects
        // 1, and deleting row 0 selects the new row 0.
        m_pattern.Selected = std::max(i - 1, 0);
        Highlight(m_pattern.Selected);
    } else {
        m_pattern.Selected = -1;
        Highlight(-1);
    }
    Redraw(true);
    UpdateButtons();
}

void TbzPatternFrm::MoveUpClick()
{
    const int i = Highlighted();
    // A MoveDn press swaps with the next row and a MoveUp press with the previous one.
    const int j = sender() == MoveDn ? i + 1 : i - 1;
    // Returns when either end is out of range. For example, MoveUp on row 0 gives j = -1.
    if (i < 0 || i >= m_pattern.Count() || j < 0 || j >= m_pattern.Count())
        return;
    m_pattern.Exchange(i, j);
    {
        // The rows are blank; the thumbnails follow the pattern's order.
        const QSignalBlocker block(Listbox);
        QListWidgetItem *item = Listbox->takeItem(i);
        Listbox->insertItem(j, item);
    }
    m_pattern.Selected = j;
    Highlight(j);
    Redraw(true);
    UpdateButtons();
}

void TbzPatternFrm::ClearBtnClick()
{
    m_pattern.Clear();
    {
        const QSignalBlocker block(Listbox);
        // Rows are cleared with signals blocked so ListboxClick does not run on an empty pattern.
        Listbox->clear();
    }
    Highlight(-1);
    Redraw(true);
    UpdateButtons();
}

// ---- Bars

void TbzPatternFrm::bzTBChange()
{
    // The pattern is changed and redrawn only when the slider differs from its current count.
    if (bzTB->value() != m_pattern.GetLobes()) {
        m_pattern.SetLobes(bzTB->value());
        Redraw(true);
        RepaintList();
    }
    // The small preview always shows the bar's count.
    DrawSymmetryPreview();
}

void TbzPatternFrm::bzPenTBChange()
{
    // The pattern is changed only when the width really differs; the line preview is redrawn
    // either way.
    if (bzPenTB->value() != m_pattern.GetPenWidth()) {
        m_pattern.SetPenWidth(bzPenTB->value());
        Redraw(true);
        RepaintList();
    }
    DrawLinePreview();
}

// ---- Results

void TbzPatternFrm::CancelBtnClick()
{
    // OK gives 1, OK with background gives 6, and anything else gives 2. The isEnabled checks keep
    // an empty pattern from being accepted.
    if (sender() == OKBtn && OKBtn->isEnabled())
        done(1);
    else if (sender() == OKBgndBtn && OKBgndBtn->isEnabled())
        done(6);
    else
        done(2);
}
