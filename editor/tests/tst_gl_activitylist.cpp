// The activity list of the editor's window: its rows, selecting, the
// information panel and the robot, delete, reorder, the button states, the
// new, edit and start-square dialogs as the window opens them, and the
// spoken instructions of activities and mats (the folder by the mat's kind,
// recording, playing).

#include "tests/support/EditorTestFolder.h"

#include "platform/help/kivo_help.h"
#include "common/strings/kv_StrConstants.h"
#include "platform/media/kivo_media.h"
#include "platform/recorder/kivo_recorder.h"
#include "platform/bitmap/kivo_imageview.h"
#include "tests/support/GrabWithViewers.h"
#include "platform/scene/kivo_scene.h"
#include "platform/ui/kivo_ui.h"
#include "editor/uActivityAudio.h"
#include "editor/uEditActivity.h"
#include "common/dialogs/uEditHome.h"
#include "editor/uKVEditMain.h"
#include "editor/uSoundRecord.h"
#include "tests/support/WindowFocus.h"

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <unistd.h>

using namespace et;

namespace {

// Gathers the text of every item in row order, so a test can compare the whole list in one
// QCOMPARE; an empty list gives an empty QStringList.
QStringList Rows(const QListWidget *lb)
{
    QStringList out;
    for (int i = 0; i < lb->count(); ++i)
        out << lb->item(i)->text();
    return out;
}

// Builds an activity whose start is square (col,row) and whose heading is 180, with `squares`
// targets on row 4, columns 0 upward; with squares = 3 the targets are A5, B5, C5 with actions 0,
// 1, 2, which rowsAndSelection reads as "Visit square A5", "Avoid square B5", "Pause on square
// C5".
std::unique_ptr<TActivity> Activity(const QString &text, int col, int row, int squares)
{
    auto a = std::make_unique<TActivity>();
    a->SetText(text);
    // The same SquareToWorld(5, 5, ...) conversion that World() uses, so Robot() can be compared
    // with World(col, row).
    a->HomePos = SquareToWorld(5, 5, col, row);
    a->Heading = 180;
    for (int i = 0; i < squares; ++i) {
        auto s = std::make_unique<TSquare>();
        s->Col = i;
        s->Row = 4;
        // The actions cycle through the first three values of TSquareAction; a fourth square would
        // repeat action 0.
        s->Action = TSquareAction(i % 3);
        // Only the first square carries a cross, so one activity shows exactly one marker
        // (MarkerDC->Count() == 1).
        s->Marker = i == 0 ? msCross : msNone;
        s->Colour = TVector(1, 0, 0, 1);
        a->AddSquare(std::move(s));
    }
    return a;
}

// Fixture for one test: the editor's folder, the window, and a pointer to the most recent fake
// media player.
struct TWindow {
    // Declared before W, so the folder exists when the constructor passes its path and is
    // destroyed after the window.
    TEditorFolder Folder{QStringLiteral("1")};
    std::unique_ptr<TKVEditFrm> W;
    // Not owning; set each time the factory makes a player, and null until the window first asks
    // for one, which is why tests check it before use.
    TFakeMediaPlayer *Player = nullptr;

    // Farm (mat 0) gets three activities, and the window shows it.
    explicit TWindow(int activities = 3)
    {
        // Installed before the window is built so that every player the window creates is a fake;
        // the lambda captures this, so the destructor removes it.
        SetMediaPlayerFactory([this] {
            auto p = std::make_unique<TFakeMediaPlayer>();
            Player = p.get();
            return p;
        });
        W = std::make_unique<TKVEditFrm>(Folder.Path());
        // Activities are added to the model after the window exists but before SelectMatRow(0), so
        // filling the list on selection shows them.
        TKVMat *farm = (*MatList)[0].get();
        for (int i = 0; i < activities; ++i)
            farm->AddActivity(Activity(QStringLiteral("Task %1").arg(i + 1), i, i, i + 1));
        W->show();
        // Clicks need an exposed window, so the run stops at once rather than failing in every
        // later step.
        if (!kt::WaitExposed(W.get()))
            qFatal("the editor window was not shown");
        W->SelectMatRow(0);
    }
    ~TWindow()
    {
        // Clearing Modified keeps close() from asking about saving, leaving only the close
        // question. The queued Yes has to be used here, because cleanup() requires no answers to
        // be left.
        W->Modified = false;
        UiScript::QueueAnswer(mrYes); // "Close program"
        W->close();
        // The window is destroyed while the fake factory is still installed; the factory is
        // cleared afterwards, so its lambda, which holds this, cannot run once the fixture is
        // gone.
        W.reset();
        SetMediaPlayerFactory(nullptr);
    }
    TKVMat *Farm() const { return (*MatList)[0].get(); }
    // Clicks the centre of the item's visual rectangle in viewport coordinates, so selection goes
    // through the same mouse handling a user triggers.
    void ClickRow(int r)
    {
        QListWidget *lb = W->ActivityLB;
        QTest::mouseClick(lb->viewport(), Qt::LeftButton, {}, lb->visualItemRect(lb->item(r)).center());
    }
    // Asserts the button exists and is enabled before clicking, so a disabled action fails the
    // check instead of the click silently doing nothing. The QVERIFY returns from this helper
    // only; the failure is recorded, but the calling test continues.
    void Click(QAction *a, QToolBar *tb)
    {
        QWidget *b = tb->widgetForAction(a);
        QVERIFY(b && b->isEnabled());
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // The robot's position in the 3D view, compared against World() for start squares.
    QVector3D Robot() const { return W->KivoDC->Position(); }
};

// The height is set to 0, so only the square's X and Z are compared with the robot's position.
QVector3D World(int col, int row)
{
    const TVector v = SquareToWorld(5, 5, col, row);
    return QVector3D(v.X, 0, v.Z);
}

// Returns the path so a test can create a file and keep its name in one line; the bytes are only
// content for copy checks.
QString WriteSound(const QString &path, const QByteArray &bytes)
{
    WriteBytes(path, bytes);
    return path;
}

} // namespace

class TestActivityList : public QObject {
    Q_OBJECT
private slots:
    // Turns on scripted answers for message boxes and dialogs once for the whole run.
    void initTestCase() { UiScript::Enable(); }
    // Clears queued answers and the recorded messages and dialogs, so Messages() and Dialogs()
    // hold only this test's entries.
    void init() { UiScript::Reset(); }
    // Every queued answer or dialog script must have been used by the test's actions; one left
    // over fails the test.
    void cleanup() { QCOMPARE(UiScript::Pending(), 0); }

