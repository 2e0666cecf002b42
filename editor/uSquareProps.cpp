/*
 * Builds the square-properties dialog: radio groups for the action and the marker, a panel showing
 * the number with a button to edit it, and a colour drop-down whose face paints the current
 * palette colour. The constructor builds the controls, connects them, then sets them from the
 * dialog's copy of the square with Loading raised. The handlers write only into that copy, Square.
 * OK ends the dialog with 1; Cancel and Escape end it with 2.
 */
#include "editor/uSquareProps.h"

#include "common/strings/kv_StrConstants.h"
#include "editor/uDialogIcons.h"
#include "editor/uNumberInput.h"
#include "platform/ui/kivo_colorpalette.h"
#include "platform/ui/kivo_ui.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

namespace {

// A drop-down button whose face carries a square of the palette's colour.
class TColourButton : public QToolButton {
public:
    // The button keeps a pointer to the dialog's palette field, not to the palette. The button is
    // built before the palette exists, and each paint reads the field again.
    TColourButton(QWidget *parent, const TColorPalette *const *palette) : QToolButton(parent), m_palette(palette) {}

protected:
    void paintEvent(QPaintEvent *e) override
    {
        QToolButton::paintEvent(e);
        // The field is still null between the button's creation and the palette's, so until then
        // the button paints as a plain tool button.
        if (!*m_palette)
            return;
        const uint32_t c = (*m_palette)->Color();
        QPainter p(this);
        // The swatch is inset 5 px from the top and bottom edges, so a 30 px high button gets a 20
        // by 20 square at (5,5). The outline uses side - 1 because a 1 px stroked rectangle covers
        // one pixel more than its size, which makes it line up with the fill.
        const int side = height() - 10;
        p.fillRect(QRect(5, 5, side, side), QColor(ColorRed(c), ColorGreen(c), ColorBlue(c)));
        p.setPen(QColor(0x60, 0x60, 0x60));
        p.drawRect(QRect(5, 5, side - 1, side - 1));
    }

private:
    const TColorPalette *const *m_palette;
};

// Each button's id is its index in items, so idClicked passes the position in the list. For
// example, the third item gives 2. Object names follow the same numbering, name_0, name_1 and so
// on.
QButtonGroup *RadioGroup(QWidget *parent, QBoxLayout *box, const char *name, const QStringList &items)
{
    auto *group = new QButtonGroup(parent);
    group->setObjectName(QLatin1String(name));
    for (int i = 0; i < items.size(); ++i) {
        auto *b = new QRadioButton(items[i], parent);
        b->setObjectName(QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(i));
        group->addButton(b, i);
        box->addWidget(b);
    }
    return group;
}

} // namespace

