/*
 * Tests the message and dialog helpers in two modes. With UiScript off, MessageDlg shows a real
 * QMessageBox, which a zero-delay timer callback finds as the active modal widget and answers once
 * the box's own event loop runs. With UiScript on, queued answers and dialog callbacks are used
 * first in, first out, and the shown messages and dialog class names are recorded. The last test
 * runs this same program again as a child process, because an unscripted box is expected to end
 * that process.
 */
#include "platform/ui/kivo_ui.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QTemporaryDir>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

class TestUi : public QObject {
    Q_OBJECT
private slots:
    // init runs before each test function, so Enable and queued answers from a scripted test never
    // reach the real-box tests, which first check that scripting is off.
    void init() { UiScript::Reset(); }
    void realBoxReturnsTheClickedButton_data();
    void realBoxReturnsTheClickedButton();
    void textIsShownAsItIs();
    void scriptedAnswersComeInOrder();
    void dialogFillerSeesTheShownDialog();
    void fillerThatClicksKeepsTheDialogsResult();
    void unscriptedBoxStopsTheTest();
};

void TestUi::realBoxReturnsTheClickedButton_data()
{
    // A set of button bits; the test expects one offered button for each set bit.
    QTest::addColumn<unsigned>("buttons");
    QTest::addColumn<int>("press"); // QMessageBox::StandardButton, 0 = close the box
    QTest::addColumn<int>("result");
    QTest::newRow("yes") << unsigned(mbYesNo) << int(QMessageBox::Yes) << mrYes;
    QTest::newRow("no") << unsigned(mbYesNo) << int(QMessageBox::No) << mrNo;
    QTest::newRow("cancel of three") << unsigned(mbYesNoCancel) << int(QMessageBox::Cancel) << mrCancel;
    QTest::newRow("ok") << unsigned(mbOK) << int(QMessageBox::Ok) << mrOk;
    // Closing a yes/no/cancel box without pressing a button counts as cancel.
    QTest::newRow("closed yes/no/cancel") << unsigned(mbYesNoCancel) << 0 << mrCancel;
}

void TestUi::realBoxReturnsTheClickedButton()
{
    QFETCH(unsigned, buttons);
    QFETCH(int, press);
    QFETCH(int, result);
    QVERIFY(!UiScript::Enabled());
    int offered = 0;
    // The timer fires only once MessageDlg below has entered the box's modal loop, so at that
    // point the active modal widget is the box.
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        offered = int(box->buttons().size());
        if (press)
            box->button(QMessageBox::StandardButton(press))->click();
        else
            box->reject();
    });
    QCOMPARE(MessageDlg(QStringLiteral("Save?"), TMsgDlgType::mtConfirmation, buttons), result);
    // Checks that the box offered exactly the buttons asked for, no more and no fewer.
    QCOMPARE(offered, std::popcount(buttons));
}

// A message names files and mats as they are: markup in them is shown as
// text, and a picture it names is never read (a named pipe would hold the
// box up for ever).
void TestUi::textIsShownAsItIs()
{
    QVERIFY(!UiScript::Enabled());
    QTemporaryDir dir;
    const QString pipe = dir.filePath(QStringLiteral("pipe.png"));
    QCOMPARE(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    std::atomic<bool> stop{false}, opened{false};
    // With O_NONBLOCK, opening a pipe for writing fails unless something has it open for reading,
    // so a successful open shows that the box tried to read the named picture.
    std::thread guard([&] {
        const QByteArray name = QFile::encodeName(pipe);
        while (!stop) {
            const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                opened = true;
                ::close(fd);
            }
            ::usleep(2000);
        }
    });
    const QString text = QStringLiteral("<img src=\"%1\"> <b>Farm</b>.kv4 cannot be read").arg(pipe);
    QString shown;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        // Rendering the box makes any rich-text layout and image loading happen now, before the
        // labels are checked.
        box->grab();
        for (QLabel *label : box->findChildren<QLabel *>())
            if (label->text() == text && label->textFormat() == Qt::PlainText)
                shown = label->text();
        box->button(QMessageBox::Ok)->click();
    });
    MessageDlg(text, TMsgDlgType::mtError, mbOK);
    // The guard stops only after the box has closed and is joined before opened is read, so every
    // attempt made while the box was up has been counted.
    stop = true;
    guard.join();
    QVERIFY(!opened);
    QCOMPARE(shown, text);
}

void TestUi::scriptedAnswersComeInOrder()
{
    UiScript::Enable();
    // Answers are used in the order queued, one per scripted box.
    UiScript::QueueAnswer(mrYes);
    UiScript::QueueAnswer(mrCancel);
    QCOMPARE(MessageDlg(QStringLiteral("first"), TMsgDlgType::mtConfirmation, mbYesNo), mrYes);
    QCOMPARE(MessageDlg(QStringLiteral("second"), TMsgDlgType::mtWarning, mbYesNoCancel), mrCancel);
    // Every scripted box is recorded with its text, type and buttons.
    const auto shown = UiScript::Messages();
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown[0].Text, QStringLiteral("first"));
    QCOMPARE(shown[1].Type, TMsgDlgType::mtWarning);
    QCOMPARE(shown[1].Buttons, TMsgDlgButtons(mbYesNoCancel));
    QCOMPARE(UiScript::Pending(), 0);
}

void TestUi::dialogFillerSeesTheShownDialog()
{
    UiScript::Enable();
    QDialog dialog;
    bool wasVisible = false;
    // The callback runs while the dialog is shown, and what it returns becomes the modal result.
    UiScript::QueueDialog([&](QDialog *d) {
        wasVisible = d->isVisible();
        return mrOk;
    });
    QCOMPARE(ShowModal(&dialog), mrOk);
    QVERIFY(wasVisible);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), mrOk);
    // The class name of each dialog shown is recorded.
    QCOMPARE(UiScript::Dialogs(), QStringList{QStringLiteral("QDialog")});
}

void TestUi::fillerThatClicksKeepsTheDialogsResult()
{
    UiScript::Enable();
    QDialog dialog;
    auto *ok = new QPushButton(QStringLiteral("OK"), &dialog);
    connect(ok, &QPushButton::clicked, &dialog, [&] { dialog.done(mrOk); });
    UiScript::QueueDialog([&](QDialog *) {
        ok->click();
        // The returned -1 loses to the result that done() already set, so ShowModal still gives
        // mrOk.
        return -1;
    });
    QCOMPARE(ShowModal(&dialog), mrOk);
}

void TestUi::unscriptedBoxStopsTheTest()
{
    // This branch runs only in the child started below, where the parent sets this variable.
    if (qEnvironmentVariableIsSet("KIVO_UI_CHILD")) {
        UiScript::Enable();
        MessageDlg(QStringLiteral("nobody answers"), TMsgDlgType::mtWarning, mbOK);
        ::exit(0); // not reached
    }
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KIVO_UI_CHILD"), QStringLiteral("1"));
    // Under AddressSanitizer builds, an abort in the child then ends it as a plain crash.
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("handle_abort=0"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // Naming this test function makes the child run only this test.
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("unscriptedBoxStopsTheTest")});
    QVERIFY(child.waitForFinished(60000));
    // Either a crash or a non-zero exit is accepted, as long as the child's output names the box's
    // text.
    QVERIFY(child.exitStatus() == QProcess::CrashExit || child.exitCode() != 0);
    QVERIFY(child.readAll().contains("Unscripted message box: nobody answers"));
}

// A full application object, not the GUI-less one, because these tests show real widgets.
QTEST_MAIN(TestUi)
#include "tst_ui.moc"
