// The command keys of the main window as the X server delivers them: the
// keypad digits with Num Lock on, the keypad arrows with it off, and Pause,
// whichever control of the window has the keyboard. The last case sends real
// key presses through the X server (xdotool), so it runs alone on it.

#include "tests/support/RealPointer.h"
#include "tests/support/KivoTestFolder.h"

#include "platform/media/kivo_media.h"
#include "platform/scene/kivo_cadencer.h"
#include "platform/scene/kivo_scene.h"
#include "platform/scene/kivo_viewer.h"
#include "platform/system/kivo_settings.h"
#include "platform/ui/kivo_ui.h"
#include "simulator/uKVMain.h"
#include "tests/support/WindowFocus.h"

#include <QApplication>
#include <QDialog>
#include <QDockWidget>
#include <QKeyEvent>
#include <QListWidget>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QToolButton>
#include <QtTest>

using namespace kt;

namespace {

std::unique_ptr<TKivoFrm> MakeShownWindow(const TProgramFolder &folder)
{
    TKivoStartup s;
    s.ProgramFolder = folder.Path();
    auto w = std::make_unique<TKivoFrm>(s);
    w->Cadencer->SetInterval(1000000); // no tick unless the test gives one
    w->show();
    w->activateWindow();
    return w;
}

QString Codes(const TKVMat *mat)
{
    QString s;
    for (int i = 0; i < mat->CommandCount(); ++i)
        s += QString::number(int(mat->GetCommand(i)->Code));
    return s;
}

// Records the key presses the application delivers (before the window's own
// key handling sees them).
class TKeyLog : public QObject {
public:
    TKeyLog() { qApp->installEventFilter(this); }
    QList<QPair<int, bool>> Presses; // key, keypad modifier set

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
            const auto *k = static_cast<QKeyEvent *>(event);
            const QPair<int, bool> p(k->key(), k->modifiers().testFlag(Qt::KeypadModifier));
            if (Presses.isEmpty() || Presses.last() != p || !k->isAutoRepeat())
                Presses << p;
        }
        return false;
    }
};

} // namespace

