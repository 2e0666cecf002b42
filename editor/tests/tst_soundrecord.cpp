// The recording dialog with a scripted recorder and player: the calls it
// makes, its buttons in every state, the output names, the level meters,
// failures of the recorder, playback and the clean-up on close.

#include "common/strings/kv_StrConstants.h"
#include "platform/media/kivo_media.h"
#include "platform/recorder/kivo_recorder.h"
#include "platform/ui/kivo_ui.h"
#include "editor/uSoundRecord.h"
#include "tests/support/EventsDrained.h"
#include "tests/support/TestFiles.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <unistd.h>

using TDevices = QList<TFakeAudioRecorder::TDevice>;
// Registering the device list as a metatype lets QTest::addColumn and QFETCH carry whole TDevices
// values in the data-driven rows below.
Q_DECLARE_METATYPE(TDevices)

namespace {

// One device with an empty line list. As the "no lines" row of creationCalls shows, the dialog
// still fills one line row, named after the device, and keeps the mixer row hidden.
const TDevices OneMic{{QStringLiteral("USB microphone"), {}}};

// The save dialog answers with this path (or is cancelled for '').
void QueueSaveDialog(const QString &path)
{
    // The handler receives the next dialog the code under test opens. If that dialog is not a file
    // dialog, or the path is empty, it answers mrCancel. Otherwise it selects the path and accepts
    // with mrOk. overwriteQuestionAsksAboutWrittenFile relies on the empty path to cancel the save
    // dialog when it reopens.
    UiScript::QueueDialog([path](QDialog *d) {
        auto *fd = qobject_cast<QFileDialog *>(d);
        if (!fd || path.isEmpty())
            return int(mrCancel);
        fd->selectFile(path);
        return int(mrOk);
    });
}

void Click(QAbstractButton *b)
{
    // A click on a disabled button would do nothing and pass silently. This check makes the test
    // fail instead, and names the button in the message.
    QVERIFY2(b->isEnabled(), qPrintable(b->objectName() + QStringLiteral(" is disabled")));
    QTest::mouseClick(b, Qt::LeftButton);
}

// The messages shown, as "type:text".
QStringList Shown()
{
    // Each message becomes "type:text" so that a single QCOMPARE checks both the dialog type and
    // its wording, in the order the messages were shown.
    QStringList list;
    for (const auto &m : UiScript::Messages())
        list << QStringLiteral("%1:%2").arg(int(m.Type)).arg(m.Text);
    return list;
}

// Builds the same "type:text" form for an error message, for comparison with Shown().
QString Error(const QString &text) { return QStringLiteral("%1:%2").arg(int(TMsgDlgType::mtError)).arg(text); }

} // namespace

// Data-driven tests of TSoundFrm. The recorder comes from the factory installed in initTestCase,
// and each test reaches it through m_fake.
class TestSoundRecord : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void creationCalls_data();
    void creationCalls();
    void chooseDeviceRefillsLines();
    void recordButtons_data();
    void recordButtons();
    void pageButtons();
    void outputNames_data();
    void outputNames();
    void overwriteQuestionAsksAboutWrittenFile_data();
    void overwriteQuestionAsksAboutWrittenFile();
    void recordSequence();
    void pauseResumeAndCaption();
    void volumeTrackBar();
    void levelMapping_data();
    void levelMapping();
    void metersFollowRecorder();
    void failingCallReturnsToState1_data();
    void failingCallReturnsToState1();
    void noMicrophone();
    void playback();
    void playToEnd();
    void closeWhileRecording_data();
    void closeWhileRecording();
    void closeWhilePlaying();
    void takeReplacesExistingFileOnlyOnApply_data();
    void takeReplacesExistingFileOnlyOnApply();
    void recordInstructionsReturnsName();
    void staleTakesGoWhenTheDialogStarts_data();
    void staleTakesGoWhenTheDialogStarts();
    void takeOfAnOpenDialogStays();
    void creationFailureShowsNoDialog();
    void pagesLookFinished();

private:
    // Stores the devices before constructing the dialog because the factory reads m_devices when
    // the dialog creates its recorder. The dialog is shown so that later isVisible checks mean
    // something.
    std::unique_ptr<TSoundFrm> Make(const TDevices &devices = OneMic);
    // Chooses the output name, records and stops.
    void RecordOnce(TSoundFrm &dlg, const QString &name = QStringLiteral("lesson"));

    // The temporary root for every file a test writes. Relative save-dialog names are placed here,
    // outside the dialog's own folder.
    QTemporaryDir m_dir;
    // The dialog's folder, ending in '/', so m_folder + name forms a path directly.
    QString m_folder;
    // Set by the factory to the recorder it last handed out. The test does not own it, so it
    // refers to the recorder of the most recently made dialog. init resets it.
    TFakeAudioRecorder *m_fake = nullptr;
    // The device list given to the next recorder the factory makes.
    TDevices m_devices;
    // Copied into FailOn of each new recorder, so a call can fail while the dialog is still being
    // created.
    QString m_failOn;
    // The id of a process that has ended, used to name takes that belong to no running program.
    qint64 m_ended = 0;
};

// Runs once. It prepares the folder, the ended-process id, scripted UI answers and the recorder
// factory.
void TestSoundRecord::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_folder = m_dir.filePath(QStringLiteral("audio")) + QLatin1Char('/');
    QVERIFY(QDir().mkpath(m_folder));
    // An id of zero or below would make the {ended} rows of the stale-take test name no real
    // process, so the check stops the run early.
    m_ended = testsupport::EndedProcessId();
    QVERIFY(m_ended > 0);
    UiScript::Enable();
    // The lambda reads m_devices and m_failOn at each call, not when it is installed. A test
    // therefore has to set them before the dialog is made.
    SetAudioRecorderFactory([this] {
        auto fake = std::make_unique<TFakeAudioRecorder>();
        fake->Devices = m_devices;
        fake->FailOn = m_failOn;
        m_fake = fake.get();
        return std::unique_ptr<TAudioRecorder>(std::move(fake));
    });
}

// Runs before every test row so that no row sees another row's answers, recorder or files.
void TestSoundRecord::init()
{
    UiScript::Reset();
    m_fake = nullptr;
    m_failOn.clear();
    // Emptying the folder matters because several tests count every file in it, hidden takes
    // included.
    QDir(m_folder).removeRecursively();
    QVERIFY(QDir().mkpath(m_folder));
}

// A queued answer or dialog still waiting here means the dialog asked fewer questions than the
// test expected. The row fails.
void TestSoundRecord::cleanup()
{
    QCOMPARE(UiScript::Pending(), 0);
}

std::unique_ptr<TSoundFrm> TestSoundRecord::Make(const TDevices &devices)
{
    m_devices = devices;
    auto dlg = std::make_unique<TSoundFrm>(nullptr, m_folder);
    dlg->show();
    return dlg;
}

