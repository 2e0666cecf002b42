// The mats of the editor's list in the shown window: the list at its ends,
// deleting the only mat, the identity, renaming, missing and odd pictures,
// the picture commands and a failed picture write, collage and maker's mats,
// the stored and built-in views, the grid settings and the start square.

#include "editor/tests/EditorMatsWindow.h"
#include "editor/tests/RawMatList.h"
#include "designers/collage/uSizeDlg.h"
#include "tests/support/FileSizeLimit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace et;
using namespace emt;
using namespace kscene;

// A Qt Test object: QTEST_MAIN runs its private slots in the order they are declared, initTestCase
// once before everything, and init and cleanup around every test function and every data row, so
// each case below starts with its own folder, window and records.
class TestEditorMats : public QObject {
    Q_OBJECT
private slots:
    // Turned on once for the whole run; every case below queues its answers with QueueAnswer and
    // QueueDialog before the action that opens a box, and reads what was shown back through
    // Dialogs() and Messages().
    void initTestCase() { UiScript::Enable(); }
    // Runs again for every data row as well as every function, so the rows of one data table do
    // not share state.
    void init() { StartMatsCase(); }
    void cleanup() { EndMatsCase(); }

    void listOperationsAtTheEnds()
    {
        TMatsFolder folder;
        folder.OwnMats({{1000, "A"}, {1001, "B"}, {1002, "C"}});
        // The window is built on the folder just filled, so its list holds A, B and C in that
        // order.
        auto w = MakeWindow(folder);
        QVERIFY(ShowAndDraw(*w));
        QCOMPARE(Names(*MatList), (QStringList{"A", "B", "C"}));
        // The maker's mats are not made in this mode.
        w->NewVornellMat->trigger();
        // An empty Dialogs() shows that no dialog was opened at all, not that one was opened and
        // cancelled.
        QVERIFY(UiScript::Dialogs().isEmpty());
        w->SelectMatRow(0);
        QVERIFY(!w->matMoveUpBtn->isEnabled());
        // The handler is called directly with the up button as its sender while row 0 is selected;
        // there is nothing above, and the order checked below stays A, B, C.
        w->matMoveUpBtnClick(w->matMoveUpBtn);
        w->SelectMatRow(2);
        QVERIFY(!w->matMoveDnBtn->isEnabled());
        // The same handler is given the down button as its sender while the last row is selected;
        // nothing lies below, so again nothing moves.
        w->matMoveUpBtnClick(w->matMoveDnBtn);
        QCOMPARE(Names(*MatList), (QStringList{"A", "B", "C"}));
        // Neither refused move marks the file as changed.
        QVERIFY(!w->Modified);
        // The last one up: list and rows move together.
        w->matMoveUpBtn->trigger();
        QCOMPARE(Names(*MatList), (QStringList{"A", "C", "B"}));
        QCOMPARE(w->TopicListbox->item(1)->text(), QStringLiteral("C"));
        QCOMPARE(w->TopicListbox->currentRow(), 1);
        QCOMPARE(w->SelectedMat()->Name, QStringLiteral("C"));
        QVERIFY(w->Modified);
        // The window is modified, so closing it asks whether to save; the queued No answers that
        // question and nothing is written.
        UiScript::QueueAnswer(mrNo);
        w->close();
    }

    void deleteTheOnlyMat()
    {
        TMatsFolder folder;
        folder.OwnMats({{1000, "Only"}});
        auto w = MakeWindow(folder);
        QVERIFY(ShowAndDraw(*w));
        // The sole mat is selected on opening.
        TKVMat *mat = w->SelectedMat();
        QVERIFY(mat);
        // A blue grid and a home away from the origin make the reset after the delete visible: the
        // grid must come back white and the piece back at (0, 0, 0).
        mat->GridColour = TVector(0, 0, 1, 1);
        mat->HomePos = TVector(7, 0, 7, 1);
        // Puts library item 0 on the board at (7, 0, -7), so ExtraDC holds one object before the
        // delete.
        Place(*w, LibraryId(*w, 0), 0, TVector(7, 0, -7, 1));
        // Shows the mat again with the changed fields; more than one material means its picture
        // was loaded.
        w->ShowMat(mat);
        QVERIFY(w->MatLib->Count() > 1);
        QCOMPARE(w->ExtraDC->Count(), 1);
        // Answers the delete confirmation whose text is checked just after.
        UiScript::QueueAnswer(mrYes);
        w->DeleteMatBtn->trigger();
        QCOMPARE(UiScript::Messages().last().Text, rsDeleteMat);
        QVERIFY(MatList->empty());
        QCOMPARE(w->TopicListbox->count(), 0);
        QVERIFY(!w->SelectedMat());
        // With no mat shown only one material is left, against 26 for a shown 5 x 5 picture
        // elsewhere in this file.
        QCOMPARE(w->MatLib->Count(), 1);
        QCOMPARE(w->ExtraDC->Count(), 0);
        QCOMPARE(w->MarkerDC->Count(), 0);
        QVERIFY(w->Grid->Visible());
        QCOMPARE(w->Grid->LineColor, QVector4D(1, 1, 1, 1));
        QCOMPARE(w->KivoDC->Position(), QVector3D(0, 0, 0));
        QVERIFY(w->Modified);
        // Mat commands do nothing without a mat.
        w->RenameBtnClick();
        w->MatIDClick();
        w->btnChangeImageFileClick();
        w->TopicGridVisibleClick(w->TopicGridVisible);
        QVERIFY(UiScript::Dialogs().isEmpty());
        // Without a mat the board's limits are one square each way.
        float hx = 0, hz = 0;
        // hx and hz start at zero, so the two checks also show that BoardHalfExtent wrote both.
        w->BoardHalfExtent(hx, hz);
        QCOMPARE(hx, 7.0f);
        QCOMPARE(hz, 7.0f);
        // The delete marked the window as modified, so close asks about saving and No declines.
        UiScript::QueueAnswer(mrNo);
        w->close();
    }

