/*
 * Asks for a name in a line edit with OK and Cancel. OK stays disabled while the edit is empty,
 * and the dialog ends with result 1 for OK and 2 for Cancel. The Enter key is swallowed, so a name
 * is confirmed only by clicking OK.
 */
#include "simulator/uPrintName.h"

#include "common/strings/kv_StrConstants.h"

#include "platform/ui/kivo_ui.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TNameFrm::TNameFrm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("NameFrm"));
    setWindowTitle(rsEnterYourName);
    auto *layout = new QVBoxLayout(this);
    NameEdit = new QLineEdit(this);
    NameEdit->setObjectName(QStringLiteral("NameEdit"));
    NameEdit->setMinimumWidth(260);
    layout->addWidget(NameEdit);
    OKBtn = new QPushButton(rsOK, this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    CancelBtn = new QPushButton(rsCancel, this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    // Neither button is a default one, so Enter pressed in the edit presses neither of them.
    for (QPushButton *b : {OKBtn, CancelBtn}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    layout->addWidget(OkCancelRow(this, OKBtn, CancelBtn));
    // Starts disabled because the empty edit has not sent textChanged yet.
    OKBtn->setEnabled(false);
    connect(NameEdit, &QLineEdit::textChanged, this, &TNameFrm::NameEditChange);
    connect(OKBtn, &QPushButton::clicked, this, [this] { done(1); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(2); });
}

void TNameFrm::NameEditChange()
{
    OKBtn->setEnabled(!NameEdit->text().isEmpty());
}

void TNameFrm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