    // A message of the editor stands over the editor's window, seen by its
    // place on the screen: "No microphone found" comes while the recording
    // dialog is still being made, not yet on the screen.
    void messageStandsOverTheEditor()
    {
        TWindow t;
        // Away from the middle of the screen, where a box without its
        // window would go.
        t.W->setGeometry(690, 470, 570, 520);
        // Waits until the window system has applied the move before the geometry is read.
        QTRY_COMPARE(t.W->geometry().topLeft(), QPoint(690, 470));
        // A fake recorder with no devices set, which the test expects to produce
        // rsNoMicrophoneFound.
        SetAudioRecorderFactory([] { return std::make_unique<TFakeAudioRecorder>(); });
        QRect box, editor;
        QString text;
        // Waits for the box to be exposed before reading its frame; if it never appears, box and
        // text stay empty and the checks below fail.
        UiScript::QueueBox([&](QMessageBox *b) {
            if (kt::WaitExposed(b)) {
                box = b->frameGeometry();
                text = b->text();
            }
            return int(mrOk);
        });
        // If the recording dialog opens, it is cancelled, which consumes the queued script.
        UiScript::QueueDialog([](QDialog *) { return int(mrCancel); });
        // The editor's frame is taken before the trigger, from the position set above.
        editor = t.W->frameGeometry();
        t.W->MatRecordSound->trigger();
        // Removed right after the trigger, so later tests get the default recorder.
        SetAudioRecorderFactory(nullptr);
        QCOMPARE(text, rsNoMicrophoneFound);
        // The whole box must lie inside the editor's frame.
        QVERIFY2(editor.contains(box), qPrintable(QStringLiteral("box (%1,%2 %3x%4) outside the editor (%5,%6 %7x%8)")
                                                       .arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height())
                                                       .arg(editor.x()).arg(editor.y()).arg(editor.width())
                                                       .arg(editor.height())));
        // Both centre offsets must be within 48 pixels; a box centred at (980,735) over an editor
        // centred at (975,730) gives (5,5) and passes.
        const QPoint off = box.center() - editor.center();
        QVERIFY2(std::abs(off.x()) <= 48 && std::abs(off.y()) <= 48, qPrintable(QStringLiteral("%1, %2 from the middle").arg(off.x()).arg(off.y())));
    }

    void rowsAndSelection()
    {
        TWindow t;
        // Row 0 is "none" and each activity gets "Activity n" by its position, not its own text.
        QCOMPARE(Rows(t.W->ActivityLB), (QStringList{"none", "Activity 1", "Activity 2", "Activity 3"}));
        QCOMPARE(t.W->ActivityLB->currentRow(), 0);
        // The "none" row shows this text even though the mat has three activities.
        QCOMPARE(t.W->ActivityMemo->toPlainText(), QStringLiteral("Mat with no activities"));
        // With no activity selected, the robot stands on the mat's start square A1.
        QCOMPARE(t.Robot(), World(0, 0));
        // The second activity.
        t.ClickRow(2);
        // Row r maps to activity r-1, so row 2 is index 1 and row 0 is -1.
        QCOMPARE(t.Farm()->ActivityIndex, 1);
        QCOMPARE(t.W->ActivityMemo->toPlainText(), QStringLiteral("Task 2"));
        // Task 2 has two targets, A5 and B5, with actions 0 and 1.
        QCOMPARE(Rows(t.W->TaskListbox), (QStringList{"Visit square A5", "Avoid square B5"}));
        QCOMPARE(t.Robot(), World(1, 1));
        // The heading of 180 set by Activity() reaches the robot's turn.
        QCOMPARE(t.W->KivoDC->TurnAngle(), 180.0f);
        QCOMPARE(t.W->MarkerDC->Count(), 1);
        QVERIFY(t.W->MarkerDC->Visible());
        // Back to the mat itself.
        t.ClickRow(0);
        QCOMPARE(t.Farm()->ActivityIndex, -1);
        QCOMPARE(t.W->ActivityMemo->toPlainText(), QStringLiteral("Mat with no activities"));
        QCOMPARE(t.W->TaskListbox->count(), 0);
        QCOMPARE(t.W->MarkerDC->Count(), 0);
        QCOMPARE(t.Robot(), World(0, 0));
        // The third, with its audio.
        t.Farm()->GetActivity(2)->Audio = QStringLiteral("three.mp3");
        t.ClickRow(3);
        QCOMPARE(Rows(t.W->TaskListbox), (QStringList{"Visit square A5", "Avoid square B5", "Pause on square C5"}));
        QCOMPARE(t.W->SoundLabel->text(), QStringLiteral("three.mp3"));
        QVERIFY(t.W->SoundLabel->isVisible());
        // The activity toolbar shows all of its buttons in the dock.
        for (QAction *a : t.W->ActTB->actions())
            QVERIFY2(t.W->ActTB->widgetForAction(a)->isVisible(), qPrintable(a->objectName()));
        // Optional: a screenshot is saved only when the environment variable names a folder.
        if (const QString shots = qEnvironmentVariable("KIVO_SCREENSHOT_DIR"); !shots.isEmpty())
            QVERIFY(GrabWithViewers(t.W.get()).save(QDir(shots).filePath(QStringLiteral("editor_activities.png"))));
        // Another mat: the list is filled for it, "none" selected.
        t.W->SelectMatRow(1);
        QCOMPARE(Rows(t.W->ActivityLB), QStringList{"none"});
        QCOMPARE(t.W->SoundLabel->text(), QString());
        // Selecting and showing rows does not mark the work as changed.
        QVERIFY(!t.W->Modified);
    }

