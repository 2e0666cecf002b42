// Running the robot: the pose arithmetic over the list box, Go, Stop and
// Home, the cadencer tick, the collision stop, the activity check with the
// score and the reward, the controls around a run and the speed dialogs.

#include "simulator/uKVMain.h"

#include "common/strings/kv_StrConstants.h"
#include "common/dialogs/uEditHome.h"
#include "common/model/uFileUtils.h"
#include "simulator/run/uKVActivityCheck.h"
#include "simulator/uKVCmdDialogs.h"
#include "simulator/uKVListPics.h"
#include "simulator/run/uKVRunTick.h"
#include "platform/media/kivo_media.h"
#include "platform/ui/kivo_ui.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "platform/scene/kivo_cadencer.h"
#include "platform/scene/kivo_scene.h"
#include "platform/scene/kivo_viewer.h"

namespace {
// The reward picture: a click hides it as the timer does. The 3D view is a
// native window that covers every control of the main window laid over it,
// so the picture is a frameless window of its own above the main window
// (kept above it, never taking the keyboard from it), placed over the view.
class TRewardLabel : public QLabel {
public:
    explicit TRewardLabel(TKivoFrm *owner) : QLabel(owner, Qt::ToolTip | Qt::FramelessWindowHint), m_owner(owner)
    {
        setAttribute(Qt::WA_ShowWithoutActivating);
        setFocusPolicy(Qt::NoFocus);
        setContentsMargins(0, 0, 0, 0);
        setMargin(0);
    }

protected:
    void mousePressEvent(QMouseEvent *) override { m_owner->Timer1Timer(); }

private:
    TKivoFrm *m_owner;
};

// Key preview for the command keys: a key press for any control of the
// window (not for a dialog over it) that is a command key becomes the
// navigation button's click and goes no further.
class TCommandKeyFilter : public QObject {
public:
    explicit TCommandKeyFilter(TKivoFrm *owner) : QObject(owner), m_owner(owner) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        if (static_cast<QWidget *>(watched)->window() != m_owner)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        return m_owner->CommandKey(key->key(), key->modifiers());
    }

private:
    TKivoFrm *m_owner;
};
} // namespace

void TKivoFrm::ConnectRunControls()
{
    for (QToolButton *b : {MoveFwdBtn, MoveBackBtn, TurnLeftBtn, TurnRightBtn, PauseBtn})
        connect(b, &QToolButton::clicked, this, [this, b] { MoveFwdBtnClick(b); });
    connect(ClearListBtn, &QToolButton::clicked, this, &TKivoFrm::ClearListBtnClick);
    connect(Execute2btn, &QToolButton::clicked, this, &TKivoFrm::ExecuteBtnClick);
    connect(ExecuteBtn, &QAction::triggered, this, &TKivoFrm::ExecuteBtnClick);
    connect(StopBtn, &QAction::triggered, this, &TKivoFrm::StopBtnClick);
    connect(HomeBtn, &QAction::triggered, this, &TKivoFrm::HomeBtnClick);
    connect(InsertBtn, &QAction::triggered, this, &TKivoFrm::InsertBtnClick);
    connect(EditBtn, &QAction::triggered, this, &TKivoFrm::EditBtnClick);
    connect(DeleteBtn, &QAction::triggered, this, &TKivoFrm::DeleteBtnClick);
    ListPics = LoadListPics(ProgramFolder);
    Listbox->OnDrawItem = [this](QPainter &painter, int index, QRect &rect) { ListboxDrawItem(painter, index, rect); };
    connect(Listbox, &TCommandListbox::lineClicked, this, [this] { ListboxClick(); });
    // A selection made by the keyboard or by the program counts as one made
    // with the mouse.
    // A line selected, by the user or the program, is where the run stands.
    connect(Listbox, &TCommandListbox::currentRowChanged, this, [this](int row) {
        Run.Select(row);
        UpdateLineButtons();
    });
    connect(Steps1, &QAction::triggered, this, [this] {
        // The menu item toggles the toolbar button (its own check follows it).
        Steps1->setChecked(!Steps1->isChecked());
        Steps1Click();
    });
    connect(StepBtn, &QAction::toggled, this, [this](bool on) { Steps1->setChecked(on); });
    connect(SetSpeed1, &QAction::triggered, this, &TKivoFrm::Speed1Click);
    connect(SetPause1, &QAction::triggered, this, &TKivoFrm::Pause1Click);
    connect(SetHome1, &QAction::triggered, this, &TKivoFrm::SetHome1Click);
    if (Cadencer)
        Cadencer->OnProgress = [this](double dt, double) { CadencerProgress(dt); };
    // The window sees the command keys before its controls do, in whatever
    // form the keypad delivers them (digits with Num Lock on, arrows with it
    // off).
    qApp->installEventFilter(new TCommandKeyFilter(this));
    RewardPic = new TRewardLabel(this);
    RewardPic->setObjectName(QStringLiteral("RewardPic"));
    const QString picture = FindShippedFile(ProgramFolder, QStringLiteral("HTML/images/welldone.png"));
    if (QFile::exists(picture)) {
        RewardPic->setPixmap(QPixmap(picture));
        RewardPic->resize(RewardPic->pixmap().size());
    }
    RewardPic->setVisible(false);
}

