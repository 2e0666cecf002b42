/*
 * Builds the size dialog for a new collage mat and the swatch button it uses for the background
 * colour. Two sliders set the columns and rows, and the palette behind the background button sets
 * the colour. Each change to any of these redraws a small grid preview. The name field alone
 * decides whether OK can be pressed. OK closes with 1 and Cancel with 2, and the caller reads the
 * grid, colour and name afterwards.
 */
#include "designers/collage/uSizeDlg.h"

#include "platform/ui/kivo_colorpalette.h"
#include "common/strings/kv_StrConstants.h"
#include "platform/base/kivo_bitmap.h"
#include "platform/bitmap/kivo_imageview.h"
#include "common/program/uButtonImages.h"
#include "platform/ui/kivo_ui.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QSlider>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <algorithm>
#include <QVBoxLayout>

namespace collage {

// When room is set, the face is drawn with its caption removed, and the caption is then drawn
// alone, without its icon, starting at least SwatchRoom pixels from the left. OnDraw paints last,
// over the whole button, so the swatch lies on top of the face.
void TSwatchButton::paintEvent(QPaintEvent *e)
{
    if (SwatchRoom <= 0) {
        QToolButton::paintEvent(e);
    } else {
        // The face without its caption, then the caption in the room right
        // of the swatch.
        QStylePainter p(this);
        QStyleOptionToolButton face;
        initStyleOption(&face);
        QStyleOptionToolButton label = face;
        face.text.clear();
        p.drawComplexControl(QStyle::CC_ToolButton, face);
        QRect room = style()->subControlRect(QStyle::CC_ToolButton, &face, QStyle::SC_ToolButton, this);
        room.setLeft(std::max(room.left(), SwatchRoom));
        label.rect = room;
        label.icon = QIcon();
        p.drawControl(QStyle::CE_ToolButtonLabel, label);
    }
    if (!OnDraw)
        return;
    QPainter p(this);
    OnDraw(p, rect());
}

QSize TSwatchButton::sizeHint() const
{
    // A negative room adds nothing, matching paintEvent, which treats it as no room.
    return QToolButton::sizeHint() + QSize(std::max(0, SwatchRoom), 0);
}

QSize TSwatchButton::minimumSizeHint() const
{
    return QToolButton::minimumSizeHint() + QSize(std::max(0, SwatchRoom), 0);
}

} // namespace collage

namespace {

// The grid runs from 2 to 6 squares each way, 4 at first. The 201-pixel preview holds a 6 × 6 grid
// of 33-pixel cells plus its closing line.
constexpr int GridMin = 2, GridMax = 6, GridDefault = 4;
constexpr int PreviewSide = 201;

QSlider *GridBar(Qt::Orientation orientation, QWidget *parent)
{
    auto *bar = new QSlider(orientation, parent);
    bar->setRange(GridMin, GridMax);
    bar->setValue(GridDefault);
    // A page step and tick interval of 1 make each click on the trough move one square.
    bar->setPageStep(1);
    bar->setTickPosition(orientation == Qt::Horizontal ? QSlider::TicksBelow : QSlider::TicksRight);
    bar->setTickInterval(1);
    // The vertical bar's minimum lies at its top.
    if (orientation == Qt::Vertical)
        bar->setInvertedAppearance(true);
    return bar;
}

} // namespace