    void rowClickStopsPlaying()
    {
        TWindow t;
        // Written under the folder's audio/ and returned as a full path, which the player's log
        // must show.
        const QString audio = WriteSound(t.Folder.Path() + QStringLiteral("audio/mat.mp3"), "ID3");
        // A global that the window builds play paths from; it points at this test's folder.
        AudioFolder = t.Folder.Path() + QStringLiteral("audio/");
        t.Farm()->Audio = QStringLiteral("mat.mp3");
        // Refreshes the mat sound menu so Play is enabled for the audio set above.
        t.W->MatSoundClick();
        QVERIFY(t.W->MatPlaySound->isEnabled());
        t.W->MatPlaySound->trigger();
        QVERIFY(t.Player && t.Player->Playing());
        QCOMPARE(t.Player->Log.last(), "play " + audio);
        // A click on the row already selected still stops the audio.
        t.ClickRow(0); // the row already selected
        QVERIFY(!t.Player->Playing());
        // Played again, then a different row stops it too.
        t.W->MatPlaySound->trigger();
        t.ClickRow(1);
        QVERIFY(!t.Player->Playing());
    }

    // A row chosen with the mouse or the keys is shown once and stops the
    // audio once; a click on the row already selected stops it as well.
    void rowSelectionRunsOnce()
    {
        TWindow t;
        const QString audio = WriteSound(t.Folder.Path() + QStringLiteral("audio/mat.mp3"), "ID3");
        AudioFolder = t.Folder.Path() + QStringLiteral("audio/");
        t.Farm()->Audio = QStringLiteral("mat.mp3");
        t.W->MatSoundClick();
        t.W->MatPlaySound->trigger();
        QVERIFY(t.Player);
        // Counts the fake player's "close" entries; each stop adds one, so the tests compare
        // differences.
        auto closes = [&] { return int(t.Player->Log.count(QStringLiteral("close"))); };
        int before = closes();
        t.ClickRow(2);
        QCOMPARE(t.Farm()->ActivityIndex, 1);
        QCOMPARE(t.W->ActivityMemo->toPlainText(), QStringLiteral("Task 2"));
        // Exactly one close shows that the selection handler ran once for this click, not once for
        // the press and again for the current-row change.
        QCOMPARE(closes() - before, 1);
        before = closes();
        t.ClickRow(2);
        QCOMPARE(closes() - before, 1);
        QCOMPARE(t.Farm()->ActivityIndex, 1);
        // The keys move the selection as the mouse does.
        t.W->ActivityLB->setFocus();
        before = closes();
        // Down from row 2 moves to row 3, which is activity index 2.
        QTest::keyClick(t.W->ActivityLB, Qt::Key_Down);
        QCOMPARE(t.W->ActivityLB->currentRow(), 3);
        QCOMPARE(t.Farm()->ActivityIndex, 2);
        QCOMPARE(t.W->ActivityMemo->toPlainText(), QStringLiteral("Task 3"));
        QCOMPARE(closes() - before, 1);
        // On the last activity Down is off and Up is on; the mat's start-square button is off
        // while an activity is selected.
        QVERIFY(!t.W->ActMoveDn->isEnabled());
        QVERIFY(t.W->ActMoveUp->isEnabled());
        QVERIFY(!t.W->TopicHome->isEnabled());
        // Home returns to row 0, the mat itself, and the mat's start-square button comes back on.
        QTest::keyClick(t.W->ActivityLB, Qt::Key_Home);
        QCOMPARE(t.Farm()->ActivityIndex, -1);
        // The information panel: the instructions, their targets, the audio.
        QVERIFY(t.W->ActivityMemo->y() < t.W->TaskListbox->y());
        QVERIFY(t.W->TaskListbox->y() < t.W->SoundLabel->y());
        QVERIFY(t.W->TopicHome->isEnabled());
        QVERIFY(!t.W->Modified);
    }

