// The activity list of the editor's window: showing an activity (its text,
// targets, markers, the robot on its start square, its audio), new, edit,
// delete and reorder, the activity's start square, and the spoken
// instructions of the selected activity and of the selected mat.

#include "editor/uKVEditMain.h"
#include "common/program/uNamedControls.h"

#include "common/strings/kv_StrConstants.h"
#include "platform/media/kivo_media.h"
#include "platform/base/kivo_resample.h"
#include "platform/scene/kivo_scene.h"
#include "platform/scene/kivo_viewer.h"
#include "platform/ui/kivo_ui.h"
#include "editor/uActivityAudio.h"
#include "editor/uDialogIcons.h"
#include "editor/uEditActivity.h"
#include "common/dialogs/uEditHome.h"
#include "common/model/uFileUtils.h"
#include "editor/uSoundRecord.h"

#include <tuple>
#include <QAction>
#include <QBoxLayout>
#include <QDockWidget>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QToolBar>
#include <QToolButton>

// Builds the sound items of the activity and mat sound menus and the label for the activity's
// audio; it uses Sound1Menu, MatSoundMenu, ActTB, MatTB, Sound1, MatSound, NewActBtn and TaskDP,
// so those must exist before it runs.
void TKVEditFrm::CreateActivityControls()
{
    SetDialogIconFolder(ProgramFolder);
    // Each action gets its name through NamedAction, so the routines can find it by that name,
    // then its text, and is appended to the given menu.
    auto item = [&](QMenu *menu, const QString &name, const QString &text) {
        QAction *a = NamedAction(this, name);
        a->setText(text);
        menu->addAction(a);
        return a;
    };
    AddSoundFile = item(Sound1Menu, QStringLiteral("AddSoundFile"), rsAddAPreRecordedSoundFile);
    RecordSound = item(Sound1Menu, QStringLiteral("RecordSound"), rsRecordYourOwnInstructions);
    PlaySound = item(Sound1Menu, QStringLiteral("PlaySound"), rsPlayAudioInstructions);
    DeleteAudio = item(Sound1Menu, QStringLiteral("DeleteAudio"), rsRemoveAudioFile);
    MatAddSoundfile = item(MatSoundMenu, QStringLiteral("MatAddSoundfile"), rsAddAPreRecordedSoundFile);
    MatRecordSound = item(MatSoundMenu, QStringLiteral("MatRecordSound"), rsRecordYourOwnInstructions);
    MatPlaySound = item(MatSoundMenu, QStringLiteral("MatPlaySound"), rsPlayAudioInstructions);
    MatDeleteSound = item(MatSoundMenu, QStringLiteral("MatDeleteSound"), rsRemoveAudioFile);
    // InstantPopup makes a press on Sound1 or MatSound open its menu at once. When the toolbar
    // gives no tool button for the action, the cast yields null and the button is left as it is.
    for (auto [tb, action] : {std::pair{ActTB, Sound1}, std::pair{MatTB, MatSound}})
        if (auto *b = qobject_cast<QToolButton *>(tb->widgetForAction(action)))
            b->setPopupMode(QToolButton::InstantPopup);
    NewActBtn->setText(QStringLiteral("New activity"));

    // The file name of the shown activity's audio, under its targets.
    SoundLabel = new QLabel(TaskDP->widget());
    // The sound's file name comes from the mat list: plain text.
    SoundLabel->setTextFormat(Qt::PlainText);
    SoundLabel->setObjectName(QStringLiteral("SoundLabel"));
    // The label is placed only under a box layout; with any other layout it stays a child of the
    // panel's widget without a place in a layout.
    if (auto *box = qobject_cast<QBoxLayout *>(TaskDP->widget()->layout()))
        box->addWidget(SoundLabel);
}

