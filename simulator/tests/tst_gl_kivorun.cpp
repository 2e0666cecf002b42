// Programming and running the robot in the main window: the navigation
// buttons and keys, the 40-command warning, Insert, Edit, Delete and Clear,
// Go, Stop and Home, the command caption, the controls around a run, the
// activity check with the score and the reward, and the speed dialogs.

#include "tests/support/KivoTestFolder.h"
#include "tests/support/KivoTestWindow.h"

#include "common/strings/kv_StrConstants.h"
#include "platform/media/kivo_media.h"
#include "platform/scene/kivo_cadencer.h"
#include "platform/scene/kivo_scene.h"
#include "platform/scene/kivo_viewer.h"
#include "platform/system/kivo_settings.h"
#include "platform/ui/kivo_ui.h"
#include "simulator/uKVCmdDialogs.h"
#include "simulator/uKVMain.h"
#include "tests/support/WindowFocus.h"

#include <QAction>
#include <QCheckBox>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <limits>

using namespace kt;

namespace {

// Builds a main window that keeps its files in the given folder, then slows its cadencer so far
// that no tick fires unless a test calls Progress. Each test owns the returned window, and the
// window is destroyed when the test returns.
std::unique_ptr<TKivoFrm> MakeWindow(const TProgramFolder &folder)
{
    auto w = kt::MakeKivoWindow(folder.Path());
    w->Cadencer->SetInterval(1000000); // the test drives every tick itself
    return w;
}

// Writes the mat's command codes as decimal digits, one per command and in list order, so a whole
// program can be compared in one QCOMPARE. Buttons F, B, R, L, P give 0, 1, 2, 3, 4, so forward,
// left, forward reads "030".
QString Codes(const TKVMat *mat)
{
    QString s;
    for (int i = 0; i < mat->CommandCount(); ++i)
        s += QString::number(int(mat->GetCommand(i)->Code));
    return s;
}

// Collects the caption of every listbox row in order, so the test can compare what the user sees
// with the codes in the mat.
QStringList Lines(const TCommandListbox *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->Text(i);
    return out;
}

// Adds commands by their buttons: F, B, R, L, P.
void Press(TKivoFrm &w, const QString &codes)
{
    // Each character clicks one button, so the commands go in through the same path a user click
    // takes. The string "FL" clicks forward and then turn left.
    for (const QChar c : codes) {
        // Any character other than F, B, R or L falls through to the pause button, so "X" also
        // adds a pause.
        QToolButton *b = c == u'F' ? w.MoveFwdBtn : c == u'B' ? w.MoveBackBtn : c == u'R' ? w.TurnRightBtn
                       : c == u'L' ? w.TurnLeftBtn : w.PauseBtn;
        b->click();
    }
}

// Ticks of a fixed step until the run stops (at most maxTicks).
int RunToEnd(TKivoFrm &w, double dt = 0.05, int maxTicks = 10000)
{
    // Counts the ticks taken. The maxTicks cap stops a run that never ends from hanging the test:
    // 10000 ticks of 0.05 is 500 simulated seconds. Callers that need the run to have stopped
    // check Running() themselves.
    int n = 0;
    while (w.Running() && n < maxTicks) {
        w.Cadencer->Progress(dt);
        ++n;
    }
    return n;
}

} // namespace

// A Qt Test class. Each private slot other than the three fixtures is one test function, and
// data-driven tests pair a name_data slot that builds rows with a slot of the same name that
// QFETCHes them.
class TestKivoRun : public QObject {
    Q_OBJECT
private slots:
    // The shared window-test fixtures run once before all tests, then before and after each test
    // function.
    void initTestCase() { kt::TWindowTest::InitTestCase(); }
    void init() { kt::TWindowTest::Init(); }
    void cleanup() { kt::TWindowTest::Cleanup(); }

    void buttonsAppendAndMarkChanged()
    {
        TProgramFolder folder;
        auto w = MakeWindow(folder);
        QVERIFY(w->CurrentMat());
        QCOMPARE(w->FileState, uint8_t(0));
        Press(*w, QStringLiteral("FBRLP"));
        QCOMPARE(Codes(w->CurrentMat()), QStringLiteral("01234"));
        // The captions match the codes one to one in the same order, so row i of the list
        // describes command i of the mat.
        QCOMPARE(Lines(w->Listbox), (QStringList{rsMoveForward, rsMoveBack, rsTurnRight, rsTurnLeft, rsPause}));
        QCOMPARE(w->Listbox->currentRow(), 4);
        QCOMPARE(w->FileState, uint8_t(1));
        QVERIFY(w->FileSaveBtn->isEnabled());
        QVERIFY(w->ExecuteBtn->isEnabled());
        QCOMPARE(w->CommandDP->windowTitle(), QStringLiteral("Command 5 of 5"));
        // RunPose follows the last command appended, here the pause.
        QCOMPARE(w->RunPose.Code, ccPause);
    }

