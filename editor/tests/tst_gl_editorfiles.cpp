// The editor's file commands: Open, Save, Save As and Import, and what a
// file that cannot be read leaves behind.

#include "tests/support/EditorTestFolder.h"
#include "editor/tests/RawMatList.h"

#include "tests/support/ScriptedWindowTest.h"
#include "common/strings/kv_StrConstants.h"
#include "platform/system/kivo_settings.h"
#include "editor/uKVEditMain.h"
#include "editor/uListMats.h"
#include "editor/uNewVornellMat.h"
#include "designers/newmat/uNewMat.h"
#include "common/model/uMatListFile.h"
#include "platform/ui/kivo_ui.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/WindowFocus.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace et;

namespace {

// Builds an editor on the folder's path. The unique_ptr deletes the window when the test slot
// returns, including when a QCOMPARE or QVERIFY returns early.
std::unique_ptr<TKVEditFrm> MakeWindow(const TEditorFolder &folder)
{
    return std::make_unique<TKVEditFrm>(folder.Path());
}

// Collects the text of every row in order. An empty list gives an empty QStringList, so it
// compares equal to an empty expectation.
QStringList Rows(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// The mat names, in order, that the editor lists for a TEditorFolder made with "1". Cancelled or
// refused actions are checked against these names, and so is a list written by Save As.
const QStringList kDefault{QStringLiteral("Farm"), QStringLiteral("Shapes"), QStringLiteral("Zoo")};

} // namespace

// Each slot makes its own folder and window. Answers to message boxes and dialog callbacks are
// queued on UiScript before the action that shows them, in the order the editor shows them.
class TestEditorFiles : public TScriptedWindowTest {
    Q_OBJECT
private slots:

    // Each row pairs a name chosen in the save dialog with the name KvmFileName must give. The
    // extension is replaced by lower-case .kvm or added, a dot inside a folder name is left alone,
    // and "a.b.kvm" keeps its inner dot.
    void saveAsName_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        QTest::newRow("other extension") << QStringLiteral("a.txt") << QStringLiteral("a.kvm");
        QTest::newRow("none") << QStringLiteral("a") << QStringLiteral("a.kvm");
        QTest::newRow("two dots") << QStringLiteral("a.b.kvm") << QStringLiteral("a.b.kvm");
        QTest::newRow("dot in the folder") << QStringLiteral("dir.x/a") << QStringLiteral("dir.x/a.kvm");
        QTest::newRow("upper case") << QStringLiteral("a.KVM") << QStringLiteral("a.kvm");
    }
    // Checks the static name function first, then the same name through the Save As menu action on
    // a modified list.
    void saveAsName()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        QCOMPARE(TKVEditFrm::KvmFileName(chosen), written);
        // Through the menu: that file is written and becomes the current
        // file, so the caption and the next Save name it.
        TEditorFolder folder(QStringLiteral("1"));
        // The folder is made for every row so that "dir.x/a" has somewhere to be written; the
        // other rows do not use it.
        QDir().mkpath(folder.Path() + QStringLiteral("dir.x"));
        auto w = MakeWindow(folder);
        // The default list's bytes before anything happens. They are compared after Save As and
        // after the following Save to show that both write only to the new file.
        const QByteArray shipped = ReadBytes(folder.DefaultList());
        // Replaces the save dialog with a function that returns the chosen name under the folder,
        // so no dialog opens.
        w->GetSaveFileName = [&](const QString &) { return folder.Path() + chosen; };
        // Moving the first mat down changes Farm, Shapes, Zoo into Shapes, Farm, Zoo and marks the
        // list modified, so the written file differs from the default one.
        w->TopicListbox->setCurrentRow(0);
        w->matMoveDnBtn->trigger();
        w->Saveas1->trigger();
        const QString target = folder.Path() + written;
        // The current file is the written name, not the chosen one. For example "a.txt" gives
        // target "<folder>a.kvm".
        QCOMPARE(w->MatFileName, target);
        QVERIFY(!w->Modified);
        QCOMPARE(w->windowTitle(), QStringLiteral("Kivo mat editor - ") + target);
        // Reading the target back shows the changed order reached the file Save As wrote.
        QCOMPARE(Names(ReadMatListFile(target, rsNotAValidKivoMatFile)),
                 (QStringList{QStringLiteral("Shapes"), QStringLiteral("Farm"), QStringLiteral("Zoo")}));
        QCOMPARE(ReadBytes(folder.DefaultList()), shipped);
        // The selection follows Farm to row 1, so a second move takes Farm to the end. Save then
        // writes to the Save As target, giving Shapes, Zoo, Farm.
        w->matMoveDnBtn->trigger();
        QVERIFY(w->SaveBtnClick());
        QCOMPARE(Names(ReadMatListFile(target, rsNotAValidKivoMatFile)),
                 (QStringList{QStringLiteral("Shapes"), QStringLiteral("Zoo"), QStringLiteral("Farm")}));
        // The default list is still byte for byte as shipped after the plain Save.
        QCOMPARE(ReadBytes(folder.DefaultList()), shipped);
    }

    // Save As asks before it replaces a list, about the name that is
    // written: typing "three.txt" where "three.kvm" is asks about three.kvm.
    // No goes back to the dialog (here then cancelled) and keeps the file.
    void saveAsAsksAboutTheFileWritten_data()
    {
        QTest::addColumn<bool>("dialog"); // typed in the save dialog, else handed in
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("answer"); // mrNone: no question
        QTest::addColumn<QString>("written");
        // In the rows with No, written is empty: nothing may be written and the current file stays
        // the same.
        QTest::newRow("other extension, No") << true << QStringLiteral("three.txt") << mrNo << QString();
        QTest::newRow("other extension, Yes") << true << QStringLiteral("three.txt") << mrYes << QStringLiteral("three.kvm");
        QTest::newRow("no extension, No") << true << QStringLiteral("three") << mrNo << QString();
        QTest::newRow("same name, Yes") << true << QStringLiteral("three.kvm") << mrYes << QStringLiteral("three.kvm");
        // No four.kvm exists, so no question is asked and nothing is queued for it.
        QTest::newRow("new name") << true << QStringLiteral("four.txt") << mrNone << QStringLiteral("four.kvm");
        QTest::newRow("handed in, No") << false << QStringLiteral("three.txt") << mrNo << QString();
        QTest::newRow("handed in, Yes") << false << QStringLiteral("three.txt") << mrYes << QStringLiteral("three.kvm");
    }
    void saveAsAsksAboutTheFileWritten()
    {
        QFETCH(bool, dialog);
        QFETCH(QString, typed);
        QFETCH(int, answer);
        QFETCH(QString, written);
        TEditorFolder folder(QStringLiteral("1"));
        // The folder of the default list, with a trailing slash, so names can be appended to it.
        const QString dir = QFileInfo(folder.DefaultList()).path() + QLatin1Char('/');
        // three.kvm holds a single mat named Other. A replaced file would read back as the
        // kDefault names instead.
        WriteMatListFile(dir + QStringLiteral("three.kvm"), List({{77, "Other"}}));
        const QByteArray before = ReadBytes(dir + QStringLiteral("three.kvm"));
        auto w = MakeWindow(folder);
        w->show();
        QVERIFY(kt::WaitExposed(w.get()));
        if (dialog) {
            // The callback cancels any dialog that is not a QFileDialog. Otherwise it sets the
            // folder and typed name and presses the dialog's own accept button, so the dialog's
            // own handling of the name runs. It returns -1 after closing the dialog itself, where
            // other callbacks return a result such as mrCancel.
            UiScript::QueueDialog([&](QDialog *d) {
                auto *fd = qobject_cast<QFileDialog *>(d);
                if (!fd)
                    return int(mrCancel);
                fd->setDirectory(dir);
                fd->selectFile(typed);
                // The dialog's own Save button.
                auto *box = fd->findChild<QDialogButtonBox *>();
                // The last button with AcceptRole is taken. If the box or the button is missing,
                // accept is invoked on the dialog instead.
                QAbstractButton *save = nullptr;
                if (box)
                    for (QAbstractButton *b : box->buttons())
                        if (box->buttonRole(b) == QDialogButtonBox::AcceptRole)
                            save = b;
                if (save)
                    QTest::mouseClick(save, Qt::LeftButton);
                else
                    QMetaObject::invokeMethod(fd, "accept");
                return -1;
            });
        } else {
            w->GetSaveFileName = [&](const QString &) { return dir + typed; };
        }
        // With mrNone no question is expected, so no answer is queued for one.
        if (answer != mrNone)
            UiScript::QueueAnswer(answer);
        // After No the editor shows the save dialog again. A second dialog callback is queued that
        // cancels it, so Save As ends without writing.
        if (dialog && answer == mrNo)
            UiScript::QueueDialog([](QDialog *) { return int(mrCancel); });
        const QString current = w->MatFileName;
        w->Saveas1->trigger();
        // All messages recorded during Save As; at most one question is expected.
        const auto shown = UiScript::Messages();
        if (answer == mrNone) {
            QVERIFY(shown.isEmpty());
        } else {
            QCOMPARE(shown.size(), 1);
            // The question names three.kvm even when three.txt or three was typed, because it asks
            // about the name that would be written.
            QCOMPARE(shown[0].Text, QStringLiteral("three.kvm already exists.\nDo you want to replace it?"));
            QCOMPARE(shown[0].Type, TMsgDlgType::mtConfirmation);
            QCOMPARE(shown[0].Buttons, mbYesNo);
        }
        // When nothing is written, three.kvm keeps its bytes and the current file name is the one
        // from before Save As.
        if (written.isEmpty()) {
            QCOMPARE(ReadBytes(dir + QStringLiteral("three.kvm")), before);
            QCOMPARE(w->MatFileName, current);
        } else {
            // The written file is read with the test's own reader and must hold the editor's three
            // mats in order.
            const auto mats = raw::ReadList(ReadBytes(dir + written));
            QVERIFY(mats);
            QStringList names;
            for (const auto &m : *mats)
                names << m.Name;
            QCOMPARE(names, kDefault);
            QCOMPARE(w->MatFileName, dir + written);
        }
        // The typed name is never created as a separate file, except when it already ends in .kvm
        // and so is the written file.
        QVERIFY(!QFileInfo::exists(dir + typed) || typed.endsWith(QStringLiteral(".kvm")));
        // The answer to the question asked when the window is closed.
        UiScript::QueueAnswer(mrYes);
        QVERIFY(w->close());
    }

    // After an Open the activity panel shows the activities of the mat now
    // selected; after opening a list of no mats, none, and no row is left
    // to pick.
    void openShowsTheSelectedMatsActivities_data()
    {
        // mats is the number of mats in the list that is opened; 0 opens a list with none.
        QTest::addColumn<int>("mats");
        QTest::newRow("empty list") << 0;
        QTest::newRow("list of mats") << 2;
    }
    // The window starts on a list whose first mat has three activities, picks one, then opens
    // other.kvm. The activity panel must follow the newly selected mat.
    void openShowsTheSelectedMatsActivities()
    {
        QFETCH(int, mats);
        TEditorFolder folder(QStringLiteral("1"));
        {
            // Farm gets three activities, each with one square. The panel then lists a row 0
            // before them, giving four rows.
            TMatList current = List({{12, "Farm"}, {13, "Shapes"}});
            for (int i = 1; i <= 3; ++i) {
                auto a = std::make_unique<TActivity>();
                a->Text = QStringLiteral("Go to the barn %1").arg(i);
                a->Squares.push_back(std::make_unique<TSquare>());
                current[0]->AddActivity(std::move(a));
            }
            // Written as the default list so the editor opens it at start.
            WriteMatListFile(folder.DefaultList(), current);
        }
        const QString other = folder.Path() + QStringLiteral("other.kvm");
        {
            TMatList list;
            if (mats > 0) {
                // Moon gets one activity. Copies of mat12.png are saved under the picture names
                // for ids 40 and 41.
                list = List({{40, "Moon"}, {41, "Sun"}});
                auto a = std::make_unique<TActivity>();
                a->Text = QStringLiteral("Find the moon");
                list[0]->AddActivity(std::move(a));
                for (int id : {40, 41})
                    QFile::copy(folder.Path() + QStringLiteral("mats/mat12.png"),
                                folder.Path() + QStringLiteral("mats/mat%1.png").arg(id));
            }
            // With mats 0 an empty TMatList is written, giving a list file with no mats.
            WriteMatListFile(other, list);
        }
        auto w = MakeWindow(folder);
        w->show();
        QVERIFY(kt::WaitExposed(w.get()));
        QCOMPARE(w->ActivityLB->count(), 4);
        // The rectangle of row 2 is kept so that the same place can be clicked again after the
        // open.
        const QRect second = w->ActivityLB->visualItemRect(w->ActivityLB->item(2));
        QTest::mouseClick(w->ActivityLB->viewport(), Qt::LeftButton, {}, second.center());
        QCOMPARE(w->ActivityLB->currentRow(), 2);
        // The memo shows the text of the activity clicked, "Go to the barn 2".
        QCOMPARE(w->ActivityMemo->toPlainText(), QStringLiteral("Go to the barn 2"));
        QCOMPARE(w->TaskListbox->count(), 1);
        // The open dialog is replaced by a function returning other.kvm.
        w->GetOpenFileName = [&](const QString &) { return other; };
        w->Openfile1->trigger();
        QCOMPARE(w->MatFileName, other);
        if (mats == 0) {
            QCOMPARE(w->ActivityLB->count(), 0);
            QCOMPARE(w->TaskListbox->count(), 0);
            QCOMPARE(w->ActivityMemo->toPlainText(), QString());
            // A click where a row was picks nothing.
            QTest::mouseClick(w->ActivityLB->viewport(), Qt::LeftButton, {}, second.center());
            QCOMPARE(w->ActivityLB->currentRow(), -1);
            QCOMPARE(w->ActivityMemo->toPlainText(), QString());
            // With no row, both the activity edit and the delete button are disabled.
            QVERIFY(!w->ActEdit->isEnabled());
            QVERIFY(!w->DeleteActBtn->isEnabled());
        } else {
            // Row 0 is "none", then "Activity 1", not the activity's own text. Row 0 is picked, so
            // the memo shows the text for a mat with no activities.
            QCOMPARE(Rows(w->ActivityLB), (QStringList{QStringLiteral("none"), QStringLiteral("Activity 1")}));
            QCOMPARE(w->ActivityLB->currentRow(), 0);
            QCOMPARE(w->ActivityMemo->toPlainText(), rsMatWithNoActivities);
            QCOMPARE(w->TaskListbox->count(), 0);
        }
        UiScript::QueueAnswer(mrYes);
        QVERIFY(w->close());
    }

    // Sets an activity index on the first mat before saving. Reading the file back gives -1, so
    // that index is not kept in the saved list. The first eight bytes are compared with a fixed
    // header.
    void savedFileFormat()
    {
        TEditorFolder folder(QStringLiteral("1"));
        auto w = MakeWindow(folder);
        (*MatList)[0]->ActivityIndex = 2;
        // Without a change, the save would have nothing new to write.
        w->MarkModified();
        QVERIFY(w->SaveBtnClick());
        const QByteArray b = ReadBytes(folder.DefaultList());
        QCOMPARE(b.left(8), QByteArray::fromHex("ff6c000003000000"));
        const TMatList back = ReadMatListFile(folder.DefaultList(), rsNotAValidKivoMatFile);
        QCOMPARE(back[0]->ActivityIndex, -1);
    }

    // Each row holds the bytes of a file that Open must refuse and whether the list is changed
    // first. An empty message means only the file name is looked for in the error.
    void openRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("modified");
        QTest::addColumn<QString>("message");
        QTest::newRow("27899") << ListHeader(27899, 0) << false << rsNotAValidKivoMatFile;
        QTest::newRow("27904") << ListHeader(27904, 0) << false << rsNotAValidKivoMatFile;
        QTest::newRow("3647, changes kept") << ListHeader(3647, 0) << true << rsNotAValidKivoMatFile;
        QByteArray cut = ReadBytes(TEditorFolder(QStringLiteral("1")).DefaultList());
        // Cuts off the last third: a 300-byte list keeps its first 200 bytes.
        cut.chop(cut.size() / 3);
        QTest::newRow("truncated") << cut << false << QString();
        QTest::newRow("truncated, changes kept") << cut << true << QString();
    }
    // A refused open must leave everything as before: the names, the same first mat object, the
    // rows and selection, the file name, Modified, the " - *" mark in the caption, and the bad
    // file's bytes.
    void openRefused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, modified);
        QFETCH(QString, message);
        TEditorFolder folder(QStringLiteral("1"));
        const QString bad = folder.Path() + QStringLiteral("bad.kvm");
        WriteBytes(bad, bytes);
        auto w = MakeWindow(folder);
        w->show();
        QVERIFY(kt::WaitExposed(w.get()));
        QStringList names = kDefault;
        // The move makes the list modified. The question about saving comes first and is answered
        // No, so the open goes on to the bad file.
        if (modified) {
            w->TopicListbox->setCurrentRow(0);
            w->matMoveDnBtn->trigger();
            names = {QStringLiteral("Shapes"), QStringLiteral("Farm"), QStringLiteral("Zoo")};
            UiScript::QueueAnswer(mrNo); // the save question: go on without saving
        }
        const int row = w->TopicListbox->currentRow();
        const QString file = w->MatFileName;
        // The address of the first mat shows that the list was not rebuilt, even with the same
        // names.
        TKVMat *first = (*MatList)[0].get();
        w->GetOpenFileName = [&](const QString &) { return bad; };
        // Queued after any No, since the error is shown after the save question.
        UiScript::QueueAnswer(mrOk); // the error
        w->Openfile1->trigger();
        const auto shown = UiScript::Messages();
        // The last message is the error, whatever question came before it.
        QCOMPARE(shown.last().Type, TMsgDlgType::mtError);
        QVERIFY(shown.last().Text.contains(QStringLiteral("bad.kvm")));
        if (!message.isEmpty())
            QVERIFY(shown.last().Text.contains(message));
        QCOMPARE(Names(*MatList), names);
        QCOMPARE((*MatList)[0].get(), first);
        QCOMPARE(Rows(w->TopicListbox), names);
        QCOMPARE(w->TopicListbox->currentRow(), row);
        QCOMPARE(w->MatFileName, file);
        QCOMPARE(w->Modified, modified);
        QCOMPARE(w->windowTitle().contains(QStringLiteral(" - *")), modified);
        QCOMPARE(ReadBytes(bad), bytes);
        // Reset comes before queuing the close answer so that only that answer is pending when the
        // window closes.
        UiScript::Reset();
        // A modified list is asked about saving and answered No; otherwise the close question is
        // answered Yes.
        UiScript::QueueAnswer(modified ? mrNo : mrYes); // the close question
        QVERIFY(w->close());
    }

    // A current list the editor could not read is never replaced unasked:
    // the save that follows a new mat keeps it aside under a dated name
    // beside it, byte for byte, says so, and writes the mats on screen.
    void unreadableCurrentListIsKeptAside_data()
    {
        QTest::addColumn<QString>("showMenu"); // null: mode 0, the common extra list
        QTest::addColumn<QString>("form");
        QTest::addColumn<bool>("byClosing"); // saved through the close question
        // Each damaged form is tried with the common list and the default list as the current
        // file. Only the version form is tried with the extra list, and only a cut-short common
        // list is saved through the close question.
        for (const QString &form : {QStringLiteral("version 27904"), QStringLiteral("over the size cap"),
                                    QStringLiteral("cut short")}) {
            QTest::addRow("mode 0, %s", qPrintable(form)) << QString() << form << false;
            QTest::addRow("mode 1, %s", qPrintable(form)) << QStringLiteral("1") << form << false;
        }
        QTest::newRow("mode 2, version 27904") << QStringLiteral("2") << QStringLiteral("version 27904") << false;
        QTest::newRow("mode 0, cut short, saved on closing") << QString() << QStringLiteral("cut short") << true;
    }
    // A current list the editor cannot read is followed through the start-up error, a new mat made
    // with Ctrl+N, and a save. The save must keep the damaged file aside under a name with "
    // damaged ", say so, and write only the new mat.
    void unreadableCurrentListIsKeptAside()
    {
        QFETCH(QString, showMenu);
        QFETCH(QString, form);
        QFETCH(bool, byClosing);
        OpenUserSettings()->setValue(SettingsGroup(rsSoftwareVornellKivo4EnglishEditor) + QStringLiteral("/showinfo"), 1);
        // A null showMenu makes the folder for mode 0, as the data column says.
        TEditorFolder folder(showMenu);
        // The list that the mode makes current: the common list in mode 0, the default list in
        // mode 1, the extra list in mode 2.
        const QString file = showMenu.isNull() ? folder.CommonList()
                             : showMenu == QLatin1String("1") ? folder.DefaultList()
                                                               : folder.ExtraList();
        // Seven 5 x 5 mats with ids 100 to 106, named "Mat 1" to "Mat 7".
        TMatList seven;
        for (int i = 0; i < 7; ++i)
            seven.push_back(Mat(100 + i, 5, 5, QStringLiteral("Mat %1").arg(i + 1)));
        WriteMatListFile(file, seven);
        QByteArray bytes = ReadBytes(file);
        // size is what the kept copy must measure. It changes only where the file itself changes
        // length.
        qint64 size = bytes.size();
        if (form == QLatin1String("version 27904")) {
            // Only the first eight bytes are replaced, so the length stays that of the seven-mat
            // list.
            bytes.replace(0, 8, ListHeader(27904, 7));
            WriteBytes(file, bytes);
        } else if (form == QLatin1String("cut short")) {
            // Half is cut off: for example 900 bytes become 450, and size is set to 450.
            bytes.chop(bytes.size() / 2);
            WriteBytes(file, bytes);
            size = bytes.size();
        } else {
            // Sparse beyond the reader's cap: it costs no disk.
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.resize(MaxMatListFileBytes + 1));
            size = MaxMatListFileBytes + 1;
        }
        // Reads at most the first 4096 bytes, or nothing if the file cannot be opened. This
        // compares the start of the oversized file without reading all of it.
        auto head = [](const QString &name) {
            QFile f(name);
            return f.open(QIODevice::ReadOnly) ? f.read(4096) : QByteArray();
        };
        const QByteArray before = head(file);

        auto w = MakeWindow(folder);
        // Queued before show, since the error comes up while the window starts.
        UiScript::QueueAnswer(mrOk); // the start-up error
        w->show();
        QVERIFY(ActivateTestWindow(w.get()));
        QTRY_COMPARE(UiScript::Messages().size(), 1);
        QCOMPARE(UiScript::Messages().first().Type, TMsgDlgType::mtError);
        // No mats are listed after the failed read.
        QCOMPARE(w->TopicListbox->count(), 0);

        // A new mat through Ctrl+N: the wizard in mode 0, the maker's
        // dialog otherwise.
        const QString picture = folder.Path() + QStringLiteral("pond.png");
        // A 400 x 400 blue picture for the new mat.
        QImage img(400, 400, QImage::Format_RGB32);
        img.fill(Qt::blue);
        QVERIFY(img.save(picture));
        // One callback serves both dialogs. In the wizard it types the name, goes forward, and
        // queues a file dialog that picks the picture before clicking the button that opens it,
        // then goes forward and applies. In the maker's dialog it fills the name and file, picks
        // MatType0 and presses OK.
        UiScript::QueueDialog([&](QDialog *d) {
            if (auto *wizard = qobject_cast<TNewMatFrm *>(d)) {
                QTest::keyClicks(wizard->NameEdit, QStringLiteral("Pond"));
                QTest::mouseClick(wizard->FwdBtn, Qt::LeftButton);
                UiScript::QueueDialog([&](QDialog *f) {
                    static_cast<QFileDialog *>(f)->selectFile(picture);
                    return int(mrOk);
                });
                QTest::mouseClick(wizard->ChoosePicBtn, Qt::LeftButton);
                QTest::mouseClick(wizard->FwdBtn, Qt::LeftButton);
                QTest::mouseClick(wizard->ApplyBtn, Qt::LeftButton);
                return -1;
            }
            auto *dlg = qobject_cast<TNewVornellMatFrm *>(d);
            if (!dlg)
                return int(mrCancel);
            QTest::keyClicks(dlg->MatEdit, QStringLiteral("Pond"));
            QTest::keyClicks(dlg->FileEdit, QStringLiteral("pond.png"));
            auto *radio = dlg->findChild<QRadioButton *>(QStringLiteral("MatType0"));
            // The click lands six pixels from the radio button's left edge, halfway down.
            QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
            QTest::mouseClick(dlg->OKBtn, Qt::LeftButton);
            return -1;
        });
        w->TopicListbox->setFocus();
        // Ctrl+N is sent to the mat list while it has focus.
        QTest::keyClick(w->TopicListbox, Qt::Key_N, Qt::ControlModifier);
        // Only Pond is in the list: nothing from the unreadable file was loaded.
        QCOMPARE(Names(*MatList), QStringList{QStringLiteral("Pond")});
        QVERIFY(w->Modified);

        // Through the close question, Yes saves and the information about the kept list is then
        // answered OK. Otherwise Ctrl+S saves and the same information is answered.
        if (byClosing) {
            UiScript::QueueAnswer(mrYes); // save the changes
            UiScript::QueueAnswer(mrOk); // what became of the unreadable list
            QVERIFY(w->close());
        } else {
            UiScript::QueueAnswer(mrOk); // what became of the unreadable list
            QTest::keyClick(w->TopicListbox, Qt::Key_S, Qt::ControlModifier);
            QVERIFY(!w->Modified);
        }
        // The kept copy lies beside the list and is named after its base name. For "default.kvm"
        // the pattern is "default damaged *.kvm", and exactly one such file must exist.
        const QStringList kept = QDir(QFileInfo(file).path())
                                     .entryList({QFileInfo(file).completeBaseName() + QStringLiteral(" damaged *.kvm")},
                                                QDir::Files);
        QCOMPARE(kept.size(), 1);
        const QString backup = QFileInfo(file).path() + QLatin1Char('/') + kept.first();
        // The copy has the damaged file's length, including the oversized file's
        // MaxMatListFileBytes + 1.
        QCOMPARE(QFileInfo(backup).size(), size);
        QCOMPARE(head(backup), before);
        // Whole files are compared only when they are short. The oversized file is compared
        // through its first 4096 bytes only.
        if (size < 4096)
            QCOMPARE(ReadBytes(backup), bytes);
        const auto shown = UiScript::Messages();
        QCOMPARE(shown.last().Type, TMsgDlgType::mtInformation);
        // The information names both the list and the copy in native separators.
        QCOMPARE(shown.last().Text, rsUnreadableMatListKept.arg(QDir::toNativeSeparators(file),
                                                                QDir::toNativeSeparators(backup)));
        // The list file now holds only Pond.
        const auto saved = raw::ReadList(ReadBytes(file));
        QVERIFY(saved);
        QCOMPARE(saved->size(), size_t(1));
        QCOMPARE(saved->front().Name, QStringLiteral("Pond"));

        if (!byClosing) {
            // The list is the editor's own from now on: the next save
            // replaces it and keeps nothing more aside.
            UiScript::Reset();
            w->MarkModified();
            QTest::keyClick(w->TopicListbox, Qt::Key_S, Qt::ControlModifier);
            QVERIFY(!w->Modified);
            QVERIFY(UiScript::Messages().isEmpty());
            // Still one kept copy after the second save.
            QCOMPARE(QDir(QFileInfo(file).path())
                         .entryList({QFileInfo(file).completeBaseName() + QStringLiteral(" damaged *.kvm")}, QDir::Files)
                         .size(),
                     1);
            UiScript::QueueAnswer(mrYes); // "Close program"
            QVERIFY(w->close());
        }
    }

    // A save over the unreadable list that fails (a full disk) puts the list
    // back where it was, byte for byte, and keeps nothing aside.
    void unreadableListBackWhenTheSaveFails()
    {
        // The default list gets a header the reader refuses. A save that fails under a size limit
        // must put it back byte for byte and keep nothing aside; a second save without the limit
        // keeps it aside.
        OpenUserSettings()->setValue(SettingsGroup(rsSoftwareVornellKivo4EnglishEditor) + QStringLiteral("/showinfo"), 1);
        TEditorFolder folder(QStringLiteral("1"));
        QByteArray bytes = ReadBytes(folder.DefaultList());
        // The same bytes with only the first eight replaced.
        bytes.replace(0, 8, ListHeader(27904, 3));
        WriteBytes(folder.DefaultList(), bytes);
        auto w = MakeWindow(folder);
        UiScript::QueueAnswer(mrOk); // the start-up error
        w->show();
        QVERIFY(kt::WaitExposed(w.get()));
        QTRY_COMPARE(UiScript::Messages().size(), 1);
        w->AppendMat(Mat(40, 5, 5, QStringLiteral("Pond")));
        UiScript::QueueAnswer(mrOk); // the failed save
        {
            // The limit lasts only for this block, so the later save runs without it. Active is
            // checked so that the failure comes from the limit.
            TFileSizeLimit limit(64);
            QVERIFY(limit.Active());
            QVERIFY(!w->SaveBtnClick());
        }
        // Two messages: the start-up error and the failed save.
        QCOMPARE(UiScript::Messages().size(), 2);
        QCOMPARE(UiScript::Messages().last().Type, TMsgDlgType::mtError);
        QCOMPARE(ReadBytes(folder.DefaultList()), bytes);
        // No damaged copy is left in the mats folder after the failure.
        QCOMPARE(QDir(folder.Path() + QStringLiteral("mats")).entryList({QStringLiteral("* damaged *")}).size(), 0);
        QVERIFY(w->Modified);
        // The information about the kept copy, answered OK.
        UiScript::QueueAnswer(mrOk); // kept aside this time
        QVERIFY(w->SaveBtnClick());
        QCOMPARE(QDir(folder.Path() + QStringLiteral("mats")).entryList({QStringLiteral("default damaged *.kvm")}).size(), 1);
        UiScript::QueueAnswer(mrYes); // "Close program"
        QVERIFY(w->close());
    }

    // An unreadable list that cannot be moved aside (the dated name is too
    // long for the file system) is not replaced: the save writes nothing
    // and says so, and the changes stay unsaved.
    void unreadableListNotReplacedWhenItCannotBeKept()
    {
        // The current list's name is set through Kivo.ini to one so long that the save cannot move
        // it aside. The save must then write nothing, say so, and leave the list unsaved.
        OpenUserSettings()->setValue(SettingsGroup(rsSoftwareVornellKivo4EnglishEditor) + QStringLiteral("/showinfo"), 1);
        TEditorFolder folder;
        // 235 letters plus ".kvm": a name of 239 characters, before " damaged " and a date are
        // added.
        const QString name = QString(235, QLatin1Char('m')) + QStringLiteral(".kvm");
        const QString ini = folder.Path() + QStringLiteral("Kivo.ini");
        // An [ExtraMats] section is added to the end of Kivo.ini. The editor takes that file as
        // its current list, as the next check shows.
        WriteBytes(ini, ReadBytes(ini) + QStringLiteral("[ExtraMats]\nfilename=%1\n").arg(name).toUtf8());
        const QString file = folder.CommonPath() + name;
        // A header the reader refuses, then 300 filler bytes.
        const QByteArray bytes = ListHeader(27904, 6) + QByteArray(300, 'x');
        WriteBytes(file, bytes);
        auto w = MakeWindow(folder);
        QCOMPARE(w->MatFileName, file);
        UiScript::QueueAnswer(mrOk); // the start-up error
        w->show();
        QVERIFY(kt::WaitExposed(w.get()));
        QTRY_COMPARE(UiScript::Messages().size(), 1);
        w->AppendMat(Mat(1000, 5, 5, QStringLiteral("Pond")));
        UiScript::QueueAnswer(mrOk); // the refused save
        // The save reports failure and the queued OK answers its error.
        QVERIFY(!w->SaveBtnClick());
        QCOMPARE(UiScript::Messages().size(), 2);
        QCOMPARE(UiScript::Messages().last().Type, TMsgDlgType::mtError);
        const QString text = UiScript::Messages().last().Text;
        QVERIFY2(text.startsWith(QStringLiteral("The mat list %1 could not be read").arg(QDir::toNativeSeparators(file))),
                 qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Nothing was saved.")), qPrintable(text));
        QCOMPARE(ReadBytes(file), bytes);
        // The file is still the only one in the common folder: no kept copy and no new list.
        QCOMPARE(QDir(folder.CommonPath()).entryList(QDir::Files), QStringList{name});
        QVERIFY(w->Modified);
        UiScript::QueueAnswer(mrNo); // leave without saving
        QVERIFY(w->close());
        // Leaving without saving writes nothing either.
        QCOMPARE(ReadBytes(file), bytes);
    }

    // A file that cannot be opened or saved is reported in the teacher's
    // words first, then the file (once), then the detail.
    void fileMessagesSayWhatHappened_data()
    {
        QTest::addColumn<QByteArray>("bytes"); // empty with "save": the save fails
        QTest::addColumn<bool>("save");
        QTest::addColumn<QString>("headline");
        QTest::addColumn<QString>("detail"); // what the last line holds
        // Rows with their expected messages: an empty file, a header whose count of 3 passes the
        // 263 bytes after it, a list the reader refuses (no detail line), and a save under a
        // 64-byte limit.
        QTest::newRow("empty") << QByteArray() << false << rsFileDamaged << QStringLiteral("ends inside a number");
        QTest::newRow("count past the end") << (ListHeader(27903, 3) + QByteArray(263, '\0')) << false
                                            << rsFileDamaged
                                            << QStringLiteral("a count of 3 is more than the 263 bytes left");
        QTest::newRow("not a list") << ListHeader(27899, 0) << false << rsNotAValidKivoMatFile << QString();
        QTest::newRow("disk full") << QByteArray() << true << rsDiskFullFileNotSaved << QStringLiteral("File too large");
    }
    // Each error must read: headline, then the file in native separators, then, when there is
    // detail, a blank line and a line that starts with the rsErrorDetails text. The file name
    // appears once, and the word "error" appears nowhere.
    void fileMessagesSayWhatHappened()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, save);
        QFETCH(QString, headline);
        QFETCH(QString, detail);
        TEditorFolder folder(QStringLiteral("1"));
        auto w = MakeWindow(folder);
        w->show();
        QVERIFY(kt::WaitExposed(w.get()));
        // Open rows write their bytes to ExtraMats.kvm. Save rows use the current file instead,
        // after moving a mat so there is something to save.
        QString file = folder.Path() + QStringLiteral("ExtraMats.kvm");
        UiScript::QueueAnswer(mrOk); // the error
        if (save) {
            file = w->MatFileName;
            const QByteArray before = ReadBytes(file);
            w->TopicListbox->setCurrentRow(0);
            w->matMoveDnBtn->trigger();
            {
                TFileSizeLimit limit(64);
                QVERIFY(limit.Active());
                QVERIFY(!w->SaveBtnClick());
            }
            // The failed save leaves the current file's bytes unchanged.
            QCOMPARE(ReadBytes(file), before);
        } else {
            WriteBytes(file, bytes);
            w->GetOpenFileName = [&](const QString &) { return file; };
            w->Openfile1->trigger();
        }
        QCOMPARE(UiScript::Messages().size(), 1);
        const QString text = UiScript::Messages().first().Text;
        QCOMPARE(UiScript::Messages().first().Type, TMsgDlgType::mtError);
        const QStringList lines = text.split(QLatin1Char('\n'));
        QVERIFY2(lines.size() >= 2, qPrintable(text));
        QCOMPARE(lines[0], headline);
        QCOMPARE(lines[1], QDir::toNativeSeparators(file));
        // The file name is counted over the whole text, so the detail may not repeat it.
        QCOMPARE(text.count(QFileInfo(file).fileName()), 1);
        QVERIFY2(!text.contains(QStringLiteral("error"), Qt::CaseInsensitive), qPrintable(text));
        if (detail.isEmpty()) {
            // Without detail the message is only the headline and the file.
            QCOMPARE(lines.size(), 2);
        } else {
            QCOMPARE(lines.size(), 4);
            QVERIFY(lines[2].isEmpty());
            QVERIFY2(lines[3].startsWith(rsErrorDetails.arg(QString())) && lines[3].contains(detail), qPrintable(text));
        }
        // Modified is cleared so that closing asks only the one question queued next.
        UiScript::Reset();
        w->Modified = false;
        UiScript::QueueAnswer(mrYes); // the close question
        QVERIFY(w->close());
    }

    // Opening the extra list replaces the shown mats, selects row 0 and puts the file in the
    // caption. Opening a list of no mats then leaves nothing listed and the delete button
    // disabled.
    void openReplacesTheList()
    {
        TEditorFolder folder(QStringLiteral("1"));
        auto w = MakeWindow(folder);
        w->show();
        QVERIFY(kt::WaitExposed(w.get()));
        w->GetOpenFileName = [&](const QString &) { return folder.ExtraList(); };
        w->Openfile1->trigger();
        QCOMPARE(Rows(w->TopicListbox), (QStringList{QStringLiteral("Town map"), QStringLiteral("Space")}));
        QCOMPARE(w->TopicListbox->currentRow(), 0);
        QCOMPARE(w->MatFileName, folder.ExtraList());
        QCOMPARE(w->windowTitle(), QStringLiteral("Kivo mat editor - ") + folder.ExtraList());
        // A list of no mats: nothing listed, nothing selected.
        const QString empty = folder.Path() + QStringLiteral("empty.kvm");
        // A header with a count of 0 and nothing after it.
        WriteBytes(empty, ListHeader(27903, 0));
        w->GetOpenFileName = [&](const QString &) { return empty; };
        w->Openfile1->trigger();
        QCOMPARE(w->TopicListbox->count(), 0);
        QVERIFY(MatList->empty());
        QVERIFY(!w->DeleteMatBtn->isEnabled());
        UiScript::QueueAnswer(mrYes);
        QVERIFY(w->close());
    }

    // Yes saves and then shows the open dialog, No shows it without saving, and Cancel does
    // neither.
    void openAsksAboutChanges_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("dialog");
        QTest::addColumn<bool>("saved");
        QTest::newRow("Yes") << mrYes << true << true;
        QTest::newRow("No") << mrNo << true << false;
        QTest::newRow("Cancel") << mrCancel << false << false;
    }
    void openAsksAboutChanges()
    {
        QFETCH(int, answer);
        QFETCH(bool, dialog);
        QFETCH(bool, saved);
        TEditorFolder folder(QStringLiteral("1"));
        auto w = MakeWindow(folder);
        w->TopicListbox->setCurrentRow(0);
        w->matMoveDnBtn->trigger();
        bool asked = false;
        w->GetOpenFileName = [&](const QString &) {
            asked = true;
            return QString();
        };
        UiScript::QueueAnswer(answer);
        w->Openfile1->trigger();
        QCOMPARE(UiScript::Messages().size(), 1);
        QCOMPARE(UiScript::Messages().first().Text, rsTheCurrentFileHasChangesDoYouWantToSaveTheChan);
        QCOMPARE(UiScript::Messages().first().Buttons, mbYesNoCancel);
        QCOMPARE(asked, dialog);
        // The default list on disk starts with Shapes only if the moved list was saved.
        QCOMPARE(Names(ReadMatListFile(folder.DefaultList(), rsNotAValidKivoMatFile)).first(),
                 saved ? QStringLiteral("Shapes") : QStringLiteral("Farm"));
        QCOMPARE(w->Modified, !saved);
    }

    // Cancel leaves the list as it was. The OK rows import the first or the third mat of
    // other.kvm.
    void import_data()
    {
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("row");
        QTest::newRow("Cancel") << mrCancel << 2;
        QTest::newRow("OK, first") << mrOk << 0;
        QTest::newRow("OK, third") << mrOk << 2;
    }
    void import()
    {
        QFETCH(int, result);
        QFETCH(int, row);
        TEditorFolder folder(QStringLiteral("1"));
        const QString other = folder.Path() + QStringLiteral("other.kvm");
        // Identity 12 is listed already: the copy keeps it all the same.
        TMatList three = List({{3001, "Beach"}, {12, "Castle"}, {3002, "Forest"}});
        three[1]->AddSceneObject(600, 1, TVector(3.5f, 0, 3.5f, 1));
        WriteMatListFile(other, three);
        auto w = MakeWindow(folder);
        w->GetOpenFileName = [&](const QString &) { return other; };
        QStringList listed;
        int firstSelected = -1;
        // The callback records the dialog's rows and first selection, selects the row, and presses
        // OK or Cancel. It returns -1 after closing the dialog itself.
        UiScript::QueueDialog([&](QDialog *d) {
            auto *dlg = qobject_cast<TImportFrm *>(d);
            if (!dlg)
                return 2;
            listed = Rows(dlg->MatListbox);
            firstSelected = dlg->MatListbox->currentRow();
            dlg->MatListbox->setCurrentRow(row);
            QTest::mouseClick(result == mrOk ? dlg->btnOK : dlg->btnCancel, Qt::LeftButton);
            return -1;
        });
        w->ImportMat->trigger();
        // Only the import dialog was shown.
        QCOMPARE(UiScript::Dialogs(), QStringList{QStringLiteral("TImportFrm")});
        QCOMPARE(listed, (QStringList{QStringLiteral("Beach"), QStringLiteral("Castle"), QStringLiteral("Forest")}));
        QCOMPARE(firstSelected, 0);
        if (result != mrOk) {
            QCOMPARE(Names(*MatList), kDefault);
            QVERIFY(!w->Modified);
            return;
        }
        QCOMPARE(MatList->size(), size_t(4));
        const TKVMat *copy = MatList->back().get();
        QCOMPARE(copy->Name, listed[row]);
        // The copy keeps its id from the file: 3001 for Beach, 3002 for Forest.
        QCOMPARE(copy->Id, row == 0 ? 3001 : 3002);
        QCOMPARE(Rows(w->TopicListbox).last(), listed[row]);
        QVERIFY(w->Modified);
        // The import marks the caption with " - *" and enables Save.
        QVERIFY(w->windowTitle().contains(QStringLiteral(" - *")));
        QVERIFY(w->SaveBtn->isEnabled());
    }

    // Castle with id 12 is imported although Farm already has id 12. Both keep the id, and the
    // copy keeps its scene object.
    void importKeepsIdentityAndObjects()
    {
        TEditorFolder folder(QStringLiteral("1"));
        const QString other = folder.Path() + QStringLiteral("other.kvm");
        TMatList one = List({{12, "Castle"}});
        one[0]->AddSceneObject(600, 1, TVector(3.5f, 0, 3.5f, 1));
        WriteMatListFile(other, one);
        auto w = MakeWindow(folder);
        w->GetOpenFileName = [&](const QString &) { return other; };
        // The dialog is left as it opened and answered OK, so the one mat of the file is imported.
        UiScript::QueueDialog([](QDialog *) { return mrOk; });
        w->ImportMat->trigger();
        QCOMPARE(MatList->size(), size_t(4));
        QCOMPARE(MatList->back()->Id, 12);
        QCOMPARE(MatList->back()->SceneObjectCount(), 1);
        QCOMPARE((*MatList)[0]->Id, 12);
    }

    // The fixture lists two mats. The last one imported is Pond, with the id its reading gives it,
    // 905.
    void importRenumbersAnOldList()
    {
        // A list of the oldest version: its mats are renumbered as read.
        TEditorFolder folder(QStringLiteral("1"));
        auto w = MakeWindow(folder);
        w->GetOpenFileName = [](const QString &) {
            return QStringLiteral(KIVO_SOURCE_DIR "/common/tests/fixtures/full_27900.kvm");
        };
        QStringList listed;
        UiScript::QueueDialog([&](QDialog *d) {
            auto *dlg = qobject_cast<TImportFrm *>(d);
            listed = Rows(dlg->MatListbox);
            return mrOk;
        });
        w->ImportMat->trigger();
        QCOMPARE(listed.size(), 2);
        QCOMPARE(MatList->back()->Name, QStringLiteral("Pond"));
        QCOMPARE(MatList->back()->Id, 905);
    }

    // An import of a file the reader refuses shows an error, answered OK, and no import dialog.
    // The list and Modified stay as they were.
    void importRefused()
    {
        TEditorFolder folder(QStringLiteral("1"));
        const QString bad = folder.Path() + QStringLiteral("bad.kvm");
        WriteBytes(bad, ListHeader(27904, 1));
        auto w = MakeWindow(folder);
        w->GetOpenFileName = [&](const QString &) { return bad; };
        UiScript::QueueAnswer(mrOk);
        w->ImportMat->trigger();
        QVERIFY(UiScript::Dialogs().isEmpty());
        QVERIFY(UiScript::Messages().last().Text.contains(rsNotAValidKivoMatFile));
        QCOMPARE(Names(*MatList), kDefault);
        QVERIFY(!w->Modified);
    }
};

QTEST_MAIN(TestEditorFiles)
#include "tst_gl_editorfiles.moc"
