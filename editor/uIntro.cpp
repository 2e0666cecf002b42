/*
 * Builds the start-up prompt as a frameless paper-look dialog: a bold question, two exclusive
 * choices (picture mat with id 0, collage mat with id 1), a "don't ask again" box and Yes/No
 * buttons. Both buttons go through ButtonClick, which ends the dialog. The caller reads MatItem
 * and NoShowChk once it returns.
 */
#include "editor/uIntro.h"

#include "common/strings/kv_StrConstants.h"
#include "common/program/uButtonImages.h"
#include "platform/ui/kivo_ui.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

TIntroFrm::TIntroFrm(QWidget *parent, const QString &programFolder) : QDialog(parent)
{
    setObjectName(QStringLiteral("IntroFrm"));
    // Paper (white in the light skins) and without a title.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    SetPaperLook(this);
    resize(356, 234);

    const TButtonImages images(programFolder);
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(18, 18, 18, 14);
    Label1 = new QLabel(rsWouldYouLikeToAddANewMat, this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont f = Label1->font();
    // The question is 1.3 times the dialog's font, e.g. 9 pt becomes 11.7 pt.
    f.setPointSizeF(f.pointSizeF() * 1.3);
    f.setBold(true);
    Label1->setFont(f);
    box->addWidget(Label1);

    auto *group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("MatRG"));
    auto *gl = new QVBoxLayout(group);
    // The group box only frames the radio buttons. The ids given here are what MatItem returns.
    MatRG = new QButtonGroup(this);
    PictureItem = new QRadioButton(rsNewPictureMat, group);
    CollageItem = new QRadioButton(rsNewCollageMat, group);
    MatRG->addButton(PictureItem, 0);
    MatRG->addButton(CollageItem, 1);
    // Checked at the start, so MatItem gives 0 until the collage item is chosen.
    PictureItem->setChecked(true);
    gl->addWidget(PictureItem);
    gl->addWidget(CollageItem);
    box->addWidget(group);

    NoShowChk = new QCheckBox(rsDontAskMeAgain, this);
    NoShowChk->setObjectName(QStringLiteral("NoShowChk"));
    box->addWidget(NoShowChk);
    box->addStretch(1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    OKBtn = new QPushButton(rsYes, this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setIcon(images.Icon(QStringLiteral("TIntroFrm.OKBtn")));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(rsNo, this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setIcon(images.Icon(QStringLiteral("TIntroFrm.CancelBtn")));
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    box->addLayout(buttons);
    connect(OKBtn, &QPushButton::clicked, this, [this] { ButtonClick(OKBtn); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { ButtonClick(CancelBtn); });
}

int TIntroFrm::MatItem() const
{
    return MatRG->checkedId();
}

void TIntroFrm::ButtonClick(QPushButton *sender)
{
    // Yes ends with 1 and No with 2. Escape goes through QDialog's reject instead and ends with 0.
    done(sender == OKBtn ? 1 : 2);
}
