// The editor's main window: its modes from "Kivo.ini", the button states
// and caption, the stored settings, the close question, the start-up
// prompt, the keys and help, the appearance menu and the window's look.

#include "tests/support/TextContrast.h"
#include "tests/support/EventsDrained.h"
#include "tests/support/WindowFocus.h"
#include "tests/support/ClosingChecks.h"
#include "tests/support/EditorTestFolder.h"
#include "tests/support/FileSizeLimit.h"

#include "platform/help/kivo_help.h"
#include "common/strings/kv_StrConstants.h"
#include "platform/scene/kivo_scene.h"
#include "platform/scene/kivo_viewer.h"
#include "platform/system/kivo_settings.h"
#include "editor/uIntro.h"
#include "editor/uKVEditMain.h"
#include "platform/ui/kivo_ui.h"

#include <QAction>
#include <QCheckBox>
#include <QDockWidget>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QGuiApplication>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QtEndian>
#include <QtTest>

using namespace et;

namespace {

// Settings group that Stored and Store prefix to every name with a slash, so "Skin" is kept under
// kKey + "/Skin"; every settings check in these tests goes through this group.
const QString kKey = SettingsGroup(rsSoftwareVornellKivo4EnglishEditor);

// Reads one value from the user settings; a name never stored gives an invalid QVariant, which
// toInt turns into 0 and toString into an empty string.
QVariant Stored(const QString &name)
{
    return OpenUserSettings()->value(kKey + QLatin1Char('/') + name);
}

// Writes one value and syncs at once, so the value is flushed to the settings store before the
// window built next in the test reads it.
void Store(const QString &name, const QVariant &value)
{
    auto s = OpenUserSettings();
    s->setValue(kKey + QLatin1Char('/') + name, value);
    s->sync();
}

// The four little-endian numbers of a stored position, read independently.
QList<int> PositionNumbers(const QByteArray &b)
{
    // One 32-bit number is read for each full group of four bytes and a trailing partial group is
    // dropped: 16 bytes give four numbers, 14 bytes give three.
    QList<int> out;
    for (int i = 0; i + 4 <= b.size(); i += 4)
        out << qFromLittleEndian<qint32>(b.constData() + i);
    return out;
}

// Packs left, top, right and bottom as four little-endian 32-bit numbers in 16 bytes, the layout
// PositionNumbers reads back; right and bottom are edges, not sizes, so an 800 x 600 window at
// 100,50 is PositionBytes(100, 50, 900, 650).
QByteArray PositionBytes(int l, int t, int r, int b)
{
    QByteArray out(16, '\0');
    qToLittleEndian<qint32>(l, out.data());
    qToLittleEndian<qint32>(t, out.data() + 4);
    qToLittleEndian<qint32>(r, out.data() + 8);
    qToLittleEndian<qint32>(b, out.data() + 12);
    return out;
}

// Builds the main window on the test folder's path; the settings tests read the stored values only
// after this pointer has left its scope and destroyed the window.
std::unique_ptr<TKVEditFrm> MakeWindow(const TEditorFolder &folder)
{
    return std::make_unique<TKVEditFrm>(folder.Path());
}

} // namespace

// Qt Test case for the editor's main window; each private slot is a test, and a slot named with
// "_data" supplies the rows of the test with the same name.
class TestEditor : public QObject {
    Q_OBJECT
private slots:
    // Turns on UiScript once, so message boxes and dialogs take the answers queued with
    // QueueAnswer, QueueBox and QueueDialog and record what they showed.
    void initTestCase() { UiScript::Enable(); }
    // Runs before every test: drops queued answers and recorded messages, clears the user settings
    // so no skin, position or showinfo carries over, and removes any help hook left by an earlier
    // test.
    void init()
    {
        UiScript::Reset();
        OpenUserSettings()->clear();
        THelpRouter::Instance().OnShow = nullptr;
    }
    // Fails the test if a queued answer was never used, which catches a question the window was
    // expected to ask but did not.
    void cleanup() { QCOMPARE(UiScript::Pending(), 0); }

