// A work file that another window saved since this one read or saved it:
// Save asks before overwriting it, and No keeps the file as the other left it.

#include "tests/support/KivoTestFolder.h"
#include "tests/support/KivoTestWindow.h"

#include "tests/support/ScriptedWindowTest.h"
#include "common/strings/kv_StrConstants.h"
#include "platform/system/kivo_settings.h"
#include "platform/ui/kivo_ui.h"
#include "simulator/uKVMain.h"
#include "simulator/uWorkFile.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace kt;

namespace {

void AddCommand(TKivoFrm &w, TCommandCode code)
{
    w.CurrentMat()->AddCommand(std::make_unique<TKVCommand>(code));
    w.SetModified();
    w.UpdateCaption();
}

QByteArray Bytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

class TestKivoWorkShared : public TScriptedWindowTest {
    Q_OBJECT
private slots:

    void saveAsksWhenTheFileChangedOnDisk_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("No keeps the other's file") << int(mrNo);
        QTest::newRow("Yes overwrites it") << int(mrYes);
    }

    void saveAsksWhenTheFileChangedOnDisk()
    {
        QFETCH(int, answer);
        TProgramFolder folder;
        auto w = MakeKivoWindow(folder.Path());
        const QString path = folder.Path() + QStringLiteral("Class.kv4");
        w->GetSaveFileName = [&](const QString &) { return path; };
        AddCommand(*w, ccMoveForward);
        QVERIFY(w->Save1Click());
        AddCommand(*w, ccTurnRight);
        // Its own earlier save: no question.
        QVERIFY(w->Save1Click());
        QVERIFY(UiScript::Messages().isEmpty());

        // Another Kivo saves the same work file.
        WriteWorkFileToFile(path, TMatList(), 7, true, nullptr);
        const QByteArray other = Bytes(path);
        AddCommand(*w, ccTurnLeft);
        UiScript::QueueAnswer(answer);
        QCOMPARE(w->Save1Click(), answer == mrYes);
        QCOMPARE(UiScript::Messages().size(), 1);
        QCOMPARE(UiScript::Messages()[0].Text, rsFileChangedSinceReadOverwrite.arg(QDir::toNativeSeparators(path)));
        QCOMPARE(UiScript::Messages()[0].Buttons, TMsgDlgButtons(mbYesNo));
        if (answer == mrNo) {
            QCOMPARE(Bytes(path), other);
            QCOMPARE(w->FileState, uint8_t(3));
            QVERIFY(w->FileSaveBtn->isEnabled());
        } else {
            const TWorkFile read = ReadWorkFileFromFile(path, [](QIODevice &) {});
            QVERIFY(!read.Mats.empty());
            QCOMPARE(w->FileState, uint8_t(2));
            // Its own file again: the next save asks nothing.
            AddCommand(*w, ccMoveForward);
            QVERIFY(w->Save1Click());
            QCOMPARE(UiScript::Messages().size(), 1);
        }
    }
};

QTEST_MAIN(TestKivoWorkShared)
#include "tst_gl_kivoworkshared.moc"
