/*
 * Runs a three-page wizard for a new mat: page 0 takes a name, page 1 a picture, and page 2 lays a
 * Cols by Rows grid of squares over that picture so the part under the grid can be resampled into
 * the mat picture. The constructor builds the pages, the button bar and the connections, then
 * FormCreate sets the texts and fits the grid. FwdBtnClick and SetPage move between pages, and
 * UpdateButtons enables the buttons from the page, MatName and ImgView's bitmap. FitGrid stores
 * GridScale, GridOffset, GridOffsetMax, PanX and PanY, which the mouse handlers, PaintGridLayer,
 * GridSourceRect and GetMatBitmap then share. The editor build uses other fonts and sizes, adds a
 * name note, refuses existing mat names and keeps only the picture's file name; the other build
 * has a speaker button instead.
 */
#include "designers/newmat/uNewMat.h"
#include "common/model/uFileUtils.h"
#include "common/dialogs/uSharedDialogs.h"

#include "common/strings/kv_StrConstants.h"
#include "platform/bitmap/kivo_imageview.h"
#include "platform/base/kivo_resample.h"
#include "platform/ui/kivo_ui.h"
#include "common/program/uButtonImages.h"
#include "common/model/uKVCommands.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Side of the square page-1 preview; LoadPreview fits the picture inside it.
constexpr int MatPreviewSide = 250;
// ImgView's fixed size; FitGrid leaves 20 pixels of its height free, so a 460-high view gives the
// grid 440 pixels.
constexpr int ViewWidth = 640, ViewHeight = 460;
// Side of one background checker cell, in buffer pixels.
constexpr int CheckerCell = 13;
constexpr QRgb CheckerGrey = 0xFFB0B0B0u, CheckerWhite = 0xFFFFFFFFu, GridLineColour = 0xFF3F3F3Fu;

// std::nearbyint uses the current rounding mode, by default halves to even: 1.5 gives 2, 2.5 also
// gives 2.
int Nearest(double x)
{
    return int(std::nearbyint(x));
}

} // namespace

// Picks each mat square's side as the whole multiple of GridUnit nearest to the pixels one square
// covers along the picture's tighter side, kept within one to four units. Example: 1000x800 at 5x4
// gives min(200, 200) = 200, 200 / 128 = 1.5625, rounded to 2, so 256. A half rounds to even: 192
// / 128 = 1.5 gives 256, and 448 / 128 = 3.5 gives 512.
int TNewMatFrm::SquarePixels(int bw, int bh, int cols, int rows)
{
    // No squares would divide by zero below; one unit is returned instead.
    if (cols <= 0 || rows <= 0)
        return GridUnit;
    const int px = std::min(bw / cols, bh / rows);
    const int sq = Nearest(double(px) / GridUnit) * GridUnit;
    return std::clamp(sq, GridUnit, 4 * GridUnit);
}

// Only ASCII letters, digits, blank and hyphen; an accented letter such as é is refused.
bool TNewMatFrm::NameCharAllowed(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == ' ' || u == '-';
}

// The order matters: the pages must exist before the button bar, ConnectControls needs every
// widget, and FormCreate needs ImgView for FitGrid and the buttons for UpdateButtons.
TNewMatFrm::TNewMatFrm(QWidget *owner, const QString &programFolder, TBuild build,
                       std::function<void(const QString &)> playHelpSound)
    : QDialog(owner), m_build(build), m_playHelpSound(std::move(playHelpSound))
{
    setObjectName(QStringLiteral("NewMatFrm"));
    const bool editor = IsEditorBuild();
    QFont font(editor ? QStringLiteral("Tahoma") : QStringLiteral("Comic Sans MS"));
    font.setPixelSize(editor ? 13 : 16);
    setFont(font);
    QFont headingFont(font);
    headingFont.setPixelSize(editor ? 16 : 20);
    headingFont.setBold(true);
    const TButtonImages images(programFolder);

    auto *layout = new QVBoxLayout(this);
    // The dialog takes the size its pages and bar ask for and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    PageControl = new QStackedWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    layout->addWidget(PageControl);
    CreateNamePage(headingFont);
    CreatePicturePage(headingFont);
    CreateGridPage();
    CreateButtonBar(images);
    layout->addWidget(ButtonBar);
    ConnectControls();
    FormCreate();
}