// Absolute names are kept as they are, and relative ones go under m_dir. Afterwards the dialog is
// on the record page in state 1, with a finished take.
void TestSoundRecord::RecordOnce(TSoundFrm &dlg, const QString &name)
{
    QueueSaveDialog(name.startsWith(QLatin1Char('/')) ? name : m_dir.filePath(name));
    Click(dlg.btnFileName);
    Click(dlg.Btn2);
    Click(dlg.btnRecord);
    Click(dlg.btnStop);
}

// Each row gives the devices the fake reports, the exact recorder calls made while the dialog is
// built, the combo rows it fills, whether the mixer row shows, and the messages expected.
void TestSoundRecord::creationCalls_data()
{
    QTest::addColumn<TDevices>("devices");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QStringList>("deviceRows");
    QTest::addColumn<QStringList>("lineRows");
    QTest::addColumn<bool>("mixerShown");
    QTest::addColumn<QStringList>("messages");

    // These three calls follow line selection in every row that has a device.
    const QStringList setUp{"file format 2", "level hold 0", "volume 50"};
    // With no device, only the device query runs and an information message appears. Nothing else
    // is called.
    QTest::newRow("no device") << TDevices{} << QStringList{"devices"} << QStringList{} << QStringList{} << false
                               << QStringList{QStringLiteral("%1:No microphone found").arg(int(TMsgDlgType::mtInformation))};
    QTest::newRow("no lines") << OneMic
                              << (QStringList{"devices", "device name 0", "select device 0", "lines", "line name 0",
                                              "select line 0"} + setUp)
                              << QStringList{"USB microphone"} << QStringList{"USB microphone"} << false << QStringList{};
    QTest::newRow("one line") << TDevices{{"Built-in audio", {"Microphone"}}}
                              << (QStringList{"devices", "device name 0", "select device 0", "lines", "line name 0",
                                              "select line 0"} + setUp)
                              << QStringList{"Built-in audio"} << QStringList{"Microphone"} << false << QStringList{};
    // Both device names are read before device 0 is selected, and only the lines of the selected
    // device are listed. This is the only row with more than one line, and the only one where the
    // mixer shows.
    QTest::newRow("two lines") << TDevices{{"Built-in audio", {"Microphone", "Line in"}}, {"Headset", {}}}
                               << (QStringList{"devices", "device name 0", "device name 1", "select device 0", "lines",
                                               "line name 0", "line name 1", "select line 0"} + setUp)
                               << QStringList{"Built-in audio", "Headset"} << QStringList{"Microphone", "Line in"}
                               << true << QStringList{};
}

void TestSoundRecord::creationCalls()
{
    QFETCH(TDevices, devices);
    QFETCH(QStringList, calls);
    QFETCH(QStringList, deviceRows);
    QFETCH(QStringList, lineRows);
    QFETCH(bool, mixerShown);
    QFETCH(QStringList, messages);
    // The OK answer is queued only when a message is expected, since cleanup rejects any answer
    // left unused.
    if (!messages.isEmpty())
        UiScript::QueueAnswer(mrOk);
    auto dlg = Make(devices);
    QCOMPARE(m_fake->Log, calls);
    QCOMPARE(Shown(), messages);
    QStringList rows;
    for (int i = 0; i < dlg->DeviceCB->count(); ++i)
        rows << dlg->DeviceCB->itemText(i);
    QCOMPARE(rows, deviceRows);
    rows.clear();
    for (int i = 0; i < dlg->MixerCB->count(); ++i)
        rows << dlg->MixerCB->itemText(i);
    QCOMPARE(rows, lineRows);
    // An empty combo has current index -1, and a filled one starts at row 0.
    QCOMPARE(dlg->MixerCB->currentIndex(), lineRows.isEmpty() ? -1 : 0);
    QCOMPARE(dlg->DeviceCB->currentIndex(), deviceRows.isEmpty() ? -1 : 0);
    // Btn1 opens the output page. With no file chosen yet, Btn2 (the record page) stays disabled.
    Click(dlg->Btn1);
    QVERIFY(!dlg->Btn2->isEnabled());
    // The mixer row is on the record page; open it as the user would.
    dlg->ShowPage(1);
    QCOMPARE(dlg->MixerCB->isVisible(), mixerShown);
    QCOMPARE(dlg->lbMixer->isVisible(), mixerShown);
    QVERIFY(dlg->DeviceCB->isVisible());
    // The dialog has a fixed 540x340 size, and each page button below is 100 pixels wide.
    QCOMPARE(dlg->size(), QSize(540, 340));
    QCOMPARE(dlg->windowTitle(), QStringLiteral("Record instructions"));
    for (QToolButton *b : {dlg->Btn1, dlg->Btn2, dlg->Btn3, dlg->btnApply, dlg->btnCancel})
        QCOMPARE(b->width(), 100);
    // The meter timer is idle until recording starts, and polls every 100 ms.
    QVERIFY(!dlg->Timer1->isActive());
    QCOMPARE(dlg->Timer1->interval(), 100);
    QCOMPARE(dlg->tbVolume->value(), 50);
    QCOMPARE(dlg->tbVolume->maximum(), 100);
}

void TestSoundRecord::chooseDeviceRefillsLines()
{
    auto dlg = Make(TDevices{{"Built-in audio", {"Microphone", "Line in"}}, {"Headset", {}}});
    dlg->ShowPage(1);
    QVERIFY(dlg->MixerCB->isVisible());
    m_fake->Log.clear();
    // The user picks the second device from the list.
    dlg->DeviceCB->setFocus();
    // Key_Down moves to "Headset". It has no lines, so the combo gets the single device-named row
    // and the mixer row hides.
    QTest::keyClick(dlg->DeviceCB, Qt::Key_Down);
    QCOMPARE(m_fake->Log, (QStringList{"select device 1", "lines", "line name 0", "select line 0"}));
    QVERIFY(!dlg->MixerCB->isVisible());
    QCOMPARE(dlg->MixerCB->count(), 1);
    // Going back to the device with two lines shows the mixer row again.
    QTest::keyClick(dlg->DeviceCB, Qt::Key_Up);
    QVERIFY(dlg->MixerCB->isVisible());
    m_fake->Log.clear();
    dlg->MixerCB->setFocus();
    // Changing only the line issues a single select call, with no new device or line query.
    QTest::keyClick(dlg->MixerCB, Qt::Key_Down);
    QCOMPARE(m_fake->Log, QStringList{"select line 1"});
}

// Each row replays a sequence of button steps and checks the record state, which buttons are
// enabled, and the Pause button's caption.
void TestSoundRecord::recordButtons_data()
{
    QTest::addColumn<QString>("steps"); // f: choose file, r: Record, p: Pause / Resume, s: Stop
    QTest::addColumn<int>("state");
    // One letter per button, in the order Record, Pause, Stop, file choice. '-' marks a disabled
    // button, so "r--f" means only Record and the file button work.
    QTest::addColumn<QString>("enabled"); // Record, Pause, Stop, file choice
    QTest::addColumn<QString>("pauseCaption");
    QTest::newRow("0 no file") << "" << 0 << "---f" << "Pause";
    QTest::newRow("1 file chosen") << "f" << 1 << "r--f" << "Pause";
    QTest::newRow("2 recording") << "fr" << 2 << "-ps-" << "Pause";
    // Pausing keeps state 2 but changes the caption. Resuming moves to state 3, as the next row
    // shows.
    QTest::newRow("2 paused") << "frp" << 2 << "-ps-" << "Resume";
    QTest::newRow("3 resumed") << "frpp" << 3 << "-ps-" << "Pause";
    QTest::newRow("1 stopped") << "frs" << 1 << "r--f" << "Pause";
    QTest::newRow("1 stopped while paused") << "frps" << 1 << "r--f" << "Pause";
    // Record after a stop made while paused starts over in state 2 with the caption reset to
    // Pause.
    QTest::newRow("2 new record after paused stop") << "frpsr" << 2 << "-ps-" << "Pause";
    QTest::newRow("1 other file after stop") << "frsf" << 1 << "r--f" << "Pause";
}