    // Rows for the mode read from Kivo.ini: "7" clamps to mode 2, "-3" to mode 1, and "abc" counts
    // as 0, like a missing key; dock is the least width of the mats panel, which in mode 0 must
    // also stay below 320.
    void modeTable_data()
    {
        QTest::addColumn<QString>("showMenu"); // null: no "showmenu" key
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("file"); // 0 common extra mats, 1 default.kvm, 2 KV4ExtraMats_en.kvm
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<int>("dock");
        QTest::newRow("missing") << QString() << 0 << 0 << true << 250;
        QTest::newRow("0") << QStringLiteral("0") << 0 << 0 << true << 250;
        QTest::newRow("1") << QStringLiteral("1") << 1 << 1 << false << 320;
        QTest::newRow("-3") << QStringLiteral("-3") << 1 << 1 << false << 320;
        QTest::newRow("2") << QStringLiteral("2") << 2 << 2 << false << 320;
        QTest::newRow("7") << QStringLiteral("7") << 2 << 2 << false << 320;
        QTest::newRow("abc") << QStringLiteral("abc") << 0 << 0 << true << 250;
    }
    void modeTable()
    {
        QFETCH(QString, showMenu);
        QFETCH(int, mode);
        QFETCH(int, file);
        QFETCH(bool, hidden);
        QFETCH(int, dock);
        Store(QStringLiteral("showinfo"), 1); // no start-up prompt
        TEditorFolder folder(showMenu);
        // The user's own mat: its picture in the common folder's "mats".
        TMatList mine = List({{1000, "Mine"}});
        // Marked common so that it belongs in the common list, the file mode 0 opens.
        mine[0]->Kind = mkCommon;
        WriteMatListFile(folder.CommonList(), mine);
        // The picture is filed by the mat's id, 1000, under the common folder's "mats"; yellow is
        // light enough that the centre-of-view check below, lightness above 60, can see it.
        QDir().mkpath(folder.CommonPath() + QStringLiteral("mats"));
        QImage picture(80, 80, QImage::Format_RGB32);
        picture.fill(Qt::yellow);
        picture.save(folder.CommonPath() + QStringLiteral("mats/mat1000.png"));
        auto w = MakeWindow(folder);
        QCOMPARE(int(w->EditorMode), mode);
        // file picks the expected list: 0 the common list, 1 default.kvm, 2 the extra list;
        // canonical paths make two spellings of the same file compare equal.
        const QString want = file == 0 ? folder.CommonList() : file == 1 ? folder.DefaultList() : folder.ExtraList();
        QCOMPARE(QFileInfo(w->MatFileName).canonicalFilePath(), QFileInfo(want).canonicalFilePath());
        QCOMPARE(w->windowTitle(), QStringLiteral("Kivo mat editor - ") + w->MatFileName);
        // Every one of these file and mat actions is hidden in mode 0 and shown in modes 1 and 2.
        for (QAction *a : {w->Openfile1, w->Save1, w->Saveas1, w->sep1, w->ImportMat, w->MatID, w->MatIDLabelAction,
                           w->btnCopyViewSettings, w->btnApplyToCurrent, w->btnApplyToAll, w->btnChangeImageFile,
                           w->NewVornellMat})
            QVERIFY2(a->isVisible() == !hidden, qPrintable(a->objectName()));
        // Open loses its shortcut exactly when it is hidden, so a hidden Open cannot be reached by
        // key either.
        QCOMPARE(w->Openfile1->shortcut().isEmpty(), hidden);
        // The toolbar's Save stays in every mode.
        QVERIFY(w->SaveBtn->isVisible());
        // The panel width is checked only once the window is shown and exposed, after layout has
        // run.
        w->show();
        QVERIFY(kt::WaitExposed(w.get()));
        QCOMPARE(w->MatDP->width() >= dock, true);
        // In mode 0 the panel must also stay narrower than the 320 given in the other modes.
        if (dock == 250)
            QVERIFY(w->MatDP->width() < 320);
        // The list's mats are shown, the first selected.
        QCOMPARE(w->TopicListbox->count(), file == 0 ? 1 : file == 1 ? 3 : 2);
        // Mat counts by file: the common list holds only the one mat written above, default.kvm
        // three and the extra list two; the first row starts selected.
        QCOMPARE(w->TopicListbox->currentRow(), 0);
        // More than one library entry shows the mat picture was cut into squares; the frame check
        // after it polls because the view draws on later events.
        QVERIFY(w->MatLib->Count() > 1); // the picture was cut into squares
        // The board is drawn: the middle of the view shows the mat's picture.
        QTRY_VERIFY(w->GLViewer->grabFramebuffer().pixelColor(w->GLViewer->width() / 2,
                                                             w->GLViewer->height() / 2)
                        .lightness() > 60);
        // The view's context was made while the window was built.
        QVERIFY(w->GLViewer->ContextMadeAhead());
        // Ctrl+S saves the current file in every mode, its menu item
        // hidden or not.
        (*MatList)[0]->Name = QStringLiteral("Saved by key");
        w->MarkModified();
        w->activateWindow();
        // Shortcuts with window context only fire in the active window, so the key click needs the
        // window active first.
        QVERIFY(ActivateTestWindow(w.get()));
        w->TopicListbox->setFocus();
        QTest::keyClick(w->TopicListbox, Qt::Key_S, Qt::ControlModifier);
        QVERIFY(!w->Modified);
        QVERIFY(!w->windowTitle().contains(QLatin1Char('*')));
        QCOMPARE(Names(ReadMatListFile(want, QString())).first(), QStringLiteral("Saved by key"));
        // Closing asks "Close program"; Yes lets close() return true.
        UiScript::QueueAnswer(mrYes);    // "Close program"
        QVERIFY(w->close());
    }

    // Rows: activity 0 is the "none" row, so home is wanted only with a mat selected, no real
    // activity chosen and a mat other than id 13; up is off at the first row and down at the last.
    void buttonStates_data()
    {
        QTest::addColumn<int>("row");      // selected mat row, -1 none
        QTest::addColumn<int>("activity"); // selected activity row, -1 none
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("home");
        QTest::addColumn<bool>("up");
        QTest::addColumn<bool>("down");
        // Mats: 12 Farm, 13 Shapes, 30 Zoo (id 13 never gets a home square).
        QTest::newRow("none") << -1 << -1 << false << false << false << false;
        QTest::newRow("first") << 0 << -1 << true << true << false << true;
        QTest::newRow("first, row none") << 0 << 0 << true << true << false << true;
        QTest::newRow("first, an activity") << 0 << 1 << true << false << false << true;
        QTest::newRow("id 13") << 1 << -1 << true << false << true << true;
        QTest::newRow("last") << 2 << 0 << true << true << true << false;
    }
    void buttonStates()
    {
        QFETCH(int, row);
        QFETCH(int, activity);
        QFETCH(bool, selected);
        QFETCH(bool, home);
        QFETCH(bool, up);
        QFETCH(bool, down);
        TEditorFolder folder(QStringLiteral("1"));
        auto w = MakeWindow(folder);
        // Every mat has two activities: the activity list shows "none" and two rows.
        for (const auto &m : *MatList)
            for (int i = 0; i < 2; ++i)
                m->AddActivity(std::make_unique<TActivity>());
        // -1 leaves no mat selected at all, unlike row 0, which selects Farm.
        if (row < 0)
            w->TopicListbox->clearSelection();
        else
            w->TopicListbox->setCurrentRow(row);
        // An activity row of -1 leaves the activity list with nothing selected.
        w->ActivityLB->setCurrentRow(activity);
        w->UpdateButtons();
        // Reads the enabled state UpdateButtons recorded in the kWantedEnabled property rather
        // than isEnabled.
        auto wanted = [](QAction *a) { return a->property(TKVEditFrm::kWantedEnabled).toBool(); };
        for (QAction *a : {w->TopicGrid, w->ViewDefaults1, w->NewAct1, w->DeleteMat2, w->DeleteMatBtn, w->RenameBtn})
            QVERIFY2(wanted(a) == selected, qPrintable(a->objectName()));
        // Row "first, an activity" shows one chosen activity turns home off even for Farm, and row
        // "id 13" shows Shapes never has it.
        QCOMPARE(wanted(w->TopicHome), home);
        QCOMPARE(w->matMoveUpBtn->isEnabled(), up);
        QCOMPARE(w->matMoveDnBtn->isEnabled(), down);
        QCOMPARE(w->DeleteMatBtn->isEnabled(), selected);
        // The toolbar Save stays off until there is a change while the menu's Save is always
        // enabled; MarkModified turns the toolbar one on.
        QVERIFY(!w->SaveBtn->isEnabled());
        QVERIFY(w->Save1->isEnabled());
        w->MarkModified();
        QVERIFY(w->SaveBtn->isEnabled());
    }