// Needs the controls from CreateActivityControls. The four actions share NewActBtnClick, which
// chooses its work by the sender it is given; both move actions share ActMoveUpClick in the same
// way.
void TKVEditFrm::ConnectActivityControls()
{
    for (QAction *a : {NewActBtn, NewAct1, ActEdit, ActHomeBtn})
        connect(a, &QAction::triggered, this, [this, a] { NewActBtnClick(a); });
    connect(DeleteActBtn, &QAction::triggered, this, &TKVEditFrm::DeleteActBtnClick);
    connect(ActMoveUp, &QAction::triggered, this, [this] { ActMoveUpClick(ActMoveUp); });
    connect(ActMoveDn, &QAction::triggered, this, [this] { ActMoveUpClick(ActMoveDn); });
    // A row chosen by mouse or key runs the selection once; a click on the
    // row already selected runs it too (it stops the audio that plays).
    connect(ActivityLB, &QListWidget::currentRowChanged, this, [this] { ActivityLBClick(); });
    connect(ActivityLB, &QListWidget::itemClicked, this, [this] {
        // m_activityPressRow holds the row that was selected when the mouse was pressed. Equal
        // rows mean the click was on the row already selected, where currentRowChanged did not
        // fire. A click that changed the row fails this test, so ActivityLBClick runs only once
        // for it.
        if (ActivityLB->currentRow() == m_activityPressRow)
            ActivityLBClick();
    });
    // The viewport receives the presses on the rows, so the filter must watch it and not the list
    // itself.
    ActivityLB->viewport()->installEventFilter(this);
    // The enabled states of the sound items are worked out each time the menu opens, from the
    // activity selected at that moment.
    connect(Sound1Menu, &QMenu::aboutToShow, this, &TKVEditFrm::Sound1Click);
    connect(AddSoundFile, &QAction::triggered, this, &TKVEditFrm::AddSoundFileClick);
    connect(RecordSound, &QAction::triggered, this, &TKVEditFrm::RecordSoundFileClick);
    connect(PlaySound, &QAction::triggered, this, &TKVEditFrm::PlaySoundClick);
    connect(DeleteAudio, &QAction::triggered, this, &TKVEditFrm::DeleteAudioClick);
    connect(MatSoundMenu, &QMenu::aboutToShow, this, &TKVEditFrm::MatSoundClick);
    connect(MatAddSoundfile, &QAction::triggered, this, &TKVEditFrm::MatAddSoundfileClick);
    connect(MatRecordSound, &QAction::triggered, this, &TKVEditFrm::MatRecordSoundClick);
    connect(MatPlaySound, &QAction::triggered, this, &TKVEditFrm::MatPlaySoundClick);
    connect(MatDeleteSound, &QAction::triggered, this, &TKVEditFrm::MatDeleteSoundClick);
}

// Row 0 is "none" (the mat itself), so editing, deleting, the start square and sound need row 1 or
// more. With 3 activities (count 4, last 3), row 1 can only move down, row 3 only up and row 2
// both ways. With no row (-1), only New is enabled.
void TKVEditFrm::UpdateActivityButtons()
{
    const bool selected = SelectedMat() != nullptr;
    const int r = ActivityLB->currentRow();
    const int last = ActivityLB->count() - 1;
    SetCommandEnabled(NewActBtn, selected);
    SetCommandEnabled(NewAct1, selected);
    const bool edit = selected && r >= 1;
    for (QAction *a : {ActEdit, DeleteActBtn, ActHomeBtn, Sound1})
        SetCommandEnabled(a, edit);
    SetCommandEnabled(ActMoveUp, selected && r > 1);
    SetCommandEnabled(ActMoveDn, selected && r > 0 && r < last);
}

// One player is kept for the window's life and shared by the dialogs and the play routines;
// ActivityLBClick closes it only when it exists, so stopping never creates one.
TMediaPlayer *TKVEditFrm::MediaPlayer()
{
    if (!m_mediaPlayer)
        m_mediaPlayer = CreateMediaPlayer();
    return m_mediaPlayer.get();
}

