/*
 * Runs the colour dialog for the robot's three parts. Each of three swatch buttons paints the
 * colour field it points at (Body, Stripe or Head), and when pressed it stores its number in Part
 * before its drop-down opens. All three buttons share one drop-down menu. The menu's palette,
 * reset item and more-colours item all write through PartColour(), which picks the field by Part;
 * Repaint() then redraws the swatches so that they show the new value. SetColors fills the fields
 * before the dialog runs and GetColors reads them afterwards; OK ends the dialog with mrOk and
 * Cancel with mrCancel.
 */
#include "designers/shelldesigner/uColors.h"

#include "common/strings/kv_StrConstants.h"
#include "common/program/uButtonImages.h"
#include "common/model/uFileUtils.h"
#include "common/dialogs/uSharedDialogs.h"
#include "designers/shells/kvDesignerObj.h"
#include "platform/ui/kivo_colorpalette.h"
#include "platform/ui/kivo_ui.h"

#include <QDialogButtonBox>
#include <QAction>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QMenu>
#include <QPainter>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QToolButton>

namespace {

// A tool button that paints a 24 x 24 square of its colour at 4 pixels from
// its left and top edges over its face. OnPress runs when it is pressed,
// before its drop-down opens (the drop-down then acts on this button's part).
class TSwatchButton : public QToolButton {
public:
    // Keeps a pointer to the colour, not a copy, so the swatch shows whatever the field holds when
    // it next paints; the field must outlive the button.
    TSwatchButton(QWidget *parent, const TColor *colour) : QToolButton(parent), m_colour(colour) {}
    std::function<void()> OnPress;

protected:
    void mousePressEvent(QMouseEvent *e) override
    {
        // Part must be set before QToolButton's own press handler opens the instant popup, so the
        // callback runs first; a right or middle press leaves Part as it was.
        if (e->button() == Qt::LeftButton && OnPress)
            OnPress();
        QToolButton::mousePressEvent(e);
    }
    void keyPressEvent(QKeyEvent *e) override
    {
        // Space and Select are the keys that press a tool button from the keyboard; auto-repeats
        // are skipped so that holding the key down does not run OnPress again and again.
        if ((e->key() == Qt::Key_Space || e->key() == Qt::Key_Select) && !e->isAutoRepeat() && OnPress)
            OnPress();
        QToolButton::keyPressEvent(e);
    }

    void paintEvent(QPaintEvent *e) override
    {
        // The style's face and arrow are painted first and the swatch after them, so the style
        // never covers the colour.
        QToolButton::paintEvent(e);
        QPainter p(this);
        // Read at paint time, so a change to the field shows after the next update().
        const TColor c = *m_colour;
        // Only red, green and blue are passed to QColor, so the swatch is always opaque.
        p.fillRect(QRect(4, 4, 24, 24), QColor(ColorRed(c), ColorGreen(c), ColorBlue(c)));
    }

private:
    const TColor *m_colour;
};

} // namespace

