// The simulator's main window against a small program folder: "Kivo.ini",
// the start-up, the close question, mat lists, work files, the File menu,
// the caption, the index and activity pages and the what's-new dialog.

#include "tests/support/KivoTestFolder.h"
#include "tests/support/KivoTestWindow.h"
#include "tests/support/FileSizeLimit.h"

#include "platform/html/kivo_htmlview.h"
#include "common/strings/kv_StrConstants.h"
#include "platform/media/kivo_media.h"
#include "platform/scene/kivo_scene.h"
#include "platform/scene/kivo_viewer.h"
#include "platform/system/kivo_settings.h"
#include "platform/ui/kivo_ui.h"
#include "simulator/uKVMain.h"
#include "simulator/uWhatsNew.h"
#include "simulator/uWorkFile.h"
#include "tests/support/EventsDrained.h"
#include "tests/support/WindowFocus.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>
#include <QPixmap>
#include <QStandardPaths>
#include <QTextDocument>
#include <QWindow>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <malloc.h>
#include <sys/stat.h>

using namespace kt;

namespace {

// Builds a main window from the folder's path and the given command-line arguments. The caller
// owns the window, so it is destroyed when the returned pointer goes out of scope. Tests that need
// a second window, as in commandLineIsJoined, simply call this again.
std::unique_ptr<TKivoFrm> MakeWindow(const TProgramFolder &folder, const QStringList &args = {})
{
    return kt::MakeKivoWindow(folder.Path(), args);
}

// Walks the global MatList in its order and keeps duplicates. Tests compare exact sequences such
// as {12, 30, 4028, 1001}, and mergeByKind counts how often one id appears.
QList<int32_t> Ids()
{
    QList<int32_t> ids;
    for (const auto &m : *MatList)
        ids << m->Id;
    return ids;
}

// Needs a current mat, since CurrentMat() is dereferenced. The caption is rebuilt only after
// SetModified, so the title a test reads afterwards already shows the new state, for example " -
// *First.kv4" once saved work is changed.
void AddCommand(TKivoFrm &w, TCommandCode code)
{
    w.CurrentMat()->AddCommand(std::make_unique<TKVCommand>(code));
    w.SetModified();
    w.UpdateCaption();
}

// Keeps only the error boxes, in the order they were shown. A "has changed" question or an
// information box in the same run is not counted, so tests can expect exactly one error.
QStringList ErrorTexts()
{
    QStringList out;
    for (const auto &m : UiScript::Messages())
        if (m.Type == TMsgDlgType::mtError)
            out << m.Text;
    return out;
}

} // namespace