bool TKivoFrm::Running() const
{
    return Cadencer && Cadencer->Enabled();
}

TRunPose TKivoFrm::PoseAfter(int32_t n) const
{
    return ::PoseAfter(CurrentMat(), n, Listbox->count(), RunPose);
}

void TKivoFrm::ShowPoseAfterCommand(int32_t n)
{
    const TKVMat *mat = CurrentMat();
    if (Running() || !mat || mat->CommandCount() <= n || n < 0)
        return;
    RunPose = PoseAfter(n);
    TVector pos = RunPose.Position;
    int32_t heading = RunPose.Heading;
    ApplyWholeStep(pos, heading, RunPose.Code);
    PlaceRobot(pos, heading);
}

void TKivoFrm::ExecuteBtnClick()
{
    const TKVMat *mat = CurrentMat();
    if (Listbox->count() == 0 || !mat || mat->CommandCount() == 0)
        return;
    Listbox->setCurrentRow(Run.Start(Listbox->count()));
    RunPose = PoseAfter(Run.Counter());
    PlaceRobot(RunPose.Position, RunPose.Heading);
    UpdateCommandStatus();
    StartAnimation();
    EnableControls(false);
    UpdateFileButtons();
}

void TKivoFrm::StartAnimation()
{
    if (Cadencer)
        Cadencer->SetEnabled(true);
}

void TKivoFrm::StopAnimation()
{
    if (Cadencer)
        Cadencer->SetEnabled(false);
}

void TKivoFrm::StopBtnClick()
{
    StopAnimation();
    EnableControls(true);
    UpdateFileButtons();
    Run.Stop();
}

void TKivoFrm::HomeBtnClick()
{
    if (!MatList || MatList->empty())
        return;
    Run.Rewind(Listbox->count());
    const TKVMat *mat = CurrentMat();
    if (!mat)
        return;
    TVector pos;
    int32_t heading = 0;
    StartPose(*mat, pos, heading);
    PlaceRobot(pos, heading);
    HomeBtn->setEnabled(false);
    if (Listbox->count() > 0) {
        Listbox->setCurrentRow(Run.Counter());
        RunPose = PoseAfter(Run.Counter());
    }
}

void TKivoFrm::ResetRun()
{
    if (!MatList || MatList->empty())
        return;
    MouseMode = -1;
    StopAnimation();
    ShowReward(false);
    FillCommandList();
    if (Listbox->count() > 0)
        Listbox->setCurrentRow(0);
    EnableControls(true);
    UpdateFileButtons();
    HomeBtnClick();
    UpdateCommandStatus();
}

