#pragma once
// The one-number dialog: a whole number that is not negative (the answer of
// a sum activity, the number of a square). Only digits and Backspace reach
// the edit box; pasted text keeps its digits only. OK is enabled exactly
// while the box holds text.
//
// The caller sets the caption and NumEdit's text, shows it modally and on
// OK (1) reads the number with NumberInputValue. The dialog opens with the
// text selected, so that typing replaces it.

#include <QDialog>
#include <cstdint>

class QLineEdit;
class QToolButton;

class TNumberInputFrm : public QDialog {
    Q_OBJECT
public:
    explicit TNumberInputFrm(QWidget *owner = nullptr);

    QLineEdit *NumEdit = nullptr;
    QToolButton *btnOK = nullptr;
    QToolButton *btnCancel = nullptr;

    void reject() override { done(2); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The number starts selected, so that the first digit typed replaces it.
    void showEvent(QShowEvent *event) override;

private:
    void btnOKClick();
    void UpdateOK();
};

// The text as a number 0 .. 2147483647; False for anything else (empty,
// other characters than digits, too large).
bool NumberInputValue(const QString &text, int32_t &value);

// Asks for a number with that caption, starting from value. True and the
// new number after OK; False after Cancel, or when the text entered is no
// such number (that is reported and value stays as it was).
bool AskNumber(QWidget *owner, const QString &caption, int32_t &value);