class TestKivoKeys : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        UiScript::Enable();
        SetMediaPlayerFactory([] { return std::make_unique<TFakeMediaPlayer>(); });
    }
    void init()
    {
        UiScript::Reset();
        OpenUserSettings()->clear();
    }
    void cleanup() { QCOMPARE(UiScript::Pending(), 0); }

    // Both forms of each keypad key, sent to the focused control.
    void keypadKeysInBothForms_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("codes");
        const int kp = int(Qt::KeypadModifier);
        QTest::newRow("keypad 8, Num Lock on") << int(Qt::Key_8) << kp << "window" << "0";
        QTest::newRow("keypad 2, Num Lock on") << int(Qt::Key_2) << kp << "window" << "1";
        QTest::newRow("keypad 6, Num Lock on") << int(Qt::Key_6) << kp << "window" << "2";
        QTest::newRow("keypad 4, Num Lock on") << int(Qt::Key_4) << kp << "window" << "3";
        QTest::newRow("keypad 8, Num Lock off") << int(Qt::Key_Up) << kp << "window" << "0";
        QTest::newRow("keypad 2, Num Lock off") << int(Qt::Key_Down) << kp << "window" << "1";
        QTest::newRow("keypad 6, Num Lock off") << int(Qt::Key_Right) << kp << "window" << "2";
        QTest::newRow("keypad 4, Num Lock off") << int(Qt::Key_Left) << kp << "window" << "3";
        QTest::newRow("pause") << int(Qt::Key_Pause) << 0 << "window" << "4";
        QTest::newRow("keypad arrow to the list") << int(Qt::Key_Up) << kp << "list" << "0";
        QTest::newRow("pause to the list") << int(Qt::Key_Pause) << 0 << "list" << "4";
        QTest::newRow("keypad 6 to the 3D view") << int(Qt::Key_6) << kp << "viewer" << "2";
        QTest::newRow("main 8 adds nothing") << int(Qt::Key_8) << 0 << "window" << "";
        QTest::newRow("arrow key adds nothing") << int(Qt::Key_Up) << 0 << "window" << "";
    }
    void keypadKeysInBothForms()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, focus);
        QFETCH(QString, codes);
        TProgramFolder folder;
        auto w = MakeShownWindow(folder);
        QVERIFY(kt::WaitExposed(w.get()));
        QWidget *target = w.get();
        if (focus == QStringLiteral("list"))
            target = w->Listbox;
        else if (focus == QStringLiteral("viewer"))
            target = w->GLViewer;
        QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(Codes(w->CurrentMat()), codes);
        QCOMPARE(w->Listbox->count(), codes.size());
    }

    // During a run the keys add nothing (and do not reach the list either).
    void keysDuringRunAddNothing()
    {
        TProgramFolder folder;
        auto w = MakeShownWindow(folder);
        QVERIFY(kt::WaitExposed(w.get()));
        QTest::keyClick(w.get(), Qt::Key_8, Qt::KeypadModifier);
        QTest::keyClick(w.get(), Qt::Key_Up, Qt::KeypadModifier);
        w->ExecuteBtnClick();
        QVERIFY(w->Running());
        for (const Qt::Key k : {Qt::Key_8, Qt::Key_Up, Qt::Key_Pause})
            QTest::keyClick(w->Listbox, k, k == Qt::Key_Pause ? Qt::NoModifier : Qt::KeypadModifier);
        QCOMPARE(Codes(w->CurrentMat()), QStringLiteral("00"));
        QCOMPARE(w->Listbox->currentRow(), 0);
    }

    // A dialog over the window keeps its keys.
    void keysInADialogStayThere()
    {
        TProgramFolder folder;
        auto w = MakeShownWindow(folder);
        QDialog dlg(w.get());
        dlg.show();
        QVERIFY(kt::WaitExposed(&dlg));
        QTest::keyClick(&dlg, Qt::Key_8, Qt::KeypadModifier);
        QCOMPARE(Codes(w->CurrentMat()), QString());
    }

    // Real key presses of the keypad through the X server, with Num Lock in
    // both states, and the Pause key.
    void realKeypadPresses()
    {
        if (QGuiApplication::platformName() != QStringLiteral("xcb"))
            QSKIP("needs the X server");
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            QSKIP("xdotool is not installed");
        TProgramFolder folder;
        auto w = MakeShownWindow(folder);
        QVERIFY(kt::WaitExposed(w.get()));
        const QString id = QString::number(w->winId());
        QVERIFY(Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), id}));
        QTRY_VERIFY(w->isActiveWindow());
        TKeyLog log;
        // One key press; False once the test has failed.
        auto press = [&](const QString &key, int count) {
            [&] {
                QVERIFY(Xdotool({QStringLiteral("key"), key}));
                QTRY_COMPARE(w->CurrentMat()->CommandCount(), count);
            }();
            return !QTest::currentTestFailed();
        };
        // The keypad keys with Num Lock on (their digits) and off (their
        // arrows): xdotool sets Num Lock as the key named needs, the two
        // presses of Num Lock here leave the server as it was.
        QVERIFY(Xdotool({QStringLiteral("key"), QStringLiteral("Num_Lock")}));
        // Num Lock goes back as it was, also when a step fails.
        auto numLockBack = qScopeGuard([] { Xdotool({QStringLiteral("key"), QStringLiteral("Num_Lock")}); });
        QVERIFY(press(QStringLiteral("KP_8"), 1));
        QVERIFY(press(QStringLiteral("KP_2"), 2));
        QVERIFY(press(QStringLiteral("KP_6"), 3));
        QVERIFY(press(QStringLiteral("KP_4"), 4));
        numLockBack.dismiss();
        QVERIFY(Xdotool({QStringLiteral("key"), QStringLiteral("Num_Lock")}));
        QVERIFY(press(QStringLiteral("KP_Up"), 5));
        QVERIFY(press(QStringLiteral("KP_Down"), 6));
        QVERIFY(press(QStringLiteral("KP_Right"), 7));
        QVERIFY(press(QStringLiteral("KP_Left"), 8));
        QVERIFY(press(QStringLiteral("Pause"), 9));
        QCOMPARE(Codes(w->CurrentMat()), QStringLiteral("012301234"));
        // Both forms did arrive: the digits and the arrows, with the keypad
        // flag.
        QList<int> keypadKeys;
        for (const auto &p : log.Presses)
            if (p.second && !keypadKeys.contains(p.first))
                keypadKeys << p.first;
        std::sort(keypadKeys.begin(), keypadKeys.end());
        QList<int> both{Qt::Key_Left, Qt::Key_Up, Qt::Key_Right, Qt::Key_Down,
                        Qt::Key_2, Qt::Key_4, Qt::Key_6, Qt::Key_8};
        std::sort(both.begin(), both.end());
        QCOMPARE(keypadKeys, both);
    }
};

QTEST_MAIN(TestKivoKeys)
#include "tst_gl_kivokeys.moc"