void TKivoFrm::CadencerProgress(double deltaTime)
{
    if (!GLViewer || m_closing)
        return;
    const int i = Run.Counter();
    if (i < 0) {
        StopAnimation();
        return;
    }
    const TRunSpeeds speeds{Speed, TurnSpeed, PauseTime};
    const TTickResult r = Run.Tick(RunPose, deltaTime, speeds, Listbox->count());
    if (KivoDC) {
        KivoDC->SetPosition(r.Position.X, KivoDC->Position().y(), r.Position.Z);
        KivoDC->SetTurnAngle(r.Angle);
    }
    if (r.Done) {
        RunPose = PoseAfter(i + 1);
        UpdateCommandStatus();
        if (Run.CommandDone(Listbox->count())) {
            StopAnimation();
            EnableControls(true);
            UpdateFileButtons();
            CheckActivity();
        } else {
            Listbox->setCurrentRow(Run.Counter());
        }
    }
    CheckCollision();
}

void TKivoFrm::CheckCollision()
{
    if (!ExtraDC || !KivoFF || !KivoDC)
        return;
    bool hit = false;
    for (int c = 0; c < ExtraDC->Count() && !hit; ++c)
        hit = RobotOverlaps(*ExtraDC->Child(c));
    if (!hit)
        return;
    if (ObjectHeld) {
        if (HeldObject)
            HeldObject->SetPosition(HeldObjectStart.X, HeldObjectStart.Y, HeldObjectStart.Z);
        if (PickBox)
            PickBox->SetPosition(HeldObjectStart.X, HeldObjectStart.Y, HeldObjectStart.Z);
        return;
    }
    StopAnimation();
    const int sel = Run.Counter();
    TKVMat *mat = CurrentMat();
    if (sel >= 0 && Run.OnLast(Listbox->count()) && mat && mat->CommandCount() > 0) {
        Listbox->RemoveLine(sel);
        mat->DeleteCommand(mat->CommandCount() - 1);
        if (sel - 1 >= 0) {
            Listbox->setCurrentRow(sel - 1);
            RunPose = PoseAfter(sel - 1);
        } else {
            Listbox->setCurrentRow(-1);
        }
        // The program changed: the work is to be saved again.
        SetModified();
        UpdateCaption();
    }
    EnableControls(true);
    UpdateFileButtons();
    UpdateCommandStatus();
}

void TKivoFrm::CheckActivity()
{
    TKVMat *mat = CurrentMat();
    TActivity *activity = mat ? mat->CurrentActivity() : nullptr;
    if (!activity)
        return;
    const TCheckOutcome outcome = ::CheckActivity(mat);
    if (outcome == TCheckOutcome::NotJudged)
        return;
    if (outcome == TCheckOutcome::Succeeded)
        ShowReward(true);
    ApplyCheckOutcome(*activity, outcome);
    if (mat->CompletedCount() >= 1)
        ScoreLabel->setText(QString::asprintf(rsScoreNN.toUtf8().constData(), int(mat->CompletedCount()),
                                              int(mat->ActivityCount())));
    else
        ScoreLabel->setText(QString());
}

void TKivoFrm::ShowReward(bool show)
{
    if (!RewardPic)
        return;
    if (!show) {
        RewardPic->setVisible(false);
        Timer1->stop();
        return;
    }
    QRect viewer = centralWidget() ? centralWidget()->geometry() : rect();
    if (GLViewer && GLViewer->parentWidget())
        viewer = QRect(GLViewer->mapTo(this, QPoint(0, 0)), GLViewer->size());
    const QSize size = RewardPic->pixmap().size();
    const int left = (viewer.left() + viewer.left() + viewer.width() - size.width()) / 2;
    const int top = (viewer.top() + viewer.top() + viewer.height() - size.height()) / 2;
    // The picture is a window of its own: placed on the screen.
    RewardPic->setGeometry(QRect(mapToGlobal(QPoint(left, top)), size));
    RewardPic->raise();
    RewardPic->setVisible(true);
    // Paint the picture now, without running other queued handlers in the
    // middle of the check.
    RewardPic->repaint();
    if (sndWelldone && sndWelldone->isChecked())
        PlayHelpSound(QStringLiteral("welldone.mp3"));
    Timer1->setInterval(1500);
    Timer1->start();
}

void TKivoFrm::HideReward()
{
    ShowReward(false);
}

