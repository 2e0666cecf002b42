/*
 * Builds four small command dialogs: a warning about the command limit, a picker that inserts a
 * command, an editor that changes one and a speed prompt. The picker and editor share one
 * numbering, 0 forward, 1 back, 2 right, 3 left and 4 pause, and leave the chosen code in Command.
 * The warning ends with result 6 or 7; the others use 1 for OK and 2 for cancel.
 */
#include "simulator/uKVCmdDialogs.h"

#include "common/strings/kv_StrConstants.h"
#include "common/model/uFileUtils.h"
#include "platform/ui/kivo_ui.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

TWarningFrm::TWarningFrm(const QString &programFolder, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("WarningFrm"));
    SetPaperLook(this);
    auto *layout = new QGridLayout(this);
    Pic = new QLabel(this);
    const QString picture = FindShippedFile(programFolder, QStringLiteral("HTML/images/Kivo1.png"));
    if (QFile::exists(picture))
        Pic->setPixmap(QPixmap(picture));
    Label1 = new QLabel(rsTheRealKivoCanOnlyHold40Commands, this);
    Label2 = new QLabel(rsDoYouWantToContinue, this);
    CheckBox = new QCheckBox(rsDontAskAgain, this);
    NoBtn = new QPushButton(rsNo, this);
    YesBtn = new QPushButton(rsYes, this);
    // The picture fills column 0 beside the two labels and the check box; the buttons sit in the
    // row below.
    layout->addWidget(Pic, 0, 0, 3, 1);
    layout->addWidget(Label1, 0, 1, 1, 2);
    layout->addWidget(Label2, 1, 1, 1, 2);
    layout->addWidget(CheckBox, 2, 1, 1, 2);
    layout->addWidget(YesBtn, 3, 1);
    layout->addWidget(NoBtn, 3, 2);
    // 6 and 7 are the results the caller reads for Yes and No.
    connect(YesBtn, &QPushButton::clicked, this, [this] { done(6); });
    connect(NoBtn, &QPushButton::clicked, this, [this] { done(7); });
}

void TWarningFrm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Yes takes focus each time the dialog appears.
    YesBtn->setFocus();
}

TInsertCmdFrm::TInsertCmdFrm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("InsertCmdFrm"));
    setWindowFlag(Qt::Tool);
    setWindowTitle(rsInsertANewCommand);
    auto *grid = new QGridLayout(this);
    // The five buttons form a cross around the picture: forward above, turns to either side, back
    // below and pause at the bottom right.
    auto button = [&](const QString &name, const QString &hint, int row, int col) {
        auto *b = new QToolButton(this);
        b->setObjectName(name);
        b->setToolTip(hint);
        b->setIconSize(QSize(32, 32));
        grid->addWidget(b, row, col, Qt::AlignCenter);
        connect(b, &QToolButton::clicked, this, [this, b] { MoveFwdBtnClick(b); });
        return b;
    };
    MoveFwdBtn = button(QStringLiteral("MoveFwdBtn"), rsMoveForward, 0, 1);
    TurnLeftBtn = button(QStringLiteral("TurnLeftBtn"), rsTurnLeft, 1, 0);
    TurnRightBtn = button(QStringLiteral("TurnRightBtn"), rsTurnRight, 1, 2);
    MoveBackBtn = button(QStringLiteral("MoveBackBtn"), rsMoveBack, 2, 1);
    PauseBtn = button(QStringLiteral("PauseBtn"), rsPause, 2, 2);
    pic = new QLabel(this);
    pic->setFixedSize(60, 75);
    grid->addWidget(pic, 1, 1, Qt::AlignCenter);
}

void TInsertCmdFrm::MoveFwdBtnClick(QToolButton *sender)
{
    // Maps the button to its code; any sender other than the four movement buttons counts as
    // pause, 4.
    Command = sender == MoveFwdBtn ? 0 : sender == MoveBackBtn ? 1 : sender == TurnRightBtn ? 2
            : sender == TurnLeftBtn ? 3 : 4;
    done(1);
}

TEditFrm::TEditFrm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("EditFrm"));
    auto *layout = new QVBoxLayout(this);
    auto *group = new QButtonGroup(this);
    // Each radio button's tag is its command code, so ForwardRBClick receives the code directly.
    auto radio = [&](int tag) {
        auto *r = new QRadioButton(this);
        group->addButton(r, tag);
        layout->addWidget(r);
        connect(r, &QRadioButton::clicked, this, [this, tag] { ForwardRBClick(tag); });
        return r;
    };
    ForwardRB = radio(0);
    BackRB = radio(1);
    RightRB = radio(2);
    LeftRB = radio(3);
    PauseRB = radio(4);
    OKBtn = new QPushButton(this);
    CancelBtn = new QPushButton(this);
    layout->addWidget(OkCancelRow(this, OKBtn, CancelBtn));
    connect(OKBtn, &QPushButton::clicked, this, [this] {
        // Command changes only on OK; Cancel leaves the code SetCommand stored.
        Command = NewCommand;
        done(1);
    });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(2); });
    LoadCaptions();
    OKBtn->setEnabled(false);
}

void TEditFrm::LoadCaptions()
{
    setWindowTitle(rsChangeCommand);
    CancelBtn->setText(rsCancel);
    OKBtn->setText(rsOK);
    BackRB->setText(rsMoveBack);
    ForwardRB->setText(rsMoveForward);
    LeftRB->setText(rsTurnLeft);
    PauseRB->setText(rsPause);
    RightRB->setText(rsTurnRight);
}

void TEditFrm::SetCommand(int code)
{
    // Both values start equal so OK stays disabled until another command is picked; a code outside
    // 0 to 4 leaves no button checked.
    Command = code;
    NewCommand = code;
    for (QRadioButton *r : {ForwardRB, BackRB, RightRB, LeftRB, PauseRB})
        r->setChecked(false);
    switch (code) {
    case 0: ForwardRB->setChecked(true); break;
    case 1: BackRB->setChecked(true); break;
    case 2: RightRB->setChecked(true); break;
    case 3: LeftRB->setChecked(true); break;
    case 4: PauseRB->setChecked(true); break;
    default: break;
    }
    OKBtn->setEnabled(false);
}

void TEditFrm::ForwardRBClick(int tag)
{
    NewCommand = tag;
    // After SetCommand(2), picking Back sets 1 and enables OK; picking Right again disables it.
    OKBtn->setEnabled(NewCommand != Command);
}

TSpeedFrm::TSpeedFrm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SpeedFrm"));
    SetPaperLook(this);
    auto *layout = new QGridLayout(this);
    Label1 = new QLabel(this);
    SpeedSE = new QDoubleSpinBox(this);
    // One decimal place, stepping by 0.5.
    SpeedSE->setDecimals(1);
    SpeedSE->setSingleStep(0.5);
    OKBtn = new QPushButton(rsOK, this);
    SpTBXButton2 = new QPushButton(rsCancel, this);
    layout->addWidget(Label1, 0, 0);
    layout->addWidget(SpeedSE, 0, 1);
    layout->addWidget(OkCancelRow(this, OKBtn, SpTBXButton2), 1, 0, 1, 2);
    // Results 1 and 2 match the other command dialogs.
    connect(OKBtn, &QPushButton::clicked, this, [this] { done(1); });
    connect(SpTBXButton2, &QPushButton::clicked, this, [this] { done(2); });
}
