#include "ui/kivo_ui.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

class TestUi : public QObject {
    Q_OBJECT
private slots:
    void init() { UiScript::Reset(); }
    void realBoxReturnsTheClickedButton_data();
    void realBoxReturnsTheClickedButton();
    void boxStandsOverItsWindow_data();
    void boxStandsOverItsWindow();
    void scriptedAnswersComeInOrder();
    void dialogFillerSeesTheShownDialog();
    void fillerThatClicksKeepsTheDialogsResult();
    void unscriptedBoxStopsTheTest();
};

void TestUi::realBoxReturnsTheClickedButton_data()
{
    QTest::addColumn<unsigned>("buttons");
    QTest::addColumn<int>("press"); // QMessageBox::StandardButton, 0 = close the box
    QTest::addColumn<int>("result");
    QTest::newRow("yes") << unsigned(mbYesNo) << int(QMessageBox::Yes) << mrYes;
    QTest::newRow("no") << unsigned(mbYesNo) << int(QMessageBox::No) << mrNo;
    QTest::newRow("cancel of three") << unsigned(mbYesNoCancel) << int(QMessageBox::Cancel) << mrCancel;
    QTest::newRow("ok") << unsigned(mbOK) << int(QMessageBox::Ok) << mrOk;
    QTest::newRow("closed yes/no/cancel") << unsigned(mbYesNoCancel) << 0 << mrCancel;
}

void TestUi::realBoxReturnsTheClickedButton()
{
    QFETCH(unsigned, buttons);
    QFETCH(int, press);
    QFETCH(int, result);
    QVERIFY(!UiScript::Enabled());
    int offered = 0;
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
    QCOMPARE(offered, std::popcount(buttons));
}

// A box stands over the window it belongs to, seen by its place on the
// screen, also when the widget it is shown for is not on the screen (a
// dialog still being made) or none is given.
void TestUi::boxStandsOverItsWindow_data()
{
    QTest::addColumn<int>("owner"); // 0 the window, 1 a dialog of it not shown yet, 2 none
    QTest::newRow("the window") << 0;
    QTest::newRow("a dialog not shown yet") << 1;
    QTest::newRow("no parent") << 2;
}

void TestUi::boxStandsOverItsWindow()
{
    QFETCH(int, owner);
    QVERIFY(!UiScript::Enabled());
    QWidget window;
    // Away from the middle of the screen, where a box without its window
    // would go.
    window.setGeometry(690, 470, 570, 520);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QDialog dialog(&window);
    dialog.resize(300, 200);
    QWidget *parent = owner == 0 ? &window : owner == 1 ? static_cast<QWidget *>(&dialog) : nullptr;
    QRect box;
    QTimer::singleShot(0, [&] {
        auto *shown = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!shown)
            return;
        if (QTest::qWaitForWindowExposed(shown))
            box = shown->frameGeometry();
        shown->button(QMessageBox::Ok)->click();
    });
    MessageDlg(QStringLiteral("No microphone found"), TMsgDlgType::mtInformation, mbOK, parent);
    const QRect frame = window.frameGeometry();
    QVERIFY2(frame.contains(box), qPrintable(QStringLiteral("box at %1,%2").arg(box.x()).arg(box.y())));
    QVERIFY((box.center() - frame.center()).manhattanLength() <= 48);
}

void TestUi::scriptedAnswersComeInOrder()
{
    UiScript::Enable();
    UiScript::QueueAnswer(mrYes);
    UiScript::QueueAnswer(mrCancel);
    QCOMPARE(MessageDlg(QStringLiteral("first"), TMsgDlgType::mtConfirmation, mbYesNo), mrYes);
    QCOMPARE(MessageDlg(QStringLiteral("second"), TMsgDlgType::mtWarning, mbYesNoCancel), mrCancel);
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
    UiScript::QueueDialog([&](QDialog *d) {
        wasVisible = d->isVisible();
        return mrOk;
    });
    QCOMPARE(ShowModal(&dialog), mrOk);
    QVERIFY(wasVisible);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), mrOk);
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
        return -1;
    });
    QCOMPARE(ShowModal(&dialog), mrOk);
}

void TestUi::unscriptedBoxStopsTheTest()
{
    if (qEnvironmentVariableIsSet("KIVO_UI_CHILD")) {
        UiScript::Enable();
        MessageDlg(QStringLiteral("nobody answers"), TMsgDlgType::mtWarning, mbOK);
        ::exit(0); // not reached
    }
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KIVO_UI_CHILD"), QStringLiteral("1"));
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("handle_abort=0"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("unscriptedBoxStopsTheTest")});
    QVERIFY(child.waitForFinished(60000));
    QVERIFY(child.exitStatus() == QProcess::CrashExit || child.exitCode() != 0);
    QVERIFY(child.readAll().contains("Unscripted message box: nobody answers"));
}

QTEST_MAIN(TestUi)
#include "tst_ui.moc"