void TKivoFrm::UpdateCommandStatus()
{
    if (Listbox->count() > 0)
        CommandDP->setWindowTitle(QString::asprintf(rsCommandNOfN.toUtf8().constData(), Run.Counter() + 1,
                                                    Listbox->count()));
    else
        CommandDP->setWindowTitle(rsCommands);
}

void TKivoFrm::EnableControls(bool enable)
{
    const TKVMat *mat = CurrentMat();
    const bool any = mat && mat->CommandCount() > 0;
    const bool selected = Run.Counter() >= 0;
    ClearListBtn->setEnabled(enable && any);
    ExecuteBtn->setEnabled(enable && any);
    Execute2btn->setEnabled(enable && any);
    HomeBtn->setEnabled(enable);
    StopBtn->setEnabled(!enable);
    CommandDP->setEnabled(enable);
    NavDP->setEnabled(enable);
    for (QToolButton *b : {MoveFwdBtn, MoveBackBtn, TurnLeftBtn, TurnRightBtn, PauseBtn})
        b->setEnabled(enable);
    CmdPrintBtn->setEnabled(any);
    DeleteBtn->setEnabled(enable && selected);
    EditBtn->setEnabled(enable && selected);
    InsertBtn->setEnabled(enable && selected);
    UpdateActivityButtons(mat);
}

void TKivoFrm::UpdateActivityButtons(const TKVMat *mat)
{
    if (!mat)
        return;
    NextAct->setEnabled(mat->ActivityIndex < mat->ActivityCount() - 1);
    PrevAct->setEnabled(mat->ActivityIndex >= 0);
    ResetAct->setEnabled(mat->ActivityIndex >= 0);
    sndPlay->setEnabled(!ActivityAudioFile(mat).isEmpty());
    sndPause->setEnabled(false);
    sndStop->setEnabled(false);
}

void TKivoFrm::UpdateFileButtons()
{
    if (Running()) {
        FileSaveBtn->setEnabled(false);
        NewMatBtn->setEnabled(false);
        return;
    }
    NewMatBtn->setEnabled(true);
    FileSaveBtn->setEnabled(FileState == 1 || FileState == 3);
}

void TKivoFrm::Speed1Click()
{
    TSpeedFrm dlg(this);
    dlg.setWindowTitle(rsSetSpeed);
    dlg.Label1->setText(rsSpeed);
    dlg.SpeedSE->setRange(1.0, 10.0);
    dlg.SpeedSE->setSuffix(QString());
    dlg.SpeedSE->setValue(Speed * 0.5);
    if (ShowModal(&dlg) != mrOk)
        return;
    Speed = float(dlg.SpeedSE->value() * 2.0);
    TurnSpeed = 10.0f * Speed;
}

void TKivoFrm::Pause1Click()
{
    TSpeedFrm dlg(this);
    dlg.setWindowTitle(rsSetPauseTime);
    dlg.Label1->setText(rsPauseTime);
    dlg.SpeedSE->setRange(0.0, 5.0);
    dlg.SpeedSE->setSuffix(QStringLiteral(" ") + rsS);
    dlg.SpeedSE->setValue(PauseTime);
    if (ShowModal(&dlg) != mrOk)
        return;
    PauseTime = float(dlg.SpeedSE->value());
}

void TKivoFrm::ApplyStoredRunSettings(double speed, double pauseTime)
{
    // The speed dialog's range is 2..20 units a second, the pause dialog's
    // 0..5 seconds; a finite value outside is raised or lowered into it.
    Speed = ValidRunSetting(speed, 2.0f, 20.0f, 10.0f);
    TurnSpeed = 10.0f * Speed;
    PauseTime = ValidRunSetting(pauseTime, 0.0f, 5.0f, 1.0f);
}

void TKivoFrm::SetHome1Click()
{
    TKVMat *mat = CurrentMat();
    if (!mat || !QFile::exists(mat->PicturePath()))
        return;
    const QImage robot(FindShippedFile(ProgramFolder, QStringLiteral("bitmaps/kivotop.png")));
    TEditHomeFrm dlg(this, mat, mat->ActivityIndex, robot);
    if (dlg.Run() != mrOk)
        return;
    HomeBtnClick();
    SetModified();
    UpdateCaption();
    UpdateFileButtons();
}