    // "Mat ID" and "Change image file" are off while no mat is selected:
    // the toolbar buttons do nothing then, and come back with a selection.
    void matCommandsNeedAMat()
    {
        // The folder made from "1" opens with a mat selected; other cases show it as Id 12 with
        // the picture mat12.png, in a list of three mats.
        TMatsFolder folder("1");
        auto w = MakeWindow(folder);
        QVERIFY(ShowAndDraw(*w));
        QVERIFY(w->SelectedMat());
        QListWidget *list = w->TopicListbox;
        const int row = list->currentRow();
        QVERIFY(row >= 0);
        // Both commands start visible and enabled; the action's object name in the failure message
        // tells which one broke.
        for (QAction *a : {w->MatID, w->btnChangeImageFile}) {
            QVERIFY(a->isVisible());
            QVERIFY2(a->isEnabled(), qPrintable(a->objectName()));
        }
        // A click with Ctrl on the selected mat keeps it selected; the list
        // has no mat selected once every mat is deleted.
        const QRect cell = list->visualItemRect(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, cell.center());
        QVERIFY(w->SelectedMat());
        // Each pass queues a Yes for the delete confirmation and clicks the toolbar button that
        // belongs to DeleteMatBtn, until the list is empty.
        while (list->count() > 0) {
            UiScript::QueueAnswer(mrYes); // "Delete mat"
            QTest::mouseClick(w->MatTB->widgetForAction(w->DeleteMatBtn), Qt::LeftButton);
        }
        QVERIFY(!w->SelectedMat());
        // With no mat both the action and its toolbar widget are disabled; a click on the disabled
        // widget is ignored, and the empty Dialogs() after the loop shows that it opened nothing.
        for (QAction *a : {w->MatID, w->btnChangeImageFile}) {
            QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
            QWidget *button = w->MatTB->widgetForAction(a);
            QVERIFY(button);
            QVERIFY(!button->isEnabled());
            QTest::mouseClick(button, Qt::LeftButton);
        }
        QVERIFY(UiScript::Dialogs().isEmpty());
        // A new mat is selected, and the commands come back.
        UiScript::QueueDialog([](QDialog *d) {
            auto *dlg = qobject_cast<TNewVornellMatFrm *>(d);
            if (!dlg)
                return int(mrCancel);
            QTest::keyClicks(dlg->MatEdit, QStringLiteral("New mat"));
            QTest::keyClicks(dlg->FileEdit, QStringLiteral("mat12.png"));
            auto *radio = dlg->findChild<QRadioButton *>(QStringLiteral("MatType0"));
            // The click lands near the radio button's left edge at half its height, inside the
            // button.
            QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
            // This handler returns the result itself, unlike the handlers elsewhere that click a
            // button and return -1.
            return int(mrOk);
        });
        w->TopicNew->trigger();
        QVERIFY(w->SelectedMat());
        for (QAction *a : {w->MatID, w->btnChangeImageFile})
            QVERIFY2(a->isEnabled(), qPrintable(a->objectName()));
        // Adding the mat marked the window, so No answers the save question.
        UiScript::QueueAnswer(mrNo); // the changes are not saved
        w->close();
    }

    void identityAnswer_data()
    {
        // Each row gives the text typed into the box, whether OK or Cancel is clicked, and the Id
        // expected afterwards; 12 is the starting Id.
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("id"); // 12: unchanged
        // Traces: "77" becomes 77; " 1234 " loses its blanks and becomes 1234; "12a" and an empty
        // answer are refused and 12 stays; "55" with Cancel also leaves 12.
        QTest::newRow("number") << QStringLiteral("77") << int(mrOk) << 77;
        QTest::newRow("blanks around") << QStringLiteral(" 1234 ") << int(mrOk) << 1234;
        QTest::newRow("not a number") << QStringLiteral("12a") << int(mrOk) << 12;
        QTest::newRow("empty") << QString() << int(mrOk) << 12;
        QTest::newRow("cancel") << QStringLiteral("55") << int(mrCancel) << 12;
    }
    void identityAnswer()
    {
        QFETCH(QString, answer);
        QFETCH(int, result);
        QFETCH(int, id);
        TMatsFolder folder("1");
        auto w = MakeWindow(folder);
        QVERIFY(ShowAndDraw(*w));
        TKVMat *mat = w->SelectedMat();
        QVERIFY(mat);
        QCOMPARE(mat->Id, 12);
        QString prompt, caption, start;
        // The handler is captured by reference, so caption, prompt and start are still filled in
        // when the checks after the trigger read them; it records them before anything is typed.
        UiScript::QueueDialog([&](QDialog *d) {
            auto *box = qobject_cast<TInputBox *>(d);
            caption = d->windowTitle();
            Shot(d, QStringLiteral("InputBox"));
            prompt = box->Prompt->text();
            start = box->Edit->text();
            QTest::keyClicks(box->Edit, answer);
            // The clicked button closes the box, so the handler returns -1 and does not give a
            // result of its own.
            QTest::mouseClick(result == mrOk ? box->OKBtn : box->CancelBtn, Qt::LeftButton);
            return -1;
        });
        w->MatID->trigger();
        QCOMPARE(caption, QStringLiteral("ID"));
        // The current Id is shown as the prompt, and the edit field starts empty rather than
        // holding 12.
        QCOMPARE(prompt, QStringLiteral("12"));
        QVERIFY(start.isEmpty());
        QCOMPARE(mat->Id, id);
        // Only a changed Id marks the window: true for the rows "number" and "blanks around",
        // false for the other three.
        QCOMPARE(w->Modified, id != 12);
        // A modified window asks about saving and gets No; an unmodified one asks to close the
        // program, as in gridColourFromThePalette, and gets Yes.
        UiScript::QueueAnswer(id != 12 ? mrNo : mrYes);
        w->close();
    }

    void rename()
    {
        TMatsFolder folder;
        folder.OwnMats({{1000, "Pond"}});
        auto w = MakeWindow(folder);
        QVERIFY(ShowAndDraw(*w));
        UiScript::QueueDialog([&](QDialog *d) {
            auto *dlg = qobject_cast<TNameEdit *>(d);
            // QCOMPARE and QVERIFY end their function with a bare return, which the int-returning
            // handler cannot take; the inner void lambda holds them, and on a failure only it
            // ends, so the Cancel click still closes the dialog.
            [&] {
                QCOMPARE(d->windowTitle(), QStringLiteral("Re-name the selected mat"));
                QCOMPARE(dlg->Edit1->text(), QStringLiteral("Pond"));
                QVERIFY(dlg->OKBtn->isEnabled());
                dlg->Edit1->clear();
                // An empty name turns OK off, and typed text turns it back on.
                QVERIFY(!dlg->OKBtn->isEnabled());
                QTest::keyClicks(dlg->Edit1, QStringLiteral("Lake"));
                Shot(d, QStringLiteral("NameEdit"));
            }();
            // Cancel after typing "Lake" must keep "Pond" and leave the window unmodified, as the
            // checks after the trigger show.
            QTest::mouseClick(dlg->CancelBtn, Qt::LeftButton);
            return -1;
        });
        w->RenameBtn->trigger();
        QCOMPARE(MatList->front()->Name, QStringLiteral("Pond"));
        QVERIFY(!w->Modified);
        UiScript::QueueDialog([&](QDialog *d) {
            auto *dlg = qobject_cast<TNameEdit *>(d);
            // setText is enough here, since only the result of OK is checked.
            dlg->Edit1->setText(QStringLiteral("Lake"));
            QTest::mouseClick(dlg->OKBtn, Qt::LeftButton);
            return -1;
        });
        w->RenameBtn->trigger();
        QCOMPARE(MatList->front()->Name, QStringLiteral("Lake"));
        // The visible row follows the new name, not just the mat in MatList.
        QCOMPARE(w->TopicListbox->item(0)->text(), QStringLiteral("Lake"));
        QVERIFY(w->Modified);
        UiScript::QueueAnswer(mrNo);
        // The rename marked the window, so No declines the save.
        w->close();
    }


