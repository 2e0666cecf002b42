// The simulator window's stored settings (read at start-up, written at the
// close), its skins, the toolbar placement and the Options menu's states.

#include "tests/support/KivoTestFolder.h"
#include "tests/support/KivoTestWindow.h"
#include "tests/support/FileSizeLimit.h"

#include "common/strings/kv_StrConstants.h"
#include "platform/media/kivo_media.h"
#include "platform/scene/kivo_viewer.h"
#include "platform/system/kivo_settings.h"
#include "platform/help/kivo_help.h"
#include "platform/ui/kivo_ui.h"
#include "simulator/uKVMain.h"
#include "tests/support/WindowFocus.h"
#include "tests/support/ClosingChecks.h"

#include <QAction>
#include <QBoxLayout>
#include <QDir>
#include <QDockWidget>
#include <QMenu>
#include <QGuiApplication>
#include <QScreen>
#include <QToolBar>
#include <QtTest>

#include <cmath>
#include <limits>

using namespace kt;

namespace {

// Each call builds a fresh window on the folder's path through kt::MakeKivoWindow, so its stored
// settings are read anew at start-up; tests that check what a close wrote close the first window
// and then build a second one on the same folder.
std::unique_ptr<TKivoFrm> MakeWindow(const TProgramFolder &folder)
{
    return kt::MakeKivoWindow(folder.Path());
}

// Every value read or written here lives under this settings group; Stored and Store join it to a
// value's name with a slash, so "Speed" is looked up as the group followed by "/Speed".
const QString kKey = SettingsGroup(rsSoftwareVornellKivo4English);

// Opens the user settings again on each call, so it sees what a window's close has just written
// rather than a copy read earlier.
QVariant Stored(const QString &name)
{
    auto s = OpenUserSettings();
    return s->value(kKey + QLatin1Char('/') + name);
}

// Writes and syncs at once, before any window is built, so the window's start-up reading finds the
// value; this is how tests plant values, malformed ones included, that a normal close would not
// write.
void Store(const QString &name, const QVariant &value)
{
    auto s = OpenUserSettings();
    s->setValue(kKey + QLatin1Char('/') + name, value);
    s->sync();
}

// Shows the window without the what's-new page, which settings stored
// without "showinfo" open a moment after the window shows: on a slow
// machine it opened while the test still waited for the window.
void ShowWindow(TKivoFrm &w)
{
    w.showinfo = false;
    w.show();
    QVERIFY(kt::WaitExposed(&w));
}

void CloseWindow(TKivoFrm &w)
{
    // The close asks whether to exit; the queued yes answers that question, so close() returns
    // true and the settings get written.
    UiScript::QueueAnswer(mrYes); // "Exit program"
    QVERIFY(w.close());
}

} // namespace