    // The activity buttons move the index inside -1 .. last and never wrap.
    void activityButtons_data()
    {
        QTest::addColumn<QString>("presses"); // N next, P previous, R reset
        QTest::addColumn<int>("index");
        QTest::newRow("none") << QString() << -1;
        QTest::newRow("next") << "N" << 0;
        QTest::newRow("next twice") << "NN" << 1;
        // With two activities the last index is 1, so a third Next leaves the index at 1 and does
        // not wrap back to the mat.
        QTest::newRow("next past the last stays") << "NNN" << 1;
        QTest::newRow("previous on the mat stays") << "P" << -1;
        QTest::newRow("previous from the first goes to the mat") << "NP" << -1;
        QTest::newRow("previous") << "NNP" << 0;
        QTest::newRow("reset") << "NNR" << -1;
    }
    void activityButtons()
    {
        QFETCH(QString, presses);
        QFETCH(int, index);
        TProgramFolder folder;
        auto w = MakeWindow(folder);
        TKVMat *mat = w->CurrentMat();
        QVERIFY(mat);
        // Starts on the mat itself and removes whatever activities the mat came with, so exactly
        // two exist and the indexes the data expects, -1 to 1, hold.
        mat->ActivityIndex = -1;
        while (mat->ActivityCount() > 0)
            mat->DeleteActivity(0);
        mat->AddActivity(std::make_unique<TActivity>());
        mat->AddActivity(std::make_unique<TActivity>());
        // Added while the index is still -1, this command belongs to the mat's list and not to
        // either activity.
        Press(*w, QStringLiteral("F")); // on the mat's own list
        for (const QChar c : presses)
            (c == u'N' ? w->NextAct : c == u'P' ? w->PrevAct : w->ResetAct)->trigger();
        QCOMPARE(mat->ActivityIndex, index);
        // Next is enabled only below the last index, 1. Previous and Reset are enabled only while
        // an activity, index 0 or above, is current.
        QCOMPARE(w->NextAct->isEnabled(), index < 1);
        QCOMPARE(w->PrevAct->isEnabled(), index >= 0);
        QCOMPARE(w->ResetAct->isEnabled(), index >= 0);
        // The list shown is the current one: the mat's command only on the mat.
        QCOMPARE(w->Listbox->count(), index == -1 ? 1 : 0);
        // Moving between activities never moves or copies the mat's command out of the mat's own
        // list.
        QCOMPARE(int(mat->Commands.size()), 1);
    }

