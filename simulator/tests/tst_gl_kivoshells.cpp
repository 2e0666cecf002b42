// The robot's shell from the designer and the gallery, the one-time import
// of older shell files and the exit dialog.

#include "tests/support/KivoTestFolder.h"
#include "tests/support/KivoTestWindow.h"
#include "tests/support/FileSizeLimit.h"

#include "designers/shells/uKVGallery.h"
#include "common/strings/kv_StrConstants.h"
#include "platform/media/kivo_media.h"
#include "platform/system/kivo_settings.h"
#include "simulator/uExitFrm.h"
#include "platform/ui/kivo_ui.h"
#include "simulator/uKVMain.h"
#include "tests/support/WindowFocus.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QMessageBox>
#include <QWindow>
#include <QStandardPaths>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

#include <sys/stat.h>

using namespace kt;

namespace {

std::unique_ptr<TKivoFrm> MakeWindow(const QString &programFolder)
{
    return kt::MakeKivoWindow(programFolder);
}

QString Documents()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString OldShellFolder()
{
    return Documents() + QStringLiteral("/kivo/");
}

QString UserGalleryFile()
{
    return Documents() + QLatin1Char('/') + rsUserSubFolder + QStringLiteral("/gallery/usergallery.ksg");
}

// An older shell file whose body colour is body: the shipped fixture with
// its first colour changed.
void WriteOldShell(const QString &name, TColor body)
{
    // The fixture is read from the source tree, not from an installed copy, so each test starts
    // from the same bytes.
    QFile in(QStringLiteral(KIVO_SOURCE_DIR "/designers/shells/tests/data/shell_pictures.kvx"));
    // QVERIFY in a void helper only returns from the helper on failure; the failure is recorded
    // and the calling test stops at its next check.
    QVERIFY(in.open(QIODevice::ReadOnly));
    QByteArray bytes = in.readAll();
    // Bytes 4 to 7 take the colour lowest byte first. For example, 0x0A becomes 0A 00 00 00 and
    // 0x123456 becomes 56 34 12 00. The fixture must hold at least eight bytes.
    for (int i = 0; i < 4; ++i)
        bytes[4 + i] = char((body >> (8 * i)) & 0xFF);
    // init removes this folder before each test, so the first shell a test writes creates it
    // again.
    QDir().mkpath(OldShellFolder());
    // The name is used as given, so files that are not .kvx, such as notes.txt, land in the same
    // folder as the shells.
    QFile out(OldShellFolder() + name);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(bytes);
}

// Builds a gallery holding one shell per colour, in the order given, and saves it as the user's
// gallery. An empty list still creates the folder and writes a gallery with no shells.
void WriteUserGallery(std::initializer_list<TColor> bodies)
{
    // The gallery's folder may be missing, because init removes it before each test.
    QDir().mkpath(QFileInfo(UserGalleryFile()).path());
    TKVGallery g;
    for (TColor b : bodies) {
        auto s = std::make_unique<TKVColorScheme>();
        s->Body = b;
        g.Add(std::move(s));
    }
    g.SaveToFile(UserGalleryFile());
}

// Loads the user's gallery again from disk and lists its shells' body colours in order, so a
// comparison checks both order and content.
QList<TColor> UserGalleryBodies()
{
    TKVGallery g;
    g.LoadFromFile(UserGalleryFile());
    QList<TColor> out;
    for (int i = 0; i < g.Count(); ++i)
        out << g.Items(i)->Body;
    return out;
}

// True when KVXImported in the common settings group is nonzero. A missing key converts to 0 and
// reads as false.
bool ImportFlag()
{
    return OpenUserSettings()->value(SettingsGroup(rsSoftwareVornellKivoCommon) + QStringLiteral("/KVXImported"))
               .toInt() != 0;
}

// A designer that answers from its public fields, records in Log each call to ShowDesigner and to
// each save that succeeds, and can be made to throw from either save.
class TFakeDesigner : public IKivoDesigner {
public:
    // The value ShowDesigner returns. The tests use 1 for a designer closed with its shell handed
    // over and 2 for one closed without.
    int Result = 1;
    // These answer DrawingChanged and SchemeUnsaved, which decide which panels the exit dialog
    // shows and which of its boxes start ticked.
    bool Drawing = false, Unsaved = false;
    // When set, both save methods throw EWriteError before anything is logged or written.
    bool FailSaving = false;
    QStringList Log;
    int ShowDesigner() override
    {
        Log << QStringLiteral("show");
        return Result;
    }
    bool DrawingChanged() const override { return Drawing; }
    bool SchemeUnsaved() const override { return Unsaved; }
    // Fixed colours (body 0x123456, head 0x654321) let the tests recognise this shell once it is
    // in the window or in the gallery.
    std::unique_ptr<TKVColorScheme> GetColorScheme() const override
    {
        auto s = std::make_unique<TKVColorScheme>();
        s->Body = 0x123456;
        s->Head = 0x654321;
        return s;
    }
    // A uniform blue 64×64 thumbnail; exitDialogPanels expects blue at (30,30) of the shell
    // picture.
    QImage MakeThumbnail() const override
    {
        QImage img(64, 64, QImage::Format_ARGB32);
        img.fill(Qt::blue);
        return img;
    }
    // A uniform green 256×256 canvas. exitDialogPanels expects the drawing picture built from it
    // to be 64×64, green at (30,30) and 0x7F grey at (0,0) and (63,40).
    QImage Canvas() const override
    {
        QImage img(256, 256, QImage::Format_ARGB32);
        img.fill(Qt::green);
        return img;
    }
    void SaveSchemeToGallery(const QString &fileName) override
    {
        if (FailSaving)
            throw EWriteError(QStringLiteral("The shell could not be saved."));
        // Only the file name is logged, so the checks do not depend on where the program folder
        // lies.
        Log << QStringLiteral("shell ") + QFileInfo(fileName).fileName();
        // As the designer does: its shell goes after the gallery's own.
        TKVGallery g;
        // An existing gallery is loaded first, so the designer's shell is added after the shells
        // already there.
        if (QFileInfo::exists(fileName))
            g.LoadFromFile(fileName);
        g.Add(GetColorScheme());
        // The gallery folder may not exist yet on a fresh run, so it is created before saving.
        QDir().mkpath(QFileInfo(fileName).path());
        g.SaveToFile(fileName);
    }
    void SaveDrawing() override
    {
        if (FailSaving)
            throw EWriteError(QStringLiteral("The drawing could not be saved."));
        Log << QStringLiteral("drawing");
    }
};

} // namespace