TSquarePropsFrm::TSquarePropsFrm(QWidget *owner, const TSquareInfo &square) : QDialog(owner), Square(square)
{
    setObjectName(QStringLiteral("SquarePropsFrm"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(407, 306);
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(12);
    setFont(f);

    // The square's action and value on the left.
    SquareGB = new QGroupBox(this);
    SquareGB->setObjectName(QStringLiteral("SquareGB"));
    auto *sqBox = new QVBoxLayout(SquareGB);
    SquareRB = RadioGroup(SquareGB, sqBox, "SquareRB", {rsVisitTheSquare, rsAvoidTheSquare, rsPauseOnTheSquare});
    sqBox->addSpacing(8);
    ValueGB = new QGroupBox(SquareGB);
    ValueGB->setObjectName(QStringLiteral("ValueGB"));
    auto *valBox = new QHBoxLayout(ValueGB);
    ValuePnl = new QLabel(ValueGB);
    ValuePnl->setObjectName(QStringLiteral("ValuePnl"));
    ValuePnl->setFrameStyle(QFrame::Box | QFrame::Plain);
    SetPaperLook(ValuePnl);
    ValuePnl->setAlignment(Qt::AlignCenter);
    ValuePnl->setMinimumHeight(28);
    QFont big = f;
    big.setPixelSize(16);
    big.setBold(true);
    ValuePnl->setFont(big);
    ValueBtn = new QToolButton(ValueGB);
    ValueBtn->setObjectName(QStringLiteral("ValueBtn"));
    ValueBtn->setIcon(DialogIcon(QStringLiteral("TSquarePropsFrm.ValueBtn")));
    ValueBtn->setIconSize(QSize(20, 20));
    ValueBtn->setAutoRaise(true);
    ValueBtn->setMinimumSize(32, 28);
    valBox->addWidget(ValuePnl, 1);
    valBox->addWidget(ValueBtn);
    sqBox->addWidget(ValueGB);
    sqBox->addStretch(1);

    // The marker and its colour on the right.
    MarkerGB = new QGroupBox(this);
    MarkerGB->setObjectName(QStringLiteral("MarkerGB"));
    auto *mkBox = new QVBoxLayout(MarkerGB);
    MarkerRB = RadioGroup(MarkerGB, mkBox, "MarkerRB", {rsNoMarker, rsSquare, rsCircle, rsCross, rsTick});
    mkBox->addSpacing(6);
    ColorBtn = new TColourButton(MarkerGB, &ColorPalette);
    ColorBtn->setObjectName(QStringLiteral("ColorBtn"));
    ColorBtn->setPopupMode(QToolButton::InstantPopup);
    ColorBtn->setIcon(DialogIcon(QStringLiteral("TSquarePropsFrm.ColorBtn")));
    ColorBtn->setIconSize(QSize(20, 20));
    ColorBtn->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ColorBtn->setText(QStringLiteral("       ") + rsColour);
    ColorBtn->setMinimumSize(110, 30);
    // From here on, the button reaches this palette through &ColorPalette, and its face shows the
    // palette's colour.
    ColorPalette = NewStandardPalette(nullptr);
    ColorPalette->setObjectName(QStringLiteral("ColorPalette"));
    SpTBXPopupMenu1 = PaletteDropDown(ColorPalette, this);
    SpTBXPopupMenu1->setObjectName(QStringLiteral("SpTBXPopupMenu1"));
    ColorBtn->setMenu(SpTBXPopupMenu1);
    mkBox->addWidget(ColorBtn, 0, Qt::AlignLeft);
    mkBox->addStretch(1);

    SpTBXButton1 = new QPushButton(this);
    SpTBXButton1->setObjectName(QStringLiteral("SpTBXButton1"));
    SpTBXButton1->setIcon(DialogIcon(QStringLiteral("TSquarePropsFrm.SpTBXButton1")));
    SpTBXButton2 = new QPushButton(this);
    SpTBXButton2->setObjectName(QStringLiteral("SpTBXButton2"));
    SpTBXButton2->setIcon(DialogIcon(QStringLiteral("TSquarePropsFrm.SpTBXButton2")));
    for (QPushButton *b : {SpTBXButton1, SpTBXButton2}) {
        b->setMinimumSize(90, 30);
        b->setAutoDefault(false);
    }

    auto *top = new QHBoxLayout;
    top->addWidget(SquareGB, 1);
    top->addWidget(MarkerGB, 1);
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(10, 10, 10, 10);
    box->addLayout(top, 1);
    box->addWidget(OkCancelRow(this, SpTBXButton1, SpTBXButton2));

    connect(SquareRB, &QButtonGroup::idClicked, this, &TSquarePropsFrm::SquareRBClick);
    connect(MarkerRB, &QButtonGroup::idClicked, this, &TSquarePropsFrm::MarkerRBClick);
    connect(ColorPalette, &TColorPalette::Change, this, &TSquarePropsFrm::ColorPaletteChange);
    connect(ValueBtn, &QToolButton::clicked, this, &TSquarePropsFrm::ValueBtnClick);
    // Both buttons end the dialog directly. OK gives 1, and Cancel gives 2, the same value reject
    // uses for Escape and the close button.
    connect(SpTBXButton1, &QPushButton::clicked, this, [this] { done(1); });
    connect(SpTBXButton2, &QPushButton::clicked, this, [this] { done(2); });

    // The controls from the copy.
    Loading = true;
    // QButtonGroup::button returns null for an id with no button, so a stored marker or action
    // outside the list leaves no button checked instead of failing.
    if (QAbstractButton *b = MarkerRB->button(int(Square.Marker)))
        b->setChecked(true);
    if (QAbstractButton *b = SquareRB->button(int(Square.Action)))
        b->setChecked(true);
    // Only the low 24 bits go to the palette. The high byte of Square.Colour is kept unless the
    // user picks a colour, and the picked value then replaces the whole field.
    ColorPalette->SetColor(Square.Colour & 0xFFFFFF);
    Loading = false;

    setWindowTitle(rsSetTargetSquareProperties);
    SquareGB->setTitle(rsSquareProperties);
    ValueGB->setTitle(rsNumericalValue);
    MarkerGB->setTitle(rsMarkerStyle);
    ValueBtn->setToolTip(rsSetNumericalValueForTheSelectedSquare);
    ColorBtn->setToolTip(rsColour);
    SpTBXButton1->setText(rsOK);
    SpTBXButton2->setText(rsCancel);
    ValuePnl->setText(QString::number(Square.Value));
}

// The id is cast straight to the action, so 0..2 follow the order of the three radio items.
void TSquarePropsFrm::SquareRBClick(int index)
{
    if (!Loading)
        Square.Action = TSquareAction(index);
}

void TSquarePropsFrm::MarkerRBClick(int index)
{
    if (!Loading)
        Square.Marker = TMarkerShape(index);
}

// The button is repainted even while loading, so its swatch always follows the palette's colour.
void TSquarePropsFrm::ColorPaletteChange(uint32_t colour)
{
    if (!Loading)
        Square.Colour = colour;
    ColorBtn->update();
}

// AskNumber edits a local copy. When it returns false, Square.Value and the panel both stay as
// they were.
void TSquarePropsFrm::ValueBtnClick()
{
    int32_t value = Square.Value;
    if (!AskNumber(this, rsSetANumericalValueForTheSquare, value))
        return;
    Square.Value = value;
    ValuePnl->setText(QString::number(value));
}