void TNewMatFrm::CreateNamePage(const QFont &headingFont)
{
    const bool editor = IsEditorBuild();
    auto *page0 = new QWidget(PageControl);
    page0->setObjectName(QStringLiteral("NamePage"));
    auto *l0 = new QVBoxLayout(page0);
    l0->setContentsMargins(24, 24, 24, 24);
    NameLabel = new QLabel(page0);
    NameLabel->setObjectName(QStringLiteral("NameLabel"));
    NameLabel->setFont(headingFont);
    NameEdit = new QLineEdit(page0);
    NameEdit->setObjectName(QStringLiteral("NameEdit"));
    QFont nameFont(QStringLiteral("Comic Sans MS"));
    nameFont.setPixelSize(editor ? 16 : 22);
    NameEdit->setFont(nameFont);
    // The validator and the key filter both apply to the same text, so a name can hold only up to
    // 60 allowed characters.
    NameEdit->setMaxLength(60);
    NameEdit->setFixedWidth(420);
    // Pasted or dropped text keeps to the name keys as well.
    NameEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z0-9 \\-]*")), NameEdit));
    // eventFilter drops keys whose text is not a name character and turns Return and Enter into a
    // Forward click.
    NameEdit->installEventFilter(this);
    l0->addWidget(NameLabel);
    l0->addSpacing(12);
    l0->addWidget(NameEdit);
    // NameNote exists only in the editor build and stays null otherwise, so any use of it needs a
    // build check.
    if (editor) {
        NameNote = new QLabel(page0);
        NameNote->setObjectName(QStringLiteral("NameNote"));
        NameNote->setWordWrap(true);
        l0->addSpacing(8);
        l0->addWidget(NameNote);
    }
    l0->addStretch(1);
    PageControl->addWidget(page0);
}

void TNewMatFrm::CreatePicturePage(const QFont &headingFont)
{
    auto *page1 = new QWidget(PageControl);
    page1->setObjectName(QStringLiteral("PicturePage"));
    auto *l1 = new QVBoxLayout(page1);
    l1->setContentsMargins(24, 24, 24, 24);
    PictureLabel = new QLabel(page1);
    PictureLabel->setObjectName(QStringLiteral("PictureLabel"));
    PictureLabel->setFont(headingFont);
    auto *row1 = new QHBoxLayout;
    ChoosePicBtn = new QToolButton(page1);
    ChoosePicBtn->setObjectName(QStringLiteral("ChoosePicBtn"));
    ChoosePicBtn->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ChoosePicBtn->setMinimumSize(IsEditorBuild() ? QSize(140, 32) : QSize(180, 48));
    Pic = new TImageView(page1);
    Pic->setObjectName(QStringLiteral("Pic"));
    Pic->setFixedSize(MatPreviewSide, MatPreviewSide);
    // Unlike ImgView, the preview is shown unscaled; LoadPreview already makes it fit in 250 by
    // 250.
    Pic->SetScaleMode(TImageView::TScaleMode::Normal);
    Pic->SetBackground(QColor(0xF4, 0xF4, 0xF4));
    row1->addWidget(ChoosePicBtn, 0, Qt::AlignTop);
    row1->addSpacing(24);
    row1->addWidget(Pic, 0, Qt::AlignTop);
    row1->addStretch(1);
    l1->addWidget(PictureLabel);
    l1->addSpacing(12);
    l1->addLayout(row1);
    l1->addStretch(1);
    PageControl->addWidget(page1);
}

