// The rename dialog of a mat and the one-line input box.

#include "editor/uRenameMat.h"

#include "common/strings/kv_StrConstants.h"

#include "platform/ui/kivo_ui.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TNameEdit::TNameEdit(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("NameEdit"));
    setWindowTitle(rsReNameTheSelectedMat);
    resize(326, 145);
    auto *box = new QVBoxLayout(this);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    box->addWidget(Edit1);
    box->addStretch(1);
    OKBtn = new QPushButton(rsOK, this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    CancelBtn = new QPushButton(rsCancel, this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    box->addWidget(OkCancelRow(this, OKBtn, CancelBtn));
    // OK starts disabled. The textChanged connection below enables it once the caller puts a name
    // into Edit1, and disables it again whenever the edit is empty.
    OKBtn->setEnabled(false);
    connect(Edit1, &QLineEdit::textChanged, this, [this](const QString &t) { OKBtn->setEnabled(!t.isEmpty()); });
    // Both buttons pass themselves to OKBtnClick, which closes with 1 for OKBtn and with 2 for
    // anything else.
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(OKBtn); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { OKBtnClick(CancelBtn); });
}

void TNameEdit::OKBtnClick(QPushButton *sender)
{
    done(sender == OKBtn ? 1 : 2);
}

TInputBox::TInputBox(QWidget *owner, const QString &caption, const QString &prompt, const QString &value)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("InputBox"));
    setWindowTitle(caption);
    setMinimumWidth(300);
    auto *box = new QVBoxLayout(this);
    Prompt = new QLabel(this);
    // With plain text the prompt is shown exactly as written and is never read as rich text.
    Prompt->setTextFormat(Qt::PlainText);
    Prompt->setText(prompt);
    Edit = new QLineEdit(value, this);
    Edit->setObjectName(QStringLiteral("Edit"));
    box->addWidget(Prompt);
    box->addWidget(Edit);
    OKBtn = new QPushButton(rsOK, this);
    // OK is the default button, so Enter in the field accepts. Unlike in TNameEdit, OK stays
    // enabled even when the field is empty.
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(rsCancel, this);
    box->addWidget(OkCancelRow(this, OKBtn, CancelBtn));
    connect(OKBtn, &QPushButton::clicked, this, [this] { done(1); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(2); });
}