    void commandKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("codes");
        // Only keypad digits count: 8, 2, 6 and 4 map to forward, back, right and left like a
        // direction pad. The Pause key needs no modifier.
        QTest::newRow("keypad 8") << int(Qt::Key_8) << int(Qt::KeypadModifier) << QStringLiteral("0");
        QTest::newRow("keypad 2") << int(Qt::Key_2) << int(Qt::KeypadModifier) << QStringLiteral("1");
        QTest::newRow("keypad 6") << int(Qt::Key_6) << int(Qt::KeypadModifier) << QStringLiteral("2");
        QTest::newRow("keypad 4") << int(Qt::Key_4) << int(Qt::KeypadModifier) << QStringLiteral("3");
        QTest::newRow("pause key") << int(Qt::Key_Pause) << 0 << QStringLiteral("4");
        // The same 8 without the keypad modifier adds nothing, so the expected codes are empty.
        QTest::newRow("plain 8") << int(Qt::Key_8) << 0 << QString();
    }
    void commandKeys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, codes);
        TProgramFolder folder;
        auto w = MakeWindow(folder);
        // CommandKey is called directly with the key and its modifiers, without going through a
        // real key event.
        w->CommandKey(key, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(Codes(w->CurrentMat()), codes);
    }

    void keyDuringRunAddsNothing()
    {
        TProgramFolder folder;
        auto w = MakeWindow(folder);
        Press(*w, QStringLiteral("FF"));
        w->ExecuteBtnClick();
        QVERIFY(w->Running());
        // During a run the key is still reported as handled, since CommandKey returns true, but no
        // command is added.
        QVERIFY(w->CommandKey(Qt::Key_8, Qt::KeypadModifier));
        QCOMPARE(Codes(w->CurrentMat()), QStringLiteral("00"));
    }

    void commandLimit_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("answer"); // -1: no warning expected
        QTest::addColumn<bool>("dontAsk");
        QTest::addColumn<int>("expected");
        // The warning fires only when the list holds exactly 40 commands. Going from 39 to 40 and
        // from 41 to 42 pass without a question.
        QTest::newRow("39 no warning") << 39 << -1 << false << 40;
        QTest::newRow("40 warns, yes") << 40 << mrYes << false << 41;
        QTest::newRow("40 warns, no keeps 40") << 40 << mrNo << false << 40;
        // Closing the warning window (mrCancel) is not a refusal, so the command is still added.
        QTest::newRow("40 warns, window closed adds") << 40 << mrCancel << false << 41;
        QTest::newRow("41 no warning") << 41 << -1 << false << 42;
        // Answering No with "don't ask again" checked refuses this command and turns the question
        // off for later ones.
        QTest::newRow("40, no, don't ask again") << 40 << mrNo << true << 40;
    }
    void commandLimit()
    {
        QFETCH(int, count);
        QFETCH(int, answer);
        QFETCH(bool, dontAsk);
        QFETCH(int, expected);
        TProgramFolder folder;
        auto w = MakeWindow(folder);
        // Switched off only while the list is filled to the starting count, then restored, so that
        // only the tested press can raise the warning.
        w->cmdNoWarning = true; // the list is filled without the question
        Press(*w, QString(count, u'F'));
        w->cmdNoWarning = false;
        QCOMPARE(w->Listbox->count(), count);
        // Gets one entry per dialog the handler sees. An empty string records a dialog that is not
        // the warning, which makes the comparison below fail.
        QStringList shown;
        // A handler is queued only when the data expects a warning, so an unexpected warning has
        // no scripted answer.
        if (answer >= 0)
            UiScript::QueueDialog([&](QDialog *d) {
                auto *warning = qobject_cast<TWarningFrm *>(d);
                shown << (warning ? warning->Label1->text() : QString());
                if (warning)
                    warning->CheckBox->setChecked(dontAsk);
                return answer;
            });
        Press(*w, QStringLiteral("L"));
        QCOMPARE(w->Listbox->count(), expected);
        QCOMPARE(w->CurrentMat()->CommandCount(), expected);
        // Exactly one warning is expected, showing the 40-command text, or none at all.
        QCOMPARE(shown, answer >= 0 ? QStringList{rsTheRealKivoCanOnlyHold40Commands} : QStringList{});
        // The checkbox state carries over into cmdNoWarning, whatever the answer was.
        QCOMPARE(w->cmdNoWarning, dontAsk);
        // Only the "don't ask again" row gets here. Its No left the count at 40, so the next press
        // is again at the limit, and it goes in without any queued dialog.
        if (dontAsk) {
            // Never asked again: the next addition at 40 goes straight in.
            QCOMPARE(w->Listbox->count(), 40);
            // No dialog is queued for this press, so a warning appearing here would find no
            // scripted answer.
            Press(*w, QStringLiteral("L"));
            QCOMPARE(w->Listbox->count(), 41);
        }
    }

    void insert_data()
    {
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("codes");
        QTest::addColumn<int>("newSelection");
        // The pause always goes in after the selected line. Only on the last line does the
        // selection move to the new line, 5; otherwise it stays on the selected row.
        QTest::newRow("last line appends") << 4 << QStringLiteral("000004") << 5;
        // Selecting row 1 of five forwards puts the pause at index 2, giving "004000", and the
        // selection stays on row 1.
        QTest::newRow("line 1 of 5: new line 2") << 1 << QStringLiteral("004000") << 1;
        QTest::newRow("first line") << 0 << QStringLiteral("040000") << 0;
    }
    void insert()
    {
        QFETCH(int, selected);
        QFETCH(QString, codes);
        QFETCH(int, newSelection);
        TProgramFolder folder;
        auto w = MakeWindow(folder);
        Press(*w, QStringLiteral("FFFFF"));
        // Cleared so that the later check for 1 shows that Insert, and not the earlier presses,
        // marked the work changed.
        w->FileState = 0;
        w->Listbox->setCurrentRow(selected);
        // Picks pause by clicking its button inside the insert dialog. Any other dialog type is
        // answered with mrCancel.
        UiScript::QueueDialog([](QDialog *d) {
            auto *ins = qobject_cast<TInsertCmdFrm *>(d);
            if (!ins)
                return int(mrCancel);
            ins->PauseBtn->click();
            return -1;
        });
        w->InsertBtnClick();
        QCOMPARE(Codes(w->CurrentMat()), codes);
        QCOMPARE(Lines(w->Listbox).size(), 6);
        // The row holding the caption rsPause is found at the position of '4' in the expected
        // codes, tying the list row to the mat position.
        QCOMPARE(w->Listbox->Text(codes.indexOf(u'4')), rsPause);
        QCOMPARE(w->Listbox->currentRow(), newSelection);
        // Insert marks the work changed, from 0 to 1, like an appended command.
        QCOMPARE(w->FileState, uint8_t(1));
    }

    // With no row selected there is nothing to insert after, so the list must stay "00".
    void insertWithoutSelectionDoesNothing()
    {
        TProgramFolder folder;
        auto w = MakeWindow(folder);
        Press(*w, QStringLiteral("FF"));
        w->Listbox->setCurrentRow(-1);
        // Code 3 is the one turn left would add.
        w->InsertCommand(3);
        QCOMPARE(Codes(w->CurrentMat()), QStringLiteral("00"));
    }

    void edit()
    {
        TProgramFolder folder;
        auto w = MakeWindow(folder);
        Press(*w, QStringLiteral("FF"));
        w->FileState = 2;
        w->Listbox->setCurrentRow(0);
        // Starts true so the later check also fails if the handler never ran.
        bool okEnabledForSame = true;
        UiScript::QueueDialog([&](QDialog *d) {
            auto *e = qobject_cast<TEditFrm *>(d);
            if (!e)
                return int(mrCancel);
            e->ForwardRB->click(); // the same command: OK stays off
            okEnabledForSame = e->OKBtn->isEnabled();
            e->LeftRB->click();
            e->OKBtn->click();
            return -1;
        });
        w->EditBtnClick();
        // OK must stay disabled while the chosen command is the same as the one being edited.
        QVERIFY(!okEnabledForSame);
        QCOMPARE(Codes(w->CurrentMat()), QStringLiteral("30"));
        QCOMPARE(w->Listbox->Text(0), rsTurnLeft);
        // Editing raises FileState from 2 to 3, just as an addition raises 0 to 1, and Save is
        // enabled.
        QCOMPARE(w->FileState, uint8_t(3));
        QVERIFY(w->FileSaveBtn->isEnabled());

        // A cancelled edit leaves both the command and the code string unchanged.
        UiScript::QueueDialog([](QDialog *) { return int(mrCancel); });
        w->EditBtnClick();
        QCOMPARE(Codes(w->CurrentMat()), QStringLiteral("30"));
    }

    void deleteLine_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("codes");
        QTest::addColumn<int>("newSelection");
        // Deleting row 0 of two selects row 0, which now holds the former row 1.
        QTest::newRow("line 0 of two") << QStringLiteral("FB") << 0 << mrYes << QStringLiteral("1") << 0;
        // Deleting the last row of two selects the new last row, 0.
        QTest::newRow("line 1 of two") << QStringLiteral("FB") << 1 << mrYes << QStringLiteral("0") << 0;
        // Deleting the only line empties the list and leaves no selection, -1.
        QTest::newRow("only line") << QStringLiteral("R") << 0 << mrYes << QString() << -1;
        QTest::newRow("answer no") << QStringLiteral("FB") << 1 << mrNo << QStringLiteral("01") << 1;
    }
    void deleteLine()
    {
        QFETCH(QString, start);
        QFETCH(int, selected);
        QFETCH(int, answer);
        QFETCH(QString, codes);
        QFETCH(int, newSelection);
        TProgramFolder folder;
        auto w = MakeWindow(folder);
        Press(*w, start);
        w->FileState = 0;
        w->Listbox->setCurrentRow(selected);
        // Read before deleting, because the confirmation text is rsDeleteCommand followed by this
        // caption.
        const QString caption = w->Listbox->Text(selected);
        // The queued answer is used by the confirmation message box that DeleteBtnClick shows.
        UiScript::QueueAnswer(answer);
        w->DeleteBtnClick();
        QCOMPARE(UiScript::Messages().value(0).Text, rsDeleteCommand + caption);
        QCOMPARE(Codes(w->CurrentMat()), codes);
        QCOMPARE(w->Listbox->count(), codes.size());
        QCOMPARE(w->Listbox->currentRow(), newSelection);
        // FileState becomes 1 only when the deletion was confirmed. No keeps the 0 set above.
        QCOMPARE(w->FileState, uint8_t(answer == mrYes ? 1 : 0));
        // Delete stays enabled only while a row is still selected, so emptying the list disables
        // it.
        QCOMPARE(w->DeleteBtn->isEnabled(), newSelection >= 0);
    }

    // After a confirmed Clear, the mat and the list are both empty and the controls that need
    // commands are disabled. The panel caption falls back to rsCommands and the score label is
    // reset to a single space.
    void clear()
    {
        TProgramFolder folder;
        auto w = MakeWindow(folder);
        Press(*w, QStringLiteral("FFR"));
        UiScript::QueueAnswer(mrYes);
        w->ClearListBtnClick();
        QCOMPARE(w->CurrentMat()->CommandCount(), 0);
        QCOMPARE(w->Listbox->count(), 0);
        QVERIFY(!w->ExecuteBtn->isEnabled());
        QVERIFY(!w->ClearListBtn->isEnabled());
        QCOMPARE(w->CommandDP->windowTitle(), rsCommands);
        QCOMPARE(w->ScoreLabel->text(), QStringLiteral(" "));
    }

    void enableControls_data()
    {
        QTest::addColumn<bool>("enable");
        QTest::addColumn<QString>("commands");
        QTest::addColumn<int>("selected");
        QTest::newRow("on, commands, selected") << true << QStringLiteral("FF") << 1;
        QTest::newRow("on, commands, none selected") << true << QStringLiteral("FF") << -1;
        QTest::newRow("on, empty") << true << QString() << -1;
        QTest::newRow("off, commands, selected") << false << QStringLiteral("FF") << 0;
        QTest::newRow("off, empty") << false << QString() << -1;
    }
    void enableControls()
    {
        QFETCH(bool, enable);
        QFETCH(QString, commands);
        QFETCH(int, selected);
        TProgramFolder folder;
        auto w = MakeWindow(folder);
        Press(*w, commands);
        w->Listbox->setCurrentRow(selected);
        w->EnableControls(enable);
        // True when the row starts with any commands at all.
        const bool any = !commands.isEmpty();
        QCOMPARE(w->ClearListBtn->isEnabled(), enable && any);
        QCOMPARE(w->ExecuteBtn->isEnabled(), enable && any);
        QCOMPARE(w->Execute2btn->isEnabled(), enable && any);
        QCOMPARE(w->HomeBtn->isEnabled(), enable);
        // Stop is the mirror of the rest: it is enabled only when the controls are turned off, as
        // during a run.
        QCOMPARE(w->StopBtn->isEnabled(), !enable);
        QCOMPARE(w->NavDP->isEnabled(), enable);
        QCOMPARE(w->CommandDP->isEnabled(), enable);
        // Print depends only on there being commands, whatever the enable flag says.
        QCOMPARE(w->CmdPrintBtn->isEnabled(), any);
        // The line commands Delete, Edit and Insert need both enabled controls and a selected row.
        QCOMPARE(w->DeleteBtn->isEnabled(), enable && selected >= 0);
        QCOMPARE(w->EditBtn->isEnabled(), enable && selected >= 0);
        QCOMPARE(w->InsertBtn->isEnabled(), enable && selected >= 0);
    }

    // The robot drives its squares; the panel caption shows the command last
    // finished while the next one runs.
    void runAndCaptionLag()
    {
        // Heading 0 makes forward move along +x, which the position checks below rely on.
        TProgramFolder folder;
        auto w = MakeWindow(folder);
        w->CurrentMat()->Heading = 0;
        Press(*w, QStringLiteral("FLF"));
        // Records the starting pose, so the moves below are checked as offsets from it and do not
        // depend on where the mat puts the robot.
        const TRunPose start = w->PoseAfter(0);
        w->ExecuteBtnClick();
        QVERIFY(w->Running());
        QVERIFY(!w->NavDP->isEnabled());
        QVERIFY(w->StopBtn->isEnabled());
        QVERIFY(!w->FileSaveBtn->isEnabled());
        QCOMPARE(w->CommandDP->windowTitle(), QStringLiteral("Command 1 of 3"));
        // Ticks until the list moves on to row 1, which is the moment the first command has
        // finished.
        while (w->Listbox->currentRow() == 0)
            w->Cadencer->Progress(0.05);
        // Command 1 runs; the caption still names command 1, the one finished.
        QCOMPARE(w->CommandDP->windowTitle(), QStringLiteral("Command 1 of 3"));
        // One forward move has covered 7 units in x, the step the later checks also use.
        QCOMPARE(w->KivoDC->Position().x(), start.Position.X + 7.0f);
        RunToEnd(*w);
        QVERIFY(!w->Running());
        // After the run the last row, 2, stays selected and the caption catches up to command 3.
        QCOMPARE(w->Listbox->currentRow(), 2);
        QCOMPARE(w->CommandDP->windowTitle(), QStringLiteral("Command 3 of 3"));
        // Forward, left (heading 0 to 90: -z), forward.
        QCOMPARE(w->KivoDC->Position().x(), start.Position.X + 7.0f);
        QCOMPARE(w->KivoDC->Position().z(), start.Position.Z - 7.0f);
        QVERIFY(w->NavDP->isEnabled());
        // Save, disabled during the run, comes back when the run ends.
        QVERIFY(w->FileSaveBtn->isEnabled());
    }

    void stopAndGo_data()
    {
        QTest::addColumn<int>("stopAt");   // line running when Stop is pressed
        QTest::addColumn<bool>("home");    // Home pressed after Stop
        QTest::addColumn<int>("clickLine"); // a line clicked after Stop, -1 for none
        QTest::addColumn<int>("goLine");   // the line Go starts on
        QTest::addColumn<bool>("keepsProgress");
        // Stopped on row 2, Go resumes row 2 and keeps the progress made within it.
        QTest::newRow("mid run continues") << 2 << false << -1 << 2 << true;
        // Stopped on the last row, 5, Go starts the whole program over from row 0.
        QTest::newRow("last line starts over") << 5 << false << -1 << 0 << false;
        // Home after a Stop drops the stopped state, so Go starts fresh from row 0.
        QTest::newRow("home after stop is fresh") << 2 << true << -1 << 0 << false;
        // Clicking a different row after a Stop makes Go start from that row with zero progress.
        QTest::newRow("another line clicked starts there afresh") << 2 << false << 4 << 4 << false;
        QTest::newRow("the stopped line clicked continues") << 2 << false << 2 << 2 << true;
    }
    void stopAndGo()
    {
        QFETCH(int, stopAt);
        QFETCH(bool, home);
        QFETCH(int, clickLine);
        QFETCH(int, goLine);
        QFETCH(bool, keepsProgress);
        TProgramFolder folder;
        auto w = MakeWindow(folder);
        // Only rows that click the list need a shown and exposed window, because the mouse click
        // goes to the list's viewport.
        if (clickLine >= 0) {
            w->show();
            QVERIFY(kt::WaitExposed(w.get()));
        }
        Press(*w, QStringLiteral("FRFLFF"));
        w->ExecuteBtnClick();
        // Ticks until the stop row is current. The extra tick after the loop gives that command
        // some progress, which is checked to be above 0.
        while (w->Listbox->currentRow() < stopAt)
            w->Cadencer->Progress(0.05);
        w->Cadencer->Progress(0.05);
        // The progress within the current command at the moment of Stop, compared exactly after Go
        // when the run resumes.
        const float progress = w->Run.Step();
        QVERIFY(progress > 0);
        w->StopBtnClick();
        QVERIFY(!w->Running());
        // The stop happened partway through a command, which is what lets Go resume it.
        QVERIFY(w->Run.StoppedMidRun());
        QVERIFY(w->NavDP->isEnabled());
        // Home clears the stopped state and then disables itself.
        if (home) {
            w->HomeBtnClick();
            QVERIFY(!w->Run.StoppedMidRun());
            QVERIFY(!w->HomeBtn->isEnabled());
        }
        if (clickLine >= 0) {
            // The click goes to the centre of the line's rectangle, which must lie inside the
            // visible viewport for the click to land.
            const QRect line = w->Listbox->LineRect(clickLine);
            QVERIFY(w->Listbox->viewport()->rect().contains(line.center()));
            QTest::mouseClick(w->Listbox->viewport(), Qt::LeftButton, {}, line.center());
            QCOMPARE(w->Listbox->currentRow(), clickLine);
        }
        // Go starts at goLine. Resuming clears the stopped state, and the step is either the saved
        // progress or 0.
        w->ExecuteBtnClick();
        QVERIFY(w->Running());
        QVERIFY(!w->Run.StoppedMidRun());
        QCOMPARE(w->Listbox->currentRow(), goLine);
        if (keepsProgress)
            QCOMPARE(w->Run.Step(), progress);
        else
            QCOMPARE(w->Run.Step(), 0.0f);
        // The robot is placed where PoseAfter puts it for the starting row, which is the same call
        // the other tests use for the start of a run.
        const TRunPose pose = w->PoseAfter(goLine);
        QCOMPARE(w->KivoDC->Position().x(), pose.Position.X);
        QCOMPARE(w->KivoDC->Position().z(), pose.Position.Z);
        // Lets the remaining commands finish before the window goes out of scope.
        RunToEnd(*w);
    }

    void showStepsAnimatesNewCommand()
    {
        TProgramFolder folder;
        auto w = MakeWindow(folder);
        w->CurrentMat()->Heading = 90;
        // With Show steps on, pressing a command button also runs that command at once, so the run
        // is already active right after Press.
        w->StepBtn->setChecked(true);
        const TRunPose start = w->PoseAfter(0);
        Press(*w, QStringLiteral("B"));
        QVERIFY(w->Running());
        QVERIFY(!w->NavDP->isEnabled());
        RunToEnd(*w);
        QCOMPARE(w->KivoDC->Position().z(), start.Position.Z + 7.0f); // heading 90, back: +z
        QVERIFY(w->NavDP->isEnabled());
    }


    // An object on the robot's square, tested at the end of a tick: its
    // centre strictly inside the 2.0 square around the robot is a contact;
    // flat objects never are.
    void collisionSquare_data()
    {
        QTest::addColumn<float>("dx");
        QTest::addColumn<float>("dz");
        QTest::addColumn<float>("flat");
        QTest::addColumn<bool>("hit");
        QTest::newRow("centre") << 0.0f << 0.0f << 0.0f << true;
        QTest::newRow("1.9 in x") << 1.9f << 0.0f << 0.0f << true;
        QTest::newRow("2.0 in x is no hit") << 2.0f << 0.0f << 0.0f << false;
        QTest::newRow("-2.0 in z is no hit") << 0.0f << -2.0f << 0.0f << false;
        QTest::newRow("-1.9 in z") << 0.0f << -1.9f << 0.0f << true;
        QTest::newRow("flat on the robot") << 0.0f << 0.0f << 1.0f << false;
    }
    void collisionSquare()
    {
        QFETCH(float, dx);
        QFETCH(float, dz);
        QFETCH(float, flat);
        QFETCH(bool, hit);
        TProgramFolder folder;
        auto w = MakeWindow(folder);
        // Two pauses keep the robot standing on its square through both ticks, so the object's
        // offset from it stays exact.
        Press(*w, QStringLiteral("PP"));
        // Set to 2 so that the unchanged codes below show that nothing was removed.
        w->FileState = 2;
        w->ExecuteBtnClick();
        // One tick puts the run inside the first pause, on row 0.
        w->Cadencer->Progress(0.05);
        QVERIFY(w->Running());
        QCOMPARE(w->Listbox->currentRow(), 0);
        const QVector3D robot = w->KivoDC->Position();
        // The object goes into ExtraDC, the objects tested for contact at the end of the next
        // tick.
        auto *object = w->ExtraDC->AddNew<kscene::DummyCube>();
        // A nonzero TagFloat marks the object as flat. The data uses 1.0 for this, and flat
        // objects never count as a contact.
        object->TagFloat = flat;
        // Offsets are measured from the robot's centre. The bound is strict: 1.9 is inside and
        // hits, 2.0 is outside and does not.
        object->SetPosition(robot.x() + dx, 0, robot.z() + dz);
        // This tick ends with the contact test, which stops the run on a hit.
        w->Cadencer->Progress(0.05);
        QCOMPARE(w->Running(), !hit);
        // A contact during an earlier command keeps every command.
        QCOMPARE(Codes(w->CurrentMat()), QStringLiteral("44"));
        QVERIFY(!w->Run.StoppedMidRun());
        // A contact ends the run, so the navigation panel comes back only on a hit.
        QCOMPARE(w->NavDP->isEnabled(), hit);
        if (hit) {
            // The run was not stopped partway through a command, so Go restarts from row 0 and
            // does not resume.
            w->ExecuteBtnClick(); // starts over at the first command
            QCOMPARE(w->Listbox->currentRow(), 0);
        }
    }

    // A contact in the last command takes that command off the list; the
    // changed list is work to be saved.
    void collisionRemovesLastCommand_data()
    {
        QTest::addColumn<QString>("commands");
        QTest::addColumn<QString>("left");
        QTest::addColumn<int>("selected");
        // A contact during the trailing pause removes it, leaving the right turn, code 2, selected
        // on row 0.
        QTest::newRow("two commands") << QStringLiteral("RP") << QStringLiteral("2") << 0;
        // Removing the only command empties the list and leaves no selection.
        QTest::newRow("the only command") << QStringLiteral("P") << QString() << -1;
    }
    void collisionRemovesLastCommand()
    {
        QFETCH(QString, commands);
        QFETCH(QString, left);
        QFETCH(int, selected);
        TProgramFolder folder;
        auto w = MakeWindow(folder);
        // A five-second pause lasts about a hundred ticks of 0.05, so the run is still inside the
        // last command when the object is placed.
        w->PauseTime = 5.0f;
        Press(*w, commands);
        // Starts from a saved-looking state with the file buttons refreshed, so the move to 3 and
        // the enabled Save come from the removal.
        w->FileState = 2;
        w->UpdateFileButtons();
        w->ExecuteBtnClick();
        // Ticks until the last row is the current one.
        while (w->Listbox->currentRow() < w->Listbox->count() - 1)
            w->Cadencer->Progress(0.05);
        auto *object = w->ExtraDC->AddNew<kscene::DummyCube>();
        // The object is placed on the robot's own square, so the contact test finds it.
        object->SetPosition(w->KivoDC->Position().x(), 0, w->KivoDC->Position().z());
        // Calls the contact test directly instead of waiting for a tick to run it.
        w->CheckCollision();
        QVERIFY(!w->Running());
        QCOMPARE(Codes(w->CurrentMat()), left);
        QCOMPARE(w->Listbox->count(), left.size());
        QCOMPARE(w->Listbox->currentRow(), selected);
        // The removed command counts as an edit, so FileState rises from 2 to 3.
        QCOMPARE(w->FileState, uint8_t(3));
        QVERIFY(w->FileSaveBtn->isEnabled());
        // With one command left the caption names it. With none the caption falls back to
        // rsCommands.
        QCOMPARE(w->CommandDP->windowTitle(),
                 left.isEmpty() ? rsCommands : QStringLiteral("Command 1 of 1"));
    }

    // Holding an object: a contact puts the held object back, the run goes on.
    void collisionWithObjectHeld()
    {
        TProgramFolder folder;
        auto w = MakeWindow(folder);
        Press(*w, QStringLiteral("PP"));
        w->ExecuteBtnClick();
        const QVector3D robot = w->KivoDC->Position();
        auto *held = w->ExtraDC->AddNew<kscene::DummyCube>();
        held->SetPosition(robot.x(), 0, robot.z());
        // The object is held while it sits on the robot's square, and its starting place is
        // recorded as (30, 0, 40).
        w->ObjectHeld = true;
        w->HeldObject = held;
        w->HeldObjectStart = TVector(30, 0, 40, 0);
        w->Cadencer->Progress(0.05);
        QVERIFY(w->Running());
        // The contact sends the held object, and the pick box with it, back to the recorded start.
        // The run goes on and no command is removed.
        QCOMPARE(held->Position(), QVector3D(30, 0, 40));
        QCOMPARE(w->PickBox->Position(), QVector3D(30, 0, 40));
        QCOMPARE(Codes(w->CurrentMat()), QStringLiteral("44"));
        // Releases the held object before the rest of the program runs.
        w->ObjectHeld = false;
        w->HeldObject = nullptr;
        RunToEnd(*w);
    }


    // With Show steps, clicking a line puts the robot after that command.
    void listboxClickShowsPose()
    {
        TProgramFolder folder;
        auto w = MakeWindow(folder);
        w->CurrentMat()->Heading = 0;
        Press(*w, QStringLiteral("FF"));
        const TRunPose start = w->PoseAfter(0);
        // The Steps1 menu action and StepBtn share one checked state, so triggering the action
        // checks the button.
        w->Steps1->trigger();
        QVERIFY(w->StepBtn->isChecked());
        QVERIFY(w->Steps1->isChecked());
        w->Listbox->setCurrentRow(1);
        // Row 1 is the second forward, so the robot shows the pose after both commands: 2 × 7 = 14
        // units along +x at heading 0.
        w->ListboxClick();
        QCOMPARE(w->KivoDC->Position().x(), start.Position.X + 14.0f);
        QVERIFY(w->HomeBtn->isEnabled());
        QCOMPARE(w->CommandDP->windowTitle(), QStringLiteral("Command 2 of 2"));
        // Home puts the robot back at the start, selects row 0 and disables itself.
        w->HomeBtnClick();
        QCOMPARE(w->KivoDC->Position().x(), start.Position.X);
        QCOMPARE(w->Listbox->currentRow(), 0);
        QVERIFY(!w->HomeBtn->isEnabled());
        // Triggering the action again unchecks the button.
        w->Steps1->trigger();
        QVERIFY(!w->StepBtn->isChecked());
    }

    // After every refill of the list its first line is selected, so the line
    // commands are there; a click on a line keeps them there.
    void lineCommandsAfterRefill_data()
    {
        QTest::addColumn<QString>("refill");
        QTest::newRow("mat selected") << "mat";
        QTest::newRow("work file opened") << "open";
        QTest::newRow("reset to start") << "reset";
    }
    void lineCommandsAfterRefill()
    {
        QFETCH(QString, refill);
        TProgramFolder folder;
        auto w = MakeWindow(folder);
        w->show();
        QVERIFY(kt::WaitExposed(w.get()));
        // Keeps the current mat's id so the list can be refilled by leaving this mat and coming
        // back.
        const int32_t id = w->CurrentMatId;
        Press(*w, QStringLiteral("FRB"));
        if (refill == QStringLiteral("mat")) {
            // Selecting mat 12 and then this mat again refills the list with this mat's three
            // commands.
            w->SelectMat(12);
            w->SelectMat(id);
        } else if (refill == QStringLiteral("open")) {
            // The file hooks are replaced by lambdas that return a fixed path, so no file dialog
            // opens. The work is saved there and then opened again.
            const QString path = folder.Path() + QStringLiteral("lines.kv4");
            w->GetSaveFileName = [&](const QString &) { return path; };
            QVERIFY(w->SaveAs1Click());
            w->GetOpenFileName = [&](const QString &) { return path; };
            w->Open1->trigger();
        } else {
            // ResetRun refills the list from the same program.
            w->ResetRun();
        }
        // Whatever did the refill, all three lines are back and the first is selected, so the line
        // commands are enabled.
        QCOMPARE(w->Listbox->count(), 3);
        QCOMPARE(w->Listbox->currentRow(), 0);
        for (QAction *a : {w->EditBtn, w->DeleteBtn, w->InsertBtn})
            QVERIFY2(a->isEnabled(), qPrintable(a->objectName()));

        // A click on the last line with the mouse.
        const QRect line = w->Listbox->LineRect(2);
        QVERIFY(w->Listbox->viewport()->rect().contains(line.center()));
        QTest::mouseClick(w->Listbox->viewport(), Qt::LeftButton, {}, line.center());
        QCOMPARE(w->Listbox->currentRow(), 2);
        for (QAction *a : {w->EditBtn, w->DeleteBtn, w->InsertBtn})
            QVERIFY2(a->isEnabled(), qPrintable(a->objectName()));
        // Delete now works on the clicked line.
        UiScript::QueueAnswer(mrYes);
        // Deleting row 2, the back command with code 1, leaves "02".
        w->DeleteBtn->trigger();
        QCOMPARE(Codes(w->CurrentMat()), QStringLiteral("02"));
    }

    // A click on a line of a list that had no selection enables the line
    // commands; none are offered during a run.
    void clickSelectsForLineCommands()
    {
        TProgramFolder folder;
        auto w = MakeWindow(folder);
        w->show();
        QVERIFY(kt::WaitExposed(w.get()));
        Press(*w, QStringLiteral("FF"));
        // With no row selected, EnableControls leaves Edit disabled even though the controls are
        // on.
        w->Listbox->setCurrentRow(-1);
        w->EnableControls(true);
        QVERIFY(!w->EditBtn->isEnabled());
        const QRect line = w->Listbox->LineRect(0);
        QTest::mouseClick(w->Listbox->viewport(), Qt::LeftButton, {}, line.center());
        QCOMPARE(w->Listbox->currentRow(), 0);
        for (QAction *a : {w->EditBtn, w->DeleteBtn, w->InsertBtn})
            QVERIFY2(a->isEnabled(), qPrintable(a->objectName()));
        // Go through the action, the same path as the toolbar.
        w->ExecuteBtn->trigger();
        QVERIFY(w->Running());
        // One large tick of 100 seconds carries the run past the first forward into row 1.
        w->Cadencer->Progress(100.0);
        QCOMPARE(w->Listbox->currentRow(), 1);
        // During a run the line commands stay disabled even though a row is selected.
        for (QAction *a : {w->EditBtn, w->DeleteBtn, w->InsertBtn})
            QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
        RunToEnd(*w);
        // When the run ends the line commands come back on the selected row.
        QVERIFY(w->EditBtn->isEnabled());
    }

    // Grid and axes changed during a run: the work is changed, but Save
    // waits for the end of the run.
    void gridOrAxesDuringRun_data()
    {
        QTest::addColumn<QString>("item");
        QTest::newRow("show axes") << "ShowAxes1";
        QTest::newRow("show grid") << "Grid2";
    }
    void gridOrAxesDuringRun()
    {
        QFETCH(QString, item);
        TProgramFolder folder;
        auto w = MakeWindow(folder);
        // The work is saved first, so the later checks start from a disabled Save.
        const QString path = folder.Path() + QStringLiteral("grid.kv4");
        Press(*w, QStringLiteral("FF"));
        w->GetSaveFileName = [&](const QString &) { return path; };
        QVERIFY(w->SaveAs1Click());
        QVERIFY(!w->FileSaveBtn->isEnabled());
        w->ExecuteBtn->trigger();
        QVERIFY(w->Running());
        QAction *a = item == QStringLiteral("Grid2") ? w->Grid2 : w->ShowAxes1;
        // The view toggle marks the work changed even during a run.
        a->trigger();
        // FileState rises to 3, but Save stays disabled until the run ends.
        QCOMPARE(w->FileState, uint8_t(3));
        QVERIFY(!w->FileSaveBtn->isEnabled());
        // Save1 in the File menu is checked after File1Click and also stays disabled during the
        // run.
        w->File1Click();
        QVERIFY(!w->Save1->isEnabled());
        RunToEnd(*w);
        QVERIFY(!w->Running());
        // At the end of the run the pending change enables Save.
        QVERIFY(w->FileSaveBtn->isEnabled());
    }

    void speedDialog()
    {
        TProgramFolder folder;
        auto w = MakeWindow(folder);
        double shown = 0;
        // The handler records the value the speed dialog shows, sets a new one and accepts.
        UiScript::QueueDialog([&](QDialog *d) {
            auto *s = qobject_cast<TSpeedFrm *>(d);
            if (!s)
                return int(mrCancel);
            shown = s->SpeedSE->value();
            s->SpeedSE->setValue(1.0);
            return int(mrOk);
        });
        w->Speed1Click();
        // The dialog shows 5 for the speed the window starts with.
        QCOMPARE(shown, 5.0);
        // A dialog value of 1 gives Speed 2, and TurnSpeed is ten times Speed, as storedSettings
        // also expects.
        QCOMPARE(w->Speed, 2.0f);
        QCOMPARE(w->TurnSpeed, 20.0f);

        UiScript::QueueDialog([&](QDialog *d) {
            auto *s = qobject_cast<TSpeedFrm *>(d);
            if (!s)
                return int(mrCancel);
            shown = s->SpeedSE->value();
            s->SpeedSE->setValue(9.0); // beyond the range: held at 5
            return int(mrOk);
        });
        // Pause1Click uses the same TSpeedFrm dialog, now showing the pause time, which starts at
        // 1.
        w->Pause1Click();
        QCOMPARE(shown, 1.0);
        QCOMPARE(w->PauseTime, 5.0f);
    }

    void storedSettings_data()
    {
        QTest::addColumn<double>("speed");
        QTest::addColumn<double>("pause");
        QTest::addColumn<float>("expectedSpeed");
        QTest::addColumn<float>("expectedPause");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("in range") << 4.0 << 2.5 << 4.0f << 2.5f;
        QTest::newRow("limits") << 20.0 << 0.0 << 20.0f << 0.0f;
        // Speed is held to at least 2 and at most 20. Pause is held to 0 through 5.
        QTest::newRow("speed below 2") << 1.0 << 1.0 << 2.0f << 1.0f;
        QTest::newRow("speed zero") << 0.0 << 1.0 << 2.0f << 1.0f;
        // A value that is not finite falls back to 10 for speed and 1 for pause, instead of being
        // clamped.
        QTest::newRow("nan") << nan << nan << 10.0f << 1.0f;
        // Positive infinity for speed and negative infinity for pause both take those fallbacks,
        // not the range limits.
        QTest::newRow("infinite") << inf << -inf << 10.0f << 1.0f;
        // 1e30 is finite, so it is clamped to 20, and a pause of 6 is clamped to 5.
        QTest::newRow("too big") << 1e30 << 6.0 << 20.0f << 5.0f;
        QTest::newRow("negative pause") << 8.0 << -0.5 << 8.0f << 0.0f;
    }
    void storedSettings()
    {
        QFETCH(double, speed);
        QFETCH(double, pause);
        QFETCH(float, expectedSpeed);
        QFETCH(float, expectedPause);
        TProgramFolder folder;
        auto w = MakeWindow(folder);
        // Applies the stored values directly, without going through QSettings.
        w->ApplyStoredRunSettings(speed, pause);
        QCOMPARE(w->Speed, expectedSpeed);
        // TurnSpeed is derived from Speed in every row, including the clamped and fallback ones.
        QCOMPARE(w->TurnSpeed, 10.0f * expectedSpeed);
        QCOMPARE(w->PauseTime, expectedPause);
    }

    // A run on an activity that ends on its target: reward, Done, score; the
    // timer hides the reward again.
    void rewardAndScore()
    {
        TProgramFolder folder;
        auto w = MakeWindow(folder);
        w->SelectMat(12);
        TKVMat *mat = w->CurrentMat();
        QVERIFY(mat);
        // Mat 12 comes with exactly two activities, the 2 in the score "1/2".
        QCOMPARE(mat->ActivityCount(), 2);
        // Selects the first activity and rebuilds it as a single target one square forward from
        // home.
        mat->ActivityIndex = 0;
        TActivity *a = mat->CurrentActivity();
        a->ActivityType = atAnyOrder;
        a->Squares.clear();
        a->SetHomeSquare(0 * mat->Cols + 0); // column 0, row 0
        a->SetHeading(0);                    // facing +x: one move forward is column 1
        auto target = std::make_unique<TSquare>();
        target->Col = 1;
        target->Row = 0;
        a->AddSquare(std::move(target));
        // ResetRun puts the robot on the new home square and heading before the program is built.
        w->ResetRun();
        QVERIFY(!w->RewardPic->isVisible());
        Press(*w, QStringLiteral("F"));
        w->ExecuteBtnClick();
        RunToEnd(*w);
        QVERIFY(a->Done);
        // The reward is checked with isVisibleTo the window, so the check does not depend on the
        // window being shown.
        QVERIFY(w->RewardPic->isVisibleTo(w.get()));
        QVERIFY(w->Timer1->isActive());
        // The reward stays up for 1500 ms unless the timer handler runs earlier.
        QCOMPARE(w->Timer1->interval(), 1500);
        // The score counts done activities out of the mat's total: 1 of 2.
        QCOMPARE(w->ScoreLabel->text(), QStringLiteral("Score: 1/2"));
        // Calls the timer handler directly instead of waiting 1500 ms; it hides the reward and
        // stops the timer.
        w->Timer1Timer();
        QVERIFY(!w->RewardPic->isVisibleTo(w.get()));
        QVERIFY(!w->Timer1->isActive());

        // A failing run clears Done; with none done the label empties.
        Press(*w, QStringLiteral("F"));
        // The program is now two forwards and starts again from row 0, so the run ends past the
        // target square.
        w->ExecuteBtnClick();
        RunToEnd(*w);
        QVERIFY(!a->Done);
        QVERIFY(!w->RewardPic->isVisibleTo(w.get()));
        // With no activity done, the score label is empty rather than showing 0 out of the total.
        QCOMPARE(w->ScoreLabel->text(), QString());
    }

    void freePlayJudgesNothing()
    {
        TProgramFolder folder;
        auto w = MakeWindow(folder);
        // Records the label before the run, so the check below only shows that the run did not
        // change it.
        const QString label = w->ScoreLabel->text();
        Press(*w, QStringLiteral("F"));
        w->ExecuteBtnClick();
        RunToEnd(*w);
        // On the mat the window opens with, left as made, a run that ends anywhere shows no
        // reward.
        QVERIFY(!w->RewardPic->isVisibleTo(w.get()));
        QCOMPARE(w->ScoreLabel->text(), label);
    }
};

// QTEST_MAIN supplies main() and runs every slot. The moc include is needed because this Q_OBJECT
// class is defined in a .cpp file.
QTEST_MAIN(TestKivoRun)
#include "tst_gl_kivorun.moc"
