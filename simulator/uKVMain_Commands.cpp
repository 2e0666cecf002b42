// The command list of the main window: the navigation buttons and keys, Insert,
// Edit, Delete and Clear, and the 40-command warning.

#include "simulator/uKVMain.h"

#include "common/strings/kv_StrConstants.h"
#include "simulator/uKVCmdDialogs.h"
#include "simulator/uKVListPics.h"
#include "platform/ui/kivo_ui.h"
#include "common/model/uFileUtils.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>

#include <QAction>
#include <QCheckBox>
#include <QDockWidget>
#include <QToolButton>

#include <memory>

namespace {
constexpr int CommandLimit = 40;
}

int TKivoFrm::ConfirmCommandLimit()
{
    TWarningFrm dlg(ProgramFolder, this);
    const int result = ShowModal(&dlg);
    cmdNoWarning = dlg.CheckBox->isChecked();
    return result;
}

void TKivoFrm::MoveFwdBtnClick(QObject *sender)
{
    // The dialog opens only when the list holds exactly CommandLimit lines and warnings are still
    // on. Because the test is equality, the 41st command asks but the 42nd does not. A delete that
    // brings the list back to 40 makes the next addition ask again.
    if (Listbox->count() == CommandLimit && !cmdNoWarning && ConfirmCommandLimit() == mrNo)
        return;
    TKVMat *mat = CurrentMat();
    if (!mat)
        return;
    // The sender chooses the command. Any sender that is not one of the four move buttons,
    // PauseBtn included, gives ccPause. CommandKey passes its key's button here as the sender.
    const TCommandCode code = sender == TurnLeftBtn ? ccTurnLeft : sender == TurnRightBtn ? ccTurnRight
                            : sender == MoveFwdBtn ? ccMoveForward : sender == MoveBackBtn ? ccMoveBack : ccPause;
    auto command = std::make_unique<TKVCommand>(code);
    // The list line and the mat's command are appended together, so row i of Listbox stays command
    // i of the mat. Edit and Delete use one index for both.
    Listbox->AddLine(code);
    mat->AddCommand(std::move(command));
    Listbox->setCurrentRow(Listbox->count() - 1);
    // Run.Counter() serves as the selected line here, as in the other handlers, and RunPose is
    // recomputed for it after the new last row is selected.
    RunPose = PoseAfter(Run.Counter());
    // In step mode the new command starts to run at once, animated, with the controls disabled.
    if (StepBtn->isChecked()) {
        Run.StartCommand();
        StartAnimation();
        EnableControls(false);
    } else {
        EnableControls(true);
    }
    SetModified();
    UpdateCaption();
    UpdateFileButtons();
    UpdateCommandStatus();
}

