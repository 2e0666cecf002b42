// The simulator window's help menu and help contexts, the information boxes,
// copying the 3D view, the help sounds and the activity audio buttons.

#include "tests/support/KivoTestFolder.h"
#include "tests/support/KivoTestWindow.h"

#include "platform/help/kivo_help.h"
#include "common/strings/kv_StrConstants.h"
#include "platform/media/kivo_media.h"
#include "platform/scene/kivo_viewer.h"
#include "platform/system/kivo_settings.h"
#include "common/dialogs/uAbout.h"
#include "platform/ui/kivo_ui.h"
#include "simulator/uKVMain.h"
#include "tests/support/WindowFocus.h"
#include "tests/support/ClosingChecks.h"

#include <QAction>
#include <QClipboard>
#include <QColorDialog>
#include <QDockWidget>
#include <QMenu>
#include <QPointer>
#include <QToolBar>
#include <QTimer>
#include <QtTest>

using namespace kt;

namespace {

// Builds the main window over the given program folder through the shared helper. The returned
// pointer owns it, so each test's window is destroyed when that test ends.
std::unique_ptr<TKivoFrm> MakeWindow(const QString &programFolder)
{
    return kt::MakeKivoWindow(programFolder);
}

// A small program folder with the shipped help pages and sounds (the
// shipped mats would only make the window slower to build).
struct THelpProgramFolder : TProgramFolder {
    // Links the installed Help, audio and buttons folders into the temporary folder, so the window
    // finds real help pages and sounds without copying them.
    THelpProgramFolder()
    {
        for (const char *sub : {"Help", "audio", "buttons"})
            QFile::link(QStringLiteral(KIVO_PROGRAM_DIR "/") + QLatin1String(sub), Path() + QLatin1String(sub));
    }
};

// Gives the tests the fake player's Log, OnEnd and FinishPlaying. The cast is unchecked, so it
// relies on the window's player being a TFakeMediaPlayer.
TFakeMediaPlayer *Player(TKivoFrm &w)
{
    return static_cast<TFakeMediaPlayer *>(w.MediaPlayer());
}

} // namespace

