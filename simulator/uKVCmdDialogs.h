#pragma once
// The small dialogs of the command list and the run: the 40-command warning
// (TWarningFrm), the new-command picker (TInsertCmdFrm), the command changer
// (TEditFrm) and the speed and pause-time dialog (TSpeedFrm).

#include <QDialog>

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QToolButton;

class TWarningFrm : public QDialog {
    Q_OBJECT
public:
    // programFolder: where "HTML/images/Kivo1.png" is looked for.
    explicit TWarningFrm(const QString &programFolder, QWidget *parent = nullptr);
    QLabel *Pic = nullptr, *Label1 = nullptr, *Label2 = nullptr;
    QCheckBox *CheckBox = nullptr;
    QPushButton *YesBtn = nullptr, *NoBtn = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
};

class TInsertCmdFrm : public QDialog {
    Q_OBJECT
public:
    explicit TInsertCmdFrm(QWidget *parent = nullptr);
    // The chosen code, -1 until a button is pressed.
    int Command = -1;
    QToolButton *MoveFwdBtn = nullptr, *MoveBackBtn = nullptr, *TurnLeftBtn = nullptr, *TurnRightBtn = nullptr,
                *PauseBtn = nullptr;
    QLabel *pic = nullptr;
    void MoveFwdBtnClick(QToolButton *sender);
};

class TEditFrm : public QDialog {
    Q_OBJECT
public:
    explicit TEditFrm(QWidget *parent = nullptr);
    int Command = 0;
    int NewCommand = 0;
    QRadioButton *ForwardRB = nullptr, *BackRB = nullptr, *RightRB = nullptr, *LeftRB = nullptr,
                 *PauseRB = nullptr;
    QPushButton *OKBtn = nullptr, *CancelBtn = nullptr;
    void LoadCaptions();
    void SetCommand(int code);
    void ForwardRBClick(int tag);
};

class TSpeedFrm : public QDialog {
    Q_OBJECT
public:
    explicit TSpeedFrm(QWidget *parent = nullptr);
    QLabel *Label1 = nullptr;
    QDoubleSpinBox *SpeedSE = nullptr;
    QPushButton *OKBtn = nullptr, *SpTBXButton2 = nullptr;
};
