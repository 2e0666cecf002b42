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