    void deleteActivities()
    {
        TWindow t;
        t.ClickRow(2);
        // Cancel: nothing.
        UiScript::QueueAnswer(mrCancel);
        t.Click(t.W->DeleteActBtn, t.W->ActTB);
        // The question uses the row's text and the mat's name.
        QCOMPARE(UiScript::Messages().last().Text, QStringLiteral("Delete Activity 2 from Farm?"));
        QCOMPARE(UiScript::Messages().last().Buttons, mbOKCancel);
        QCOMPARE(t.Farm()->ActivityCount(), 3);
        QVERIFY(!t.W->Modified);
        // OK: its row goes; the panel shows the former third one.
        UiScript::QueueAnswer(mrOk);
        t.Click(t.W->DeleteActBtn, t.W->ActTB);
        QCOMPARE(Rows(t.W->ActivityLB), (QStringList{"none", "Activity 1", "Activity 3"}));
        QCOMPARE(t.Farm()->ActivityCount(), 2);
        // The index stays 1, which now holds the former third activity, shown in row 2.
        QCOMPARE(t.Farm()->ActivityIndex, 1);
        QCOMPARE(t.W->ActivityLB->currentRow(), 2);
        QCOMPARE(t.W->ActivityMemo->toPlainText(), QStringLiteral("Task 3"));
        // Task 3 starts on (2,2), so the robot moves there.
        QCOMPARE(t.Robot(), World(2, 2));
        QVERIFY(t.W->Modified);
        // The title marks unsaved work with " - *".
        QVERIFY(t.W->windowTitle().contains(QStringLiteral(" - *")));
        // The last one: "Delete " + its row's text.
        UiScript::QueueAnswer(mrOk);
        t.Click(t.W->DeleteActBtn, t.W->ActTB);
        // The surviving row keeps its label "Activity 3", and the question repeats that label, not
        // a renumbered one.
        QCOMPARE(UiScript::Messages().last().Text, QStringLiteral("Delete Activity 3 from Farm?"));
        // Only Task 1 remains, at index 0.
        QCOMPARE(t.Farm()->GetActivity(0)->Text, QStringLiteral("Task 1"));
    }

    void deleteTheOnlyActivity()
    {
        // One activity, Task 1, starting on (0,0) with one target.
        TWindow t(1);
        t.ClickRow(1);
        QCOMPARE(t.Robot(), World(0, 0)); // the activity starts on A1 too
        // Moved on the model only; clicking away and back makes the window read it again.
        t.Farm()->GetActivity(0)->HomePos = SquareToWorld(5, 5, 4, 4);
        t.ClickRow(0);
        t.ClickRow(1);
        QCOMPARE(t.Robot(), World(4, 4));
        UiScript::QueueAnswer(mrOk);
        // Deleting the only activity returns the selection to "none", the robot to the mat's
        // start, and turns the delete button off.
        t.Click(t.W->DeleteActBtn, t.W->ActTB);
        QCOMPARE(Rows(t.W->ActivityLB), QStringList{"none"});
        QCOMPARE(t.Farm()->ActivityCount(), 0);
        QCOMPARE(t.Farm()->ActivityIndex, -1);
        QCOMPARE(t.W->ActivityLB->currentRow(), 0);
        QCOMPARE(t.Robot(), World(0, 0));
        QCOMPARE(t.W->ActivityMemo->toPlainText(), QStringLiteral("Mat with no activities"));
        QVERIFY(!t.W->DeleteActBtn->isEnabled());
    }

    void moveActivities()
    {
        TWindow t;
        t.ClickRow(3);
        // Moving the third activity up swaps it with the second in the model.
        t.Click(t.W->ActMoveUp, t.W->ActTB);
        // The rows keep their numbers until the list is filled again.
        QCOMPARE(Rows(t.W->ActivityLB), (QStringList{"none", "Activity 1", "Activity 3", "Activity 2"}));
        // The model order changed: index 1 now holds Task 3.
        QCOMPARE(t.Farm()->GetActivity(1)->Text, QStringLiteral("Task 3"));
        QCOMPARE(t.Farm()->GetActivity(2)->Text, QStringLiteral("Task 2"));
        QCOMPARE(t.W->ActivityLB->currentRow(), 2);
        // The selection follows the moved activity: row 2, index 1.
        QCOMPARE(t.Farm()->ActivityIndex, 1);
        QCOMPARE(t.W->ActivityMemo->toPlainText(), QStringLiteral("Task 3"));
        QVERIFY(t.W->Modified);
        // Down again, then the ends.
        t.Click(t.W->ActMoveDn, t.W->ActTB);
        QCOMPARE(Rows(t.W->ActivityLB), (QStringList{"none", "Activity 1", "Activity 2", "Activity 3"}));
        QCOMPARE(t.Farm()->GetActivity(2)->Text, QStringLiteral("Task 3"));
        // Moved back to the end, so Down is off; selecting the first row turns Up off.
        QVERIFY(!t.W->ActMoveDn->isEnabled());
        t.ClickRow(1);
        QVERIFY(!t.W->ActMoveUp->isEnabled());
        // A file filled again numbers them in order.
        t.W->SelectMatRow(0);
        QCOMPARE(Rows(t.W->ActivityLB), (QStringList{"none", "Activity 1", "Activity 2", "Activity 3"}));
    }