void TNewMatFrm::CreateGridPage()
{
    auto *page2 = new QWidget(PageControl);
    page2->setObjectName(QStringLiteral("GridPage"));
    auto *l2 = new QHBoxLayout(page2);
    l2->setContentsMargins(8, 8, 8, 8);
    ImgView = new TImageView(page2);
    ImgView->setObjectName(QStringLiteral("ImgView"));
    ImgView->setFixedSize(ViewWidth, ViewHeight);
    // In Scale mode ImgView draws the bitmap at the zoom FitGrid sets, and BitmapRect and Scale
    // report where and how large.
    ImgView->SetScaleMode(TImageView::TScaleMode::Scale);
    // The checkerboard is painted under the picture; the grid goes on its own layer, so only
    // GridLayer->Update is needed when the grid moves.
    ImgView->OnPaintStage = [this](QImage &buffer) { ImgViewPaintStage(buffer); };
    ImgView->OnMouseDown = [this](Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) { ImgViewMouseDown(x, y); };
    ImgView->OnMouseMove = [this](Qt::MouseButtons, int x, int y) { ImgViewMouseMove(x, y); };
    ImgView->OnMouseUp = [this](Qt::MouseButton, int, int) { ImgViewMouseUp(); };
    GridLayer = ImgView->AddPaintLayer([this](QImage &buffer) { PaintGridLayer(buffer); });
    auto *side = new QGridLayout;
    auto spin = [&](const char *name) {
        auto *se = new QSpinBox(page2);
        se->setObjectName(QLatin1String(name));
        se->setRange(MinSquares, MaxSquares);
        se->setValue(DefaultSquares);
        se->setMinimumWidth(70);
        // Both spin boxes reach the same slot, which reads both values, so either change refits
        // the whole grid.
        connect(se, &QSpinBox::valueChanged, this, &TNewMatFrm::XSizeSEValueChanged);
        return se;
    };
    XSizeLabel = new QLabel(page2);
    XSizeLabel->setObjectName(QStringLiteral("XSizeLabel"));
    YSizeLabel = new QLabel(page2);
    YSizeLabel->setObjectName(QStringLiteral("YSizeLabel"));
    XSizeSE = spin("XSizeSE");
    YSizeSE = spin("YSizeSE");
    side->addWidget(XSizeLabel, 0, 0);
    side->addWidget(XSizeSE, 1, 0);
    side->setRowMinimumHeight(2, 16);
    side->addWidget(YSizeLabel, 3, 0);
    side->addWidget(YSizeSE, 4, 0);
    side->setRowStretch(5, 1);
    l2->addWidget(ImgView);
    l2->addSpacing(8);
    l2->addLayout(side);
    PageControl->addWidget(page2);
}