// Each test builds a fresh window over a temporary program folder and checks it through the help
// router, the queued dialog answers and the fake player's log.
class TestKivoHelp : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { kt::TWindowTest::InitTestCase(); }
    void init()
    {
        kt::TWindowTest::Init();
        // Replaces the router's page display with a recorder of bare file names, so comparisons do
        // not depend on where the temporary folder lies.
        THelpRouter::Instance().OnShow = [this](const QString &page) { m_shown << QFileInfo(page).fileName(); };
        // One test object serves every test function, so the list from the previous test is
        // dropped here.
        m_shown.clear();
    }
    void cleanup() { kt::TWindowTest::Cleanup(); }

    void helpMenuWithTheShippedHelp()
    {
        THelpProgramFolder folder;
        auto w = MakeWindow(folder.Path());
        QVERIFY(w->Contents1->isEnabled());
        QVERIFY(w->Search1->isEnabled());
        // Each trigger records one page in call order; the "screen" topic maps to
        // main-window.html, as the comparison below shows.
        w->Contents1->trigger();
        w->Search1->trigger();
        w->ShellDesigner1->trigger();
        w->ShowHelpTopic(QStringLiteral("screen"));
        QCOMPARE(m_shown, (QStringList{"index.html", "keywords.html", "shell-designer.html", "main-window.html"}));
        QCOMPARE(w->VideoTutorial1->text(), rsOnLineVideoTutorials);
    }

    // Closing the main window as the window manager does ends the program,
    // with the help window open too.
    void closingTheMainWindowEndsTheProgram()
    {
        THelpProgramFolder folder;
        auto w = MakeWindow(folder.Path());
        // With OnShow cleared, the router opens its real help window, which this test needs
        // visible.
        THelpRouter::Instance().OnShow = nullptr;
        w->show();
        QVERIFY(kt::WaitExposed(w.get()));
        w->Contents1->trigger();
        QPointer<QWidget> help = THelpRouter::Instance().Window();
        QVERIFY(help && help->isVisible());

        // Answers the exit question with mrYes, so the close goes through without a user.
        UiScript::QueueAnswer(mrYes); // "Exit the program?"
        bool ended = false, stuck = false;
        QObject receiver;
        connect(qApp, &QGuiApplication::lastWindowClosed, &receiver, [&] { ended = true; });
        // Posted so that it runs inside exec below. It closes the native window handle, as a
        // window manager's close request does, rather than calling QWidget::close.
        QTimer::singleShot(0, w.get(), [&] { w->windowHandle()->close(); });
        // Only a program that would never end trips this.
        QTimer guard;
        // If exec has not returned after ten seconds, the guard marks the run as stuck and quits
        // the loop, so the test fails instead of hanging.
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, this, [&] {
            stuck = true;
            QCoreApplication::quit();
        });
        guard.start(10000);
        // Runs the real event loop. It returns once the program ends itself after its last window
        // closes, or once the guard fires.
        QApplication::exec();
        guard.stop();
        QVERIFY(!stuck);
        QVERIFY(ended);
        QVERIFY(!w->isVisible());
        // The QPointer turns null only once the help window is destroyed, which may come after
        // exec returns, so it is polled.
        QTRY_VERIFY(!help);
        // Every remaining top-level widget must be hidden; a failure names the widget by its
        // object name.
        for (QWidget *top : QApplication::topLevelWidgets())
            QVERIFY2(!top->isVisible(), qPrintable(top->objectName()));
    }

    // Escape and Ctrl+W close the help window; help opens again after it.
    void helpWindowClosesByKey_data() { kt::AddHelpCloseKeys(); }
    void helpWindowClosesByKey()
    {
        // The key and modifier rows come from the shared helper called in the _data function.
        QFETCH(int, key);
        QFETCH(int, modifiers);
        THelpProgramFolder folder;
        auto w = MakeWindow(folder.Path());
        THelpRouter::Instance().OnShow = nullptr;
        w->show();
        QVERIFY(kt::WaitExposed(w.get()));
        kt::CheckHelpClosesByKey(*w, key, modifiers);
    }

    void withoutHelpTheEntriesAreOff()
    {
        TProgramFolder folder; // has no help pages
        auto w = MakeWindow(folder.Path());
        // With no Help folder both entries are disabled, and the shell designer entry shows
        // nothing either, so no page is recorded.
        QVERIFY(!w->Contents1->isEnabled());
        QVERIFY(!w->Search1->isEnabled());
        w->ShellDesigner1->trigger();
        QVERIFY(m_shown.isEmpty());
    }

    void contextsOfTheControls_data()
    {
        // Each row gives an object name, the context number expected for it and the page that
        // number shows. An empty name stands for the window itself.
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("context");
        QTest::addColumn<QString>("page");
        QTest::newRow("window") << "" << 1030 << "main-window.html";
        QTest::newRow("3D view") << "GLViewer" << 1400 << "3d-view.html";
        QTest::newRow("library list") << "LibListBox" << 3100 << "objects.html";
        QTest::newRow("activity panel") << "InfoDP" << 4400 << "activities.html";
        QTest::newRow("command panel") << "CommandDP" << 1500 << "programming.html";
        QTest::newRow("navigation panel") << "NavDP" << 1500 << "programming.html";
        QTest::newRow("command toolbar") << "CommandTB" << 2300 << "command-list.html";
        // The list is expected to report the command panel's context and page, not one of its own.
        QTest::newRow("command list, inside its panel") << "Listbox" << 1500 << "programming.html";
    }
    void contextsOfTheControls()
    {
        QFETCH(QString, control);
        QFETCH(int, context);
        QFETCH(QString, page);
        THelpProgramFolder folder;
        auto w = MakeWindow(folder.Path());
        // An empty name selects the window; otherwise the widget is found by object name anywhere
        // below it.
        QWidget *c = control.isEmpty() ? w.get() : w->findChild<QWidget *>(control);
        QVERIFY(c);
        QCOMPARE(THelpRouter::ContextOf(c), context);
        // ShowContext must report success and record exactly one page for that number.
        QVERIFY(THelpRouter::Instance().ShowContext(context));
        QCOMPARE(m_shown, QStringList{page});
    }

    void actionContexts()
    {
        THelpProgramFolder folder;
        auto w = MakeWindow(folder.Path());
        // Each action carries its number in the "helpContext" dynamic property. Menu entries and
        // toolbar buttons for one command share a number, for example Open1 and FileOpenBtn both
        // have 3800.
        const QList<QPair<QAction *, int>> table = {
            {w->Open1, 3800},     {w->FileOpenBtn, 3800}, {w->SaveAs1, 3700},      {w->Save1, 3700},
            {w->FileSaveBtn, 3700}, {w->PrintMat1, 3600}, {w->PrintCmdAct1, 3600}, {w->PrintCmdMat1, 3600},
            {w->PrintKivo1, 3600}, {w->BackColor, 3000}};
        for (const auto &[action, context] : table)
            QCOMPARE(action->property("helpContext").toInt(), context);
    }

    void f1InADialogShowsItsContext()
    {
        THelpProgramFolder folder;
        auto w = MakeWindow(folder.Path());
        w->show();
        QVERIFY(kt::WaitExposed(w.get()));
        QDialog dlg(w.get());
        THelpRouter::SetContext(&dlg, 3000);
        // The key goes to a focusable child, so the lookup must climb from the focused widget up
        // to the dialog.
        auto *inner = new QWidget(&dlg);
        inner->setFocusPolicy(Qt::StrongFocus);
        dlg.show();
        QVERIFY(kt::WaitExposed(&dlg));
        QTest::keyClick(inner, Qt::Key_F1);
        // Context 3000 on the dialog shows options.html.
        QCOMPARE(m_shown, QStringList{"options.html"});
        // A dialog without a context of its own shows its window's.
        THelpRouter::SetContext(&dlg, 0);
        QTest::keyClick(inner, Qt::Key_F1);
        QCOMPARE(m_shown, (QStringList{"options.html", "main-window.html"}));
        // Nothing at all without any context.
        QDialog lone;
        auto *field = new QWidget(&lone);
        field->setFocusPolicy(Qt::StrongFocus);
        lone.show();
        QVERIFY(kt::WaitExposed(&lone));
        QTest::keyClick(field, Qt::Key_F1);
        QCOMPARE(m_shown.size(), 2);
    }

    void openGlInfoOnlyWithTheView()
    {
        THelpProgramFolder folder;
        auto w = MakeWindow(folder.Path());
        w->show();
        QVERIFY(kt::WaitExposed(w.get()));
        // Emitting aboutToShow by hand runs the menu's update without opening the menu. The OpenGL
        // entry follows the viewer's visibility.
        emit w->Help1->aboutToShow();
        QVERIFY(w->Opengl1->isVisible());
        w->GLViewer->hide();
        emit w->Help1->aboutToShow();
        QVERIFY(!w->Opengl1->isVisible());
        w->GLViewer->show();
        // Each queued handler closes one dialog with result 1. Dialogs() lists the class names of
        // the dialogs in the order they opened.
        UiScript::QueueDialog([](QDialog *) { return 1; });
        w->Opengl1->trigger();
        UiScript::QueueDialog([](QDialog *) { return 1; });
        w->About1->trigger();
        QCOMPARE(UiScript::Dialogs(), (QStringList{"TGLInfoFrm", "TAboutFrm"}));
    }

    void videoTutorialsOpenTheWebPage()
    {
        THelpProgramFolder folder;
        auto w = MakeWindow(folder.Path());
        QList<QUrl> opened;
        // Records the link instead of opening a browser; returning true reports success. The empty
        // function set afterwards removes the hook.
        SetWebLinkOpener([&](const QUrl &u) {
            opened << u;
            return true;
        });
        w->VideoTutorial1->trigger();
        SetWebLinkOpener({});
        // Exactly one link is opened, and it is the address the class reports.
        QCOMPARE(opened, QList<QUrl>{QUrl(TKivoFrm::VideoTutorialsAddress())});
        QVERIFY(TKivoFrm::VideoTutorialsAddress().startsWith(QStringLiteral("https://")));
    }

    void copy3DDisplay()
    {
        THelpProgramFolder folder;
        auto w = MakeWindow(folder.Path());
        w->show();
        QVERIFY(kt::WaitExposed(w.get()));
        // Cleared first, so a non-null image afterwards can only come from the copy.
        QApplication::clipboard()->clear();
        w->CopyKivo1->trigger();
        const QImage copied = QApplication::clipboard()->image();
        QVERIFY(!copied.isNull());
        // The copied image must match the size of a fresh snapshot of the viewer.
        QCOMPARE(copied.size(), w->GLViewer->Snapshot().size());
    }

    // ---------------------------------------------------------------- sounds

    void helpSounds()
    {
        THelpProgramFolder folder;
        auto w = MakeWindow(folder.Path());
        TFakeMediaPlayer *player = Player(*w);
        // Pretends activity audio is playing, to show below that a help sound leaves this state
        // alone.
        w->MediaState = 1;
        player->Log.clear();
        // A file that is not in the audio folder logs nothing at all, not even a stop.
        w->PlayHelpSound(QStringLiteral("no-such-sound.mp3"));
        QVERIFY(player->Log.isEmpty());
        w->PlayHelpSound(QStringLiteral("welldone.mp3"));
        // An existing sound logs exactly two entries: a stop, then a play of a path ending in its
        // name.
        QCOMPARE(player->Log.size(), 2);
        QCOMPARE(player->Log[0], QStringLiteral("stop"));
        QVERIFY(player->Log[1].startsWith(QStringLiteral("play ")));
        QVERIFY(player->Log[1].endsWith(QStringLiteral("/welldone.mp3")));
        // The activity audio's state stays, and no end is reported.
        QCOMPARE(w->MediaState, uint8_t(1));
        QVERIFY(!player->OnEnd);
        // Only bare names: a path never leaves the audio folder.
        player->Log.clear();
        // Only the file name is used. "../audio/welldone.mp3" resolves inside the audio folder,
        // and the played path has no "..".
        w->PlayHelpSound(QStringLiteral("../audio/welldone.mp3"));
        QVERIFY(player->Log.last().endsWith(QStringLiteral("/audio/welldone.mp3")));
        QVERIFY(!player->Log.last().contains(QStringLiteral("..")));
    }

    void activityAudioButtons()
    {
        TProgramFolder folder;
        // Writes audio/farm.mp3 so the name set below resolves to an existing file; the
        // missing-files rows further down show that an absent file leaves Play off.
        WriteText(folder.Path() + QStringLiteral("audio/farm.mp3"), QStringLiteral("sound"));
        auto w = MakeWindow(folder.Path());
        TKVMat *mat = w->FindMat(12);
        QVERIFY(mat);
        mat->Audio = QStringLiteral("farm.mp3");
        // With index -1 no activity is current, so the mat's own audio is the one offered.
        // SelectMat comes after this, so the buttons are set from these values.
        mat->ActivityIndex = -1;
        w->SelectMat(12);
        QVERIFY(w->sndPlay->isEnabled());
        TFakeMediaPlayer *player = Player(*w);
        player->Log.clear();

        // Traced states: play gives 1, pause gives 3, play again gives 1 and logs "resume", stop
        // gives 0 and logs "stop", and a later play logs a fresh "play".
        w->sndPlay->trigger();
        QCOMPARE(w->MediaState, uint8_t(1));
        QVERIFY(!w->sndPlay->isEnabled());
        QVERIFY(w->sndPause->isEnabled());
        QVERIFY(w->sndStop->isEnabled());
        QVERIFY(player->Log.last().endsWith(QStringLiteral("/audio/farm.mp3")));

        // Pause, then Play resumes.
        w->sndPause->trigger();
        QCOMPARE(w->MediaState, uint8_t(3));
        QVERIFY(w->sndPlay->isEnabled());
        QVERIFY(!w->sndPause->isEnabled());
        w->sndPlay->trigger();
        QCOMPARE(w->MediaState, uint8_t(1));
        QCOMPARE(player->Log.last(), QStringLiteral("resume"));

        // Stop, then Play starts the file again.
        w->sndStop->trigger();
        QCOMPARE(w->MediaState, uint8_t(0));
        QCOMPARE(player->Log.last(), QStringLiteral("stop"));
        w->sndPlay->trigger();
        QVERIFY(player->Log.last().startsWith(QStringLiteral("play ")));

        // Played to its end.
        player->FinishPlaying();
        QCOMPARE(w->MediaState, uint8_t(0));
        QVERIFY(w->sndPlay->isEnabled());
        QVERIFY(!w->sndPause->isEnabled());
        QVERIFY(!w->sndStop->isEnabled());
    }

    // Play is offered only where there is something to play: the mat's audio
    // with no activity current, else the current activity's.
    void playOnlyWithAudio_data()
    {
        QTest::addColumn<QString>("matAudio");
        QTest::addColumn<QString>("firstAudio");
        QTest::addColumn<QString>("secondAudio");
        // Three characters, one for each state in turn: no activity current, first activity,
        // second activity. For example, "100" means Play is on for the mat alone and off at both
        // activities. gone.mp3 is never written, so it counts as no audio.
        QTest::addColumn<QString>("enabled"); // mat, first, second activity
        QTest::newRow("audio everywhere") << "farm.mp3" << "farm.mp3" << "farm.mp3" << "111";
        QTest::newRow("mat only") << "farm.mp3" << "" << "" << "100";
        QTest::newRow("second activity only") << "" << "" << "farm.mp3" << "001";
        QTest::newRow("missing files") << "gone.mp3" << "gone.mp3" << "" << "000";
        QTest::newRow("no audio at all") << "" << "" << "" << "000";
    }
    void playOnlyWithAudio()
    {
        QFETCH(QString, matAudio);
        QFETCH(QString, firstAudio);
        QFETCH(QString, secondAudio);
        QFETCH(QString, enabled);
        TProgramFolder folder;
        WriteText(folder.Path() + QStringLiteral("audio/farm.mp3"), QStringLiteral("sound"));
        auto w = MakeWindow(folder.Path());
        TKVMat *mat = w->FindMat(12);
        QVERIFY(mat);
        // The rows need mat 12 to have at least two activities.
        QVERIFY(mat->ActivityCount() >= 2);
        mat->Audio = matAudio;
        mat->GetActivity(0)->Audio = firstAudio;
        mat->GetActivity(1)->Audio = secondAudio;
        mat->ActivityIndex = -1;
        w->SelectMat(12);
        QCOMPARE(w->sndPlay->isEnabled(), enabled[0] == u'1');
        // NextAct steps the index from -1 to 0 and then to 1; ResetAct returns to the mat's own
        // state, checked against the first character.
        w->NextAct->trigger();
        QCOMPARE(mat->ActivityIndex, 0);
        QCOMPARE(w->sndPlay->isEnabled(), enabled[1] == u'1');
        w->NextAct->trigger();
        QCOMPARE(mat->ActivityIndex, 1);
        QCOMPARE(w->sndPlay->isEnabled(), enabled[2] == u'1');
        w->ResetAct->trigger();
        QCOMPARE(w->sndPlay->isEnabled(), enabled[0] == u'1');
        // Where it is enabled, it plays.
        Player(*w)->Log.clear();
        w->sndPlay->trigger();
        // QAction::trigger does nothing on a disabled action, so the log stays empty exactly where
        // Play is off.
        QCOMPARE(Player(*w)->Log.isEmpty(), enabled[0] != u'1');
    }

    void missingAudioChangesNothing_data()
    {
        QTest::addColumn<int>("activity");
        QTest::addColumn<QString>("audio");
        // The activity column gives the index set on the mat, with -1 for the mat's own audio.
        // Index 7 lies past the activity list while the mat still has a playable file.
        QTest::newRow("mat without audio") << -1 << "";
        QTest::newRow("mat audio missing") << -1 << "gone.mp3";
        QTest::newRow("activity without audio") << 0 << "";
        QTest::newRow("activity index past the list") << 7 << "farm.mp3";
    }
    void missingAudioChangesNothing()
    {
        QFETCH(int, activity);
        QFETCH(QString, audio);
        TProgramFolder folder;
        WriteText(folder.Path() + QStringLiteral("audio/farm.mp3"), QStringLiteral("sound"));
        auto w = MakeWindow(folder.Path());
        w->SelectMat(12);
        TKVMat *mat = w->CurrentMat();
        // When an activity is chosen, the mat gets an existing file, so nothing playing shows that
        // the activity's audio is the one consulted.
        mat->Audio = activity < 0 ? audio : QStringLiteral("farm.mp3");
        if (activity >= 0 && activity < mat->ActivityCount())
            mat->GetActivity(activity)->Audio = audio;
        mat->ActivityIndex = activity;
        // Play is forced on and the handler is called directly, bypassing the action's enabled
        // check. The handler itself must then refuse: nothing is logged, the state stays 0, Play
        // stays on and Stop stays off.
        w->sndPlay->setEnabled(true);
        Player(*w)->Log.clear();
        w->sndPlayClick();
        QVERIFY(Player(*w)->Log.isEmpty());
        QCOMPARE(w->MediaState, uint8_t(0));
        QVERIFY(w->sndPlay->isEnabled());
        QVERIFY(!w->sndStop->isEnabled());
    }

private:
    // File names of the help pages shown since init, in the order they were shown.
    QStringList m_shown;
};

// Creates the application and runs the slots in order. The moc include supplies the Q_OBJECT code
// for a class declared in a .cpp file.
QTEST_MAIN(TestKivoHelp)
#include "tst_gl_kivohelp.moc"
