/*
 * Builds a tool dialog that edits a square's text: a toolbar for the font family, size, bold,
 * italic and text colour, a plain text memo, a background colour drop-down, and Apply and Cancel.
 * The constructor copies the given square's font, style, colours and text, or those of a
 * default-made TSquare, into the controls, and only then connects each control to a slot. Each
 * slot rebuilds one part of the memo's font or palette, so the memo itself always shows the
 * current choice. Colours are kept in m_textColor and m_backColor with red in the low byte and
 * converted only when the palette is set. Apply closes with 1, and only when there is text; Cancel
 * closes with 2.
 */
#include "designers/collage/uAddText.h"

#include "platform/ui/kivo_colorpalette.h"
#include "common/strings/kv_StrConstants.h"
#include "common/program/uButtonImages.h"
#include "platform/ui/kivo_ui.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

using namespace collage;

namespace {

QColor FromWin(uint32_t c)
{
    // 0x0000FF, for example, becomes pure red.
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// An ARGB colour as a Windows colour (red in the low byte).
uint32_t ArgbToWin(QRgb c)
{
    // Alpha is dropped, so 0xFFFF0000 becomes 0x0000FF.
    return uint32_t(qRed(c)) | (uint32_t(qGreen(c)) << 8) | (uint32_t(qBlue(c)) << 16);
}

} // namespace

TAddTextFrm::TAddTextFrm(QWidget *owner, const TSquare *square, const QString &programFolder, TBuild build)
    : QDialog(owner)
{
    const bool editor = build == TBuild::Editor;
    // Each tool button's icon is looked up as "TAddTextFrm." followed by its object name.
    const TButtonImages images(programFolder);
    setWindowFlag(Qt::Tool, true);
    setSizeGripEnabled(true);
    QFont formFont(editor ? QStringLiteral("Tahoma") : QStringLiteral("Comic Sans MS"));
    formFont.setPixelSize(editor ? 13 : 16);
    setFont(formFont);
    resize(560, 420);

    auto *layout = new QVBoxLayout(this);
    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setIconSize(QSize(24, 24));
    FontCB = new QFontComboBox(ToolBar);
    FontCB->setObjectName(QStringLiteral("FontCB"));
    ToolBar->addWidget(FontCB);
    FontSizeSE = new QDoubleSpinBox(ToolBar);
    FontSizeSE->setObjectName(QStringLiteral("FontSizeSE"));
    // With no decimals the box holds whole sizes, between MinFontSize and MaxFontSize.
    FontSizeSE->setDecimals(0);
    FontSizeSE->setRange(MinFontSize, MaxFontSize);
    FontSizeSE->setValue(StartFontSize);
    ToolBar->addWidget(FontSizeSE);
    auto toolButton = [&](const char *name, QWidget *parent) {
        auto *b = new QToolButton(parent);
        b->setObjectName(QLatin1String(name));
        b->setIcon(images.Icon(QStringLiteral("TAddTextFrm.") + QLatin1String(name)));
        return b;
    };
    BoldBtn = toolButton("BoldBtn", ToolBar);
    BoldBtn->setCheckable(true);
    BoldBtn->setText(QStringLiteral("B"));
    ToolBar->addWidget(BoldBtn);
    ItalicBtn = toolButton("ItalicBtn", ToolBar);
    ItalicBtn->setCheckable(true);
    ItalicBtn->setText(QStringLiteral("I"));
    ToolBar->addWidget(ItalicBtn);
    // B and I are written in the skin's button text, in bold and in italics,
    // rather than shown as pictures of dark letters, which a dark skin's
    // buttons would swallow.
    for (QToolButton *b : {BoldBtn, ItalicBtn}) {
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        // Text-only buttons get the icon size plus 6, which is 30 × 30, so they match the
        // toolbar's icon buttons.
        b->setMinimumSize(ToolBar->iconSize() + QSize(6, 6));
        QFont letter(QStringLiteral("DejaVu Serif"));
        letter.setPixelSize(18);
        letter.setBold(b == BoldBtn);
        letter.setItalic(b == ItalicBtn);
        b->setFont(letter);
    }
    FontColorBtn = toolButton("FontColorBtn", ToolBar);
    FontColorBtn->setText(QStringLiteral("A"));
    // Each palette is shown as a drop-down menu on its button, and instant popup opens it on the
    // first click.
    FontColor = NewStandardPalette(this);
    FontColor->setObjectName(QStringLiteral("FontColor"));
    FontColorBtn->setMenu(PaletteDropDown(FontColor, FontColorBtn));
    FontColorBtn->setPopupMode(QToolButton::InstantPopup);
    ToolBar->addWidget(FontColorBtn);
    layout->addWidget(ToolBar);

    Memo = new QPlainTextEdit(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(Memo, 1);

    auto *bottom = new QHBoxLayout;
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    bottom->addWidget(Label1);
    BgndBtn = toolButton("BgndBtn", this);
    BgndBtn->setText(QStringLiteral("  "));
    BgndColor = NewStandardPalette(this);
    BgndColor->setObjectName(QStringLiteral("BgndColor"));
    BgndBtn->setMenu(PaletteDropDown(BgndColor, BgndBtn));
    BgndBtn->setPopupMode(QToolButton::InstantPopup);
    bottom->addWidget(BgndBtn);
    bottom->addStretch(1);
    auto dialogButton = [&](const char *name) {
        QToolButton *b = toolButton(name, this);
        // The editor build gets 24 pixel icons, the other build 48, with the text under the icon.
        b->setIconSize(editor ? QSize(24, 24) : QSize(48, 48));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        return b;
    };
    btnOK = dialogButton("btnOK");
    btnCancel = dialogButton("btnCancel");
    bottom->addWidget(OkCancelRow(this, btnOK, btnCancel));
    layout->addLayout(bottom);

    setWindowTitle(rsAddOrEditTextInSelectedSquare);
    btnOK->setText(rsApply);
    btnCancel->setText(rsCancel);
    Label1->setText(rsBackground);

    // The square's look, or the defaults of a fresh square.
    const TSquare fresh;
    const TSquare &from = square ? *square : fresh;
    QFont font(from.FontName);
    // The size must be at least 1, so a square's size of 0 becomes 1. Without a square,
    // StartFontSize is used.
    font.setPixelSize(std::max(1, square ? from.FontSize : int(StartFontSize)));
    font.setBold(from.FontStyle & fsBold);
    font.setItalic(from.FontStyle & fsItalic);
    font.setUnderline(from.FontStyle & fsUnderline);
    font.setStrikeOut(from.FontStyle & fsStrikeOut);
    // The text colour is cut to its low 24 bits, and the ARGB background is changed into the same
    // order.
    m_textColor = from.TextColor & 0xFFFFFFu;
    m_backColor = ArgbToWin(from.BackColor);
    {
        // The signals are blocked while the controls are set, and the slots are connected only at
        // the end of the constructor.
        const QSignalBlocker b1(FontCB), b2(FontSizeSE), b3(FontColor), b4(BgndColor);
        if (square) {
            // Without a square, the font box and the size box keep their own starting values.
            FontCB->setCurrentFont(font);
            // A size the box cannot show leaves it at its start.
            if (from.FontSize >= MinFontSize && from.FontSize <= MaxFontSize)
                FontSizeSE->setValue(from.FontSize);
        }
        FontColor->SetColor(m_textColor);
        BgndColor->SetColor(m_backColor);
    }
    // The memo is set directly because no slot is connected yet; MemoChange then sets OK for the
    // starting text.
    SetMemoFont(font);
    Memo->setPlainText(from.Text);
    SetMemoColours();
    BoldBtn->setChecked(from.FontStyle & fsBold);
    ItalicBtn->setChecked(from.FontStyle & fsItalic);
    MemoChange();

    connect(FontCB, &QFontComboBox::currentFontChanged, this, &TAddTextFrm::FontCBChange);
    connect(FontSizeSE, &QDoubleSpinBox::valueChanged, this, &TAddTextFrm::FontSizeSEChange);
    connect(BoldBtn, &QToolButton::clicked, this, &TAddTextFrm::BoldBtnClick);
    connect(ItalicBtn, &QToolButton::clicked, this, &TAddTextFrm::ItalicBtnClick);
    connect(FontColor, &TColorPalette::Change, this, &TAddTextFrm::FontColorChange);
    connect(BgndColor, &TColorPalette::Change, this, &TAddTextFrm::BgndColorChange);
    connect(Memo, &QPlainTextEdit::textChanged, this, &TAddTextFrm::MemoChange);
    // Apply and Cancel share btnOKClick, which tells them apart by its argument.
    connect(btnOK, &QToolButton::clicked, this, [this] { btnOKClick(true); });
    connect(btnCancel, &QToolButton::clicked, this, [this] { btnOKClick(false); });
}

std::unique_ptr<TAddTextFrm> TAddTextFrm::CreateWithSquare(QWidget *owner, const TSquare *square,
                                                           const QString &programFolder, TBuild build)
{
    return std::make_unique<TAddTextFrm>(owner, square, programFolder, build);
}

TAddTextFrm::~TAddTextFrm() = default;

QFont TAddTextFrm::MemoFont() const
{
    return Memo->font();
}

TFontStyles TAddTextFrm::MemoFontStyle() const
{
    const QFont f = Memo->font();
    // Underline and strike-out have no buttons, but a square's settings for them stay in the memo
    // font and come back here.
    return TFontStyles((f.bold() ? fsBold : 0) | (f.italic() ? fsItalic : 0) | (f.underline() ? fsUnderline : 0) |
                       (f.strikeOut() ? fsStrikeOut : 0));
}

void TAddTextFrm::SetMemoFont(const QFont &font)
{
    Memo->setFont(font);
}

void TAddTextFrm::SetMemoColours()
{
    QPalette p = Memo->palette();
    p.setColor(QPalette::Text, FromWin(m_textColor));
    p.setColor(QPalette::Base, FromWin(m_backColor));
    Memo->setPalette(p);
}

void TAddTextFrm::FontCBChange()
{
    // Each of these slots copies the memo font and changes only one part of it, keeping the rest.
    QFont f = Memo->font();
    f.setFamily(FontCB->currentFont().family());
    SetMemoFont(f);
}

void TAddTextFrm::FontSizeSEChange()
{
    QFont f = Memo->font();
    // The box has no decimals, so rounding only guards against fractions; 12.0 gives 12.
    f.setPixelSize(int(std::nearbyint(FontSizeSE->value())));
    SetMemoFont(f);
}

void TAddTextFrm::BoldBtnClick()
{
    QFont f = Memo->font();
    f.setBold(BoldBtn->isChecked());
    SetMemoFont(f);
}

void TAddTextFrm::ItalicBtnClick()
{
    QFont f = Memo->font();
    f.setItalic(ItalicBtn->isChecked());
    SetMemoFont(f);
}

void TAddTextFrm::FontColorChange(uint32_t color)
{
    m_textColor = color & 0xFFFFFFu;
    SetMemoColours();
}

void TAddTextFrm::BgndColorChange(uint32_t color)
{
    m_backColor = color & 0xFFFFFFu;
    SetMemoColours();
}

void TAddTextFrm::MemoChange()
{
    // Apply is enabled only while the memo holds text.
    btnOK->setEnabled(!Memo->toPlainText().isEmpty());
}

void TAddTextFrm::btnOKClick(bool ok)
{
    if (ok) {
        // Apply only with text, whatever the button's state.
        if (Memo->toPlainText().isEmpty())
            return;
        // On Apply the selection is cleared and the cursor stays where it was.
        QTextCursor c = Memo->textCursor();
        c.clearSelection();
        Memo->setTextCursor(c);
    }
    done(ok ? 1 : 2);
}