    void reorderAndDeleteMarkTheFile()
    {
        TEditorFolder folder(QStringLiteral("1"));
        auto w = MakeWindow(folder);
        // Moving Farm down swaps it with Shapes; the selection follows Farm to row 1 and the
        // caption gains its unsaved mark.
        w->TopicListbox->setCurrentRow(0);
        w->matMoveDnBtn->trigger();
        QCOMPARE(Names(*MatList), (QStringList{QStringLiteral("Shapes"), QStringLiteral("Farm"), QStringLiteral("Zoo")}));
        QCOMPARE(w->TopicListbox->currentRow(), 1);
        QCOMPARE(w->TopicListbox->item(1)->text(), QStringLiteral("Farm"));
        QVERIFY(w->Modified);
        QVERIFY(w->windowTitle().endsWith(QStringLiteral(" - *") + w->MatFileName));
        // Deleting asks first; with No all three mats stay, with Yes Farm goes and the selection
        // falls to row 0, now Shapes.
        UiScript::QueueAnswer(mrNo); // "Delete mat": No keeps it
        w->DeleteMatBtn->trigger();
        QCOMPARE(MatList->size(), size_t(3));
        UiScript::QueueAnswer(mrYes);
        w->DeleteMatBtn->trigger();
        QCOMPARE(Names(*MatList), (QStringList{QStringLiteral("Shapes"), QStringLiteral("Zoo")}));
        QCOMPARE(w->TopicListbox->currentRow(), 0);
        // The last recorded message is the delete question itself.
        QCOMPARE(UiScript::Messages().last().Text, rsDeleteMat);
    }

    void caption()
    {
        TEditorFolder folder(QStringLiteral("1"));
        auto w = MakeWindow(folder);
        // The caption is the program name, " - " and the file; "*" before the file name marks
        // unsaved changes.
        QCOMPARE(w->windowTitle(), QStringLiteral("Kivo mat editor - ") + w->MatFileName);
        w->MarkModified();
        QCOMPARE(w->windowTitle(), QStringLiteral("Kivo mat editor - *") + w->MatFileName);
        // SaveBtnClick returns true on a successful save, which clears the mark and turns the
        // toolbar Save off again.
        QVERIFY(w->SaveBtnClick());
        QCOMPARE(w->windowTitle(), QStringLiteral("Kivo mat editor - ") + w->MatFileName);
        QVERIFY(!w->SaveBtn->isEnabled());
    }

    void settingsRoundTrip()
    {
        TEditorFolder folder(QStringLiteral("1"));
        QRect placed;
        {
            auto w = MakeWindow(folder);
            // No key: the first skin and the default bounds.
            QCOMPARE(w->SkinName, QStringLiteral("Office 2007 Blue"));
            // With nothing stored, the start-up prompt has not been turned off.
            QVERIFY(!w->ShowInfo);
            w->show();
            QVERIFY(kt::WaitExposed(w.get()));
            // Skin, prompt setting and bounds are changed here and must all be written when the
            // window is destroyed at the end of this block.
            w->SetSkin(QStringLiteral("Leopard"));
            w->ShowInfo = true;
            // QTRY waits because the window system applies the new size later; placed takes the
            // actual geometry, since the window system may shift the position.
            w->setGeometry(60, 70, 900, 650);
            QTRY_COMPARE(w->geometry().size(), QSize(900, 650));
            placed = w->geometry();
        }
        QCOMPARE(Stored(QStringLiteral("Skin")).toString(), QStringLiteral("Leopard"));
        QCOMPARE(Stored(QStringLiteral("showinfo")).toInt(), 1);
        QCOMPARE(Stored(QStringLiteral("maximised")).toInt(), 0);
        const QByteArray pos = Stored(QStringLiteral("position")).toByteArray();
        QCOMPARE(pos.size(), 16);
        // Stored right and bottom are left + width and top + height, worked out here because
        // QRect::right() is one less; at 60,70 with 900 x 650 the numbers are 60, 70, 960, 720.
        QCOMPARE(PositionNumbers(pos), (QList<int>{placed.left(), placed.top(), placed.left() + placed.width(),
                                                   placed.top() + placed.height()}));
        {
            auto w = MakeWindow(folder);
            QCOMPARE(w->SkinName, QStringLiteral("Leopard"));
            QVERIFY(w->ShowInfo);
            // The second window takes the stored bounds before it is even shown.
            QCOMPARE(w->geometry(), placed);
            w->show();
            QVERIFY(kt::WaitExposed(w.get()));
            // Maximising here must leave maximised 1 in the settings once the window is gone.
            w->setWindowState(Qt::WindowMaximized);
            QTRY_VERIFY(w->isMaximized());
        }
        QCOMPARE(Stored(QStringLiteral("maximised")).toInt(), 1);
        {
            auto w = MakeWindow(folder);
            TRectI def;
            w->GetDefaultWindowRect(def);
            // While maximised, the position written is the default window rectangle, not the
            // maximised bounds; the third window starts maximised and still reports its settings
            // as loaded.
            QCOMPARE(PositionNumbers(Stored(QStringLiteral("position")).toByteArray()),
                     (QList<int>{def.Left, def.Top, def.Right, def.Bottom}));
            QVERIFY(w->isMaximized());
            QVERIFY(w->LoadSettings());
        }
    }

    void unusablePosition_data()
    {
        QTest::addColumn<QVariant>("stored");
        // Rows a window cannot use: right equal to left gives zero width, right and bottom before
        // left and top, bounds far off every screen, 12 bytes holding only three numbers, and text
        // instead of bytes.
        QTest::newRow("empty") << QVariant(PositionBytes(100, 100, 100, 400));
        QTest::newRow("inverted") << QVariant(PositionBytes(500, 400, 100, 100));
        QTest::newRow("off every screen") << QVariant(PositionBytes(20000, 20000, 20800, 20600));
        QTest::newRow("short") << QVariant(QByteArray(12, '\1'));
        QTest::newRow("no bytes") << QVariant(QStringLiteral("0,0,800,600"));
    }
    void unusablePosition()
    {
        QFETCH(QVariant, stored);
        Store(QStringLiteral("position"), stored);
        Store(QStringLiteral("maximised"), 1);
        TEditorFolder folder(QStringLiteral("1"));
        auto w = MakeWindow(folder);
        // LoadSettings returns false and the window takes the default rectangle, even with
        // maximised 1 stored.
        QVERIFY(!w->LoadSettings());
        QVERIFY(!w->isMaximized() || !w->geometry().isEmpty());
        TRectI def;
        w->GetDefaultWindowRect(def);
        // TRectI keeps edges, so the expected QRect is built from its left, top, width and height.
        QCOMPARE(w->geometry(), QRect(def.Left, def.Top, def.Width(), def.Height()));
    }

