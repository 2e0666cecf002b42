// Two editors on one mat-list file: a save that would replace what another
// editor saved since this window read or saved the file asks first, and
// keeps the file when the answer is No.

#include "tests/support/EditorTestFolder.h"

#include "tests/support/ScriptedWindowTest.h"
#include "common/strings/kv_StrConstants.h"
#include "platform/system/kivo_settings.h"
#include "editor/uKVEditMain.h"
#include "platform/ui/kivo_ui.h"

#include <QAction>
#include <QDir>
#include <QListWidget>
#include <QtTest>

using namespace et;

class TestEditorSharedFile : public TScriptedWindowTest {
    Q_OBJECT
private slots:

    void laterSaveAsksBeforeOverwriting_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("keep the other's save") << int(mrNo);
        QTest::newRow("overwrite it") << int(mrYes);
    }

    void laterSaveAsksBeforeOverwriting()
    {
        QFETCH(int, answer);
        TEditorFolder folder(QStringLiteral("1"));
        const QString file = folder.DefaultList();
        auto w = std::make_unique<TKVEditFrm>(folder.Path());
        QCOMPARE(w->MatFileName, file);

        // Its own saves ask nothing.
        w->TopicListbox->setCurrentRow(0);
        w->matMoveDnBtn->trigger();
        w->SaveBtn->trigger();
        QVERIFY(UiScript::Messages().isEmpty());
        QVERIFY(!w->Modified);
        QCOMPARE(Names(ReadMatListFile(file, rsNotAValidKivoMatFile)),
                 (QStringList{QStringLiteral("Shapes"), QStringLiteral("Farm"), QStringLiteral("Zoo")}));

        // Another editor, started before, saves the file: a list of its own.
        WriteMatListFile(file, List({{12, "Farm"}, {30, "Zoo"}}));
        const QByteArray other = ReadBytes(file);

        // This window makes a change and saves: it asks first.
        w->TopicListbox->setCurrentRow(2);
        w->matMoveUpBtn->trigger();
        QVERIFY(w->Modified);
        UiScript::QueueAnswer(answer);
        w->SaveBtn->trigger();
        QCOMPARE(UiScript::Messages().size(), 1);
        QCOMPARE(UiScript::Messages()[0].Text, rsFileChangedSinceReadOverwrite.arg(QDir::toNativeSeparators(file)));
        QCOMPARE(UiScript::Messages()[0].Buttons, TMsgDlgButtons(mbYesNo));
        const QStringList mine{QStringLiteral("Shapes"), QStringLiteral("Zoo"), QStringLiteral("Farm")};
        if (answer == mrNo) {
            // The other's save stays; this window keeps its unsaved list.
            QCOMPARE(ReadBytes(file), other);
            QVERIFY(w->Modified);
            QVERIFY(w->SaveBtn->isEnabled());
            // Asked again at the next save.
            UiScript::QueueAnswer(mrNo);
            w->SaveBtn->trigger();
            QCOMPARE(UiScript::Messages().size(), 2);
            QCOMPARE(ReadBytes(file), other);
        } else {
            QCOMPARE(Names(ReadMatListFile(file, rsNotAValidKivoMatFile)), mine);
            QVERIFY(!w->Modified);
            // The file is this window's again: the next save asks nothing.
            w->TopicListbox->setCurrentRow(0);
            w->matMoveDnBtn->trigger();
            w->SaveBtn->trigger();
            QCOMPARE(UiScript::Messages().size(), 1);
            QVERIFY(!w->Modified);
        }
    }
};

QTEST_MAIN(TestEditorSharedFile)
#include "tst_gl_editorsharedfile.moc"