class TestKivoSettings : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { kt::TWindowTest::InitTestCase(); }
    void init() { kt::TWindowTest::Init(); }
    void cleanup() { kt::TWindowTest::Cleanup(); }

    // Pins the exact bytes stored for a double and for a rectangle, then checks that each decoder
    // gives back the value that was encoded.
    void storedForms()
    {
        // A double is its 8 bytes, a rectangle its four 32-bit numbers.
        const QByteArray d = TKivoFrm::DoubleBytes(2.5);
        QCOMPARE(d, QByteArray::fromHex("0000000000000440"));
        QCOMPARE(TKivoFrm::BytesDouble(d).value(), 2.5);
        // A negative first number checks that signed values survive the round trip; the four
        // numbers are read as left, top, right and bottom, as storedPositionFitted builds them
        // from a QRect.
        const TRectI r{-8, 10, 1000, 700};
        QCOMPARE(TKivoFrm::RectBytes(r), QByteArray::fromHex("f8ffffff0a000000e8030000bc020000"));
        QCOMPARE(TKivoFrm::BytesRect(TKivoFrm::RectBytes(r)).value(), r);
    }

    // Values neither decoder can read: byte arrays whose size matches neither form, and values
    // stored as text or as a number rather than as bytes.
    void unreadableStoredForms_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("4 bytes") << QVariant(QByteArray(4, '\1'));
        QTest::newRow("9 bytes") << QVariant(QByteArray(9, '\1'));
        QTest::newRow("a number as text") << QVariant(QStringLiteral("12"));
        QTest::newRow("a number") << QVariant(12);
    }
    void unreadableStoredForms()
    {
        QFETCH(QVariant, stored);
        // Both decoders refuse with an empty optional rather than producing a value from bytes of
        // the wrong shape.
        QVERIFY(!TKivoFrm::BytesDouble(stored).has_value());
        QVERIFY(!TKivoFrm::BytesRect(stored).has_value());
    }

    // Rectangles the encoder writes but the decoder refuses: zero width (left and right both 100),
    // left past right (500 against 100), a width of two million, and a left edge three million
    // pixels off.
    void rectanglesNoWindowCanHave_data()
    {
        QTest::addColumn<TRectI>("rect");
        QTest::newRow("empty") << TRectI{100, 100, 100, 400};
        QTest::newRow("inverted") << TRectI{500, 100, 100, 400};
        QTest::newRow("huge") << TRectI{0, 0, 2000000, 400};
        QTest::newRow("far off") << TRectI{-3000000, 0, 100, 400};
    }
    void rectanglesNoWindowCanHave()
    {
        QFETCH(TRectI, rect);
        QVERIFY(!TKivoFrm::BytesRect(TKivoFrm::RectBytes(rect)).has_value());
    }

    void firstStart()
    {
        TProgramFolder folder;
        auto w = MakeWindow(folder);
        QCOMPARE(w->SkinName, QStringLiteral("Office 2007 Blue"));
        QVERIFY(w->ToolbarsAtTop());
        QVERIFY(!w->showinfo);
        QCOMPARE(w->Speed, 10.0f);
        QCOMPARE(w->PauseTime, 1.0f);
        // Nothing is stored yet, so there is no position to place the window by and LoadSettings
        // reports false.
        QVERIFY(!w->LoadSettings());
        CloseWindow(*w);
        // The close writes every value; "showinfo" False keeps the what's-new
        // page hidden from now on.
        QCOMPARE(Stored(QStringLiteral("showinfo")).toInt(), 0);
        QCOMPARE(Stored(QStringLiteral("TBTop")).toInt(), 1);
        QCOMPARE(Stored(QStringLiteral("Skin")).toString(), QStringLiteral("Office 2007 Blue"));
        QCOMPARE(TKivoFrm::BytesDouble(Stored(QStringLiteral("Speed"))).value(), 10.0);
        QCOMPARE(TKivoFrm::BytesDouble(Stored(QStringLiteral("Pause"))).value(), 1.0);
        // The stored position has the 16-byte form that RectBytes produces.
        QCOMPARE(Stored(QStringLiteral("position")).toByteArray().size(), 16);
        // A second window on the same folder reads the showinfo 0 just written and keeps the
        // what's-new page hidden.
        auto again = MakeWindow(folder);
        QVERIFY(!again->showinfo);
    }

    // Changes every stored setting away from its default, closes the window so it writes them,
    // then checks that a new window reads each one back.
    void roundTrip()
    {
        TProgramFolder folder;
        {
            auto w = MakeWindow(folder);
            ShowWindow(*w);
            w->Speed = 16.0f;
            w->PauseTime = 2.5f;
            w->ViewBackground = 0x843D00;
            w->cmdNoWarning = true;
            w->TBBottom1->trigger();
            w->SetSkin(QStringLiteral("Leopard"));
            w->ShowIndexPics->setChecked(false);
            w->sndWelldone->setChecked(false);
            w->showinfo = true;
            // The geometry is set on a shown window that is not maximised, so the close stores
            // this rectangle and the next window comes back at 40,50 with 900 by 650 and not
            // maximised.
            w->setGeometry(40, 50, 900, 650);
            CloseWindow(*w);
        }
        auto w = MakeWindow(folder);
        QCOMPARE(w->Speed, 16.0f);
        // TurnSpeed follows Speed at ten times its value, so a stored 16 gives 160.
        QCOMPARE(w->TurnSpeed, 160.0f);
        QCOMPARE(w->PauseTime, 2.5f);
        QCOMPARE(w->ViewBackground, 0x843D00u);
        QVERIFY(w->cmdNoWarning);
        QVERIFY(!w->ToolbarsAtTop());
        QVERIFY(w->TBBottom1->isChecked());
        QCOMPARE(w->SkinName, QStringLiteral("Leopard"));
        QVERIFY(!w->ShowIndexPics->isChecked());
        QVERIFY(!w->sndWelldone->isChecked());
        QVERIFY(w->showinfo);
        QCOMPARE(w->geometry(), QRect(40, 50, 900, 650));
        QVERIFY(!w->isMaximized());
    }

    // A close that cannot write the settings (the disk is full) says so,
    // once, and the settings file stays as it was: the change is lost, not
    // half written.
    void settingsThatCannotBeSavedAreReported_data()
    {
        QTest::addColumn<bool>("fromMenu");
        QTest::newRow("window closed") << false;
        QTest::newRow("File, Exit") << true;
    }
    // The first close writes a complete settings file, whose bytes are kept; UiScript::Reset then
    // drops what that close recorded, so the later count of two messages covers only the failing
    // close: the exit question and the one report.
    void settingsThatCannotBeSavedAreReported()
    {
        QFETCH(bool, fromMenu);
        TProgramFolder folder;
        {
            auto w = MakeWindow(folder);
            ShowWindow(*w);
            CloseWindow(*w);
        }
        const QByteArray before = kt::SettingsFileBytes();
        QVERIFY(before.contains("IndexImages=1"));
        UiScript::Reset();
        auto w = MakeWindow(folder);
        ShowWindow(*w);
        // An Options change.
        QVERIFY(w->ShowIndexPics->isChecked());
        // Unticks the index pictures, which the file stored as IndexImages=1, so the close has a
        // real change it cannot write.
        w->ShowIndexPics->trigger();
        QVERIFY(!w->ShowIndexPics->isChecked());
        int told = 0;
        kt::CloseOnFullDisk(*w, fromMenu, told); // "Exit program"
        // A failed check inside CloseOnFullDisk returns only from that helper, so the test stops
        // here instead of comparing against a close that never happened.
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(told, 1);
        QCOMPARE(UiScript::Messages().size(), 2);
        QCOMPARE(kt::SettingsFileBytes(), before);
    }

    // Finite values are clamped: speed to 2..20 and pause to 0..5, so 1e9 becomes 20, 0.5 becomes
    // 2, 1.9 becomes 2, 60 becomes 5 and -1 becomes 0. NaN, infinities, byte arrays of the wrong
    // size and text fall back to the defaults of 10 and 1.
    void storedRunSettingsOutOfRange_data()
    {
        QTest::addColumn<QVariant>("speed");
        QTest::addColumn<QVariant>("pause");
        QTest::addColumn<float>("wantSpeed");
        QTest::addColumn<float>("wantPause");
        const auto d = [](double v) { return QVariant(TKivoFrm::DoubleBytes(v)); };
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("in range") << d(4.0) << d(0.0) << 4.0f << 0.0f;
        QTest::newRow("limits") << d(20.0) << d(5.0) << 20.0f << 5.0f;
        QTest::newRow("not numbers") << d(nan) << d(nan) << 10.0f << 1.0f;
        QTest::newRow("infinite") << d(inf) << d(-inf) << 10.0f << 1.0f;
        QTest::newRow("too big") << d(1e9) << d(60.0) << 20.0f << 5.0f;
        QTest::newRow("too small") << d(0.5) << d(-1.0) << 2.0f << 0.0f;
        QTest::newRow("speed 1.9") << d(1.9) << d(2.5) << 2.0f << 2.5f;
        QTest::newRow("wrong size") << QVariant(QByteArray(4, '\x7f')) << QVariant(QByteArray(3, '\0')) << 10.0f
                                    << 1.0f;
        QTest::newRow("text") << QVariant(QStringLiteral("fast")) << QVariant(QStringLiteral("2")) << 10.0f << 1.0f;
    }
    void storedRunSettingsOutOfRange()
    {
        QFETCH(QVariant, speed);
        QFETCH(QVariant, pause);
        QFETCH(float, wantSpeed);
        QFETCH(float, wantPause);
        // Both values are planted before the window exists, so what is tested is the start-up
        // reading and its clamping.
        Store(QStringLiteral("Speed"), speed);
        Store(QStringLiteral("Pause"), pause);
        TProgramFolder folder;
        auto w = MakeWindow(folder);
        QCOMPARE(w->Speed, wantSpeed);
        QCOMPARE(w->TurnSpeed, 10.0f * wantSpeed);
        QCOMPARE(w->PauseTime, wantPause);
    }

    // Settings that hold a value but no "showinfo" key make the window show the what's-new page.
    void keyWithoutShowInfoShowsWhatsNew()
    {
        // Settings written before the what's-new page existed.
        Store(QStringLiteral("TBTop"), 1);
        TProgramFolder folder;
        auto w = MakeWindow(folder);
        QVERIFY(w->showinfo);
        QVERIFY(!w->LoadSettings()); // no position stored
    }

    // A maximised window stores its default rectangle as the position, not the maximised geometry,
    // and the next window opens maximised again.
    void positionAndMaximised()
    {
        TProgramFolder folder;
        {
            auto w = MakeWindow(folder);
            ShowWindow(*w);
            w->setWindowState(Qt::WindowMaximized);
            QVERIFY(w->isMaximized());
            CloseWindow(*w);
            TRectI def;
            w->GetDefaultWindowRect(def);
            QCOMPARE(Stored(QStringLiteral("maximised")).toInt(), 1);
            QCOMPARE(TKivoFrm::BytesRect(Stored(QStringLiteral("position"))).value(), def);
        }
        auto w = MakeWindow(folder);
        QVERIFY(w->isMaximized());
        // This time a usable position is stored, so LoadSettings reports true.
        QVERIFY(w->LoadSettings());
    }

    // A position stored on a larger screen is fitted to this one, so that
    // the whole window is on it; one that fits is kept.
    void storedPositionFitted_data()
    {
        QTest::addColumn<QRect>("stored");
        QTest::newRow("fits") << QRect(100, 50, 800, 600);
        QTest::newRow("from a larger screen") << QRect(240, 0, 1440, 1080);
        QTest::newRow("off the right and bottom") << QRect(700, 600, 800, 600);
    }
    // The stored QRect is turned into the left, top, right and bottom form. A window that fits the
    // work area keeps it exactly; otherwise it is moved inside and each side shrunk to the work
    // area, so 1440 by 1080 on a 1280 by 1024 work area becomes 1280 by 1024.
    void storedPositionFitted()
    {
        QFETCH(QRect, stored);
        const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
        Store(QStringLiteral("position"), TKivoFrm::RectBytes(TRectI{stored.left(), stored.top(),
                                                                     stored.left() + stored.width(),
                                                                     stored.top() + stored.height()}));
        Store(QStringLiteral("maximised"), 0);
        TProgramFolder folder;
        auto w = MakeWindow(folder);
        const QRect placed = w->geometry();
        if (work.contains(stored)) {
            QCOMPARE(placed, stored);
        } else {
            QVERIFY(work.contains(placed));
            QCOMPARE(placed.size(), QSize(std::min(stored.width(), work.width()), std::min(stored.height(), work.height())));
        }
        ShowWindow(*w);
        // Once shown, either the frame or the client area must lie in the work area, since the
        // frame adds the window decorations around the stored rectangle.
        QVERIFY(work.contains(w->frameGeometry()) || work.contains(w->geometry()));
        CloseWindow(*w);
    }

    void unusablePositionGivesDefaultBounds()
    {
        // Zero width and height, which BytesRect refuses, so LoadSettings reports false even
        // though maximised is stored as 1.
        Store(QStringLiteral("position"), TKivoFrm::RectBytes(TRectI{10, 10, 10, 10}));
        Store(QStringLiteral("maximised"), 1);
        TProgramFolder folder;
        auto w = MakeWindow(folder);
        QVERIFY(!w->LoadSettings());
    }

    // A stored GLColor sets both the window's background value and the 3D view's colour.
    void backgroundColourReachesTheView()
    {
        Store(QStringLiteral("GLColor"), 0x00FF00);
        TProgramFolder folder;
        auto w = MakeWindow(folder);
        QCOMPARE(w->ViewBackground, 0x00FF00u);
        QCOMPARE(w->GLViewer->BackgroundColor(), QColor(0, 255, 0));
        w->Background3DClick();
        // With this stored colour, Background3DClick leaves the BackColor item ticked and Black3D
        // unticked.
        QVERIFY(w->BackColor->isChecked());
        QVERIFY(!w->Black3D->isChecked());
    }

    // ---------------------------------------------------------------- skins

    void appearanceMenu_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("ticked");
        QTest::newRow("blue") << QStringLiteral("Office 2007 Blue") << 0;
        QTest::newRow("black") << QStringLiteral("Leopard") << 1;
        QTest::newRow("silver") << QStringLiteral("Dream") << 2;
        QTest::newRow("unknown name") << QStringLiteral("Office 2010 Green") << 0;
    }
    // The menu always has the three skins in the same order; its ticks are set only when the menu
    // is about to show, so the test emits that signal instead of opening it. An unknown name ticks
    // the first item.
    void appearanceMenu()
    {
        QFETCH(QString, stored);
        QFETCH(int, ticked);
        Store(QStringLiteral("Skin"), stored);
        TProgramFolder folder;
        auto w = MakeWindow(folder);
        const QList<QAction *> items = w->Theme1->actions();
        QCOMPARE(items.size(), 3);
        QCOMPARE(items[0]->text(), rsBlue);
        QCOMPARE(items[1]->text(), rsBlack);
        QCOMPARE(items[2]->text(), rsSilver);
        emit w->Theme1->aboutToShow();
        for (int i = 0; i < 3; ++i)
            QCOMPARE(items[i]->isChecked(), i == ticked);
        // The stored name is kept as it was, even one the menu does not know.
        QCOMPARE(w->SkinName, stored);
    }

    // Choosing an item switches SkinName and the window palette; the second skin's window colour
    // has a lightness under 100.
    void choosingASkin()
    {
        TProgramFolder folder;
        auto w = MakeWindow(folder);
        const QList<QAction *> items = w->Theme1->actions();
        const QColor blueWindow = w->palette().color(QPalette::Window);
        items[1]->trigger();
        QCOMPARE(w->SkinName, QStringLiteral("Leopard"));
        emit w->Theme1->aboutToShow();
        QVERIFY(items[1]->isChecked());
        QVERIFY(!items[0]->isChecked());
        const QColor blackWindow = w->palette().color(QPalette::Window);
        QVERIFY(blackWindow != blueWindow);
        QVERIFY(blackWindow.lightness() < 100);
        items[2]->trigger();
        QCOMPARE(w->SkinName, QStringLiteral("Dream"));
        QVERIFY(w->palette().color(QPalette::Window) != blackWindow);
    }

    // A skin is worn by every window of the program, not the main window
    // alone: its menus and the windows of their own (help) as well.
    void aSkinReachesEveryWindow()
    {
        TProgramFolder folder;
        // Links the shipped Help folder into the test folder so that the Contents item has a help
        // window to open.
        QFile::link(QStringLiteral(KIVO_PROGRAM_DIR "/Help"), folder.Path() + QStringLiteral("Help"));
        auto w = MakeWindow(folder);
        ShowWindow(*w);
        // Averages HSL lightness over every other pixel in both directions; an empty image counts
        // as 255, that is, light.
        auto lightness = [](const QImage &image) {
            qint64 sum = 0, n = 0;
            for (int y = 0; y < image.height(); y += 2)
                for (int x = 0; x < image.width(); x += 2, ++n)
                    sum += image.pixelColor(x, y).lightness();
            return n ? int(sum / n) : 255;
        };
        // Returns -1 when the popup never becomes exposed, which fails both the light check (over
        // 150) and the dark check (0 up to 110).
        auto optionsMenu = [&] {
            w->Options1->popup(w->mapToGlobal(QPoint(40, 40)));
            if (!kt::WaitExposed(w->Options1))
                return -1;
            const int l = lightness(w->Options1->grab().toImage());
            w->Options1->close();
            return l;
        };
        const int lightMenu = optionsMenu();
        QVERIFY2(lightMenu > 150, qPrintable(QString::number(lightMenu)));

        w->Theme1->actions()[1]->trigger(); // "Black"
        QCOMPARE(w->SkinName, QStringLiteral("Leopard"));
        const int darkMenu = optionsMenu();
        QVERIFY2(darkMenu >= 0 && darkMenu < 110, qPrintable(QString::number(darkMenu)));

        // The help window, a window of its own, opened after the change.
        w->Contents1->trigger();
        // The help window is opened only after the skin changed, so its dark palette and its dark
        // top 20 rows show that the skin also reaches windows created later.
        QWidget *help = THelpRouter::Instance().Window();
        QVERIFY(help);
        QVERIFY(kt::WaitExposed(help));
        QVERIFY(help->palette().color(QPalette::Window).lightness() < 100);
        const QImage helpShot = help->grab(QRect(0, 0, help->width(), 20)).toImage();
        QVERIFY2(lightness(helpShot) < 110, qPrintable(QString::number(lightness(helpShot))));
        help->close();

        // And back to the light look.
        w->Theme1->actions()[0]->trigger();
        const int blueMenu = optionsMenu();
        QVERIFY2(blueMenu > 150, qPrintable(QString::number(blueMenu)));
    }

    // ---------------------------------------------------------------- toolbars

    void toolbarsAtBottomAndBack()
    {
        TProgramFolder folder;
        auto w = MakeWindow(folder);
        ShowWindow(*w);
        // CommandTB sits in a box layout: first when the toolbars are at the top, last when they
        // are at the bottom, and NavDP moves from above CommandDP to below it.
        auto *box = qobject_cast<QBoxLayout *>(w->CommandTB->parentWidget()->layout());
        QVERIFY(box);
        QCOMPARE(box->indexOf(w->CommandTB), 0);
        QVERIFY(w->NavDP->y() < w->CommandDP->y());
        // Twice in a row moves them once.
        for (int i = 0; i < 2; ++i) {
            w->TBBottom1->trigger();
            // Lets the move take effect before the layout is checked; the panel positions are
            // polled with QTRY because they settle only after the layout runs.
            QCoreApplication::processEvents();
            QCOMPARE(w->toolBarArea(w->MainToolbar), Qt::BottomToolBarArea);
            QCOMPARE(w->toolBarArea(w->IndexTB), Qt::BottomToolBarArea);
            QCOMPARE(box->indexOf(w->CommandTB), box->count() - 1);
            QTRY_VERIFY(w->NavDP->y() > w->CommandDP->y());
            QVERIFY(w->TBBottom1->isChecked());
            QVERIFY(!w->TBTop1->isChecked());
        }
        w->TBTop1->trigger();
        QCOMPARE(w->toolBarArea(w->MainToolbar), Qt::TopToolBarArea);
        QCOMPARE(box->indexOf(w->CommandTB), 0);
        QTRY_VERIFY(w->NavDP->y() < w->CommandDP->y());
    }

    // ---------------------------------------------------------------- Options menu

    void optionsMenu()
    {
        TProgramFolder folder;
        auto w = MakeWindow(folder);
        w->SelectMat(12);
        TKVMat *mat = w->CurrentMat();
        QVERIFY(mat);
        mat->ActivityIndex = -1;
        mat->GridVisible = false;
        w->ShowAxes1->setChecked(true);
        w->StepBtn->setChecked(true);
        w->Steps1->setChecked(false);
        emit w->Options1->aboutToShow();
        QVERIFY(w->Steps1->isChecked());
        QVERIFY(w->SetPause1->isEnabled());
        QVERIFY(w->SetHome1->isEnabled());
        QVERIFY(w->SetHome1->isVisible());
        QVERIFY(!w->Grid2->isChecked());
        QVERIFY(mat->ShowAxes);

        // With an activity current the home square is the activity's own
        // business: the item is hidden.
        mat->ActivityIndex = 0;
        emit w->Options1->aboutToShow();
        QVERIFY(!w->SetHome1->isVisible());

        // During a run nothing that changes the run can be set.
        mat->ActivityIndex = -1;
        // One command and a refreshed list give Execute something to run, with stepping turned
        // off.
        mat->AddCommand(std::make_unique<TKVCommand>(ccMoveForward));
        w->FillCommandList();
        w->StepBtn->setChecked(false);
        w->ExecuteBtnClick();
        QVERIFY(w->Running());
        emit w->Options1->aboutToShow();
        // While running, the pause and home items are disabled but the speed item stays enabled;
        // after Stop both are enabled again.
        QVERIFY(!w->SetPause1->isEnabled());
        QVERIFY(!w->SetHome1->isEnabled());
        QVERIFY(w->SetSpeed1->isEnabled());
        w->StopBtnClick();
        emit w->Options1->aboutToShow();
        QVERIFY(w->SetPause1->isEnabled());
        QVERIFY(w->SetHome1->isEnabled());
    }
};

// Builds the application and runs each private slot in turn, each data function supplying rows for
// the test of the same name.
QTEST_MAIN(TestKivoSettings)
#include "tst_gl_kivosettings.moc"