QImage TKVEditFrm::RobotPicture() const
{
    // The picture is read from disk again on each call.
    return LoadPicture(FindShippedFile(ProgramFolder, QStringLiteral("bitmaps/kivotop.png")));
}

QString TKVEditFrm::MatAudioFolder(const TKVMat *mat)
{
    // A null mat gives the folder of the built-in kind.
    return AudioFolderOfKind(mat ? mat->Kind : mkBuiltIn);
}

// ---------------------------------------------------------------- the list

void TKVEditFrm::FillActivityList(TKVMat *mat)
{
    // With signals blocked, neither clearing nor selecting a row runs ActivityLBClick.
    const QSignalBlocker block(ActivityLB);
    ActivityLB->clear();
    if (!mat)
        return;
    ActivityLB->addItem(QStringLiteral("none"));
    for (int i = 0; i < mat->ActivityCount(); ++i)
        ActivityLB->addItem(QString::asprintf("Activity %d", i + 1));
    // Row = ActivityIndex + 1, so -1 selects "none". An index of 5 on a mat with 2 activities is
    // clamped to row 2. "none" is always added first, so the upper bound is at least 0.
    ActivityLB->setCurrentRow(std::clamp(mat->ActivityIndex + 1, 0, ActivityLB->count() - 1));
}

// Three cases: an index of 0 or more shows that activity, -1 shows the mat itself, and any lower
// index only clears the panel.
void TKVEditFrm::ShowActivity(TKVMat *mat, int index)
{
    if (!mat)
        return;
    if (index >= 0) {
        // The index is stored before the lookup; when GetActivity gives none, the routine returns
        // here, before the frame request.
        mat->ActivityIndex = index;
        const TActivity *a = mat->GetActivity(index);
        if (!a)
            return;
        ShowAxes->setChecked(a->ShowAxes);
        ActivityMemo->setPlainText(a->Text);
        TaskListbox->clear();
        QStringList rows;
        for (const auto &sq : a->Squares)
            rows << TActivityDlg::RowText(sq->Action, sq->Col, sq->Row);
        TaskListbox->addItems(rows);
        // The markers in the scene, through the board's marker routine.
        BuildMarkers(mat, a);
        // The marker group is shown only when BuildMarkers left at least one marker in it.
        MarkerDC->SetVisible(MarkerDC->Count() > 0);
        if (AxisLabels)
            AxisLabels->SetVisible(ShowAxes->isChecked());
        PlaceRobot(a->HomePos, a->Heading);
        SoundLabel->setText(QFileInfo(a->AudioPath()).fileName());
    } else if (index == -1) {
        // The mat itself has no markers; the robot goes to the mat's own start square and heading.
        MarkerDC->DeleteChildren();
        MarkerDC->SetVisible(false);
        PlaceRobot(mat->HomePos, mat->Heading);
        TaskListbox->clear();
        ActivityMemo->setPlainText(rsMatWithNoActivities);
        mat->ActivityIndex = -1;
        ShowAxes->setChecked(mat->ShowAxes);
        if (AxisLabels)
            AxisLabels->SetVisible(ShowAxes->isChecked());
        SoundLabel->clear();
    } else {
        // Below -1 the text, targets, markers and sound label are cleared, while the robot and
        // ActivityIndex stay as they were.
        ActivityMemo->clear();
        TaskListbox->clear();
        MarkerDC->DeleteChildren();
        SoundLabel->clear();
    }
    // This one frame request serves all three cases.
    if (GLViewer)
        GLViewer->RequestFrame();
}

