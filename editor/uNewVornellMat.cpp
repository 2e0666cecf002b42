// The dialog of a new mat of the maker's own collection.

#include "editor/uNewVornellMat.h"

#include "common/strings/kv_StrConstants.h"
#include "common/model/uFileUtils.h"
#include "common/dialogs/uSharedDialogs.h"

#include "platform/ui/kivo_ui.h"

#include <QDialogButtonBox>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

// Builds the new-mat dialog: the mat type radio buttons, the name and picture file fields, and the
// column and row spin boxes. OK is enabled only once a type, a name and a file are given.
TNewVornellMatFrm::TNewVornellMatFrm(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("NewVornellMatFrm"));
    setWindowTitle(rsNewVornellMatFrm);
    setSizeGripEnabled(true);
    resize(546, 285);

    auto *grid = new QGridLayout(this);
    MatTypeRG = new QGroupBox(rsMatTypeRG, this);
    MatTypeRG->setObjectName(QStringLiteral("MatTypeRG"));
    auto *types = new QHBoxLayout(MatTypeRG);
    MatTypeButtons = new QButtonGroup(this);
    // The button ids follow the order the buttons are listed: 0 basic, 1 photo, 2 map. NewMakerMat
    // turns ids 1 and 2 into extra mats.
    int id = 0;
    for (const QString &text : {rsBasicRQXMat, rsPhotoMat, rsMapMat}) {
        auto *b = new QRadioButton(text, MatTypeRG);
        b->setObjectName(QStringLiteral("MatType%1").arg(id));
        types->addWidget(b);
        MatTypeButtons->addButton(b, id++);
    }
    grid->addWidget(MatTypeRG, 0, 0, 1, 4);

    MatEdit = new QLineEdit(this);
    MatEdit->setObjectName(QStringLiteral("MatEdit"));
    grid->addWidget(new QLabel(rsMatName, this), 1, 0);
    grid->addWidget(MatEdit, 1, 1, 1, 3);
    FileEdit = new QLineEdit(this);
    FileEdit->setObjectName(QStringLiteral("FileEdit"));
    Button1 = new QPushButton(rsBrowse, this);
    Button1->setObjectName(QStringLiteral("Button1"));
    grid->addWidget(new QLabel(rsMatPictureFile, this), 2, 0);
    grid->addWidget(FileEdit, 2, 1, 1, 2);
    grid->addWidget(Button1, 2, 3);

    // Both spin boxes allow 2 to 10 squares and start at 5. A 5 x 5 board matches a built-in
    // camera view.
    auto spin = [this](const QString &name) {
        auto *s = new QSpinBox(this);
        s->setObjectName(name);
        s->setRange(2, 10);
        s->setValue(5);
        return s;
    };
    XSqSE = spin(QStringLiteral("XSqSE"));
    YSqSE = spin(QStringLiteral("YSqSE"));
    grid->addWidget(new QLabel(rsXSquaresCap, this), 3, 0);
    grid->addWidget(XSqSE, 3, 1);
    grid->addWidget(new QLabel(rsYSquaresCap, this), 4, 0);
    grid->addWidget(YSqSE, 4, 1);

    OKBtn = new QPushButton(rsOK, this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    Button2 = new QPushButton(rsCancel, this);
    Button2->setObjectName(QStringLiteral("Button2"));
    grid->addWidget(OkCancelRow(this, OKBtn, Button2), 5, 0, 1, 4);
    grid->setRowStretch(5, 1);

    // No type is checked at first, so OK waits for UpdateOK to see all three fields filled.
    OKBtn->setEnabled(false);
    connect(MatEdit, &QLineEdit::textChanged, this, &TNewVornellMatFrm::UpdateOK);
    connect(FileEdit, &QLineEdit::textChanged, this, &TNewVornellMatFrm::UpdateOK);
    // A type click counts as a change too, because choosing the type can be the last step.
    connect(MatTypeButtons, &QButtonGroup::idClicked, this, &TNewVornellMatFrm::UpdateOK);
    connect(Button1, &QPushButton::clicked, this, &TNewVornellMatFrm::Button1Click);
    connect(OKBtn, &QPushButton::clicked, this, [this] { done(1); });
    connect(Button2, &QPushButton::clicked, this, [this] { done(2); });
}

int TNewVornellMatFrm::MatType() const
{
    // checkedId gives -1 while no type button is checked.
    return MatTypeButtons->checkedId();
}

void TNewVornellMatFrm::UpdateOK()
{
    // Example: a name and a file with no type chosen (-1) keeps OK disabled; choosing photo (1)
    // enables it.
    OKBtn->setEnabled(!MatEdit->text().isEmpty() && !FileEdit->text().isEmpty() && MatType() >= 0);
}

void TNewVornellMatFrm::Button1Click()
{
    // When the browse dialog returns nothing, the field is kept. Otherwise only the file-name part
    // is stored, so the picture must sit in the program's mat folder.
    const QString file = TSharedDialogs::Program().OpenPicDlg.Execute(this);
    if (!file.isEmpty())
        FileEdit->setText(BareFileName(file));
}
