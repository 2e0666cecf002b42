// The dialog that names another picture file for a mat.

#include "editor/uNewImage.h"

#include "common/strings/kv_StrConstants.h"
#include "common/model/uFileUtils.h"
#include "common/dialogs/uSharedDialogs.h"

#include "platform/ui/kivo_ui.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// Builds a one-field dialog for a new mat picture file name: a line edit with a Browse button, and
// an OK/Cancel row below.
TNewImageFrm::TNewImageFrm(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("NewImageFrm"));
    setWindowTitle(rsChangeMatPicture);
    resize(475, 311);
    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(rsMatPictureFile, this), 0, 0, 1, 2);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Button1 = new QPushButton(rsBrowse, this);
    Button1->setObjectName(QStringLiteral("Button1"));
    grid->addWidget(Edit1, 1, 0);
    grid->addWidget(Button1, 1, 1);
    OKBtn = new QPushButton(rsOK, this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    Button2 = new QPushButton(rsCancel, this);
    Button2->setObjectName(QStringLiteral("Button2"));
    QDialogButtonBox *buttons = OkCancelRow(this, OKBtn, Button2);
    // The empty stretching row keeps the field at the top and the buttons at the bottom.
    grid->setRowStretch(2, 1);
    grid->addWidget(buttons, 3, 0, 1, 2);

    // OK stays disabled until the field holds some text, and goes disabled again whenever it is
    // cleared.
    OKBtn->setEnabled(false);
    connect(Edit1, &QLineEdit::textChanged, this, [this](const QString &t) { OKBtn->setEnabled(!t.isEmpty()); });
    connect(Button1, &QPushButton::clicked, this, &TNewImageFrm::Button1Click);
    connect(OKBtn, &QPushButton::clicked, this, [this] { done(1); });
    connect(Button2, &QPushButton::clicked, this, [this] { done(2); });
}

void TNewImageFrm::Button1Click()
{
    // When the browse dialog returns nothing, the field is left as it was. Otherwise only the
    // file-name part is kept, because the mat stores a name in its own folder.
    const QString file = TSharedDialogs::Program().OpenPicDlg.Execute(this);
    if (!file.isEmpty())
        Edit1->setText(BareFileName(file));
}