void TKVEditFrm::ActivityLBClick()
{
    TKVMat *mat = SelectedMat();
    if (!mat)
        return;
    // Row r stands for activity r - 1. With no row, currentRow is -1, which gives -2 and fails the
    // test below.
    const int a = ActivityLB->currentRow() - 1;
    // Only a different activity is shown again and its placed objects rebuilt; the same row just
    // refreshes the buttons. For example, clicking row 2 while ActivityIndex is 1 gives 1 and
    // rebuilds nothing.
    if (a >= -1 && a != mat->ActivityIndex) {
        mat->ActivityIndex = a;
        ShowActivity(mat, a);
        // The placed objects are those of the new current activity.
        BuildSceneObjects(mat);
        UpdateButtons();
    } else {
        UpdateButtons();
    }
    // Any audio playing stops on every selection, including a click on the row already selected.
    if (m_mediaPlayer)
        m_mediaPlayer->Close();
}

// Selects the row without running ActivityLBClick; callers show the activity themselves.
void TKVEditFrm::SelectActivityRow(int row)
{
    {
        const QSignalBlocker block(ActivityLB);
        ActivityLB->setCurrentRow(row);
    }
    UpdateActivityButtons();
}

void TKVEditFrm::NewActBtnClick(QAction *sender)
{
    TKVMat *mat = SelectedMat();
    if (!mat)
        return;
    // A sender other than these four does nothing.
    if (sender == NewActBtn || sender == NewAct1)
        NewActivity(mat);
    else if (sender == ActEdit)
        EditActivity(mat);
    else if (sender == ActHomeBtn)
        SetActivityHome(mat);
}

void TKVEditFrm::NewActivity(TKVMat *mat)
{
    // Without the mat's picture file no dialog opens and nothing is said.
    if (!mat || !QFileInfo(mat->PicturePath()).isFile())
        return;
    TNewTaskFrm dlg(this, RobotPicture());
    dlg.SetMatKind(mat->Kind);
    dlg.MediaPlayer = MediaPlayer();
    // When the dialog cannot be prepared for the mat, its own error is shown and the mat is left
    // unchanged.
    if (!dlg.SetupForMat(mat->PicturePath(), mat)) {
        MessageDlg(dlg.LoadError(), TMsgDlgType::mtError, mbOK, this);
        return;
    }
    dlg.setWindowTitle(rsCreateANewActivity);
    if (ShowModal(&dlg) != mrOk)
        return;
    dlg.BuildActivity(mat);
    // ActivityIndex points at the last activity, so FillActivityList selects its row.
    // SelectActivityRow then selects the last row again without signals, and ShowActivity shows
    // that activity.
    mat->ActivityIndex = mat->ActivityCount() - 1;
    FillActivityList(mat);
    BuildSceneObjects(mat);
    SelectActivityRow(ActivityLB->count() - 1);
    ShowActivity(mat, ActivityLB->currentRow() - 1);
    MarkModified();
}

void TKVEditFrm::EditActivity(TKVMat *mat)
{
    const int a = ActivityLB->currentRow() - 1;
    if (!mat || a < 0 || !mat->GetActivity(a))
        return;
    // Without its picture the activity cannot be shown: say so and open nothing.
    if (!QFileInfo(mat->PicturePath()).isFile()) {
        MessageDlg(QStringLiteral("The picture of the mat \"%1\" cannot be found:\n%2\n\n"
                                  "The activity cannot be edited without it.")
                       .arg(mat->Name, QDir::toNativeSeparators(mat->PicturePath())),
                   TMsgDlgType::mtError, mbOK, this);
        return;
    }
    TEditActivityFrm dlg(this, a, mat, RobotPicture());
    if (!dlg.IsUsable()) {
        MessageDlg(dlg.LoadError(), TMsgDlgType::mtError, mbOK, this);
        return;
    }
    dlg.SetMatKind(mat->Kind);
    dlg.MediaPlayer = MediaPlayer();
    // The start square, heading, sound and sum answer are set in the
    // activity as the dialog changes them, and Cancel keeps them: the work
    // is then changed, so that the next Save and the close question keep it.
    const TActivity *activity = mat->GetActivity(a);
    // The tuple holds the fields the dialog writes straight into the activity. Comparing it before
    // and after the dialog tells whether a Cancel still left changes behind.
    const auto inPlace = [activity] {
        return std::make_tuple(activity->HomePos.X, activity->HomePos.Z, activity->Heading, activity->Audio,
                               activity->SumAnswer);
    };
    const auto before = inPlace();
    if (ShowModal(&dlg) != mrOk) {
        if (inPlace() != before)
            MarkModified();
        return;
    }
    // ShowActivity sets ActivityIndex to a, which the refilled list then selects.
    ShowActivity(mat, a);
    FillActivityList(mat);
    UpdateActivityButtons();
    MarkModified();
}