void TNewMatFrm::CreateButtonBar(const TButtonImages &images)
{
    const bool editor = IsEditorBuild();
    ButtonBar = new QToolBar(this);
    ButtonBar->setObjectName(QStringLiteral("ButtonBar"));
    ButtonBar->setIconSize(editor ? QSize(24, 24) : QSize(48, 48));
    auto button = [&](const char *name) {
        auto *b = new QToolButton(ButtonBar);
        b->setObjectName(QLatin1String(name));
        b->setIcon(images.Icon(QStringLiteral("TNewMatFrm.") + QLatin1String(name)));
        b->setToolButtonStyle(editor ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonTextUnderIcon);
        if (editor)
            b->setFixedWidth(122);
        else
            b->setMinimumWidth(96);
        return b;
    };
    // The speaker button exists only outside the editor build; SpeakerBtn stays null in the
    // editor.
    if (!editor) {
        SpeakerBtn = button("SpeakerBtn");
        SpeakerBtn->setToolButtonStyle(Qt::ToolButtonIconOnly);
        SpeakerBtn->setToolTip(rsPlayAudioInstructions);
        ButtonBar->addWidget(SpeakerBtn);
        connect(SpeakerBtn, &QToolButton::clicked, this, &TNewMatFrm::SpeakerBtnClick);
    }
    // The expanding spacer pushes the page buttons to the bar's right end.
    auto *spacer = new QWidget(ButtonBar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    ButtonBar->addWidget(spacer);
    BackBtn = button("BackBtn");
    FwdBtn = button("FwdBtn");
    ApplyBtn = button("ApplyBtn");
    CancelBtn = button("CancelBtn");
    ButtonBar->addWidget(BackBtn);
    ButtonBar->addWidget(FwdBtn);
    AddOkCancelRow(ButtonBar, ApplyBtn, CancelBtn);
}

void TNewMatFrm::ConnectControls()
{
    connect(FwdBtn, &QToolButton::clicked, this, [this] { FwdBtnClick(FwdBtn); });
    // Back goes through FwdBtnClick as well; the sender decides the direction, and both end in
    // UpdateButtons.
    connect(BackBtn, &QToolButton::clicked, this, [this] { FwdBtnClick(BackBtn); });
    // The dialog result is 1 for Apply and 2 for Cancel.
    connect(ApplyBtn, &QToolButton::clicked, this, [this] { done(1); });
    connect(CancelBtn, &QToolButton::clicked, this, [this] { done(2); });
    connect(ChoosePicBtn, &QToolButton::clicked, this, &TNewMatFrm::ChoosePicBtnClick);
    // MatName is kept equal to the edit's text on every change, including the validator's edits,
    // so the Forward button follows it at once.
    connect(NameEdit, &QLineEdit::textChanged, this, [this](const QString &text) {
        MatName = text;
        UpdateButtons();
    });
}

void TNewMatFrm::FormCreate()
{
    const bool editor = IsEditorBuild();
    // With no picture yet, FitGrid only sets GridScale and returns.
    FitGrid();
    SetPage(0);
    setWindowTitle(editor ? rsCreateANewMat : QString());
    FwdBtn->setText(rsNext);
    BackBtn->setText(rsBack);
    ApplyBtn->setText(rsApply);
    CancelBtn->setText(rsCancel);
    NameLabel->setText(rs_1EnterANameForTheNewMat);
    PictureLabel->setText(rs_2ChooseAPictureForTheNewMat);
    ChoosePicBtn->setText(rsChooseAPicture);
    XSizeLabel->setText(rsXSquares);
    YSizeLabel->setText(rsYSquares);
    if (editor) {
        NameNote->setText(rsThisNameWillAppearInTheListOfAdditionalMats);
        ImgView->setToolTip(rsClickAndDragToMoveTheGrid);
    }
    UpdateButtons();
    NameEdit->setFocus();
}

TNewMatFrm::~TNewMatFrm() = default;

int TNewMatFrm::Page() const
{
    return PageControl->currentIndex();
}

void TNewMatFrm::SetPage(int page)
{
    // Clamping keeps Back on page 0 and Forward on page 2 from leaving the three pages.
    PageControl->setCurrentIndex(std::clamp(page, 0, 2));
    if (Page() == 0)
        NameEdit->setFocus();
}

void TNewMatFrm::UpdateButtons()
{
    switch (Page()) {
    case 0:
        FwdBtn->setEnabled(!MatName.isEmpty());
        BackBtn->setEnabled(false);
        ApplyBtn->setEnabled(false);
        break;
    case 1:
        // Forward on page 1 depends on ImgView's bitmap, not on the preview, so a picture loaded
        // with LoadPicture alone enables it after the next UpdateButtons call.
        FwdBtn->setEnabled(!ImgView->Bitmap().isNull());
        BackBtn->setEnabled(true);
        ApplyBtn->setEnabled(false);
        break;
    default:
        FwdBtn->setEnabled(false);
        BackBtn->setEnabled(true);
        ApplyBtn->setEnabled(!ImgView->Bitmap().isNull());
        break;
    }
}

// Shared by Forward, Back and Return in the name edit; a disabled Forward does nothing even when
// called directly.
void TNewMatFrm::FwdBtnClick(QToolButton *sender)
{
    if (sender == FwdBtn) {
        if (!FwdBtn->isEnabled())
            return;
        // Only the editor build refuses a name already in MatList, and only when leaving page 0;
        // the message is shown and the page stays.
        if (Page() == 0 && IsEditorBuild() && NameExists()) {
            MessageDlg(rsThereIsAlreadyAMatCalled + MatName + QLatin1Char('\n') + rsPleaseChooseAnotherName,
                       TMsgDlgType::mtInformation, mbOK, this);
            return;
        }
        SetPage(Page() + 1);
    } else if (sender == BackBtn) {
        SetPage(Page() - 1);
    }
    UpdateButtons();
}

// Compares lower-cased names with the locale's collation, skipping null entries and empty names.
// "fARM yARD" matches "Farm Yard", while "Farm Yard " and "Farm" differ in length and count as
// new.
bool TNewMatFrm::NameExists() const
{
    if (!MatList || MatName.isEmpty())
        return false;
    const QLocale locale;
    const QString wanted = locale.toLower(MatName);
    for (const auto &m : *MatList) {
        if (!m || m->Name.isEmpty())
            continue;
        const QString name = locale.toLower(m->Name);
        // Collation may pass over blanks: a name that differs by a blank is
        // another name.
        if (name.size() == wanted.size() && QString::localeAwareCompare(name, wanted) == 0)
            return true;
    }
    return false;
}

void TNewMatFrm::ChoosePicBtnClick()
{
    // The program's shared picture dialog: it opens in the folder of the
    // picture chosen last, or in a pictures folder the user has.
    const QString file = TSharedDialogs::Program().OpenPicDlg.Execute(this);
    // An empty result means the dialog was cancelled; nothing changes.
    if (file.isEmpty())
        return;
    QString error;
    // A failed load leaves PictureFile, ImgView and the preview as they were, so an earlier good
    // picture stays chosen.
    if (!LoadPicture(file, &error)) {
        MessageDlg(error, TMsgDlgType::mtError, mbOK, this);
        return;
    }
    LoadPreview(file);
    UpdateButtons();
}

bool TNewMatFrm::LoadPicture(const QString &fileName, QString *error)
{
    // Only a regular file is opened: a pipe or a device would block.
    if (!QFileInfo(fileName).isFile()) {
        if (error)
            *error = QStringLiteral("Cannot open the picture %1.").arg(QFileInfo(fileName).fileName());
        return false;
    }
    QImage picture = LoadUserPicture(fileName, error);
    // Any failure returns before state is touched; the error text for it is whatever
    // LoadUserPicture reports.
    if (picture.isNull() || picture.width() < 1 || picture.height() < 1)
        return false;
    // The editor build keeps only the name, e.g. "editor pic.png"; the other build keeps the full
    // path.
    PictureFile = IsEditorBuild() ? QFileInfo(fileName).fileName() : fileName;
    ImgView->SetBitmap(picture);
    // A new picture refits and recentres the grid, so any earlier drag is lost.
    FitGrid();
    GridLayer->Update();
    return true;
}

void TNewMatFrm::LoadPreview(const QString &fileName)
{
    const QImage &full = ImgView->Bitmap();
    if (full.isNull())
        return;
    // Fits the picture in 250 by 250 keeping its shape: 800x600 gives s = 0.3125 and a 250x188
    // preview (187.5 rounds to even, 188).
    const double s = std::min(double(MatPreviewSide) / full.width(), double(MatPreviewSide) / full.height());
    const QSize size(std::max(1, Nearest(full.width() * s)), std::max(1, Nearest(full.height() * s)));
    QImage preview = LoadPictureScaled(fileName, size);
    // If the file cannot be read at that size, the full bitmap already in ImgView is resampled
    // instead.
    if (preview.isNull())
        preview = LanczosResample(full, size);
    Pic->SetBitmap(preview);
}

void TNewMatFrm::FitGrid()
{
    // A view too low to hold the grid still gives a grid of at least one
    // pixel, so no scale below becomes zero.
    const int room = std::max(1, ImgView->height() - 20);
    // The grid's longer side fills the room: with 440 pixels and 5x5 squares of 128, GridScale =
    // 440 / 640 = 0.6875.
    GridScale = float(room) / float(GridUnit * std::max(Cols, Rows));
    const QImage &picture = ImgView->Bitmap();
    if (picture.isNull())
        return;
    const int gw = int(std::trunc(Cols * GridUnit * GridScale));
    const int gh = int(std::trunc(Rows * GridUnit * GridScale));
    const double bw = picture.width(), bh = picture.height();
    // Zoom makes the picture cover the grid on both axes: first fit its width, then, if it is then
    // lower than the grid, fit its height. 2000x1000 under a 440-square grid: 440 / 2000 = 0.22
    // leaves it 220 high, so zoom becomes 440 / 1000 = 0.44 and the picture is 880 wide.
    double zoom = gw / bw;
    if (gh > bh * zoom)
        zoom = gh / bh;
    // Centres the grid on the zoomed picture: (880 - 440) / 2 = 220 across and 0 down for that
    // example.
    GridOffset = QPoint(int(std::trunc((bw * zoom - gw) * 0.5)), int(std::trunc((bh * zoom - gh) * 0.5)));
    // An offset runs from 0 to twice the centred one, that is from the picture's near edge to its
    // far edge.
    GridOffsetMax = GridOffset * 2;
    // The grid can be dragged only along an axis where the zoomed picture is larger than the grid.
    PanX = GridOffset.x() != 0;
    PanY = GridOffset.y() != 0;
    ImgView->SetScale(zoom);
}

void TNewMatFrm::XSizeSEValueChanged()
{
    Cols = XSizeSE->value();
    Rows = YSizeSE->value();
    FitGrid();
    GridLayer->Update();
}

void TNewMatFrm::SpeakerBtnClick()
{
    if (!m_playHelpSound)
        return;
    static const char *const sounds[] = {"add-mat-1.mp3", "add-mat-2.mp3", "add-mat-3.mp3"};
    // One sound per page, chosen by the current page index.
    m_playHelpSound(QLatin1String(sounds[std::clamp(Page(), 0, 2)]));
}

void TNewMatFrm::ImgViewMouseDown(int x, int y)
{
    Dragging = true;
    // LastMouse is set here so each move step is measured from the press.
    LastMouse = QPoint(x, y);
}

void TNewMatFrm::ImgViewMouseMove(int x, int y)
{
    if (!PanX && !PanY)
        return;
    // A step that would take an axis's offset out of 0 to GridOffsetMax is dropped whole, not cut
    // to the limit: from 170, a step of -250 leaves 170, and a later step of -170 reaches 0.
    if (Dragging) {
        if (PanX) {
            const int nx = GridOffset.x() + (x - LastMouse.x());
            if (nx >= 0 && nx <= GridOffsetMax.x())
                GridOffset.setX(nx);
        }
        if (PanY) {
            const int ny = GridOffset.y() + (y - LastMouse.y());
            if (ny >= 0 && ny <= GridOffsetMax.y())
                GridOffset.setY(ny);
        }
        GridLayer->Update();
    }
    // Updated on every move, pressed or not, so the next step is always measured from the last
    // position.
    LastMouse = QPoint(x, y);
}

void TNewMatFrm::ImgViewMouseUp()
{
    Dragging = false;
}

void TNewMatFrm::ImgViewPaintStage(QImage &buffer)
{
    QPainter p(&buffer);
    // Cell counts round up so a part cell at the right or bottom edge is still filled.
    const int cols = (buffer.width() + CheckerCell - 1) / CheckerCell;
    const int rows = (buffer.height() + CheckerCell - 1) / CheckerCell;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            p.fillRect(c * CheckerCell, r * CheckerCell, CheckerCell, CheckerCell,
                       QColor::fromRgba((c % 2) == (r % 2) ? CheckerGrey : CheckerWhite));
}

void TNewMatFrm::PaintGridLayer(QImage &buffer)
{
    if (ImgView->Bitmap().isNull())
        return;
    const QRectF br = ImgView->BitmapRect();
    // The grid starts at the bitmap's rounded top left in the view plus the drag offset.
    const int x0 = Nearest(br.left()) + GridOffset.x();
    const int y0 = Nearest(br.top()) + GridOffset.y();
    const double u = GridUnit * double(GridScale);
    QPainter p(&buffer);
    p.setPen(QPen(QColor::fromRgba(GridLineColour), 1));
    // Draws Rows + 1 horizontal and Cols + 1 vertical lines; each position is rounded on its own
    // from i · u, so rounding errors do not add up along the grid.
    const int x1 = Nearest(Cols * u + x0), y1 = Nearest(Rows * u + y0);
    for (int i = 0; i <= Rows; ++i) {
        const int y = Nearest(i * u + y0);
        p.drawLine(x0, y, x1, y);
    }
    for (int j = 0; j <= Cols; ++j) {
        const int x = Nearest(j * u + x0);
        p.drawLine(x, y0, x, y1);
    }
}

QRect TNewMatFrm::GridSourceRect() const
{
    const QImage &picture = ImgView->Bitmap();
    if (picture.isNull())
        return QRect();
    const double zoom = ImgView->Scale();
    // Turns the grid's view-pixel place into picture pixels by dividing by the zoom: offset 220 at
    // zoom 0.44 gives x = 500, and a 440-wide grid gives 1000.
    const QRect r(Nearest(GridOffset.x() / zoom), Nearest(GridOffset.y() / zoom),
                  Nearest(Cols * GridUnit * double(GridScale) / zoom),
                  Nearest(Rows * GridUnit * double(GridScale) / zoom));
    // Cut to the picture so rounding can never reach past its edges.
    return r.intersected(picture.rect());
}

QImage TNewMatFrm::GetMatBitmap() const
{
    const QImage &picture = ImgView->Bitmap();
    if (picture.isNull())
        return QImage();
    // The square size comes from the whole picture, not from the part under the grid: 2000x1000 at
    // 5x5 gives min(400, 200) = 200, so 256 and a 1280x1280 mat.
    const int sq = SquarePixels(picture.width(), picture.height(), Cols, Rows);
    QRect source = GridSourceRect();
    // An empty cut falls back to the whole picture so a mat is still produced.
    if (source.isEmpty())
        source = picture.rect();
    QImage mat = LanczosResample(picture, source, Cols * sq, Rows * sq);
    // In place: the picture can be large.
    mat.convertTo(QImage::Format_RGB32);
    return mat;
}

bool TNewMatFrm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == NameEdit && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Return and Enter are always consumed, and they act as Forward only while it is
            // enabled, so an empty name never advances.
            if (FwdBtn->isEnabled())
                FwdBtnClick(FwdBtn);
            return true;
        case Qt::Key_Backspace:
        case Qt::Key_Delete:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_Escape:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            // Editing and moving keys reach the edit unchanged.
            return false;
        default:
            break;
        }
        const QString text = key->text();
        // Keys that type nothing (arrows, Home, Delete) edit as usual.
        if (text.isEmpty())
            return false;
        // A key whose text holds any character outside the name set is swallowed whole.
        for (QChar c : text)
            if (!NameCharAllowed(c))
                return true;
        return false;
    }
    return QDialog::eventFilter(watched, event);
}