    // A position stored on a larger screen is fitted to this one; one that
    // fits is kept as it was.
    void storedPositionFitted_data()
    {
        QTest::addColumn<QRect>("stored");
        QTest::newRow("fits") << QRect(100, 50, 800, 600);
        QTest::newRow("from a larger screen") << QRect(240, 0, 1440, 1080);
        QTest::newRow("off the right and bottom") << QRect(700, 600, 800, 600);
        QTest::newRow("off the left and top") << QRect(-300, -200, 800, 600);
    }
    void storedPositionFitted()
    {
        QFETCH(QRect, stored);
        // The primary screen's area without system bars is the space a stored position must fit
        // into.
        const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
        Store(QStringLiteral("position"),
              PositionBytes(stored.left(), stored.top(), stored.left() + stored.width(), stored.top() + stored.height()));
        Store(QStringLiteral("maximised"), 0);
        TEditorFolder folder(QStringLiteral("1"));
        auto w = MakeWindow(folder);
        const QRect placed = w->geometry();
        // A position wholly inside the work area is kept unchanged.
        if (work.contains(stored)) {
            QCOMPARE(placed, stored);
        } else {
            // Otherwise the window is moved inside, its size cut to the work area; on a 1280 x
            // 1024 area at 0,0 the "larger screen" row becomes 1280 x 1024 and moves left 240,
            // within its 400-pixel overhang on the right.
            QVERIFY2(work.contains(placed), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                           .arg(placed.x()).arg(placed.y())
                                                           .arg(placed.width()).arg(placed.height())));
            QCOMPARE(placed.width(), std::min(stored.width(), work.width()));
            QCOMPARE(placed.height(), std::min(stored.height(), work.height()));
            // Moved no further than it takes.
            const int dx = placed.left() - stored.left(), dy = placed.top() - stored.top();
            // Each move is no larger than the bigger overhang on that axis, so a window is never
            // pushed further than needed to come inside.
            QVERIFY(std::abs(dx) <= std::max(stored.right() - work.right(), work.left() - stored.left()));
            QVERIFY(std::abs(dy) <= std::max(stored.bottom() - work.bottom(), work.top() - stored.top()));
        }
        // Shown, the status bar and the library panel are on the screen.
        w->show();
        QVERIFY(kt::WaitExposed(w.get()));
        // Fitting the frame alone is not enough: the status bar and the two panels must be on
        // screen too.
        for (QWidget *part : std::initializer_list<QWidget *>{w->statusBar(), w->ThreeDP, w->TaskDP})
            QVERIFY2(work.contains(QRect(part->mapToGlobal(QPoint(0, 0)), part->size())),
                     qPrintable(part->objectName()));
        UiScript::QueueAnswer(mrYes); // "Close program"
        QVERIFY(w->close());
    }

    // A close on a full disk cannot write the settings: the user is told
    // once, naming Kivo's settings file, and the file stays as it was.
    void settingsThatCannotBeSavedAreReported_data()
    {
        QTest::addColumn<bool>("fromMenu");
        QTest::newRow("window closed") << false;
        QTest::newRow("File, Exit") << true;
    }
    void settingsThatCannotBeSavedAreReported()
    {
        QFETCH(bool, fromMenu);
        TEditorFolder folder(QStringLiteral("1"));
        {
            auto w = MakeWindow(folder);
            w->show();
            QVERIFY(kt::WaitExposed(w.get()));
            UiScript::QueueAnswer(mrYes); // "Close program"
            QVERIFY(w->close());
        }
        // The first window's ordinary close wrote a settings file with a skin in it; these bytes
        // are compared after the failed close.
        const QByteArray before = kt::SettingsFileBytes();
        QVERIFY(before.contains("Skin="));
        // Drops the first window's recorded messages so the counts below start from zero.
        UiScript::Reset();
        auto w = MakeWindow(folder);
        w->show();
        QVERIFY(kt::WaitExposed(w.get()));
        // A skin chosen from the Appearance menu.
        for (QAction *a : w->Theme1->actions())
            if (a->data().toInt() == 1 && !a->isChecked())
                a->trigger();
        // The item with data 1 sets the skin "Leopard", a change that the failing close would have
        // to write.
        QCOMPARE(w->SkinName, QStringLiteral("Leopard"));
        int told = 0;
        kt::CloseOnFullDisk(*w, fromMenu, told); // "Close program"
        // CloseOnFullDisk reports its own failures, so the test stops here rather than compare
        // counts after one.
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(told, 1);
        // Two messages in all: the close question and the single report.
        QCOMPARE(UiScript::Messages().size(), 2);
        QCOMPARE(kt::SettingsFileBytes(), before);
        // Gone with the window, it writes nothing more.
        w.reset();
        // Destroying the window writes the settings no second time and reports nothing more.
        QCOMPARE(kt::SettingsFileBytes(), before);
        QCOMPARE(UiScript::Messages().size(), 2);
    }

    void closeQuestion_data()
    {
        QTest::addColumn<bool>("modified");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("failSave");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("written");
        QTest::newRow("unchanged, Yes") << false << mrYes << false << true << false;
        QTest::newRow("unchanged, No") << false << mrNo << false << false << false;
        QTest::newRow("changed, Yes") << true << mrYes << false << true << true;
        QTest::newRow("changed, Yes, save fails") << true << mrYes << true << false << false;
        QTest::newRow("changed, No") << true << mrNo << false << true << false;
        QTest::newRow("changed, Cancel") << true << mrCancel << false << false << false;
    }
    void closeQuestion()
    {
        QFETCH(bool, modified);
        QFETCH(int, answer);
        QFETCH(bool, failSave);
        QFETCH(bool, closes);
        QFETCH(bool, written);
        TEditorFolder folder(QStringLiteral("1"));
        // A name so long that no temporary file can be made beside it: the
        // save fails while the file itself stays there.
        const QString longName =
            folder.Path() + QString(251, QLatin1Char('m')) + QStringLiteral(".kvm");
        // 251 letters plus ".kvm" make a 255-character name; the copy of default.kvm under it
        // becomes the current file.
        if (failSave)
            QFile::copy(folder.DefaultList(), longName);
        auto w = MakeWindow(folder);
        if (failSave)
            w->LoadMatFile(longName);
        const QString file = w->MatFileName;
        // The file must have content, or the written-or-not comparison below would prove nothing.
        const QByteArray before = ReadBytes(file);
        QVERIFY(!before.isEmpty());
        w->show();
        QVERIFY(kt::WaitExposed(w.get()));
        // The change is moving Farm below Shapes, so a written file reads Shapes, Farm, Zoo.
        if (modified) {
            w->TopicListbox->setCurrentRow(0);
            w->matMoveDnBtn->trigger();
        }
        UiScript::QueueAnswer(answer);
        // After Yes fails, an error box comes, answered with OK.
        if (failSave)
            UiScript::QueueAnswer(mrOk); // the error
        // Unchanged, the question is "Close program" with Yes and No; changed, it is the save
        // question with Yes, No and Cancel.
        QCOMPARE(w->close(), closes);
        QCOMPARE(UiScript::Messages().first().Text,
                 modified ? rsTheCurrentFileHasChangesDoYouWantToSaveTheChan : rsCloseProgram);
        QCOMPARE(UiScript::Messages().first().Buttons, modified ? mbYesNoCancel : mbYesNo);
        const QByteArray after = ReadBytes(file);
        QCOMPARE(after != before, written);
        if (written)
            QCOMPARE(Names(ReadMatListFile(file, rsNotAValidKivoMatFile)),
                     (QStringList{QStringLiteral("Shapes"), QStringLiteral("Farm"), QStringLiteral("Zoo")}));
        // A failed save keeps the window open and modified, names the long file in an error and
        // leaves its bytes as they were.
        if (failSave) {
            QCOMPARE(UiScript::Messages().last().Type, TMsgDlgType::mtError);
            QVERIFY(UiScript::Messages().last().Text.contains(QStringLiteral("mmmm.kvm")));
            QVERIFY(w->Modified);
            QVERIFY(w->SaveBtn->isEnabled());
            QCOMPARE(after, before);
        }
        // A window still open is closed so the test ends tidily: No to the save question closes a
        // changed window without writing.
        if (!closes) {
            UiScript::QueueAnswer(mrNo); // "The current file has changes": No
            // An unchanged window asks "Close program" instead, so the queued No is dropped and
            // Yes queued in its place.
            if (!modified)
                UiScript::Reset(), UiScript::QueueAnswer(mrYes);
            QVERIFY(w->close());
        }
    }

    void startupPrompt_data()
    {
        QTest::addColumn<QString>("showMenu");
        QTest::addColumn<int>("storedShowInfo"); // -1: no value
        QTest::addColumn<bool>("prompted");
        QTest::newRow("mode 0, first start") << QString() << -1 << true;
        QTest::newRow("mode 0, asked again") << QString() << 0 << true;
        QTest::newRow("mode 0, not again") << QString() << 1 << false;
        QTest::newRow("mode 1") << QStringLiteral("1") << -1 << false;
    }
    void startupPrompt()
    {
        QFETCH(QString, showMenu);
        QFETCH(int, storedShowInfo);
        QFETCH(bool, prompted);
        if (storedShowInfo >= 0)
            Store(QStringLiteral("showinfo"), storedShowInfo);
        TEditorFolder folder(showMenu);
        {
            auto w = MakeWindow(folder);
            // Filled by the dialog handler and checked after the start-up timer has stopped.
            bool shown = false;
            QString labelText;
            int firstItem = -1;
            if (prompted)
                UiScript::QueueDialog([&](QDialog *d) {
                    // Any dialog other than the start-up prompt leaves shown false, which fails
                    // the test.
                    auto *intro = qobject_cast<TIntroFrm *>(d);
                    shown = intro != nullptr;
                    if (!intro)
                        return 2;
                    labelText = intro->Label1->text();
                    firstItem = intro->MatItem();
                    // The click lands four pixels in, on the box rather than its text, ticking "do
                    // not show again" before "No".
                    QTest::mouseClick(intro->NoShowChk, Qt::LeftButton, {}, QPoint(4, intro->NoShowChk->height() / 2));
                    QTest::mouseClick(intro->CancelBtn, Qt::LeftButton); // "No"
                    return -1;
                });
            w->show();
            QVERIFY(kt::WaitExposed(w.get()));
            // The prompt comes from the start-up timer, when it runs: once
            // it has stopped, the prompt has been and gone or never comes.
            QTRY_VERIFY(!w->Timer1->isActive());
            // Events still queued after the timer stops are run before the results are read.
            kt::DrainEvents();
            QCOMPARE(shown, prompted);
            if (prompted) {
                QCOMPARE(labelText, rsWouldYouLikeToAddANewMat);
                QCOMPARE(firstItem, 0);
            }
            QVERIFY(!w->Timer1->isActive());
            // ShowInfo ends true when the prompt's box was ticked or 1 was already stored.
            QCOMPARE(w->ShowInfo, prompted || storedShowInfo == 1);
            // In mode 0 the common list starts empty and No adds no mat; mode 1 opens default.kvm
            // with its three mats.
            QCOMPARE(w->TopicListbox->count(), showMenu.isNull() ? 0 : 3); // No starts no new mat
        }
        // The stored value follows ShowInfo once the window is gone: 1 after a tick or a stored 1,
        // otherwise 0.
        QCOMPARE(Stored(QStringLiteral("showinfo")).toInt(), prompted || storedShowInfo == 1 ? 1 : 0);
    }

    // In every skin the writing of the main window and of each of its menus
    // (ticked and unticked items alike) is legible on its face, as the
    // screen shows it.
    void mainWindowLegible_data()
    {
        // Rows with a "skin" column, one for each skin.
        textcontrast::SkinRows();
    }
    void mainWindowLegible()
    {
        QFETCH(int, skin);
        Store(QStringLiteral("showinfo"), 1); // no start-up prompt
        TEditorFolder folder;
        auto w = MakeWindow(folder);
        w->show();
        QVERIFY(kt::WaitExposed(w.get()));
        // Triggers the Appearance item whose data is the row's skin, skipping it when it is
        // already checked.
        for (QAction *a : w->Theme1->actions())
            if (a->data().toInt() == skin && !a->isChecked())
                a->trigger();
        // The skin's repaints have run and reached the screen.
        kt::DrainEvents();
        QStringList bad = textcontrast::IllegibleTexts(w.get(), textcontrast::ScreenShot());
        bad += textcontrast::IllegibleMenus(w->menuBar());
        // The skin is reset before the verify, since a failed QVERIFY returns at once and would
        // leave this skin to the next test.
        ApplySkin(0);
        QVERIFY2(bad.isEmpty(), qPrintable(bad.join(QLatin1Char('\n'))));
    }

    // In every skin each disabled control of the main window (the tool
    // bars' pictures, "View defaults" while no mat is chosen among them) and
    // each disabled item of the new-mat drop-down ("New collage mat" where
    // the mode makes no collage mats) is clearly fainter than its enabled
    // form, as the screen shows the two.
    void disabledControlsDimmed_data()
    {
        QTest::addColumn<int>("skin");
        QTest::addColumn<QString>("showMenu");
        // Each of the three skins, once in mode 0, where no mat exists, and once in mode 1.
        for (const auto &[name, skin] : {std::pair{"Blue", 0}, std::pair{"Black", 1}, std::pair{"Silver", 2}}) {
            QTest::addRow("%s, no mats", name) << skin << QString();
            QTest::addRow("%s, mode 1", name) << skin << QStringLiteral("1");
        }
    }
    void disabledControlsDimmed()
    {
        QFETCH(int, skin);
        QFETCH(QString, showMenu);
        Store(QStringLiteral("showinfo"), 1); // no start-up prompt
        TEditorFolder folder(showMenu);
        // The shipped button pictures.
        QVERIFY(QFile::link(QStringLiteral(KIVO_PROGRAM_DIR "/buttons"), folder.Path() + QStringLiteral("buttons")));
        // The linked shipped "buttons" folder gives the tool bars pictures whose dimming can be
        // measured.
        auto w = MakeWindow(folder);
        w->show();
        QVERIFY(kt::WaitExposed(w.get()));
        for (QAction *a : w->Theme1->actions())
            if (a->data().toInt() == skin && !a->isChecked())
                a->trigger();
        QVERIFY(textcontrast::WaitSkinned(w->MatDP, skin));
        // In mode 0 "View defaults" is off since no mat is chosen; in mode 1 "New collage mat" is
        // off; either way a disabled control exists to check.
        QVERIFY(!(showMenu.isNull() ? w->ViewDefaults1 : w->NewCollageMat)->isEnabled());
        // Without a picture there would be nothing to compare for dimness.
        QVERIFY(!w->ViewDefaults1->icon().isNull());
        QStringList bad = textcontrast::UndimmedControls(w.get());
        // The new-mat drop-down is the tool button the toolbar made for btnNewMat.
        auto *newMat = qobject_cast<QToolButton *>(w->MatTB->widgetForAction(w->btnNewMat));
        QVERIFY(newMat);
        bad += textcontrast::IllegibleDropDown(newMat);
        ApplySkin(0);
        QVERIFY2(bad.isEmpty(), qPrintable(bad.join(QLatin1Char('\n'))));
    }

    // The start-up prompt stands as paper in every skin, white in the light
    // skins and the dark skin's own paper in the dark one, and its writing
    // (dark on white, light on the dark paper) is legible on it, as the
    // screen shows it.
    void startupPromptReadable_data()
    {
        textcontrast::SkinRows();
    }
    void startupPromptReadable()
    {
        QFETCH(int, skin);
        // The skin is applied before the dialog is built, so the dialog starts in it.
        ApplySkin(skin);
        TEditorFolder folder;
        TIntroFrm dlg(nullptr, folder.Path());
        dlg.show();
        QVERIFY(kt::WaitExposed(&dlg));
        QVERIFY(textcontrast::WaitSkinned(&dlg, skin));
        const QImage shot = textcontrast::ScreenShot();
        // Skin 1 is the dark one; every other skin's paper is plain white.
        const QColor paper = SkinPalette(skin).color(QPalette::Base);
        if (skin != 1)
            QCOMPARE(paper, QColor(Qt::white));
        // A pixel two in from the dialog's corner must show the paper exactly.
        QCOMPARE(shot.pixelColor(dlg.mapToGlobal(QPoint(2, 2))), paper);
        // The strongest stroke of each piece of writing: dark on the light
        // paper, light on the dark.
        auto strongest = [&](QWidget *w) {
            // Scans every pixel the widget covers on screen for the darkest and lightest; on the
            // dark skin the lightest must pass 165, elsewhere the darkest must be below 90, so
            // black text on white, least 0, passes.
            const QRect r(w->mapToGlobal(QPoint(0, 0)), w->size());
            int least = 255, most = 0;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x) {
                    least = std::min(least, shot.pixelColor(x, y).lightness());
                    most = std::max(most, shot.pixelColor(x, y).lightness());
                }
            return skin == 1 ? most > 165 : least < 90;
        };
        // Each label, item and the check box must have at least one stroke that strong.
        for (QWidget *w : QList<QWidget *>{dlg.Label1, dlg.PictureItem, dlg.CollageItem, dlg.NoShowChk})
            QVERIFY2(strongest(w), qPrintable(w->objectName() + QStringLiteral(" ") + w->metaObject()->className()));
        const QStringList bad = textcontrast::IllegibleTexts(&dlg, shot);
        ApplySkin(0);
        QVERIFY2(bad.isEmpty(), qPrintable(bad.join(QLatin1Char('\n'))));
    }

    void brokenCurrentFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // Three unreadable common lists: a bad header, a header followed by too few bytes, and
        // bytes that are no mat list.
        QTest::newRow("wrong version") << (ListHeader(27904, 0));
        QTest::newRow("truncated") << (ListHeader(27903, 3) + QByteArray(20, '\0'));
        QTest::newRow("garbage") << QByteArray("GIF89a this is not a mat list at all");
    }
    void brokenCurrentFile()
    {
        QFETCH(QByteArray, bytes);
        Store(QStringLiteral("showinfo"), 1);
        TEditorFolder folder;
        // The bad bytes become the common list that mode 0 opens at start.
        WriteBytes(folder.CommonList(), bytes);
        {
            auto w = MakeWindow(folder);
            // Building the window notes the error against ExtraMats.kvm, loads no mats and leaves
            // nothing marked changed.
            QVERIFY(w->StartupError.contains(QStringLiteral("ExtraMats.kvm")));
            QCOMPARE(w->TopicListbox->count(), 0);
            QVERIFY(MatList && MatList->empty());
            QVERIFY(!w->Modified);
            // The empty 5 x 5 board.
            QCOMPARE(w->Grid->XMax, 5 * SquareSize);
            // Without mats the board falls back to 5 x 5 squares with only the "blank" entry in
            // its library.
            QCOMPARE(w->Grid->YMax, 5 * SquareSize);
            QVERIFY(w->Grid->Visible());
            QCOMPARE(w->MatLib->Count(), 1); // "blank" only: a plain board
            UiScript::QueueAnswer(mrOk);
            w->show();
            QVERIFY(kt::WaitExposed(w.get()));
            // The error shows only once the window is up, so the test polls for it.
            QTRY_COMPARE(UiScript::Messages().size(), 1);
            QCOMPARE(UiScript::Messages().first().Type, TMsgDlgType::mtError);
            QVERIFY(UiScript::Messages().first().Text.contains(QStringLiteral("ExtraMats.kvm")));
            UiScript::QueueAnswer(mrYes); // "Close program"
            QVERIFY(w->close());
        }
        // Closing does not overwrite the unreadable file; its bytes are the same as written.
        QCOMPARE(ReadBytes(folder.CommonList()), bytes);
    }

    // A current file that cannot be read is reported before the start-up
    // question, which comes only once the error is answered, never over it.
    void startupErrorBeforeTheQuestion()
    {
        TEditorFolder folder;
        // In mode 0 an unreadable common list makes an error at start, and with nothing stored the
        // start-up question is also due.
        WriteBytes(folder.CommonList(), ListHeader(27904, 6));
        auto w = MakeWindow(folder);
        // questionPendingUnderError starts true so the test fails if the error box handler never
        // runs.
        bool errorUp = false, questionPendingUnderError = true, questionAfterError = false;
        // While the error box is up, records whether the start-up timer is still running or a
        // start-up prompt already exists.
        UiScript::QueueBox([&](QMessageBox *box) {
            errorUp = true;
            // The checks sit in a lambda returning void because QVERIFY returns from its function
            // on failure, and this handler must return an int.
            [&] {
                QVERIFY(box->isVisible());
                QVERIFY2(box->text().contains(QStringLiteral("ExtraMats.kvm")), qPrintable(box->text()));
                QVERIFY2(box->text().contains(rsNotAValidKivoMatFile), qPrintable(box->text()));
            }();
            questionPendingUnderError = w->Timer1->isActive();
            for (QWidget *top : QApplication::topLevelWidgets())
                if (qobject_cast<TIntroFrm *>(top))
                    questionPendingUnderError = true;
            errorUp = false;
            return int(mrOk);
        });
        UiScript::QueueDialog([&](QDialog *d) {
            // The question passes only if it comes after the error box has closed and with just
            // one message recorded.
            questionAfterError = qobject_cast<TIntroFrm *>(d) && !errorUp && UiScript::Messages().size() == 1;
            return int(mrNo);
        });
        w->show();
        QVERIFY(kt::WaitExposed(w.get()));
        // Exactly one dialog, the start-up prompt, must appear in all.
        QTRY_COMPARE(UiScript::Dialogs(), QStringList{QStringLiteral("TIntroFrm")});
        QCOMPARE(UiScript::Messages().size(), 1);
        QCOMPARE(UiScript::Messages().first().Type, TMsgDlgType::mtError);
        QVERIFY(!questionPendingUnderError);
        QVERIFY(questionAfterError);
        UiScript::QueueAnswer(mrYes); // "Close program"
        QVERIFY(w->close());
    }

    // The menu keys reach their commands from the window's lists and view.
    void menuKeys()
    {
        // Showinfo 1 keeps the start-up prompt away, so the keys below open the only dialogs.
        Store(QStringLiteral("showinfo"), 1);
        TEditorFolder folder(QStringLiteral("1"));
        auto w = MakeWindow(folder);
        w->show();
        w->activateWindow();
        QVERIFY(ActivateTestWindow(w.get()));
        // Cancel is given to both dialogs, so neither key changes anything.
        auto cancel = [](QDialog *) { return int(mrCancel); };
        w->TopicListbox->setFocus();
        UiScript::QueueDialog(cancel);
        // Ctrl+N from the mat list opens the new mat dialog and Ctrl+A from the activity list the
        // new activity dialog.
        QTest::keyClick(w->TopicListbox, Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(UiScript::Dialogs(), QStringList{"TNewVornellMatFrm"});
        w->ActivityLB->setFocus();
        UiScript::QueueDialog(cancel);
        QTest::keyClick(w->ActivityLB, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(UiScript::Dialogs(), (QStringList{"TNewVornellMatFrm", "TNewTaskFrm"}));
        QCOMPARE(w->TopicListbox->count(), 3);
        // After both cancels, the list still has three mats, Farm has no activity and the window
        // is not marked changed.
        QCOMPARE((*MatList)[0]->ActivityCount(), 0);
        QVERIFY(!w->Modified);
        UiScript::QueueAnswer(mrYes); // "Close program"
        QVERIFY(w->close());
    }

    void helpAndKeys()
    {
        Store(QStringLiteral("showinfo"), 1);
        TEditorFolder folder(QStringLiteral("1"));
        auto w = MakeWindow(folder);
        QStringList pages;
        // Records only the file name of each help page asked for, in order.
        THelpRouter::Instance().OnShow = [&](const QString &page) { pages << QFileInfo(page).fileName(); };
        w->show();
        QVERIFY(kt::WaitExposed(w.get()));
        QVERIFY(w->Index1->isEnabled());
        QVERIFY(w->Contents1->isEnabled());
        // The help file is looked for in a "Help" folder beside the program folder given to the
        // window.
        QCOMPARE(THelpRouter::Instance().HelpFile(), folder.Path() + QStringLiteral("Help/KVEditor.chm"));
        // F1 from the mat list and from the 3D view: the topic "screen".
        w->TopicListbox->setFocus();
        // F1 from the mat list and from the 3D view both go to "screen"; Contents gives index.html
        // and Index keywords.html.
        QTest::keyClick(w->TopicListbox, Qt::Key_F1);
        w->GLViewer->setFocus();
        QTest::keyClick(w->GLViewer, Qt::Key_F1);
        w->Contents1->trigger();
        w->Index1->trigger();
        QCOMPARE(pages, (QStringList{QStringLiteral("screen.html"), QStringLiteral("screen.html"),
                                     QStringLiteral("index.html"), QStringLiteral("keywords.html")}));
        // Delete in the mat list deletes the selected mat after the question.
        w->TopicListbox->setCurrentRow(2);
        // Row 2 is Zoo, so after Yes the list is Farm and Shapes with the selection on row 1, the
        // new last row.
        w->TopicListbox->setFocus();
        UiScript::QueueAnswer(mrYes);
        QTest::keyClick(w->TopicListbox, Qt::Key_Delete);
        QCOMPARE(Names(*MatList), (QStringList{QStringLiteral("Farm"), QStringLiteral("Shapes")}));
        QCOMPARE(w->TopicListbox->currentRow(), 1);
        // The deletion marked the window changed, so closing asks the save question; No closes
        // without writing.
        UiScript::QueueAnswer(mrNo); // the save question: No
        QVERIFY(w->close());
    }

    // Escape and Ctrl+W close the help window; help opens again after it.
    void helpWindowClosesByKey_data() { kt::AddHelpCloseKeys(); }
    void helpWindowClosesByKey()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        Store(QStringLiteral("showinfo"), 1);
        TEditorFolder folder(QStringLiteral("1"));
        auto w = MakeWindow(folder);
        w->show();
        QVERIFY(kt::WaitExposed(w.get()));
        // key and modifiers come from rows added by kt::AddHelpCloseKeys.
        kt::CheckHelpClosesByKey(*w, key, modifiers);
    }

    void appearanceMenu()
    {
        TEditorFolder folder(QStringLiteral("1"));
        auto w = MakeWindow(folder);
        // The Appearance menu holds exactly three items: Blue, Black and Silver.
        const auto items = w->Theme1->actions();
        QCOMPARE(items.size(), 3);
        QCOMPARE(items[0]->text(), QStringLiteral("Blue"));
        QCOMPARE(items[1]->text(), QStringLiteral("Black"));
        QCOMPARE(items[2]->text(), QStringLiteral("Silver"));
        // Black sets the skin "Leopard", whose window colour is dark, lightness below 100.
        items[1]->trigger();
        QCOMPARE(w->SkinName, QStringLiteral("Leopard"));
        const QColor dark = w->palette().color(QPalette::Window);
        QVERIFY(dark.lightness() < 100);
        // Theme1Click ticks the item matching SkinName and unticks the rest.
        w->Theme1Click();
        QVERIFY(items[1]->isChecked() && !items[0]->isChecked());
        items[2]->trigger();
        QCOMPARE(w->SkinName, QStringLiteral("Dream"));
        // A skin name matching no item leaves the first item, Blue, ticked.
        w->SetSkin(QStringLiteral("Something else"));
        w->Theme1Click();
        QVERIFY(items[0]->isChecked());
    }

    void extraMatsFileName_data()
    {
        QTest::addColumn<QString>("iniName");
        QTest::addColumn<QString>("used");
        // Rows: no Kivo.ini gives ExtraMats.kvm; a folder in the name is dropped, keeping "x.kvm";
        // a name of only dots falls back to ExtraMats.kvm.
        QTest::newRow("none") << QString() << QStringLiteral("ExtraMats.kvm");
        QTest::newRow("own name") << QStringLiteral("School.kvm") << QStringLiteral("School.kvm");
        QTest::newRow("a folder is dropped") << QStringLiteral("../../etc/x.kvm") << QStringLiteral("x.kvm");
        QTest::newRow("only dots") << QStringLiteral("..") << QStringLiteral("ExtraMats.kvm");
    }
    void extraMatsFileName()
    {
        QFETCH(QString, iniName);
        QFETCH(QString, used);
        Store(QStringLiteral("showinfo"), 1);
        TEditorFolder folder;
        // Kivo.ini points programdata at the test's common folder and names the extra mats file.
        if (!iniName.isNull())
            WriteBytes(folder.Path() + QStringLiteral("Kivo.ini"),
                       QStringLiteral("[programdata]\ndir=%1\n[ExtraMats]\nfilename=%2\n")
                           .arg(folder.Common.path(), iniName)
                           .toUtf8());
        auto w = MakeWindow(folder);
        QCOMPARE(w->ExtraMatsFile, used);
        // The file used is the bare name in the common folder, never a path outside it.
        QCOMPARE(w->MatFileName, folder.CommonPath() + used);
        // The common folder and its mats and audio folders are made.
        QVERIFY(QFileInfo(folder.CommonPath() + QStringLiteral("mats")).isDir());
        // Building the window makes the "mats" and "audio" folders under the common folder.
        QVERIFY(QFileInfo(folder.CommonPath() + QStringLiteral("audio")).isDir());
    }

    void aboutAndOpenGLInfo()
    {
        TEditorFolder folder(QStringLiteral("1"));
        auto w = MakeWindow(folder);
        w->show();
        QVERIFY(kt::WaitExposed(w.get()));
        // Each dialog is answered with OK; the first to open must be the About dialog.
        UiScript::QueueDialog([](QDialog *) { return mrOk; });
        w->About1->trigger();
        UiScript::QueueDialog([](QDialog *) { return mrOk; });
        w->OpenGL1->trigger();
        QCOMPARE(UiScript::Dialogs().size(), 2);
        QCOMPARE(UiScript::Dialogs().first(), QStringLiteral("TAboutFrm"));
        UiScript::QueueAnswer(mrYes);
        QVERIFY(w->close());
    }

    void captionsAndHints()
    {
        TEditorFolder folder(QStringLiteral("1"));
        auto w = MakeWindow(folder);
        // Menu titles, item texts, panel titles and hints as the window sets them.
        QCOMPARE(w->Filemenu->title(), QStringLiteral("&File"));
        QCOMPARE(w->Edit1->title(), QStringLiteral("&Edit"));
        QCOMPARE(w->Theme1->title(), QStringLiteral("Appearance"));
        QCOMPARE(w->SpTBXSubmenuItem3->title(), QStringLiteral("&Help"));
        QCOMPARE(w->Saveas1->text(), QStringLiteral("Save As"));
        QCOMPARE(w->ImportMat->text(), QStringLiteral("Import Mat"));
        QCOMPARE(w->Perspective1->text(), QStringLiteral("Use current view for perspective view "));
        QCOMPARE(w->MatDP->windowTitle(), QStringLiteral("Mats"));
        QCOMPARE(w->ThreeDP->windowTitle(), QStringLiteral("3D Objects"));
        QCOMPARE(w->TaskDP->windowTitle(), QStringLiteral("Activity information"));
        QCOMPARE(w->ActivityDP->windowTitle(), QStringLiteral("Activities"));
        QCOMPARE(w->RotateObjBtn->toolTip(), QStringLiteral("Rotate selected object by 45 degrees"));
        QCOMPARE(w->GLViewer->toolTip(),
                 QStringLiteral("Left mouse button to rotate.  Right mouse button to pan.  Mouse wheel to zoom."));
        QVERIFY(w->SnapBtn->isChecked());
        // A hint reaches the status bar, an empty one leaves a blank.
        w->show();
        QVERIFY(kt::WaitExposed(w.get()));
        QStatusTipEvent tip(rsSnapObjectsToTheGrid);
        // A status tip reaches StatusLabel; an empty one leaves a single space there.
        QCoreApplication::sendEvent(w.get(), &tip);
        QCOMPARE(w->StatusLabel->text(), rsSnapObjectsToTheGrid);
        QStatusTipEvent none{QString()};
        QCoreApplication::sendEvent(w.get(), &none);
        QCOMPARE(w->StatusLabel->text(), QStringLiteral(" "));
        // The mat's identity beside the toolbar.
        QCOMPARE(w->MatIDLabel->text(), QStringLiteral("Mat ID 12"));
        // Farm, the first mat, has id 12, shown beside the toolbar; closing asks "Close program",
        // answered Yes.
        UiScript::QueueAnswer(mrYes);
        QVERIFY(w->close());
    }
};

// Creates the application object and runs every test slot of TestEditor in order.
QTEST_MAIN(TestEditor)
#include "tst_gl_editor.moc"