void TKVEditFrm::SetActivityHome(TKVMat *mat)
{
    const int a = ActivityLB->currentRow() - 1;
    // Unlike EditActivity, a missing picture is not reported here.
    if (!mat || a < 0 || !QFileInfo(mat->PicturePath()).isFile())
        return;
    TEditHomeFrm dlg(this, mat, a, RobotPicture(), TBuild::Editor);
    dlg.setWindowTitle(rsClickOnThePictureToSetTheStartSquare);
    if (dlg.Run() != mrOk)
        return;
    ShowActivity(mat, a);
    MarkModified();
}

void TKVEditFrm::DeleteActBtnClick()
{
    TKVMat *mat = SelectedMat();
    const int r = ActivityLB->currentRow();
    if (!mat || r < 1 || !mat->GetActivity(r - 1))
        return;
    const QString question =
        QStringLiteral("Delete ") + ActivityLB->item(r)->text() + QStringLiteral(" from ") + mat->Name + QStringLiteral("?");
    if (MessageDlg(question, TMsgDlgType::mtConfirmation, mbOKCancel, this) != mrOk)
        return;
    // The placed objects on screen may be the deleted activity's: they go
    // before it does.
    PickObject(nullptr);
    if (ExtraDC)
        ExtraDC->DeleteChildren();
    // The next row, activity and robot place come from the ActivityIndex that DeleteActivity
    // leaves.
    mat->ActivityIndex = r - 1;
    mat->DeleteActivity(mat->ActivityIndex);
    {
        const QSignalBlocker block(ActivityLB);
        // takeItem hands the item over to the caller, so it is deleted here; signals stay blocked
        // so that no selection routine runs on a half-changed list.
        delete ActivityLB->takeItem(r);
    }
    // The selection stands for the activity now shown.
    SelectActivityRow(mat->ActivityIndex + 1);
    ShowActivity(mat, mat->ActivityIndex);
    BuildSceneObjects(mat);
    // When no activity is left, the robot goes back to the mat's own start square.
    if (mat->ActivityCount() == 0)
        PlaceRobot(mat->HomePos, mat->Heading);
    MarkModified();
}

// The target row is r - 1 for ActMoveUp and r + 1 for ActMoveDn. For example, row 2 moved up
// becomes row 1, which swaps activities 1 and 0.
void TKVEditFrm::ActMoveUpClick(QAction *sender)
{
    TKVMat *mat = SelectedMat();
    const int r = ActivityLB->currentRow();
    const int last = ActivityLB->count() - 1;
    if (!mat || r < 1)
        return;
    int to;
    if (sender == ActMoveUp) {
        if (r <= 1)
            return;
        to = r - 1;
    } else {
        if (r >= last)
            return;
        to = r + 1;
    }
    if (!mat->GetActivity(r - 1) || !mat->GetActivity(to - 1))
        return;
    // The mat's activities and the list rows are swapped in the same way, so each row keeps
    // standing for activity row - 1.
    mat->Activities.Swap(size_t(r - 1), size_t(to - 1));
    {
        const QSignalBlocker block(ActivityLB);
        QListWidgetItem *item = ActivityLB->takeItem(r);
        ActivityLB->insertItem(to, item);
        ActivityLB->setCurrentRow(to);
    }
    // When ActivityIndex was the old index, ActivityLBClick finds a new index and shows the moved
    // activity again with its objects; it refreshes the buttons in any case.
    ActivityLBClick();
    MarkModified();
}