void TestSoundRecord::recordButtons()
{
    QFETCH(QString, steps);
    QFETCH(int, state);
    QFETCH(QString, enabled);
    QFETCH(QString, pauseCaption);
    auto dlg = Make();
    // Numbers each file choice, so a second 'f' picks "take 2" rather than the same path again.
    int files = 0;
    for (const QChar step : steps) {
        switch (step.toLatin1()) {
        case 'f':
            // The file button lives on the output page, so the step returns there before choosing
            // and then moves on to the record page.
            Click(dlg->Btn1);
            QueueSaveDialog(m_dir.filePath(QStringLiteral("take %1").arg(++files)));
            Click(dlg->btnFileName);
            Click(dlg->Btn2);
            break;
        case 'r': Click(dlg->btnRecord); break;
        case 'p': Click(dlg->btnPause); break;
        case 's': Click(dlg->btnStop); break;
        }
    }
    QCOMPARE(int(dlg->RecordState), state);
    // Builds the string in the same letter order as the data column, so one comparison checks all
    // four buttons.
    const QString got = QString(dlg->btnRecord->isEnabled() ? "r" : "-") + (dlg->btnPause->isEnabled() ? "p" : "-") +
                        (dlg->btnStop->isEnabled() ? "s" : "-") + (dlg->btnFileName->isEnabled() ? "f" : "-");
    QCOMPARE(got, enabled);
    QCOMPARE(dlg->btnPause->text(), pauseCaption);
    // The timer runs only while sound is actually being recorded. For example, "frp" ends in state
    // 2 with the caption Resume, so the timer must be stopped.
    QCOMPARE(dlg->Timer1->isActive(), state == 3 || (state == 2 && pauseCaption == QLatin1String("Pause")));
}

void TestSoundRecord::pageButtons()
{
    auto dlg = Make();
    // Concatenates the digit of each visible panel. A result such as "01" would mean two pages
    // showing at once.
    auto pages = [&] {
        return QString(dlg->pnlOutputFile->isVisible() ? "0" : "") + (dlg->pnlRecord->isVisible() ? "1" : "") +
               (dlg->pnlPlayback->isVisible() ? "2" : "");
    };
    QCOMPARE(pages(), QStringLiteral("0"));
    QVERIFY(dlg->Btn1->isEnabled());
    QVERIFY(!dlg->Btn2->isEnabled());
    QVERIFY(!dlg->Btn3->isEnabled());
    QVERIFY(!dlg->btnApply->isEnabled());
    QVERIFY(dlg->btnCancel->isEnabled());

    // A chosen file enables only the record page. Playback and Apply wait for a take.
    QueueSaveDialog(m_dir.filePath(QStringLiteral("lesson")));
    Click(dlg->btnFileName);
    QVERIFY(dlg->Btn2->isEnabled());
    QVERIFY(!dlg->Btn3->isEnabled());
    QVERIFY(!dlg->btnApply->isEnabled());
    Click(dlg->Btn2);
    QCOMPARE(pages(), QStringLiteral("1"));
    QVERIFY(dlg->Btn2->isChecked());
    Click(dlg->btnRecord);
    QVERIFY(!dlg->btnPlayBack->isEnabled());
    QVERIFY(!dlg->btnPlayPause->isEnabled());
    QVERIFY(!dlg->btnPlayStop->isEnabled());
    Click(dlg->btnStop);
    // The take waits beside the file it is to become.
    QVERIFY(QFileInfo::exists(dlg->TakeFile()));
    QVERIFY(!QFileInfo::exists(m_folder + "lesson.wma"));
    QVERIFY(dlg->Btn3->isEnabled());
    QVERIFY(dlg->btnApply->isEnabled());
    Click(dlg->Btn3);
    QCOMPARE(pages(), QStringLiteral("2"));
    QVERIFY(dlg->btnPlayBack->isEnabled());
    QVERIFY(!dlg->btnPlayPause->isEnabled());
    Click(dlg->Btn1);
    QCOMPARE(pages(), QStringLiteral("0"));
    // A file chosen that does not exist yet: Play back and Apply go again.
    QueueSaveDialog(m_dir.filePath(QStringLiteral("another")));
    Click(dlg->btnFileName);
    QVERIFY(!dlg->Btn3->isEnabled());
    QVERIFY(!dlg->btnApply->isEnabled());
    QVERIFY(dlg->Btn2->isEnabled());
}

void TestSoundRecord::outputNames_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("name");
    // The folder of the picked path is dropped and its extension replaced with .wma.
    QTest::newRow("other folder, other extension") << "/other/lesson 1.mp3" << "lesson 1.wma";
    QTest::newRow("no extension") << "x" << "x.wma";
    // Only the last suffix is replaced: "a.b.c" becomes "a.b.wma".
    QTest::newRow("several dots") << "a.b.c" << "a.b.wma";
    QTest::newRow("already wma") << "hello.wma" << "hello.wma";
}

void TestSoundRecord::outputNames()
{
    QFETCH(QString, chosen);
    QFETCH(QString, name);
    auto dlg = Make();
    // Relative names are placed under m_dir, and absolute ones are passed as they are.
    QueueSaveDialog(chosen.startsWith('/') ? chosen : m_dir.filePath(chosen));
    Click(dlg->btnFileName);
    // Choosing a name opens exactly one dialog: the file dialog.
    QCOMPARE(UiScript::Dialogs(), QStringList{"QFileDialog"});
    // Whatever folder was picked, the output file always lies in the dialog's folder.
    QCOMPARE(dlg->OutputFile, m_folder + name);
    QCOMPARE(dlg->lbFilename->text(), QStringLiteral("Output filename: ") + name);
    QCOMPARE(int(dlg->RecordState), 1);
    // The same rule without the save dialog's own suffix handling.
    dlg->SetOutputName(chosen);
    QCOMPARE(dlg->OutputFile, m_folder + name);
}

void TestSoundRecord::overwriteQuestionAsksAboutWrittenFile_data()
{
    QTest::addColumn<bool>("inFolder");     // the file to be written exists
    QTest::addColumn<bool>("pickedExists"); // the path picked in the dialog exists
    // 0 means no overwrite question is expected, so none is queued.
    QTest::addColumn<int>("answer");        // 0: no question expected
    QTest::addColumn<bool>("taken");
    // Only the file about to be written, in the dialog's folder, triggers the question. A file at
    // the picked path does not, as the "only the picked path exists" row shows.
    QTest::newRow("written file exists, Yes") << true << false << int(mrYes) << true;
    QTest::newRow("written file exists, No") << true << false << int(mrNo) << false;
    QTest::newRow("only the picked path exists") << false << true << 0 << true;
    QTest::newRow("neither exists") << false << false << 0 << true;
}

