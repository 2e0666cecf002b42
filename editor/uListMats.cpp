/*
 * Builds the import dialog: a list of mats on the left and a vertical OK/Cancel column on the
 * right. The caller fills MatListbox and reads it after the dialog closes with 1 (import selected)
 * or 2 (cancel).
 */
#include "editor/uListMats.h"

#include "common/strings/kv_StrConstants.h"
#include "common/program/uButtonImages.h"
#include "platform/ui/kivo_ui.h"

#include <QDialogButtonBox>
#include <QBoxLayout>
#include <QListWidget>
#include <QPushButton>

TImportFrm::TImportFrm(QWidget *parent, const QString &programFolder) : QDialog(parent)
{
    setObjectName(QStringLiteral("ImportFrm"));
    setWindowTitle(rsImportFrm);
    resize(485, 322);
    // Button icons are looked up by name from the images found under the program folder.
    const TButtonImages images(programFolder);
    auto *box = new QHBoxLayout(this);
    MatListbox = new QListWidget(this);
    MatListbox->setObjectName(QStringLiteral("MatListbox"));
    // Stretch 1 lets the list take all the spare width as the dialog grows.
    box->addWidget(MatListbox, 1);
    auto *buttons = new QVBoxLayout;
    btnOK = new QPushButton(rsImportSelected, this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setIcon(images.Icon(QStringLiteral("TImportFrm.btnOK")));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(rsCancel, this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setIcon(images.Icon(QStringLiteral("TImportFrm.btnCancel")));
    QDialogButtonBox *row = OkCancelRow(this, btnOK, btnCancel);
    row->setOrientation(Qt::Vertical);
    buttons->addWidget(row);
    buttons->addStretch(1);
    box->addLayout(buttons);
    // done(1) and done(2) set the result codes the caller tests.
    connect(btnOK, &QPushButton::clicked, this, [this] { done(1); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(2); });
}