    // A mat whose picture is missing or unreadable shows a plain board, not
    // the squares of the mat shown before; a picture of the wrong shape is
    // cut inside it.
    void missingPictureShowsPlainBoard()
    {
        TMatsFolder folder;
        // Four mats: a picture that is whole, a file that does not exist, bytes that are not an
        // image, and a 200 x 20 picture.
        folder.OwnMats({{1000, "Red"}, {1001, "Missing"}, {1002, "Broken"}, {1003, "Flat"}});
        Picture(200, 200, Qt::red).save(folder.CommonMats() + QStringLiteral("mat1000.png"));
        QFile::remove(folder.CommonMats() + QStringLiteral("mat1001.png"));
        WriteBytes(folder.CommonMats() + QStringLiteral("mat1002.png"), QByteArray("not a picture"));
        Picture(200, 20, Qt::red).save(folder.CommonMats() + QStringLiteral("mat1003.png"));
        auto w = MakeWindow(folder);
        QVERIFY(ShowAndDraw(*w));
        // The camera is put at the same point above the board after every selection, so every
        // board colour is read from the same view.
        FixCamera(*w, QVector3D(0, 80, 1));
        QVERIFY(Drawn(*w));
        w->SelectMatRow(0);
        FixCamera(*w, QVector3D(0, 80, 1));
        // The red picture is shown as 26 materials, the same count as any other 5 x 5 picture in
        // this file.
        QCOMPARE(w->MatLib->Count(), 26);
        QVERIFY(Drawn(*w));
        // When KIVO_SHOT_DIR is set, a shot of the board is saved there for a person to look at;
        // no check depends on it.
        if (!qEnvironmentVariable("KIVO_SHOT_DIR").isEmpty())
            w->GLViewer->grabFramebuffer().save(qEnvironmentVariable("KIVO_SHOT_DIR") + QStringLiteral("/red.png"));
        // QTRY_VERIFY polls until its timeout, five seconds by default, so a frame drawn late
        // still counts.
        QTRY_VERIFY(Reddish(BoardColour(*w)));
        // Rows 1 and 2, the missing file and the broken one, each drop to the single material and
        // a colour that is not red, so nothing of the red mat stays on the board.
        for (int row : {1, 2}) {
            w->SelectMatRow(row);
            FixCamera(*w, QVector3D(0, 80, 1));
            QCOMPARE(w->MatLib->Count(), 1);
            QVERIFY(Drawn(*w));
            const QColor c = BoardColour(*w);
            QVERIFY2(!Reddish(c), qPrintable(c.name()));
            QCOMPARE(w->ExtraDC->Count(), 0);
        }
        // 200 x 20 on 5 x 5: squares of 4 pixels, all of them red.
        w->SelectMatRow(3);
        // The thin picture keeps the 26 materials, unlike the missing and broken ones.
        QCOMPARE(w->MatLib->Count(), 26);
        UiScript::QueueAnswer(mrNo);
        w->close();
    }