void TestSoundRecord::overwriteQuestionAsksAboutWrittenFile()
{
    QFETCH(bool, inFolder);
    QFETCH(bool, pickedExists);
    QFETCH(int, answer);
    QFETCH(bool, taken);
    const QString other = m_dir.filePath(QStringLiteral("other"));
    QVERIFY(QDir().mkpath(other));
    // init cleans only m_folder, so a file left in the other folder by an earlier row is removed
    // here.
    QFile::remove(other + "/lesson.wma");
    if (inFolder) {
        QFile f(m_folder + "lesson.wma");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("an earlier recording");
    }
    // Creates an empty file at the picked path only, leaving the dialog's folder without
    // lesson.wma.
    if (pickedExists) {
        QFile f(other + "/lesson.wma");
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    auto dlg = Make();
    QueueSaveDialog(other + "/lesson.wma");
    // The answer is queued only in rows that expect the question. Otherwise cleanup would fail on
    // the unused answer.
    if (answer)
        UiScript::QueueAnswer(answer);
    // Answering No opens the save dialog again. The queued empty path cancels it, which leaves no
    // file chosen.
    if (answer == mrNo)
        QueueSaveDialog(QString()); // the save dialog opens again; the user cancels
    Click(dlg->btnFileName);
    if (answer) {
        QCOMPARE(UiScript::Messages().size(), 1);
        QCOMPARE(UiScript::Messages()[0].Type, TMsgDlgType::mtConfirmation);
        QVERIFY(UiScript::Messages()[0].Text.contains(QStringLiteral("lesson.wma")));
        // The question names the file to be written, not the picked folder.
        QVERIFY(!UiScript::Messages()[0].Text.contains(other));
    } else {
        QVERIFY(UiScript::Messages().isEmpty());
    }
    // After No and a cancel, there is no output file and the dialog is back in state 0.
    QCOMPARE(dlg->OutputFile, taken ? m_folder + "lesson.wma" : QString());
    QCOMPARE(int(dlg->RecordState), taken ? 1 : 0);
}

void TestSoundRecord::recordSequence()
{
    auto dlg = Make();
    QueueSaveDialog(m_dir.filePath(QStringLiteral("lesson")));
    Click(dlg->btnFileName);
    Click(dlg->Btn2);
    // Clearing the log here leaves only the calls that Record itself makes.
    m_fake->Log.clear();
    Click(dlg->btnRecord);
    // Record points the recorder at the take file, not at the output file, and then sets it up and
    // starts it in this order.
    QCOMPARE(m_fake->Log,
             (QStringList{"output " + dlg->TakeFile(), "bit rate -1", "buffer 1000", "start 1 44100"}));
    QCOMPARE(QFileInfo(dlg->TakeFile()).absolutePath() + QLatin1Char('/'), m_folder);
    // The take sits in the dialog's folder under a hidden name that starts with a dot.
    QVERIFY(QFileInfo(dlg->TakeFile()).fileName().startsWith(QLatin1Char('.')));
    QVERIFY(dlg->Timer1->isActive());
    m_fake->Log.clear();
    // Stop issues a single stop call and halts the meter timer.
    Click(dlg->btnStop);
    QCOMPARE(m_fake->Log, QStringList{"stop"});
    QVERIFY(!dlg->Timer1->isActive());
    m_fake->Log.clear();
    // A second Record starts the recorder again.
    Click(dlg->btnRecord);
    QCOMPARE(m_fake->Log.last(), QStringLiteral("start 1 44100"));
}

void TestSoundRecord::pauseResumeAndCaption()
{
    auto dlg = Make();
    QueueSaveDialog(m_dir.filePath(QStringLiteral("lesson")));
    Click(dlg->btnFileName);
    Click(dlg->Btn2);
    Click(dlg->btnRecord);
    m_fake->Log.clear();
    // Pausing changes the caption to Resume and halts the meter polling.
    Click(dlg->btnPause);
    QCOMPARE(dlg->btnPause->text(), QStringLiteral("Resume"));
    QVERIFY(!dlg->Timer1->isActive());
    Click(dlg->btnPause);
    QCOMPARE(dlg->btnPause->text(), QStringLiteral("Pause"));
    QVERIFY(dlg->Timer1->isActive());
    // After a resume the state is 3, not 2.
    QCOMPARE(int(dlg->RecordState), 3);
    Click(dlg->btnPause);
    Click(dlg->btnStop);
    // Stopping from a pause logs only stop, with no resume in between, and the caption is reset to
    // Pause.
    QCOMPARE(m_fake->Log, (QStringList{"pause", "resume", "pause", "stop"}));
    QCOMPARE(dlg->btnPause->text(), QStringLiteral("Pause"));
}

void TestSoundRecord::volumeTrackBar()
{
    auto dlg = Make();
    dlg->ShowPage(1);
    m_fake->Log.clear();
    dlg->tbVolume->setFocus();
    // Each key moves the slider, and each change is passed to the recorder: End gives 100, Home 0,
    // Right from 0 gives 1.
    QTest::keyClick(dlg->tbVolume, Qt::Key_End);
    QTest::keyClick(dlg->tbVolume, Qt::Key_Home);
    QTest::keyClick(dlg->tbVolume, Qt::Key_Right);
    QCOMPARE(m_fake->Log, (QStringList{"volume 100", "volume 0", "volume 1"}));
}

// Levels on a 0..32768 scale map to 0..100 percent, rounded half to even, and clamped at both
// ends.
void TestSoundRecord::levelMapping_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("percent");
    QTest::newRow("silence") << 0 << 0;
    QTest::newRow("half") << 16384 << 50;
    QTest::newRow("full") << 32768 << 100;
    // 163 * 100 / 32768 ≈ 0.497, which rounds to 0. For 164 it is ≈ 0.5005, which rounds to 1.
    QTest::newRow("163 rounds down") << 163 << 0;
    QTest::newRow("164 rounds up") << 164 << 1;
    // 4096 gives exactly 12.5. The tie goes to the even 12, and 12288 gives 37.5, which goes to
    // 38.
    QTest::newRow("4096 tie to even") << 4096 << 12;
    QTest::newRow("12288 tie to even") << 12288 << 38;
    QTest::newRow("over the scale") << 40000 << 100;
    QTest::newRow("below the scale") << -5 << 0;
}