class TestKivoShells : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { kt::TWindowTest::InitTestCase(); }
    // Runs before every test. It clears the older shell folder and the whole gallery folder, so no
    // test sees shells, galleries or kept copies left by another test.
    void init()
    {
        kt::TWindowTest::Init();
        QDir(OldShellFolder()).removeRecursively();
        QDir(QFileInfo(UserGalleryFile()).path()).removeRecursively(); // backups of earlier runs too
    }
    void cleanup() { kt::TWindowTest::Cleanup(); }

    // ---------------------------------------------------------------- import

    void importWritesTheOldShellsOnce()
    {
        // Three shells named in order a, b, c, plus a text file carrying a fixture with body 0x0D.
        WriteOldShell(QStringLiteral("a.kvx"), 0x0A);
        WriteOldShell(QStringLiteral("b.kvx"), 0x0B);
        WriteOldShell(QStringLiteral("c.kvx"), 0x0C);
        WriteOldShell(QStringLiteral("notes.txt"), 0x0D);
        TProgramFolder folder;
        {
            // The window exists only inside this block, so building it alone must run the import.
            auto w = MakeWindow(folder.Path());
        }
        // The colour 0x0D from notes.txt is absent: only .kvx files are taken, in the order a, b,
        // c.
        QCOMPARE(UserGalleryBodies(), (QList<TColor>{0x0A, 0x0B, 0x0C}));
        QVERIFY(ImportFlag());
        // Once done, never again.
        WriteOldShell(QStringLiteral("d.kvx"), 0x0D);
        // d.kvx was written after the flag was set, so this start leaves the gallery at three
        // shells.
        auto w = MakeWindow(folder.Path());
        QCOMPARE(UserGalleryBodies().size(), 3);
    }

    void importAppendsToTheUsersGallery()
    {
        // The two shells already in the gallery must stay first, with the imported ones after
        // them.
        WriteUserGallery({0x01, 0x02});
        WriteOldShell(QStringLiteral("a.kvx"), 0x0A);
        WriteOldShell(QStringLiteral("b.kvx"), 0x0B);
        WriteOldShell(QStringLiteral("c.kvx"), 0x0C);
        TProgramFolder folder;
        auto w = MakeWindow(folder.Path());
        QCOMPARE(UserGalleryBodies(), (QList<TColor>{0x01, 0x02, 0x0A, 0x0B, 0x0C}));
    }

    void withoutOldFolderOnlyTheFlag()
    {
        TProgramFolder folder;
        auto w = MakeWindow(folder.Path());
        // With no older folder the flag is still set, yet no gallery file is created.
        QVERIFY(ImportFlag());
        QVERIFY(!QFile::exists(UserGalleryFile()));
    }

    // Older shell files that cannot be read hold up nothing: no box before
    // the window is up, then one naming every one of them; the others are
    // imported, and the import is done (the next start says nothing more).
    void damagedOldShellsAreNamedOnceTheWindowIsUp()
    {
        WriteOldShell(QStringLiteral("a.kvx"), 0x0A);
        QStringList damaged;
        // Eight two-byte files that cannot be read as shells, each of whose names the report must
        // carry.
        for (const char *name : {"b.kvx", "c.kvx", "d.kvx", "e.kvx", "f.kvx", "g.kvx", "h.kvx", "i.kvx"}) {
            QFile bad(OldShellFolder() + QLatin1String(name));
            QVERIFY(bad.open(QIODevice::WriteOnly));
            bad.write("\x01\x02");
            damaged << QLatin1String(name);
        }
        // A readable shell written after the damaged ones, so the import has to carry on past
        // them.
        WriteOldShell(QStringLiteral("j.kvx"), 0x0F);
        WriteUserGallery({0x01});
        TProgramFolder folder;
        bool windowUp = false;
        auto w = MakeWindow(folder.Path());
        // Nothing is reported while the window is built but not yet shown.
        QCOMPARE(UiScript::Messages().size(), 0);
        // Records whether the window was visible and exposed at the moment the box appeared, then
        // answers OK.
        UiScript::QueueBox([&](QMessageBox *) {
            windowUp = w->isVisible() && w->windowHandle() && w->windowHandle()->isExposed();
            return mrOk;
        });
        w->show();
        // QTRY_COMPARE keeps processing events until the one report appears or its timeout ends.
        QTRY_COMPARE(UiScript::Messages().size(), 1);
        QVERIFY2(windowUp, "the box came before the window was on the screen");
        const UiScript::TShownMessage shown = UiScript::Messages()[0];
        QCOMPARE(shown.Type, TMsgDlgType::mtError);
        for (const QString &name : damaged)
            QVERIFY2(shown.Text.contains(name), qPrintable(shown.Text));
        // A shell that imported is not named among the damaged ones.
        QVERIFY(!shown.Text.contains(QStringLiteral("a.kvx")));
        // Expected gallery: the existing 0x01, then a.kvx, then j.kvx. The damaged files add
        // nothing.
        QCOMPARE(UserGalleryBodies(), (QList<TColor>{0x01, 0x0A, 0x0F}));
        QVERIFY(ImportFlag());
        // The next start imports nothing again and says nothing.
        w.reset();
        UiScript::Reset();
        auto again = MakeWindow(folder.Path());
        again->show();
        QVERIFY(kt::WaitExposed(again.get()));
        // Lets any report queued after the window was exposed run before the messages are counted.
        QCoreApplication::processEvents();
        QCOMPARE(UiScript::Messages().size(), 0);
        QCOMPARE(UserGalleryBodies(), (QList<TColor>{0x01, 0x0A, 0x0F}));
    }

    // The gallery cannot be written (the disk is full): it stays as it was,
    // the failure is reported and the import is tried again.
    void importOnFullDiskKeepsTheGallery()
    {
        QList<TColor> bodies;
        // Forty shells with bodies 1 to 40 make a gallery file of some size, with which the limit
        // below is set.
        for (int i = 0; i < 40; ++i)
            bodies << TColor(i + 1);
        // Creates the gallery folder. The block that follows overwrites the gallery with the forty
        // shells.
        WriteUserGallery({});
        {
            TKVGallery g;
            for (TColor b : bodies) {
                auto s = std::make_unique<TKVColorScheme>();
                s->Body = b;
                g.Add(std::move(s));
            }
            g.SaveToFile(UserGalleryFile());
        }
        QFile f(UserGalleryFile());
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The exact bytes are kept, so the gallery can be shown untouched after the failed write.
        const QByteArray previous = f.readAll();
        f.close();
        for (const char *name : {"a.kvx", "b.kvx", "c.kvx", "d.kvx", "e.kvx", "f.kvx", "g.kvx", "h.kvx"})
            WriteOldShell(QLatin1String(name), 0x0A);
        TProgramFolder folder;
        // The answer for the one report the failure raises.
        UiScript::QueueAnswer(mrOk);
        {
            // The limit allows 64 bytes more than the present gallery and lasts until the end of
            // this block. The test expects it to be too small for eight more shells.
            TFileSizeLimit limit(previous.size() + 64);
            // If the limit did not take effect, the write would succeed and the failure path would
            // go unexercised.
            QVERIFY(limit.Active());
            auto w = MakeWindow(folder.Path());
            QCOMPARE(UiScript::Messages().size(), 0);
            w->show();
            QTRY_COMPARE(UiScript::Messages().size(), 1);
        }
        QCOMPARE(UiScript::Messages().size(), 1);
        QVERIFY2(UiScript::Messages()[0].Text.contains(QStringLiteral("usergallery.ksg")),
                 qPrintable(UiScript::Messages()[0].Text));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The gallery keeps its previous bytes exactly.
        QCOMPARE(f.readAll(), previous);
        // The flag stays unset, so the next start tries the import again.
        QVERIFY(!ImportFlag());
    }

    // The gallery is written but the import's flag is not (the settings
    // file no longer fits on the disk): the next start, with room, imports
    // again and the gallery holds each older shell once.
    void importWhoseFlagWasNotStoredAddsNothingTwice()
    {
        WriteUserGallery({0x01});
        WriteOldShell(QStringLiteral("a.kvx"), 0x0A);
        WriteOldShell(QStringLiteral("b.kvx"), 0x0B);
        WriteOldShell(QStringLiteral("c.kvx"), 0x0C);
        {
            // A settings file larger than the room left; the gallery fits.
            auto settings = OpenUserSettings();
            // 64 KiB of padding makes the settings file larger than the 16 KiB limit set below,
            // while the gallery with three more shells stays under it.
            settings->setValue(QStringLiteral("Padding/Text"), QString(64 * 1024, u'x'));
            QVERIFY(SaveUserSettings(*settings));
        }
        const QString settingsFile = UserSettingsFile();
        // Reads the settings file as raw bytes, or returns an empty array when it cannot be
        // opened. This shows what reached the disk, apart from any settings held in memory.
        const auto settingsOnDisk = [&settingsFile] {
            QFile f(settingsFile);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        TProgramFolder folder;
        {
            // Under this limit the gallery can be written but the padded settings file cannot.
            TFileSizeLimit full(16 * 1024);
            QVERIFY(full.Active());
            auto w = MakeWindow(folder.Path());
        }
        QCOMPARE(UserGalleryBodies(), (QList<TColor>{0x01, 0x0A, 0x0B, 0x0C}));
        // The gallery was written, but the flag never reached the settings file.
        QVERIFY(!settingsOnDisk().contains("KVXImported"));
        // A new start knows only the disk.
        {
            auto settings = OpenUserSettings();
            // Removing the key and saving makes the settings agree with the file, so ImportFlag
            // reads false as a new start would.
            settings->remove(SettingsGroup(rsSoftwareVornellKivoCommon) + QStringLiteral("/KVXImported"));
            QVERIFY(SaveUserSettings(*settings));
        }
        QVERIFY(!ImportFlag());
        auto w = MakeWindow(folder.Path());
        // Importing the same three shells again leaves each of them in the gallery only once.
        QCOMPARE(UserGalleryBodies(), (QList<TColor>{0x01, 0x0A, 0x0B, 0x0C}));
        QVERIFY(settingsOnDisk().contains("KVXImported=1"));
        // The gallery dialog shows each of them once too.
        TGalleryFrm dlg(nullptr, folder.Path());
        QCOMPARE(dlg.UserGallery->Count(), 4);
    }

    // A user gallery that cannot be read is kept aside under a dated name,
    // reported once, and a new gallery takes the imported shells.
    void damagedGalleryIsKeptAsideAndANewOneStarted()
    {
        QDir().mkpath(QFileInfo(UserGalleryFile()).path());
        // Twelve fixed bytes that the test expects the gallery loader to reject.
        const QByteArray damaged = QByteArray::fromHex("460C00000500000001020304");
        {
            QFile bad(UserGalleryFile());
            QVERIFY(bad.open(QIODevice::WriteOnly));
            bad.write(damaged);
        }
        WriteOldShell(QStringLiteral("a.kvx"), 0x0A);
        TProgramFolder folder;
        // The answer for the one report about the damaged gallery.
        UiScript::QueueAnswer(mrOk);
        {
            auto w = MakeWindow(folder.Path());
            w->show();
            QTRY_COMPARE(UiScript::Messages().size(), 1);
        }
        QCOMPARE(UiScript::Messages().size(), 1);
        QVERIFY(UiScript::Messages()[0].Text.contains(QStringLiteral("usergallery.ksg")));
        // The new gallery holds only the shell from a.kvx.
        QCOMPARE(UserGalleryBodies(), QList<TColor>{0x0A});
        QVERIFY(ImportFlag());
        // The damaged gallery is kept aside under a name matching "usergallery damaged *.ksg", and
        // there must be exactly one such file.
        const QStringList kept = QDir(QFileInfo(UserGalleryFile()).path())
                                     .entryList({QStringLiteral("usergallery damaged *.ksg")}, QDir::Files);
        QCOMPARE(kept.size(), 1);
        // The report names the kept file, so the user can find it.
        QVERIFY(UiScript::Messages()[0].Text.contains(kept[0]));
        QFile backup(QFileInfo(UserGalleryFile()).dir().filePath(kept[0]));
        QVERIFY(backup.open(QIODevice::ReadOnly));
        // The kept copy is byte for byte what was written.
        QCOMPARE(backup.readAll(), damaged);
        // The gallery dialog now opens the new gallery without a word.
        UiScript::Reset();
        TGalleryFrm dlg(nullptr, folder.Path());
        QCOMPARE(UiScript::Messages().size(), 0);
        QCOMPARE(dlg.UserGallery->Count(), 1);
    }

    // Something that is no file where an older shell is expected does not
    // hold up the start: it is named once the window is up, and the shells
    // beside it are imported.
    void oldShellThatIsNoFileIsReported_data()
    {
        // true makes b.kvx a named pipe and false makes it a folder.
        QTest::addColumn<bool>("pipe");
        QTest::newRow("named pipe") << true;
        QTest::newRow("folder") << false;
    }

    void oldShellThatIsNoFileIsReported()
    {
        QFETCH(bool, pipe);
        WriteOldShell(QStringLiteral("a.kvx"), 0x0A);
        const QString odd = OldShellFolder() + QStringLiteral("b.kvx");
        // mkfifo with mode 0600 returns 0 on success. Opening a FIFO for reading blocks until a
        // writer appears, so this row shows that the start is not held up by one.
        if (pipe)
            QCOMPARE(mkfifo(QFile::encodeName(odd).constData(), 0600), 0);
        else
            QVERIFY(QDir().mkdir(odd));
        TProgramFolder folder;
        UiScript::QueueAnswer(mrOk);
        {
            auto w = MakeWindow(folder.Path());
            w->show();
            QTRY_COMPARE(UiScript::Messages().size(), 1);
        }
        QCOMPARE(UiScript::Messages().size(), 1);
        QVERIFY(UiScript::Messages()[0].Text.contains(QStringLiteral("b.kvx")));
        QCOMPARE(UserGalleryBodies(), QList<TColor>{0x0A});
        QVERIFY(ImportFlag());
        // Removes the pipe or folder this test made.
        if (pipe)
            QFile::remove(odd);
        else
            QDir().rmdir(odd);
    }

    // ---------------------------------------------------------------- gallery and designer

    void galleryWithNoShells()
    {
        // With no shells in either gallery, the button reports rsNoColourSchemesAvailable and
        // opens no dialog.
        TProgramFolder folder; // ships no gallery
        auto w = MakeWindow(folder.Path());
        // The answer is queued before the trigger, because the report is shown during the trigger.
        UiScript::QueueAnswer(mrOk);
        w->GalleryBtn->trigger();
        QCOMPARE(UiScript::Messages().size(), 1);
        QCOMPARE(UiScript::Messages()[0].Text, rsNoColourSchemesAvailable);
        QVERIFY(UiScript::Dialogs().isEmpty());
    }

    void galleryAppliesTheChosenShell_data()
    {
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("select");
        QTest::addColumn<bool>("applied");
        // Result 1 is OK and 2 is Cancel. The shell is applied only on OK with a shell selected.
        QTest::newRow("OK with a shell") << 1 << true << true;
        QTest::newRow("OK without a selection") << 1 << false << false;
        QTest::newRow("Cancel") << 2 << true << false;
    }
    void galleryAppliesTheChosenShell()
    {
        QFETCH(int, result);
        QFETCH(bool, select);
        QFETCH(bool, applied);
        WriteUserGallery({0x01, 0x0000FF});
        TProgramFolder folder;
        auto w = MakeWindow(folder.Path());
        // Set to 0 so the test can tell whether OK reset it: after OK it reads -1, after Cancel it
        // stays 0.
        w->MouseMode = 0;
        // Kept so the test can show that applying a shell changes the file state.
        const uint8_t stateBefore = w->FileState;
        UiScript::QueueDialog([&](QDialog *d) {
            auto *g = static_cast<TGalleryFrm *>(d);
            if (select)
                g->UserGrid->item(0, 1)->setSelected(true);
            return result;
        });
        w->GalleryBtn->trigger();
        QCOMPARE(UiScript::Dialogs(), QStringList{"TGalleryFrm"});
        // DefaultShell stays true unless a shell was applied.
        QCOMPARE(w->DefaultShell, !applied);
        if (applied) {
            QVERIFY(w->ColorScheme);
            QCOMPARE(w->ColorScheme->Body, TColor(0x0000FF));
            QVERIFY(w->FileState != stateBefore);
        }
        QCOMPARE(w->MouseMode, result == 1 ? -1 : 0);
    }

    void designerHandsItsShellOver()
    {
        TProgramFolder folder;
        auto w = MakeWindow(folder.Path());
        // The program's own designer, closed: nothing changes.
        UiScript::QueueDialog([](QDialog *d) {
            d->findChild<QToolButton *>(QStringLiteral("CancelBtn"))->click();
            return -1;
        });
        w->KVColorBtn->trigger();
        QCOMPARE(UiScript::Dialogs(), QStringList{"TKVDesignFrm"});
        QVERIFY(w->DefaultShell);
        TFakeDesigner designer;
        // The fake replaces the designer. It is destroyed before w, so the pointer is cleared at
        // the end of the test.
        w->Designer = &designer;
        // With result 2 the designer is shown, but its shell is not taken.
        designer.Result = 2;
        w->KVColorBtn->trigger();
        QVERIFY(w->DefaultShell);
        designer.Result = 1;
        w->KVColorBtn->trigger();
        // Two shows and no saves: handing a shell to the window writes nothing to the gallery.
        QCOMPARE(designer.Log, (QStringList{"show", "show"}));
        QVERIFY(!w->DefaultShell);
        QCOMPARE(w->ColorScheme->Body, TColor(0x123456));
        QCOMPARE(w->ColorScheme->Head, TColor(0x654321));
        // Taking the designer's shell leaves the file state at exactly 1.
        QCOMPARE(w->FileState, uint8_t(1));
        w->Designer = nullptr;
    }

    // ---------------------------------------------------------------- exit dialog

    void exitDialogPanels_data()
    {
        QTest::addColumn<bool>("file");
        QTest::addColumn<bool>("shell");
        QTest::addColumn<bool>("drawing");
        QTest::addColumn<bool>("fileTicked");
        QTest::addColumn<bool>("shellTicked");
        QTest::addColumn<bool>("drawingTicked");
        // When the work has changed, only its box starts ticked. Otherwise the shell box, or
        // failing that the drawing box, does.
        QTest::newRow("only a drawing") << false << false << true << false << false << true;
        QTest::newRow("only a shell") << false << true << false << false << true << false;
        QTest::newRow("work and shell") << true << true << false << true << false << false;
        QTest::newRow("everything") << true << true << true << true << false << false;
    }
    void exitDialogPanels()
    {
        QFETCH(bool, file);
        QFETCH(bool, shell);
        QFETCH(bool, drawing);
        QFETCH(bool, fileTicked);
        QFETCH(bool, shellTicked);
        QFETCH(bool, drawingTicked);
        TFakeDesigner designer;
        designer.Unsaved = shell;
        designer.Drawing = drawing;
        // KIVO_PROGRAM_DIR supplies a program folder whose work picture exists, so FilePic is
        // filled.
        TExitFrm dlg(nullptr, QStringLiteral(KIVO_PROGRAM_DIR "/"), &designer);
        dlg.Prepare(file);
        QCOMPARE(dlg.windowTitle(), rsExitProgram);
        // isHidden is used because the dialog is never shown, and isVisible would be false for
        // every panel.
        QCOMPARE(!dlg.FilePanel->isHidden(), file);
        QCOMPARE(!dlg.ShellPanel->isHidden(), shell);
        QCOMPARE(!dlg.DrawingPanel->isHidden(), drawing);
        QCOMPARE(dlg.ChkSaveFile->isChecked(), fileTicked);
        QCOMPARE(dlg.ChkShell->isChecked(), shellTicked);
        QCOMPARE(dlg.ChkDrawing->isChecked(), drawingTicked);
        // In every row one box starts ticked, so "Save and close" starts enabled.
        QVERIFY(dlg.btnYes->isEnabled());
        if (file)
            QVERIFY(!dlg.FilePic->pixmap().isNull());
        if (shell)
            QCOMPARE(dlg.ShellPic->pixmap().toImage().pixelColor(30, 30), QColor(Qt::blue));
        if (drawing) {
            const QImage pic = dlg.DrawPic->pixmap().toImage();
            QCOMPARE(pic.size(), QSize(64, 64));
            QCOMPARE(pic.pixelColor(30, 30), QColor(Qt::green));
            QCOMPARE(pic.pixelColor(0, 0), QColor(0x7F, 0x7F, 0x7F));
            QCOMPARE(pic.pixelColor(63, 40), QColor(0x7F, 0x7F, 0x7F));
        }
        // Unticking every box leaves nothing to save.
        for (QCheckBox *c : {dlg.ChkSaveFile, dlg.ChkShell, dlg.ChkDrawing})
            if (c->isChecked())
                c->click();
        QVERIFY(!dlg.btnYes->isEnabled());
        // The button follows the ticked boxes, even where the shell panel is hidden.
        dlg.ChkShell->click();
        QVERIFY(dlg.btnYes->isEnabled());
    }

    // Without the picture of the work file the file panel still shows, empty.
    void exitDialogWithoutItsPicture()
    {
        QTemporaryDir programFolder;
        // An empty folder has no picture of the work file, and without a designer the shell and
        // drawing panels stay hidden.
        TExitFrm dlg(nullptr, programFolder.path() + QLatin1Char('/'), nullptr);
        dlg.Prepare(true);
        QVERIFY(!dlg.FilePanel->isHidden());
        QVERIFY(dlg.FilePic->pixmap().isNull());
        QVERIFY(dlg.ChkSaveFile->isChecked());
        QVERIFY(dlg.btnYes->isEnabled());
        QVERIFY(dlg.ShellPanel->isHidden());
        QVERIFY(dlg.DrawingPanel->isHidden());
    }

    // "Save and close" with the shell box ticked adds the designer's shell
    // to the user's gallery, after the shells already there.
    void exitDialogStoresTheShell_data()
    {
        QTest::addColumn<bool>("workChanged");
        QTest::addColumn<bool>("tickShell");
        QTest::addColumn<QList<TColor>>("gallery");
        // With no changed work the shell box starts ticked, so the shell is stored without a
        // click. With changed work it is stored only when ticked by hand.
        QTest::newRow("only a shell, ticked at first") << false << false << QList<TColor>{0x111111, 0x123456};
        QTest::newRow("work and shell, shell ticked") << true << true << QList<TColor>{0x111111, 0x123456};
        QTest::newRow("work and shell, as offered") << true << false << QList<TColor>{0x111111};
    }
    void exitDialogStoresTheShell()
    {
        QFETCH(bool, workChanged);
        QFETCH(bool, tickShell);
        QFETCH(QList<TColor>, gallery);
        WriteUserGallery({0x111111});
        TProgramFolder folder;
        auto w = MakeWindow(folder.Path());
        TFakeDesigner designer;
        designer.Unsaved = true;
        w->Designer = &designer;
        // The file dialog is replaced by a fixed name, and the work is expected at that name plus
        // ".kv4".
        const QString target = folder.Path() + QStringLiteral("work");
        w->GetSaveFileName = [&](const QString &) { return target; };
        if (workChanged) {
            // One command and SetModified give the window unsaved work, so the file panel shows.
            w->CurrentMat()->AddCommand(std::make_unique<TKVCommand>(ccMoveForward));
            w->SetModified();
        }
        UiScript::QueueDialog([&](QDialog *d) {
            auto *dlg = static_cast<TExitFrm *>(d);
            if (tickShell)
                QTest::mouseClick(dlg->ChkShell, Qt::LeftButton, {}, QPoint(8, dlg->ChkShell->height() / 2));
            QTest::mouseClick(dlg->btnYes, Qt::LeftButton);
            return -1;
        });
        // "Save and close" lets the window close.
        QVERIFY(w->close());
        QCOMPARE(UiScript::Dialogs(), QStringList{"TExitFrm"});
        QCOMPARE(UserGalleryBodies(), gallery);
        QCOMPARE(QFileInfo::exists(target + QStringLiteral(".kv4")), workChanged);
        w->Designer = nullptr;
    }

    void exitDialogSounds()
    {
        TExitFrm dlg(nullptr, QStringLiteral(KIVO_PROGRAM_DIR "/"), nullptr);
        QStringList played;
        // Sounds are recorded instead of played.
        dlg.PlaySound = [&](const QString &n) { played << n; };
        for (QToolButton *b : {dlg.sndInfo, dlg.sndSaveFile, dlg.sndShell, dlg.sndDrawing})
            b->click();
        // Index 5 plays nothing: only the four button sounds reach the list.
        dlg.sndSaveFileClick(5);
        QCOMPARE(played, (QStringList{"closedialog-1.mp3", "closedialog-2.mp3", "closedialog-3.mp3",
                                      "closedialog-4.mp3"}));
    }

    void closingWithTheDesignersWork_data()
    {
        QTest::addColumn<bool>("workChanged");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<bool>("workSaved");
        // With only a drawing, "Save and close" stores it. With work as well, only the work box
        // starts ticked, so only the work is saved.
        QTest::newRow("drawing, save and close") << false << "btnYes" << true << QStringList{"drawing"} << false;
        QTest::newRow("work and drawing, save and close")
            << true << "btnYes" << true << QStringList{} << true;
        QTest::newRow("close without saving") << true << "btnNo" << true << QStringList{} << false;
        // Cancel keeps the window open and saves nothing.
        QTest::newRow("cancel") << true << "btnCancel" << false << QStringList{} << false;
    }
    void closingWithTheDesignersWork()
    {
        QFETCH(bool, workChanged);
        QFETCH(QString, button);
        QFETCH(bool, closes);
        QFETCH(QStringList, stored);
        QFETCH(bool, workSaved);
        TProgramFolder folder;
        auto w = MakeWindow(folder.Path());
        TFakeDesigner designer;
        designer.Drawing = true;
        w->Designer = &designer;
        const QString target = folder.Path() + QStringLiteral("work");
        w->GetSaveFileName = [&](const QString &) { return target; };
        if (workChanged) {
            w->CurrentMat()->AddCommand(std::make_unique<TKVCommand>(ccMoveForward));
            w->SetModified();
        }
        UiScript::QueueDialog([&](QDialog *d) {
            // The button is found by its object name from the data row.
            d->findChild<QToolButton *>(button)->click();
            return -1;
        });
        QCOMPARE(w->close(), closes);
        QCOMPARE(UiScript::Dialogs(), QStringList{"TExitFrm"});
        QCOMPARE(designer.Log, stored);
        QCOMPARE(QFileInfo::exists(target + QStringLiteral(".kv4")), workSaved);
        w->Designer = nullptr;
    }

    void failedStoreKeepsTheProgramOpen()
    {
        TProgramFolder folder;
        auto w = MakeWindow(folder.Path());
        TFakeDesigner designer;
        designer.Drawing = true;
        // Both saves throw, so storing the drawing on "Save and close" fails.
        designer.FailSaving = true;
        w->Designer = &designer;
        UiScript::QueueDialog([&](QDialog *d) {
            auto *dlg = static_cast<TExitFrm *>(d);
            // The error box's answer is queued before the click that raises it.
            UiScript::QueueAnswer(mrOk);
            dlg->btnYes->click();
            // Still open after the error; the user cancels.
            if (!dlg->isVisible())
                return 99;
            dlg->btnCancel->click();
            return -1;
        });
        // The failed store keeps the program open, and the single error message comes from the
        // failure.
        QVERIFY(!w->close());
        QCOMPARE(UiScript::Messages().size(), 1);
        QCOMPARE(UiScript::Messages()[0].Type, TMsgDlgType::mtError);
        w->Designer = nullptr;
    }
    // The three buttons of the exit dialog show their whole captions at the
    // size the close opens it: none is cut short or pushed off the toolbar.
    void exitDialogButtonsShowTheirCaptions()
    {
        TProgramFolder folder;
        auto w = MakeWindow(folder.Path());
        TFakeDesigner designer;
        // Changed work, an unsaved shell and a drawing together show every panel at once.
        designer.Unsaved = true;
        designer.Drawing = true;
        w->Designer = &designer;
        w->CurrentMat()->AddCommand(std::make_unique<TKVCommand>(ccMoveForward));
        w->SetModified();
        QStringList cut;
        int seen = 0;
        UiScript::QueueDialog([&](QDialog *d) {
            auto *dlg = static_cast<TExitFrm *>(d);
            // When the dialog never appears on screen, Cancel is returned and seen stays 0, which
            // fails the count below.
            if (!kt::WaitExposed(dlg))
                return int(mrCancel);
            const QRect bar = dlg->Toolbar->contentsRect();
            for (QToolButton *b : {dlg->btnYes, dlg->btnNo, dlg->btnCancel}) {
                ++seen;
                // The button's size hint is taken as the width its whole caption needs.
                const int needed = b->sizeHint().width();
                // A button counts as cut when it is hidden, narrower than its hint, or not wholly
                // inside the toolbar's contents.
                if (!b->isVisible() || b->width() < needed || !bar.contains(b->geometry()))
                    cut << QStringLiteral("%1 (%2 of %3 pixels)").arg(b->text()).arg(b->width()).arg(needed);
            }
            dlg->btnCancel->click();
            return -1;
        });
        QVERIFY(!w->close());
        // A count of three shows the handler ran and judged every button.
        QCOMPARE(seen, 3);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(", "))));
        w->Designer = nullptr;
    }
};

QTEST_MAIN(TestKivoShells)
#include "tst_gl_kivoshells.moc"