void TKivoFrm::InsertBtnClick()
{
    TInsertCmdFrm dlg(this);
    // The same button pictures as the navigation panel, the robot in the middle.
    for (QToolButton *b : {dlg.MoveFwdBtn, dlg.MoveBackBtn, dlg.TurnLeftBtn, dlg.TurnRightBtn, dlg.PauseBtn})
        b->setIcon(ButtonIcon(b->objectName()));
    // The robot picture is optional. A missing file gives a null pixmap, and the label is then
    // left as the dialog made it.
    const QPixmap robot(FindShippedFile(ProgramFolder, QStringLiteral("bitmaps/kivotop.png")));
    if (!robot.isNull())
        dlg.pic->setPixmap(robot.scaled(dlg.pic->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    // Only OK inserts. InsertCommand ignores a negative dlg.Command.
    if (ShowModal(&dlg) == mrOk)
        InsertCommand(dlg.Command);
}

void TKivoFrm::InsertCommand(int code)
{
    // The limit check comes before the selection check, so it can ask even when nothing is
    // selected.
    if (Listbox->count() == CommandLimit && !cmdNoWarning && ConfirmCommandLimit() == mrNo)
        return;
    const int sel = Run.Counter();
    TKVMat *mat = CurrentMat();
    // Nothing happens without a selected line, a current mat or a valid code.
    if (sel < 0 || !mat || code < 0)
        return;
    auto command = std::make_unique<TKVCommand>(TCommandCode(code));
    if (sel == Listbox->count() - 1) {
        Listbox->AddLine(command->Code);
        mat->AddCommand(std::move(command));
        Listbox->setCurrentRow(Listbox->count() - 1);
    } else {
        Listbox->InsertLine(sel + 1, command->Code);
        mat->InsertCommand(std::move(command), sel + 1);
        Listbox->setCurrentRow(sel);
    }
    RunPose = PoseAfter(Run.Counter());
    EnableControls(true);
    SetModified();
    UpdateCaption();
    UpdateFileButtons();
    UpdateCommandStatus();
}

void TKivoFrm::EditBtnClick()
{
    // The selection must also lie within the mat's commands, since the same index is used on the
    // mat and on the list.
    const int sel = Run.Counter();
    TKVMat *mat = CurrentMat();
    if (sel < 0 || !mat || sel >= mat->CommandCount())
        return;
    TKVCommand *command = mat->GetCommand(sel);
    TEditFrm dlg(this);
    dlg.SetCommand(command->Code);
    if (ShowModal(&dlg) != mrOk)
        return;
    // The command is changed in place. It stays the same object in the mat, and only its code and
    // its list line change.
    command->Code = TCommandCode(dlg.Command);
    Listbox->SetLine(sel, command->Code);
    RunPose = PoseAfter(sel);
    SetModified();
    UpdateCaption();
    UpdateFileButtons();
    UpdateCommandStatus();
}

void TKivoFrm::DeleteBtnClick()
{
    const int sel = Run.Counter();
    TKVMat *mat = CurrentMat();
    if (sel < 0 || !mat || sel >= mat->CommandCount())
        return;
    // The question shows the string constant followed by the text of the line to be deleted.
    if (MessageDlg(rsDeleteCommand + Listbox->Text(sel), TMsgDlgType::mtConfirmation, mbYesNo, this) != mrYes)
        return;
    // The line and the command are removed at the same index, which keeps the list and the mat
    // aligned.
    Listbox->RemoveLine(sel);
    mat->DeleteCommand(sel);
    const int next = sel > 0 ? sel - 1 : 0;
    if (next < Listbox->count()) {
        Listbox->setCurrentRow(next);
        RunPose = PoseAfter(next);
    } else {
        Listbox->setCurrentRow(-1);
    }
    EnableControls(true);
    SetModified();
    UpdateCaption();
    UpdateFileButtons();
    UpdateCommandStatus();
}

void TKivoFrm::ClearListBtnClick()
{
    if (MessageDlg(rsDeleteAllCommandsInTheList, TMsgDlgType::mtConfirmation, mbYesNo, this) == mrYes)
        ClearCommands();
}

void TKivoFrm::ClearCommands()
{
    // With no current mat, only the list is emptied.
    if (TKVMat *mat = CurrentMat())
        mat->ClearCommands();
    Listbox->clear();
    ClearListBtn->setEnabled(false);
    ExecuteBtn->setEnabled(false);
    Execute2btn->setEnabled(false);
    StopAnimation();
    SetModified();
    EnableControls(true);
    UpdateCaption();
    UpdateFileButtons();
    // HomeBtnClick runs after the list is empty, so the robot is sent home with no commands left.
    HomeBtnClick();
    UpdateCommandStatus();
    UpdateScoreLabel();
}

void TKivoFrm::ListboxClick()
{
    const int sel = Run.Counter();
    if (StepBtn->isChecked() && sel >= 0)
        ShowPoseAfterCommand(sel);
    // Home is usable only while a line is selected.
    HomeBtn->setEnabled(sel >= 0);
    UpdateLineButtons();
    UpdateCommandStatus();
}

void TKivoFrm::UpdateLineButtons()
{
    // Edit, Delete and Insert act on the selected line; during a run the
    // command panel is disabled and so are they.
    const bool enable = CommandDP->isEnabled() && Run.Counter() >= 0;
    for (QAction *a : {EditBtn, DeleteBtn, InsertBtn})
        a->setEnabled(enable);
}

void TKivoFrm::ListboxDrawItem(QPainter &painter, int index, QRect &rect)
{
    DrawCommandLine(painter, ListPics, Listbox->Text(index), rect);
}

void TKivoFrm::Steps1Click()
{
    StepBtn->setChecked(!StepBtn->isChecked());
}

QToolButton *TKivoFrm::CommandKeyButton(int key, Qt::KeyboardModifiers modifiers) const
{
    // The Pause key works with any modifiers. The other keys need the keypad modifier, so main-row
    // digits and ordinary arrow keys add no command.
    if (key == Qt::Key_Pause)
        return PauseBtn;
    if (!(modifiers & Qt::KeypadModifier))
        return nullptr;
    // A keypad key is a digit with Num Lock on and an arrow with it off.
    switch (key) {
    case Qt::Key_8:
    case Qt::Key_Up: return MoveFwdBtn;
    case Qt::Key_2:
    case Qt::Key_Down: return MoveBackBtn;
    case Qt::Key_6:
    case Qt::Key_Right: return TurnRightBtn;
    case Qt::Key_4:
    case Qt::Key_Left: return TurnLeftBtn;
    default: return nullptr;
    }
}

bool TKivoFrm::CommandKey(int key, Qt::KeyboardModifiers modifiers)
{
    QToolButton *button = CommandKeyButton(key, modifiers);
    if (!button)
        return false;
    if (NavDP->isEnabled() && button->isEnabled())
        MoveFwdBtnClick(button);
    // Any mapped key returns true, even when its button or the navigation panel is disabled, so
    // the key counts as handled though no command is added.
    return true;
}