void TestSoundRecord::levelMapping()
{
    QFETCH(int, level);
    QFETCH(int, percent);
    QCOMPARE(TSoundFrm::LevelPercent(level), percent);
    // The same through the meters: the timer reads the recorder.
    auto dlg = Make();
    QueueSaveDialog(m_dir.filePath(QStringLiteral("lesson")));
    Click(dlg->btnFileName);
    Click(dlg->Btn2);
    m_fake->LeftLevels = {level};
    // The right channel gets the complement so the two bars differ. The clamp keeps it in range:
    // 40000 gives 0, and -5 gives 32768.
    m_fake->RightLevels = {32768 - std::clamp(level, 0, 32768)};
    Click(dlg->btnRecord);
    // Polls until the fake has counted at least two level reads, so both bars have been set from
    // the recorder.
    QTRY_VERIFY(m_fake->LevelReads >= 2);
    QCOMPARE(dlg->pbLeft->value(), percent);
    // The right bar goes through the same mapping as the left one.
    QCOMPARE(dlg->pbRight->value(), TSoundFrm::LevelPercent(32768 - std::clamp(level, 0, 32768)));
}

void TestSoundRecord::metersFollowRecorder()
{
    auto dlg = Make();
    QueueSaveDialog(m_dir.filePath(QStringLiteral("lesson")));
    Click(dlg->btnFileName);
    Click(dlg->Btn2);
    // The meters should end on the last values: 26214 * 100 / 32768 ≈ 79.99, which rounds to 80 on
    // the left, and 32768 gives 100 on the right.
    m_fake->LeftLevels = {3277, 16384, 26214};
    m_fake->RightLevels = {0, 8192, 32768};
    Click(dlg->btnRecord);
    QTRY_COMPARE(dlg->pbLeft->value(), 80);
    QCOMPARE(dlg->pbRight->value(), 100);
    // Paused: no more reads, the bars stay. The meters' timer stands, and
    // nothing queued reads the recorder.
    Click(dlg->btnPause);
    // The read count taken at pause time. Any later read would change it.
    const int reads = m_fake->LevelReads;
    m_fake->LeftLevels = {1000};
    QVERIFY(!dlg->Timer1->isActive());
    // Runs the pending events so that any queued poll would have had its chance to read the
    // recorder before the check.
    kt::DrainEvents();
    QCOMPARE(m_fake->LevelReads, reads);
    QCOMPARE(dlg->pbLeft->value(), 80);
    // Resumed: they move again.
    Click(dlg->btnPause);
    // After the resume, the left channel reads 1000: 1000 * 100 / 32768 ≈ 3.05, shown as 3.
    QTRY_COMPARE(dlg->pbLeft->value(), 3);
    Click(dlg->btnStop);
    // Stop resets both meters to zero.
    QCOMPARE(dlg->pbLeft->value(), 0);
    QCOMPARE(dlg->pbRight->value(), 0);
}

void TestSoundRecord::failingCallReturnsToState1_data()
{
    // 'w' waits until a failure during a level poll has shown its message.
    QTest::addColumn<QString>("steps"); // r Record, p Pause/Resume, w wait for a level poll
    QTest::addColumn<QString>("failOn");
    QTest::addColumn<bool>("deviceLost");
    // The prefix of steps after which the failure is armed. An empty prefix arms it before the
    // first step.
    QTest::addColumn<QString>("before"); // step after which it fails
    // A failure when setting the output file or when starting both hit the first Record.
    QTest::newRow("output file") << "r" << "output" << false << "";
    QTest::newRow("start") << "r" << "start" << false << "";
    QTest::newRow("pause") << "rp" << "pause" << false << "r";
    QTest::newRow("resume") << "rpp" << "resume" << false << "rp";
    // The "left" read fails during a timer poll, not during a button click.
    QTest::newRow("level") << "rw" << "left" << false << "r";
    // In these rows no call fails. The fake only reports a lost device, while recording or during
    // a resume.
    QTest::newRow("device lost while recording") << "rw" << "" << true << "r";
    QTest::newRow("device lost while paused") << "rpp" << "" << true << "rp";
}

void TestSoundRecord::failingCallReturnsToState1()
{
    QFETCH(QString, steps);
    QFETCH(QString, failOn);
    QFETCH(bool, deviceLost);
    QFETCH(QString, before);
    auto dlg = Make();
    QueueSaveDialog(m_dir.filePath(QStringLiteral("lesson")));
    Click(dlg->btnFileName);
    Click(dlg->Btn2);
    // Every row shows exactly one error, answered OK here.
    UiScript::QueueAnswer(mrOk);
    m_fake->FailText = QStringLiteral("The sound device went away");
    QString done;
    for (const QChar step : steps) {
        // Arms the failure once the steps done equal the prefix. With "rpp" and "rp", for example,
        // the third step, the resume, is the one that fails.
        if (done == before) {
            m_fake->FailOn = failOn;
            m_fake->DeviceLost = deviceLost;
        }
        switch (step.toLatin1()) {
        case 'r': Click(dlg->btnRecord); break;
        case 'p': Click(dlg->btnPause); break;
        case 'w': QTRY_VERIFY(!UiScript::Messages().isEmpty()); break;
        }
        done += step;
    }
    // The fake's FailText is shown as an error, and nothing else is shown.
    QCOMPARE(Shown(), QStringList{Error(QStringLiteral("The sound device went away"))});
    // Whatever call failed, the dialog is back in state 1: timer stopped, file still chosen,
    // caption reset, meter at zero, recorder not recording.
    QCOMPARE(int(dlg->RecordState), 1);
    QVERIFY(!dlg->Timer1->isActive());
    QVERIFY(dlg->btnRecord->isEnabled());
    QVERIFY(!dlg->btnPause->isEnabled());
    QVERIFY(!dlg->btnStop->isEnabled());
    QVERIFY(dlg->btnFileName->isEnabled());
    QCOMPARE(dlg->btnPause->text(), QStringLiteral("Pause"));
    QCOMPARE(dlg->pbLeft->value(), 0);
    QVERIFY(!m_fake->Recording);
    // And it records again.
    Click(dlg->btnRecord);
    QCOMPARE(int(dlg->RecordState), 2);
    Click(dlg->btnStop);
    QVERIFY(QFileInfo::exists(dlg->TakeFile()));
}

void TestSoundRecord::noMicrophone()
{
    UiScript::QueueAnswer(mrOk);
    // Without a device the dialog still opens, after an information message that has only an OK
    // button.
    auto dlg = Make(TDevices{});
    QCOMPARE(Shown(), QStringList{QStringLiteral("%1:No microphone found").arg(int(TMsgDlgType::mtInformation))});
    QCOMPARE(UiScript::Messages()[0].Buttons, TMsgDlgButtons(mbOK));
    QueueSaveDialog(m_dir.filePath(QStringLiteral("lesson")));
    // A file can still be chosen and the record page opened with no device listed.
    Click(dlg->btnFileName);
    Click(dlg->Btn2);
    QCOMPARE(dlg->DeviceCB->count(), 0);
    QVERIFY(!dlg->MixerCB->isVisible());
    // Record then fails at start with the recorder's own text, shown as the second message.
    m_fake->FailOn = QStringLiteral("start");
    m_fake->FailText = QStringLiteral("There is no recording device to record from.");
    UiScript::QueueAnswer(mrOk);
    Click(dlg->btnRecord);
    QCOMPARE(UiScript::Messages().size(), 2);
    QCOMPARE(UiScript::Messages()[1].Text, m_fake->FailText);
    QCOMPARE(int(dlg->RecordState), 1);
    QVERIFY(!dlg->Timer1->isActive());
    // No take was made, so the playback page stays disabled, and Cancel closes the dialog with
    // mrCancel.
    QVERIFY(!dlg->Btn3->isEnabled());
    Click(dlg->btnCancel);
    QCOMPARE(dlg->result(), int(mrCancel));
}