    void buttonStates_data()
    {
        // The columns are the expected enabled state of each button after selecting mat row `mat`
        // and activity row `row`.
        QTest::addColumn<int>("mat");      // selected mat row, -1 none
        QTest::addColumn<int>("row");      // selected activity row
        QTest::addColumn<bool>("newAct");
        QTest::addColumn<bool>("edit");    // ActEdit, DeleteActBtn, ActHomeBtn, Sound1
        QTest::addColumn<bool>("up");
        QTest::addColumn<bool>("down");
        QTest::addColumn<bool>("home");    // the mat's own start square
        // With no mat selected, every button is off.
        QTest::newRow("no mat") << -1 << -1 << false << false << false << false << false;
        // On "none" of the Farm, the new-activity button and the mat's start-square button are on.
        QTest::newRow("none") << 0 << 0 << true << false << false << false << true;
        // First activity: it can move down, not up.
        QTest::newRow("first") << 0 << 1 << true << true << false << true << false;
        QTest::newRow("middle") << 0 << 2 << true << true << true << true << false;
        QTest::newRow("last") << 0 << 3 << true << true << true << false << false;
        // The mat without activities: only the new-activity buttons are on.
        QTest::newRow("mat without activities") << 1 << 0 << true << false << false << false << false;
    }
    void buttonStates()
    {
        QFETCH(int, mat);
        QFETCH(int, row);
        QFETCH(bool, newAct);
        QFETCH(bool, edit);
        QFETCH(bool, up);
        QFETCH(bool, down);
        QFETCH(bool, home);
        TWindow t;
        // No mat is selected here; the row column is not used.
        if (mat < 0) {
            t.W->TopicListbox->clearSelection();
        } else {
            t.W->SelectMatRow(mat);
            t.ClickRow(row);
        }
        QCOMPARE(t.W->NewActBtn->isEnabled(), newAct);
        QCOMPARE(t.W->NewAct1->isEnabled(), newAct);
        // These four actions share the one expected state in the `edit` column.
        for (QAction *a : {t.W->ActEdit, t.W->DeleteActBtn, t.W->ActHomeBtn, t.W->Sound1})
            QVERIFY2(a->isEnabled() == edit, qPrintable(a->objectName()));
        QCOMPARE(t.W->ActMoveUp->isEnabled(), up);
        QCOMPARE(t.W->ActMoveDn->isEnabled(), down);
        // The expected value is the one stored under the TKVEditFrm::kWantedEnabled property.
        QCOMPARE(t.W->TopicHome->property(TKVEditFrm::kWantedEnabled).toBool(), home);
    }

