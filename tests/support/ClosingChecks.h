#pragma once
// Checks both programs' main windows share: their help window closed by a
// key, and their close on a disk too full for the settings file.

#include "common/strings/kv_StrConstants.h"
#include "platform/help/kivo_help.h"
#include "platform/system/kivo_settings.h"
#include "platform/ui/kivo_ui.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/WindowFocus.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QtTest>

namespace kt {

// The keys that close a help window, as a test's table.
inline void AddHelpCloseKeys()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Escape") << int(Qt::Key_Escape) << int(Qt::NoModifier);
    QTest::newRow("Ctrl+W") << int(Qt::Key_W) << int(Qt::ControlModifier);
}

// Opens help from the window's Contents item twice, and closes it each time
// with the key pressed on the help window; the main window stays.
template <class Window> void CheckHelpClosesByKey(Window &w, int key, int modifiers)
{
    for (int open = 0; open < 2; ++open) {
        w.Contents1->trigger();
        QPointer<QWidget> help = THelpRouter::Instance().Window();
        QVERIFY(help);
        QVERIFY(kt::WaitExposed(help));
        QVERIFY(ActivateTestWindow(help));
        QTest::keyClick(help->focusWidget() ? help->focusWidget() : help.data(), Qt::Key(key),
                        Qt::KeyboardModifiers(modifiers));
        QTRY_VERIFY(!help);
        QVERIFY(w.isVisible());
    }
}

// The settings file's bytes, read as a file.
inline QByteArray SettingsFileBytes()
{
    QFile f(UserSettingsFile());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Closes the window (by File > Exit, or as the window system closes it) on
// a disk too full for the settings file, with Yes to the close question and
// OK to what follows; told gets how many error boxes said that the settings
// could not be saved.
template <class Window> void CloseOnFullDisk(Window &w, bool fromMenu, int &told)
{
    told = 0;
    {
        TFileSizeLimit full(16);
        QVERIFY(full.Active());
        UiScript::QueueAnswer(mrYes); // the close question
        UiScript::QueueAnswer(mrOk);
        if (fromMenu)
            w.Exit1->trigger();
        else
            QVERIFY(w.close());
        QTRY_VERIFY(!w.isVisible());
    }
    for (const UiScript::TShownMessage &m : UiScript::Messages())
        if (m.Text == rsSettingsNotSaved.arg(QDir::toNativeSeparators(UserSettingsFile()))) {
            QCOMPARE(m.Type, TMsgDlgType::mtError);
            ++told;
        }
}

} // namespace kt