void TestSoundRecord::playback()
{
    TFakeMediaPlayer player;
    auto dlg = Make();
    // Uses the test's player instead of the dialog's own, so its calls are logged.
    dlg->SetMediaPlayer(&player);
    RecordOnce(*dlg);
    // The take is played, before it is kept.
    const QString file = dlg->TakeFile();
    Click(dlg->Btn3);
    Click(dlg->btnPlayBack);
    // Play back closes the player first, then plays the take rather than the output file.
    QCOMPARE(player.Log, (QStringList{"close", "play " + file}));
    QCOMPARE(int(dlg->PlayState), 1);
    QVERIFY(!dlg->btnPlayBack->isEnabled());
    QVERIFY(dlg->btnPlayPause->isEnabled());
    QVERIFY(dlg->btnPlayStop->isEnabled());
    // Pausing playback (state 3) leaves only Play back enabled.
    Click(dlg->btnPlayPause);
    QCOMPARE(int(dlg->PlayState), 3);
    QCOMPARE(player.Log.last(), QStringLiteral("pause"));
    QVERIFY(dlg->btnPlayBack->isEnabled());
    QVERIFY(!dlg->btnPlayPause->isEnabled());
    QVERIFY(!dlg->btnPlayStop->isEnabled());
    // Play back from a pause resumes playback instead of starting over.
    Click(dlg->btnPlayBack);
    QCOMPARE(int(dlg->PlayState), 1);
    QCOMPARE(player.Log.last(), QStringLiteral("resume"));
    Click(dlg->btnPlayStop);
    QCOMPARE(int(dlg->PlayState), 0);
    QCOMPARE(player.Log.last(), QStringLiteral("stop"));
    QVERIFY(dlg->btnPlayBack->isEnabled());
    QVERIFY(!dlg->btnPlayPause->isEnabled());
    QVERIFY(!dlg->btnPlayStop->isEnabled());
    // Play back from the start again.
    player.Log.clear();
    // After Stop, Play back begins again with close and play.
    Click(dlg->btnPlayBack);
    QCOMPARE(player.Log, (QStringList{"close", "play " + file}));
}

void TestSoundRecord::playToEnd()
{
    TFakeMediaPlayer player;
    int ownerEnds = 0;
    // Counts how often the owner's end handler runs. The dialog must not trigger it while it has
    // the player.
    player.OnEnd = [&] { ++ownerEnds; };
    {
        auto dlg = Make();
        dlg->SetMediaPlayer(&player);
        RecordOnce(*dlg);
        Click(dlg->Btn3);
        Click(dlg->btnPlayBack);
        // The end of playback goes to the dialog, which returns to state 0, and the owner's
        // handler is not called.
        player.FinishPlaying();
        QCOMPARE(ownerEnds, 0);
        QCOMPARE(int(dlg->PlayState), 0);
        QVERIFY(dlg->btnPlayBack->isEnabled());
        QVERIFY(!dlg->btnPlayPause->isEnabled());
        QVERIFY(!dlg->btnPlayStop->isEnabled());
        // Again, to the end once more.
        Click(dlg->btnPlayBack);
        QCOMPARE(int(dlg->PlayState), 1);
        player.FinishPlaying();
        QCOMPARE(int(dlg->PlayState), 0);
        Click(dlg->btnApply);
        QCOMPARE(dlg->result(), int(mrOk));
    }
    // The player's notification is its owner's again.
    player.FinishPlaying();
    QCOMPARE(ownerEnds, 1);
}

void TestSoundRecord::closeWhileRecording_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("paused");
    QTest::addColumn<int>("result");
    QTest::newRow("Cancel") << "cancel" << false << int(mrCancel);
    QTest::newRow("Cancel while paused") << "cancel" << true << int(mrCancel);
    QTest::newRow("Escape") << "escape" << false << int(mrCancel);
    QTest::newRow("window closed") << "close" << false << int(mrCancel);
    // Apply while recording is possible because RecordOnce left an earlier take. It returns mrOk.
    QTest::newRow("Apply of an earlier take") << "apply" << false << int(mrOk);
}

void TestSoundRecord::closeWhileRecording()
{
    QFETCH(QString, how);
    QFETCH(bool, paused);
    QFETCH(int, result);
    m_devices = OneMic;
    // The dialog lives on the stack because ShowModal runs it. The handler queued below drives it
    // while it is shown.
    TSoundFrm dlg(nullptr, m_folder);
    // Kept now, because m_fake names only the recorder of the latest dialog.
    TFakeAudioRecorder *fake = m_fake;
    // The handler runs while ShowModal shows the dialog and returns -1. The result compared
    // afterwards is the one the click or close set.
    UiScript::QueueDialog([&](QDialog *) {
        RecordOnce(dlg); // an earlier take, so Apply is there
        Click(dlg.btnRecord);
        if (paused)
            Click(dlg.btnPause);
        // The log is cleared so that only the calls made while closing are compared.
        fake->Log.clear();
        if (how == QLatin1String("cancel"))
            Click(dlg.btnCancel);
        else if (how == QLatin1String("apply"))
            Click(dlg.btnApply);
        else if (how == QLatin1String("escape"))
            QTest::keyClick(&dlg, Qt::Key_Escape);
        else
            dlg.close();
        return -1;
    });
    QCOMPARE(ShowModal(&dlg), result);
    // Every way of closing, paused or not, stops the recorder exactly once.
    QCOMPARE(fake->Log, QStringList{"stop"});
    QVERIFY(!fake->Recording);
    QVERIFY(!dlg.Timer1->isActive());
    QCOMPARE(int(dlg.RecordState), 1);
    // Only Apply keeps a take; no take is left behind.
    QCOMPARE(QFileInfo::exists(m_folder + "lesson.wma"), result == mrOk);
    QCOMPARE(QDir(m_folder).entryList(QDir::Files | QDir::Hidden).size(), result == mrOk ? 1 : 0);
}

void TestSoundRecord::takeReplacesExistingFileOnlyOnApply_data()
{
    QTest::addColumn<QString>("how");
    // Whether Stop is clicked (and the take played back) before the dialog closes.
    QTest::addColumn<bool>("stopped"); // Stop before closing
    QTest::addColumn<bool>("replaced");
    QTest::newRow("Cancel after Stop") << "cancel" << true << false;
    QTest::newRow("Cancel while recording") << "cancel" << false << false;
    QTest::newRow("Escape after Stop") << "escape" << true << false;
    QTest::newRow("Apply after Stop") << "apply" << true << true;
    QTest::newRow("Apply while recording") << "apply" << false << true;
}