    void audioFolderByKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("common");
        // Kinds 1 and 2 expect CommonFolder's audio/ subfolder; kinds 0 and 3 expect AudioFolder.
        QTest::newRow("kind 0") << 0 << false;
        QTest::newRow("kind 1") << 1 << true;
        QTest::newRow("kind 2") << 2 << true;
        QTest::newRow("kind 3") << 3 << false;
    }
    void audioFolderByKind()
    {
        QFETCH(int, kind);
        QFETCH(bool, common);
        TWindow t;
        TKVMat *farm = t.Farm();
        farm->Kind = TMatKind(kind);
        // Each activity gets the mat's kind, so its audio goes to the same folder as the mat's.
        for (const auto &a : farm->Activities)
            a->MatKind = farm->Kind;
        const QString folder = common ? CommonFolder + QStringLiteral("audio/") : AudioFolder;
        QCOMPARE(TKVEditFrm::MatAudioFolder(farm), folder);
        // A source file outside both audio folders, so adding it needs a copy.
        const QString chosen = WriteSound(t.Folder.Path() + QStringLiteral("elsewhere/Hello.mp3"), "ID3 hello");
        // Replaces the file dialog with one that returns this path; cleared again at the end of
        // the test.
        ChooseSoundFile = [&](QWidget *) { return chosen; };
        // The activity's audio.
        t.ClickRow(1);
        t.W->Sound1Click();
        // The activity has no audio yet, so Play is off.
        QVERIFY(!t.W->PlaySound->isEnabled());
        // Copies the chosen file into the folder and stores only its file name.
        t.W->AddSoundFile->trigger();
        QCOMPARE(farm->GetActivity(0)->Audio, QStringLiteral("Hello.mp3"));
        // Matching contents show the copy went into the folder chosen by kind.
        QCOMPARE(ReadBytes(folder + QStringLiteral("Hello.mp3")), QByteArray("ID3 hello"));
        QCOMPARE(t.W->SoundLabel->text(), QStringLiteral("Hello.mp3"));
        QVERIFY(t.W->Modified);
        // Refreshes the sound menu; with audio set, Play and Delete are on.
        t.W->Sound1Click();
        QVERIFY(t.W->PlaySound->isEnabled());
        QVERIFY(t.W->DeleteAudio->isEnabled());
        t.W->PlaySound->trigger();
        QCOMPARE(t.Player->Log.last(), "play " + folder + "Hello.mp3");
        // Deleting clears the name and the label but leaves the file on disk.
        t.W->DeleteAudio->trigger();
        QCOMPARE(farm->GetActivity(0)->Audio, QString());
        QCOMPARE(t.W->SoundLabel->text(), QString());
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("Hello.mp3")));
        // The mat's audio: the same folder; the file is there already, so
        // the user is asked before it is replaced.
        UiScript::QueueAnswer(mrYes);
        t.W->MatAddSoundfile->trigger();
        QCOMPARE(farm->Audio, QStringLiteral("Hello.mp3"));
        t.W->MatSoundClick();
        QVERIFY(t.W->MatPlaySound->isEnabled());
        t.W->MatDeleteSound->trigger();
        QCOMPARE(farm->Audio, QString());
        // Recordings, for the activity and for the mat.
        SetAudioRecorderFactory([] {
            auto r = std::make_unique<TFakeAudioRecorder>();
            r->Devices = {{QStringLiteral("Mic"), {QStringLiteral("Microphone")}}};
            return r;
        });
        // One script is queued per trigger: the activity's recording first, then the mat's.
        for (QAction *record : {t.W->RecordSound, t.W->MatRecordSound}) {
            // The script checks that the dialog is a sound dialog recording into the expected
            // folder; it writes the take and returns 1, otherwise returns 0, and the checks below
            // then fail.
            UiScript::QueueDialog([folder](QDialog *d) {
                auto *s = qobject_cast<TSoundFrm *>(d);
                if (!s || s->Folder != folder)
                    return 0;
                s->OutputFile = folder + QStringLiteral("spoken.wma");
                WriteBytes(s->OutputFile, "wma");
                return 1;
            });
            record->trigger();
        }
        QCOMPARE(farm->GetActivity(0)->Audio, QStringLiteral("spoken.wma"));
        QCOMPARE(t.W->SoundLabel->text(), QStringLiteral("spoken.wma"));
        QCOMPARE(farm->Audio, QStringLiteral("spoken.wma"));
        // A copy that fails keeps the old name and says so.
        QDir(folder).removeRecursively();
        WriteBytes(folder.chopped(1), "a file where the folder was");
        // OK answers the error message about the failed copy.
        UiScript::QueueAnswer(mrOk);
        t.W->AddSoundFile->trigger();
        QCOMPARE(farm->GetActivity(0)->Audio, QStringLiteral("spoken.wma"));
        QCOMPARE(UiScript::Messages().last().Type, TMsgDlgType::mtError);
        // Restores the hooks and the folder so later tests and the fixture find the normal layout.
        ChooseSoundFile = nullptr;
        SetAudioRecorderFactory(nullptr);
        QFile::remove(folder.chopped(1));
        QDir().mkpath(folder);
    }

    void editCancelAndApply()
    {
        TWindow t;
        // A sound outside the audio folders, offered by the replaced file dialog.
        const QString sound = WriteSound(t.Folder.Path() + QStringLiteral("elsewhere/Told.mp3"), "ID3 told");
        ChooseSoundFile = [&](QWidget *) { return sound; };
        t.ClickRow(2);
        // Starts from an unmodified state, and UpdateButtons refreshes the title and buttons to
        // match.
        t.W->Modified = false;
        t.W->UpdateButtons();
        // Task 2 has two targets before editing.
        const int before = t.Farm()->GetActivity(1)->SquareCount();
        // Cancel after changes: the start square, the heading and the sound
        // were written as they were set and stay, and the work is changed;
        // the targets are as they were.
        UiScript::QueueDialog([](QDialog *d) {
            auto *e = qobject_cast<TEditActivityFrm *>(d);
            if (!e || !e->IsUsable())
                return 0;
            // Clicks 3 pixels inside a square's rectangle; square n on this 5-column mat is row n
            // / 5, column n % 5.
            auto click = [e](int square) {
                const TRectI r = e->SquareTable()[size_t(square)].Rect;
                QTest::mouseClick(e->Pic, Qt::LeftButton, {}, QPoint(r.Left + 3, r.Top + 3));
            };
            // Clicks at x = 6, on the check box itself, to switch to setting the start square.
            QTest::mouseClick(e->HomeChk, Qt::LeftButton, {}, QPoint(6, e->HomeChk->height() / 2));
            // Square 7 is row 1, column 2, giving start (2,1) as compared below.
            click(7); // C2
            // One clockwise turn takes the heading from 180 to 90, as checked after the dialog
            // closes.
            e->RotateCW->trigger();
            // Start-square mode is switched off again, so square 12 (C3) becomes a target, which
            // Cancel discards.
            QTest::mouseClick(e->HomeChk, Qt::LeftButton, {}, QPoint(6, e->HomeChk->height() / 2));
            click(12);
            // Uses the replaced file dialog, so Told.mp3 is copied and set.
            e->AddSoundFile->trigger();
            QTest::mouseClick(e->CancelBtn, Qt::LeftButton);
            return -1;
        });
        t.Click(t.W->ActEdit, t.W->ActTB);
        // Records the class names of the dialogs opened; only the edit dialog opened.
        QCOMPARE(UiScript::Dialogs(), QStringList{"TEditActivityFrm"});
        // Reads the start square back as (column, row).
        auto startSquare = [](const TActivity *a) {
            int col = 0, row = 0;
            a->GetHomeSquare(col, row);
            return QPoint(col, row);
        };
        // The target count is unchanged after Cancel, while the start, heading and sound that were
        // set are kept.
        QCOMPARE(t.Farm()->GetActivity(1)->SquareCount(), before);
        QCOMPARE(startSquare(t.Farm()->GetActivity(1)), QPoint(2, 1));
        QCOMPARE(t.Farm()->GetActivity(1)->Heading, 90);
        QCOMPARE(t.Farm()->GetActivity(1)->Audio, QStringLiteral("Told.mp3"));
        QVERIFY(t.W->Modified);
        QVERIFY(t.W->windowTitle().contains(QLatin1Char('*')));
        // Seen as soon as the activity is shown again.
        t.ClickRow(3);
        QCOMPARE(t.Robot(), World(2, 2));
        t.ClickRow(2);
        QCOMPARE(t.Robot(), World(2, 1));
        QCOMPARE(t.W->KivoDC->TurnAngle(), 90.0f);
        QCOMPARE(t.W->SoundLabel->text(), QStringLiteral("Told.mp3"));
        // And written by the next Save (Ctrl+S), read back from the file.
        QVERIFY(ActivateTestWindow(t.W.get()));
        t.W->TopicListbox->setFocus();
        QTest::keyClick(t.W->TopicListbox, Qt::Key_S, Qt::ControlModifier);
        // Reads the default list back from disk; rsNotAValidKivoMatFile is the error text passed
        // to the reader.
        const TMatList saved = ReadMatListFile(t.Folder.DefaultList(), rsNotAValidKivoMatFile);
        // Guards the accesses below against an empty list or a missing activity.
        QVERIFY(!saved.empty() && saved[0]->GetActivity(1));
        QCOMPARE(startSquare(saved[0]->GetActivity(1)), QPoint(2, 1));
        QCOMPARE(saved[0]->GetActivity(1)->Heading, 90);
        QCOMPARE(saved[0]->GetActivity(1)->Audio, QStringLiteral("Told.mp3"));
        QCOMPARE(saved[0]->GetActivity(1)->SquareCount(), before);
        QVERIFY(!t.W->Modified);
        // Cancel with nothing changed leaves the work unchanged.
        UiScript::QueueDialog([](QDialog *d) {
            auto *e = qobject_cast<TEditActivityFrm *>(d);
            QTest::mouseClick(e->CancelBtn, Qt::LeftButton);
            return -1;
        });
        t.Click(t.W->ActEdit, t.W->ActTB);
        QVERIFY(!t.W->Modified);
        ChooseSoundFile = nullptr;
        // Apply: written, shown and marked.
        UiScript::QueueDialog([](QDialog *d) {
            auto *e = qobject_cast<TEditActivityFrm *>(d);
            // Square 12 is row 2, column 2, so Apply appends "Visit square C3".
            const TRectI r = e->SquareTable()[12].Rect;
            QTest::mouseClick(e->Pic, Qt::LeftButton, {}, QPoint(r.Left + 3, r.Top + 3));
            QTest::mouseClick(e->ApplyBtn, Qt::LeftButton);
            return -1;
        });
        t.Click(t.W->ActEdit, t.W->ActTB);
        QCOMPARE(t.Farm()->GetActivity(1)->SquareCount(), before + 1);
        // The new target is appended, so its line is at index `before`.
        QCOMPARE(t.W->TaskListbox->item(before)->text(), QStringLiteral("Visit square C3"));
        QVERIFY(t.W->Modified);
        QCOMPARE(t.W->ActivityLB->currentRow(), 2);
        // Each dialog's help page.
        QStringList pages;
        // Records the file name of each help page shown instead of opening it.
        THelpRouter::Instance().OnShow = [&](const QString &page) { pages << QFileInfo(page).fileName(); };
        // Both the edit and the new dialog derive from TActivityDlg, so one script clicks the help
        // button on either and then returns 2.
        UiScript::QueueDialog([](QDialog *d) {
            auto *e = qobject_cast<TActivityDlg *>(d);
            QTest::mouseClick(e->ToolBar->widgetForAction(e->HelpBtn), Qt::LeftButton);
            return 2;
        });
        t.Click(t.W->ActEdit, t.W->ActTB);
        UiScript::QueueDialog([](QDialog *d) {
            auto *e = qobject_cast<TActivityDlg *>(d);
            QTest::mouseClick(e->ToolBar->widgetForAction(e->HelpBtn), Qt::LeftButton);
            return 2;
        });
        t.Click(t.W->NewActBtn, t.W->ActTB);
        THelpRouter::Instance().OnShow = nullptr;
        // The edit dialog's page comes first, then the new dialog's.
        QCOMPARE(pages, (QStringList{"editing-activity.html", "adding-activity.html"}));
    }

    // The editor clears away, in both its audio folders, the takes that a
    // recording left when its program crashed; a take of a program running
    // at once and names that only look like takes stay.
    void staleTakesGoWhenTheEditorStarts()
    {
        TEditorFolder folder(QStringLiteral("1"));
        // The id of a process that has ended, so a take named with it counts as left behind.
        const qint64 ended = testsupport::EndedProcessId();
        QVERIFY(ended > 0);
        const QString stale = QStringLiteral(".kivo take %1-5a17e.wma").arg(ended);
        // Kept: a take named with the parent's id, which is still running; a ".part" file; a name
        // without the leading dot; and an unrelated file.
        const QStringList kept{QStringLiteral(".kivo take %1-5a17e.wma").arg(qint64(getppid())),
                               QStringLiteral(".kivo take %1-5a17e.wma.part").arg(ended),
                               QStringLiteral("kivo take %1-5a17e.wma").arg(ended), QStringLiteral("lesson.wma")};
        const QStringList folders{folder.Path() + QStringLiteral("audio/"), folder.CommonPath() + QStringLiteral("audio/")};
        // Every name is written into both audio folders.
        for (const QString &f : folders)
            for (const QString &name : kept + QStringList{stale})
                WriteBytes(f + name, "wma");
        // Constructing the window, without showing it, is enough to remove the stale takes.
        auto w = std::make_unique<TKVEditFrm>(folder.Path());
        QCOMPARE(AudioFolderOfKind(mkBuiltIn), folders[0]);
        QCOMPARE(AudioFolderOfKind(mkCommon), folders[1]);
        for (const QString &f : folders) {
            // QDir::Hidden is needed to list the names that start with a dot.
            QStringList left = QDir(f).entryList(QDir::Files | QDir::Hidden);
            QStringList want = kept;
            // Sorting both lists makes the comparison independent of listing order.
            left.sort();
            want.sort();
            QCOMPARE(left, want);
        }
        w.reset();
    }

    void editWithoutPicture()
    {
        TWindow t;
        t.ClickRow(1);
        // Removes the mat's picture; QVERIFY checks that the file existed and was deleted.
        QVERIFY(QFile::remove(t.Farm()->PicturePath()));
        // OK answers the one message about the missing picture.
        UiScript::QueueAnswer(mrOk);
        t.Click(t.W->ActEdit, t.W->ActTB);
        // No dialog opens, and exactly one message is shown.
        QVERIFY(UiScript::Dialogs().isEmpty());
        QCOMPARE(UiScript::Messages().size(), 1);
        QVERIFY(UiScript::Messages()[0].Text.contains(QStringLiteral("cannot be found")));
        QVERIFY(!t.W->Modified);
        // New activity and the start square do nothing without it.
        t.Click(t.W->NewActBtn, t.W->ActTB);
        t.Click(t.W->ActHomeBtn, t.W->ActTB);
        QVERIFY(UiScript::Dialogs().isEmpty());
        QCOMPARE(t.Farm()->ActivityCount(), 3);
    }

    void newActivityAndItsStartSquare()
    {
        TWindow t;
        t.ClickRow(1);
        UiScript::QueueDialog([](QDialog *d) {
            auto *n = qobject_cast<TNewTaskFrm *>(d);
            if (!n || n->windowTitle() != QLatin1String("Create a new activity"))
                return 0;
            // Squares 6 and 7 are B2 and C2 on a 5-column mat, clicked 4 pixels inside.
            for (int i : {6, 7}) {
                const TRectI r = n->SquareTable()[size_t(i)].Rect;
                QTest::mouseClick(n->Pic, Qt::LeftButton, {}, QPoint(r.Left + 4, r.Top + 4));
            }
            QTest::mouseClick(n->ApplyBtn, Qt::LeftButton);
            return -1;
        });
        t.Click(t.W->NewActBtn, t.W->ActTB);
        // The new activity is appended as the fourth, and its row becomes current.
        QCOMPARE(t.Farm()->ActivityCount(), 4);
        QCOMPARE(Rows(t.W->ActivityLB).last(), QStringLiteral("Activity 4"));
        QCOMPARE(t.W->ActivityLB->currentRow(), 4);
        QCOMPARE(t.Farm()->ActivityIndex, 3);
        QCOMPARE(Rows(t.W->TaskListbox), (QStringList{"Visit square B2", "Visit square C2"}));
        // A new activity starts on the mat's start square until one is set.
        QCOMPARE(t.Robot(), World(0, 0)); // the mat's start square
        QVERIFY(t.W->Modified);
        // Its start square through the home-square dialog.
        UiScript::QueueDialog([](QDialog *d) {
            auto *h = qobject_cast<TEditHomeFrm *>(d);
            if (!h || h->windowTitle() != QLatin1String("Click on the picture to set the start square"))
                return 0;
            // Square 24 is row 4, column 4, the corner E5, so the robot moves to World(4, 4).
            const TRectI r = h->SquareArray()[24].Rect;
            QTest::mouseClick(h->Pic, Qt::LeftButton, {}, QPoint(r.Left + 2, r.Top + 2));
            h->ApplyBtn->click();
            return -1;
        });
        t.Click(t.W->ActHomeBtn, t.W->ActTB);
        QCOMPARE(t.Robot(), World(4, 4));
        // Ctrl+A from the menu opens the new dialog too; cancelled, nothing.
        UiScript::QueueDialog([](QDialog *) { return 2; });
        t.W->NewAct1->trigger();
        QCOMPARE(t.Farm()->ActivityCount(), 4);
        QCOMPARE(t.W->NewAct1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_A));
    }
};

// Creates the application and runs each private slot, with init and cleanup around every test; the
// moc include supplies the Q_OBJECT code for this class defined in a .cpp file.
QTEST_MAIN(TestActivityList)
#include "tst_gl_activitylist.moc"