// Each slot is one Qt Test case. The window fixture from TWindowTest wraps every one of them.
class TestKivoMain : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls initTestCase once before all cases, and init and cleanup around each test
    // function and each of its data rows.
    void initTestCase() { kt::TWindowTest::InitTestCase(); }
    void init() { kt::TWindowTest::Init(); }
    void cleanup() { kt::TWindowTest::Cleanup(); }

    // ---------------------------------------------------------------- Kivo.ini

    // Something that is no file where the extra mats are expected is
    // reported, and the program starts.
    void extraMatsThatAreNoFile_data()
    {
        // Two kinds of non-file sit at the path where the extra mats list is looked for: a named
        // pipe, or a folder of that name.
        QTest::addColumn<bool>("pipe");
        QTest::newRow("named pipe") << true;
        QTest::newRow("folder") << false;
    }
    void extraMatsThatAreNoFile()
    {
        QFETCH(bool, pipe);
        // The common folder is a temporary folder, removed with its pipe or subfolder when the
        // test returns.
        QTemporaryDir common;
        const QString extra = common.filePath(QStringLiteral("ExtraMats.kvm"));
        // mkfifo returns 0 on success. Mode 0600 makes the pipe readable and writable by the owner
        // only.
        if (pipe)
            QCOMPARE(mkfifo(QFile::encodeName(extra).constData(), 0600), 0);
        else
            QVERIFY(QDir().mkdir(extra));
        // The second argument writes this text as the settings file. Its [programdata] dir points
        // the common folder at the temporary folder.
        TProgramFolder folder(QStringLiteral("[programdata]\ndir=%1\n").arg(common.path()), true);
        // One answer is queued for the one box the start is expected to show. Without it the
        // scripted box would have nothing to return.
        UiScript::QueueAnswer(mrOk);
        auto w = MakeWindow(folder);
        QCOMPARE(UiScript::Messages().size(), 1);
        QVERIFY2(UiScript::Messages()[0].Text.contains(QStringLiteral("ExtraMats.kvm")),
                 qPrintable(UiScript::Messages()[0].Text));
        // The start went on despite the error, so the shipped extra list from the program folder
        // still supplies mat 4028.
        QVERIFY(w->MatExists(4028));
    }

    // Each row gives a settings text and the state the window must show after start-up. No file
    // and an empty file differ only in the dock width: 210 versus 225.
    void iniTable_data()
    {
        QTest::addColumn<bool>("withIni");
        QTest::addColumn<QString>("ini");
        QTest::addColumn<bool>("steps");
        QTest::addColumn<bool>("markers");
        QTest::addColumn<bool>("projector");
        QTest::addColumn<int>("dockWidth");
        QTest::addColumn<int>("dockHeight");
        QTest::addColumn<QString>("extraFile");
        QTest::newRow("no file") << false << "" << true << true << false << 210 << 300 << "ExtraMats.kvm";
        QTest::newRow("empty file") << true << "" << true << true << false << 225 << 300 << "ExtraMats.kvm";
        // Both showstep=0 and showstep=2 hide the step controls. The "case ignored" row shows that
        // section and key names are matched regardless of case.
        QTest::newRow("showstep=0") << true << "[options]\nshowstep=0\n" << false << true << false << 225 << 300
                                    << "ExtraMats.kvm";
        QTest::newRow("showstep=2") << true << "[options]\nshowstep=2\n" << false << true << false << 225 << 300
                                    << "ExtraMats.kvm";
        QTest::newRow("case ignored") << true << "[OPTIONS]\nShowStep=0\nSHOWMARKERS=0\n" << false << false << false
                                      << 225 << 300 << "ExtraMats.kvm";
        QTest::newRow("showmarkers=0") << true << "[options]\nshowmarkers=0\n" << true << false << false << 225
                                       << 300 << "ExtraMats.kvm";
        QTest::newRow("projector") << true << "[projector]\nbuttons=1\n" << true << true << true << 225 << 300
                                   << "ExtraMats.kvm";
        QTest::newRow("projector 0") << true << "[projector]\nbuttons=0\n" << true << true << false << 225 << 300
                                     << "ExtraMats.kvm";
        // [defsize] replaces both dock sizes: width 250 and height 180 instead of 225 and 300.
        QTest::newRow("defsize") << true << "[defsize]\nwidth=250\nheight=180\n" << true << true << false << 250
                                 << 180 << "ExtraMats.kvm";
        QTest::newRow("extra mats file") << true << "[ExtraMats]\nfilename=School.kvm\n" << true << true << false
                                         << 225 << 300 << "School.kvm";
        // Only the file name is kept from the configured path, so "../../etc/School.kvm" becomes
        // "School.kvm". An empty filename falls back to "ExtraMats.kvm".
        QTest::newRow("extra mats, folders stripped")
            << true << "[ExtraMats]\nfilename=../../etc/School.kvm\n" << true << true << false << 225 << 300
            << "School.kvm";
        QTest::newRow("extra mats empty") << true << "[ExtraMats]\nfilename=\n" << true << true << false << 225
                                          << 300 << "ExtraMats.kvm";
    }
    void iniTable()
    {
        QFETCH(bool, withIni);
        QFETCH(QString, ini);
        QFETCH(bool, steps);
        QFETCH(bool, markers);
        QFETCH(bool, projector);
        QFETCH(int, dockWidth);
        QFETCH(int, dockHeight);
        QFETCH(QString, extraFile);
        // With withIni false no settings file is written at all. This is the "no file" row.
        TProgramFolder folder(ini, withIni);
        auto w = MakeWindow(folder);
        QCOMPARE(w->StepBtn->isVisible(), steps);
        QCOMPARE(w->Steps1->isVisible(), steps);
        QCOMPARE(w->btnMarker->isChecked(), markers);
        QCOMPARE(w->ProjectorMode, projector);
        QCOMPARE(w->RotateBtn->isVisible(), projector);
        QCOMPARE(w->PanBtn->isVisible(), projector);
        QCOMPARE(w->PRSeparator->isVisible(), projector);
        // The central widget's hint follows projector mode: one text for the rotate/pan buttons,
        // another for the two mouse buttons.
        QCOMPARE(w->centralWidget()->toolTip(), projector ? rsUseTheMouseToRotateOrPanTheView
                                                          : rsLeftMouseButtonToRotateRightMouseButtonToPanMo);
        QCOMPARE(w->DockWidth, dockWidth);
        QCOMPARE(w->DockHeight, dockHeight);
        QCOMPARE(w->ExtraMatsFile, extraFile);
        // No row sets [userdir], so the work folder stays empty in every case.
        QVERIFY(w->WorkFolder.isEmpty());
    }

    void iniFolders()
    {
        QTemporaryDir data;
        // This common folder does not exist yet. The start must create it, together with its mats
        // and audio subfolders.
        const QString common = data.path() + QStringLiteral("/shared/kivo");
        // Three sections in one file: the common folder, the user's work folder and the name
        // prompt setting, read into the global NamePrompt.
        TProgramFolder folder(QStringLiteral("[programdata]\ndir=%1\n[userdir]\ndir=%2\n[printing]\nnameprompt=2\n")
                                  .arg(common, data.path()),
                              true);
        auto w = MakeWindow(folder);
        // The common folder is stored with a trailing slash. WorkFolder, compared a few lines
        // down, is kept exactly as written, without one.
        QCOMPARE(CommonFolder, common + QLatin1Char('/'));
        QVERIFY(QFileInfo(common + QStringLiteral("/mats")).isDir());
        QVERIFY(QFileInfo(common + QStringLiteral("/audio")).isDir());
        QCOMPARE(w->WorkFolder, data.path());
        QCOMPARE(NamePrompt, 2);
        // A name prompt setting alone leaves the printed user name empty.
        QVERIFY(w->PrintUserName.isEmpty());
    }

    void defaultFolders()
    {
        TProgramFolder folder;
        auto w = MakeWindow(folder);
        // With no settings the user folder is derived from the documents location. The window
        // creates it, with mats, texture and gallery subfolders.
        const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        QCOMPARE(UserFolder, docs + QStringLiteral("/MyKivo/English/"));
        for (const char *sub : {"mats", "texture", "gallery"})
            QVERIFY(QFileInfo(UserFolder + QLatin1String(sub)).isDir());
        QVERIFY(CommonFolder.endsWith(QStringLiteral("/Vornell/kivo3/")));
        QVERIFY(QFileInfo(CommonFolder + QStringLiteral("mats")).isDir());
        // The temporary picture goes straight into the documents folder, not into the user folder.
        QCOMPARE(w->TempPicture, docs + QStringLiteral("/kivotemp.png"));
        // MatsFolder is the program folder's own mats subfolder, with a trailing slash. NamePrompt
        // defaults to 0.
        QCOMPARE(MatsFolder, folder.Path() + QStringLiteral("mats/"));
        QCOMPARE(NamePrompt, 0);
    }

    // ---------------------------------------------------------------- start-up

    void startUpState()
    {
        TProgramFolder folder;
        auto w = MakeWindow(folder);
        // The shipped lists: default mats, then the extra mats; mat 4028 current.
        QCOMPARE(Ids(), (QList<int32_t>{12, 30, 4028, 1001}));
        // The start selects mat 4028, the first entry of the extra list, even though the default
        // list comes first in MatList.
        QCOMPARE(w->CurrentMatId, 4028);
        QCOMPARE(w->UserListbox->count(), 1);
        QCOMPARE(w->UserListbox->item(0)->text(), QStringLiteral("Space"));
        QVERIFY(w->btnExtraMats->isVisible());
        QCOMPARE(w->windowTitle(), rsVornellOnKivo);
        // FileState 0 is new, unchanged work. That is why Save, Home, Print and Reset all start
        // disabled.
        QCOMPARE(w->FileState, uint8_t(0));
        QCOMPARE(w->Speed, 10.0f);
        QCOMPARE(w->TurnSpeed, 100.0f);
        QCOMPARE(w->PauseTime, 1.0f);
        QVERIFY(w->DefaultShell);
        QVERIFY(w->ColorScheme);
        QVERIFY(!w->FileSaveBtn->isEnabled());
        QVERIFY(!w->HomeBtn->isEnabled());
        QVERIFY(!w->CmdPrintBtn->isEnabled());
        QVERIFY(!w->KivoReset->isEnabled());
        // The activity and index panels start open, so the buttons that reopen them are hidden.
        QVERIFY(!w->ActInfoBtn->isVisible());
        QVERIFY(!w->IndexTB->isVisible());
        QVERIFY(w->FreeBtn->isChecked());
        QVERIFY(w->IndexPage.endsWith(QStringLiteral("HTML/index.html")));
        QCOMPARE(w->IndexEWB->LocationName(), QStringLiteral("Mats"));
        // The Kivo map has no activity: the information page.
        QCOMPARE(w->InfoEWB->LocationName(), QStringLiteral("Information"));
        QVERIFY(!w->showinfo);
        QVERIFY(UiScript::Messages().isEmpty());
    }

    // The three line commands share the command toolbar: none hides behind
    // its overflow button, each at least a third of the toolbar wide, also
    // after the panel has been made narrower or wider.
    void commandToolbarShowsAllThree_data()
    {
        // Zero leaves the navigation dock at the width it starts with. Otherwise resizeDocks sets
        // the command panel to that width.
        QTest::addColumn<int>("dockWidth"); // 0: as it starts
        QTest::newRow("as started") << 0;
        QTest::newRow("as narrow as it goes") << 150;
        QTest::newRow("wide") << 320;
    }
    void commandToolbarShowsAllThree()
    {
        QFETCH(int, dockWidth);
        TProgramFolder folder;
        // The shipped button pictures: the buttons' own widths come from them.
        QVERIFY(QFile::link(QStringLiteral(KIVO_PROGRAM_DIR "/buttons"), folder.Path() + QStringLiteral("buttons")));
        auto w = MakeWindow(folder);
        w->show();
        // Layout and visibility checks need the window exposed on the screen first.
        QVERIFY(kt::WaitExposed(w.get()));
        if (dockWidth > 0)
            w->resizeDocks({w->CommandDP}, {dockWidth}, Qt::Horizontal);
        QToolBar *tb = w->CommandTB;
        QList<QWidget *> buttons;
        for (QAction *a : {w->EditBtn, w->DeleteBtn, w->InsertBtn})
            buttons << tb->widgetForAction(a);
        QVERIFY(!buttons.contains(nullptr));
        // Each shown inside the toolbar, a third of it wide, its picture and
        // caption not cut, side by side (the toolbar lays itself out again
        // once the event loop runs).
        auto laidOut = [&] {
            int right = 0;
            for (QWidget *b : buttons) {
                if (!b->isVisible() || !tb->rect().contains(b->geometry()) || b->x() < right ||
                    b->width() < tb->width() / 3 - 8 || b->sizeHint().width() > b->width())
                    return false;
                right = b->geometry().right();
            }
            return true;
        };
        // QTRY_VERIFY keeps processing events and re-checking until the toolbar's deferred
        // relayout has happened, or its timeout runs out.
        QTRY_VERIFY(laidOut());
        // The toolbar's overflow extension button must be hidden. If it showed, at least one
        // action would be behind it.
        for (QWidget *ext : tb->findChildren<QWidget *>(QStringLiteral("qt_toolbar_ext_button")))
            QVERIFY(!ext->isVisible());
        // A click on the rightmost one reaches it.
        w->MoveFwdBtn->click();
        QVERIFY(w->InsertBtn->isEnabled());
        // The queued callback answers the insert dialog with cancel. The recorded dialog name then
        // proves the click at Insert's centre reached that button.
        UiScript::QueueDialog([](QDialog *) { return int(mrCancel); });
        QWidget *insert = tb->widgetForAction(w->InsertBtn);
        QTest::mouseClick(insert, Qt::LeftButton, {}, insert->rect().center());
        QCOMPARE(UiScript::Dialogs(), QStringList{QStringLiteral("TInsertCmdFrm")});
    }

    // The score sits at the right end of the menu bar, right of the menus,
    // in the children's font, and is drawn there.
    void scoreAtTheRightOfTheMenuBar()
    {
        TProgramFolder folder;
        auto w = MakeWindow(folder);
        w->resize(1000, 700);
        w->show();
        QVERIFY(kt::WaitExposed(w.get()));
        // Mat 12 has two activities. Marking the second one done makes the label read "Score:
        // 1/2".
        TKVMat *farm = w->FindMat(12);
        QVERIFY(farm && farm->ActivityCount() == 2);
        farm->GetActivity(1)->Done = true;
        w->SelectMat(12);
        QCOMPARE(w->ScoreLabel->text(), QStringLiteral("Score: 1/2"));
        QMenuBar *bar = w->menuBar();
        QVERIFY(bar->isAncestorOf(w->ScoreLabel));
        QVERIFY(!w->statusBar()->isAncestorOf(w->ScoreLabel));
        QCOMPARE(w->ScoreLabel->font().family(), QStringLiteral("Comic Sans MS"));
        // The label may be laid out after the first paint, so the test waits until it is visible
        // and as wide as its text needs.
        QTRY_VERIFY(w->ScoreLabel->isVisible() && w->ScoreLabel->width() >= w->ScoreLabel->sizeHint().width());
        const QRect label(w->ScoreLabel->mapTo(bar, QPoint(0, 0)), w->ScoreLabel->size());
        QVERIFY(bar->rect().contains(label));
        // The label's right edge is at most 12 pixels from the bar's right edge.
        QVERIFY(bar->width() - label.right() <= 12);
        int menusRight = 0;
        // The rightmost edge of any menu title on the bar. The label must start beyond it.
        for (QAction *a : bar->actions())
            menusRight = std::max(menusRight, bar->actionGeometry(a).right());
        QVERIFY(label.left() > menusRight);
        // The text is drawn: dark pixels on the label's part of the bar.
        const QImage shot = bar->grab().toImage();
        int dark = 0;
        for (int y = label.top(); y <= label.bottom(); ++y)
            for (int x = label.left(); x <= label.right(); ++x)
                dark += qGray(shot.pixel(x * shot.width() / bar->width(), y * shot.height() / bar->height())) < 100;
        // Pixels with grey below 100 count as text. More than 20 such pixels inside the label's
        // rectangle means the text was really painted.
        QVERIFY(dark > 20);
    }

    void everyControlHasItsText()
    {
        TProgramFolder folder;
        auto w = MakeWindow(folder);
        QCOMPARE(w->File1->title(), rsFile);
        QCOMPARE(w->ReOpen1->title(), rsReOpen);
        QCOMPARE(w->Options1->title(), rsOptions2);
        QCOMPARE(w->Help1->title(), rsHelp);
        QCOMPARE(w->PrintCmdMat1->text(), rsCommandListMat);
        QCOMPARE(w->NavDP->windowTitle(), rsNavigation);
        QCOMPARE(w->CommandDP->windowTitle(), rsCommands);
        QCOMPARE(w->InfoDP->windowTitle(), rsActivity);
        QCOMPARE(w->IndexDP->windowTitle(), rsIndex);
        QCOMPARE(w->btnMats->text(), rsPhotoMats);
        QCOMPARE(w->btnExtraMats->text(), rsExtraMats);
        QCOMPARE(w->MoveFwdBtn->toolTip(), rsMoveForward);
        QCOMPARE(w->ClearListBtn->toolTip(), rsDeleteAllTheCommandsInTheList);
        QCOMPARE(w->ActInfoBtn->toolTip(), rsShowIntructionsForTheActivity);
        QCOMPARE(w->KVColorBtn->text(), rsShellDesigner);
        QCOMPARE(w->KVColorBtn->toolTip(), rsChangeKivosColours);
        QCOMPARE(w->btnMarker->toolTip(), rsShowMarkers);
        QCOMPARE(w->LibListBox->toolTip(), rsClickAndDragToAddToTheBoard);
        // Every action of the window has a caption or a hint.
        for (QAction *a : w->findChildren<QAction *>()) {
            if (a->isSeparator() || a->objectName().isEmpty())
                continue;
            QVERIFY2(!a->text().isEmpty() || !a->toolTip().isEmpty(), qPrintable(a->objectName()));
        }
        // These object names are looked up as children of the window. Each must exist, so code
        // that finds them by name keeps working.
        for (const char *name : {"NavDP", "CommandDP", "InfoDP", "IndexDP", "MainToolbar", "IndexTB", "GLViewer",
                                 "Listbox", "UserListbox", "LibListBox", "LibCombo", "IndexEWB", "InfoEWB",
                                 "PrintEWB", "StatusLabel", "ScoreLabel", "CommandTB", "ActivityTB", "TabDock"})
            QVERIFY2(w->findChild<QObject *>(QLatin1String(name)), name);
        // Hints reach the status bar.
        w->AppHint(rsZoomIn);
        QCOMPARE(w->StatusLabel->text(), rsZoomIn);
        // An empty hint shows a single space, not an empty label.
        w->AppHint(QString());
        QCOMPARE(w->StatusLabel->text(), QStringLiteral(" "));
    }

    void truncatedDefaultListIsReported()
    {
        TProgramFolder folder;
        QFile f(folder.Path() + QStringLiteral("mats/default.kvm"));
        QVERIFY(f.open(QIODevice::ReadWrite));
        // Cutting 7 bytes breaks the default list. One error is expected, and the single queued OK
        // answers it.
        QVERIFY(f.resize(f.size() - 7));
        f.close();
        UiScript::QueueAnswer(mrOk);
        auto w = MakeWindow(folder);
        QCOMPARE(ErrorTexts().size(), 1);
        // The start went on: the extra mats are there and 4028 is current.
        QCOMPARE(Ids(), (QList<int32_t>{4028, 1001}));
        QCOMPARE(w->CurrentMatId, 4028);
    }

    void extraListVersions_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("27899") << 27899 << false;
        QTest::newRow("27901") << 27901 << true;
        QTest::newRow("27902") << 27902 << true;
        QTest::newRow("27903") << 27903 << true;
        QTest::newRow("27904") << 27904 << false;
    }
    void extraListVersions()
    {
        QFETCH(int, version);
        QFETCH(bool, accepted);
        TProgramFolder folder;
        const QString file = folder.Path() + QStringLiteral("mats/KV4ExtraMats_en.kvm");
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        // The first four bytes of the shipped extra list are overwritten with the row's version,
        // in the machine's byte order. Per the rows, only 27901 to 27903 are accepted.
        f.seek(0);
        const int32_t v = version;
        f.write(reinterpret_cast<const char *>(&v), 4);
        f.close();
        // An OK is queued only for rejected versions, which raise one error box.
        if (!accepted)
            UiScript::QueueAnswer(mrOk);
        auto w = MakeWindow(folder);
        if (accepted) {
            QVERIFY(ErrorTexts().isEmpty());
            QCOMPARE(Ids(), (QList<int32_t>{12, 30, 4028, 1001}));
            QCOMPARE(w->CurrentMatId, 4028);
        } else {
            // What is wrong first, then the file it is about.
            const QStringList errors = ErrorTexts();
            QCOMPARE(errors.size(), 1);
            QCOMPARE(errors[0].section(QLatin1Char('\n'), 0, 0), rsNotAValidFile);
            QVERIFY2(errors[0].endsWith(QStringLiteral("KV4ExtraMats_en.kvm")), qPrintable(errors[0]));
            // A rejected extra list loads no mats at all. Mat 4028 comes only from that list, so
            // nothing is current (-1).
            QCOMPARE(Ids(), (QList<int32_t>{12, 30}));
            QCOMPARE(w->CurrentMatId, -1);
        }
    }

    void commonExtraListAdds()
    {
        TProgramFolder folder;
        {
            // The editor's common list, in the common folder of this user.
            const QString common = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                                   QStringLiteral("/Vornell/kivo3/");
            QDir().mkpath(common);
            TMatList list;
            // Both mats are appended to MatList after the shipped ones, but only the mkCommon mat
            // gets a row in the user list box. That makes two rows with "Space".
            list.push_back(Mat(1500, mkCommon, 3, 3, QStringLiteral("Class mat")));
            list.push_back(Mat(5, mkBuiltIn, 3, 3, QStringLiteral("Not listed")));
            WriteMatListFile(common + QStringLiteral("ExtraMats.kvm"), list);
            auto w = MakeWindow(folder);
            QCOMPARE(Ids(), (QList<int32_t>{12, 30, 4028, 1001, 1500, 5}));
            QCOMPARE(w->UserListbox->count(), 2);
            QCOMPARE(w->UserListbox->item(1)->text(), QStringLiteral("Class mat"));
            // The list is removed from the shared location so that later tests start without it.
            QFile::remove(common + QStringLiteral("ExtraMats.kvm"));
        }
    }

    // The first mat's picture is decoded while the window is made: the board
    // shows the picture of the mat the start selects, wherever its list is.
    void firstMatPictureOnBoard_data()
    {
        QTest::addColumn<QString>("where");
        // An empty string means no candidate picture may show at all.
        QTest::addColumn<QString>("shown"); // the picture file the board shows
        QTest::newRow("shipped extra list") << "extra" << "mat4028.png";
        QTest::newRow("default list before the extra list") << "default" << "first.png";
        QTest::newRow("only in the common extra list") << "common" << "common4028.png";
        QTest::newRow("picture missing: plain board") << "missing" << "";
    }
    void firstMatPictureOnBoard()
    {
        QFETCH(QString, where);
        QFETCH(QString, shown);
        TProgramFolder folder;
        const QString mats = folder.Path() + QStringLiteral("mats/");
        const QString common = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                               QStringLiteral("/Vornell/kivo3/");
        // Each candidate picture one colour of its own.
        QDir().mkpath(common + QStringLiteral("mats"));
        // Each picture is 64 by 48 pixels, that is 16 pixels a square of a 4-by-3 mat. Each is
        // filled with a single colour so the snapshot shows whose picture is on the board.
        const QList<std::pair<QString, QColor>> pictures = {{mats + QStringLiteral("mat4028.png"), QColor(10, 220, 30)},
                                                            {mats + QStringLiteral("first.png"), QColor(230, 20, 90)},
                                                            {common + QStringLiteral("mats/common4028.png"), QColor(250, 200, 10)}};
        for (const auto &[file, colour] : pictures) {
            QImage img(4 * 16, 3 * 16, QImage::Format_RGB32);
            img.fill(colour);
            QVERIFY(img.save(file));
        }
        if (where == QLatin1String("default")) {
            // The default list gains its own mat 4028 with first.png. Because that list is read
            // before the extra list, its 4028 is the one selected.
            TMatList list = folder.DefaultMats();
            list.push_back(Mat(4028, mkBuiltIn, 4, 3, QStringLiteral("First")));
            list.back()->Picture = QStringLiteral("first.png");
            WriteMatListFile(mats + QStringLiteral("default.kvm"), list);
        } else if (where == QLatin1String("common")) {
            TMatList shipped = folder.ExtraMats();
            // The shipped extra list starts with 4028. Removing it leaves the common list's 4028
            // as the only one.
            shipped.erase(shipped.begin());
            WriteMatListFile(mats + QStringLiteral("KV4ExtraMats_en.kvm"), shipped);
            TMatList list;
            list.push_back(Mat(4028, mkCommon, 4, 3, QStringLiteral("Class map")));
            list.back()->Picture = QStringLiteral("common4028.png");
            WriteMatListFile(common + QStringLiteral("ExtraMats.kvm"), list);
        } else if (where == QLatin1String("missing")) {
            QVERIFY(QFile::remove(mats + QStringLiteral("mat4028.png")));
        }
        auto w = MakeWindow(folder);
        // The shared common files are removed as soon as the window exists, so a failing check
        // below cannot leave them behind.
        QFile::remove(common + QStringLiteral("ExtraMats.kvm"));
        QDir(common + QStringLiteral("mats")).removeRecursively();
        QCOMPARE(w->CurrentMatId, 4028);
        // The share of the view's pixels in each candidate's colour.
        const QImage view = w->GLViewer->Snapshot().convertToFormat(QImage::Format_RGB32);
        QVERIFY(!view.isNull());
        // The view's context was made while the window was built.
        QVERIFY(w->GLViewer->ContextMadeAhead());
        // A pixel matches a colour when each of its channels is within 6 of it. The result is the
        // fraction of all view pixels that match.
        auto share = [&](const QColor &colour) {
            qint64 n = 0;
            for (int y = 0; y < view.height(); ++y)
                for (int x = 0; x < view.width(); ++x) {
                    const QColor c = QColor::fromRgb(view.pixel(x, y));
                    n += std::abs(c.red() - colour.red()) <= 6 && std::abs(c.green() - colour.green()) <= 6 &&
                         std::abs(c.blue() - colour.blue()) <= 6;
                }
            return double(n) / double(view.width() * view.height());
        };
        for (const auto &[file, colour] : pictures) {
            const bool isShown = !shown.isEmpty() && file.endsWith(QLatin1Char('/') + shown);
            const double part = share(colour);
            // The picture on the board must cover more than 5 % of the view. Every other candidate
            // colour must cover none of it.
            QVERIFY2(isShown ? part > 0.05 : part == 0.0, qPrintable(file + QStringLiteral(": %1").arg(part)));
        }
        // "sq1" is the first square's material. It is created only when a picture was decoded.
        kscene::LibMaterial *first = w->MatLib->Find(QStringLiteral("sq1"));
        if (shown.isEmpty()) {
            QVERIFY(!first);
            return;
        }
        QVERIFY(first);
        QColor expected;
        for (const auto &[file, colour] : pictures)
            if (file.endsWith(QLatin1Char('/') + shown))
                expected = colour;
        // The mat picture is cut into 16 by 16 squares, one material each. Pixel (8, 8) lies
        // inside the first square, so it has that picture's colour. Worked: a 4-by-3 mat gives 12
        // squares plus one more material, 13.
        QCOMPARE(first->TextureImage().size(), QSize(16, 16));
        QCOMPARE(QColor(first->TextureImage().pixel(8, 8)), expected);
        QCOMPARE(w->MatLib->Count(), 1 + 4 * 3);
    }

    void commandLineIsJoined()
    {
        TProgramFolder folder;
        const QString path = folder.Path() + QStringLiteral("my work.kv4");
        {
            TMatList mats;
            mats.push_back(Mat(30, mkBuiltIn, 3, 3, QStringLiteral("Zoo")));
            mats.back()->AddCommand(std::make_unique<TKVCommand>(ccTurnLeft));
            // The work file holds only mat 30, with one command, and names 30 as the current mat.
            WriteWorkFileToFile(path, mats, 30, true, nullptr);
        }
        // The path contains a space, so it is passed in two pieces, "…my" and "work.kv4". The
        // window joins them back into one existing file name.
        auto w = MakeWindow(folder, {folder.Path() + QStringLiteral("my"), QStringLiteral("work.kv4")});
        QCOMPARE(w->WorkFileName, path);
        QCOMPARE(w->CurrentMatId, 30);
        // FileState 2 is named work that has not changed since it was read.
        QCOMPARE(w->FileState, uint8_t(2));
        QCOMPARE(w->windowTitle(), rsVornellOnKivo + QStringLiteral(" - my work.kv4"));
        QCOMPARE(w->Listbox->count(), 1);
        QCOMPARE(w->Listbox->Text(0), rsTurnLeft);
        // An argument that names no file is skipped.
        auto w2 = MakeWindow(folder, {QStringLiteral("/no/such/file.kv4")});
        QVERIFY(w2->WorkFileName.isEmpty());
    }

    // A work file on the command line that cannot be read: no box over the
    // splash, one naming the file once the window is on the screen, and the
    // window starts without it.
    void unreadableCommandLineFileIsNamedOnceTheWindowIsUp_data()
    {
        QTest::addColumn<bool>("matList");
        QTest::newRow("truncated") << false;
        QTest::newRow("a mat-list file") << true;
    }
    void unreadableCommandLineFileIsNamedOnceTheWindowIsUp()
    {
        QFETCH(bool, matList);
        TProgramFolder folder;
        const QString bad = folder.Path() + QStringLiteral("bad.kv4");
        // Either a mat list copied under a work-file name, or a real work file cut to half its
        // size.
        if (matList) {
            QVERIFY(QFile::copy(folder.Path() + QStringLiteral("mats/default.kvm"), bad));
        } else {
            TMatList mats;
            mats.push_back(Mat(30, mkBuiltIn, 3, 3, QStringLiteral("Zoo")));
            mats.back()->AddCommand(std::make_unique<TKVCommand>(ccTurnLeft));
            WriteWorkFileToFile(bad, mats, 30, true, nullptr);
            QFile f(bad);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.resize(f.size() / 2));
        }
        auto w = MakeWindow(folder, {bad});
        // Nothing is shown while the window is still being built.
        QCOMPARE(UiScript::Messages().size(), 0);
        QVERIFY(w->WorkFileName.isEmpty());
        bool windowUp = false;
        // The callback records whether the window was already shown and exposed at the moment the
        // box appeared, then dismisses the box with OK.
        UiScript::QueueBox([&](QMessageBox *) {
            windowUp = w->isVisible() && w->windowHandle() && w->windowHandle()->isExposed();
            return mrOk;
        });
        w->show();
        // The box is shown later, from the event loop, so the test waits for it.
        QTRY_COMPARE(UiScript::Messages().size(), 1);
        QVERIFY2(windowUp, "the box came before the window was on the screen");
        const UiScript::TShownMessage shown = UiScript::Messages()[0];
        QCOMPARE(shown.Type, TMsgDlgType::mtError);
        // One line of the text is the file path exactly, with native separators. The count check
        // below allows it only once.
        QVERIFY2(shown.Text.split(QLatin1Char('\n')).contains(QDir::toNativeSeparators(bad)), qPrintable(shown.Text));
        if (matList)
            QCOMPARE(shown.Text.section(QLatin1Char('\n'), 0, 0), rsNotAValidFile);
        QCOMPARE(shown.Text.count(QStringLiteral("bad.kv4")), 1);
        QVERIFY(w->WorkFileName.isEmpty());
        // MouseMode 0 after the failure, the same as in the other failed-open tests.
        QCOMPARE(w->MouseMode, 0);
        // Said once: nothing more comes.
        kt::DrainEvents();
        QCOMPARE(UiScript::Messages().size(), 1);
    }

    // ---------------------------------------------------------------- close

    void closeQuestion_data()
    {
        QTest::addColumn<bool>("changed");
        QTest::addColumn<int>("answer");
        // "w" means the save dialog returns a file name and the save happens.
        QTest::addColumn<QString>("saveAs"); // "" = dialog cancelled, "-" = not shown
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QString>("question");
        // Unchanged work gets the plain exit question, where No keeps the window open. Changed
        // work gets the save question with three answers.
        QTest::newRow("nothing changed, Yes") << false << mrYes << "-" << true << rsExitProgram;
        QTest::newRow("nothing changed, No") << false << mrNo << "-" << false << rsExitProgram;
        QTest::newRow("changed, No") << true << mrNo << "-" << true << rsDoYouWantToSaveYourWork;
        QTest::newRow("changed, Cancel") << true << mrCancel << "-" << false << rsDoYouWantToSaveYourWork;
        QTest::newRow("changed, Yes, saved") << true << mrYes << "w" << true << rsDoYouWantToSaveYourWork;
        QTest::newRow("changed, Yes, Save as cancelled") << true << mrYes << "" << false
                                                         << rsDoYouWantToSaveYourWork;
    }
    void closeQuestion()
    {
        QFETCH(bool, changed);
        QFETCH(int, answer);
        QFETCH(QString, saveAs);
        QFETCH(bool, closes);
        QFETCH(QString, question);
        TProgramFolder folder;
        auto w = MakeWindow(folder);
        w->show();
        QVERIFY(kt::WaitExposed(w.get()));
        bool dialogShown = false;
        const QString target = folder.Path() + QStringLiteral("saved");
        // The hook stands in for the save dialog. It returns the name without an extension, so the
        // check below expects ".kv4" added.
        w->GetSaveFileName = [&](const QString &) {
            dialogShown = true;
            return saveAs.isEmpty() ? QString() : target;
        };
        if (changed)
            AddCommand(*w, ccMoveForward);
        UiScript::QueueAnswer(answer);
        // close() returns whether the window accepted closing.
        const bool closed = w->close();
        QCOMPARE(closed, closes);
        QCOMPARE(UiScript::Messages().size(), 1);
        QCOMPARE(UiScript::Messages()[0].Text, question);
        QCOMPARE(dialogShown, saveAs != QStringLiteral("-"));
        if (saveAs == QStringLiteral("w"))
            QVERIFY(QFileInfo::exists(target + QStringLiteral(".kv4")));
        // A refused close leaves new changed work in state 1, still to be saved.
        if (!closes && changed)
            QCOMPARE(w->FileState, uint8_t(1));
    }

    void closeStopsSoundAndRemovesTempPicture()
    {
        TProgramFolder folder;
        auto w = MakeWindow(folder);
        // The temporary picture is made to exist, so its removal on close can be seen.
        WriteText(w->TempPicture, QStringLiteral("x"));
        // The window's media player is the fake one here, which logs each call.
        auto *player = static_cast<TFakeMediaPlayer *>(w->MediaPlayer());
        player->Play(QStringLiteral("a.mp3"));
        // MediaState 1 marks a sound as playing. Closing must stop it, log "stop" last and reset
        // the state to 0.
        w->MediaState = 1;
        UiScript::QueueAnswer(mrYes);
        QVERIFY(w->close());
        QCOMPARE(w->MediaState, uint8_t(0));
        QCOMPARE(player->Log.last(), QStringLiteral("stop"));
        QVERIFY(!QFileInfo::exists(w->TempPicture));
    }

    void panelsThatCannotClose()
    {
        TProgramFolder folder;
        auto w = MakeWindow(folder);
        // The navigation and command panels have no close button. Only the activity and index
        // panels can be closed.
        QVERIFY(!(w->NavDP->features() & QDockWidget::DockWidgetClosable));
        QVERIFY(!(w->CommandDP->features() & QDockWidget::DockWidgetClosable));
        w->show();
        QVERIFY(kt::WaitExposed(w.get()));
        // Closing the activity and index panels shows their buttons.
        w->InfoDP->close();
        QVERIFY(w->ActInfoBtn->isVisible());
        w->ActInfoBtnClick();
        QVERIFY(w->InfoDP->isVisible());
        QVERIFY(!w->ActInfoBtn->isVisible());
        w->IndexDP->close();
        QVERIFY(w->IndexTB->isVisible());
        w->IndexBtnClick();
        QVERIFY(w->IndexDP->isVisible());
        QVERIFY(!w->IndexTB->isVisible());
        // The exit question is answered Yes so the window can close.
        UiScript::QueueAnswer(mrYes);
        w->close();
    }

    // ---------------------------------------------------------------- files

    void stateAndCaption()
    {
        TProgramFolder folder;
        auto w = MakeWindow(folder);
        const QString base = rsVornellOnKivo;
        QCOMPARE(w->windowTitle(), base);
        // FileState counts 0 new unchanged, 1 new changed, 2 saved named, 3 named changed. The
        // title shows " - name" only for named work, with a "*" added when changed.
        AddCommand(*w, ccMoveForward);
        QCOMPARE(w->FileState, uint8_t(1));
        QCOMPARE(w->windowTitle(), base);
        QVERIFY(w->FileSaveBtn->isEnabled());
        const QString path = folder.Path() + QStringLiteral("First.kv4");
        w->GetSaveFileName = [&](const QString &) { return path; };
        // Saving unnamed work goes through Save as, which asks the save hook for a name.
        QVERIFY(w->Save1Click()); // new work: Save as
        QCOMPARE(w->FileState, uint8_t(2));
        QCOMPARE(w->windowTitle(), base + QStringLiteral(" - First.kv4"));
        QVERIFY(!w->FileSaveBtn->isEnabled());
        AddCommand(*w, ccTurnRight);
        QCOMPARE(w->FileState, uint8_t(3));
        QCOMPARE(w->windowTitle(), base + QStringLiteral(" - *First.kv4"));
        QVERIFY(w->Save1Click());
        QCOMPARE(w->FileState, uint8_t(2));
        QCOMPARE(w->windowTitle(), base + QStringLiteral(" - First.kv4"));
        // Opening the File menu refreshes its items, so Save is disabled for unchanged named work,
        // and the saved path heads the recent files.
        w->File1Click();
        QVERIFY(!w->Save1->isEnabled());
        QCOMPARE(w->MRUFiles().first(), path);
        // New: unchanged new work.
        w->FileNew1Click();
        QCOMPARE(w->FileState, uint8_t(0));
        QCOMPARE(w->windowTitle(), base);
        QVERIFY(w->WorkFileName.isEmpty());
    }

    void saveAsExtension_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        // Whatever extension was typed is replaced by .kv4. Only the last suffix counts:
        // "my.work.doc" becomes "my.work.kv4".
        QTest::newRow("other extension") << "work.txt" << "work.kv4";
        QTest::newRow("no extension") << "work" << "work.kv4";
        QTest::newRow("kv4 already") << "work.kv4" << "work.kv4";
        QTest::newRow("two dots") << "my.work.doc" << "my.work.kv4";
    }
    void saveAsExtension()
    {
        QFETCH(QString, typed);
        QFETCH(QString, written);
        TProgramFolder folder;
        auto w = MakeWindow(folder);
        w->GetSaveFileName = [&](const QString &) { return folder.Path() + typed; };
        QVERIFY(w->SaveAs1Click());
        QCOMPARE(w->WorkFileName, folder.Path() + written);
        QVERIFY(QFileInfo::exists(folder.Path() + written));
        // No file is ever written under the typed name.
        if (typed != written)
            QVERIFY(!QFileInfo::exists(folder.Path() + typed));
    }

    // Open and Save as start in a folder the user can use: the documents
    // folder for new work, the work file's own folder once it has one; never
    // the program's folder or one that is not there.
    void workDialogsStartInUsableFolder_data()
    {
        QTest::addColumn<bool>("saveAs");
        QTest::addColumn<bool>("named");
        QTest::newRow("save as, new work") << true << false;
        QTest::newRow("save as, named work") << true << true;
        QTest::newRow("open, new work") << false << false;
        QTest::newRow("open, named work") << false << true;
    }
    void workDialogsStartInUsableFolder()
    {
        QFETCH(bool, saveAs);
        QFETCH(bool, named);
        TProgramFolder folder;
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        QVERIFY(QDir().mkpath(documents));
        QTemporaryDir work;
        auto w = MakeWindow(folder);
        if (named) {
            // The work is first given a name in a temporary folder. The hook is then cleared so
            // the real file dialog opens and can be inspected.
            w->GetSaveFileName = [&](const QString &) { return work.filePath(QStringLiteral("mine.kv4")); };
            QVERIFY(w->SaveAs1Click());
            w->GetSaveFileName = nullptr;
        }
        QString started, typed;
        // The callback reads the dialog's start folder and the name field, then closes it. Save as
        // therefore reports false.
        UiScript::QueueDialog([&](QDialog *d) {
            auto *fd = qobject_cast<QFileDialog *>(d);
            if (!fd)
                return 2;
            started = fd->directory().absolutePath();
            if (auto *edit = fd->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                typed = edit->text();
            return 2;
        });
        if (saveAs)
            QVERIFY(!w->SaveAs1Click());
        else
            w->Open1Click();
        QCOMPARE(UiScript::Dialogs().size(), 1);
        // Canonical paths are compared because the temporary and documents folders may be reached
        // through links.
        QCOMPARE(QDir(started).canonicalPath(), QDir(named ? work.path() : documents).canonicalPath());
        // The name field starts empty, even for named work.
        QVERIFY2(typed.isEmpty(), qPrintable(typed));
    }

    void workFileRoundTrip()
    {
        TProgramFolder folder;
        const QString path = folder.Path() + QStringLiteral("trip.kv4");
        {
            auto w = MakeWindow(folder);
            w->SelectMat(12);
            TKVMat *farm = w->CurrentMat();
            // Mat 12 is saved with activity 1 current, two commands, and activity 1 marked done.
            farm->ActivityIndex = 1;
            AddCommand(*w, ccMoveBack);
            AddCommand(*w, ccPause);
            farm->GetActivity(1)->Done = true;
            w->GetSaveFileName = [&](const QString &) { return path; };
            QVERIFY(w->SaveAs1Click());
        }
        auto w = MakeWindow(folder);
        w->OpenWorkFile(path);
        QCOMPARE(w->CurrentMatId, 12);
        const TKVMat *farm = w->CurrentMat();
        QCOMPARE(farm->ActivityIndex, 1);
        QCOMPARE(farm->CommandCount(), 2);
        QVERIFY(farm->GetActivity(1)->Done);
        QCOMPARE(w->Listbox->count(), 2);
        // After reading, the first command line is the selected one.
        QCOMPARE(w->Listbox->currentRow(), 0);
        QCOMPARE(w->ScoreLabel->text(), QString::asprintf("Score: %d/%d", 1, 2));
        // The work file's mats first, then the extra mats it did not hold.
        QCOMPARE(Ids(), (QList<int32_t>{12, 30, 4028, 1001}));
        QCOMPARE(w->FileState, uint8_t(2));
        QCOMPARE(w->MRUFiles().first(), path);
    }

    void failedReadChangesNothing_data()
    {
        // The rows cut 1 byte or 200 bytes off a saved work file, or use a mat list in its place.
        QTest::addColumn<int>("cut"); // bytes cut off the end; -1 = a mat list instead
        QTest::newRow("truncated by one byte") << 1;
        QTest::newRow("truncated in the mats") << 200;
        QTest::newRow("a mat-list file") << -1;
    }
    void failedReadChangesNothing()
    {
        QFETCH(int, cut);
        TProgramFolder folder;
        const QString good = folder.Path() + QStringLiteral("good.kv4");
        const QString bad = folder.Path() + QStringLiteral("bad.kv4");
        auto w = MakeWindow(folder);
        w->GetSaveFileName = [&](const QString &) { return good; };
        AddCommand(*w, ccTurnLeft);
        QVERIFY(w->SaveAs1Click());
        // A second command after saving leaves named, changed work (state 3), which has to survive
        // the failed open.
        AddCommand(*w, ccTurnLeft);
        if (cut < 0) {
            QVERIFY(QFile::copy(folder.Path() + QStringLiteral("mats/default.kvm"), bad));
        } else {
            QFile in(good);
            QVERIFY(in.open(QIODevice::ReadOnly));
            const QByteArray bytes = in.readAll();
            // Makes the bad file exist empty before it is filled with the cut bytes.
            WriteText(bad, QString());
            QFile out(bad);
            QVERIFY(out.open(QIODevice::WriteOnly));
            // std::max stops a cut larger than the file from going negative.
            out.write(bytes.left(std::max<qsizetype>(0, bytes.size() - cut)));
        }
        const QList<int32_t> ids = Ids();
        const QString title = w->windowTitle();
        const int commands = w->CurrentMat()->CommandCount();
        w->GetOpenFileName = [&](const QString &) { return bad; };
        // Answers are used in order: first the "has changed" question, then the error box.
        UiScript::QueueAnswer(mrNo); // "has changed": do not save
        UiScript::QueueAnswer(mrOk); // the error box
        w->Open1Click();
        const QStringList errors = ErrorTexts();
        QCOMPARE(errors.size(), 1);
        if (cut < 0) {
            QCOMPARE(errors[0].section(QLatin1Char('\n'), 0, 0), rsNotAValidFile);
            QVERIFY2(errors[0].endsWith(QDir::toNativeSeparators(bad)), qPrintable(errors[0]));
        }
        // Everything noted before the open is unchanged: mats, file name, state, title and command
        // count.
        QCOMPARE(Ids(), ids);
        QCOMPARE(w->WorkFileName, good);
        QCOMPARE(w->FileState, uint8_t(3));
        QCOMPARE(w->windowTitle(), title);
        QCOMPARE(w->CurrentMat()->CommandCount(), commands);
        QCOMPARE(w->MouseMode, 0);
    }

    // The "has changed" question of New, Open and Re-open: only a save that
    // happened lets them go on; a cancelled or failed one keeps the work.
    void changedWorkQuestion_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("save"); // "cancel", "fail", "ok" or "-" (none)
        QTest::addColumn<bool>("goesOn");
        // Five rows for each of the three commands, fifteen in all.
        for (const char *command : {"New", "Open", "Re-open"}) {
            const QString c = QString::fromLatin1(command);
            // The lambda returns the new row so the data columns can be streamed straight after
            // its name.
            auto row = [&](const char *what) -> QTestData & {
                return QTest::newRow(qPrintable(c + QLatin1String(what)));
            };
            row(", Yes, Save as cancelled") << c << mrYes << "cancel" << false;
            row(", Yes, save fails") << c << mrYes << "fail" << false;
            row(", Yes, saved") << c << mrYes << "ok" << true;
            row(", No") << c << mrNo << "-" << true;
            row(", Cancel") << c << mrCancel << "-" << false;
        }
    }
    void changedWorkQuestion()
    {
        QFETCH(QString, command);
        QFETCH(int, answer);
        QFETCH(QString, save);
        QFETCH(bool, goesOn);
        TProgramFolder folder;
        auto w = MakeWindow(folder);
        const QString other = folder.Path() + QStringLiteral("other.kv4");
        const QString sub = folder.Path() + QStringLiteral("class/");
        const QString named = sub + QStringLiteral("work.kv4");
        QVERIFY(QDir().mkpath(sub));
        // Another work file to open, with no commands.
        w->GetSaveFileName = [&](const QString &) { return other; };
        // An empty work file is saved first. It is the file Open returns and the recent-file entry
        // Re-open uses.
        QVERIFY(w->SaveAs1Click());
        if (save == QStringLiteral("fail")) {
            // Named work whose folder has gone: saving it fails.
            w->GetSaveFileName = [&](const QString &) { return named; };
            QVERIFY(w->SaveAs1Click());
            AddCommand(*w, ccTurnLeft);
            QVERIFY(QDir(sub).removeRecursively());
        } else {
            // The name and state are cleared so the work counts as new. Adding a command makes it
            // state 1, and Yes leads to Save as.
            w->WorkFileName.clear();
            w->FileState = 0;
            AddCommand(*w, ccTurnLeft);
        }
        const uint8_t state = w->FileState;
        const QString name = w->WorkFileName;
        const QString title = w->windowTitle();
        const QString saved = folder.Path() + QStringLiteral("saved.kv4");
        bool saveShown = false, openShown = false;
        w->GetSaveFileName = [&](const QString &) {
            saveShown = true;
            return save == QStringLiteral("ok") ? saved : QString();
        };
        w->GetOpenFileName = [&](const QString &) {
            openShown = true;
            return other;
        };
        UiScript::QueueAnswer(answer);
        // The failing save raises one error box. It needs its own answer after the question's.
        if (save == QStringLiteral("fail"))
            UiScript::QueueAnswer(mrOk); // the error box
        if (command == QStringLiteral("Re-open")) {
            QAction *recent = nullptr;
            // The recent-file item is found by the end of its text, which holds the native path.
            for (QAction *a : w->ReOpen1->actions())
                if (a->text().endsWith(QDir::toNativeSeparators(other)))
                    recent = a;
            QVERIFY(recent);
            recent->trigger();
        } else {
            (command == QStringLiteral("New") ? w->FileNew1 : w->Open1)->trigger();
        }
        // The question starts with the work's name, which is empty for new work.
        QCOMPARE(UiScript::Messages()[0].Text, name + rsHasChangedDoYouWantToSaveTheChanges);
        QCOMPARE(saveShown, save == QStringLiteral("cancel") || save == QStringLiteral("ok"));
        if (save == QStringLiteral("fail"))
            QCOMPARE(ErrorTexts().size(), 1);
        if (save == QStringLiteral("ok"))
            QVERIFY(QFileInfo::exists(saved));
        if (command == QStringLiteral("Open"))
            QCOMPARE(openShown, goesOn);
        if (goesOn) {
            // The opened file has no commands. New leaves the work unnamed, while Open and Re-open
            // name it after the file.
            QCOMPARE(w->CurrentMat()->CommandCount(), 0);
            QCOMPARE(w->WorkFileName, command == QStringLiteral("New") ? QString() : other);
        } else {
            // The work is there as it was, still to be saved.
            QCOMPARE(w->CurrentMat()->CommandCount(), 1);
            QCOMPARE(w->FileState, state);
            QCOMPARE(w->WorkFileName, name);
            QCOMPARE(w->windowTitle(), title);
            QVERIFY(w->FileSaveBtn->isEnabled());
        }
        QCOMPARE(w->MouseMode, 0);
    }

    void mergeByKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("copies");
        QTest::newRow("kind 0: added again") << 0 << 2;
        QTest::newRow("kind 1: skipped") << 1 << 1;
        QTest::newRow("kind 2: added again") << 2 << 2;
        QTest::newRow("kind 3: skipped") << 3 << 1;
    }
    void mergeByKind()
    {
        QFETCH(int, kind);
        QFETCH(int, copies);
        TProgramFolder folder;
        const QString path = folder.Path() + QStringLiteral("merge.kv4");
        TMatList mats;
        // The work file holds a mat with the same id as the shipped extra mat 4028, with the row's
        // kind.
        mats.push_back(Mat(4028, TMatKind(kind), 4, 3, QStringLiteral("Mine")));
        WriteWorkFileToFile(path, mats, 4028, true, nullptr);
        auto w = MakeWindow(folder);
        w->OpenWorkFile(path);
        // Per the rows, kinds 0 and 2 add a second 4028 while kinds 1 and 3 keep one. In both
        // cases the work file's mat comes first.
        QCOMPARE(int(Ids().count(4028)), copies);
        QCOMPARE(Ids().first(), 4028);
        QCOMPARE(int(Ids().count(1001)), 1);
        // Kinds 1 and 2 of the work file are listed with the extra mats.
        const bool listed = kind == 1 || kind == 2;
        QCOMPARE(w->UserListbox->findItems(QStringLiteral("Mine"), Qt::MatchExactly).size(), listed ? 1 : 0);
    }

    void unknownCommandsFromAFile()
    {
        TProgramFolder folder;
        const QString path = folder.Path() + QStringLiteral("codes.kv4");
        TMatList mats;
        mats.push_back(Mat(30, mkBuiltIn, 3, 3, QStringLiteral("Zoo")));
        // Four codes are written. As largeWorkFileOpensCompactly keeps every code from 0 to 4, the
        // two dropped here are 200 and 5.
        for (int c : {0, 200, 2, 5})
            mats.back()->Commands.push_back(std::make_unique<TKVCommand>(TCommandCode(c)));
        WriteWorkFileToFile(path, mats, 30, true, nullptr);
        auto w = MakeWindow(folder);
        w->OpenWorkFile(path);
        QCOMPARE(w->CurrentMat()->CommandCount(), 2);
        QCOMPARE(w->Listbox->count(), 2);
        for (int i = 0; i < w->Listbox->count(); ++i)
            QVERIFY(!w->Listbox->Text(i).isEmpty());
    }

    // The disk is full: Save says so, naming the file and the reason, the
    // file on the disk is the one saved before, and the work stays changed.
    void fullDiskSaveKeepsWorkChanged()
    {
        TProgramFolder folder;
        const QString path = folder.Path() + QStringLiteral("full.kv4");
        auto w = MakeWindow(folder);
        w->SelectMat(12);
        w->GetSaveFileName = [&](const QString &) { return path; };
        QVERIFY(w->SaveAs1Click());
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray previous = f.readAll();
        f.close();
        // 2000 commands add far more than the 100 bytes of room allowed below.
        for (int i = 0; i < 2000; ++i)
            AddCommand(*w, ccMoveForward);
        QCOMPARE(w->FileState, uint8_t(3));
        QVERIFY(w->windowTitle().contains(QStringLiteral("*full.kv4")));
        UiScript::QueueAnswer(mrOk);
        bool saved = true;
        {
            // The size limit applies while this block runs. The save inside it hits the limit and
            // fails.
            TFileSizeLimit limit(previous.size() + 100);
            QVERIFY(limit.Active());
            saved = w->Save1Click();
        }
        QVERIFY(!saved);
        QCOMPARE(UiScript::Messages().size(), 1);
        const QString text = UiScript::Messages()[0].Text;
        // The message must name the file and include the system's text for EFBIG, the error for a
        // file grown past the size limit.
        QVERIFY2(text.contains(QStringLiteral("full.kv4")) && text.contains(QString::fromLocal8Bit(strerror(EFBIG))),
                 qPrintable(text));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The file on the disk still holds exactly the bytes of the earlier save.
        QCOMPARE(f.readAll(), previous);
        f.close();
        QCOMPARE(w->FileState, uint8_t(3));
        QVERIFY(w->windowTitle().contains(QStringLiteral("*full.kv4")));
        QVERIFY(w->FileSaveBtn->isEnabled());
        // With room again, the same save works.
        QVERIFY(w->Save1Click());
        // The file is read back independently of the window to count the saved commands.
        QCOMPARE(ReadWorkFileFromFile(path, nullptr).Mats.front()->CommandCount(), 2000);
    }

    // Commands take about a byte each in memory as in the file: a work file
    // of two million commands opens in a few tens of megabytes.
    void largeWorkFileOpensCompactly()
    {
        TProgramFolder folder;
        const QString path = folder.Path() + QStringLiteral("large.kv4");
        constexpr int commands = 2'000'000;
        {
            TMatList mats;
            mats.push_back(Mat(30, mkBuiltIn, 3, 3, QStringLiteral("Zoo")));
            for (int i = 0; i < commands; ++i)
                mats.back()->Commands.push_back(std::make_unique<TKVCommand>(TCommandCode(i % 5)));
            WriteWorkFileToFile(path, mats, 30, true, nullptr);
        }
        // The file is larger than the command count, so on the disk a command takes at least a
        // byte.
        QVERIFY(QFileInfo(path).size() > commands);
        auto w = MakeWindow(folder);
        // malloc_trim gives back freed memory first. The change in uordblks, bytes in use by
        // malloc, then measures just the open.
        malloc_trim(0);
        const size_t before = mallinfo2().uordblks;
        w->OpenWorkFile(path);
        const size_t after = mallinfo2().uordblks;
        QCOMPARE(w->CurrentMat()->CommandCount(), commands);
#if defined(__SANITIZE_ADDRESS__)
        Q_UNUSED(before);
        Q_UNUSED(after);
        QSKIP("the sanitizer's allocator is not counted by mallinfo2");
#endif
        // Counted as zero if use shrank. The 50 MB bound allows at most 25 bytes a command for
        // 2,000,000 commands.
        const double grown = double(after > before ? after - before : 0) / (1024 * 1024);
        qInfo("opening took %.1f MB", grown);
        // The mats hold a byte a command and the list box a few bytes a
        // line (no object a line).
        QVERIFY2(grown < 50, qPrintable(QStringLiteral("opening took %1 MB").arg(grown)));
    }

    void fileNewKeepsMats()
    {
        TProgramFolder folder;
        auto w = MakeWindow(folder);
        w->SelectMat(12);
        // The same mat object survives New, so the pointer is read again afterwards.
        TKVMat *farm = w->CurrentMat();
        farm->ActivityIndex = 0;
        AddCommand(*w, ccMoveForward);
        farm->GetActivity(0)->Done = true;
        UiScript::QueueAnswer(mrNo);
        w->FileNew1Click();
        QCOMPARE(Ids(), (QList<int32_t>{12, 30, 4028, 1001}));
        // New keeps all mats but resets each one's work: no current activity, no commands in any
        // activity, nothing done, no scene objects.
        QCOMPARE(farm->ActivityIndex, -1);
        QCOMPARE(farm->ActivityCount(), 2);
        QCOMPARE(farm->GetActivity(0)->Commands.size(), size_t(0));
        QVERIFY(!farm->GetActivity(0)->Done);
        QCOMPARE(farm->SceneObjectCount(), 0);
        QCOMPARE(w->Listbox->count(), 0);
        QCOMPARE(w->FileState, uint8_t(0));
    }

    // ---------------------------------------------------------------- pages

    void indexLinks_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<int>("mat");
        QTest::addColumn<QString>("page");
        // Only a "!" followed by a number that names a mat selects it. Text, unknown ids and web
        // addresses leave mat 4028 selected. A plain page link loads that page.
        QTest::newRow("images/!12") << "images/!12" << 12 << "Mats";
        QTest::newRow("!abc") << "!abc" << 4028 << "Mats";
        QTest::newRow("!99 (no such mat)") << "!99" << 4028 << "Mats";
        QTest::newRow("another page") << "other.html" << 4028 << "Other";
        QTest::newRow("a web address") << "https://www.example.org/!12x" << 4028 << "Mats";
    }
    void indexLinks()
    {
        QFETCH(QString, link);
        QFETCH(int, mat);
        QFETCH(QString, page);
        TProgramFolder folder;
        auto w = MakeWindow(folder);
        // A selected row in the user list box is cleared by every link click, selecting or not.
        w->UserListbox->setCurrentRow(0);
        QVERIFY(!w->UserListbox->selectedItems().isEmpty());
        emit w->IndexEWB->anchorClicked(QUrl(link));
        QCOMPARE(w->CurrentMatId, mat);
        QCOMPARE(w->IndexEWB->LocationName(), page);
        QVERIFY(w->UserListbox->selectedItems().isEmpty());
    }

    void tabButtons()
    {
        TProgramFolder folder;
        auto w = MakeWindow(folder);
        const int loads = w->IndexEWB->NavigationCount();
        w->btnMats->trigger();
        // Pressing the tab that already shows loads nothing again.
        w->btnMats->trigger();
        QCOMPARE(w->IndexEWB->NavigationCount(), loads);
        w->btnMaps->trigger();
        QCOMPARE(w->IndexTab, 1);
        QCOMPARE(w->IndexEWB->PageSource(), QStringLiteral("<html><body>maps</body></html>"));
        w->btnMats->trigger();
        // Two loads: the maps page, then the mats page again.
        QCOMPARE(w->IndexEWB->NavigationCount(), loads + 2);
        w->btnExtraMats->trigger();
        // The extra mats tab is index 3. It shows the user list box in place of the index page.
        QCOMPARE(w->IndexTab, 3);
        QVERIFY(w->UserListbox->isVisibleTo(w.get()));
        QVERIFY(!w->IndexPanel->isVisibleTo(w.get()));
        // Pictures off while the extra mats show: no page, plain names.
        const int before = w->IndexEWB->NavigationCount();
        // Turning pictures off while the extra mats show loads no page and gives the rows a plain
        // height of 20.
        w->ShowIndexPics->trigger();
        QCOMPARE(w->IndexEWB->NavigationCount(), before);
        QCOMPARE(w->UserListbox->item(0)->sizeHint().height(), 20);
        w->btn3DObjects->trigger();
        QVERIFY(w->LibListBox->isVisibleTo(w.get()));
        QVERIFY(w->LibCombo->isVisibleTo(w.get()));
        w->btnMats->trigger();
        // With pictures off, the mats tab loads the other index page file.
        QVERIFY(w->IndexPage.endsWith(QStringLiteral("index-np.html")));
    }

    // Activity text from a mat list cannot make the panel read a device, a
    // pipe or a file from elsewhere: its pictures of the program still show.
    void activityTextReadsOnlyTheProgramsFiles()
    {
        TProgramFolder folder;
        QTemporaryDir elsewhere;
        QImage red(8, 8, QImage::Format_RGB32);
        red.fill(Qt::red);
        QVERIFY(red.save(elsewhere.filePath(QStringLiteral("red.png"))));
        // The same picture is placed outside and inside the program's HTML folder. Only the inside
        // one may load.
        QVERIFY(red.save(folder.Path() + QStringLiteral("HTML/own.png")));
        WriteText(elsewhere.filePath(QStringLiteral("secret.txt")), QStringLiteral("secret words"));
        const QString pipe = folder.Path() + QStringLiteral("HTML/pipe.png");
        // The pipe is inside the HTML folder, so it is refused for being no regular file, not for
        // where it is.
        QCOMPARE(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        auto w = MakeWindow(folder);
        w->SelectMat(12);
        // Activity 0's text points pictures at a device, the pipe, a picture outside and a picture
        // of the program, plus a link to an outside text file.
        w->CurrentMat()->GetActivity(0)->SetText(
            QStringLiteral("<img src=\"/dev/zero\"><img src=\"pipe.png\"><img src=\"%1\"><img src=\"own.png\">"
                           "<a href=\"%2\">see</a>")
                .arg(QUrl::fromLocalFile(elsewhere.filePath(QStringLiteral("red.png"))).toString(),
                     QUrl::fromLocalFile(elsewhere.filePath(QStringLiteral("secret.txt"))).toString()));
        w->NextActClick();
        QCOMPARE(w->InfoEWB->LocationName(), QStringLiteral("activity"));
        QTextDocument *doc = w->InfoEWB->document();
        // A refused picture is the missing picture, never nothing (the
        // document would then load the address itself).
        const auto loaded = [doc](const QString &src) {
            // A resource counts as loaded only if it is a pixmap or an image that is neither null
            // nor the view's missing-picture image.
            const QVariant r = doc->resource(QTextDocument::ImageResource, QUrl(src));
            const QImage img = r.userType() == QMetaType::QPixmap ? r.value<QPixmap>().toImage()
                             : r.userType() == QMetaType::QImage  ? r.value<QImage>()
                                                                  : QImage();
            return !img.isNull() && img != THtmlView::MissingPicture();
        };
        QVERIFY(loaded(QStringLiteral("own.png")));
        QVERIFY(!loaded(QStringLiteral("/dev/zero")));
        QVERIFY(!loaded(QStringLiteral("pipe.png")));
        QVERIFY(!loaded(QUrl::fromLocalFile(elsewhere.filePath(QStringLiteral("red.png"))).toString()));
        const int pages = w->InfoEWB->NavigationCount();
        // Clicking a link to an outside file loads no page and does not show its text.
        emit w->InfoEWB->anchorClicked(QUrl::fromLocalFile(elsewhere.filePath(QStringLiteral("secret.txt"))));
        QCOMPARE(w->InfoEWB->NavigationCount(), pages);
        QVERIFY(!w->InfoEWB->toPlainText().contains(QStringLiteral("secret words")));
    }

    void activityText()
    {
        TProgramFolder folder;
        auto w = MakeWindow(folder);
        w->SelectMat(12);
        QCOMPARE(w->InfoEWB->LocationName(), QStringLiteral("Information"));
        // The first step into activities selects activity 0 and fills its text into the content
        // element of the activity page.
        w->NextActClick();
        QCOMPARE(w->CurrentMat()->ActivityIndex, 0);
        QCOMPARE(w->InfoEWB->LocationName(), QStringLiteral("activity"));
        QVERIFY(w->InfoEWB->PageSource().contains(
            QStringLiteral("<div id=\"content\">Visit the <b>red</b> cross</div>")));
        QVERIFY(w->InfoEWB->toPlainText().contains(QStringLiteral("Visit the red cross")));
        // Plain text gets its line breaks.
        emit w->InfoEWB->anchorClicked(QUrl(QStringLiteral("go")));
        QCOMPARE(w->CurrentMat()->ActivityIndex, 1);
        QVERIFY(w->InfoEWB->PageSource().contains(QStringLiteral("Line one<br />Line two")));
        // A page with another title gets nothing.
        WriteText(folder.Path() + QStringLiteral("HTML/activity.html"),
                  QStringLiteral("<html><head><title>Task</title></head><body><p id=\"content\">x</p></body></html>"));
        // The activity page is loaded again, so the new file on the disk is read.
        w->LoadActivityScene(w->CurrentMat());
        QVERIFY(w->InfoEWB->PageSource().contains(QStringLiteral("<p id=\"content\">x</p>")));
    }

    void elementFill_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("expected");
        // The id may be quoted with double or single quotes. The whole inner part is replaced,
        // nested elements included, and what follows the element stays.
        QTest::newRow("div") << "<div id=\"content\">old</div>" << "<div id=\"content\">NEW</div>";
        QTest::newRow("single quotes") << "<p class=a id='content'>old</p>" << "<p class=a id='content'>NEW</p>";
        QTest::newRow("nested") << "<div id=\"content\"><div>a</div>b</div><div>c</div>"
                                << "<div id=\"content\">NEW</div><div>c</div>";
        // Only an exact id matches: "contents" is left alone and the span after it is filled.
        // Without a match the page is unchanged.
        QTest::newRow("other ids untouched") << "<div id=\"contents\">x</div><span id=\"content\"></span>"
                                             << "<div id=\"contents\">x</div><span id=\"content\">NEW</span>";
        QTest::newRow("no element") << "<div id=\"other\">x</div>" << "<div id=\"other\">x</div>";
    }
    void elementFill()
    {
        QFETCH(QString, page);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        WriteText(dir.filePath(QStringLiteral("p.html")), page);
        THtmlView view;
        // Navigate reads the local file, and PageSource then returns its text with the replacement
        // made.
        QVERIFY(view.Navigate(dir.filePath(QStringLiteral("p.html"))));
        view.SetElementInnerHtml(QStringLiteral("content"), QStringLiteral("NEW"));
        QCOMPARE(view.PageSource(), expected);
    }

    void whatsNew()
    {
        TProgramFolder folder;
        TWhatsNewFrm dlg(folder.Path());
        // Without a [wndialog] section the dialog is 700 by 600.
        QCOMPARE(dlg.size(), QSize(700, 600));
        QList<QUrl> opened;
        // The hook collects the addresses the dialog would hand to the system.
        dlg.OpenExternal = [&](const QUrl &u) { opened << u; };
        const QUrl page = dlg.EWB->LocationUrl();
        QVERIFY(page.toLocalFile().endsWith(QStringLiteral("whatsnew.html")));
        // Only the web link is handed out. File, mail and relative links do nothing, and the
        // dialog stays on its own page.
        for (const char *link : {"https://www.example.org/new", "file:///etc/passwd", "mailto:a@b", "other.html"})
            emit dlg.EWB->anchorClicked(QUrl(QLatin1String(link)));
        QCOMPARE(opened, QList<QUrl>{QUrl(QStringLiteral("https://www.example.org/new"))});
        QCOMPARE(dlg.EWB->LocationUrl(), page);
        // The size from the settings file.
        TProgramFolder sized(QStringLiteral("[wndialog]\nwidth=500\nheight=400\n"), true);
        TWhatsNewFrm dlg2(sized.Path());
        QCOMPARE(dlg2.size(), QSize(500, 400));
    }

    void whatsNewTimer()
    {
        TProgramFolder folder;
        auto w = MakeWindow(folder);
        // With showinfo set, showing the window marks the dialog as pending and starts the timer
        // at 100 ms.
        w->showinfo = true;
        // The callback ticks the dialog's "no show" box before closing it, which clears showinfo.
        UiScript::QueueDialog([](QDialog *d) {
            d->findChild<QCheckBox *>(QStringLiteral("chkNoShow"))->setChecked(true);
            return 1;
        });
        w->show();
        QVERIFY(w->WhatsNewPending);
        QCOMPARE(w->Timer1->interval(), 100);
        QTRY_VERIFY(!w->WhatsNewPending);
        QCOMPARE(UiScript::Dialogs(), QStringList{QStringLiteral("TWhatsNewFrm")});
        QVERIFY(!w->showinfo);
        // Once the dialog has been shown, the timer goes on with a 1500 ms interval.
        QCOMPARE(w->Timer1->interval(), 1500);
        UiScript::QueueAnswer(mrYes);
        w->close();
    }
};

// QTEST_MAIN makes the program's main, creating the application object and running every slot of
// TestKivoMain.
QTEST_MAIN(TestKivoMain)
#include "tst_gl_kivomain.moc"