// An existing sound file, Yes to replacing it, a take recorded: the file is
// replaced only when the take is applied.
void TestSoundRecord::takeReplacesExistingFileOnlyOnApply()
{
    QFETCH(QString, how);
    QFETCH(bool, stopped);
    QFETCH(bool, replaced);
    // The earlier file's bytes must survive every path except Apply.
    const QByteArray earlier("an earlier recording, kept byte for byte");
    {
        QFile f(m_folder + "lesson.wma");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(earlier);
    }
    TFakeMediaPlayer player;
    auto dlg = Make();
    dlg->SetMediaPlayer(&player);
    QueueSaveDialog(m_dir.filePath(QStringLiteral("lesson")));
    // Yes answers the replace question that choosing the existing name raises.
    UiScript::QueueAnswer(mrYes);
    Click(dlg->btnFileName);
    QCOMPARE(UiScript::Messages().size(), 1);
    // The question names the file by its base name.
    QCOMPARE(UiScript::Messages()[0].Text, rsFileExistsReplaceIt.arg(QStringLiteral("lesson.wma")));
    Click(dlg->Btn2);
    Click(dlg->btnRecord);
    if (stopped) {
        Click(dlg->btnStop);
        // Play back plays the take; the earlier file is still there.
        Click(dlg->Btn3);
        Click(dlg->btnPlayBack);
        // Playback plays the take, so the earlier file is never opened.
        QCOMPARE(player.Log.last(), "play " + dlg->TakeFile());
        Click(dlg->btnPlayStop);
    }
    // Before closing, the earlier file is still byte for byte what was written.
    QFile before(m_folder + "lesson.wma");
    QVERIFY(before.open(QIODevice::ReadOnly));
    QCOMPARE(before.readAll(), earlier);
    before.close();
    if (how == QLatin1String("cancel"))
        Click(dlg->btnCancel);
    else if (how == QLatin1String("escape"))
        QTest::keyClick(dlg.get(), Qt::Key_Escape);
    else
        Click(dlg->btnApply);
    QCOMPARE(dlg->result(), replaced ? int(mrOk) : int(mrCancel));
    QFile after(m_folder + "lesson.wma");
    QVERIFY(after.open(QIODevice::ReadOnly));
    // Apply replaces the file with the fake recorder's output. Cancel and Escape leave it
    // untouched.
    QCOMPARE(after.readAll(), replaced ? QByteArray("fake recording") : earlier);
    // Nothing else is left in the folder.
    QCOMPARE(QDir(m_folder).entryList(QDir::Files | QDir::Hidden), QStringList{"lesson.wma"});
    // No message beyond the replace question appears while closing.
    QCOMPARE(UiScript::Messages().size(), 1);
}

void TestSoundRecord::closeWhilePlaying()
{
    TFakeMediaPlayer player;
    {
        auto dlg = Make();
        dlg->SetMediaPlayer(&player);
        RecordOnce(*dlg);
        Click(dlg->Btn3);
        Click(dlg->btnPlayBack);
        player.Log.clear();
        // Closing during playback stops the player and then closes it, leaving PlayState 0.
        dlg->close();
        QCOMPARE(player.Log, (QStringList{"stop", "close"}));
        QVERIFY(!player.Playing());
        QCOMPARE(int(dlg->PlayState), 0);
    }
    // With the dialog gone, the player's end handler is empty again, since no handler was set
    // before.
    QVERIFY(!player.OnEnd);
    player.FinishPlaying(); // nothing listens any more
    // Not playing: the player is only closed.
    {
        // A dialog that never played still closes the player when cancelled, and does nothing
        // more.
        auto dlg = Make();
        dlg->SetMediaPlayer(&player);
        player.Log.clear();
        Click(dlg->btnCancel);
        QCOMPARE(player.Log, QStringList{"close"});
    }
}

void TestSoundRecord::recordInstructionsReturnsName()
{
    TFakeMediaPlayer player;
    m_devices = OneMic;
    // The handler drives the dialog that RecordInstructions shows. Anything but that dialog is
    // cancelled.
    UiScript::QueueDialog([this](QDialog *d) {
        auto *dlg = qobject_cast<TSoundFrm *>(d);
        if (!dlg)
            return int(mrCancel);
        // The picked folder is ignored, and the file is written in m_folder as "turn left.wma".
        RecordOnce(*dlg, QStringLiteral("/somewhere/else/turn left.mp3"));
        Click(dlg->btnApply);
        return -1;
    });
    // RecordInstructions returns only the file name, not the full path.
    QCOMPARE(RecordInstructions(nullptr, m_folder, &player), QStringLiteral("turn left.wma"));
    // The dialogs appear in order: the recording dialog first, then the save dialog it opens.
    QCOMPARE(UiScript::Dialogs(), (QStringList{"TSoundFrm", "QFileDialog"}));
    QVERIFY(QFileInfo(m_folder + "turn left.wma").isFile());
    // Cancelled: nothing.
    UiScript::QueueDialog([](QDialog *) { return int(mrCancel); });
    QCOMPARE(RecordInstructions(nullptr, m_folder, &player), QString());
}

// Takes left in the folder by a program that no longer runs go when a
// dialog starts there; those of a program running at once, and names that
// only look like takes, stay. "{ended}", "{running}" and "{own}" stand for
// the ids of a program that ended, of one that runs, and of this one.
void TestSoundRecord::staleTakesGoWhenTheDialogStarts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind"); // file, folder or link
    QTest::addColumn<bool>("stays");
    // Removed: a take whose program id has ended.
    QTest::newRow("crashed program's take") << ".kivo take {ended}-55d0c0ffee.wma" << "file" << false;
    // Removed as well: a take with this program's id when no dialog of this program is open.
    QTest::newRow("this program's, no dialog") << ".kivo take {own}-1234abcd.wma" << "file" << false;
    // Kept: the parent process is running while the test runs.
    QTest::newRow("running program's take") << ".kivo take {running}-55d0c0ffee.wma" << "file" << true;
    QTest::newRow("recording") << "lesson 1.wma" << "file" << true;
    // Each of these rows breaks one part of the take name, and the file stays: the leading dot,
    // the key after '-', lower-case hexadecimal, no leading zero in the id, an exact lower-case
    // ".wma" ending, the word "take".
    QTest::newRow("not hidden") << "kivo take {ended}-abc.wma" << "file" << true;
    QTest::newRow("no key") << ".kivo take {ended}.wma" << "file" << true;
    QTest::newRow("capital key") << ".kivo take {ended}-ABC.wma" << "file" << true;
    QTest::newRow("not hexadecimal") << ".kivo take {ended}-xyz.wma" << "file" << true;
    QTest::newRow("leading zero") << ".kivo take 0{ended}-abc.wma" << "file" << true;
    QTest::newRow("capital extension") << ".kivo take {ended}-abc.WMA" << "file" << true;
    QTest::newRow("longer name") << ".kivo take {ended}-abc.wma.part" << "file" << true;
    QTest::newRow("other word") << ".kivo takes {ended}-abc.wma" << "file" << true;
    // Only regular files are removed. A folder or a link with a take's name stays.
    QTest::newRow("folder") << ".kivo take {ended}-abc.wma" << "folder" << true;
    QTest::newRow("link") << ".kivo take {ended}-abc.wma" << "link" << true;
}