    // Change image file keeps a bare name: the mat's picture stays in its
    // own folder whatever is typed.
    void changeImageFile_data()
    {
        // Each row gives what is typed into the dialog and the name the mat should keep; an empty
        // "stored" means the mat is expected unchanged.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored"); // empty: unchanged
        QTest::newRow("bare") << QStringLiteral("other.png") << QStringLiteral("other.png");
        // Both a path with ".." and one with backslashes keep only "other.png", so backslashes
        // count as separators on this platform too.
        QTest::newRow("path") << QStringLiteral("../../etc/other.png") << QStringLiteral("other.png");
        QTest::newRow("windows path") << QStringLiteral("C:\\pics\\other.png") << QStringLiteral("other.png");
        // ".." leaves nothing usable as a name; OK stays off, the handler cancels, and the mat
        // keeps mat1000.png.
        QTest::newRow("dots") << QStringLiteral("..") << QString();
    }
    void changeImageFile()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        TMatsFolder folder;
        folder.OwnMats({{1000, "A"}});
        // other.png exists in the common mats folder, so the accepted rows have a real picture to
        // load.
        Picture(200, 200, Qt::green).save(folder.CommonMats() + QStringLiteral("other.png"));
        auto w = MakeWindow(folder);
        QVERIFY(ShowAndDraw(*w));
        QString start;
        // The handler records the starting text, then clears the field; if OK is on while the
        // field is empty, or off after typing, it cancels, so a wrong enabled state shows as an
        // unchanged mat.
        UiScript::QueueDialog([&](QDialog *d) {
            auto *dlg = qobject_cast<TNewImageFrm *>(d);
            start = dlg->Edit1->text();
            dlg->Edit1->clear();
            const bool offEmpty = dlg->OKBtn->isEnabled();
            QTest::keyClicks(dlg->Edit1, typed);
            Shot(d, QStringLiteral("NewImageFrm"));
            if (offEmpty || !dlg->OKBtn->isEnabled())
                return int(mrCancel);
            QTest::mouseClick(dlg->OKBtn, Qt::LeftButton);
            return -1;
        });
        w->btnChangeImageFile->trigger();
        // Exactly one dialog was shown, the picture dialog, named by its class.
        QCOMPARE(UiScript::Dialogs(), QStringList{QStringLiteral("TNewImageFrm")});
        QCOMPARE(start, QStringLiteral("mat1000.png"));
        TKVMat *mat = MatList->front().get();
        if (stored.isEmpty()) {
            QCOMPARE(mat->Picture, QStringLiteral("mat1000.png"));
            QVERIFY(!w->Modified);
        } else {
            QCOMPARE(mat->Picture, stored);
            // The picture's folder is the common mats folder, so "../../etc/other.png" still
            // resolves inside it.
            QCOMPARE(QFileInfo(mat->PicturePath()).absolutePath(), QFileInfo(folder.CommonMats()).absolutePath());
            // 26 materials: the green other.png was loaded in place of the old picture.
            QCOMPARE(w->MatLib->Count(), 26);
            QVERIFY(w->Modified);
        }
        UiScript::QueueAnswer(mrNo);
        w->close();
    }

    // Another picture file of the maker's mat that the board cannot show:
    // the reader says why, and the mat keeps its picture and the list its
    // state. Nothing waits on a pipe, and a picture too large is never
    // decoded.
    void changeImageFileToABadPicture_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("reason");
        // The expected reasons: text renamed as a JPEG cannot be read, the PNG header names its
        // size, a pipe is not a regular file, and a folder is reported as a folder.
        QTest::newRow("renamed text") << QStringLiteral("notes.jpg") << rsPictureNotRead;
        QTest::newRow("30000 x 30000 head") << QStringLiteral("huge.png") << QStringLiteral("30000 x 30000");
        QTest::newRow("named pipe") << QStringLiteral("pipe.png") << QStringLiteral("not a regular file");
        QTest::newRow("folder") << QStringLiteral("folder.png") << QStringLiteral("it is a folder");
    }
    void changeImageFileToABadPicture()
    {
        QFETCH(QString, file);
        QFETCH(QString, reason);
        TMatsFolder folder(QStringLiteral("1"));
        // The folder's mats subfolder holds the selected mat's pictures; every candidate file
        // below is put there.
        const QString mats = folder.Path() + QStringLiteral("mats/");
        WriteBytes(mats + QStringLiteral("notes.jpg"), "Shopping: carrots, hay");
        // The bytes from PngHead for a 30000 x 30000 PNG; the message must name that size.
        WriteBytes(mats + QStringLiteral("huge.png"), testsupport::PngHead(30000, 30000));
        // mkfifo makes a named pipe with mode 0600; by POSIX, opening one for reading blocks until
        // a writer opens it, so a reader that opened the file would hang the case.
        QCOMPARE(mkfifo(QFile::encodeName(mats + QStringLiteral("pipe.png")).constData(), 0600), 0);
        // A folder that carries a picture's name.
        QVERIFY(QDir().mkpath(mats + QStringLiteral("folder.png")));
        auto w = MakeWindow(folder);
        QVERIFY(ShowAndDraw(*w));
        QCOMPARE(int(w->EditorMode), 1);
        TKVMat *mat = w->SelectedMat();
        QCOMPARE(mat->Picture, QStringLiteral("mat12.png"));
        QVERIFY(!w->Modified);
        FixCamera(*w);
        QVERIFY(Drawn(*w));
        // The board colour and the material count before the change; the refusal must leave both
        // as they were.
        const QColor shown = BoardColour(*w);
        const int materials = w->MatLib->Count();
        QCOMPARE(materials, 26);
        // Queues a handler that types a name and clicks OK; when the file is expected to be
        // refused it also queues OK for the error box, and it always goes through the toolbar
        // button.
        auto change = [&](const QString &typed, bool refused) {
            UiScript::QueueDialog([typed](QDialog *d) {
                auto *dlg = qobject_cast<TNewImageFrm *>(d);
                dlg->Edit1->clear();
                QTest::keyClicks(dlg->Edit1, typed);
                QTest::mouseClick(dlg->OKBtn, Qt::LeftButton);
                return -1;
            });
            if (refused)
                UiScript::QueueAnswer(mrOk);
            QTest::mouseClick(w->MatTB->widgetForAction(w->btnChangeImageFile), Qt::LeftButton);
        };
        change(file, true);
        QCOMPARE(UiScript::Dialogs(), QStringList{QStringLiteral("TNewImageFrm")});
        // One message, an error, naming both the file and the reason.
        QCOMPARE(UiScript::Messages().size(), 1);
        const UiScript::TShownMessage message = UiScript::Messages().first();
        QCOMPARE(message.Type, TMsgDlgType::mtError);
        QVERIFY2(message.Text.contains(file) && message.Text.contains(reason), qPrintable(message.Text));
        QCOMPARE(mat->Picture, QStringLiteral("mat12.png"));
        QVERIFY(!w->Modified);
        // The title gets no '*' either.
        QVERIFY(!w->windowTitle().contains(QLatin1Char('*')));
        QCOMPARE(w->MatLib->Count(), materials);
        QVERIFY(Drawn(*w));
        // The old picture is still shown.
        QCOMPARE(BoardColour(*w), shown);
        // The dialog opens again on the mat's picture, and a picture the
        // board can show is taken.
        Picture(200, 200, Qt::red).save(mats + QStringLiteral("red.png"));
        QString start;
        // Opening the dialog again and cancelling shows its start text: the mat's own picture
        // name, not the refused one.
        UiScript::QueueDialog([&](QDialog *d) {
            start = qobject_cast<TNewImageFrm *>(d)->Edit1->text();
            return int(mrCancel);
        });
        QTest::mouseClick(w->MatTB->widgetForAction(w->btnChangeImageFile), Qt::LeftButton);
        QCOMPARE(start, QStringLiteral("mat12.png"));
        change(QStringLiteral("red.png"), false);
        // The good picture adds no message to the one from the refusal.
        QCOMPARE(UiScript::Messages().size(), 1);
        QCOMPARE(mat->Picture, QStringLiteral("red.png"));
        QVERIFY(w->Modified);
        QVERIFY(Drawn(*w));
        // The red picture is now on the board and the window is marked.
        QVERIFY(Reddish(BoardColour(*w)));
        UiScript::QueueAnswer(mrNo);
        w->close();
    }

    // Edit mat picture: only the user's own mats; the new picture is
    // written over the mat's picture in the common mats folder, whatever
    // name the list holds, and the list file is not changed.
    void editMatPicture()
    {
        TMatsFolder folder;
        folder.OwnMats({{1000, "Mine"}, {1001, "Shipped"}});
        auto w = MakeWindow(folder);
        QVERIFY(ShowAndDraw(*w));
        // The second mat is made built-in; editing it is refused with an information box, which
        // the queued OK answers.
        MatList->at(1)->Kind = mkBuiltIn;
        w->SelectMatRow(1);
        UiScript::QueueAnswer(mrOk);
        w->EditMatImage->trigger();
        QCOMPARE(UiScript::Messages().last().Text, rsYouCanOnlyEditYourOwnMats);
        QCOMPARE(UiScript::Messages().last().Type, TMsgDlgType::mtInformation);

        TKVMat *mat = MatList->at(0).get();
        // A name that points two folders up; the checks after the edit show that no file was
        // written at either place it points to.
        mat->Picture = QStringLiteral("../../outside.jpg");
        // Stored as PNG under that name: the edit writes a JPEG over it.
        Picture(200, 200, Qt::blue).save(folder.CommonMats() + QStringLiteral("outside.jpg"), "PNG");
        w->SelectMatRow(0);
        // Clears the dialogs and messages recorded by the refusal, so the counts below start from
        // zero.
        UiScript::Reset();
        UiScript::QueueDialog([&](QDialog *d) {
            auto *maker = qobject_cast<TCollageMainFrm *>(d);
            // The inner void lambda holds QVERIFY, as in rename; returning OK lets the maker's
            // picture be written.
            [&] { QVERIFY(maker); }();
            return int(mrOk);
        });
        w->EditMatImage->trigger();
        QCOMPARE(UiScript::Dialogs(), QStringList{QStringLiteral("TCollageMainFrm")});
        QVERIFY(UiScript::Messages().isEmpty());
        QVERIFY(!QFileInfo::exists(folder.CommonPath() + QStringLiteral("../outside.jpg")));
        QVERIFY(!QFileInfo::exists(folder.CommonPath() + QStringLiteral("outside.jpg")));
        QImageReader reader(folder.CommonMats() + QStringLiteral("outside.jpg"));
        // The file now reads as JPEG although it was stored as PNG, so the edit replaced it under
        // that name.
        QCOMPARE(reader.format(), QByteArray("jpeg"));
        QVERIFY(!reader.read().isNull());
        // The list file is untouched, so the window is not marked; the 26 materials show that the
        // picture was loaded again.
        QVERIFY(!w->Modified);
        QCOMPARE(w->MatLib->Count(), 26);
        // A picture that is gone is reported; nothing is written.
        QVERIFY(QFile::remove(folder.CommonMats() + QStringLiteral("outside.jpg")));
        // Clears the records again so that exactly one new message is counted.
        UiScript::Reset();
        UiScript::QueueAnswer(mrOk);
        w->EditMatImage->trigger();
        QCOMPARE(UiScript::Messages().size(), 1);
        QCOMPARE(UiScript::Messages().first().Type, TMsgDlgType::mtError);
        QVERIFY(UiScript::Dialogs().isEmpty());
        QVERIFY(!QFileInfo::exists(folder.CommonMats() + QStringLiteral("outside.jpg")));
        // Nothing was changed, so the close question is the one about closing the program, and Yes
        // answers it.
        UiScript::QueueAnswer(mrYes);
        w->close();
    }

    // An edited picture that cannot be written completely (the file size
    // limit stops the write) is reported, and the earlier picture stays as
    // it was.
    void editPictureWriteFails()
    {
        TMatsFolder folder;
        folder.OwnMats({{1000, "Mine"}});
        const QString path = folder.CommonMats() + QStringLiteral("mat1000.png");
        // Noise: its JPEG is far larger than the limit below.
        QImage noise(200, 200, QImage::Format_RGB32);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x)
                noise.setPixel(x, y, qRgb((x * 37 + y * 91) % 256, (x * x + y * 13) % 256, (x * y * 7) % 256));
        // Saved at the mat's picture path as PNG, since the format follows the ".png" suffix.
        QVERIFY(noise.save(path));
        const QByteArray before = ReadBytes(path);
        QVERIFY(!before.isEmpty());
        auto w = MakeWindow(folder);
        QVERIFY(ShowAndDraw(*w));
        // The old file-size limit is kept so that it can be put back after the edit.
        rlimit old{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
        // By default SIGXFSZ ends a process that writes past RLIMIT_FSIZE; while it is ignored,
        // such a write fails with an error instead, which the editor then has to report.
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        // The soft limit drops to 4096 bytes only inside the handler, after the window is open and
        // the dialog is up, so the picture write after the dialog is the write that meets it.
        UiScript::QueueDialog([&](QDialog *) {
            rlimit small = old;
            small.rlim_cur = 4096;
            setrlimit(RLIMIT_FSIZE, &small);
            return int(mrOk);
        });
        // Answers the error box that the failed write brings up.
        UiScript::QueueAnswer(mrOk);
        w->EditMatImage->trigger();
        // The limit and the signal are put back right after the trigger, before any QCOMPARE could
        // end the function early and leave them set.
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, previous);
        QCOMPARE(UiScript::Messages().size(), 1);
        QCOMPARE(UiScript::Messages().first().Type, TMsgDlgType::mtError);
        QVERIFY(UiScript::Messages().first().Text.contains(QStringLiteral("mat1000.png")));
        // The old bytes are intact and the folder holds no other file, so nothing partial or
        // temporary was left behind.
        QCOMPARE(ReadBytes(path), before);
        QCOMPARE(QDir(folder.CommonMats()).entryList(QDir::Files), QStringList{QStringLiteral("mat1000.png")});
        QVERIFY(!w->Modified);
        UiScript::QueueAnswer(mrYes);
        w->close();
    }

    // A picture that cannot be stored is reported and no mat is added.
    void failedPictureWrite()
    {
        TMatsFolder folder;
        folder.OwnMats({{1000, "A"}});
        auto w = MakeWindow(folder);
        QVERIFY(ShowAndDraw(*w));
        // The common mats folder cannot hold files: a file is in its way.
        QDir(folder.CommonMats()).removeRecursively();
        WriteBytes(folder.CommonPath() + QStringLiteral("mats"), QByteArray("in the way"));
        UiScript::QueueAnswer(mrOk);
        // The message names staffmat001.jpg, the name the new picture would get; the list keeps
        // its one mat and the window stays unmarked.
        w->AddCollageMat(Picture(1000, 1000, Qt::red), 5, QStringLiteral("Collage"), 5);
        QCOMPARE(UiScript::Messages().size(), 1);
        QVERIFY(UiScript::Messages().first().Text.contains(QStringLiteral("staffmat001.jpg")));
        QCOMPARE(MatList->size(), size_t(1));
        QCOMPARE(w->TopicListbox->count(), 1);
        QVERIFY(!w->Modified);
        UiScript::QueueAnswer(mrYes);
        w->close();
    }

    // A new collage mat whose picture finds the disk full: the message says
    // that nothing was written (there was no file before), and no mat and
    // no picture file is left.
    void newCollageMatOnAFullDisk()
    {
        TMatsFolder folder;
        folder.OwnMats({{1000, "A"}});
        auto w = MakeWindow(folder);
        QVERIFY(ShowAndDraw(*w));
        // The handlers are taken in the order the dialogs open: first the size dialog, which gets
        // a name, then the maker, which gets a filled square; any other dialog is cancelled.
        UiScript::QueueDialog([](QDialog *d) {
            auto *size = qobject_cast<TSizeDlg *>(d);
            if (!size)
                return int(mrCancel);
            QTest::keyClicks(size->NameEdit, QStringLiteral("Shapes"));
            return int(mrOk);
        });
        UiScript::QueueDialog([](QDialog *d) {
            auto *maker = qobject_cast<TCollageMainFrm *>(d);
            if (!maker)
                return int(mrCancel);
            maker->FillSquare(0x0000FF);
            return int(mrOk);
        });
        // Answers the error box about the failed write.
        UiScript::QueueAnswer(mrOk);
        {
            // The block limits the life of the limit object to the trigger; Active is checked so
            // that the case cannot pass with no limit in force.
            TFileSizeLimit limit(4096);
            QVERIFY(limit.Active());
            w->NewCollageMat1->trigger();
        }
        QCOMPARE(UiScript::Dialogs(), (QStringList{"TSizeDlg", "TCollageMainFrm"}));
        QCOMPARE(UiScript::Messages().size(), 1);
        const QString text = UiScript::Messages().first().Text;
        // The message starts with the disk-full text and a line break, names the file, and lacks
        // the "as it was" wording, since there was no earlier file to keep.
        QVERIFY2(text.startsWith(rsDiskFullNewFileNotSaved + QLatin1Char('\n')), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("staffmat001.jpg")), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("as it was")), qPrintable(text));
        // Only mat1000.png is left: no partial staffmat001.jpg.
        QCOMPARE(QDir(folder.CommonMats()).entryList(QDir::Files), QStringList{QStringLiteral("mat1000.png")});
        QCOMPARE(MatList->size(), size_t(1));
        QVERIFY(!w->Modified);
        UiScript::QueueAnswer(mrYes);
        w->close();
    }

    // A collage mat is a kind-1 mat with its picture in the common folder.
    void collageMat()
    {
        TMatsFolder folder("1");
        auto w = MakeWindow(folder);
        QVERIFY(ShowAndDraw(*w));
        UiScript::QueueAnswer(mrOk);
        // A picture of 2048 x 2048 pixels made by Quarters, for a 4 x 4 mat.
        w->AddCollageMat(Quarters(4 * 512, 4 * 512), 4, QStringLiteral("Collage"), 4);
        QVERIFY(UiScript::Messages().isEmpty());
        TKVMat *mat = MatList->back().get();
        QCOMPARE(mat->Name, QStringLiteral("Collage"));
        QCOMPARE(int(mat->Kind), int(mkCommon));
        // The first collage mat gets Id 1000 and the picture name staffmat001.jpg.
        QCOMPARE(mat->Id, 1000);
        QCOMPARE(mat->Picture, QStringLiteral("staffmat001.jpg"));
        QVERIFY(mat->GridVisible);
        QCOMPARE(mat->GridColour, TVector(0, 0, 0, 1));
        // NearV compares within a tolerance, since the home position is worked out in floats.
        QVERIFY(NearV(mat->HomePos, TVector(-3.5f, 0, 3.5f, 1)));
        QCOMPARE(QImageReader(folder.CommonMats() + QStringLiteral("staffmat001.jpg")).format(), QByteArray("jpeg"));
        QCOMPARE(w->SelectedMat(), mat);
        // 17 materials for the 4 x 4 collage, against 26 for 5 x 5 mats.
        QCOMPARE(w->MatLib->Count(), 17);
        QVERIFY(w->Modified);
        // Clears the records before the close question.
        UiScript::Reset();
        UiScript::QueueAnswer(mrNo);
        w->close();
    }


    void makersMat_data()
    {
        // Each row gives the radio index of the type, the squares across and down, the kind and Id
        // the new mat must get, and whether the built-in views are applied.
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("cols");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("builtInViews");
        QTest::newRow("basic 5 x 5") << 0 << 5 << 5 << int(mkBuiltIn) << 31 << true;
        QTest::newRow("photo 4 x 4") << 1 << 4 << 4 << int(mkExtra) << 3000 << true;
        // A 6 x 6 photo mat gets no built-in views and keeps those of a default TKVMat.
        QTest::newRow("photo 6 x 6") << 1 << 6 << 6 << int(mkExtra) << 3000 << false;
        QTest::newRow("map 5 x 4") << 2 << 5 << 4 << int(mkExtra) << 4000 << true;
    }
    void makersMat()
    {
        QFETCH(int, type);
        QFETCH(int, cols);
        QFETCH(int, rows);
        QFETCH(int, kind);
        QFETCH(int, id);
        QFETCH(bool, builtInViews);
        TMatsFolder folder("1");
        auto w = MakeWindow(folder);
        QVERIFY(ShowAndDraw(*w));
        // The handler checks that OK stays off until a name, a file and a type are all given, then
        // sets the size after the type and clicks OK.
        UiScript::QueueDialog([&](QDialog *d) {
            auto *dlg = qobject_cast<TNewVornellMatFrm *>(d);
            [&] {
                QVERIFY(dlg);
                QCOMPARE(d->windowTitle(), QStringLiteral("NewVornellMatFrm"));
                // -1 means that no type radio is chosen when the dialog opens.
                QCOMPARE(dlg->MatType(), -1);
                QVERIFY(!dlg->OKBtn->isEnabled());
                QTest::keyClicks(dlg->MatEdit, QStringLiteral("New mat"));
                // The folder part is dropped: the mat stores "newmat.jpg".
                QTest::keyClicks(dlg->FileEdit, QStringLiteral("sub/newmat.jpg"));
                // Both fields filled, no type yet.
                QVERIFY(!dlg->OKBtn->isEnabled());
                auto *radio = dlg->findChild<QRadioButton *>(QStringLiteral("MatType%1").arg(type));
                QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
                QCOMPARE(dlg->MatType(), type);
                QVERIFY(dlg->OKBtn->isEnabled());
                dlg->XSqSE->setValue(cols);
                dlg->YSqSE->setValue(rows);
                Shot(d, QStringLiteral("NewVornellMatFrm"));
            }();
            QTest::mouseClick(dlg->OKBtn, Qt::LeftButton);
            return -1;
        });
        w->TopicNew->trigger();
        // The three mats of folder "1" plus the new one.
        QCOMPARE(MatList->size(), size_t(4));
        const TKVMat *mat = MatList->back().get();
        // A default-constructed mat supplies the expected home position and, for rows without
        // built-in views, the expected views.
        const TKVMat fresh;
        QCOMPARE(int(mat->Kind), kind);
        QCOMPARE(mat->Id, id);
        QCOMPARE(mat->Name, QStringLiteral("New mat"));
        QCOMPARE(mat->Picture, QStringLiteral("newmat.jpg"));
        QCOMPARE(mat->Cols, cols);
        QCOMPARE(mat->Rows, rows);
        QCOMPARE(mat->HomePos, fresh.HomePos);
        // The new mat takes the viewer's current rectangle.
        QCOMPARE(mat->ViewRect, w->ViewerRect());
        if (builtInViews) {
            // DefaultViewIndex picks the built-in view for the size; 5 x 5 gives index 2, as the
            // views case shows.
            const int index = TKVEditFrm::DefaultViewIndex(cols, rows);
            QCOMPARE(mat->PerspectiveView, TKVEditFrm::DefaultView(0, index));
            QCOMPARE(mat->PlanView, TKVEditFrm::DefaultView(1, index));
        } else {
            QCOMPARE(mat->PerspectiveView, fresh.PerspectiveView);
            QCOMPARE(mat->PlanView, fresh.PlanView);
        }
        QCOMPARE(w->SelectedMat(), mat);
        QVERIFY(w->Modified);
        UiScript::QueueAnswer(mrNo);
        w->close();
    }


    void views()
    {
        TMatsFolder folder("1");
        auto w = MakeWindow(folder);
        QVERIFY(ShowAndDraw(*w));
        TKVMat *mat = w->SelectedMat();
        QVERIFY(mat);
        // A plan view with known numbers: applying it must put the camera and the scene base at
        // the first three parts of its two vectors.
        mat->PlanView = TStoredView{TVector(0, 61.78f, 1.54f, 1), TVector(0, 0, -0.24f, 1)};
        // The plan view as stored.
        w->btnPlanview->trigger();
        QVERIFY(w->btnPlanview->isChecked());
        // Applying a stored view leaves the mouse mode at -1.
        QCOMPARE(w->MouseMode, -1);
        QVERIFY(Near(w->GLCamera->Position(), QVector3D(0, 61.78f, 1.54f)));
        QVERIFY(Near(w->SceneBase->Position(), QVector3D(0, 0, -0.24f)));
        QVERIFY(Drawn(*w));
        // Ticked already: nothing.
        w->GLCamera->SetPosition(1, 2, 3);
        w->btnPlanview->trigger();
        QVERIFY(w->btnPlanview->isChecked());
        // The second trigger moves nothing, though the mouse mode becomes 0.
        QCOMPARE(w->MouseMode, 0);
        QCOMPARE(w->GLCamera->Position(), QVector3D(1, 2, 3));
        QVERIFY(!w->Modified);
        // The current view stored as the perspective view.
        w->SceneBase->SetPosition(0.5f, 0, -1);
        // The stored perspective view holds the camera and scene base positions with w = 1, and
        // the view rectangle becomes the viewer's size.
        w->Perspective1->trigger();
        QCOMPARE(mat->PerspectiveView, (TStoredView{TVector(1, 2, 3, 1), TVector(0.5f, 0, -1, 1)}));
        QCOMPARE(mat->ViewRect, (TRectI{0, 0, w->GLViewer->width(), w->GLViewer->height()}));
        QVERIFY(w->Modified);
        w->btn3d->trigger();
        QVERIFY(w->btn3d->isChecked());
        // Switching to 3D leaves the camera at (1, 2, 3).
        QCOMPARE(w->GLCamera->Position(), QVector3D(1, 2, 3));
        // The clipboard's three lines.
        w->btnCopyViewSettings->trigger();
        // The three lines are joined by CR LF; positions are written with two decimals.
        const QStringList lines = QGuiApplication::clipboard()->text().split(QStringLiteral("\r\n"));
        QCOMPARE(lines, (QStringList{QStringLiteral("Size 5 x 5"),
                                     QStringLiteral("glCamera.Position.AsVector:=PointMake(1.00, 2.00, 3.00);"),
                                     QStringLiteral("Scenebase.position.AsVector:=PointMake(0.50, 0.00, -1.00);")}));
        // The built-in views for the current mat, then for all.
        w->btnApplyToCurrent->trigger();
        QCOMPARE(w->MouseMode, -1);
        QCOMPARE(mat->PerspectiveView, TKVEditFrm::DefaultView(0, 2));
        QCOMPARE(mat->PlanView, TKVEditFrm::DefaultView(1, 2));
        QCOMPARE(w->GLCamera->Position(), QVector3D(1, 2, 3)); // the scene is not moved
        // Every plan view is cleared first, so each filled one below comes from Apply to all.
        for (const auto &m : *MatList)
            m->PlanView = TStoredView{};
        w->btnApplyToAll->trigger();
        for (const auto &m : *MatList)
            QCOMPARE(m->PlanView, TKVEditFrm::DefaultView(1, 2));
        UiScript::QueueAnswer(mrNo);
        w->close();
    }

    // Opening the grid drop-down changes nothing; Show grid, the axes and
    // the grid colour change the mat and mark the file.
    void gridSettings()
    {
        TMatsFolder folder;
        folder.OwnMats({{1000, "A"}});
        auto w = MakeWindow(folder);
        QVERIFY(ShowAndDraw(*w));
        TKVMat *mat = w->SelectedMat();
        // The mat's grid is off while the action shows it on, so opening the drop-down must bring
        // the action back in line with the mat.
        mat->GridVisible = false;
        w->TopicGridVisible->setChecked(true);
        QVERIFY(w->TopicGrid->isEnabled());
        QWidget *button = w->MainToolbar->widgetForAction(w->TopicGrid);
        // Set before the click, because the click need not return while the menu is open; the
        // timer waits for the menu and closes it from inside that wait.
        QTimer::singleShot(0, w.get(), [&] {
            QTRY_VERIFY(w->TopicGridMenu->isVisible());
            w->TopicGridMenu->close();
        });
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY(!w->TopicGridMenu->isVisible());
        // The action now follows the mat (off), and syncing did not mark the window.
        QVERIFY(!w->TopicGridVisible->isChecked());
        QVERIFY(!w->Modified);
        w->TopicGridVisible->trigger();
        QVERIFY(mat->GridVisible);
        QVERIFY(w->Grid->Visible());
        QVERIFY(w->TopicGridVisible->isChecked());
        QVERIFY(w->Modified);
        // The axes of the mat (no activity is current).
        w->Modified = false;
        const bool axes = w->ShowAxes->isChecked();
        w->ShowAxes->trigger();
        QCOMPARE(mat->ShowAxes, !axes);
        QCOMPARE(w->AxisLabels->Visible(), !axes);
        QVERIFY(w->Modified);
        // ... and of the current activity, when there is one.
        auto activity = std::make_unique<TActivity>();
        // An activity is added and made current, so ShowAxes must go to it rather than to the mat.
        TActivity *a = mat->AddActivity(std::move(activity));
        mat->ActivityIndex = 0;
        a->ShowAxes = false;
        // Unchecked to match the activity's false, so the trigger turns both on.
        w->ShowAxes->setChecked(false);
        w->ShowAxes->trigger();
        QVERIFY(a->ShowAxes);
        QCOMPARE(mat->ShowAxes, !axes);
        // -1 makes no activity current again for the grid-colour step.
        mat->ActivityIndex = -1;
        // The grid colour.
        w->Modified = false;
        // The colour submenu is enabled and its palette exists before a colour is set.
        QVERIFY(w->SpTBXSubmenuItem4->isEnabled());
        QVERIFY(w->GridColours);
        w->GridColours->SetColor(0x0000FF); // red in the low byte
        QCOMPARE(mat->GridColour, TVector(1, 0, 0, 1));
        QCOMPARE(w->Grid->LineColor, QVector4D(1, 0, 0, 1));
        QVERIFY(w->Modified);
        UiScript::QueueAnswer(mrNo);
        w->close();
    }

    // The grid colour as a user picks it, in two skins: the toolbar's grid
    // drop-down, its "Grid colour" item, a cell of the palette (its colour
    // on the screen). The mat's grid takes the colour, the board shows it
    // and Save writes it.
    void gridColourFromThePalette_data()
    {
        QTest::addColumn<int>("skin");
        QTest::newRow("blue") << 0;
        QTest::newRow("black") << 1;
    }
    void gridColourFromThePalette()
    {
        QFETCH(int, skin);
        TMatsFolder folder;
        folder.OwnMats({{1000, "A"}});
        auto w = MakeWindow(folder);
        // The window is put at the screen's top-left corner, so the screen pixels grabbed below
        // are the window's own.
        w->move(0, 0);
        w->SetSkin(TBoardFrm::SkinOfTag(skin));
        QVERIFY(ShowAndDraw(*w));
        TKVMat *mat = w->SelectedMat();
        // A fixed camera, so ScreenOf maps the board point to the same pixel each time.
        FixCamera(*w, QVector3D(0, 50, 50));
        QVERIFY(Drawn(*w));
        const TColor blue = RGBColor(0, 0, 255);
        TColorPalette *palette = w->GridColours;
        QVERIFY(palette);
        // Grabs a single pixel from the screen at a widget point, turned into global coordinates:
        // what is really shown, not what the widget holds.
        const auto onScreen = [](QWidget *widget, const QPoint &p) {
            const QPoint g = widget->mapToGlobal(p);
            return QGuiApplication::primaryScreen()->grabWindow(0, g.x(), g.y(), 1, 1).toImage().pixelColor(0, 0);
        };
        QColor cellShown;
        QSize paletteSize;
        // Opens "Grid colour" by hovering over its item in the drop-down and clicking it, waits
        // for the palette, records its size and finds the blue cell; with no such cell it returns,
        // and the checks after the click fail.
        const auto pick = [&] {
            QTRY_VERIFY(w->TopicGridMenu->isVisible());
            QMenu *grid = w->TopicGridMenu;
            const QPoint item = grid->actionGeometry(w->SpTBXSubmenuItem4->menuAction()).center();
            QTest::mouseMove(grid->windowHandle(), item);
            QTest::mouseClick(grid->windowHandle(), Qt::LeftButton, {}, item);
            QTRY_VERIFY(w->SpTBXSubmenuItem4->isVisible());
            QTRY_VERIFY(palette->isVisible());
            paletteSize = palette->size();
            const int cell = palette->IndexOf(blue);
            if (cell < 0)
                return;
            const QPoint at = palette->CellRect(cell).center();
            // Waits until the cell shows pure blue on the screen, then clicks it at the point
            // mapped from the palette into the submenu.
            QTRY_VERIFY((cellShown = onScreen(palette, at)) == QColor(0, 0, 255));
            QMenu *colours = w->SpTBXSubmenuItem4;
            QTest::mouseClick(colours->windowHandle(), Qt::LeftButton, {}, palette->mapTo(colours, at));
        };
        // Set before the click for the same reason as in gridSettings; both menus are closed
        // whatever pick did, so the click can return.
        QTimer::singleShot(0, w.get(), [&] {
            pick();
            // Whatever the pick did, the drop-down ends.
            w->SpTBXSubmenuItem4->close();
            w->TopicGridMenu->close();
        });
        QTest::mouseClick(w->MainToolbar->widgetForAction(w->TopicGrid), Qt::LeftButton);
        QTRY_VERIFY(!w->TopicGridMenu->isVisible());
        // In both skins the shown palette is larger than 100 by 50 pixels.
        QVERIFY2(paletteSize.width() > 100 && paletteSize.height() > 50,
                 qPrintable(QStringLiteral("%1 x %2").arg(paletteSize.width()).arg(paletteSize.height())));
        QCOMPARE(palette->Colors().size(), size_t(40));
        QCOMPARE(cellShown, QColor(0, 0, 255));
        QCOMPARE(mat->GridColour, TVector(0, 0, 1, 1));
        QCOMPARE(w->Grid->LineColor, QVector4D(0, 0, 1, 1));
        QVERIFY(w->Modified);
        // On the board: a grid line between two squares is blue.
        const QPoint line = ScreenOf(*w, QVector3D(3.5f, 0.05f, 0));
        const auto blueNear = [&] {
            const QPoint g = w->GLViewer->mapToGlobal(line);
            // A 9 x 9 patch centred on that pixel; any pixel that is strongly blue and weak in red
            // and green counts.
            const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0, g.x() - 4, g.y() - 4, 9, 9).toImage();
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x) {
                    const QColor c = shot.pixelColor(x, y);
                    if (c.blue() > 150 && c.red() < 100 && c.green() < 100)
                        return true;
                }
            return false;
        };
        QTRY_VERIFY(blueNear());
        // Saved, and read back by a reader of the test's own.
        QVERIFY(w->SaveBtnClick());
        const auto saved = raw::ReadList(ReadBytes(folder.CommonList()));
        QVERIFY(saved);
        QCOMPARE(saved->size(), size_t(1));
        QCOMPARE((*saved)[0].GridColour, QVector4D(0, 0, 1, 1));
        // Saving cleared the mark, so the question is whether to close the program.
        UiScript::QueueAnswer(mrYes); // "Close program"
        w->close();
    }

    void startSquare()
    {
        TMatsFolder folder;
        folder.OwnMats({{1000, "A"}});
        auto w = MakeWindow(folder);
        QVERIFY(ShowAndDraw(*w));
        TKVMat *mat = w->SelectedMat();
        // The start-square command is enabled with a mat selected.
        QVERIFY(w->TopicHome->isEnabled());
        QString caption;
        UiScript::QueueDialog([&](QDialog *d) {
            auto *dlg = qobject_cast<TEditHomeFrm *>(d);
            caption = d->windowTitle();
            // The press goes to the centre of the dialog's first square, the midpoint of its
            // rectangle on each axis, and Apply keeps it.
            const TRectI r = dlg->SquareArray()[0].Rect;
            dlg->PicMouseDown(Qt::LeftButton, {}, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
            QTest::mouseClick(dlg->ApplyBtn, Qt::LeftButton);
            return -1;
        });
        w->TopicHome->trigger();
        QCOMPARE(caption, rsClickOnThePictureToSetTheStartSquare);
        // The first square of the dialog's grid, a corner of the board.
        QCOMPARE(mat->HomePos.X, -14.0f);
        QCOMPARE(std::fabs(mat->HomePos.Z), 14.0f);
        // The piece is moved to the new home on the board, at height 0.
        QCOMPARE(w->KivoDC->Position(), QVector3D(mat->HomePos.X, 0, mat->HomePos.Z));
        QVERIFY(w->Modified);
        // Without its picture the dialog is not shown.
        QFile::remove(mat->PicturePath());
        w->Modified = false;
        w->TopicHome->trigger();
        QVERIFY(!w->Modified);
        // The earlier home change left the window marked, so No answers the save question.
        UiScript::QueueAnswer(mrNo);
        w->close();
    }
};

QTEST_MAIN(TestEditorMats)
#include "tst_gl_editormats.moc"
