/*
 * Builds the number dialog and the two free functions that use it. Key presses on NumEdit reach
 * eventFilter first, which drops every key except digits, Backspace and Paste. Any text that still
 * arrives is cut down to its digits by the textChanged handler, which also keeps the OK button in
 * step. Both buttons share btnOKClick, which closes the dialog with 1 or 2. AskNumber fills the
 * dialog and shows it, then turns the text into a number through NumberInputValue and reports any
 * text that does not fit.
 */
#include "editor/uNumberInput.h"

#include "common/strings/kv_StrConstants.h"
#include "editor/uDialogIcons.h"
#include "platform/ui/kivo_ui.h"

#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QToolButton>

namespace {

// Keeps the ASCII digits 0 to 9 in their order and drops every other character, so "1a2 3" gives
// "123". Digits of other scripts are dropped as well.
QString DigitsOnly(const QString &text)
{
    QString out;
    for (QChar c : text)
        if (c >= u'0' && c <= u'9')
            out += c;
    return out;
}

} // namespace

TNumberInputFrm::TNumberInputFrm(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("NumberInputFrm"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(295, 137);
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(13);
    setFont(f);

    NumEdit = new QLineEdit(this);
    NumEdit->setObjectName(QStringLiteral("NumEdit"));
    QFont big = f;
    big.setPixelSize(18);
    NumEdit->setFont(big);
    NumEdit->setAlignment(Qt::AlignRight);
    NumEdit->installEventFilter(this);

    auto button = [&](const char *name, const QString &text) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setIcon(DialogIcon(QStringLiteral("TNumberInputFrm.") + QLatin1String(name)));
        b->setIconSize(QSize(20, 20));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setMinimumSize(90, 32);
        // Both buttons go to the same slot, and btnOKClick tells them apart by the sender.
        connect(b, &QToolButton::clicked, this, &TNumberInputFrm::btnOKClick);
        return b;
    };
    btnOK = button("btnOK", rsOK);
    btnCancel = button("btnCancel", rsCancel);

    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(16, 16, 16, 12);
    box->addWidget(NumEdit);
    box->addStretch(1);
    box->addWidget(OkCancelRow(this, btnOK, btnCancel));

    // Text that arrives by other ways than typed keys (a paste, a drop)
    // keeps its digits only.
    connect(NumEdit, &QLineEdit::textChanged, this, [this](const QString &text) {
        const QString digits = DigitsOnly(text);
        if (digits != text) {
            const int cursor = NumEdit->cursorPosition();
            // The cursor goes after the digits that stood before it. For "12a3" with the cursor at
            // 3, the left part "12a" keeps "12", so the text becomes "123" with the cursor at 2.
            // Setting the text fires this handler again, which then finds only digits and calls
            // UpdateOK.
            const int removedBefore = int(DigitsOnly(text.left(cursor)).size());
            NumEdit->setText(digits);
            NumEdit->setCursorPosition(removedBefore);
            return;
        }
        UpdateOK();
    });
    UpdateOK();
}

bool TNumberInputFrm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == NumEdit && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        UpdateOK();
        // Pasting is let through; what it brings is filtered above.
        if (key->matches(QKeySequence::Paste))
            return false;
        const QString text = key->text();
        const bool digit = text.size() == 1 && text[0] >= u'0' && text[0] <= u'9';
        if (key->key() == Qt::Key_Backspace || digit)
            return false;
        // Every other key, Enter and Escape included, is dropped.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TNumberInputFrm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    NumEdit->setFocus();
    NumEdit->selectAll();
}

void TNumberInputFrm::UpdateOK()
{
    btnOK->setEnabled(!NumEdit->text().isEmpty());
}

void TNumberInputFrm::btnOKClick()
{
    // Any sender other than btnOK, btnCancel included, closes the dialog with 2.
    done(sender() == btnOK ? 1 : 2);
}

bool NumberInputValue(const QString &text, int32_t &value)
{
    // At most ten digits keep the sum well inside qint64. Eleven characters are refused even when
    // they are leading zeros, while "0000000005" gives 5.
    if (text.isEmpty() || text.size() > 10)
        return false;
    qint64 v = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
        v = v * 10 + (c.unicode() - u'0');
    }
    // "2147483647" passes this check, and "2147483648" fails it.
    if (v > INT32_MAX)
        return false;
    value = int32_t(v);
    return true;
}

bool AskNumber(QWidget *owner, const QString &caption, int32_t &value)
{
    TNumberInputFrm dlg(owner);
    dlg.setWindowTitle(caption);
    // Setting the text fires textChanged, so OK starts out enabled when the old value is shown.
    dlg.NumEdit->setText(QString::number(value));
    if (ShowModal(&dlg) != 1)
        return false;
    int32_t entered = 0;
    // The text is checked again here, because an enabled OK only proves that the box is not empty.
    if (!NumberInputValue(dlg.NumEdit->text(), entered)) {
        MessageDlg(QStringLiteral("\"%1\" is not a whole number from 0 to 2147483647. The number stays %2.")
                       .arg(dlg.NumEdit->text())
                       .arg(value),
                   TMsgDlgType::mtError, mbOK, owner);
        return false;
    }
    value = entered;
    return true;
}