void TestSoundRecord::staleTakesGoWhenTheDialogStarts()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(bool, stays);
    // Replaces the placeholders with real ids: the ended process, the parent process and this
    // process.
    name.replace(QStringLiteral("{ended}"), QString::number(m_ended))
        .replace(QStringLiteral("{running}"), QString::number(qint64(getppid())))
        .replace(QStringLiteral("{own}"), QString::number(QCoreApplication::applicationPid()));
    const QString path = m_folder + name;
    const QString elsewhere = m_dir.filePath(QStringLiteral("a recording.wma"));
    if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path));
    } else if (kind == QLatin1String("link")) {
        // The link points to a file outside the folder, to check that removal never touches the
        // target.
        testsupport::WriteBytes(elsewhere, "a recording");
        QVERIFY(QFile::link(elsewhere, path));
    } else {
        testsupport::WriteBytes(path, "wma");
    }
    {
        auto dlg = Make();
        // exists() follows a link. isSymLink() also catches a link whose target is gone.
        QCOMPARE(QFileInfo::exists(path) || QFileInfo(path).isSymLink(), stays);
    }
    // The link's target keeps its bytes.
    if (kind == QLatin1String("link"))
        QCOMPARE(testsupport::ReadBytes(elsewhere), QByteArray("a recording"));
    // Another dialog does the same.
    if (!stays) {
        testsupport::WriteBytes(path, "wma");
        UiScript::QueueDialog([](QDialog *) { return int(mrCancel); });
        QCOMPARE(RecordInstructions(nullptr, m_folder, nullptr), QString());
        QVERIFY(!QFileInfo::exists(path));
    }
    // Removing stale takes happens silently, without any message.
    QVERIFY(UiScript::Messages().isEmpty());
}

// Two dialogs of one program at once: the second leaves the first's take.
void TestSoundRecord::takeOfAnOpenDialogStays()
{
    auto first = Make();
    RecordOnce(*first);
    QVERIFY(QFileInfo(first->TakeFile()).isFile());
    // A take name holds the program id and the dialog's address in hexadecimal, so two dialogs of
    // one program get different names.
    QCOMPARE(QFileInfo(first->TakeFile()).fileName(),
             QStringLiteral(".kivo take %1-%2.wma")
                 .arg(QCoreApplication::applicationPid())
                 .arg(quintptr(first.get()), 0, 16));
    // Creating a second dialog leaves the first dialog's take in place because that dialog is
    // still open.
    auto second = Make();
    QVERIFY(QFileInfo(first->TakeFile()).isFile());
    // Applying the first dialog leaves only its output file. The take is gone.
    Click(first->btnApply);
    QCOMPARE(QDir(m_folder).entryList(QDir::Files | QDir::Hidden), QStringList{"lesson.wma"});
}

void TestSoundRecord::creationFailureShowsNoDialog()
{
    // The device query fails while the dialog is being built, so RecordInstructions returns an
    // empty name without showing a dialog.
    m_failOn = QStringLiteral("devices");
    m_devices = OneMic;
    UiScript::QueueAnswer(mrOk);
    TFakeMediaPlayer player;
    QCOMPARE(RecordInstructions(nullptr, m_folder, &player), QString());
    QVERIFY(UiScript::Dialogs().isEmpty());
    // The error shown is "The recorder failed", not the fake's FailText.
    QCOMPARE(Shown(), QStringList{Error(QStringLiteral("The recorder failed"))});
    // The player's end handler is left as it was.
    QVERIFY(!player.OnEnd);
}

// Each page as the user sees it, the meters moving: everything laid out
// inside the window, nothing cut off; the pictures are kept for a look.
void TestSoundRecord::pagesLookFinished()
{
    auto dlg = Make(TDevices{{"Built-in audio", {"Microphone", "Line in"}}});
    QueueSaveDialog(m_dir.filePath(QStringLiteral("lesson 1")));
    Click(dlg->btnFileName);
    // Screenshots are saved only when this variable names a folder. Otherwise each page is only
    // checked.
    const QString shots = qEnvironmentVariable("KIVO_SCREENSHOT_DIR");
    auto keep = [&](const QString &name) {
        const QImage shot = dlg->grab().toImage();
        // A grab is the fixed dialog size times the device pixel ratio, so nothing has grown or
        // been cut.
        QCOMPARE(shot.size(), QSize(540, 340) * shot.devicePixelRatio());
        if (!shots.isEmpty())
            QVERIFY(shot.save(QDir(shots).filePath(name)));
    };
    keep(QStringLiteral("sound_output.png"));
    QVERIFY(dlg->lbFilename->isVisible());
    QVERIFY(dlg->lbFilename->text().endsWith(QStringLiteral("lesson 1.wma")));
    Click(dlg->Btn2);
    m_fake->LeftLevels = {9000, 18000, 26000};
    m_fake->RightLevels = {7000, 15000, 21000};
    Click(dlg->btnRecord);
    // The last left level is 26000: 26000 * 100 / 32768 ≈ 79.35, shown as 79.
    QTRY_COMPARE(dlg->pbLeft->value(), 79);
    keep(QStringLiteral("sound_record.png"));
    // The meter's bar is drawn up to its level: coloured near the bottom,
    // the dark trough near the top.
    const QImage bar = dlg->pbLeft->grab().toImage();
    // At 79 percent, a point 6 pixels above the bottom lies inside the filled bar, and a point 4
    // pixels below the top lies in the empty trough.
    const QColor low = bar.pixelColor(bar.width() / 2, bar.height() - 6);
    const QColor high = bar.pixelColor(bar.width() / 2, 4);
    QVERIFY2(low.green() > 120, qPrintable(low.name()));
    QVERIFY2(high.green() < 80, qPrintable(high.name()));
    // Each control must lie inside the dialog and be no narrower than its minimum size hint.
    for (QWidget *w : std::initializer_list<QWidget *>{dlg->btnRecord, dlg->btnPause, dlg->btnStop, dlg->LevelsGB,
                                                       dlg->MixerCB, dlg->DeviceCB, dlg->tbVolume}) {
        const QRect r(w->mapTo(dlg.get(), QPoint(0, 0)), w->size());
        QVERIFY2(QRect(QPoint(0, 0), dlg->size()).contains(r), qPrintable(w->objectName()));
        QVERIFY2(w->width() >= w->minimumSizeHint().width(), qPrintable(w->objectName()));
    }
    Click(dlg->btnStop);
    Click(dlg->Btn3);
    keep(QStringLiteral("sound_playback.png"));
    for (QWidget *w : std::initializer_list<QWidget *>{dlg->btnPlayBack, dlg->btnPlayPause, dlg->btnPlayStop}) {
        QVERIFY(w->isVisible());
        // The playback buttons get at least their preferred width, so their captions are not
        // clipped.
        QVERIFY2(w->width() >= w->sizeHint().width(), qPrintable(w->objectName()));
    }
}

QTEST_MAIN(TestSoundRecord)
#include "tst_soundrecord.moc"