// ---------------------------------------------------------------- audio

void TKVEditFrm::Sound1Click()
{
    const TActivity *a = SelectedActivity();
    // Play and Delete need the audio file to exist on disk; Add and Record need only a selected
    // activity.
    PlaySound->setEnabled(a && AudioFileExists(a->AudioPath()));
    DeleteAudio->setEnabled(PlaySound->isEnabled());
    AddSoundFile->setEnabled(a);
    RecordSound->setEnabled(a);
}

void TKVEditFrm::AddSoundFileClick()
{
    TKVMat *mat = SelectedMat();
    TActivity *a = SelectedActivity();
    if (!a)
        return;
    const QString chosen = ChooseSoundFile(this);
    if (chosen.isEmpty())
        return;
    QString name;
    // TakeSoundFile gives the name under which the chosen file is kept in the mat kind's audio
    // folder. When it returns false, the activity is left unchanged.
    if (!TakeSoundFile(this, chosen, MatAudioFolder(mat), name))
        return;
    a->Audio = name;
    SoundLabel->setText(name);
    MarkModified();
}

void TKVEditFrm::RecordSoundFileClick()
{
    TKVMat *mat = SelectedMat();
    TActivity *a = SelectedActivity();
    if (!a)
        return;
    const QString name = RecordInstructions(this, MatAudioFolder(mat), MediaPlayer());
    if (name.isEmpty())
        return;
    a->Audio = name;
    MarkModified();
    // Unlike AddSoundFileClick, the label shows the file name taken from the activity's AudioPath.
    SoundLabel->setText(QFileInfo(a->AudioPath()).fileName());
}

void TKVEditFrm::PlaySoundClick()
{
    const TActivity *a = SelectedActivity();
    if (a)
        PlayAudioFile(MediaPlayer(), a->AudioPath());
}

void TKVEditFrm::DeleteAudioClick()
{
    TActivity *a = SelectedActivity();
    if (!a)
        return;
    // Only the activity's reference is cleared; this routine deletes no file.
    a->Audio.clear();
    MarkModified();
    SoundLabel->clear();
}

void TKVEditFrm::MatSoundClick()
{
    const TKVMat *mat = SelectedMat();
    // The same rules as Sound1Click, applied to the selected mat.
    MatPlaySound->setEnabled(mat && AudioFileExists(mat->AudioPath()));
    MatDeleteSound->setEnabled(MatPlaySound->isEnabled());
    MatAddSoundfile->setEnabled(mat);
    MatRecordSound->setEnabled(mat);
}

void TKVEditFrm::MatAddSoundfileClick()
{
    TKVMat *mat = SelectedMat();
    if (!mat)
        return;
    const QString chosen = ChooseSoundFile(this);
    if (chosen.isEmpty())
        return;
    QString name;
    if (!TakeSoundFile(this, chosen, MatAudioFolder(mat), name))
        return;
    // The mat's sound has no label on screen, so only the reference and the modified state change.
    mat->Audio = name;
    MarkModified();
}

void TKVEditFrm::MatRecordSoundClick()
{
    TKVMat *mat = SelectedMat();
    if (!mat)
        return;
    const QString name = RecordInstructions(this, MatAudioFolder(mat), MediaPlayer());
    if (name.isEmpty())
        return;
    mat->Audio = name;
    MarkModified();
}

void TKVEditFrm::MatPlaySoundClick()
{
    if (const TKVMat *mat = SelectedMat())
        PlayAudioFile(MediaPlayer(), mat->AudioPath());
}

void TKVEditFrm::MatDeleteSoundClick()
{
    TKVMat *mat = SelectedMat();
    if (!mat)
        return;
    // Only the mat's reference is cleared; this routine deletes no file.
    mat->Audio.clear();
    MarkModified();
}