// Body and Head start as KivoYellow and Stripe as 0. With no dialogs given, the program's shared
// set is used, so m_dialogs always points somewhere.
TKVColorFrm::TKVColorFrm(QWidget *owner, const QString &programFolder, TSharedDialogs *dialogs)
    : QDialog(owner), Body(KivoYellow), Stripe(0), Head(KivoYellow),
      m_dialogs(dialogs ? dialogs : &TSharedDialogs::Program())
{
    setObjectName(QStringLiteral("TKVColorFrm"));
    setWindowTitle(rsChangeKivosColours);
    resize(505, 279);
    SetPaperLook(this);
    const TButtonImages images(programFolder);

    auto *layout = new QVBoxLayout(this);
    auto *row = new QHBoxLayout();
    auto *robot = new QLabel(this);
    robot->setObjectName(QStringLiteral("RobotPic"));
    // A missing or unreadable picture leaves the label empty instead of failing.
    const QPixmap pm(FindShippedFile(programFolder, QStringLiteral("bitmaps/kivotop.png")));
    if (!pm.isNull())
        robot->setPixmap(pm.scaled(200, 200, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    robot->setAlignment(Qt::AlignCenter);
    row->addStretch(1);
    row->addWidget(robot);
    row->addSpacing(32);

    // One palette and one menu serve all three swatches; the part they change is decided by Part
    // at the moment a choice is made.
    ColorPalette = NewStandardPalette(this);
    ColorPalette->setObjectName(QStringLiteral("ColorPalette"));
    SpTBXPopupMenu1 = PaletteDropDown(ColorPalette, this);
    SpTBXPopupMenu1->setObjectName(QStringLiteral("SpTBXPopupMenu1"));
    // The separator divides the palette items from the reset and more-colours items added below.
    SpTBXPopupMenu1->addSeparator();
    ResetBtn = SpTBXPopupMenu1->addAction(images.Icon(QStringLiteral("TKVColorFrm.ResetBtn")), rsDefaultColours);
    MoreBtn = SpTBXPopupMenu1->addAction(images.Icon(QStringLiteral("TKVColorFrm.MoreBtn")), rsMoreColours);
    connect(ColorPalette, &TColorPalette::Change, this, &TKVColorFrm::ColorPaletteChange);
    connect(ResetBtn, &QAction::triggered, this, &TKVColorFrm::ResetBtnClick);
    connect(MoreBtn, &QAction::triggered, this, &TKVColorFrm::MoreBtnClick);

    auto *swatches = new QVBoxLayout();
    swatches->setSpacing(16);
    swatches->addStretch(1);
    // tag becomes Part when the swatch is pressed: 0 body, 1 stripes, 2 head, the same numbers
    // that PartColour() and ResetBtnClick test.
    auto swatch = [&](const QString &name, int tag, const TColor *colour, const QString &hint) {
        auto *b = new TSwatchButton(this, colour);
        b->setObjectName(name);
        b->setToolTip(hint);
        // The swatch and the drop-down's arrow.
        b->setFixedSize(56, 32);
        // InstantPopup opens the menu on a press anywhere on the button, not only on the arrow.
        b->setPopupMode(QToolButton::InstantPopup);
        b->setMenu(SpTBXPopupMenu1);
        // tag is captured by value because the callback outlives this lambda's call.
        b->OnPress = [this, tag] { Part = tag; };
        swatches->addWidget(b);
        return b;
    };
    BodyBtn = swatch(QStringLiteral("BodyBtn"), 0, &Body, rsPickAColourForKivosBody);
    StripeBtn = swatch(QStringLiteral("StripeBtn"), 1, &Stripe, rsPickAColoutForTheBlackStripes);
    HeadBtn = swatch(QStringLiteral("HeadBtn"), 2, &Head, rsPickAColourForKivosHead);
    swatches->addStretch(1);
    row->addLayout(swatches);
    row->addStretch(1);
    layout->addLayout(row, 1);

    // result is handed to done(), so the dialog's result is mrOk or mrCancel depending on which
    // button was clicked.
    auto button = [&](const QString &name, const QString &caption, int result) {
        auto *b = new QToolButton(this);
        b->setObjectName(name);
        b->setText(caption);
        b->setIcon(images.Icon(QStringLiteral("TKVColorFrm.") + name));
        b->setIconSize(QSize(24, 24));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        connect(b, &QToolButton::clicked, this, [this, result] { done(result); });
        return b;
    };
    OKBtn = button(QStringLiteral("OKBtn"), rsOK, mrOk);
    CancelBtn = button(QStringLiteral("CancelBtn"), rsCancel, mrCancel);
    QDialogButtonBox *buttons = OkCancelRow(this, OKBtn, CancelBtn);
    buttons->setCenterButtons(true);
    layout->addWidget(buttons);
}

// Call this before the dialog runs; the swatches read the fields through their pointers and only
// need a repaint.
void TKVColorFrm::SetColors(TColor body, TColor stripe, TColor head)
{
    Body = body;
    Stripe = stripe;
    Head = head;
    Repaint();
}

// Returns the fields as they stand, whether or not the dialog was accepted; the caller checks the
// result first.
void TKVColorFrm::GetColors(TColor &body, TColor &stripe, TColor &head) const
{
    body = Body;
    stripe = Stripe;
    head = Head;
}

TColor &TKVColorFrm::PartColour()
{
    // Any value other than 1 or 2 falls back to Body. A reference is returned so that callers
    // write the chosen field directly.
    return Part == 1 ? Stripe : Part == 2 ? Head : Body;
}

void TKVColorFrm::Repaint()
{
    // update() only schedules a repaint for each swatch; it does not paint at once.
    for (QToolButton *b : {BodyBtn, StripeBtn, HeadBtn})
        if (b)
            b->update();
}

void TKVColorFrm::ColorPaletteChange(uint32_t colour)
{
    // The palette value is masked to its low 24 bits and its top byte dropped: for example,
    // 0xFF336699 is stored as 0x336699.
    PartColour() = colour & 0xFFFFFFu;
    Repaint();
}

void TKVColorFrm::MoreBtnClick()
{
    // The shared colour dialog is reused between calls, so it is seeded with the chosen part's
    // colour each time.
    TColorDlg &dlg = m_dialogs->ColorDlg;
    dlg.SetColor(PartColour());
    // On cancel the part keeps its colour and nothing is repainted.
    if (dlg.Execute(this)) {
        PartColour() = dlg.Color();
        Repaint();
    }
}

void TKVColorFrm::ResetBtnClick()
{
    // The default is 0 for the stripes and KivoYellow for the body and head, the same colours the
    // constructor starts with.
    PartColour() = Part == 1 ? TColor(0) : KivoYellow;
    Repaint();
}