TSizeDlg::TSizeDlg(QWidget *owner, const QString &programFolder, TBuild build,
                   std::function<void(const QString &)> playHelpSound)
    : QDialog(owner), m_playHelpSound(std::move(playHelpSound))
{
    const bool editor = build == TBuild::Editor;
    QFont font(editor ? QStringLiteral("Tahoma") : QStringLiteral("Comic Sans MS"));
    font.setPixelSize(editor ? 13 : 16);
    setFont(font);
    const TButtonImages images(programFolder);

    auto *layout = new QVBoxLayout(this);
    // The dialog takes the fixed size of its contents, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    gb1 = new QGroupBox(this);
    gb1->setObjectName(QStringLiteral("gb1"));
    auto *grid = new QGridLayout(gb1);
    pic = new TImageView(gb1);
    pic->setObjectName(QStringLiteral("pic"));
    pic->setFixedSize(PreviewSide, PreviewSide);
    pic->SetScaleMode(TImageView::TScaleMode::Normal);
    pic->SetBackground(Qt::white);
    XHsb = GridBar(Qt::Horizontal, gb1);
    XHsb->setObjectName(QStringLiteral("XHsb"));
    YHsb = GridBar(Qt::Vertical, gb1);
    YHsb->setObjectName(QStringLiteral("YHsb"));
    grid->addWidget(pic, 0, 0);
    grid->addWidget(YHsb, 0, 1);
    grid->addWidget(XHsb, 1, 0);
    layout->addWidget(gb1);

    gb2 = new QGroupBox(this);
    gb2->setObjectName(QStringLiteral("gb2"));
    auto *nameLayout = new QVBoxLayout(gb2);
    NameEdit = new QLineEdit(gb2);
    NameEdit->setObjectName(QStringLiteral("NameEdit"));
    nameLayout->addWidget(NameEdit);
    layout->addWidget(gb2);

    auto *buttons = new QHBoxLayout;
    auto button = [&](QToolButton *b, const char *name, bool withImage) {
        b->setObjectName(QLatin1String(name));
        if (withImage) {
            b->setIcon(images.Icon(QStringLiteral("TSizeDlg.") + QLatin1String(name)));
            b->setIconSize(QSize(48, 48));
            b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        } else {
            b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        }
        if (!editor)
            b->setMinimumWidth(90);
        return b;
    };
    btnBgnd = new collage::TSwatchButton(this);
    buttons->addWidget(button(btnBgnd, "btnBgnd", false));
    // Set after the shared button set-up so that this minimum replaces the 90-pixel minimum width
    // set there.
    btnBgnd->setMinimumSize(editor ? QSize(90, 40) : QSize(110, 64));
    btnBgnd->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The swatch (btnBgndDraw) ends 24 pixels from the left.
    btnBgnd->SwatchRoom = 28;
    ColorPalette = NewStandardPalette(this);
    ColorPalette->setObjectName(QStringLiteral("ColorPalette"));
    ColorPalette->SetColor(0xFFFFFF);
    btnBgnd->setMenu(PaletteDropDown(ColorPalette, btnBgnd));
    // Any click on the button opens the palette at once, so the button has no click action of its
    // own.
    btnBgnd->setPopupMode(QToolButton::InstantPopup);
    btnBgnd->OnDraw = [this](QPainter &p, const QRect &r) { btnBgndDraw(p, r); };
    if (!editor) {
        btnSound = button(new QToolButton(this), "btnSound", true);
        buttons->addWidget(btnSound);
        connect(btnSound, &QToolButton::clicked, this, &TSizeDlg::btnSoundClick);
    }
    buttons->addStretch(1);
    btnOK = button(new QToolButton(this), "btnOK", !editor);
    btnCancel = button(new QToolButton(this), "btnCancel", !editor);
    buttons->addWidget(OkCancelRow(this, btnOK, btnCancel));
    layout->addLayout(buttons);

    connect(btnOK, &QToolButton::clicked, this, [this] { done(1); });
    connect(btnCancel, &QToolButton::clicked, this, [this] { done(2); });
    connect(XHsb, &QSlider::valueChanged, this, &TSizeDlg::DrawPreview);
    connect(YHsb, &QSlider::valueChanged, this, &TSizeDlg::DrawPreview);
    // The button repaints too, so its swatch shows the new colour.
    connect(ColorPalette, &TColorPalette::Change, this, [this] {
        DrawPreview();
        btnBgnd->update();
    });
    connect(NameEdit, &QLineEdit::textChanged, this, &TSizeDlg::NameEditChange);
    NameEdit->installEventFilter(this);

    // FormCreate.
    setWindowTitle(rsSetTheSizeForTheNewMat);
    btnOK->setText(rsOK);
    btnCancel->setText(rsCancel);
    btnBgnd->setText(rsBackground);
    gb1->setTitle(rs_1SetTheNumberOfGridSquares);
    gb2->setTitle(rs_2EnterANameForTheNewMat);
    // DrawPreview does nothing while the view has no bitmap, so a white one is set first. The
    // preview is then drawn for the default 4 × 4 grid.
    pic->SetBitmap(NewBitmap32(pic->width(), pic->height(), 0xFFFFFFFFu));
    DrawPreview();
    // OK stays off until a name is typed; NameEditChange turns it on.
    btnOK->setEnabled(false);
}

TSizeDlg::~TSizeDlg() = default;

void TSizeDlg::GetGridSize(int &cols, int &rows) const
{
    cols = XHsb->value();
    // The vertical bar's value is reversed: rows = 6 − value + 2, so value 2 gives 6 rows, 6 gives
    // 2, and the default 4 stays 4.
    rows = YHsb->maximum() - YHsb->value() + YHsb->minimum();
}

uint32_t TSizeDlg::BackgroundColour() const
{
    return ColorPalette->Color();
}

QString TSizeDlg::MatName() const
{
    return NameEdit->text();
}

void TSizeDlg::DrawPreview()
{
    if (pic->Bitmap().isNull())
        return;
    int cols = 0, rows = 0;
    GetGridSize(cols, rows);
    // The cell size comes from the largest grid, so cells keep one size as the grid changes: (201
    // − 1) / 6 = 33. A 4 × 3 grid makes a 133 × 100 bitmap, whose extra pixel holds the last line
    // at 132 across and 99 down.
    const int cell = (pic->width() - 1) / XHsb->maximum();
    QImage bmp = NewBitmap32(cols * cell + 1, rows * cell + 1, WinColorToArgb(ColorPalette->Color()));
    {
        QPainter p(&bmp);
        p.setPen(QColor::fromRgba(0xFF000000u));
        for (int i = 0; i <= cols; ++i)
            p.drawLine(i * cell, 0, i * cell, rows * cell);
        for (int j = 0; j <= rows; ++j)
            p.drawLine(0, j * cell, cols * cell, j * cell);
    }
    pic->SetBitmap(bmp);
}

void TSizeDlg::NameEditChange()
{
    btnOK->setEnabled(!NameEdit->text().isEmpty());
}

void TSizeDlg::btnBgndDraw(QPainter &canvas, const QRect &rect)
{
    // A 20 × 20 square at (4, 15) of the button. Shrinking the rect by one pixel keeps the
    // one-pixel outline inside those 20 pixels.
    const QRect swatch(rect.left() + 4, rect.top() + 15, 20, 20);
    canvas.setPen(QPen(Qt::black, 1));
    canvas.setBrush(QColor::fromRgba(WinColorToArgb(ColorPalette->Color())));
    canvas.drawRect(swatch.adjusted(0, 0, -1, -1));
}

void TSizeDlg::btnSoundClick()
{
    if (m_playHelpSound)
        m_playHelpSound(QStringLiteral("set-grid.mp3"));
}

bool TSizeDlg::eventFilter(QObject *watched, QEvent *event)
{
    // Enter in the name neither closes the dialog nor types anything.
    if (watched == NameEdit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Only Return and Enter are stopped; every other key goes on to the base filter.
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}
